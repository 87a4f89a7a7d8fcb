#include "host/sqlite/files/log_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "host/sqlite/db.h"
#include "host/sqlite/files/log_file_rules.h"
#include "host/sqlite/files/steps.h"
#include "host/sqlite/files/write_access.h"

namespace host::sqlite {

namespace {

// A file to be replaced, held by a descriptor that needs no right to it
// (O_PATH) and does not hold it open, and why it may not be used.
struct Unfit {
  int held = -1;
  struct stat st {};
  StrayLogFile why{};
};

// What the names beside a database hold, looked at once.
struct Look {
  std::vector<Unfit> unfit;  // the files to replace
  bool keep = false;         // an unfit file that holds something: nothing is replaced
  ~Look() {
    for (const Unfit& u : unfit) ::close(u.held);
  }
};

// True when the index held by `held` (found as `st`) begins as SQLite's
// does, or holds nothing yet; one this process may not read is not known
// to.
bool SqlitesIndex(int held, const struct stat& st) {
  if (st.st_size == 0) return true;
  const int fd = ::open(DescriptorPath(held).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<unsigned char> start(LogHeaderBytes(LogKind::WalIndex));
  const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
  ::close(fd);
  if (got < 0) return false;
  start.resize(static_cast<size_t>(got));
  return IsWalIndexHeader(start, static_cast<uint64_t>(st.st_size));
}

// Looks at the file at `path` beside the database of `db` on a descriptor
// of its own, and notes it in `look` where it may not be used as it is.
// A file that is no regular file, has a second name, or cannot be looked
// at is left to the open, which refuses it.
void LookAt(const std::string& path, const FileRights& db, Look& look) {
  const int held = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return;
  Unfit u{held};
  std::optional<FileRights> rights;
  if (::fstat(held, &u.st) == 0 && S_ISREG(u.st.st_mode) && u.st.st_nlink == 1) rights = RightsOf(held, u.st);
  std::optional<StrayLogFile> why;
  if (rights) why = ForeignLogFile(path, u.st, *rights, db);
  if (rights && !why && !MayWrite(*rights, ThisProcess()))
    why = StrayLogFile{path, KeepsThisWriterOut(u.st, *rights), LogRisk::WriterKeptOut};
  if (!why || (why->risk == LogRisk::Applied && !why->replaceable)) {
    ::close(held);
    return;
  }
  u.why = std::move(*why);
  const bool index = path.ends_with("-shm");
  if (!HoldsNothing(path, u.st) || (index && !ReplacedWhateverItHolds(path, u.st, db) && !SqlitesIndex(held, u.st)))
    look.keep = true;
  look.unfit.push_back(std::move(u));
}

void LookAtAll(const std::string& dbPath, const FileRights& db, Look& look) {
  for (const char* suffix : kLogSuffixes) LookAt(dbPath + suffix, db, look);
}

// `unfit` as refused for a reason to replace it that stands in the way.
StrayLogFile NotReplaced(const Unfit& unfit, const std::string& because) {
  StrayLogFile why = unfit.why;
  why.what += ", and holds nothing, but " + because;
  why.risk = LogRisk::Replaceable;
  return why;
}

// Who may remove a file of `owner`'s from a folder of `folderOwner`'s
// with the sticky bit: "the user eve, the folder's owner (the user ann)
// and root", each named once.
std::string Removers(uint32_t owner, uint32_t folderOwner) {
  std::vector<std::string> who;
  if (owner != 0) who.push_back(UserWords(owner));
  if (folderOwner != owner && folderOwner != 0) who.push_back("the folder's owner (" + UserWords(folderOwner) + ")");
  std::string words;
  for (size_t i = 0; i < who.size(); ++i) words += (i == 0 ? "" : ", ") + who[i];
  return words + (who.empty() ? "root" : " and root");
}

// The first of `unfit` that this process may not remove from `folder`,
// with who may.
std::optional<StrayLogFile> Unremovable(const std::vector<Unfit>& unfit, const FileRights& folder) {
  const Writer me = ThisProcess();
  for (const Unfit& u : unfit) {
    const auto owner = static_cast<uint32_t>(u.st.st_uid);
    if (MayRemove(folder, owner, me)) continue;
    const std::string who = (folder.mode & S_ISVTX) != 0 ? Removers(owner, folder.uid)
                                                         : "the users who may write the folder and root";
    return NotReplaced(u, "this user may not remove it from its folder, as " + who + " may");
  }
  return std::nullopt;
}

// Under the database's exclusive lock: removes the files beside the
// database `dbPath` of the rights `db` that may not be used as they are,
// where each holds nothing and this process may remove each. Nullopt where
// all were removed, or none was to be; otherwise the one that could not
// be, and why.
std::optional<StrayLogFile> RemoveUnfit(const std::string& dbPath, const FileRights& db) {
  Look look;
  LookAtAll(dbPath, db, look);
  if (look.unfit.empty() || look.keep) return std::nullopt;
  const std::optional<FileRights> folder = RightsAt(FolderOf(dbPath));
  if (!folder)
    return NotReplaced(look.unfit.front(),
                       std::string("its folder cannot be looked at (") + std::strerror(errno) + ")");
  if (std::optional<StrayLogFile> refusal = Unremovable(look.unfit, *folder)) return refusal;
  ReachStep(kStepLogFileReplacing);
  for (const Unfit& u : look.unfit) {
    if (::unlink(u.why.path.c_str()) == 0 || errno == ENOENT) continue;
    const int error = errno;
    if (error == EACCES || error == EPERM)
      return NotReplaced(u, "this user may not remove it from its folder");
    return NotReplaced(u, std::string("it cannot be removed (") + std::strerror(error) + ")");
  }
  ReachStep(kStepLogFileReplaced);
  return std::nullopt;
}

}  // namespace

bool HoldsNothing(const std::string& path, const struct stat& st) {
  return path.ends_with("-shm") || st.st_size == 0;
}

bool ReplacedWhateverItHolds(const std::string& path, const struct stat& st, const FileRights& db) {
  return path.ends_with("-shm") && MayKeepLogFiles(db, static_cast<uint32_t>(st.st_uid));
}

StrayLogFile LeftToWriters(StrayLogFile foreign) {
  foreign.what += ", and holds nothing, but this user may not write the database";
  foreign.risk = LogRisk::Replaceable;
  return foreign;
}

std::optional<StrayLogFile> ReplaceLogFiles(const std::string& dbPath, const FileRights& db,
                                            const std::function<bool()>& lockExclusive,
                                            const std::function<void()>& unlock) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ShortenedWait(Db::kDefaultBusyWaitMs));
  for (;;) {
    {
      Look look;
      LookAtAll(dbPath, db, look);
      if (look.unfit.empty() || look.keep) return std::nullopt;  // the open refuses what is kept
      if (!lockExclusive()) {
        // Another connection uses the files, or makes them just now: it is
        // waited for as for any lock, and the files looked at again.
        unlock();
        if (std::chrono::steady_clock::now() >= deadline)
          return NotReplaced(look.unfit.front(), "another process has the database open");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
    }
    // No connection uses the files now: they are looked at again, and
    // removed.
    std::optional<StrayLogFile> refusal = RemoveUnfit(dbPath, db);
    unlock();
    return refusal;
  }
}

}  // namespace host::sqlite
