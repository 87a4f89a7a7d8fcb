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
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "host/sqlite/db.h"
#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/log_replace.h"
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

// A file that `user` opens (to write, unless `flags` say otherwise) and
// holds open, in a process of that user's, until it is closed: what it
// writes goes through that descriptor. With `readLockAt`, it holds a read
// lock on that one byte of the file besides, as SQLite takes its locks.
class HeldOpen {
 public:
  HeldOpen(const std::string& user, const std::string& path, int flags = O_WRONLY, off_t readLockAt = -1) {
    int ask[2], answer[2];
    const passwd* entry = ::getpwnam(user.c_str());
    if (!entry || ::pipe2(ask, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0) return;
    const uid_t uid = entry->pw_uid;
    const gid_t gid = entry->pw_gid;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only its own ends of its own pipes: a pipe of the test's that it
      // kept open would keep a kelhost waiting on it from ever ending.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ask[0] && fd != answer[1]) ::close(fd);
      if (::initgroups(user.c_str(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
      const int fd = ::open(path.c_str(), flags | O_NOFOLLOW);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = readLockAt;
      lock.l_len = 1;
      char said = fd >= 0 && (readLockAt < 0 || ::fcntl(fd, F_SETLK, &lock) == 0) ? 'o' : 'x';
      (void)!::write(answer[1], &said, 1);
      // Each message, its length first, is written at the file's start;
      // the end of the pipe closes the file.
      size_t length = 0;
      while (::read(ask[0], &length, sizeof length) == sizeof length) {
        std::string bytes(length, '\0');
        size_t got = 0;
        for (ssize_t n = 1; got < length && n > 0; got += static_cast<size_t>(std::max<ssize_t>(n, 0)))
          n = ::read(ask[0], bytes.data() + got, length - got);
        said = got == length && ::pwrite(fd, bytes.data(), length, 0) == static_cast<ssize_t>(length) ? 'w' : 'x';
        (void)!::write(answer[1], &said, 1);
      }
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    char said = 0;
    opened_ = pid_ > 0 && ::read(answer_, &said, 1) == 1 && said == 'o';
  }
  ~HeldOpen() { Close(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  bool opened() const { return opened_; }

  // Writes `bytes` at the file's start through the descriptor.
  bool Write(const std::string& bytes) {
    const size_t length = bytes.size();
    char said = 0;
    return ::write(ask_, &length, sizeof length) == sizeof length &&
           ::write(ask_, bytes.data(), length) == static_cast<ssize_t>(length) && ::read(answer_, &said, 1) == 1 &&
           said == 'w';
  }

  void Close() {
    if (ask_ >= 0) ::close(ask_);
    ask_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (answer_ >= 0) ::close(answer_);
    answer_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1, answer_ = -1;
  bool opened_ = false;
};

// SQLite's lock byte of a log's index by which a connection tells whether
// another uses the index: the first to come sets the index up anew unless
// someone holds it.
constexpr off_t kIndexInUseByte = 128;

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

  // With `two_`, a user in G and in H, where a test made one.
  std::vector<std::string> Users() const {
    std::vector<std::string> users = {ann_, eve_, bob_, hal_, "nobody"};
    if (!two_.empty()) users.push_back(two_);
    return users;
  }

  void ExpectNoLogLetsInAUserTheDatabaseKeepsOut() { ExpectNoLogLetsIn(Users()); }

  // ann's log files made while the database was 0666, which she then made
  // 0644.
  void MakeLagging() {
    RemoveKeptLogFiles(db_);
    ASSERT_EQ(::chmod(db_.c_str(), 0666), 0);
    const Result r = As(ann_, {"setting", db_, "Farbe", "vorher"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
    ASSERT_TRUE(KernelLetsWrite(eve_, db_ + "-wal"));
  }

  // `user`'s setting of Farbe to `value`: its exit status.
  int Setting(const std::string& user, const std::string& value) {
    const Result r = As(user, {"setting", db_, "Farbe", value});
    EXPECT_EQ(r.err, "");
    return r.status;
  }
  // The setting Farbe as the database holds it (a text: "s" and the text).
  std::string Farbe() const {
    const std::vector<std::string> rows = Query(db_, "SELECT value FROM _kelhost_settings WHERE key = 'Farbe'");
    return rows.empty() ? "" : rows.front();
  }

  // Nothing of eve's applied, the database whole, and no file beside it
  // that a user may write whom the database keeps out. The files are
  // looked at first: the test's own connection, as root, gives the index
  // the database's owner and group, as SQLite does as root.
  void ExpectNothingOfHersIn() {
    ExpectNoLogLetsInAUserTheDatabaseKeepsOut();
    EXPECT_EQ(Query(db_, "PRAGMA integrity_check").at(0), "ok");
    EXPECT_EQ(Article(), "Wartung Basis");
  }

  std::string ann_, two_;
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

// What a user keeps of a log file she may no longer write (a descriptor
// opened to write, a lock, what she wrote while she could) reaches
// nothing: such a file that holds nothing is replaced, whoever's command
// meets it, at once with others or killed at any step. eve (hal where the
// folder gives new files H) is the one whom the database keeps out;
// "lagging" log files are ann's, made while the database was 0666, which
// she then made 0644.
TEST_F(KelhostCliKernelRights, WhatAUserKeepsOfALogFileSheMayNoLongerWriteReachesNothing) {
  two_ = users_.User("kkrt", "-U -G " + g_ + "," + h_);
  ASSERT_FALSE(two_.empty());
  MakeAnnsDatabase();
  const std::map<std::string, std::string> evesLog = ApplicableLogs(db_, true);
  struct Case {
    const char* why;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"an index she wrote and holds in use: replaced whatever it says, never taken as it is",
       [&] {
         MakeLagging();
         WriteFile(db_ + "-shm", evesLog.at("-shm"));
         HeldOpen eve(eve_, db_ + "-shm", O_RDONLY, kIndexInUseByte);
         ASSERT_TRUE(eve.opened());
         EXPECT_EQ(Setting(ann_, "ann"), 0);
         EXPECT_EQ(Farbe(), "sann");
         // Whatever she wrote there, SQLite's header or none.
         MakeLagging();
         WriteFile(db_ + "-shm", std::string(32768, '\x5a'));
         EXPECT_EQ(Setting("root", "root"), 0);
       }},
      {"a log held open to write, in a folder that gives new files a group the owner is not in",
       [&] {
         // hal's group H may write the database, then ann gives it her own.
         ::chmod(shared_.c_str(), 03777);
         ASSERT_EQ(::chown(shared_.c_str(), 0, MadeUsers::Gid(h_)), 0);
         ASSERT_EQ(::chown(db_.c_str(), static_cast<uid_t>(-1), MadeUsers::Gid(h_)), 0);
         ASSERT_EQ(::chmod(db_.c_str(), 0664), 0);
         RemoveKeptLogFiles(db_);
         EXPECT_EQ(Setting(ann_, "vorher"), 0);
         ASSERT_EQ(::chown(db_.c_str(), static_cast<uid_t>(-1), MadeUsers::PrimaryGid(ann_)), 0);
         HeldOpen hal(hal_, db_ + "-wal");
         ASSERT_TRUE(hal.opened());
         EXPECT_EQ(Setting(ann_, "ann"), 0);
         ASSERT_TRUE(hal.Write(evesLog.at("-wal")));
         EXPECT_EQ(Setting(ann_, "ann2"), 0);
         EXPECT_EQ(Farbe(), "sann2");
         ::chmod(shared_.c_str(), 01777);
         ASSERT_EQ(::chown(db_.c_str(), static_cast<uid_t>(-1), MadeUsers::Gid(g_)), 0);
         ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
       }},
      {"a log she opens to write just as root's command is about to replace it",
       [&] {
         MakeLagging();
         std::optional<HeldOpen> eve;
         {
           PausedKelhost run(LaunchAs("root", Commands()[0]), host::sqlite::kStepLogFileReplacing);
           ASSERT_TRUE(run.Paused());
           eve.emplace(eve_, db_ + "-wal");
           EXPECT_EQ(run.Finish(), 0) << ReadFile(dir_.File("stderr.txt"));
         }
         ASSERT_TRUE(eve->opened());
         ASSERT_TRUE(eve->Write(evesLog.at("-wal")));
         EXPECT_EQ(Setting("root", "root"), 0);
       }},
      {"three of the owner's commands at once, her log open to write",
       [&] {
         for (int round = 0; round < 5; ++round) {
           MakeLagging();
           HeldOpen eve(eve_, db_ + "-wal");
           ASSERT_TRUE(eve.opened());
           std::vector<pid_t> running;
           for (int i = 0; i < 3; ++i) {
             Launch l = LaunchAs(ann_, {"setting", db_, "Farbe", "ann" + std::to_string(i)});
             l.err = dir_.File("stderr" + std::to_string(i) + ".txt");
             running.push_back(StartKelhost(l));
           }
           for (size_t i = 0; i < running.size(); ++i)
             EXPECT_EQ(WaitKelhost(running[i]), 0) << ReadFile(dir_.File("stderr" + std::to_string(i) + ".txt"));
           ExpectNoLogLetsIn({eve_});
           ASSERT_TRUE(eve.Write(evesLog.at("-wal")));
           EXPECT_EQ(Setting(ann_, "ann"), 0);
         }
       }},
      {"the owner's command killed at each step, her log open to write",
       [&] {
         for (const char* step :
              {host::sqlite::kStepHeaderRead, host::sqlite::kStepLogFileReplacing, host::sqlite::kStepLogFileReplaced,
               host::sqlite::kStepLogFileOpening, host::sqlite::kStepLogFileOpened, host::sqlite::kStepSqliteOpened,
               host::sqlite::kStepOpened, host::sqlite::kStepBeforeCommit, host::sqlite::kStepBeforeClose}) {
           SCOPED_TRACE(step);
           MakeLagging();
           HeldOpen eve(eve_, db_ + "-wal");
           ASSERT_TRUE(eve.opened());
           {
             PausedKelhost run(LaunchAs(ann_, {"setting", db_, "Farbe", "getoetet"}), step);
             ASSERT_TRUE(run.Paused());
             run.Kill();
           }
           EXPECT_EQ(Setting(ann_, "ann"), 0);
           ExpectNoLogLetsIn({eve_});
           ASSERT_TRUE(eve.Write(evesLog.at("-wal")));
           EXPECT_EQ(Setting(ann_, "ann2"), 0);
           EXPECT_EQ(Farbe(), "sann2");
           ExpectNothingOfHersIn();
         }
       }},
      {"a log in use by another connection is not replaced until it lets go",
       [&] {
         // The test's reader gives the empty log the database's mode as
         // SQLite gives it any empty log file it opens; the index stays.
         MakeLagging();
         struct stat before {}, after {};
         ASSERT_EQ(::stat((db_ + "-shm").c_str(), &before), 0);
         {
           test_files::Connection reader(db_);
           reader.Exec("BEGIN; SELECT count(*) FROM Artikel;");
           const Result r = As(ann_, {"setting", db_, "Farbe", "ann"});
           EXPECT_EQ(r.status, 2);
           EXPECT_EQ(r.err, "kelhost: setting: " + db_ + " has " +
                                Replaceable(db_ + "-shm",
                                            "belongs to the user " + ann_ +
                                                ", but its mode lets users write it who may not write the database",
                                            "another process has the database open") +
                                "\n");
           ASSERT_EQ(::stat((db_ + "-shm").c_str(), &after), 0);
           EXPECT_EQ(after.st_ino, before.st_ino);
           reader.Exec("COMMIT;");
         }
         EXPECT_EQ(Setting(ann_, "ann"), 0);
       }},
      {"the user whose command makes log files may write them",
       [&] {
         RemoveKeptLogFiles(db_);
         ASSERT_EQ(::chmod(db_.c_str(), 0464), 0);
         EXPECT_EQ(Setting(eve_, "eve"), 0);
         ExpectLogFilesOf(db_, eve_);
         EXPECT_TRUE(KernelLetsWrite(eve_, db_ + "-wal") && KernelLetsWrite(eve_, db_ + "-shm"));
         EXPECT_EQ(Setting(eve_, "eve2"), 0);
       }},
      {"a former writer's empty log files: the owner is told who may remove them, root's command replaces them",
       [&] {
         RemoveKeptLogFiles(db_);
         ASSERT_EQ(::chmod(db_.c_str(), 0664), 0);
         EXPECT_EQ(Setting(eve_, "eve"), 0);
         ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
         const Result r = As(ann_, {"setting", db_, "Farbe", "ann"});
         EXPECT_EQ(r.status, 2);
         EXPECT_EQ(r.err, "kelhost: setting: " + db_ + " has " +
                              Replaceable(db_ + "-wal", MayNotWrite(eve_), MayNotRemove(eve_)) + "\n");
         EXPECT_EQ(Setting("root", "root"), 0);
         EXPECT_EQ(Setting(ann_, "ann"), 0);
       }},
      {"a user whom one group's entry lets write and another's read is no writer",
       [&] {
         ASSERT_TRUE(SetAcl(db_, "u::rw-,g::r--,g:" + g_ + ":-w-,g:" + h_ + ":r--,m::rw-,o::r--"));
         const std::string before = ReadFile(db_);
         const Result r = As(two_, {"setting", db_, "Farbe", "zwei"});
         EXPECT_EQ(r.status, 2);
         EXPECT_EQ(r.err, "kelhost: setting: " + db_ + " is read-only; setting writes to it\n");
         EXPECT_TRUE(ReadFile(db_) == before);
         ASSERT_TRUE(SetAcl(db_, "u::rw-,g::r--,o::r--"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.run();
    ExpectNothingOfHersIn();
  }
}

}  // namespace
}  // namespace kelhost_test
