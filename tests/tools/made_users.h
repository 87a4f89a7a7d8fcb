// Users and groups of a test's own, made with the system's tools as root
// and removed when it ends, so that tests can play the owners of files.
// Names carry the test process's id: tests that run side by side each
// have their own.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// The kernel's answers: may `user`, in the groups the user and group
// databases give it, open each of `paths` to write (or as `how` says:
// R_OK | W_OK to read and write). One process takes the user's ids and
// groups and asks access(2) for every path; a test that asks for many
// files asks for them together.
inline std::vector<bool> KernelLetsWrite(const std::string& user, const std::vector<std::string>& paths,
                                         int how = W_OK) {
  std::vector<bool> answers(paths.size(), false);
  const passwd* entry = ::getpwnam(user.c_str());
  if (!entry) {
    ADD_FAILURE() << "no user " << user;
    return answers;
  }
  const uid_t uid = entry->pw_uid;
  const gid_t gid = entry->pw_gid;
  std::vector<gid_t> groups(256);
  int count = static_cast<int>(groups.size());
  if (::getgrouplist(user.c_str(), gid, groups.data(), &count) < 0) {
    ADD_FAILURE() << "the groups of " << user;
    return answers;
  }
  groups.resize(static_cast<size_t>(count));
  // All the child does is async-signal-safe: what it needs is made here.
  std::vector<const char*> names;
  for (const std::string& path : paths) names.push_back(path.c_str());
  std::string said(paths.size(), '0');
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << errno;
    return answers;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    for (size_t i = 0; i < names.size(); ++i) said[i] = ::access(names[i], how) == 0 ? '1' : '0';
    for (size_t at = 0; at < said.size();) {
      const ssize_t wrote = ::write(fds[1], said.data() + at, said.size() - at);
      if (wrote <= 0) ::_exit(3);
      at += static_cast<size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string heard;
  char buffer[4096];
  for (ssize_t got = 0; pid > 0 && ((got = ::read(fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR));)
    if (got > 0) heard.append(buffer, static_cast<size_t>(got));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      heard.size() != paths.size()) {
    ADD_FAILURE() << "the kernel could not be asked as " << user;
    return answers;
  }
  for (size_t i = 0; i < paths.size(); ++i) answers[i] = heard[i] == '1';
  return answers;
}

inline bool KernelLetsWrite(const std::string& user, const std::string& path) {
  return KernelLetsWrite(user, std::vector<std::string>{path}).front();
}

// The log files kelhost keeps beside the database `db` ("-wal", "-shm"):
// `user`'s, in the database's group and mode, which lets their owner read
// and write them.
inline void ExpectLogFilesOf(const std::string& db, const std::string& user) {
  struct stat file {};
  ASSERT_EQ(::stat(db.c_str(), &file), 0);
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    struct stat log {};
    ASSERT_EQ(::stat((db + suffix).c_str(), &log), 0);
    EXPECT_EQ(log.st_uid, MadeUsers::Uid(user));
    EXPECT_EQ(log.st_gid, file.st_gid);
    EXPECT_EQ(log.st_mode & 0777, (file.st_mode & 0777) | 0600) << "the database's, the owner's reading and writing";
  }
}

}  // namespace kelhost_test
