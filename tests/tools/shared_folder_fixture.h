// A database in a folder where anyone may make files (mode 1777), beside
// debitor's input files, for the tests of several users: the commands that
// open it, run as root or as a user of the test's own through the test
// build of kelhost (every wait ten times shorter), and the files those
// users put beside it.
#pragma once

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "debitor_fixture.h"
#include "file_helpers.h"
#include "host/sqlite/files/write_rights.h"
#include "kelhost_run.h"
#include "made_users.h"

namespace kelhost_test {

// Gives `path` the access ACL of `text` ("u::rw-,u:bob:rw-,..."): false
// where the file system keeps no ACLs.
inline bool SetAcl(const std::string& path, const std::string& text) {
  acl_t acl = acl_from_text(text.c_str());
  if (!acl) return false;
  const bool set = acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  acl_free(acl);
  return set;
}

// A random access list as setfacl takes it: the owner may read and write,
// the owning group's and the others' entries are drawn, and half of the
// time some of `users` and `groups` have entries of their own, with a
// mask. Each drawn entry is rw- or r--, and one time in four --- (entries
// and masks that grant nothing among them).
inline std::string RandomAcl(std::mt19937& random, const std::vector<std::string>& users,
                             const std::vector<std::string>& groups) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto perms = [&] { return std::string(pick(4) == 0 ? "---" : pick(2) ? "rw-" : "r--"); };
  std::string acl = "u::rw-,g::" + perms() + ",o::" + perms();
  if (pick(2)) {
    for (const std::string& user : users)
      if (pick(3) == 0) acl += ",u:" + user + ":" + perms();
    for (const std::string& group : groups)
      if (pick(3) == 0) acl += ",g:" + group + ":" + perms();
    acl += ",m::" + perms();
  }
  return acl;
}

class SharedFolderTest : public ::testing::Test {
 protected:
  // Every wait ten times shorter, as in the other tests of readers.
  static constexpr int kWaitsDividedBy = 10;

  // The folder; the database's name in it is db_ (not made here).
  void MakeSharedFolder() {
    shared_ = SharedFolderWithInputs(dir_);
    db_ = shared_ + "/x.db";
  }

  // True where the folder's file system keeps ACLs, as a file made there
  // and removed again shows.
  bool FolderKeepsAcls() const {
    const std::string probe = shared_ + "/acl.probe";
    WriteFile(probe, "");
    const bool kept = SetAcl(probe, "u::rw-,g::rw-,o::r--");
    std::filesystem::remove(probe);
    return kept;
  }

  // The groups G (g_) and H (h_) and users of the test's own: eve, a member
  // of G; bob, in a group of his own; hal, a member of H; their names begin
  // with `stem`. False where they could not be made.
  bool MakeEveBobAndHal(const std::string& stem) {
    g_ = users_.Group(stem + "g");
    h_ = users_.Group(stem + "h");
    if (g_.empty() || h_.empty()) return false;
    eve_ = users_.User(stem + "e", "-N -g " + g_);
    bob_ = users_.User(stem + "b", "-U");
    hal_ = users_.User(stem + "l", "-U -G " + h_);
    return !eve_.empty() && !bob_.empty() && !hal_.empty();
  }

  // The name of the sample's article A1, as the database file alone has it.
  std::string Article() const {
    return test_files::Query(db_, "SELECT Bezeichnung FROM Artikel WHERE Id = 'A1'").at(0);
  }

