/*
 * Decides whether this process may write a database. The file itself must allow reading and
 * writing, and then its folder must allow writing. Each is judged first by its rights for this
 * process and then by a read-only mount, and a refusal of the file is reported before the folder
 * is looked at.
 */
#include "host/sqlite/files/write_access.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <optional>

#include "host/sqlite/files/write_rights.h"

namespace host::sqlite {

namespace {

// `file`: the database itself, which SQLite opens to read and write; else
// its folder, where it makes files.
int Refusal(const std::string& path, const Writer& me, bool file) {
  const std::optional<FileRights> rights = RightsAt(path);
  if (!rights) return errno;
  if (!(file ? MayReadAndWrite(*rights, me) : MayWrite(*rights, me))) return EACCES;
  struct statvfs fs {};
  // A statvfs that fails refuses nothing here, since the rights already allowed the write.
  if (::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return EROFS;
  return 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // For example, "db" gives ".", "/db" gives "/", and "a/b/db" gives "a/b".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int WriteRefused(const std::string& path) { return Refusal(path, ThisProcess(), true); }

WriteAccess CheckWriteAccess(const std::string& path) {
  const Writer me = ThisProcess();
  if (const int error = Refusal(path, me, true)) return {WriteAccess::File, error};
  if (const int error = Refusal(FolderOf(path), me, false)) return {WriteAccess::Folder, error};
  return {};
}

}  // namespace host::sqlite
