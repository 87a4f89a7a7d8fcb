// The rights of the log files beside a database against the database's,
// when the database's rights change after the log files were made: a log
// that lets a user write it who may not write the database is never
// applied, whoever runs the command; one that holds nothing follows the
// database's rights at the next command of its owner or of root; a writer
// whom the log files, or a journal left to roll back, keep out is told
// why. Who may write is asked of the kernel itself, as each user.
//
// In a folder where anyone may make files (mode 1777): root's database in
// the group G, mode 0664; eve, a member of G; bob, in a group of his own;
// hal, a member of the group H.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/log_replace.h"
#include "host/sqlite/files/write_rights.h"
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

class KelhostCliLogRights : public SharedFolderTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    ASSERT_TRUE(MakeEveBobAndHal("kpl"));
    MakeSharedFolder();
    MakeDatabaseInGroup(g_);
    // The log files carry the database's rights, as kelhost gives them.
    for (const std::string& f : {db_, db_ + "-wal", db_ + "-shm"}) ASSERT_EQ(::chmod(f.c_str(), 0664), 0);
    if (!SetAcl(db_, "u::rw-,g::rw-,o::r--")) GTEST_SKIP() << "the test folder's file system keeps no ACLs";
  }

  // Writes `bytes` into the existing file `path`, which keeps its owner
  // and rights, as a user whom they let write it would.
  static void WriteInto(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(fs::exists(path));
    WriteFile(path, bytes);
  }
};

// The owner takes eve's write away after the log files were made, by a
// named entry or by the group's bits: the log files still let her write
// them. Her log is refused by every command, the database left byte for
// byte; while they hold nothing, root's next command gives them the
// database's rights, and she may write them no more.
TEST_F(KelhostCliLogRights, RightsTakenAwayAfterTheLogFilesWereMadeLetNoLogOfTheirsIn) {
  struct Change {
    const char* what;
    std::string made, now;  // the rights the log files were made with, the database's now
  };
  for (const Change& change :
       {Change{"a named entry", "u::rw-,g::rw-,o::r--", "u::rw-,u:" + eve_ + ":r--,g::rw-,m::rw-,o::r--"},
        Change{"the group's bits", "u::rw-,g::rw-,o::rw-", "u::rw-,g::r--,o::rw-"}}) {
    SCOPED_TRACE(change.what);
    for (const char* suffix : {"-wal", "-shm"}) ASSERT_TRUE(SetAcl(db_ + suffix, change.made));
    ASSERT_TRUE(SetAcl(db_, change.now));
    ASSERT_FALSE(KernelLetsWrite(eve_, db_));
    ASSERT_TRUE(KernelLetsWrite(eve_, db_ + "-wal"));
    const std::string log = ApplicableLogs(db_, true).at("-wal");
    const std::string before = ReadFile(db_);
    for (const std::vector<std::string>& args : {Commands()[0], Commands()[2]}) {
      SCOPED_TRACE(args[0]);
      WriteInto(db_ + "-wal", log);
      const Result r = As("root", args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, LetsOthers(args[0], db_ + "-wal", "root", false));
      EXPECT_TRUE(ReadFile(db_) == before);
      EXPECT_TRUE(ReadFile(db_ + "-wal") == log);
      EXPECT_TRUE(KernelLetsWrite(eve_, db_ + "-wal")) << "its rights stay as they were";
    }
    WriteInto(db_ + "-wal", "");
    const Result r = As("root", Commands()[0]);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Article(), "Wartung Basis");
    ExpectLogFilesCarryTheDatabasesRights();
    EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-wal"));
    EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-shm"));
  }
}

