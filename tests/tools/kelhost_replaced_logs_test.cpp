// Log files that a user whom the database keeps out could write are never
// used again, neither what they hold nor the files themselves: each way a
// user keeps a file (a descriptor opened to write, a lock, what she wrote
// while she could), at the command line, with the users of the test's
// own and the kernel as the judge of who may write.
//
// In a folder where anyone may make files (mode 1777): ann, the owner of
// the database, in a group of her own and in G; eve, whose own group is G;
// bob, in a group of his own; hal, in H; two, in G and in H. eve (hal where
// the folder gives new files H) is the one whom the database keeps out. "Lagging" log
// files: ann's database was 0666 when her command made them (0666 too),
// then she made it 0644; they hold nothing, and still let eve write them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "held_open.h"
#include "host/sqlite/db.h"
#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/log_replace.h"
#include "kelhost_paused.h"
#include "kelhost_run.h"
#include "made_users.h"
#include "shared_folder_fixture.h"

namespace kelhost_test {
namespace {

using test_files::ApplicableLogs;
using test_files::Query;
using test_files::RemoveKeptLogFiles;

// SQLite's lock byte of a log's index by which a connection tells whether
// another uses the index: the first to come sets the index up anew unless
// someone holds it.
constexpr off_t kIndexInUseByte = 128;

class KelhostCliReplacedLogs : public SharedFolderTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    ASSERT_TRUE(MakeEveBobAndHal("krl"));
    ann_ = users_.User("krla", "-U -G " + g_);
    two_ = users_.User("krlt", "-U -G " + g_ + "," + h_);
    ASSERT_FALSE(ann_.empty() || two_.empty());
    MakeSharedFolder();
    if (!FolderKeepsAcls()) GTEST_SKIP() << "the test folder's file system keeps no ACLs";
    const Result made = As(ann_, {"init", db_, "--sample"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(::chown(db_.c_str(), static_cast<uid_t>(-1), MadeUsers::Gid(g_)), 0);
    evesLog_ = ApplicableLogs(db_, true);
  }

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
    ExpectNoLogLetsIn({eve_, bob_, hal_, two_, "nobody"});
    EXPECT_EQ(Query(db_, "PRAGMA integrity_check").at(0), "ok");
    EXPECT_EQ(Article(), "Wartung Basis");
  }

  std::string ann_, two_;
  std::map<std::string, std::string> evesLog_;  // a log and its index that would set A1 "untergeschoben"
};

TEST_F(KelhostCliReplacedLogs, WhatAUserKeepsOfALogFileSheMayNoLongerWriteReachesNothing) {
  struct Case {
    const char* why;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"an index she wrote and holds in use: replaced whatever it says, never taken as it is",
       [&] {
         MakeLagging();
         WriteFile(db_ + "-shm", evesLog_.at("-shm"));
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
         ASSERT_TRUE(hal.Write(evesLog_.at("-wal")));
         EXPECT_EQ(Setting(ann_, "ann2"), 0);
         EXPECT_EQ(Farbe(), "sann2");
         ::chmod(shared_.c_str(), 01777);
         ASSERT_EQ(::chown(db_.c_str(), static_cast<uid_t>(-1), MadeUsers::Gid(g_)), 0);
         ASSERT_EQ(::chmod(db_.c_str(), 0644), 0);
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
           ASSERT_TRUE(eve.Write(evesLog_.at("-wal")));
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
           ASSERT_TRUE(eve.Write(evesLog_.at("-wal")));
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
