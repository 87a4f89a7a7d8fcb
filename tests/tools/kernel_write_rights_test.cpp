// Who may write a file, as write_rights.h answers it, against the kernel
// itself: files with random owners, groups, modes and ACLs
// (host/random_rights.h) in a folder of the test's own, and users of the
// test's own, each asked by access(2) as that user (KernelLetsWrite).
// MayWrite must answer for every user and file as the kernel does;
// LetsOthersWrite must find a user who gains by a log exactly where the
// kernel lets one gain; and a log file given the rights RightsBeside its
// database must let no one write it who may not write the database.
//
// Three groups A, B and C, and users of two kinds, one of each kind in
// every set of the three groups: writers, whom the files name (as their
// owners and in their ACLs), and strangers, whom no file names.
// LetsOthersWrite asks each user that two files name in its own groups,
// and stands in for every other user by any set of the files' groups:
// the strangers are those users.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/random_rights.h"
#include "host/sqlite/files/write_rights.h"
#include "kelhost_run.h"
#include "made_users.h"
#include "shared_folder_fixture.h"

namespace kelhost_test {
namespace {

using host::sqlite::FileRights;
using host::sqlite::LetsOthersWrite;
using host::sqlite::MayReadAndWrite;
using host::sqlite::MayWrite;
using host::sqlite::OtherUser;
using host::sqlite::RightsAt;
using host::sqlite::RightsText;

constexpr unsigned kSeeds[] = {1, 2, 3};
constexpr int kFilesPerSeed = 200;
constexpr int kPairsPerSeed = 2000;
// How many differences a failure lists; it counts them all.
constexpr size_t kListed = 12;

std::string NameOfGroup(uint32_t gid) { return host::sqlite::GroupName(gid).value_or(std::to_string(gid)); }

// The rights of the file at `path` as a person reads them, with its owner
// and group, for a failure's message.
std::string Described(const std::string& path) {
  const std::optional<FileRights> rights = RightsAt(path);
  if (!rights) return path + " (gone)";
  return path + " (" + host::sqlite::UserName(rights->uid).value_or(std::to_string(rights->uid)) + ":" +
         NameOfGroup(rights->gid) + " " + RightsText(*rights) + ")";
}

// Gives the file at `path` the mode and ACL of `rights`, as chmod and
// setfacl give them.
bool Give(const std::string& path, const FileRights& rights) {
  return rights.hasAcl ? SetAcl(path, RightsText(rights)) : ::chmod(path.c_str(), rights.mode) == 0;
}

// What a test found, `found` of `asked` answers, listed up to kListed of
// them.
std::string Listed(const std::vector<std::string>& found, size_t asked) {
  std::string text = std::to_string(found.size()) + " of " + std::to_string(asked) + ":";
  for (size_t i = 0; i < found.size() && i < kListed; ++i) text += "\n  " + found[i];
  return text;
}

// One of the test's users.
struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t primary = 0;
  std::vector<gid_t> ofTheThree;  // the groups among A, B and C it is in
  std::string groups;             // the names of all its groups, for a failure's message

  std::string Who() const { return name + " (in " + groups + ")"; }
};

class KernelWriteRights : public ::testing::Test {
 protected:
  // A file of the test's own and its rights, as RightsAt reads them.
  struct File {
    std::string path;
    FileRights rights;
  };

