// Users and groups of a test's own, made with the system's tools as root
// and removed when it ends, so that tests can play the owners of files.
// Names carry the test process's id: tests that run side by side each
// have their own.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kelhost_test {

class MadeUsers {
 public:
  MadeUsers() = default;
  ~MadeUsers() {
    for (auto it = users_.rbegin(); it != users_.rend(); ++it) Shell("userdel " + *it);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) Shell("groupdel " + *it);
  }
  MadeUsers(const MadeUsers&) = delete;
  MadeUsers& operator=(const MadeUsers&) = delete;

  // A new group named `stem` and the process id; "" when it could not be
  // made.
  std::string Group(const std::string& stem) {
    const std::string name = stem + tag_;
    if (Shell("groupadd " + name) != 0) return "";
    groups_.push_back(name);
    return name;
  }
  // A new user without a home or a shell, made with useradd's `options`
  // ("-N -g GROUP": in GROUP; "-U -G GROUP": a group of its own, and in
  // GROUP besides); "" when it could not be made.
  std::string User(const std::string& stem, const std::string& options) {
    const std::string name = stem + tag_;
    if (Shell("useradd -M -s /usr/sbin/nologin " + options + " " + name) != 0) return "";
    users_.push_back(name);
    return name;
  }

  static uid_t Uid(const std::string& user) { return ::getpwnam(user.c_str())->pw_uid; }
  static gid_t PrimaryGid(const std::string& user) { return ::getpwnam(user.c_str())->pw_gid; }
  static gid_t Gid(const std::string& group) { return ::getgrnam(group.c_str())->gr_gid; }

 private:
  static int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

  const std::string tag_ = std::to_string(::getpid());
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

// The log files kelhost keeps beside the database `db` ("-wal", "-shm"):
// `user`'s, in the database's group and mode.
inline void ExpectLogFilesOf(const std::string& db, const std::string& user) {
  struct stat file {};
  ASSERT_EQ(::stat(db.c_str(), &file), 0);
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    struct stat log {};
    ASSERT_EQ(::stat((db + suffix).c_str(), &log), 0);
    EXPECT_EQ(log.st_uid, MadeUsers::Uid(user));
    EXPECT_EQ(log.st_gid, file.st_gid);
    EXPECT_EQ(log.st_mode & 0777, file.st_mode & 0777);
  }
}

}  // namespace kelhost_test