// A log file that only users who may write the database may write is
// taken whatever its entries look like: one whose ACL names eve, who may
// write the database through G. Log files that the owner's narrowed mask
// left behind are replaced by root's next command where they hold nothing,
// and refused to everyone where they hold something.
TEST_F(KelhostCliLogRights, LogFilesThatLetOnlyWritersWriteAreTakenAndEmptyOnesFollowTheDatabase) {
  for (const char* suffix : {"-wal", "-shm"})
    ASSERT_TRUE(SetAcl(db_ + suffix, "u::rw-,u:" + eve_ + ":rw-,g::rw-,m::rw-,o::r--"));
  Result r = As("root", Commands()[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  r = As(eve_, {"setting", db_, "Farbe", "eve"});
  EXPECT_EQ(r.status, 0) << r.err;

  // bob may write the database by a named entry, which the log files carry
  // once root's command gave them the database's rights; then the owner
  // narrows the mask.
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::rw-,m::rw-,o::r--"));
  r = As("root", Commands()[2]);
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectLogFilesCarryTheDatabasesRights();
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::rw-,m::r--,o::r--"));
  ASSERT_TRUE(KernelLetsWrite(bob_, db_ + "-wal"));
  ASSERT_FALSE(KernelLetsWrite(bob_, db_));

  // Holding something, they are refused to everyone, root included.
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string before = ReadFile(db_);
  WriteInto(db_ + "-wal", log);
  for (const std::string& user : {std::string("root"), eve_}) {
    SCOPED_TRACE(user);
    r = As(user, Commands()[0]);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, LetsOthers("show", db_ + "-wal", "root", true));
  }
  EXPECT_TRUE(ReadFile(db_) == before);
  EXPECT_TRUE(KernelLetsWrite(bob_, db_ + "-wal"));

  // Empty, they are left to a writer to replace: eve, whom the mask now
  // keeps from writing the database, is told so; root's command replaces
  // them.
  WriteInto(db_ + "-wal", "");
  r = As(eve_, Commands()[0]);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kelhost: show: " + db_ + " has " +
                       Replaceable(db_ + "-wal",
                                   "belongs to the user root, but its access list (ACL) lets users write it who may "
                                   "not write the database",
                                   "this user may not write the database") +
                       "\n");
  r = As("root", Commands()[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectLogFilesCarryTheDatabasesRights();
  EXPECT_FALSE(KernelLetsWrite(bob_, db_ + "-wal"));
  EXPECT_FALSE(KernelLetsWrite(bob_, db_ + "-shm"));
  r = As(eve_, Commands()[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Article(), "Wartung Basis");
}

// A user whom the log files' old rights let write them writes her log
// into the log just as root's command, having found it empty under the
// database's lock, is about to replace it: what she wrote goes with the
// file, and the fresh log holds nothing of hers.
TEST_F(KelhostCliLogRights, ALogWrittenAsItIsReplacedGoesWithIt) {
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + eve_ + ":r--,g::rw-,m::rw-,o::r--"));
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  {
    PausedKelhost run(LaunchAs("root", Commands()[0]), host::sqlite::kStepLogFileReplacing);
    ASSERT_TRUE(run.Paused());
    WriteInto(db_ + "-wal", log);
    EXPECT_EQ(run.Finish(), 0) << ReadFile(dir_.File("stderr.txt"));
  }
  EXPECT_EQ(ReadFile(db_ + "-wal"), "");
  EXPECT_FALSE(KernelLetsWrite(eve_, db_ + "-wal"));
  const Result r = As("root", Commands()[2]);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Article(), "Wartung Basis");
}

// The owner lets bob write the database after its log files were made
// root's alone: bob is told that they keep him out, and who may replace
// them; after root's next command he is served.
TEST_F(KelhostCliLogRights, AWriterTheLogFilesKeepOutIsToldWhy) {
  for (const std::string& f : {db_, db_ + "-wal", db_ + "-shm"}) {
    ASSERT_EQ(::chown(f.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0644), 0);
  }
  ASSERT_EQ(::chown(db_.c_str(), 0, MadeUsers::Gid(g_)), 0);
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::r--,m::rw-,o::r--"));
  ExpectWritersCommandsRefused(
      bob_, Replaceable(db_ + "-wal",
                        "belongs to the user root and the group root with the rights rw-r--r--, which do not let "
                        "this user write it, though the database's do",
                        MayNotRemove("root")));
  Result r = As("root", Commands()[0]);
  ASSERT_EQ(r.status, 0) << r.err;
  r = As(bob_, Commands()[2]);
  EXPECT_EQ(r.status, 0) << r.err;
}

