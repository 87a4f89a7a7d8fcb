// Who may write a database, as the kernel answers it, decides whose log
// files beside it are taken: its access list (ACL), with the mask limiting
// the named entries and the owning group's, and for the process itself
// the groups it holds. The log files kelhost makes carry the database's
// ACL, so that every writer may write them whoever made them first; a
// file this process made is its own, and goes again where a command fails
// before it wrote into it.
//
// In a folder where anyone may make files (mode 1777): root's database in
// the group G; eve, a member of G; bob, whom the ACL names; hank, a member
// of the group H that the ACL names; carl, outside every entry.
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
#include "host/sqlite/files/log_open.h"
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

class KelhostCliAccessLists : public SharedFolderTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    g_ = users_.Group("kpag");
    h_ = users_.Group("kpah");
    ASSERT_FALSE(g_.empty() || h_.empty());
    eve_ = users_.User("kpae", "-N -g " + g_);
    bob_ = users_.User("kpab", "-U");
    hank_ = users_.User("kpan", "-U -G " + h_);
    carl_ = users_.User("kpac", "-U");
    ASSERT_FALSE(eve_.empty() || bob_.empty() || hank_.empty() || carl_.empty());
    MakeSharedFolder();
    MakeDatabaseInGroup(g_);
    ::chmod(db_.c_str(), 0644);
    // The database of the complaint: its group may only read it, a named
    // user may write it, which widens the mask to rw.
    if (!SetAcl(db_, DbAcl("rw-"))) GTEST_SKIP() << "the test folder's file system keeps no ACLs";
  }

  // The database's ACL, its mask `mask`.
  std::string DbAcl(const std::string& mask) const {
    return "u::rw-,u:" + bob_ + ":rw-,g::r--,g:" + h_ + ":rw-,m::" + mask + ",o::r--";
  }

  std::string Article() const { return Query(db_, "SELECT Bezeichnung FROM Artikel WHERE Id = 'A1'").at(0); }

  std::string g_, h_, eve_, bob_, hank_, carl_;
};

// eve, in the database's group whose entry is r--, puts a real log (or, in
// a rollback journal mode, a journal a killed writer left) beside it: the
// mask that bob's entry widened gives her no right, and every command
// names her file and leaves the database byte for byte.
TEST_F(KelhostCliAccessLists, AMemberWhoseGroupMayOnlyReadCannotHaveItsLogApplied) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "a log" : "a journal");
    if (wal) {
      RemoveKeptLogFiles(db_);
    } else {
      SwitchJournal("DELETE");
    }
    const char* suffix = wal ? "-wal" : "-journal";
    const std::string log = ApplicableLogs(db_, wal).at(suffix);
    const std::string before = ReadFile(db_);
    for (const std::vector<std::string>& args : Commands()) {
      SCOPED_TRACE(args[0]);
      Plant(db_ + suffix, log, eve_);
      const Result r = As("root", args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, Refusal(args[0], db_ + suffix, MayNotWrite(eve_)));
      EXPECT_TRUE(ReadFile(db_) == before);
      EXPECT_TRUE(ReadFile(db_ + suffix) == log);
      fs::remove(db_ + suffix);
      EXPECT_FALSE(fs::exists(db_ + "-shm")) << "nothing made beside it";
    }
    EXPECT_EQ(Article(), "Wartung Basis");
    if (!wal) SwitchJournal("WAL");
  }
}

