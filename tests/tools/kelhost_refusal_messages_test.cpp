// Every file that kelhost refuses beside a database is named alike, with
// exit status 2, at whatever step the command meets it: while the run
// options --user and --address are read, beside the temporary database of
// init and demo as it appears, and as a socket at a log file's name after
// the look. A journal that is gone when SQLite opens it is no journal at
// all. In each case the database stays byte for byte, and the command
// leaves nothing behind that it made.
//
// Root runs the commands on its database in a folder where anyone may make
// files (mode 1777); a user of the test's own puts files there, or reads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "debitor_fixture.h"
#include "file_helpers.h"
#include "host/sqlite/db.h"
#include "host/sqlite/files/log_open.h"
#include "kelhost/arguments.h"
#include "kelhost/temp_names.h"
#include "kelhost_paused.h"
#include "kelhost_run.h"
#include "made_users.h"

namespace kelhost_test {
namespace {

namespace fs = std::filesystem;
using test_files::ApplicableLogs;
using test_files::Listing;
using test_files::RemoveKeptLogFiles;
using test_files::Sql;

class KelhostCliRefusalMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users";
    other_ = users_.User("kprx", "-U");
    ASSERT_FALSE(other_.empty());
    shared_ = SharedFolderWithInputs(dir_);
    db_ = shared_ + "/x.db";
    const Result made = RunKelhost(Quick({"init", db_, "--sample"}));
    ASSERT_EQ(made.status, 0) << made.err;
  }

  // The test build of kelhost with every wait ten times shorter, as root.
  Launch Quick(const std::vector<std::string>& args) const {
    Launch l{args, dir_.File("stdout.txt"), dir_.File("stderr.txt"), ""};
    l.exe = KELHOST_PAUSED_PATH;
    l.env.push_back("KELHOST_WAITS_DIVIDED_BY=10");
    return l;
  }
  std::vector<std::string> Debitor(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = {"debitor", db_, "--contract", dir_.File("vertrag.txt"), "--articles",
                                     dir_.File("artikel.csv")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::string Err() const { return ReadFile(dir_.File("stderr.txt")); }

  // Puts `bytes` at `path` as the other user's file.
  void Plant(const std::string& path, const std::string& bytes) const {
    WriteFile(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), MadeUsers::Uid(other_), MadeUsers::PrimaryGid(other_)), 0);
  }

  // What `command` says of the file `log` beside `db`, which `is`; SQLite
  // would apply it (`applied`) or lose it.
  static std::string Refusal(const std::string& command, const std::string& db, const std::string& log,
                             const std::string& is, bool applied) {
    return "kelhost: " + command + ": " + db + " has " + log + " beside it, which " + is +
           (applied ? "; SQLite would take it for the database's own log file and apply what it holds to the "
                      "database, so kelhost leaves both alone\n"
                    : "; SQLite would take it for the database's log and delete or overwrite it on opening the "
                      "database, so kelhost leaves both alone\n");
  }
  std::string NotAWriter() const { return "belongs to the user " + other_ + ", who may not write the database"; }

  TempDir dir_;
  MadeUsers users_;
  std::string other_, shared_, db_;
};

// --user and --address are read in the database before the call: a
// journal that the other user puts there just then is refused as any
// other, by debitor, new-contract and edit-type alike.
TEST_F(KelhostCliRefusalMessages, AJournalMetAsTheRunOptionsAreReadIsNamedAsEveryRefusal) {
  Sql(db_, "PRAGMA journal_mode = DELETE");
  const std::string journal = ApplicableLogs(db_, false).at("-journal");
  const std::string examples = KP_EXAMPLES_DIR;
  const std::vector<std::vector<std::string>> commands = {
      Debitor({"--address", "A1001"}),
      Debitor({"--user", "Meier"}),
      {"new-contract", db_, "--user", "Meier", "--address", "A1001", "--script", examples + "/new-contract.txt"},
      {"edit-type", db_, "--new", "--user", "Meier", "--script", examples + "/schulung.txt"},
  };
  const std::string before = ReadFile(db_);
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[args[0] == "debitor" ? 6 : 2]);
    PausedKelhost run(Quick(args), kelhost::kStepRunOptions);
    ASSERT_TRUE(run.Paused()) << Err();
    Plant(db_ + "-journal", journal);
    EXPECT_EQ(run.Finish(), 2);
    EXPECT_EQ(Err(), Refusal(args[0], db_, db_ + "-journal", NotAWriter(), true));
    EXPECT_TRUE(ReadFile(db_) == before);
    EXPECT_TRUE(ReadFile(db_ + "-journal") == journal);
    fs::remove(db_ + "-journal");
  }
  EXPECT_EQ(Listing(shared_), (std::set<std::string>{"x.db"}));
}

// A database named as the user gives it, here without its folder: a log
// put there after the look is named after that name, as the look names
// it, not after the full path that SQLite opens it by.
TEST_F(KelhostCliRefusalMessages, ALogRefusedAtItsOpenIsNamedAsTheDatabaseIsGiven) {
  RemoveKeptLogFiles(db_);
  const std::string log = ApplicableLogs(db_, true).at("-wal");
  Launch l = Quick({"show", "x.db", "Artikel"});
  l.cwd = shared_;
  PausedKelhost run(l, host::sqlite::kStepLogFileOpening);
  ASSERT_TRUE(run.Paused()) << Err();
  Plant(db_ + "-wal", log);
  EXPECT_EQ(run.Finish(), 2);
  EXPECT_EQ(Err(), Refusal("show", "x.db", "x.db-wal", NotAWriter(), true));
}