  // The groups and users, once for all the tests of the process: the
  // answers OtherUser looks up are kept for the process, and a user or
  // group made again might come back with another's id.
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    made_ = new MadeUsers;
    failure_ = MakeUsers();
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
    abc_.clear();
    writers_.clear();
    strangers_.clear();
    users_.clear();
  }

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make users and give them files";
    ASSERT_TRUE(failure_.empty()) << failure_;
    ASSERT_FALSE(dir_.path().empty());
    // Every user passes through the folder to the files; access() looks
    // at each file's own rights.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    const std::string probe = dir_.File("probe");
    WriteFile(probe, "");
    if (!SetAcl(probe, "u::rw-,g::r--,m::r--,o::r--")) GTEST_SKIP() << "the test folder's file system keeps no ACLs";
    std::filesystem::remove(probe);
  }

  // The groups A, B and C, and a writer and a stranger in every set of
  // them; what failed, or "".
  static std::string MakeUsers() {
    const std::string letters = "abc";
    std::vector<std::string> groupNames;
    for (const char letter : letters) {
      const std::string name = made_->Group(std::string("kwr") + letter);
      if (name.empty()) return "groupadd kwr" + std::string(1, letter);
      groupNames.push_back(name);
      abc_.push_back(MadeUsers::Gid(name));
    }
    for (const bool stranger : {false, true})
      for (unsigned set = 0; set < 8; ++set) {
        std::string stem = stranger ? "kws" : "kwu";
        std::vector<std::string> in;
        for (size_t g = 0; g < letters.size(); ++g)
          if (set & (1u << g)) {
            stem += letters[g];
            in.push_back(groupNames[g]);
          }
        std::string options = "-U";
        if (!in.empty()) {
          options = "-N -g " + in[0];
          for (size_t g = 1; g < in.size(); ++g) options += (g == 1 ? " -G " : ",") + in[g];
        } else {
          stem += "none";
        }
        const std::string name = made_->User(stem, options);
        if (name.empty()) return "useradd " + options + " " + stem;
        (stranger ? strangers_ : writers_).push_back(Known(name));
      }
    users_ = writers_;
    users_.insert(users_.end(), strangers_.begin(), strangers_.end());
    return "";
  }

  // `name` as the user and group databases have it.
  static TestUser Known(const std::string& name) {
    TestUser user{name, MadeUsers::Uid(name), MadeUsers::PrimaryGid(name), {}, ""};
    std::vector<gid_t> groups(256);
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(name.c_str(), user.primary, groups.data(), &count) >= 0)
      groups.resize(static_cast<size_t>(count));
    else
      groups = {user.primary};
    for (const gid_t gid : groups) {
      if (!user.groups.empty()) user.groups += ",";
      user.groups += NameOfGroup(gid);
      if (std::find(abc_.begin(), abc_.end(), gid) != abc_.end()) user.ofTheThree.push_back(gid);
    }
    return user;
  }

  // kFilesPerSeed new files with random rights: owned by root or a writer,
  // in A, B or C, with an ACL half of the time that names writers and the
  // three groups. Given with chown, and chmod or acl_set_file, as chown and setfacl
  // give them, and read back with RightsAt.
  std::vector<File> RandomFiles(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> owners;
    for (const TestUser& user : writers_) owners.push_back(user.uid);
    const std::vector<uint32_t> groups(abc_.begin(), abc_.end());
    std::vector<File> files;
    for (int i = 0; i < kFilesPerSeed; ++i) {
      const std::string path = dir_.File(std::to_string(seed) + "-" + std::to_string(i));
      const FileRights rights = host_test::RandomRights(random, owners, groups);
      WriteFile(path, "");
      if (::chown(path.c_str(), rights.uid, rights.gid) != 0 || !Give(path, rights)) {
        ADD_FAILURE() << path << " could not be given " << RightsText(rights) << ": " << std::strerror(errno);
        return {};
      }
      const std::optional<FileRights> read = RightsAt(path);
      if (!read) {
        ADD_FAILURE() << "RightsAt " << path << ": " << std::strerror(errno);
        return {};
      }
      EXPECT_TRUE(*read == rights) << Described(path) << " was given " << RightsText(rights);
      files.push_back({path, *read});
    }
    return files;
  }

  // The kernel's answers for every user (in the order of users_) and
  // path, one process per user: may it open the file to write (or as `how`
  // says).
  std::vector<std::vector<bool>> AskKernel(const std::vector<std::string>& paths, int how = W_OK) const {
    std::vector<std::vector<bool>> answers;
    for (const TestUser& user : users_) answers.push_back(KernelLetsWrite(user.name, paths, how));
    return answers;
  }

  static std::vector<std::string> PathsOf(const std::vector<File>& files) {
    std::vector<std::string> paths;
    for (const File& file : files) paths.push_back(file.path);
    return paths;
  }

  // The user of users_ that the kernel (`kernel`, from AskKernel) lets
  // write the file `log` but not `db`, neither root nor `db`'s owner;
  // nullptr where there is none.
  const TestUser* Gainer(const std::vector<std::vector<bool>>& kernel, size_t log,
                         const std::vector<std::vector<bool>>& dbKernel, size_t db, uint32_t dbOwner) const {
    for (size_t u = 0; u < users_.size(); ++u)
      if (users_[u].uid != dbOwner && kernel[u][log] && !dbKernel[u][db]) return &users_[u];
    return nullptr;
  }

  static inline MadeUsers* made_ = nullptr;
  static inline std::string failure_;
  static inline std::vector<gid_t> abc_;
  static inline std::vector<TestUser> writers_, strangers_, users_;
  TempDir dir_;
};

