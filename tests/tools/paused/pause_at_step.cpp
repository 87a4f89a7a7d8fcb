// The test build of kelhost: it stops once at a named step
// (host/sqlite/files/steps.h), or at several in turn, when its environment
// asks for it, so that a test can move files at exactly that moment.
//
//   KELHOST_PAUSE_AT   the step's name, or several, in the order they are
//                      awaited, separated by commas
//   KELHOST_PAUSE_FDS  "<tell>,<wait>", two descriptors it inherited
//   KELHOST_WAITS_DIVIDED_BY  a number: every wait lasts that much shorter
//                      (host/sqlite/files/steps.h), with or without a step
//
// On reaching the awaited step it writes the step's name and a newline to
// <tell>, then goes on once a byte comes through <wait>, awaiting the next
// step; once <wait> is closed it awaits none.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/sqlite/files/steps.h"

namespace {

std::vector<std::string> awaited;  // the steps still awaited, the next first
int tellFd = -1;
int waitFd = -1;

void Pause(const char* step) {
  if (waitFd < 0 || awaited.empty() || awaited.front() != step) return;
  const std::string line = awaited.front() + "\n";
  awaited.erase(awaited.begin());
  if (::write(tellFd, line.data(), line.size()) < 0) std::perror("kelhost paused: tell");
  char go = 0;
  ssize_t got = 0;
  while ((got = ::read(waitFd, &go, 1)) < 0 && errno == EINTR) {
  }
  if (got == 1 && !awaited.empty()) return;
  ::close(tellFd);
  ::close(waitFd);
  waitFd = -1;
}

const bool shortened = [] {
  const char* divisor = std::getenv("KELHOST_WAITS_DIVIDED_BY");
  if (!divisor) return false;
  host::sqlite::SetWaitsDividedBy(std::atoi(divisor));
  return true;
}();

const bool installed = [] {
  const char* step = std::getenv("KELHOST_PAUSE_AT");
  const char* fds = std::getenv("KELHOST_PAUSE_FDS");
  if (!step || !fds || std::sscanf(fds, "%d,%d", &tellFd, &waitFd) != 2) return false;
  for (const char* from = step;;) {
    const char* comma = std::strchr(from, ',');
    awaited.emplace_back(from, comma ? comma : from + std::strlen(from));
    if (!comma) break;
    from = comma + 1;
  }
  host::sqlite::SetStepHook(&Pause);
  return true;
}();

}  // namespace