// A named entry counts only as far as the mask lets it: with m::r--, bob
// may not write the database, and a log of his is refused.
TEST_F(KelhostCliAccessLists, AnEntryTheMaskLimitsGrantsNoWrite) {
  ASSERT_TRUE(SetAcl(db_, DbAcl("r--")));
  Result r = As(bob_, {"setting", db_, "Farbe", "rot"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kelhost: setting: " + db_ + " is read-only; setting writes to it\n");

  RemoveKeptLogFiles(db_);
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  const std::string before = ReadFile(db_);
  Plant(db_ + "-wal", log, bob_);
  r = As("root", {"show", db_, "Artikel"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, Refusal("show", db_ + "-wal", MayNotWrite(bob_)));
  EXPECT_TRUE(ReadFile(db_) == before);
}

// A log of root's whose own ACL lets carl write it, whom the database's
// does not let write, may be changed by carl: refused, before the look and
// after it. The same log with the database's entries is taken.
TEST_F(KelhostCliAccessLists, ALogWhoseAclLetsOthersWriteItIsRefused) {
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  RemoveKeptLogFiles(db_);
  const std::string before = ReadFile(db_);
  const std::string elsewhere = shared_ + "/notes";
  const std::vector<std::string> args = Commands()[1];
  for (const bool afterTheLook : {false, true}) {
    SCOPED_TRACE(afterTheLook ? "after the look" : "before it");
    const auto put = [&] {
      Plant(elsewhere, log, "root");
      ASSERT_EQ(::chown(elsewhere.c_str(), 0, MadeUsers::Gid(g_)), 0);
      ASSERT_TRUE(SetAcl(elsewhere, "u::rw-,u:" + carl_ + ":rw-,g::r--,m::rw-,o::r--"));
      fs::rename(elsewhere, db_ + "-wal");
    };
    Result r;
    if (afterTheLook) {
      PausedKelhost run(LaunchAs("root", args), host::sqlite::kStepLogFileOpening);
      ASSERT_TRUE(run.Paused());
      put();
      r.status = run.Finish();
      r.err = ReadFile(dir_.File("stderr.txt"));
    } else {
      put();
      r = As("root", args);
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Refusal("debitor", db_ + "-wal",
                             "belongs to the user root, but its access list (ACL) lets users write it who may not "
                             "write the database"));
    EXPECT_TRUE(ReadFile(db_) == before);
    EXPECT_TRUE(ReadFile(db_ + "-wal") == log);
    fs::remove(db_ + "-wal");
  }

  // With the database's own entries, the same log is root's and applied.
  Plant(db_ + "-wal", log, "root");
  ASSERT_EQ(::chown((db_ + "-wal").c_str(), 0, MadeUsers::Gid(g_)), 0);
  ASSERT_TRUE(SetAcl(db_ + "-wal", DbAcl("rw-")));
  const Result r = As("root", {"show", db_, "Artikel"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Article(), "untergeschoben");
}

// Those whom the ACL lets write (bob by name, hank through the group H)
// are served before and after root, whoever made the log files first, in
// WAL and in a rollback journal mode; the log files carry the database's
// ACL. So is carl on a database 0664 in G without an ACL, where G is a
// group his process holds though the group database does not list him in
// it: the log files he made go as he closes the database, for others
// would refuse them.
TEST_F(KelhostCliAccessLists, WritersByTheAclOrByTheProcesssOwnGroupsAreServed) {
  const std::vector<std::string> root = Commands()[1];
  struct Writer {
    std::string user;
    std::vector<gid_t> groups;  // set in its process instead of its own
  };
  const auto run = [&](const Writer& w, const std::string& value) {
    Launch l = LaunchAs(w.user, {"setting", db_, "Farbe", value});
    l.groups = w.groups;
    return RunKelhost(l);
  };
  const auto served = [&](const std::vector<Writer>& writers, bool wal) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.user);
      for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "the writer first" : "root first");
        if (wal && fs::exists(db_ + "-wal")) RemoveKeptLogFiles(db_);
        Result r;
        if (!writerFirst) {
          r = As("root", root);
          ASSERT_EQ(r.status, 0) << r.err;
        }
        r = run(w, "vor " + w.user);
        EXPECT_EQ(r.status, 0) << r.err;
        r = As("root", root);
        EXPECT_EQ(r.status, 0) << r.err;
        r = run(w, w.user);
        EXPECT_EQ(r.status, 0) << r.err;
        if (wal && w.groups.empty()) ExpectLogFilesCarryTheDatabasesRights();
        EXPECT_EQ(Query(db_, "SELECT value FROM _kelhost_settings WHERE key = 'Farbe'"),
                  std::vector<std::string>{"s" + w.user});  // stored as text
      }
    }
  };
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "WAL" : "a rollback journal");
    if (!wal) SwitchJournal("DELETE");
    served({{bob_, {}}, {hank_, {}}}, wal);
    if (!wal) SwitchJournal("WAL");
  }

  ASSERT_TRUE(SetAcl(db_, "u::rw-,g::rw-,o::r--"));
  const std::vector<gid_t> carlsGroups{MadeUsers::PrimaryGid(carl_), MadeUsers::Gid(g_)};
  served({{carl_, carlsGroups}}, true);
  RemoveKeptLogFiles(db_);
  EXPECT_EQ(run({carl_, carlsGroups}, "allein").status, 0);
  EXPECT_FALSE(fs::exists(db_ + "-wal"));
  EXPECT_FALSE(fs::exists(db_ + "-shm"));

  // While one of his processes has the database open with the log files it
  // made, another of his, holding G as well, takes them.
  Launch first = LaunchAs(carl_, {"setting", db_, "Farbe", "erster"});
  first.groups = carlsGroups;
  first.out = dir_.File("first.txt");
  first.err = dir_.File("first-err.txt");
  PausedKelhost open(first, host::sqlite::kStepBeforeClose);
  ASSERT_TRUE(open.Paused());
  struct stat log {};
  ASSERT_EQ(::stat((db_ + "-wal").c_str(), &log), 0);
  ASSERT_EQ(log.st_uid, MadeUsers::Uid(carl_));
  const Result second = run({carl_, carlsGroups}, "zweiter");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(open.Finish(), 0) << ReadFile(first.err);
}

