#include "host/sqlite/files/log_open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/sqlite/db.h"
#include "host/sqlite/files/log_replace.h"
#include "host/sqlite/files/steps.h"
#include "host/sqlite/files/write_access.h"

namespace host::sqlite {

struct OpenDatabase {
  std::string name;  // as SQLite gave it to the layer
  bool known = false;  // false: the open was not seen (see EndDatabaseOpen)
  // Its owner, group, mode and ACL as the open found them on its
  // descriptor; nullopt where its ACL could not be read.
  std::optional<FileRights> rights{};
  bool writing = false;  // opened to write: the kernel lets this process write it
};

namespace {

// SQLite's own open, as its default layer calls it.
using OpenCall = int (*)(const char*, int, int);
OpenCall realOpen = nullptr;
// SQLite's unlink, as its default layer calls it.
using UnlinkCall = int (*)(const char*);
UnlinkCall realUnlink = nullptr;
// SQLite's fchmod, as its default layer calls it.
using FchmodCall = int (*)(int, mode_t);
FchmodCall realFchmod = nullptr;

// A file the check made beside the database `database`.
struct Made {
  std::string database;
  std::string path;
  MadeLogFile id;
  bool written = false;
};

// The main database files open through the layer, and the files the check
// made beside them. Never destroyed: connections that objects of static
// lifetime hold close late.
struct Databases {
  std::mutex mutex;
  std::list<OpenDatabase> open;
  std::list<Made> made;
};
Databases& Registered() {
  static Databases* const databases = new Databases;
  return *databases;
}

thread_local const char* opening = nullptr;            // the name between Begin and End
thread_local std::optional<OpenDatabase> openedAs;      // what the open found there (known)
thread_local std::optional<StrayLogFile> refused;       // the first refusal since forgotten
thread_local std::optional<Made> madeLast;               // the file the check opened last, where it made it
thread_local bool journalGone = false;                  // a journal's open found none since then
thread_local int checkedLast = -1;                      // the log file's descriptor, where it was opened last

// The length of the suffix of SQLite's log files that `path` ends with;
// 0 for none.
size_t LogSuffixOf(std::string_view path) {
  for (const char* suffix : kLogSuffixes) {
    const std::string_view s(suffix);
    if (path.size() > s.size() && path.substr(path.size() - s.size()) == s) return s.size();
  }
  return 0;
}

// The databases open through the layer under the name that a log file's
// name begins with.
struct LogOf {
  std::string_view database;  // that name: the log file's without its suffix
  bool any = false;           // a database is open under it
  bool writing = false;       // one of them was opened to write
  // Their rights, as their opens found them; nullopt where one of them was
  // not seen opening, or its rights could not be read.
  std::optional<std::vector<FileRights>> rights{};
};

// The databases whose log file `path` would be; nullopt where `path` has
// no log file's name.
std::optional<LogOf> DatabasesOfLog(const char* path) {
  if (!path) return std::nullopt;
  const std::string_view p(path);
  const size_t suffix = LogSuffixOf(p);
  if (!suffix) return std::nullopt;
  LogOf log{p.substr(0, p.size() - suffix)};
  log.rights.emplace();
  Databases& d = Registered();
  const std::lock_guard<std::mutex> lock(d.mutex);
  for (const OpenDatabase& db : d.open) {
    if (db.name != log.database) continue;
    log.any = true;
    log.writing = log.writing || db.writing;
    if (!db.known || !db.rights) {
      log.rights.reset();
      return log;
    }
    log.rights->push_back(*db.rights);
  }
  return log;
}

// What a file at a log file's name is where it is no regular file, by its
// mode as lstat or fstat gave it.
std::optional<StrayLogFile> NoRegularFile(const char* path, mode_t mode) {
  if (S_ISLNK(mode)) return StrayLogFile{path, WhatIsNoLogFile(LogLook::Found::Link)};
  if (S_ISDIR(mode)) return StrayLogFile{path, WhatIsNoLogFile(LogLook::Found::Folder)};
  if (!S_ISREG(mode)) return StrayLogFile{path, WhatIsNoLogFile(LogLook::Found::Special)};
  return std::nullopt;
}

// Where DatabasesOfLog has no rights to answer with.
constexpr const char* kUncheckable =
    "cannot be checked, for its database's file was not seen opened, or its access list could not be read";

// Fails the open for SQLite, noting why for the thread.
int Refuse(StrayLogFile why) {
  NoteLogFileRefusal(std::move(why));
  errno = EACCES;
  return -1;
}

// What the file open as `fd` (found as `st`, with the rights `rights`) is
// where it cannot be SQLite's log file of every database in `databases`.
std::optional<StrayLogFile> Judge(const char* path, const struct stat& st, const FileRights& rights,
                                  const std::vector<FileRights>& databases) {
  for (const FileRights& db : databases)
    if (std::optional<StrayLogFile> foreign = ForeignLogFile(path, st, rights, db)) return foreign;
  return std::nullopt;
}

// Gives the log file open as `fd` (found as `st`, with the rights `now`)
// the database's group, mode and ACL, where this process owns it (or is
// root), so that everyone who may write the database may write it, and no
// one else (RightsBeside): SQLite makes a journal, a log and an index in
// the database's mode, but owned by the process that makes them, with its
// group and without the database's ACL (or with the folder's default
// ACL), and a member of the database's group, or a user its ACL names,
// who made them would keep the database's owner from writing it. A user
// outside the database's group keeps the file in a group of his own, whose
// entry then lets it do what the database lets it. As root, SQLite gives
// every log file it opens to the database's owner (its unix layer changes
// the owner right after the open): so does this, first, so that the
// rights given are those of the file's owner to be. Best effort, on the
// descriptor: what cannot be changed stays. Only a file that the check
// takes is given rights: one that lets no one write it who may not write
// the database (a file that does is never used, see log_replace.h), so
// that no one gains by a descriptor opened before.
void GiveDatabaseRights(int fd, const struct stat& st, const FileRights& now, const FileRights& db) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && me != 0) return;
  const uid_t owner = me == 0 && st.st_uid != db.uid ? db.uid : static_cast<uid_t>(-1);
  struct stat after = st;
  const bool change = st.st_gid != db.gid || owner != static_cast<uid_t>(-1);
  if (change && SetOwner(fd, owner, db.gid) && ::fstat(fd, &after) != 0) return;
  // After the group: changing it may clear mode bits.
  const FileRights want = RightsBeside(db, static_cast<uint32_t>(after.st_uid), static_cast<uint32_t>(after.st_gid));
  FileRights have = now;
  have.uid = static_cast<uint32_t>(after.st_uid);
  have.gid = static_cast<uint32_t>(after.st_gid);
  have.mode = now.mode & 0777;
  if (have != want) (void)SetRights(fd, now, want);
}

