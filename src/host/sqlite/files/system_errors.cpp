#include "host/sqlite/files/system_errors.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "host/sqlite/files/log_open.h"
#include "host/sqlite/files/steps.h"

namespace host::sqlite {

namespace {

constexpr const char* kName = "kelhost-system-errors";
constexpr const char* kNoLogFilesName = "kelhost-system-errors-no-log-files";

// The highest version of sqlite3_io_methods and sqlite3_vfs that this
// layer forwards every method of. A newer default layer is offered to
// SQLite as this version: SQLite then calls no method the layer lacks.
constexpr int kIoVersion = 3;
constexpr int kVfsVersion = 3;

thread_local int noted = 0;
thread_local bool logWriteLockTaken = false;
thread_local std::chrono::steady_clock::time_point sleepDeadline{};

// Called right after a call of the default layer failed with `rc`, before
// anything else can change errno. SQLite's expected failures are not
// noted: a short read (it reads past the end of a file and takes zeros),
// deleting a file that is not there, and running out of memory, which no
// system call reported.
[[gnu::cold, gnu::noinline]] void Note(int rc) {
  const int error = errno;
  const int primary = rc & 0xFF;
  if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN) return;
  if (rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_DELETE_NOENT || rc == SQLITE_IOERR_NOMEM) return;
  // The first failure is what stopped the statement; later ones are the
  // clean-up after it.
  if (noted == 0) noted = error;
}

// Passes the result through. A primary code of SQLITE_OK is success, with
// or without an extended code (SQLITE_OK_SYMLINK).
inline int Checked(int rc) {
  if ((rc & 0xFF) != SQLITE_OK) [[unlikely]]
    Note(rc);
  return rc;
}

// --- files ----------------------------------------------------------------------------

// A file of the layer: this header, then the default layer's file, whose
// size SQLite learns from szOsFile. SQLite allocates files 8-byte aligned.
struct File {
  sqlite3_file base;
  // For a main database file: its record for the check of its log files
  // (log_open.h), forgotten as it closes.
  const OpenDatabase* database;
  // For a journal or a log that the check made: its id, until it is told
  // that something was written into it (MadeLogFile in log_open.h).
  uint64_t madeDev;
  uint64_t madeIno;
  bool made;
  // For a main database file: whether the log and its index are to stay
  // as the last connection closes (SQLITE_FCNTL_PERSIST_WAL, as last set).
  bool keepsLog;
};
static_assert(sizeof(File) % 8 == 0);

sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }

// A file method of the layer: the default layer's same method on the
// inner file; with `kChecked`, its failure is noted. Methods that return
// no result code (a sector size, a barrier) pass without.
template <auto Method, bool kChecked = true>
struct Forward;
template <typename R, typename... Args, R (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...), bool kChecked>
struct Forward<Method, kChecked> {
  static R Call(sqlite3_file* f, Args... args) {
    sqlite3_file* in = Inner(f);
    if constexpr (kChecked) {
      return Checked((in->pMethods->*Method)(in, args...));
    } else {
      return (in->pMethods->*Method)(in, args...);
    }
  }
};
template <auto Method, bool kChecked = true>
constexpr auto kForward = &Forward<Method, kChecked>::Call;

// A write into a journal or log that the check made tells it so, once.
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  File* file = reinterpret_cast<File*>(f);
  if (file->made) [[unlikely]] {
    MarkWritten({file->madeDev, file->madeIno});
    file->made = false;
  file->keepsLog = false;
  }
  sqlite3_file* in = Inner(f);
  return Checked(in->pMethods->xWrite(in, data, amount, offset));
}

// The setting that the log and its index are to stay, noted on its way.
int FileControl(sqlite3_file* f, int op, void* arg) {
  if (op == SQLITE_FCNTL_PERSIST_WAL && arg && *static_cast<int*>(arg) >= 0)
    reinterpret_cast<File*>(f)->keepsLog = *static_cast<int*>(arg) != 0;
  sqlite3_file* in = Inner(f);
  return Checked(in->pMethods->xFileControl(in, op, arg));
}

// The database's exclusive lock on its file `in`, taken through the
// default layer's own methods, which keep the process's locks on the file
// in one place: true when taken.
bool LockExclusive(sqlite3_file* in) {
  return in->pMethods->xLock(in, SQLITE_LOCK_SHARED) == SQLITE_OK &&
         in->pMethods->xLock(in, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
}

// A main database file leaves the check's records as it closes, and the
// files the check made beside it that nothing was written into go with
// it. SQLite has dropped its locks on the file by then; the exclusive
// lock is taken through the default layer's own methods, which keep the
// process's locks on the file in one place.
int Close(sqlite3_file* f) {
  sqlite3_file* in = Inner(f);
  File* file = reinterpret_cast<File*>(f);
  RemoveUnwrittenLogFiles(
      file->database, file->keepsLog, [in] { return LockExclusive(in); },
      [in] { in->pMethods->xUnlock(in, SQLITE_LOCK_NONE); });
  const int rc = Checked(in->pMethods->xClose(in));
  ForgetDatabase(file->database);
  file->database = nullptr;
  return rc;
}

// The index's locks as the default layer takes them. The first lock of a
// write-ahead log's index is its write lock (SQLite's file format): a
// shared lock refused there means that a writer holds it.
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  sqlite3_file* in = Inner(f);
  const int rc = Checked(in->pMethods->xShmLock(in, offset, n, flags));
  if (rc == SQLITE_BUSY && offset == 0 && (flags & SQLITE_SHM_LOCK)) logWriteLockTaken = true;
  return rc;
}

