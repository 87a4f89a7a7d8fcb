// SQLite's journal, log and index beside a database are taken only as
// SQLite's own: on the descriptor SQLite reads them through, also when
// another user puts them there after kelhost's look at the names and
// before SQLite opens them (at the named steps where that can happen). A
// file of a user who may not write the database, one with a second name,
// and one that users may write who may not write the database are named
// with exit status 2 and never applied; the database stays byte for byte.
// The files of those who may write it are taken.
//
// Users of the test's own play the parts, in a folder where anyone may
// make files (mode 1777): the database's owner, in the database's group; a
// member of that group through its primary group, and one through a
// supplementary group; and an outsider, in a group of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "debitor_fixture.h"
#include "file_helpers.h"
#include "host/sqlite/db.h"
#include "host/sqlite/files/file_probe.h"
#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/ownership.h"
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

class KelhostCliLogFileOwners : public SharedFolderTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    group_ = users_.Group("kplg");
    ASSERT_FALSE(group_.empty());
    owner_ = users_.User("kplo", "-N -g " + group_);
    member_ = users_.User("kplm", "-N -g " + group_);
    guest_ = users_.User("kpls", "-U -G " + group_);
    outsider_ = users_.User("kplx", "-U");
    ASSERT_FALSE(owner_.empty() || member_.empty() || guest_.empty() || outsider_.empty());
    MakeSharedFolder();
    const Result made = As(owner_, {"init", db_, "--sample"});
    ASSERT_EQ(made.status, 0) << made.err;
    ::chmod(db_.c_str(), 0664);
  }

  std::string group_, owner_, member_, guest_, outsider_;
};

// The outsider puts a real log there after kelhost's look: in WAL mode
// just before SQLite opens its log; in a rollback journal mode, where
// SQLite looks for a journal to play back at the start of every
// transaction, once SQLite has opened the database, or inside its first
// read. Every command
// names it and leaves the database and the file as they were.
TEST_F(KelhostCliLogFileOwners, ALogPutThereAfterTheLookIsRefusedOnItsDescriptor) {
  struct Planting {
    const char* what;
    bool wal;
    std::vector<const char*> suffixes;  // planted; the first one is named
    bool keptLogFiles;                  // the database's own log files lie there before
    const char* step;
  };
  const Planting plantings[] = {
      {"a log and its index", true, {"-wal", "-shm"}, false, host::sqlite::kStepLogFileOpening},
      {"an index beside the database's own log", true, {"-shm"}, true, host::sqlite::kStepLogFileOpening},
      {"a journal after the open", false, {"-journal"}, false, host::sqlite::kStepOpened},
      {"a journal inside the first read", false, {"-journal"}, false, host::sqlite::kStepMarkRead},
  };
  for (const Planting& p : plantings) {
    SCOPED_TRACE(p.what);
    if (!p.wal) SwitchJournal("DELETE");
    const std::map<std::string, std::string> logs = ApplicableLogs(db_, p.wal);
    for (const std::vector<std::string>& args : Commands()) {
      SCOPED_TRACE(args[0]);
      if (p.wal && !p.keptLogFiles && fs::exists(db_ + "-wal")) RemoveKeptLogFiles(db_);
      if (p.wal && p.keptLogFiles) {
        ASSERT_TRUE(fs::exists(db_ + "-wal"));
      }
      const std::string before = ReadFile(db_);
      PausedKelhost run(LaunchAs("root", args), p.step);
      ASSERT_TRUE(run.Paused());
      for (const char* suffix : p.suffixes) Plant(db_ + suffix, logs.at(suffix), outsider_);
      EXPECT_EQ(run.Finish(), 2);
      EXPECT_EQ(ReadFile(dir_.File("stderr.txt")), Refusal(args[0], db_ + p.suffixes[0], MayNotWrite(outsider_)));
      EXPECT_TRUE(ReadFile(db_) == before);
      for (const char* suffix : p.suffixes) {
        EXPECT_TRUE(ReadFile(db_ + suffix) == logs.at(suffix)) << suffix;
        fs::remove(db_ + suffix);
      }
    }
    EXPECT_EQ(Query(db_, "SELECT Bezeichnung FROM Artikel WHERE Id = 'A1'"), std::vector<std::string>{"Wartung Basis"});
    if (!p.wal) SwitchJournal("WAL");
  }
}