// Who of the database's owner and root gives the log file (found as
// `st`), which keeps a writer of the database `db` out and holds something
// (one that holds nothing is replaced, see log_replace.h), the database's
// rights at their next command: root always (it opens any file, and gives
// it the database's owner); the database's owner where the file is theirs
// and their command opens it to write.
LogRisk WhoGivesRights(const struct stat& st, const FileRights& db) {
  const bool owners = st.st_uid == db.uid && (st.st_mode & S_IWUSR) != 0;
  return owners ? LogRisk::WriterKeptOut : LogRisk::WriterKeptOutTillRoot;
}

// What the log file `path` of the databases `databases` is, that the
// kernel keeps this process from opening to write though it may write the
// database: opened read-only, a file the check refuses as it is (another
// user's, say); otherwise one whose rights keep this writer out.
StrayLogFile KeptOut(const char* path, const std::vector<FileRights>& databases) {
  StrayLogFile kept{path, "does not let this user write it, though the database does", LogRisk::WriterKeptOut};
  const int fd = realOpen(path, O_PATH | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) return kept;
  struct stat st {};
  std::optional<FileRights> rights;
  if (::fstat(fd, &st) == 0) rights = RightsOf(fd, st);
  ::close(fd);
  if (!rights) return kept;
  if (std::optional<StrayLogFile> refusal = NoRegularFile(path, st.st_mode)) return *refusal;
  if (std::optional<StrayLogFile> refusal = Judge(path, st, *rights, databases)) return *refusal;
  kept.what = KeepsThisWriterOut(st, *rights);
  kept.risk = WhoGivesRights(st, databases.front());
  return kept;
}

