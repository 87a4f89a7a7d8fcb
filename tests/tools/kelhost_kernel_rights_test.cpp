// Who may write a database's log files, in the corners where the kernel's
// answer differs from what a file's entries say, or where a file's rights
// are not all there is: a mask that grants nothing, the log files a writer
// outside the database's group makes, a log held open to write by a user
// the database no longer lets write it, the owner's own log files whose
// rights keep out the owner, and a journal left behind that a writer may
// not remove. Who may write is asked of the kernel itself, as each user.
//
// In a folder where anyone may make files (mode 1777): ann, the owner of
// the databases she makes, in a group of her own and in G; eve, a member of
// G; bob, in a group of his own; hal, a member of H.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "host/sqlite/db.h"
#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/log_replace.h"
#include "held_open.h"
#include "kelhost_paused.h"
#include "kelhost_run.h"
#include "made_users.h"
#include "shared_folder_fixture.h"

namespace kelhost_test {
namespace {

namespace fs = std::filesystem;
using test_files::ApplicableLogs;
using test_files::Query;
using test_files::RemoveKeptLogFiles;

class KelhostCliKernelRights : public SharedFolderTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    ASSERT_TRUE(MakeEveBobAndHal("kkr"));
    ann_ = users_.User("kkra", "-U -G " + g_);
    ASSERT_FALSE(ann_.empty());
    MakeSharedFolder();
    if (!FolderKeepsAcls()) GTEST_SKIP() << "the test folder's file system keeps no ACLs";
  }

  // ann's sample database in the group G, with the log files kelhost keeps.
  void MakeAnnsDatabase() {
    const Result made = As(ann_, {"init", db_, "--sample"});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const std::string& f : {db_, db_ + "-wal", db_ + "-shm"})
      ASSERT_EQ(::chown(f.c_str(), static_cast<uid_t>(-1), MadeUsers::Gid(g_)), 0);
  }

  std::vector<std::string> Users() const { return {ann_, eve_, bob_, hal_, "nobody"}; }

  void ExpectNoLogLetsInAUserTheDatabaseKeepsOut() { ExpectNoLogLetsIn(Users()); }

  std::string ann_;
};

