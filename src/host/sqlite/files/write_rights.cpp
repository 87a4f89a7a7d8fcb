#include "host/sqlite/files/write_rights.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace host::sqlite {

namespace {

constexpr uint8_t kRead = 4, kWrite = 2;

struct AclFree {
  void operator()(void* p) const { acl_free(p); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The file system keeps no ACLs: the mode is all there is.
bool NoAcls(int error) { return error == ENOTSUP || error == ENOSYS; }

uint8_t PermsOf(acl_entry_t entry) {
  acl_permset_t set = nullptr;
  if (acl_get_permset(entry, &set) != 0) return 0;
  uint8_t perms = 0;
  if (acl_get_perm(set, ACL_READ) == 1) perms |= 4;
  if (acl_get_perm(set, ACL_WRITE) == 1) perms |= kWrite;
  if (acl_get_perm(set, ACL_EXECUTE) == 1) perms |= 1;
  return perms;
}

// `rights` (owner, group and mode from stat) with the entries of `acl`.
std::optional<FileRights> WithAcl(FileRights rights, acl_t acl) {
  bool mask = false;
  acl_entry_t entry = nullptr;
  for (int at = ACL_FIRST_ENTRY;; at = ACL_NEXT_ENTRY) {
    const int got = acl_get_entry(acl, at, &entry);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(entry, &tag) != 0) return std::nullopt;
    switch (tag) {
      case ACL_GROUP_OBJ:
        rights.owningGroup = PermsOf(entry);
        break;
      case ACL_MASK:
        mask = true;
        break;
      case ACL_USER:
      case ACL_GROUP: {
        void* id = acl_get_qualifier(entry);
        if (!id) return std::nullopt;
        const uint32_t named = tag == ACL_USER ? *static_cast<uid_t*>(id) : *static_cast<gid_t*>(id);
        acl_free(id);
        rights.named.push_back({tag == ACL_GROUP, named, PermsOf(entry)});
        break;
      }
      default:  // the owner's and the others' entries are the mode's bits
        break;
    }
  }
  rights.hasAcl = mask || !rights.named.empty();
  if (!rights.hasAcl) rights.owningGroup = 0;
  std::sort(rights.named.begin(), rights.named.end());
  return rights;
}

// The ACL of `rights`, which has one.
Acl AclOf(const FileRights& rights) {
  Acl acl(acl_init(static_cast<int>(rights.named.size()) + 4));
  if (!acl) return nullptr;
  auto add = [&](acl_tag_t tag, const uint32_t* id, uint8_t perms) {
    acl_t raw = acl.get();
    acl_entry_t entry = nullptr;
    acl_permset_t set = nullptr;
    const bool made = acl_create_entry(&raw, &entry) == 0;
    acl.release();
    acl.reset(raw);
    if (!made || acl_set_tag_type(entry, tag) != 0 || (id && acl_set_qualifier(entry, id) != 0) ||
        acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0)
      return false;
    if ((perms & 4) && acl_add_perm(set, ACL_READ) != 0) return false;
    if ((perms & kWrite) && acl_add_perm(set, ACL_WRITE) != 0) return false;
    if ((perms & 1) && acl_add_perm(set, ACL_EXECUTE) != 0) return false;
    return acl_set_permset(entry, set) == 0;
  };
  bool ok = add(ACL_USER_OBJ, nullptr, static_cast<uint8_t>((rights.mode >> 6) & 7)) &&
            add(ACL_GROUP_OBJ, nullptr, rights.owningGroup) &&
            add(ACL_MASK, nullptr, static_cast<uint8_t>((rights.mode >> 3) & 7)) &&
            add(ACL_OTHER, nullptr, static_cast<uint8_t>(rights.mode & 7));
  for (const FileRights::Named& n : rights.named)
    ok = ok && add(n.group ? ACL_GROUP : ACL_USER, &n.id, n.perms);
  return ok ? std::move(acl) : nullptr;
}

// The user's entry in the user database: false when it has none.
bool UserEntry(uid_t uid, passwd& entry, std::vector<char>& buffer) {
  passwd* found = nullptr;
  buffer.resize(16384);
  return ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
}

// True when the user `uid` is a member of the group `gid`, as the user and
// group databases have it (its primary group or one it is listed in).
bool LooksUpInGroup(uid_t uid, gid_t gid) {
  passwd entry{};
  std::vector<char> buffer;
  if (!UserEntry(uid, entry, buffer)) return false;
  if (entry.pw_gid == gid) return true;
  int count = 64;
  std::vector<gid_t> groups;
  do {
    groups.resize(static_cast<size_t>(count) + 1);
    count = static_cast<int>(groups.size());
  } while (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0 &&
           static_cast<size_t>(count) >= groups.size());
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The same, answered once per user and group for the process: the check
// on a log's descriptor asks it while SQLite holds a lock of the whole
// process (it opens the index under one), and the user and group
// databases may lie behind a network service.
bool InGroup(uid_t uid, gid_t gid) {
  struct Answers {
    std::mutex mutex;
    std::map<std::pair<uid_t, gid_t>, bool> known;
  };
  static Answers* const answers = new Answers;  // asked until the process ends
  {
    const std::lock_guard<std::mutex> lock(answers->mutex);
    if (const auto it = answers->known.find({uid, gid}); it != answers->known.end()) return it->second;
  }
  const bool member = LooksUpInGroup(uid, gid);
  const std::lock_guard<std::mutex> lock(answers->mutex);
  answers->known.emplace(std::pair{uid, gid}, member);
  return member;
}

}  // namespace

std::optional<std::string> UserName(uint32_t uid) {
  passwd entry{};
  std::vector<char> buffer;
  if (UserEntry(uid, entry, buffer)) return entry.pw_name;
  return std::nullopt;
}

std::optional<std::string> GroupName(uint32_t gid) {
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return entry.gr_name;
  return std::nullopt;
}

namespace {

// The entry of `file` for the named user or group `id`, if it has one.
const FileRights::Named* NamedEntry(const FileRights& file, bool group, uint32_t id) {
  for (const FileRights::Named& n : file.named)
    if (n.group == group && n.id == id) return &n;
  return nullptr;
}

// Whether the kernel reads the ACL of `file` at all: only where the mode
// has group bits, which with an ACL are its mask. Under a mask that grants
// nothing the kernel goes by the mode alone, as for a file without an ACL,
// and the named entries count for nothing.
bool AclCounts(const FileRights& file) { return file.hasAcl && (file.mode & 0070) != 0; }

// The bits of `perms` (r=4, w=2, x=1) grant all of `want`.
bool Grants(uint32_t perms, uint8_t want) { return (perms & want) == want; }

// The owning group's entry as it counts: limited by the mask with an ACL;
// without one, the mode's group bits.
bool OwningGroupGrants(const FileRights& file, uint8_t want) {
  return Grants(file.mode >> 3, want) && (!file.hasAcl || Grants(file.owningGroup, want));
}

bool NamedGrants(const FileRights& file, const FileRights::Named* entry, uint8_t want) {
  return entry && Grants(entry->perms, want) && Grants(file.mode >> 3, want);
}

// May `who` open `file` for all of `want`, as the kernel decides: one
// entry must grant all of it, an owner's, a named user's, or one of the
// groups' (each limited by the mask); two groups' entries that grant a
// part each grant nothing.
bool MayOpen(const FileRights& file, const Writer& who, uint8_t want) {
  if (who.uid == 0) return true;
  if (who.uid == file.uid) return Grants(file.mode >> 6, want);
  // Without an ACL that the kernel reads: the group's bits for a member of
  // the file's group, the others' for everyone else.
  if (!AclCounts(file)) return Grants(who.inGroup(file.gid) ? file.mode >> 3 : file.mode, want);
  if (const FileRights::Named* user = NamedEntry(file, false, who.uid)) return NamedGrants(file, user, want);
  bool inAGroup = false;
  if (who.inGroup(file.gid)) {
    if (OwningGroupGrants(file, want)) return true;
    inAGroup = true;
  }
  for (const FileRights::Named& n : file.named) {
    if (!n.group || !who.inGroup(n.id)) continue;
    if (NamedGrants(file, &n, want)) return true;
    inAGroup = true;
  }
  // A group's entry that does not grant it keeps its members out, whatever
  // the others' entry says.
  if (inAGroup) return false;
  return Grants(file.mode, want);
}

}  // namespace

FileRights RightsOfMode(const struct stat& st) {
  return FileRights{static_cast<uint32_t>(st.st_uid), static_cast<uint32_t>(st.st_gid),
                    static_cast<uint32_t>(st.st_mode & 07777)};
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::optional<FileRights> RightsOf(int fd, const struct stat& st) {
  const FileRights mode = RightsOfMode(st);
  Acl acl(acl_get_fd(fd));
  if (!acl && errno == EBADF) acl.reset(acl_get_file(DescriptorPath(fd).c_str(), ACL_TYPE_ACCESS));
  if (!acl) {
    if (NoAcls(errno)) return mode;
    return std::nullopt;
  }
  const int error = errno;
  std::optional<FileRights> rights = WithAcl(mode, acl.get());
  if (!rights) errno = error ? error : EINVAL;
  return rights;
}

std::optional<FileRights> RightsAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const FileRights mode = RightsOfMode(st);
  const Acl acl(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
  if (!acl) {
    if (NoAcls(errno)) return mode;
    return std::nullopt;
  }
  return WithAcl(mode, acl.get());
}

Writer ThisProcess() {
  // The kernel's own list, not the group database's: a process may hold a
  // group that the databases do not list for its user, and lack one that
  // they do.
  const gid_t primary = ::getegid();
  std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  return Writer{static_cast<uint32_t>(::geteuid()), [primary, groups = std::move(groups)](uint32_t gid) {
                  return gid == primary || std::find(groups.begin(), groups.end(), gid) != groups.end();
                }};
}

Writer OtherUser(uint32_t uid) {
  return Writer{uid, [uid](uint32_t gid) { return InGroup(uid, gid); }};
}

Writer WriterOf(uint32_t uid) { return uid == ::geteuid() ? ThisProcess() : OtherUser(uid); }

bool MayWrite(const FileRights& file, const Writer& who) { return MayOpen(file, who, kWrite); }

bool MayReadAndWrite(const FileRights& file, const Writer& who) { return MayOpen(file, who, kRead | kWrite); }

bool LetsOthersWrite(const FileRights& log, const FileRights& db, const WriterLookup& lookup) {
  const auto gains = [&](const Writer& who) { return MayWrite(log, who) && !MayWrite(db, who); };
  // The users either file names, each with its own groups.
  std::vector<uint32_t> named{log.uid, db.uid};
  std::vector<uint32_t> groups{log.gid, db.gid};
  for (const FileRights* file : {&log, &db})
    for (const FileRights::Named& n : file->named) (n.group ? groups : named).push_back(n.id);
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  for (const uint32_t uid : named)
    if (uid != 0 && uid != db.uid && gains(lookup(uid))) return true;
  // Any other user, in any set of those groups (a group that neither file
  // names changes nothing). Whether a user may write a file goes by "it is
  // in a group that writes" and "it is in a group of the file's, and in
  // none that writes": a user in a set of groups that gains keeps gaining
  // with one group that writes the log (where the log lets it write by a
  // group) and one group of the database's (where it must not fall back
  // to the database's others), so sets of at most two groups tell.
  uint32_t other = ~uint32_t{1};
  while (std::binary_search(named.begin(), named.end(), other)) --other;
  const size_t none = groups.size();
  for (size_t i = 0; i <= none; ++i)
    for (size_t j = i; j <= none; ++j) {
      const Writer who{other, [&](uint32_t gid) {
                         return (i < none && gid == groups[i]) || (j < none && gid == groups[j]);
                       }};
      if (gains(who)) return true;
    }
  return false;
}

bool MayRemove(const FileRights& folder, uint32_t fileOwner, const Writer& who) {
  if (!MayWrite(folder, who)) return false;
  const bool sticky = (folder.mode & S_ISVTX) != 0;
  return !sticky || who.uid == 0 || who.uid == fileOwner || who.uid == folder.uid;
}

std::string RightsText(const FileRights& rights) {
  const auto perms = [](uint32_t bits) {
    return std::string{(bits & 4) ? 'r' : '-', (bits & 2) ? 'w' : '-', (bits & 1) ? 'x' : '-'};
  };
  if (!rights.hasAcl) return perms(rights.mode >> 6) + perms(rights.mode >> 3) + perms(rights.mode);
  std::string text = "user::" + perms(rights.mode >> 6);
  for (const FileRights::Named& n : rights.named)
    if (!n.group) text += ",user:" + UserName(n.id).value_or(std::to_string(n.id)) + ":" + perms(n.perms);
  text += ",group::" + perms(rights.owningGroup);
  for (const FileRights::Named& n : rights.named)
    if (n.group) text += ",group:" + GroupName(n.id).value_or(std::to_string(n.id)) + ":" + perms(n.perms);
  return text + ",mask::" + perms(rights.mode >> 3) + ",other::" + perms(rights.mode);
}

FileRights RightsBeside(const FileRights& db, uint32_t uid, uint32_t gid) {
  // The log's owner reads and writes it: the user whose command made it
  // (a writer of the database), or the database's owner (root's log files
  // go to that owner, who may give themself the right at any time).
  constexpr uint8_t kOwnerReadsAndWrites = kRead | kWrite;
  FileRights log = db;
  log.mode = (db.mode & 0777) | (uint32_t{kOwnerReadsAndWrites} << 6);
  if (uid == db.uid && gid == db.gid) return log;
  // The database's entries as the kernel reads them: under a mask that
  // grants nothing, none but the mode's.
  const FileRights read = AclCounts(db) ? db : FileRights{db.uid, db.gid, db.mode};
  const auto mask = static_cast<uint8_t>((read.mode >> 3) & 7);
  const auto ownerPerms = static_cast<uint8_t>((read.mode >> 6) & 7);
  const uint8_t groupPerms = read.hasAcl ? static_cast<uint8_t>(read.owningGroup & mask) : mask;
  auto userObj = static_cast<uint8_t>(ownerPerms | kOwnerReadsAndWrites);
  uint8_t groupObj = groupPerms;
  std::vector<FileRights::Named> named;
  if (uid != db.uid)
    if (const FileRights::Named* n = NamedEntry(read, false, uid)) userObj = static_cast<uint8_t>((n->perms & mask) | kOwnerReadsAndWrites);
  if (gid != db.gid) {
    const FileRights::Named* n = NamedEntry(read, true, gid);
    groupObj = n ? static_cast<uint8_t>(n->perms & mask) : 0;
    named.push_back({true, db.gid, groupPerms});
  }
  for (const FileRights::Named& n : read.named)
    if (n.group ? n.id != gid : n.id != uid) named.push_back({n.group, n.id, static_cast<uint8_t>(n.perms & mask)});
  const auto build = [&] {
    log.uid = uid;
    log.gid = gid;
    log.named = named;
    std::sort(log.named.begin(), log.named.end());
    uint8_t groupClass = groupObj;
    for (const FileRights::Named& n : named) groupClass |= n.perms;
    log.hasAcl = !named.empty();
    // The kernel reads the log's entries only under a mask with a bit in
    // it: where none of them grants anything, r-- lets it read them (a
    // group's entry of --- then keeps its members out) and grants nothing.
    if (log.hasAcl && groupClass == 0) groupClass = 4;
    log.owningGroup = log.hasAcl ? groupObj : 0;
    log.mode = (uint32_t{userObj} << 6) | (uint32_t{log.hasAcl ? groupClass : groupObj} << 3) | (db.mode & 7);
  };
  build();
  // The database's owner, where none of the log's entries lets them write.
  if (uid != db.uid && db.uid != 0 && (ownerPerms & kWrite) != 0 && !MayWrite(log, OtherUser(db.uid))) {
    named.push_back({false, db.uid, ownerPerms});
    build();
  }
  return log;
}

// A descriptor opened with O_PATH takes no call that changes its file:
// those go through its name in /proc, which leads to the same file.
bool SetRights(int fd, const FileRights& now, const FileRights& want) {
  if (now.hasAcl || want.hasAcl) {
    const Acl acl = want.hasAcl ? AclOf(want) : Acl(acl_from_mode(static_cast<mode_t>(want.mode & 0777)));
    if (!acl) return false;
    if (acl_set_fd(fd, acl.get()) == 0) return true;
    if (errno == EBADF && acl_set_file(DescriptorPath(fd).c_str(), ACL_TYPE_ACCESS, acl.get()) == 0) return true;
    if (!NoAcls(errno) || want.hasAcl) return false;
  }
  const auto mode = static_cast<mode_t>(want.mode & 0777);
  if (::fchmod(fd, mode) == 0) return true;
  return errno == EBADF && ::chmod(DescriptorPath(fd).c_str(), mode) == 0;
}

bool SetOwner(int fd, uint32_t uid, uint32_t gid) {
  return ::fchownat(fd, "", static_cast<uid_t>(uid), static_cast<gid_t>(gid), AT_EMPTY_PATH) == 0;
}

}  // namespace host::sqlite