// Where the journal `path` (found as `st`), which SQLite opens to roll it
// back (`hot`) or to write its own transaction into, cannot be removed by
// this process afterwards: words that name it, its owner and who may
// clear it. SQLite removes a journal as its transaction ends (kelhost
// leaves the journal mode as SQLite's default has it), and one it cannot
// remove fails the command after it wrote to the database. The folder is
// looked at by its name: the kernel decides the removal whatever this
// says.
std::optional<StrayLogFile> JournalThatStays(const char* path, const struct stat& st, bool hot) {
  const std::optional<FileRights> rights = RightsAt(FolderOf(path));
  if (!rights || MayRemove(*rights, static_cast<uint32_t>(st.st_uid), ThisProcess())) return std::nullopt;
  const std::string others = ", as does one of the folder's owner (" + UserWords(rights->uid) + ") or of root";
  if (hot)
    return StrayLogFile{path,
                        "is the journal of a transaction left unfinished and belongs to " + UserWords(st.st_uid) +
                            ", whose command rolls it back" + others,
                        LogRisk::JournalStays};
  return StrayLogFile{path,
                      "is a journal that holds nothing to roll back and belongs to " + UserWords(st.st_uid) +
                          ", whose next command that writes removes it" + others,
                      LogRisk::JournalInTheWay};
}

// Opens SQLite's log file `path` of the databases `databases`, open under
// the name `database` (`writing`: one of them opened to write), with the
// flags SQLite asked for. An existing file is opened without O_CREAT and
// checked on its descriptor; a missing one is made with O_CREAT|O_EXCL,
// so that what is opened is known to be made here, and the kernel's rule
// for other users' files in folders where anyone may make files
// (fs.protected_regular) never refuses a file that passes. A file made
// here is this process's own, made for no one else (mode 0600) and given
// the database's rights before SQLite sees it: it is not judged. Links are
// not followed, and a pipe does not keep the open waiting.
int OpenLogFile(const char* path, std::string_view database, int flags, const std::vector<FileRights>& databases,
                bool writing) {
  const bool create = (flags & O_CREAT) != 0;
  // SQLite opens a file it may not write read-only instead, and would go
  // on with it so: the writer it keeps out stays refused.
  if (refused && refused->path == path &&
      (refused->risk == LogRisk::WriterKeptOut || refused->risk == LogRisk::WriterKeptOutTillRoot)) {
    errno = EACCES;
    return -1;
  }
  const int plain = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ShortenedWait(Db::kDefaultBusyWaitMs));
  ReachStep(kStepLogFileOpening);
  for (;;) {
    int fd = realOpen(path, plain, 0);
    bool made = false;
    if (fd < 0 && errno == ENOENT && create) {
      // Made for no one but this process first; its group, mode and ACL
      // follow once it is known to be the file made here.
      fd = realOpen(path, plain | O_CREAT | O_EXCL, 0600);
      made = fd >= 0;
      // Another process made it meanwhile: that one is opened, and checked.
      if (fd < 0 && errno == EEXIST && std::chrono::steady_clock::now() < deadline) continue;
    }
    if (fd < 0) {
      if (errno == ELOOP) return Refuse({path, WhatIsNoLogFile(LogLook::Found::Link)});
      if (errno == EISDIR) return Refuse({path, WhatIsNoLogFile(LogLook::Found::Folder)});
      // A socket, or a device without a driver (or a pipe without a
      // reader, opened to write): only a special file refuses the open so.
      if (errno == ENXIO || errno == ENODEV) return Refuse({path, WhatIsNoLogFile(LogLook::Found::Special)});
      // A file SQLite is to write that the kernel keeps this process from
      // writing, though the database lets it write: SQLite would take it
      // read-only and fail the first write with words of its own.
      if ((errno == EACCES || errno == EPERM) && (flags & O_ACCMODE) != O_RDONLY && writing)
        return Refuse(KeptOut(path, databases));
      if (errno == ENOENT && !create && std::string_view(path).ends_with("-journal")) journalGone = true;
      return -1;
    }
    ReachStep(kStepLogFileOpened);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    // A file with no name left is gone (a writer that closed the database
    // removed it just now): whatever is at the name now is opened.
    if (S_ISREG(st.st_mode) && st.st_nlink == 0) {
      ::close(fd);
      if (std::chrono::steady_clock::now() < deadline) continue;
      errno = ENOENT;
      return -1;
    }
    std::optional<StrayLogFile> refusal = NoRegularFile(path, st.st_mode);
    std::optional<FileRights> rights;
    if (!refusal) {
      rights = RightsOf(fd, st);
      if (!rights) refusal = StrayLogFile{path, std::string("cannot be looked at (") + std::strerror(errno) + ")"};
    }
    if (!refusal && !made) refusal = Judge(path, st, *rights, databases);
    // SQLite opens an existing journal to write only to roll it back, or
    // to write its own transaction into (with O_CREAT, the journal left
    // by one that ended before it synced its journal, or in another
    // journal mode), and then removes it.
    if (!refusal && !made && (flags & O_ACCMODE) == O_RDWR && std::string_view(path).ends_with("-journal"))
      refusal = JournalThatStays(path, st, !create);
    if (refusal) {
      if (fd >= 0) ::close(fd);
      return Refuse(std::move(*refusal));
    }
    GiveDatabaseRights(fd, st, *rights, databases.front());
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    checkedLast = fd;
    madeLast.reset();
    if (made) {
      madeLast = Made{std::string(database), path, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}};
      Databases& d = Registered();
      const std::lock_guard<std::mutex> lock(d.mutex);
      d.made.push_back(*madeLast);
    }
    return fd;
  }
}