// The layer's methods for files whose own methods are `inner`: of the same
// version, and missing where those are missing (SQLite asks whether a
// file has xShmMap before it uses a write-ahead log with it).
sqlite3_io_methods MethodsLike(const sqlite3_io_methods& inner) {
  sqlite3_io_methods m{};
  m.iVersion = std::min(inner.iVersion, kIoVersion);
  m.xClose = Close;
  m.xRead = kForward<&sqlite3_io_methods::xRead>;
  m.xWrite = Write;
  m.xTruncate = kForward<&sqlite3_io_methods::xTruncate>;
  m.xSync = kForward<&sqlite3_io_methods::xSync>;
  m.xFileSize = kForward<&sqlite3_io_methods::xFileSize>;
  m.xLock = kForward<&sqlite3_io_methods::xLock>;
  m.xUnlock = kForward<&sqlite3_io_methods::xUnlock>;
  m.xCheckReservedLock = kForward<&sqlite3_io_methods::xCheckReservedLock>;
  m.xFileControl = FileControl;
  m.xSectorSize = kForward<&sqlite3_io_methods::xSectorSize, false>;
  m.xDeviceCharacteristics = kForward<&sqlite3_io_methods::xDeviceCharacteristics, false>;
  if (m.iVersion >= 2) {
    m.xShmMap = inner.xShmMap ? kForward<&sqlite3_io_methods::xShmMap> : nullptr;
    m.xShmLock = inner.xShmLock ? ShmLock : nullptr;
    m.xShmBarrier = inner.xShmBarrier ? kForward<&sqlite3_io_methods::xShmBarrier, false> : nullptr;
    m.xShmUnmap = inner.xShmUnmap ? kForward<&sqlite3_io_methods::xShmUnmap> : nullptr;
  }
  if (m.iVersion >= 3) {
    m.xFetch = inner.xFetch ? kForward<&sqlite3_io_methods::xFetch> : nullptr;
    m.xUnfetch = inner.xUnfetch ? kForward<&sqlite3_io_methods::xUnfetch> : nullptr;
  }
  return m;
}

// The layer's methods for each set of methods the default layer gave a
// file (it has a few, by kind of locking). Never destroyed, and never
// moved: files closed by objects of static lifetime still use them.
const sqlite3_io_methods* MethodsFor(const sqlite3_io_methods* inner) {
  struct Known {
    std::mutex mutex;
    std::deque<std::pair<const sqlite3_io_methods*, sqlite3_io_methods>> methods;
  };
  static Known* const known = new Known;
  const std::lock_guard<std::mutex> lock(known->mutex);
  for (const auto& [of, mine] : known->methods)
    if (of == inner) return &mine;
  return &known->methods.emplace_back(inner, MethodsLike(*inner)).second;
}

// --- the layer ------------------------------------------------------------------------

