// The check where SQLite opens the files beside a database: its journal
// "DB-journal", its write-ahead log "DB-wal" and the log's index "DB-shm".
//
// The look before the open (log_files.h) names what lies at those names
// early, but SQLite opens them later, and looks for a journal to play back
// again at the start of every transaction: in between, another user may
// put a file there (in a folder where anyone may make files), and SQLite
// would apply what it holds to the database. So the promise rests on the
// descriptor SQLite reads and writes the file through. SQLite's default
// file layer opens every such file, the retries that open one read-only
// and the look at a journal included, through its "open" system call, and
// its table of system calls takes that call over (xSetSystemCall): the
// open here checks the file it opened before SQLite can read a byte of
// it. It takes a file only where it is a regular file with no other name,
// owned by a user who may write the database, and its mode lets no one
// write it who may not (ForeignLogFile in log_files.h). "The database" is
// the file that the connection's layer opened under the name that the log
// file's name begins with, as the open found it on its own descriptor
// (RegisterDatabase), never a second look at that name.
//
// SQLite also deletes files at those names through its "unlink" system
// call: a journal as its transaction ends, a log and its index as the last
// connection closes, and whatever lies at the log's name where it opens a
// database that has no pages yet. That call is taken over as well: a file
// there that the open would refuse is not deleted, and refused alike.
//
// SQLite gives a log file it made the database's mode right after the
// open (its "fchmod"), which would set the mask of the ACL the check gave
// it: that call is taken over too, and the log file the check opened keeps
// its rights.
//
// A file whose owner may no longer write the database, or whose rights
// let users write it who may not, or keep out this writer, is never used:
// one that holds nothing was replaced as the database's file was opened
// (log_replace.h), and one met here all the same is refused. A writer that
// the kernel keeps from opening a log file to write, though it opened the
// database to write, is refused with words of its own
// (LogRisk::WriterKeptOut, or WriterKeptOutTillRoot where only root's
// command can give it the database's rights), never left to SQLite's
// read-only retry; and so is one that opens a journal to roll it back, or
// to write its own transaction into one left behind, that it may not
// remove from its folder afterwards (JournalStays, JournalInTheWay),
// before SQLite plays back or writes a byte.
//
// A file refused is not opened for SQLite: the open fails with EACCES,
// and SQLite gives up the statement with a code of its own (a journal
// it cannot look at becomes "read-only rollback" for a reader, a refused
// index "cannot open"). The refusal itself is noted for the thread
// (LogFileRefusal), as the layer notes a system call's reason, so that
// the connection reports it instead of those codes.
//
// The table belongs to the whole process and to every connection that
// uses SQLite's default layer, so the check is installed once, before the
// first connection (SystemErrorsVfs installs it), and passes every other
// file through as it is.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/sqlite/files/log_files.h"

namespace host::sqlite {

// The steps (steps.h) where SQLite is about to open a log file of a
// database, and where the check has opened it and not yet looked at it on
// its descriptor.
inline constexpr const char* kStepLogFileOpening = "log file: opening";
inline constexpr const char* kStepLogFileOpened = "log file: opened";

// Installs the check over SQLite's default layer, once per process; true
// when it is in place.
bool InstallLogFileCheck();

// The database whose main file the calling thread is opening: its name as
// SQLite gives it to the file layer, whose log files are named after it.
// The open between Begin and End is the database's own, and the check
// notes what it found on the descriptor. End returns the database's
// record (null when the open failed), to be handed to ForgetDatabase when
// the file is closed.
struct OpenDatabase;
void BeginDatabaseOpen(const char* name);
const OpenDatabase* EndDatabaseOpen(bool opened);
void ForgetDatabase(const OpenDatabase* database);

// Right after the main file of `database` was opened, before SQLite reads
// it: where it was opened to write, and no other connection of this
// process has it open, replaces the files beside it that may
// not be used as they are and hold nothing (ReplaceLogFiles in
// log_replace.h), taking the database's exclusive lock with
// `lockExclusive` and dropping every lock with `unlock`. False where one
// is to be replaced and cannot be: the refusal is noted (LogFileRefusal),
// and the open is to fail.
bool ReplaceUnfitLogFiles(const OpenDatabase* database, const std::function<bool()>& lockExclusive,
                          const std::function<void()>& unlock);

// A log file the check made (with O_EXCL) is this process's own. What of
// it stays: one that nothing was written into is removed as its
// database's file closes (RemoveUnwrittenLogFiles), so that a command that
// fails leaves no file it made; one that was written into stays, as SQLite
// keeps it. SQLite's layer tells the check which of its files were written
// into: those it opens itself (the journal and the log), by their id; the
// log's index, which SQLite sets up through a mapping as it opens it, is
// written into where it is not empty.
struct MadeLogFile {
  uint64_t dev = 0;
  uint64_t ino = 0;
};
// The file `path` that the check opened last on this thread, where it
// made it.
std::optional<MadeLogFile> MadeJustNow(const char* path);
// Something was written into the made file `file`.
void MarkWritten(const MadeLogFile& file);
// Called as the main file of `database` closes, before it closes: where
// this is the last file of the process open under its name, removes each
// file the check made for it that nothing was written into and that is
// still at its name, empty; the log and its index not where they are to
// stay (`keepLog`: the database keeps them, see Db::KeepLogFiles). Only while it holds the database's exclusive
// lock, taken by `lockExclusive` (true when taken) and dropped by `unlock`:
// then no connection of any process has the database open in WAL mode,
// nor a transaction open, and no one uses those files.
void RemoveUnwrittenLogFiles(const OpenDatabase* database, bool keepLog, const std::function<bool()>& lockExclusive,
                             const std::function<void()>& unlock);

// The file the check refused on this thread since ForgetLogFileRefusal,
// the first one: its path and what it is (after "which").
std::optional<StrayLogFile> LogFileRefusal();
// Notes `why` as a refusal of the check, where none was noted since
// ForgetLogFileRefusal: for a refusal found apart from an open of a log
// file (log_replace.h).
void NoteLogFileRefusal(StrayLogFile why);
void ForgetLogFileRefusal();

// True when, on this thread since ForgetLogFileRefusal, SQLite opened a
// journal that was not there: it went between SQLite's look for it and
// the open (its writer's transaction ended). SQLite takes a journal that
// it saw and cannot open for one to roll back.
bool JournalWasGone();

}  // namespace host::sqlite
