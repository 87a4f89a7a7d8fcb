/*
 * Removes by name the files made for a new database, each only where lstat finds a regular file
 * owned by the effective user.
 */
#include "host/sqlite/files/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/sqlite/files/log_files.h"

namespace host::sqlite {

void RemoveOwnFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link at the name, so a link is left in place.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
}

void RemoveOwnFiles(const std::string& path) {
  RemoveOwnFile(path);
  for (const char* suffix : kLogSuffixes) RemoveOwnFile(path + suffix);
}

}  // namespace host::sqlite