sqlite3_vfs* Base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// The calls that name a file start with errno cleared: a failure the
// default layer finds without a system call (a name too long) then notes
// no stale reason. They are few, unlike the calls on open files.
int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  sqlite3_vfs* base = Base(vfs);
  sqlite3_file* in = Inner(f);
  File* file = reinterpret_cast<File*>(f);
  file->database = nullptr;
  file->made = false;
  file->keepsLog = false;
  const bool database = name && (flags & SQLITE_OPEN_MAIN_DB);
  if (database) BeginDatabaseOpen(name);
  errno = 0;
  const int rc = Checked(base->xOpen(base, name, in, flags, outFlags));
  if (database) file->database = EndDatabaseOpen(rc == SQLITE_OK);
  // Log files that may not be used as they are go before SQLite reads the
  // database, under its exclusive lock, taken and dropped as SQLite takes
  // it on this file.
  if (rc == SQLITE_OK && database && in->pMethods &&
      !ReplaceUnfitLogFiles(file->database, [in] { return LockExclusive(in); },
                            [in] { in->pMethods->xUnlock(in, SQLITE_LOCK_NONE); })) {
    in->pMethods->xClose(in);
    ForgetDatabase(file->database);
    file->database = nullptr;
    f->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  if (rc == SQLITE_OK && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)))
    if (const std::optional<MadeLogFile> made = MadeJustNow(name)) {
      file->made = true;
      file->madeDev = made->dev;
      file->madeIno = made->ino;
    }
  // SQLite closes a file whose methods are set even when the open failed.
  f->pMethods = in->pMethods ? MethodsFor(in->pMethods) : nullptr;
  if (!f->pMethods) ForgetDatabase(file->database);
  return rc;
}
// Open for connections that make no log files: SQLite's journal and
// write-ahead log are opened where they are, never created.
int OpenWithoutMakingLogFiles(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) flags &= ~SQLITE_OPEN_CREATE;
  return Open(vfs, name, f, flags, outFlags);
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  sqlite3_vfs* base = Base(vfs);
  errno = 0;
  return Checked(base->xDelete(base, name, syncDir));
}
int CheckAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  sqlite3_vfs* base = Base(vfs);
  errno = 0;
  return Checked(base->xAccess(base, name, flags, result));
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  sqlite3_vfs* base = Base(vfs);
  errno = 0;
  return Checked(base->xFullPathname(base, name, size, out));
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xDlOpen(Base(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* message) { Base(vfs)->xDlError(Base(vfs), size, message); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return Base(vfs)->xDlSym(Base(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Base(vfs)->xDlClose(Base(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xRandomness(Base(vfs), size, out); }
// SQLite sleeps between its retries (of a lock, of a read through a log
// whose index another connection holds) for as long as it reckons, or as
// long as a test lets the waits last (steps.h); past this thread's
// deadline it sleeps no more.
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  microseconds = static_cast<int>(ShortenedWait(microseconds));
  if (sleepDeadline != std::chrono::steady_clock::time_point{}) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(sleepDeadline -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    if (left.count() < microseconds) microseconds = static_cast<int>(left.count());
  }
  return Base(vfs)->xSleep(Base(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* now) { return Base(vfs)->xCurrentTime(Base(vfs), now); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xGetLastError(Base(vfs), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return Base(vfs)->xCurrentTimeInt64(Base(vfs), now);
}
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
  return Base(vfs)->xSetSystemCall(Base(vfs), name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name) {
  return Base(vfs)->xGetSystemCall(Base(vfs), name);
}
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name) {
  return Base(vfs)->xNextSystemCall(Base(vfs), name);
}

sqlite3_vfs LayerOver(sqlite3_vfs* base, bool makesLogFiles) {
  sqlite3_vfs vfs{};
  vfs.iVersion = std::min(base->iVersion, kVfsVersion);
  vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
  vfs.mxPathname = base->mxPathname;
  vfs.zName = makesLogFiles ? kName : kNoLogFilesName;
  vfs.pAppData = base;
  vfs.xOpen = makesLogFiles ? Open : OpenWithoutMakingLogFiles;
  vfs.xDelete = Delete;
  vfs.xAccess = CheckAccess;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = base->xDlOpen ? DlOpen : nullptr;
  vfs.xDlError = base->xDlError ? DlError : nullptr;
  vfs.xDlSym = base->xDlSym ? DlSym : nullptr;
  vfs.xDlClose = base->xDlClose ? DlClose : nullptr;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = base->xGetLastError ? GetLastError : nullptr;
  if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = base->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
  if (vfs.iVersion >= 3) {
    vfs.xSetSystemCall = base->xSetSystemCall ? SetSystemCall : nullptr;
    vfs.xGetSystemCall = base->xGetSystemCall ? GetSystemCall : nullptr;
    vfs.xNextSystemCall = base->xNextSystemCall ? NextSystemCall : nullptr;
  }
  return vfs;
}

// The layer over SQLite's default one, registered once per process. Where
// it cannot be registered: the default layer itself for the layer that
// makes log files, which adds only the reasons; null for the other.
sqlite3_vfs* Registered(bool makesLogFiles) {
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  // No connection opens a file without the check of its log files.
  if (!base || !InstallLogFileCheck()) return nullptr;
  // Never destroyed: connections that objects of static lifetime hold
  // close late.
  auto* layer = new sqlite3_vfs(LayerOver(base, makesLogFiles));
  if (sqlite3_vfs_register(layer, 0) != SQLITE_OK) {
    delete layer;
    return nullptr;
  }
  return layer;
}

}  // namespace

sqlite3_vfs* SystemErrorsVfs() {
  static sqlite3_vfs* const vfs = Registered(true);
  return vfs;
}

sqlite3_vfs* SystemErrorsVfsMakingNoLogFiles() {
  static sqlite3_vfs* const vfs = Registered(false);
  return vfs;
}

void ForgetSystemError() {
  noted = 0;
  ForgetLogFileRefusal();
  logWriteLockTaken = false;
}

bool LogWriteLockWasTaken() { return logWriteLockTaken; }

void SetSleepDeadline(std::chrono::steady_clock::time_point deadline) { sleepDeadline = deadline; }

int SystemError() { return noted; }

}  // namespace host::sqlite