// The other user's log, put beside the temporary database of init and
// demo as SQLite is about to open the first of its log files, or just
// after SQLite made the database, which it then reads with no pages yet
// (SQLite deletes whatever lies at the log's name of such a database):
// named after the database as given, and left as it is; the database is
// not made, and of the temporary files nothing is left.
TEST_F(KelhostCliRefusalMessages, ALogBesideTheTemporaryDatabaseIsNamedAfterTheDatabase) {
  const std::string db = shared_ + "/neu.db";
  const std::set<std::string> before = Listing(shared_);
  for (const auto& [command, step] : {std::pair{"init", host::sqlite::kStepLogFileOpening},
                                      {"demo", host::sqlite::kStepLogFileOpening},
                                      {"init", host::sqlite::kStepSqliteOpened},
                                      {"demo", host::sqlite::kStepSqliteOpened}}) {
    SCOPED_TRACE(std::string(command) + " at " + step);
    const std::vector<std::string> args = std::string(command) == "init" ? std::vector<std::string>{"init", db, "--sample"}
                                                                         : std::vector<std::string>{"demo", db};
    PausedKelhost run(Quick(args), step);
    ASSERT_TRUE(run.Paused()) << Err();
    std::string temp;
    for (const std::string& name : Listing(shared_))
      if (name.rfind(std::string("neu.db") + kelhost::kTempMark, 0) == 0 &&
          name.size() == std::strlen("neu.db") + std::strlen(kelhost::kTempMark) + 6)
        temp = shared_ + "/" + name;
    ASSERT_FALSE(temp.empty());
    Plant(temp + "-wal", "Notizen");
    EXPECT_EQ(run.Finish(), 2);
    EXPECT_EQ(Err(), Refusal(command, db, temp + "-wal", NotAWriter(), true));
    EXPECT_EQ(ReadFile(temp + "-wal"), "Notizen");
    std::set<std::string> left = before;
    left.insert(fs::path(temp).filename().string() + "-wal");
    EXPECT_EQ(Listing(shared_), left);
    fs::remove(temp + "-wal");
  }
}

// A socket, or a pipe, put at a log file's name after the look: a special
// file, as the look names it; the socket's open fails, and says so no
// other way. In WAL and in a rollback journal mode.
TEST_F(KelhostCliRefusalMessages, ASpecialFilePutAtALogFileAfterTheLookIsNamedSo) {
  RemoveKeptLogFiles(db_);
  for (const char* suffix : {"-wal", "-journal"}) {
    if (std::string(suffix) == "-journal") Sql(db_, "PRAGMA journal_mode = DELETE");
    const std::string before = ReadFile(db_);
    const std::string log = db_ + suffix;
    for (const bool socket : {true, false}) {
      for (const std::vector<std::string>& args :
           {Debitor(), std::vector<std::string>{"setting", db_, "Farbe", "blau"}}) {
        SCOPED_TRACE(std::string(suffix) + (socket ? " socket, " : " pipe, ") + args[0]);
        PausedKelhost run(Quick(args), host::sqlite::kStepLogFileOpening);
        ASSERT_TRUE(run.Paused()) << Err();
        if (socket) {
          const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          ASSERT_LT(log.size(), sizeof address.sun_path);
          std::strcpy(address.sun_path, log.c_str());
          ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
          ::close(fd);
        } else {
          ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
        }
        EXPECT_EQ(run.Finish(), 2);
        EXPECT_EQ(Err(), Refusal(args[0], db_, log, "is a special file, not a log file of SQLite", false));
        EXPECT_TRUE(ReadFile(db_) == before);
        struct stat st {};
        ASSERT_EQ(::lstat(log.c_str(), &st), 0);
        EXPECT_TRUE(socket ? S_ISSOCK(st.st_mode) : S_ISFIFO(st.st_mode));
        fs::remove(log);
        EXPECT_EQ(Listing(shared_), (std::set<std::string>{"x.db"}));
      }
    }
  }
}

// A reader who may not write finds another user's journal as SQLite looks
// for one to roll back, and none as SQLite opens it: the journal's writer
// ended its transaction meanwhile. The read goes on, and sees the
// database as it is.
TEST_F(KelhostCliRefusalMessages, AJournalGoneAtItsOpenIsNoJournal) {
  Sql(db_, "PRAGMA journal_mode = DELETE");
  const std::string journal = ApplicableLogs(db_, false).at("-journal");
  const std::string before = ReadFile(db_);
  Launch l = Quick({"show", db_, "Artikel"});
  l.user = other_;
  PausedKelhost run(l, std::string(host::sqlite::kStepOpened) + "," + host::sqlite::kStepLogFileOpening);
  ASSERT_TRUE(run.Paused()) << Err();
  Plant(db_ + "-journal", journal);
  run.Next();
  ASSERT_TRUE(run.Paused()) << Err();
  fs::remove(db_ + "-journal");
  EXPECT_EQ(run.Finish(), 0) << Err();
  const std::string out = ReadFile(dir_.File("stdout.txt"));
  EXPECT_NE(out.find("Wartung Basis"), std::string::npos) << out;
  EXPECT_EQ(out.find("untergeschoben"), std::string::npos) << out;
  EXPECT_TRUE(ReadFile(db_) == before);
  EXPECT_EQ(Listing(shared_), (std::set<std::string>{"x.db"}));
}

}  // namespace
}  // namespace kelhost_test