// SQLite's open with the check: log files of the databases open through
// the layer are opened by OpenLogFile; every other file as SQLite asks,
// the database being opened noting what it found on its descriptor.
int CheckedOpen(const char* path, int flags, int mode) {
  checkedLast = -1;  // SQLite's fchmod follows the open it is for
  if (const std::optional<LogOf> log = DatabasesOfLog(path)) {
    if (!log->rights) return Refuse({path, kUncheckable});
    // The mode SQLite asks for is the database's, which the log is given
    // once it is known to be the one made here.
    if (log->any) return OpenLogFile(path, log->database, flags, *log->rights, log->writing);
  }
  const int fd = realOpen(path, flags, mode);
  if (fd >= 0 && opening && path && std::strcmp(path, opening) == 0) {
    const int error = errno;
    struct stat st {};
    if (::fstat(fd, &st) == 0) openedAs = OpenDatabase{{}, true, RightsOf(fd, st), (flags & O_ACCMODE) == O_RDWR};
    errno = error;
  }
  return fd;
}

// SQLite's unlink with the check: SQLite deletes a journal as its
// transaction ends and a log and its index as the last connection closes,
// and deletes whatever lies at the log's name where it opens a database
// that has no pages yet. A log file of a database open through the layer
// is deleted only where it is one that SQLite could have opened as its
// own (Judge, on a look at the name: what a deletion loses is the file
// itself, which the folder's sticky bit keeps others from swapping for
// another); another user's is refused as the open refuses it.
int CheckedUnlink(const char* path) {
  if (const std::optional<LogOf> log = DatabasesOfLog(path); log && log->any) {
    if (!log->rights) return Refuse({path, kUncheckable});
    struct stat st {};
    if (::lstat(path, &st) == 0) {
      std::optional<StrayLogFile> refusal = NoRegularFile(path, st.st_mode);
      if (!refusal)
        if (const std::optional<FileRights> rights = RightsAt(path)) refusal = Judge(path, st, *rights, *log->rights);
      if (refusal) return Refuse(std::move(*refusal));
    }
  }
  return realUnlink(path);
}

// SQLite's fchmod with the check: right after it opens a file that is
// empty and whose mode is not the one it asks for (the database's), SQLite
// gives it that mode. A log file's rights are the check's to give (see
// GiveDatabaseRights): the database's mode would set the mask of an ACL
// that a log outside the database's group needs to the database's group
// bits, and where they grant nothing the kernel would read none of its
// entries. So the log file the check opened last on this thread keeps
// the rights it has.
int CheckedFchmod(int fd, mode_t mode) {
  if (fd >= 0 && fd == checkedLast) return 0;
  return realFchmod(fd, mode);
}

}  // namespace

bool InstallLogFileCheck() {
  static const bool installed = [] {
    sqlite3_vfs* unix = sqlite3_vfs_find(nullptr);
    if (!unix || unix->iVersion < 3 || !unix->xGetSystemCall || !unix->xSetSystemCall) return false;
    realOpen = reinterpret_cast<OpenCall>(unix->xGetSystemCall(unix, "open"));
    realUnlink = reinterpret_cast<UnlinkCall>(unix->xGetSystemCall(unix, "unlink"));
    realFchmod = reinterpret_cast<FchmodCall>(unix->xGetSystemCall(unix, "fchmod"));
    if (!realOpen || !realUnlink || !realFchmod) return false;
    return unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&CheckedOpen)) == SQLITE_OK &&
           unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&CheckedUnlink)) == SQLITE_OK &&
           unix->xSetSystemCall(unix, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&CheckedFchmod)) == SQLITE_OK;
  }();
  return installed;
}