// Every user, about every file: the kernel's answer and MayWrite's with
// the user's groups from the user and group databases, and whether it may
// open the file to read and write at once, as SQLite opens a database
// (MayReadAndWrite: one entry must grant both). Files whose mask is ---
// with named entries come up often: the kernel then reads no entry of the
// ACL, and a named user or group goes by the mode.
TEST_F(KernelWriteRights, MayWriteAnswersForEveryUserAndFileAsTheKernelDoes) {
  size_t asked = 0, maskNone = 0, writeOnly = 0;
  std::vector<std::string> differ;
  for (const unsigned seed : kSeeds) {
    const std::vector<File> files = RandomFiles(seed);
    ASSERT_EQ(files.size(), size_t{kFilesPerSeed});
    const std::vector<std::vector<bool>> kernel = AskKernel(PathsOf(files));
    const std::vector<std::vector<bool>> both = AskKernel(PathsOf(files), R_OK | W_OK);
    for (size_t i = 0; i < files.size(); ++i) {
      const FileRights& rights = files[i].rights;
      if (rights.hasAcl && (rights.mode & 070) == 0 && !rights.named.empty()) ++maskNone;
      for (size_t u = 0; u < users_.size(); ++u) {
        ++asked;
        const host::sqlite::Writer who = OtherUser(users_[u].uid);
        if (kernel[u][i] && !both[u][i]) ++writeOnly;
        if (MayWrite(rights, who) != kernel[u][i])
          differ.push_back(users_[u].Who() + (kernel[u][i] ? " may" : " may not") + " write " +
                           Described(files[i].path) + "; MayWrite says the opposite");
        if (MayReadAndWrite(rights, who) != both[u][i])
          differ.push_back(users_[u].Who() + (both[u][i] ? " may" : " may not") + " read and write " +
                           Described(files[i].path) + "; MayReadAndWrite says the opposite");
      }
    }
  }
  RecordProperty("maskNoneWithNamedEntries", static_cast<int>(maskNone));
  RecordProperty("writeButNotReadAndWrite", static_cast<int>(writeOnly));
  EXPECT_GT(maskNone, 30u) << "files whose mask is --- with named entries";
  EXPECT_GT(writeOnly, 30u) << "answers where a user may write a file but not read and write it";
  EXPECT_TRUE(differ.empty()) << Listed(differ, asked);
}

// Random pairs of those files as a database and a log: the kernel lets a
// user gain by the log (write it, not the database; neither root nor the
// database's owner) exactly where LetsOthersWrite says so. Between them
// the writers and the strangers are every user that LetsOthersWrite asks
// or stands in for.
TEST_F(KernelWriteRights, LetsOthersWriteFindsAUserWhoGainsExactlyWhereTheKernelLetsOne) {
  size_t asked = 0, gains = 0;
  std::vector<std::string> differ;
  for (const unsigned seed : kSeeds) {
    const std::vector<File> files = RandomFiles(seed);
    ASSERT_EQ(files.size(), size_t{kFilesPerSeed});
    const std::vector<std::vector<bool>> kernel = AskKernel(PathsOf(files));
    std::mt19937 random(seed);
    for (int pair = 0; pair < kPairsPerSeed; ++pair) {
      const size_t db = random() % files.size(), log = random() % files.size();
      const TestUser* gainer = Gainer(kernel, log, kernel, db, files[db].rights.uid);
      ++asked;
      if (gainer) ++gains;
      if (LetsOthersWrite(files[log].rights, files[db].rights) == (gainer != nullptr)) continue;
      differ.push_back(std::string(gainer ? gainer->Who() + " may write" : "no user may write") + " the log " +
                       Described(files[log].path) + " who may not write the database " +
                       Described(files[db].path) + "; LetsOthersWrite says the opposite");
    }
  }
  RecordProperty("gains", static_cast<int>(gains));
  // Both answers, many times.
  EXPECT_GT(gains, asked / 10);
  EXPECT_LT(gains, asked - asked / 10);
  EXPECT_TRUE(differ.empty()) << Listed(differ, asked);
}

