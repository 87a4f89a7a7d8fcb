// A file held open by a process of another user's, for the tests of
// several users: what a user keeps of a file once its rights change.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace kelhost_test {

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

}  // namespace kelhost_test