// bob, outside the database's group, makes the log files first: they stay
// in his own group, which gets no right from them, while the database's
// group and its owner (olga, in neither) may write them as they may write
// the database.
TEST_F(KelhostCliAccessLists, LogFilesMadeOutsideTheDatabasesGroupLetWriteWhomTheDatabaseLets) {
  const std::string olga = users_.User("kpao", "-U");
  ASSERT_FALSE(olga.empty());
  ASSERT_EQ(::chown(db_.c_str(), MadeUsers::Uid(olga), MadeUsers::Gid(g_)), 0);
  ASSERT_TRUE(SetAcl(db_, "u::rw-,u:" + bob_ + ":rw-,g::rw-,m::rw-,o::r--"));
  RemoveKeptLogFiles(db_);
  Result r = As(bob_, {"setting", db_, "Farbe", "bob"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat log {};
  ASSERT_EQ(::stat((db_ + "-wal").c_str(), &log), 0);
  EXPECT_EQ(log.st_gid, MadeUsers::PrimaryGid(bob_));
  for (const std::string& user : {olga, eve_, bob_}) {
    SCOPED_TRACE(user);
    r = As(user, {"setting", db_, "Farbe", user});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(Query(db_, "SELECT value FROM _kelhost_settings WHERE key = 'Farbe'"), std::vector<std::string>{"s" + bob_});
}

// A command that fails leaves nothing it made: bob's process makes the log
// and, as it goes to open the log's index, finds eve's there. It names
// eve's file, and the log it made and wrote nothing into is gone again.
TEST_F(KelhostCliAccessLists, ACommandThatFailsLeavesNothingItMade) {
  const std::string index = ReadFile(db_ + "-shm");
  for (const std::string& user : {bob_, std::string("root")}) {
    for (const std::vector<std::string>& args : {Commands()[0], Commands()[2]}) {
      SCOPED_TRACE(user + " " + args[0]);
      RemoveKeptLogFiles(db_);
      const std::string before = ReadFile(db_);
      const std::string step = host::sqlite::kStepLogFileOpening;
      PausedKelhost paused(LaunchAs(user, args), step + "," + step);
      ASSERT_TRUE(paused.Paused());
      paused.Next();
      ASSERT_TRUE(paused.Paused());
      ASSERT_TRUE(fs::exists(db_ + "-wal"));
      Plant(db_ + "-shm", index, eve_);
      EXPECT_EQ(paused.Finish(), 2);
      EXPECT_EQ(ReadFile(dir_.File("stderr.txt")), Refusal(args[0], db_ + "-shm", MayNotWrite(eve_)));
      EXPECT_FALSE(fs::exists(db_ + "-wal"));
      EXPECT_TRUE(ReadFile(db_ + "-shm") == index);
      EXPECT_TRUE(ReadFile(db_) == before);
      fs::remove(db_ + "-shm");
      // The next command makes them as ever.
      const Result r = As("root", Commands()[2]);
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
}

}  // namespace
}  // namespace kelhost_test