void BeginDatabaseOpen(const char* name) {
  opening = name;
  openedAs.reset();
}

const OpenDatabase* EndDatabaseOpen(bool opened) {
  const char* name = opening;
  opening = nullptr;
  if (!opened || !name) return nullptr;
  Databases& d = Registered();
  const std::lock_guard<std::mutex> lock(d.mutex);
  OpenDatabase db{name, openedAs.has_value(), openedAs ? openedAs->rights : std::nullopt,
                  openedAs && openedAs->writing};
  // SQLite's default layer opens no new descriptor where it still holds
  // one of the same file, closed by a connection while another of the
  // process held locks on it: that file is the one another connection of
  // the process opened under the name.
  if (!db.known)
    for (auto it = d.open.rbegin(); it != d.open.rend(); ++it)
      if (it->name == db.name && it->known) {
        db.rights = it->rights;
        db.writing = it->writing;
        db.known = true;
        break;
      }
  d.open.push_back(std::move(db));
  return &d.open.back();
}

void ForgetDatabase(const OpenDatabase* database) {
  if (!database) return;
  Databases& d = Registered();
  const std::lock_guard<std::mutex> lock(d.mutex);
  for (auto it = d.open.begin(); it != d.open.end(); ++it)
    if (&*it == database) {
      d.open.erase(it);
      break;
    }
}

bool ReplaceUnfitLogFiles(const OpenDatabase* database, const std::function<bool()>& lockExclusive,
                          const std::function<void()>& unlock) {
  if (!database || !database->writing || !database->rights) return true;
  // Another connection of this process has the database open: it took the
  // files as they are, or refused them, and holds their locks, which any
  // descriptor of theirs that this process closed would drop.
  {
    Databases& d = Registered();
    const std::lock_guard<std::mutex> lock(d.mutex);
    for (const OpenDatabase& db : d.open)
      if (&db != database && db.name == database->name) return true;
  }
  std::optional<StrayLogFile> refusal = ReplaceLogFiles(database->name, *database->rights, lockExclusive, unlock);
  if (refusal) NoteLogFileRefusal(std::move(*refusal));
  return !refusal;
}

std::optional<MadeLogFile> MadeJustNow(const char* path) {
  if (!madeLast || !path || madeLast->path != path) return std::nullopt;
  return madeLast->id;
}

void MarkWritten(const MadeLogFile& file) {
  Databases& d = Registered();
  const std::lock_guard<std::mutex> lock(d.mutex);
  for (Made& m : d.made)
    if (m.id.dev == file.dev && m.id.ino == file.ino) m.written = true;
}

void RemoveUnwrittenLogFiles(const OpenDatabase* database, bool keepLog, const std::function<bool()>& lockExclusive,
                             const std::function<void()>& unlock) {
  if (!database) return;
  std::vector<Made> unwritten;
  {
    Databases& d = Registered();
    const std::lock_guard<std::mutex> lock(d.mutex);
    for (const OpenDatabase& db : d.open)
      if (&db != database && db.name == database->name) return;  // not the last
    for (auto it = d.made.begin(); it != d.made.end();) {
      if (it->database != database->name) {
        ++it;
        continue;
      }
      if (!it->written && (!keepLog || it->path.ends_with("-journal"))) unwritten.push_back(*it);
      it = d.made.erase(it);
    }
  }
  if (unwritten.empty() || !lockExclusive()) return;
  for (const Made& m : unwritten) {
    struct stat st {};
    // The file made here, still at its name, and empty: the index SQLite
    // set up, and a log or journal it wrote and emptied again, stay.
    if (::lstat(m.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == m.id.dev &&
        static_cast<uint64_t>(st.st_ino) == m.id.ino && st.st_size == 0)
      ::unlink(m.path.c_str());
  }
  unlock();
}

std::optional<StrayLogFile> LogFileRefusal() { return refused; }

void NoteLogFileRefusal(StrayLogFile why) {
  if (!refused) refused = std::move(why);
}

void ForgetLogFileRefusal() {
  refused.reset();
  journalGone = false;
}

bool JournalWasGone() { return journalGone; }

}  // namespace host::sqlite