// kelhost looks at the names beside the database before it opens it, and
// the host looks again as it opens it: a file put there between the two
// looks is named alike.
TEST_F(KelhostCliLogFileOwners, ALogPutThereBetweenTheTwoLooksIsNamedAlike) {
  RemoveKeptLogFiles(db_);
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string before = ReadFile(db_);
  for (const std::vector<std::string>& args : Commands()) {
    SCOPED_TRACE(args[0]);
    const std::string step = host::sqlite::kStepHeaderRead;
    PausedKelhost run(LaunchAs("root", args), step + "," + step);
    ASSERT_TRUE(run.Paused());
    run.Next();
    ASSERT_TRUE(run.Paused());
    Plant(db_ + "-wal", log, outsider_);
    EXPECT_EQ(run.Finish(), 2);
    EXPECT_EQ(ReadFile(dir_.File("stderr.txt")), Refusal(args[0], db_ + "-wal", MayNotWrite(outsider_)));
    EXPECT_TRUE(ReadFile(db_) == before);
    fs::remove(db_ + "-wal");
  }
}

// A log file with a second name may be changed under that name by whoever
// may write it there; one whose mode lets others write it may be changed
// by them. Either is refused, put there before the look or after it.
TEST_F(KelhostCliLogFileOwners, ALogWithASecondNameOrThatOthersMayWriteIsRefused) {
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string elsewhere = shared_ + "/notes";
  const std::string secondName = "belongs to the user root but has a second name (a hard link), under which it may be "
                                 "changed apart from the database";
  struct Case {
    const char* what;
    mode_t logMode, dbMode;
    bool hardLink;
    std::string is;
  };
  const Case cases[] = {
      {"a hard link to a file of root's", 0644, 0664, true, secondName},
      {"a hard link to a file of root's that anyone may write", 0666, 0664, true, secondName},
      {"a log of root's that anyone may write, beside a database only its owner may write", 0666, 0644, false,
       "belongs to the user root, but its mode lets users write it who may not write the database"},
      {"a log of root's that its own group may write", 0664, 0664, false,
       "belongs to the user root, but its mode lets users write it who may not write the database"},
  };
  RemoveKeptLogFiles(db_);
  const std::string before = ReadFile(db_);
  for (const Case& c : cases) {
    for (const bool afterTheLook : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (afterTheLook ? ", after the look" : ", before it"));
      ::chmod(db_.c_str(), c.dbMode);
      const auto put = [&] {
        Plant(elsewhere, log, "root", c.logMode);
        if (c.hardLink) {
          fs::create_hard_link(elsewhere, db_ + "-wal");
        } else {
          fs::rename(elsewhere, db_ + "-wal");
        }
      };
      const std::vector<std::string> args = Commands()[1];
      if (afterTheLook) {
        PausedKelhost run(LaunchAs("root", args), host::sqlite::kStepLogFileOpening);
        ASSERT_TRUE(run.Paused());
        put();
        EXPECT_EQ(run.Finish(), 2);
      } else {
        put();
        EXPECT_EQ(As("root", args).status, 2);
      }
      EXPECT_EQ(ReadFile(dir_.File("stderr.txt")), Refusal("debitor", db_ + "-wal", c.is));
      EXPECT_TRUE(ReadFile(db_) == before);
      EXPECT_TRUE(ReadFile(db_ + "-wal") == log);
      fs::remove(db_ + "-wal");
      fs::remove(elsewhere);
    }
  }
}

