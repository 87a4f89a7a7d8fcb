// Who may write a file, answered as the kernel answers it: the file's
// owner, group and mode, its access list (ACL) where it has one, and the
// groups of the one who asks. Every part that asks who may write a
// database asks here: the look at the files beside a database before it
// is opened (log_files.h), the check on the descriptor SQLite opens them
// through (log_open.h), and whether this process may write a database
// (write_access.h).
//
// The kernel's order (Linux's permission check):
//   - root may write;
//   - the file's owner, by the owner's entry (the mode's owner bits);
//   - the ACL, where the file has one and the mode has group bits (with
//     an ACL the mode's group bits are its mask): a user named in it by
//     that entry, limited by the mask; otherwise, where the user is in the
//     file's group or in any group named in it, it may write where any of
//     those entries, limited by the mask, lets it, and may not where none
//     does; otherwise the others' entry;
//   - without an ACL the kernel reads, the mode alone: its group bits for
//     a member of the file's group, the others' for everyone else. So a
//     mask that grants nothing (---) keeps the kernel from reading the
//     ACL at all: a user or group it names goes by the mode, whatever its
//     entry says, and the file's group by the mode's group bits, none.
// Where the file system has no ACLs the mode alone answers as well.
//
// The groups of the one who asks: this process's own credentials (its
// effective user and group and its supplementary groups) for this
// process's effective user; for any other user, the user and group
// databases.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host::sqlite {

// A file's owner, group and permission bits, and the named entries of its
// access ACL.
struct FileRights {
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint32_t mode = 0;  // the permission bits (07777); with an ACL the group bits are its mask
  // An entry of the ACL that names a user or a group other than the
  // file's owner and group; perms are the bits r=4, w=2, x=1.
  struct Named {
    bool group = false;
    uint32_t id = 0;
    uint8_t perms = 0;
    auto operator<=>(const Named&) const = default;
  };
  bool hasAcl = false;         // an ACL beyond what the mode says
  uint8_t owningGroup = 0;     // with an ACL: the owning group's entry (unmasked)
  std::vector<Named> named{};  // with an ACL: sorted, users first

  bool operator==(const FileRights&) const = default;
};

// The rights of a file as stat gave them, without an ACL.
FileRights RightsOfMode(const struct stat& st);

// The name in /proc of the descriptor `fd`: it leads to the file the
// descriptor holds, whatever lies at the file's own name now, and an open
// of it checks the file's rights as any open does.
std::string DescriptorPath(int fd);

// The rights of the file open as `fd` (fstat gave `st`), its ACL read on
// the descriptor (also one opened with O_PATH, which needs no right to the
// file). Where the file system keeps no ACLs, the mode's. Nullopt, errno
// set, where the ACL could not be read.
std::optional<FileRights> RightsOf(int fd, const struct stat& st);

// The same for the file at `path` (links followed): for an answer that
// decides nothing a look at a name could be tricked into, such as which
// connection to open (the kernel refuses a write it does not allow
// whatever the answer was). Nullopt, errno set, where it cannot be looked at.
std::optional<FileRights> RightsAt(const std::string& path);

// The one who asks: a user and the groups it is in.
struct Writer {
  uint32_t uid = 0;
  std::function<bool(uint32_t gid)> inGroup;
};

// This process: its effective user, and its effective and supplementary
// groups as the kernel holds them.
Writer ThisProcess();

// The user `uid` as the user and group databases have it: its primary
// group and the groups it is listed in (asked once per user and group
// for the process, and only where it matters).
Writer OtherUser(uint32_t uid);

// ThisProcess() for this process's effective user, else OtherUser(uid).
Writer WriterOf(uint32_t uid);

// May `who` write the file of `file`, as the kernel decides.
bool MayWrite(const FileRights& file, const Writer& who);

// May `who` open the file of `file` to read and write it, as the kernel
// decides: one entry must grant both (a user in a group whose entry lets
// it write and in another whose entry lets it read may open the file to
// do either, never both). SQLite opens a database it is to write so: a
// writer of a database is a user who may.
bool MayReadAndWrite(const FileRights& file, const Writer& who);

// How the groups of a user that a file names are found: WriterOf, or a
// world of the caller's own.
using WriterLookup = std::function<Writer(uint32_t uid)>;

// Does `log` let a user write it whom `db` does not let write `db`, both
// evaluated as the kernel evaluates them (MayWrite). Root and `db`'s
// owner (who may give themself the right at any time) are left out. Each
// user that either file names, as its owner or by an entry of its ACL, is
// asked with its own groups (`lookup`). Every other user may be in any
// set of groups: where it could be a member of a group that has an entry
// on either file, it goes by the groups' entries there, never by the
// others'. So a log with the database's rights is taken whoever owns it,
// and so is one whose entries name users who may write the database by
// other entries.
bool LetsOthersWrite(const FileRights& log, const FileRights& db, const WriterLookup& lookup = WriterOf);

// May `who` remove a file that `fileOwner` owns from the folder of
// `folder`, as the kernel decides: it must write the folder, and where
// the folder has the sticky bit (as /tmp has) be the file's owner, the
// folder's owner or root.
bool MayRemove(const FileRights& folder, uint32_t fileOwner, const Writer& who);

// The name of the user `uid`, or of the group `gid`, as the user and group
// databases have it; nullopt where they have none.
std::optional<std::string> UserName(uint32_t uid);
std::optional<std::string> GroupName(uint32_t gid);

// The rights as a person reads them: "rw-r--r--" (with the mode's other
// bits, as ls shows them), or with an ACL its entries as getfacl gives
// them, names for ids: "user::rw-,user:bob:rw-,group::r--,mask::rw-,other::r--".
std::string RightsText(const FileRights& rights);

// The rights a log file owned by `uid` in the group `gid` needs beside the
// database of `db`, so that everyone who may write the database may write
// it, and no one else: the database's own (its mode and ACL) where the log
// has the database's owner and group, except that the log's owner may
// always read and write it (it is the user whose command made it, a writer
// of the database, or the database's owner, to whom root's go). Otherwise the entries move: the
// log's owner takes its own entry of the database's (a named user's, or
// the owner's), the log's group its entry (a named group's, or none), the
// database's group becomes a named entry with what it may, and so does the
// database's owner where the log's other entries would keep them out; the
// named entries carry what the database's mask let them, and the log's
// mask has a bit in it wherever it has entries, so that the kernel reads
// them. Entries of the database that the kernel does not read (under a
// mask of ---) do not move. Where the log's owner and group cannot stand
// for the database's exactly (its group is one the database names no
// entry for), the members of the log's group are kept out: they may write
// no more than the database lets them, and may be let write less.
FileRights RightsBeside(const FileRights& db, uint32_t uid, uint32_t gid);

// Gives the file open as `fd` (O_PATH too), whose rights are `now`, the
// rights `want` (its mode and ACL; owner and group stay). False, errno
// set, where the kernel refused.
bool SetRights(int fd, const FileRights& now, const FileRights& want);

// Gives the file open as `fd` (O_PATH too) the owner `uid` and the group
// `gid` (-1 for either: it stays). False, errno set, where the kernel
// refused.
bool SetOwner(int fd, uint32_t uid, uint32_t gid);

}  // namespace host::sqlite
