// Log files that may not be used as they are, replaced with fresh ones.
//
// A file at the name of one of a database's log files (log_files.h) may
// be SQLite's by what it holds and still not be fit for use: its owner may
// no longer write the database, its rights let users write it who may not
// (the database's rights were narrowed after it was made), or they keep
// out a writer of the database (they were widened). Unix never takes back
// what a user already holds of such a file: a descriptor opened to write
// it, a lock on it, a mapping of it, and what the user wrote into it while
// they could. Changing its rights in place would leave each of those in
// use. So such a file is never used: one that holds something is refused
// (log_open.h), and one that holds nothing is replaced. SQLite does the
// same with its own log files as its last connection closes: it takes the
// database's exclusive lock, which shows that no connection uses them, and
// removes them. Here a connection that may write the database does so as
// it opens the database's file, before SQLite reads a byte, and SQLite
// makes fresh files as it goes on, with the rights every log file gets
// (log_open.h). Whatever anyone held of the old file then reaches a file
// that no name leads to.
//
// Only a regular file with one name is removed, and only one that holds
// nothing SQLite could apply: a journal or a log of 0 bytes, or the log's
// index, whatever it says, for SQLite's first connection sets the index up
// anew from the log, and the lock shows that none uses it (one of a user
// who may not keep log files only where it holds SQLite's header). Where a file cannot be removed (another user's, in a
// folder with the sticky bit), or the lock cannot be had within the busy
// wait (another process has the database open), nothing is removed and
// the open is refused with words that say who may remove it. Removal goes
// by name, as SQLite's own does: the kernel's sticky bit keeps users from
// putting another file at that name between the look and the removal,
// where anyone but the file's owner may make files.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "host/sqlite/files/log_files.h"

namespace host::sqlite {

// The step (steps.h) where a connection holds the database's exclusive
// lock and has found the log files it is to replace, before it removes the
// first.
inline constexpr const char* kStepLogFileReplacing = "log file: replacing";
// The step where it has removed them, and still holds the lock.
inline constexpr const char* kStepLogFileReplaced = "log file: replaced";

// True when the regular file `path` (as stat or fstat gave it), at the
// name of one of a database's log files, holds nothing that SQLite would
// apply once no connection uses it: a journal or a log of 0 bytes; the
// log's index at any size (its content is looked at apart: SQLite's own,
// see ReplaceLogFiles).
bool HoldsNothing(const std::string& path, const struct stat& st);

// True where the log's index `path` (as stat or fstat gave it), which may
// not be used as it is, is replaced whatever it holds: where its owner may
// keep log files beside the database of `db` (MayKeepLogFiles), it is one
// that SQLite made, and what it holds now others wrote into it while its
// rights let them (SQLite sets an index that no connection uses up anew
// from the log). Another user's is replaced only where it holds what
// SQLite writes there: it may be a file of theirs that is no index.
bool ReplacedWhateverItHolds(const std::string& path, const struct stat& st, const FileRights& db);

// `foreign`, a file that holds nothing and is refused for who may write
// it (ForeignLogFile's replaceable), as a user who may not write the
// database is told of it: the writers replace it.
StrayLogFile LeftToWriters(StrayLogFile foreign);

// As this process opens the database `dbPath` (SQLite's full name) of the
// rights `db` to write it, replaces the files at the names of its log
// files that may not be used as they are and hold nothing: those that
// ForeignLogFile refuses as replaceable, and those that keep this process
// out. `lockExclusive` takes the database's exclusive lock as SQLite takes
// it (true when taken) and `unlock` drops every lock the connection took;
// the lock is asked until the busy wait is over. Nullopt where nothing was
// to be replaced, or all was; otherwise the file that could not be, and
// why (LogRisk::Replaceable), with nothing removed.
std::optional<StrayLogFile> ReplaceLogFiles(const std::string& dbPath, const FileRights& db,
                                            const std::function<bool()>& lockExclusive,
                                            const std::function<void()>& unlock);

}  // namespace host::sqlite