// A symbolic link put at a log file's name after the look is named as the
// look names it, and what it leads to stays as it is.
TEST_F(KelhostCliLogFileOwners, ALinkPutThereAfterTheLookIsNotFollowed) {
  RemoveKeptLogFiles(db_);
  const std::string target = dir_.File("notes.txt");
  WriteFile(target, "Notizen");
  const std::string before = ReadFile(db_);
  PausedKelhost run(LaunchAs("root", Commands()[1]), host::sqlite::kStepLogFileOpening);
  ASSERT_TRUE(run.Paused());
  fs::create_symlink(target, db_ + "-wal");
  EXPECT_EQ(run.Finish(), 2);
  EXPECT_EQ(ReadFile(dir_.File("stderr.txt")),
            "kelhost: debitor: " + db_ + " has " + db_ +
                "-wal beside it, which is a symbolic link, not a log file of SQLite; SQLite would take it for the "
                "database's log and delete or overwrite it on opening the database, so kelhost leaves both alone\n");
  EXPECT_EQ(ReadFile(target), "Notizen");
  EXPECT_TRUE(ReadFile(db_) == before);
}

// The log files made by the owner, root, a member through its primary
// group and one through a supplementary group (each given the database's
// group and mode) are taken by every one of them. So is a log that a
// writer removes and makes anew while a reader opens it.
TEST_F(KelhostCliLogFileOwners, TheLogFilesOfThoseWhoMayWriteAreTaken) {
  const std::vector<std::string> writers = {owner_, "root", member_, guest_};
  for (const std::string& maker : writers) {
    SCOPED_TRACE("made by " + maker);
    RemoveKeptLogFiles(db_);
    Result r = As(maker, {"setting", db_, "Farbe", maker});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectLogFilesOf(db_, maker == "root" ? owner_ : maker);
    for (const std::string& user : writers) {
      SCOPED_TRACE("taken by " + user);
      r = As(user, Commands()[1]);
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }

  // Removed and made anew by a writer (its own, in the database's group
  // and mode) between the reader's open and its look at the descriptor:
  // the reader opens the new one.
  RemoveKeptLogFiles(db_);
  PausedKelhost run(LaunchAs(owner_, {"show", db_, "Artikel"}), host::sqlite::kStepLogFileOpened);
  ASSERT_TRUE(run.Paused());
  fs::remove(db_ + "-wal");
  Plant(db_ + "-wal", "", member_, 0664);
  ASSERT_EQ(::chown((db_ + "-wal").c_str(), MadeUsers::Uid(member_), MadeUsers::Gid(group_)), 0);
  EXPECT_EQ(run.Finish(), 0) << ReadFile(dir_.File("stderr.txt"));
  EXPECT_NE(ReadFile(dir_.File("stdout.txt")).find("Wartung"), std::string::npos);
}

// The log files of a member, once the group may only read the database,
// hold nothing: the owner, who may not remove them from the folder, is
// told who may; root's command replaces them and is served. Still
// refused: a log that holds something of a user outside its group where
// the group may write it (the log's own group is not the database's).
TEST_F(KelhostCliLogFileOwners, TheLogFilesOfThoseWhoMayNotWriteAreRefused) {
  RemoveKeptLogFiles(db_);
  Result r = As(member_, {"setting", db_, "Farbe", "gruen"});
  ASSERT_EQ(r.status, 0) << r.err;
  ::chmod(db_.c_str(), 0644);
  std::string before = ReadFile(db_);
  r = As(owner_, Commands()[1]);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kelhost: debitor: " + db_ + " has " +
                       Replaceable(db_ + "-wal", MayNotWrite(member_), MayNotRemove(member_)) + "\n");
  EXPECT_TRUE(ReadFile(db_) == before);
  r = As("root", Commands()[1]);
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectLogFilesOf(db_, owner_);
  r = As(owner_, Commands()[1]);
  EXPECT_EQ(r.status, 0) << r.err;

  ::chmod(db_.c_str(), 0664);
  fs::remove(db_ + "-wal");
  fs::remove(db_ + "-shm");
  Plant(db_ + "-wal", ApplicableLogs(db_, true).at("-wal"), outsider_);
  before = ReadFile(db_);
  r = As("root", Commands()[1]);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, Refusal("debitor", db_ + "-wal", MayNotWrite(outsider_)));
  EXPECT_TRUE(ReadFile(db_) == before);
}

}  // namespace
}  // namespace kelhost_test