  // The sample database made by root in the folder, it and the log files
  // kelhost keeps beside it given to root and the group `group`.
  void MakeDatabaseInGroup(const std::string& group) {
    const Result made = As("root", {"init", db_, "--sample"});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const std::string& f : {db_, db_ + "-wal", db_ + "-shm"})
      ASSERT_EQ(::chown(f.c_str(), 0, MadeUsers::Gid(group)), 0);
  }

  // The log files beside the database carry its group, mode and ACL.
  void ExpectLogFilesCarryTheDatabasesRights() {
    const std::optional<host::sqlite::FileRights> db = host::sqlite::RightsAt(db_);
    ASSERT_TRUE(db);
    for (const char* suffix : {"-wal", "-shm"}) {
      SCOPED_TRACE(suffix);
      std::optional<host::sqlite::FileRights> log = host::sqlite::RightsAt(db_ + suffix);
      ASSERT_TRUE(log);
      log->uid = db->uid;
      EXPECT_TRUE(*log == *db);
    }
  }

  // None of `users` may write a file beside the database, as the kernel
  // answers, whom it does not let write the database (its owner aside).
  void ExpectNoLogLetsIn(const std::vector<std::string>& users) {
    struct stat db {};
    ASSERT_EQ(::stat(db_.c_str(), &db), 0);
    for (const std::string& user : users) {
      if (MadeUsers::Uid(user) == db.st_uid) continue;
      const bool writes = KernelLetsWrite(user, db_);
      for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (std::filesystem::exists(db_ + suffix)) {
          EXPECT_FALSE(KernelLetsWrite(user, db_ + suffix) && !writes) << user << " may write " << suffix;
        }
    }
  }

  Launch LaunchAs(const std::string& user, const std::vector<std::string>& args) {
    Launch l{args, dir_.File("stdout.txt"), dir_.File("stderr.txt"), ""};
    l.exe = KELHOST_PAUSED_PATH;
    l.env.push_back("KELHOST_WAITS_DIVIDED_BY=" + std::to_string(kWaitsDividedBy));
    if (user != "root") l.user = user;
    return l;
  }
  Result As(const std::string& user, const std::vector<std::string>& args) { return RunKelhost(LaunchAs(user, args)); }

  // The commands that open the database, each as a user may run it.
  std::vector<std::vector<std::string>> Commands() const {
    return {{"show", db_, "Artikel"},
            {"debitor", db_, "--contract", dir_.File("vertrag.txt"), "--articles", dir_.File("artikel.csv")},
            {"setting", db_, "Farbe", "blau"},
            {"persist", db_, "Zaehler", "1"}};
  }

  // The test's own switch of the database's journal mode, as another
  // program's, which opens the owner's files as SQLite does: the kernel
  // may keep root from that in a folder where anyone may make files
  // (fs.protected_regular), so the folder is plain for the moment.
  void SwitchJournal(const std::string& mode) {
    ::chmod(shared_.c_str(), 0777);
    test_files::Sql(db_, "PRAGMA journal_mode = " + mode);
    ::chmod(shared_.c_str(), 01777);
  }

  // Puts `bytes` at `path` as `user`'s file, in the user's own group.
  static void Plant(const std::string& path, const std::string& bytes, const std::string& user, mode_t mode = 0644) {
    std::filesystem::remove(path);
    WriteFile(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), MadeUsers::Uid(user), MadeUsers::PrimaryGid(user)), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  // `user`'s setting and show are refused, each with exit status 2 and
  // the message "kelhost: COMMAND: DB has " and `has`; the database stays
  // byte for byte.
  void ExpectWritersCommandsRefused(const std::string& user, const std::string& has) {
    const std::string before = ReadFile(db_);
    for (const std::vector<std::string>& args : {Commands()[2], Commands()[0]}) {
      SCOPED_TRACE(args[0]);
      const Result r = As(user, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "kelhost: " + args[0] + ": " + db_ + " has " + has + "\n");
      EXPECT_TRUE(ReadFile(db_) == before);
    }
  }

  // What `command` says of the file `log` beside the database, which `is`.
  std::string Refusal(const std::string& command, const std::string& log, const std::string& is) const {
    return "kelhost: " + command + ": " + db_ + " has " + log + " beside it, which " + is +
           "; SQLite would take it for the database's own log file and apply what it holds to the database, so "
           "kelhost leaves both alone\n";
  }
  // What `command` says of the log file `log` of `owner`'s whose mode, or
  // its ACL (`acl`), lets users write it who may not write the database.
  std::string LetsOthers(const std::string& command, const std::string& log, const std::string& owner,
                         bool acl) const {
    return Refusal(command, log,
                   "belongs to the user " + owner + ", but its " + (acl ? "access list (ACL)" : "mode") +
                       " lets users write it who may not write the database");
  }
  // What follows "DB has " where the file `log`, which `is`, holds nothing
  // and is not replaced `because`: a writer's command replaces it.
  static std::string Replaceable(const std::string& log, const std::string& is, const std::string& because) {
    return log + " beside it, which " + is + ", and holds nothing, but " + because +
           "; kelhost replaces such a file with a fresh one at a command of a user who may write the database and "
           "remove the file, while no other process has the database open, so it leaves both alone until then";
  }
  // Why this user may not replace a file of `owner`'s in the folder, which
  // is root's and has the sticky bit.
  static std::string MayNotRemove(const std::string& owner) {
    return "this user may not remove it from its folder, as " +
           (owner == "root" ? std::string("root") : "the user " + owner + " and root") + " may";
  }
  static std::string MayNotWrite(const std::string& user) {
    return "belongs to the user " + user + ", who may not write the database";
  }

  TempDir dir_;
  MadeUsers users_;
  std::string shared_, db_;
  std::string g_, h_, eve_, bob_, hal_;  // see MakeEveBobAndHal
};

}  // namespace kelhost_test