// For every database among those files and every user who may write it
// or owns it (root too), a new file of that user's in its primary group
// and in a group of A, B and C it is in, given the rights RightsBeside the
// database as kelhost gives them to a log it makes: the kernel lets no
// user write it (neither root nor the database's owner) who may not write
// the database, and LetsOthersWrite, which kelhost asks of a log it finds,
// agrees.
TEST_F(KernelWriteRights, ALogGivenTheRightsBesideItsDatabaseLetsNoOneWriteItWhoMayNotWriteTheDatabase) {
  struct Beside {
    size_t db;
    std::string path;
    FileRights rights;
    std::string maker;
  };
  size_t asked = 0;
  std::vector<std::string> gained, differ;
  for (const unsigned seed : kSeeds) {
    const std::vector<File> files = RandomFiles(seed);
    ASSERT_EQ(files.size(), size_t{kFilesPerSeed});
    const std::vector<std::vector<bool>> kernel = AskKernel(PathsOf(files));
    std::mt19937 random(seed);
    std::vector<Beside> besides;
    for (size_t db = 0; db < files.size(); ++db) {
      const FileRights& rights = files[db].rights;
      std::vector<TestUser> makers = {TestUser{"root", 0, 0, {}, "root"}};
      for (size_t u = 0; u < writers_.size(); ++u)  // users_ begins with writers_
        if (kernel[u][db] || writers_[u].uid == rights.uid) makers.push_back(writers_[u]);
      for (const TestUser& maker : makers) {
        std::vector<gid_t> groups = {maker.primary};
        if (!maker.ofTheThree.empty()) {
          const gid_t other = maker.ofTheThree[random() % maker.ofTheThree.size()];
          if (other != maker.primary) groups.push_back(other);
        }
        for (const gid_t gid : groups) {
          const std::string path = files[db].path + "-" + maker.name + "-" + std::to_string(gid);
          const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
          ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
          const FileRights want = host::sqlite::RightsBeside(rights, maker.uid, gid);
          struct stat st {};
          std::optional<FileRights> now;
          if (::fchown(fd, maker.uid, gid) == 0 && ::fstat(fd, &st) == 0) now = host::sqlite::RightsOf(fd, st);
          const bool set = now && host::sqlite::SetRights(fd, *now, want);
          const int error = errno;
          ::close(fd);
          ASSERT_TRUE(set) << path << " given " << RightsText(want) << ": " << std::strerror(error);
          const std::optional<FileRights> read = RightsAt(path);
          ASSERT_TRUE(read) << path;
          EXPECT_TRUE(*read == want) << Described(path) << " was given " << RightsText(want);
          besides.push_back({db, path, *read, maker.Who() + " in " + NameOfGroup(gid)});
        }
      }
    }
    std::vector<std::string> paths;
    for (const Beside& beside : besides) paths.push_back(beside.path);
    const std::vector<std::vector<bool>> besideKernel = AskKernel(paths);
    for (size_t k = 0; k < besides.size(); ++k) {
      const Beside& beside = besides[k];
      const File& db = files[beside.db];
      const TestUser* gainer = Gainer(besideKernel, k, kernel, beside.db, db.rights.uid);
      ++asked;
      const auto made = [&] {
        return " the log made for " + beside.maker + " " + Described(beside.path) + " beside the database " +
               Described(db.path);
      };
      if (gainer) gained.push_back(gainer->Who() + " may write" + made() + ", not the database");
      if (LetsOthersWrite(beside.rights, db.rights) != (gainer != nullptr))
        differ.push_back(std::string(gainer ? "a user" : "no user") + " may write" + made() +
                         " who may not write the database; LetsOthersWrite says the opposite");
    }
  }
  RecordProperty("logs", static_cast<int>(asked));
  EXPECT_GT(asked, size_t{kFilesPerSeed} * std::size(kSeeds));
  EXPECT_TRUE(gained.empty()) << Listed(gained, asked);
  EXPECT_TRUE(differ.empty()) << Listed(differ, asked);
}

}  // namespace
}  // namespace kelhost_test
