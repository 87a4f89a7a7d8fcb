// The files SQLite keeps beside a database file "DB": its rollback journal
// "DB-journal", its write-ahead log "DB-wal" and that log's index "DB-shm".
//
// SQLite takes whatever it finds under those names for its own: opening DB
// plays back a journal and deletes it, and empties or truncates a log and
// an index it does not recognise. A file that someone else put there (a
// database of its own named "x-journal", notes in "x-wal", a folder) would
// be lost to the first command that opens DB, even one that only reads. So
// before SQLite opens a database, the stand-in looks at the three names and
// takes only what SQLite itself writes there, recognised by the headers of
// SQLite's documented file format, and only from a user who may write the
// database: SQLite applies a log to the database. Where that is not clear,
// the file counts as someone else's: refusing it costs its owner one `rm`,
// deleting it costs the file. What counts as SQLite's lies in
// log_file_rules.h; here the files are looked at.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/sqlite/errors.h"
#include "host/sqlite/files/log_file_rules.h"
#include "host/sqlite/files/write_rights.h"

namespace host::sqlite {

// The names SQLite gives the files beside a database, in the order they
// are looked at.
inline constexpr const char* kLogSuffixes[] = {"-journal", "-wal", "-shm"};

// A file beside a database that SQLite did not write, or the log's index
// that this process may not read.
struct StrayLogFile {
  std::string path;  // the database's path and the suffix
  std::string what;  // what it is, after "which": "is a folder", ...
  LogRisk risk = LogRisk::Lost;
  // With Applied: it is refused for who may write it, not for what it is
  // (its owner may not write the database, or its rights let others write
  // it; it has one name): where it holds nothing, a writer's command
  // replaces it (log_replace.h).
  bool replaceable = false;
  // The index ("-shm") is a regular file that the modes keep this process
  // from reading: SQLite can neither read it nor delete or overwrite it,
  // and reads a database in WAL mode only through it. `what` then gives
  // the system's reason ("Permission denied").
  bool unreadableIndex = false;
};

// True when the user `uid` may keep SQLite's log files beside the database
// of `db`: SQLite applies what a log holds to the database, so its owner
// must be a writer of the database (MayReadAndWrite in write_rights.h), or
// the database's owner, who may give themself that right at any time (a
// database its owner made read-only keeps the log files that owner left).
bool MayKeepLogFiles(const FileRights& db, uint32_t uid);

// The user as messages name it: "the user nobody", "the user id 1234".
std::string UserWords(uint32_t uid);

// What a log file (as stat or fstat gave it, with the rights `rights`) is
// that keeps out this process, which may write the database, after
// "which": its owner, group and rights.
std::string KeepsThisWriterOut(const struct stat& log, const FileRights& rights);

// True when the log files this process makes beside the database `dbPath`
// are taken by every other process: their owner, this process's effective
// user, may keep them as the user and group databases have it, and not
// only through a group this process holds apart from them. True where the
// database cannot be looked at.
bool OthersTakeLogFilesOfThisProcess(const std::string& dbPath);

// What the regular file `log` (as stat or fstat gave it, with the rights
// `logRights`), under the name of a log file beside a database of the
// rights `db`, is, when it cannot be taken for SQLite's own whatever it
// holds: its owner may not write the database (MayKeepLogFiles); it has a
// second name (a hard link), under which anyone who may write that name
// may change it; or its mode or its ACL lets users write it who may not
// write the database (LetsOthersWrite). `what` comes after "which"; the
// risk is Applied; all but the second name are `replaceable`.
std::optional<StrayLogFile> ForeignLogFile(const std::string& path, const struct stat& log,
                                           const FileRights& logRights, const FileRights& db);

// The first of the three names beside `dbPath`, a database of `dbPageSize`
// bytes a page (as its header gives it), under which lies a file that is
// not one of SQLite's: anything but a regular file, a file that cannot be
// looked at or read, or a regular file without the header SQLite writes
// there. SQLite's own files pass as they are: an empty file, a journal or
// log left by a process that was killed, and the journal, log and index of
// a database in use by another process (also while that process is setting
// the index up, when it holds nothing but zeros, and before it synced its
// journal), and the empty log and the index that a database keeps while
// no process has it open; each only as a regular file that ForeignLogFile
// takes: one of a user who may not write the database, or that others may
// change, is named as such (Applied), except one that holds nothing
// (HoldsNothing in log_replace.h), which the open replaces where this
// process may write the database, and which is named as left to the
// writers where it may not. A file this process may not read passes
// where it is its own and the open replaces it; any other index this
// process may not read is named as such (unreadableIndex). A name the file system
// cannot hold (too long) has no file. The files are only read, and the
// index of a database that this process has open is not even opened:
// closing any descriptor of a file drops every lock the process holds on
// it, and the connection that maps the index relies on its locks.
std::optional<StrayLogFile> FindStrayLogFile(const std::string& dbPath, uint32_t dbPageSize);

}  // namespace host::sqlite