// Root's transaction ended unfinished in a rollback journal mode, its
// journal left with the database's rights in a folder where only a file's
// owner, the folder's and root remove files: bob, whom the database lets
// write, may not remove the journal once he rolled it back, and is told
// so before anything is rolled back; root's next command rolls it back,
// and nothing of the transaction is in the database.
TEST_F(KelhostCliLogRights, AJournalToRollBackThatThisUserMayNotRemoveIsLeftToThoseWhoMay) {
  SwitchJournal("DELETE");
  const std::string acl = "u::rw-,u:" + bob_ + ":rw-,g::rw-,m::rw-,o::r--";
  ASSERT_TRUE(SetAcl(db_, acl));
  test_files::KilledWriter(db_, (std::string("PRAGMA cache_size = 1; BEGIN; UPDATE Artikel SET Bezeichnung = "
                                             "'halb' WHERE Id = 'A1';") + test_files::kSpill).c_str());
  const std::string journal = db_ + "-journal";
  ASSERT_TRUE(fs::exists(journal));
  ASSERT_EQ(::chown(journal.c_str(), 0, MadeUsers::Gid(g_)), 0);
  ASSERT_TRUE(SetAcl(journal, acl));
  const std::string hot = ReadFile(journal);
  ExpectWritersCommandsRefused(
      bob_, journal +
                " beside it, which is the journal of a transaction left unfinished and belongs to the user root, "
                "whose command rolls it back, as does one of the folder's owner (the user root) or of root; SQLite "
                "rolls such a journal back into the database and then removes it, which this user may not do in "
                "that folder, so kelhost leaves both alone");
  EXPECT_TRUE(ReadFile(journal) == hot);
  Result r = As("root", Commands()[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(Article(), "Wartung Basis");
  EXPECT_EQ(Query(db_, "SELECT count(*) FROM Artikel WHERE Id LIKE 'X%'"), std::vector<std::string>{"0"});
  r = As(bob_, Commands()[2]);
  EXPECT_EQ(r.status, 0) << r.err;
}

// Random rights set with setfacl on the database and on root's log that
// holds a change: wherever the kernel lets one of the test's users (or
// nobody) write the log but not the database, no command of root's applies
// it, and the database stays byte for byte.
TEST_F(KelhostCliLogRights, RandomRightsNeverLetALogInThatAUserMayWriteWhoMayNotWriteTheDatabase) {
  RemoveKeptLogFiles(db_);
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string pristine = ReadFile(db_);
  const std::vector<std::string> users = {eve_, bob_, hal_, "nobody"};
  const std::vector<std::string> groups = {"root", g_, h_};
  int dangerous = 0, applied = 0;
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const auto rights = [&](const std::string& path) {
      ASSERT_EQ(::chown(path.c_str(), 0, MadeUsers::Gid(groups[pick(groups.size())])), 0);
      const std::string acl = RandomAcl(random, {eve_, bob_, hal_}, {g_, h_});
      ASSERT_TRUE(SetAcl(path, acl)) << acl;
    };
    for (int pair = 0; pair < 16; ++pair) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", pair " + std::to_string(pair));
      WriteInto(db_, pristine);
      fs::remove(db_ + "-shm");
      WriteFile(db_ + "-wal", log);
      rights(db_);
      rights(db_ + "-wal");
      bool gains = false;
      for (const std::string& user : users) {
        const std::vector<bool> writes = KernelLetsWrite(user, std::vector<std::string>{db_ + "-wal", db_});
        gains = gains || (writes[0] && !writes[1]);
      }
      const Result r = As("root", Commands()[0]);
      if (gains) {
        ++dangerous;
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(ReadFile(db_) == pristine);
      } else if (r.status == 0) {
        ++applied;
        EXPECT_EQ(Article(), "untergeschoben");
      }
      fs::remove(db_ + "-wal");
    }
  }
  // Both kinds came up.
  EXPECT_GT(dangerous, 5);
  EXPECT_GT(applied, 5);
  RecordProperty("dangerous", dangerous);
  RecordProperty("applied", applied);
}

}  // namespace
}  // namespace kelhost_test