// With a mask that grants nothing the kernel does not read a file's ACL:
// a user it names goes by the mode. The log files ann's command made under
// such a mask let bob write them once she widened the database's mode, so
// that its ACL counts and keeps him out: his log in them is refused, and
// the database stays byte for byte. Users whom only the mode lets write a
// database whose ACL names them are served.
TEST_F(KelhostCliKernelRights, AMaskThatGrantsNothingLeavesTheAclUnread) {
  MakeAnnsDatabase();
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":r--,g::r--,m::---,o::rw-"));
  Result r = As(ann_, {"setting", db_, "Farbe", "rot"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":r--,g::r--,m::rw-,o::rw-"));
  ASSERT_FALSE(KernelLetsWrite(bob_, db_));
  ASSERT_TRUE(KernelLetsWrite(bob_, db_ + "-wal")) << "the log's mask still grants nothing";
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string before = ReadFile(db_);
  for (const std::string& user : {ann_, std::string("root")}) {
    SCOPED_TRACE(user);
    WriteFile(db_ + "-wal", log);
    r = As(user, {"setting", db_, "Farbe", "gruen"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, LetsOthers("setting", db_ + "-wal", ann_, true));
    EXPECT_TRUE(ReadFile(db_) == before);
  }
  // Emptied, ann's next command gives them the database's rights.
  WriteFile(db_ + "-wal", "");
  r = As(ann_, {"setting", db_, "Farbe", "gruen"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(KernelLetsWrite(bob_, db_ + "-wal"));
  ExpectNoLogLetsInAUserTheDatabaseKeepsOut();

  // root's database that the kernel lets bob, hal and nobody write by the
  // others' bits, whatever its entries for bob and H say.
  fs::remove(db_);
  RemoveKeptLogFiles(db_);
  MakeDatabaseInGroup(g_);
  RemoveKeptLogFiles(db_);
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":r--,g::rw-,g:" + h_ + ":r--,m::---,o::rw-"));
  for (const std::string& user : {bob_, hal_, std::string("nobody")}) {
    SCOPED_TRACE(user);
    ASSERT_TRUE(KernelLetsWrite(user, db_));
    r = As(user, {"setting", db_, "Farbe", user});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  r = As(eve_, {"setting", db_, "Farbe", "eve"});
  EXPECT_EQ(r.status, 2) << "G's bits, the mask, grant nothing";
  ExpectNoLogLetsInAUserTheDatabaseKeepsOut();
}

// bob, whom only the others' bits let write root's database in G, makes
// its log files: they are his, in his own group, and a member of G may
// write them no more than the database, in WAL and in a rollback journal
// that his command left behind.
TEST_F(KelhostCliKernelRights, LogFilesAWriterOutsideTheGroupMakesLetNoOneElseIn) {
  MakeDatabaseInGroup(g_);
  RemoveKeptLogFiles(db_);
  ASSERT_EQ(::chmod(db_.c_str(), 0606), 0);
  Result r = As(bob_, {"setting", db_, "Farbe", "bob"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(db_ + "-wal"));
  EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-wal"));
  EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-shm"));
  EXPECT_TRUE(KernelLetsWrite(hal_, db_ + "-wal"));
  ExpectNoLogLetsInAUserTheDatabaseKeepsOut();

  RemoveKeptLogFiles(db_);
  SwitchJournal("DELETE");
  {
    PausedKelhost run(LaunchAs(bob_, {"setting", db_, "Farbe", "halb"}), host::sqlite::kStepBeforeCommit);
    ASSERT_TRUE(run.Paused());
    run.Kill();
  }
  ASSERT_TRUE(fs::exists(db_ + "-journal"));
  EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-journal"));
  ExpectNoLogLetsInAUserTheDatabaseKeepsOut();
}

// eve may no longer write the database, but the empty log files root's
// command made still let her; she holds the log open to write, from
// before or from the moment root's command is about to replace it. Root's
// command replaces the log files and is served: what she writes through
// her descriptor reaches a file that no name leads to, and is never
// applied; the fresh files keep her out.
TEST_F(KelhostCliKernelRights, ALogHeldOpenToWriteIsReplacedAndWhatIsWrittenThroughItReachesNothing) {
  MakeDatabaseInGroup(g_);
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  for (const char* when : {"before the command", host::sqlite::kStepLogFileReplacing}) {
    SCOPED_TRACE(when);
    // The log files as the database's rights were before eve's write was
    // taken away.
    for (const char* suffix : {"-wal", "-shm"}) ASSERT_TRUE(SetAcl(db_ + suffix, "u::rw-,g::rw-,o::r--"));
    ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + eve_ + ":r--,g::rw-,m::rw-,o::r--"));
    ASSERT_TRUE(KernelLetsWrite(eve_, db_ + "-wal"));
    std::optional<HeldOpen> eve;
    if (std::string(when) == host::sqlite::kStepLogFileReplacing) {
      PausedKelhost run(LaunchAs("root", Commands()[0]), when);
      ASSERT_TRUE(run.Paused());
      eve.emplace(eve_, db_ + "-wal");
      EXPECT_EQ(run.Finish(), 0) << ReadFile(dir_.File("stderr.txt"));
    } else {
      eve.emplace(eve_, db_ + "-wal");
      const Result r = As("root", Commands()[0]);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    ASSERT_TRUE(eve->opened());
    ASSERT_TRUE(eve->Write(log));
    const Result r = As("root", {"setting", db_, "Farbe", "rot"});
    EXPECT_EQ(r.status, 0) << r.err;
    eve.reset();
    EXPECT_EQ(Article(), "Wartung Basis");
    EXPECT_EQ(Query(db_, "PRAGMA integrity_check").at(0), "ok");
    ExpectNoLogLetsInAUserTheDatabaseKeepsOut();
  }
}

// ann made her database read-only for a while, or let only its group
// write it, and a command of hers gave the log files those rights: they
// still let her, their owner, read and write them, and her next command,
// now that she may write it again, is served. Log files of hers that keep
// her out (she took her own rights away) hold nothing: her command
// replaces them.
TEST_F(KelhostCliKernelRights, TheOwnersOwnLogFilesNeverKeepHerOut) {
  MakeAnnsDatabase();
  for (const mode_t between : {0444, 0464}) {
    SCOPED_TRACE(between);
    ASSERT_EQ(::chmod(db_.c_str(), between), 0);
    Result r = As(ann_, Commands()[0]);
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat wal {};
    ASSERT_EQ(::stat((db_ + "-wal").c_str(), &wal), 0);
    EXPECT_EQ(wal.st_mode & 0777, between | 0600);
    ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
    r = As(ann_, {"setting", db_, "Farbe", "rot"});
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLogFilesCarryTheDatabasesRights();
  }
  for (const char* suffix : {"-wal", "-shm"}) ASSERT_EQ(::chmod((db_ + suffix).c_str(), 0), 0);
  const Result r = As(ann_, Commands()[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectLogFilesCarryTheDatabasesRights();
}

// Log files of root's, which keep out the writers of ann's database and
// hold nothing: neither bob nor ann may remove them from the folder, and
// each is told who may. Root's command gives them the database's rights,
// and both are served.
TEST_F(KelhostCliKernelRights, AWriterKeptOutByAnotherUsersLogFilesIsToldWhoMayReplaceThem) {
  MakeAnnsDatabase();
  for (const char* suffix : {"-wal", "-shm"}) {
    ASSERT_EQ(::chown((db_ + suffix).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((db_ + suffix).c_str(), 0644), 0);
  }
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::r--,m::rw-,o::r--"));
  for (const std::string& user : {bob_, ann_}) {
    SCOPED_TRACE(user);
    ExpectWritersCommandsRefused(
        user, Replaceable(db_ + "-wal",
                          "belongs to the user root and the group root with the rights rw-r--r--, which do not let "
                          "this user write it, though the database's do",
                          MayNotRemove("root")));
  }
  Result r = As("root", Commands()[0]);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& user : {bob_, ann_}) {
    r = As(user, {"setting", db_, "Farbe", user});
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// eve's command is killed before its journal was synced, at each step
// where it may be: the journal it leaves holds nothing to roll back, and
// bob, whom the database lets write, may not remove it from the folder.
// His command is refused before it writes anything; eve's next command
// removes the journal, and then bob is served.
TEST_F(KelhostCliKernelRights, AJournalThisWriterMayNotRemoveIsRefusedBeforeAnythingIsWritten) {
  MakeDatabaseInGroup(g_);
  SwitchJournal("DELETE");
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::rw-,m::rw-,o::r--"));
  const std::string journal = db_ + "-journal";
  for (const char* step : {host::sqlite::kStepLogFileOpened, host::sqlite::kStepBeforeCommit}) {
    SCOPED_TRACE(step);
    {
      PausedKelhost run(LaunchAs(eve_, {"setting", db_, "Farbe", "halb"}), step);
      ASSERT_TRUE(run.Paused());
      run.Kill();
    }
    ASSERT_TRUE(fs::exists(journal));
    const std::string left = ReadFile(journal), before = ReadFile(db_);
    ASSERT_TRUE(left.empty() || left[0] == 0) << "no journal to roll back";
    // A value the setting does not have yet: the command writes.
    Result r = As(bob_, {"setting", db_, "Farbe", std::string("bob ") + step});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(" has " + journal + " beside it, which "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(eve_), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SQLite's"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadFile(db_) == before);
    EXPECT_TRUE(ReadFile(journal) == left);
    r = As(eve_, {"setting", db_, "Farbe", std::string("eve ") + step});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(journal));
    r = As(bob_, {"setting", db_, "Farbe", std::string("bob ") + step});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // The message, where the journal has the database's rights.
  {
    PausedKelhost run(LaunchAs(eve_, {"setting", db_, "Farbe", "halb"}), host::sqlite::kStepBeforeCommit);
    ASSERT_TRUE(run.Paused());
    run.Kill();
  }
  const Result r = As(bob_, {"setting", db_, "Farbe", "bob again"});
  EXPECT_EQ(r.err, "kelhost: setting: " + db_ + " has " + journal +
                       " beside it, which is a journal that holds nothing to roll back and belongs to the user " +
                       eve_ +
                       ", whose next command that writes removes it, as does one of the folder's owner (the user "
                       "root) or of root; SQLite writes each transaction into that journal and removes it as the "
                       "transaction ends, which this user may not do in that folder, so kelhost leaves both alone\n");
}

// Random rights on root's database, the log files it kept removed, and the
// test's users running setting one after another in a random order: after
// each command no log file lets a user write it whom the kernel does not
// let write the database, and every user whom the kernel lets write the
// database and every log file beside it is served.
TEST_F(KelhostCliKernelRights, RandomRightsLeaveNoLogFileToAUserTheDatabaseKeepsOut) {
  MakeDatabaseInGroup(g_);
  const std::string pristine = ReadFile(db_);
  const std::vector<std::string> groups = {"root", g_, h_};
  int served = 0, refused = 0;
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
      for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(db_ + suffix);
      WriteFile(db_, pristine);
      ASSERT_EQ(::chown(db_.c_str(), 0, MadeUsers::Gid(groups[pick(groups.size())])), 0);
      const std::string acl = RandomAcl(random, {eve_, bob_, hal_}, {g_, h_});
      ASSERT_TRUE(SetAcl(db_, acl)) << acl;
      std::vector<std::string> order = {eve_, bob_, hal_, "nobody"};
      std::shuffle(order.begin(), order.end(), random);
      for (const std::string& user : order) {
        SCOPED_TRACE(user + " on " + acl);
        bool writes = KernelLetsWrite(user, db_);
        for (const char* suffix : {"-wal", "-shm"})
          if (fs::exists(db_ + suffix)) writes = writes && KernelLetsWrite(user, db_ + suffix);
        const Result r = As(user, {"setting", db_, "Farbe", user});
        if (writes) {
          EXPECT_EQ(r.status, 0) << r.err;
        }
        (r.status == 0 ? served : refused) += 1;
        ExpectNoLogLetsInAUserTheDatabaseKeepsOut();
      }
    }
  }
  EXPECT_GT(served, 10);
  RecordProperty("served", served);
  RecordProperty("refused", refused);
}

}  // namespace
}  // namespace kelhost_test
