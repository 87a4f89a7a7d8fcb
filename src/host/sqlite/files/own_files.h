// What a command that fails removes of the files it made for a new
// database: only its own. A file that another user put under one of those
// names (beside a temporary database, in a folder where anyone may make
// files) is not the command's to delete, even where the folder would let
// it: it is refused as every command refuses it, and left as it is.
#pragma once

#include <string>

namespace host::sqlite {

// Removes the file `path` where it is a regular file owned by this
// process's effective user, as every file is that SQLite makes for this
// process (log files made as root beside a database of root's included).
void RemoveOwnFile(const std::string& path);

// RemoveOwnFile for the database file `path` and for each file SQLite
// keeps beside it (kLogSuffixes).
void RemoveOwnFiles(const std::string& path);

}  // namespace host::sqlite
