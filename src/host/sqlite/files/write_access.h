// Whether this process may write a database file: the one answer that
// every part asks (which connection SQLite opens, which commands refuse a
// file up front, whether demo may replace it).
#pragma once

#include <string>

namespace host::sqlite {

// What of a database file this process may not write.
struct WriteAccess {
  enum What {
    Granted,  // the file and its folder may be written
    File,     // the file may not (or is not there: see error)
    Folder,   // its folder may not, where SQLite makes the log files
  };
  What refused = Granted;
  int error = 0;  // for what was refused: EACCES, EROFS, or why it could not be looked at
  bool granted() const { return refused == Granted; }
};

// May this process write the database `path`: open the file itself to
// read and write it, as SQLite opens it (MayReadAndWrite), and write the
// folder it lies in ("." for a name without one), where SQLite creates its
// journal, or its log and the log's index (MayWrite). Answered
// (write_rights.h) for this process's own credentials, as the kernel
// answers it (modes, ACLs, the process's groups, root), and by the file
// system: one mounted read-only is written by no one.
WriteAccess CheckWriteAccess(const std::string& path);

// The folder that the file `path` lies in, by its name: "." for a name
// without one, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The same for the one file `path`, without its folder: 0 where this
// process may open it to read and write, else EACCES, EROFS, or why it could not be looked
// at (ENOENT where nothing is there).
int WriteRefused(const std::string& path);

}  // namespace host::sqlite
