// Who may write a file, by owner, group, mode and access list, as the
// kernel answers it; and which rights of a log file let someone write it
// who may not write its database. Pure functions of the rights: the ACLs
// of real files, and the process's own groups, are tried through kelhost
// (tests/tools/kelhost_access_lists_test.cpp).
#include "host/sqlite/files/write_rights.h"

#include <gtest/gtest.h>

#include <set>

namespace host_test {
namespace {

using host::sqlite::FileRights;
using host::sqlite::LetsOthersWrite;
using host::sqlite::MayWrite;
using host::sqlite::Writer;

constexpr uint32_t kOwner = 1000, kEve = 1001, kBob = 1002, kCarl = 1003;
constexpr uint32_t kGroupG = 100, kGroupH = 200;

// A user in the groups `groups`.
Writer In(uint32_t uid, std::set<uint32_t> groups = {}) {
  return Writer{uid, [groups](uint32_t gid) { return groups.count(gid) != 0; }};
}

FileRights Rights(uint32_t mode, std::vector<FileRights::Named> named = {}, uint8_t owningGroup = 0) {
  FileRights r{kOwner, kGroupG, mode};
  r.hasAcl = !named.empty() || owningGroup != 0;
  r.owningGroup = owningGroup;
  r.named = std::move(named);
  return r;
}
FileRights::Named User(uint32_t uid, uint8_t perms) { return {false, uid, perms}; }
FileRights::Named Group(uint32_t gid, uint8_t perms) { return {true, gid, perms}; }

TEST(HostWriteRights, WithoutAnAclTheModeAnswersInTheKernelsOrder) {
  const FileRights groupWrites = Rights(0664);
  EXPECT_TRUE(MayWrite(groupWrites, In(kOwner)));
  EXPECT_TRUE(MayWrite(groupWrites, In(0)));
  EXPECT_TRUE(MayWrite(groupWrites, In(kEve, {kGroupG})));
  EXPECT_FALSE(MayWrite(groupWrites, In(kBob, {kGroupH})));
  // The owner goes by the owner's bits alone, a member by the group's.
  EXPECT_FALSE(MayWrite(Rights(0466), In(kOwner, {kGroupG})));
  EXPECT_FALSE(MayWrite(Rights(0646), In(kEve, {kGroupG})));
  EXPECT_TRUE(MayWrite(Rights(0646), In(kBob)));
}

// The database of "Why" item 1: root:G, 0644, and an entry letting bob
// write, which widens the mask (the mode's group bits) to rw.
TEST(HostWriteRights, AnAclsEntriesDecideAndTheMaskLimitsThem) {
  const FileRights db = Rights(0664, {User(kBob, 6)}, /*owningGroup=*/4);
  EXPECT_TRUE(MayWrite(db, In(kBob)));
  EXPECT_FALSE(MayWrite(db, In(kEve, {kGroupG}))) << "the owning group's entry is r--, whatever the mask";
  EXPECT_FALSE(MayWrite(db, In(kCarl)));
  // The mask limits a named entry: m::r-- grants bob nothing.
  EXPECT_FALSE(MayWrite(Rights(0644, {User(kBob, 6)}, 4), In(kBob)));
  // A named user's own entry holds even where a group of his would let him.
  EXPECT_FALSE(MayWrite(Rights(0664, {User(kBob, 4)}, 6), In(kBob, {kGroupG})));
}

TEST(HostWriteRights, AnyGroupEntryOfTheUsersLetsItWriteAndNoneLetsOthersInstead) {
  const FileRights db = Rights(0664, {Group(kGroupH, 6)}, 4);
  EXPECT_TRUE(MayWrite(db, In(kCarl, {kGroupH})));
  EXPECT_TRUE(MayWrite(db, In(kEve, {kGroupG, kGroupH})));
  EXPECT_FALSE(MayWrite(db, In(kEve, {kGroupG})));
  // A group entry that matches keeps the others' entry from counting.
  const FileRights othersWrite = Rights(0666, {Group(kGroupH, 4)}, 4);
  EXPECT_FALSE(MayWrite(othersWrite, In(kCarl, {kGroupH})));
  EXPECT_TRUE(MayWrite(othersWrite, In(kCarl)));
}

TEST(HostWriteRights, ALogsEntriesThatWriteNeedTheirLikeOnTheDatabase) {
  const FileRights db = Rights(0664, {User(kBob, 6), Group(kGroupH, 6)}, 4);
  // The database's own rights, as kelhost gives them to a log.
  EXPECT_FALSE(LetsOthersWrite(db, db));
  EXPECT_FALSE(LetsOthersWrite(Rights(0644), db));
  // The owning group G may not write the database (r--), so no log may let it.
  EXPECT_TRUE(LetsOthersWrite(Rights(0664), db));
  EXPECT_TRUE(LetsOthersWrite(Rights(0664, {}, 6), db));
  EXPECT_FALSE(LetsOthersWrite(Rights(0664, {}, 4), db)) << "a mask of rw over an r-- entry lets no one write";
  // Named entries: bob and H may write the database; carl may not.
  EXPECT_FALSE(LetsOthersWrite(Rights(0664, {User(kBob, 6), Group(kGroupH, 6)}, 4), db));
  EXPECT_TRUE(LetsOthersWrite(Rights(0664, {User(kCarl, 6)}, 4), db));
  EXPECT_FALSE(LetsOthersWrite(Rights(0644, {User(kCarl, 6)}, 4), db)) << "its mask keeps carl out";
  EXPECT_TRUE(LetsOthersWrite(Rights(0664, {Group(kGroupG, 6)}, 4), db));
  EXPECT_FALSE(LetsOthersWrite(Rights(0664, {User(kOwner, 6)}, 4), db)) << "the database's owner";
  // The others, and a database that everyone may write.
  EXPECT_TRUE(LetsOthersWrite(Rights(0646), db));
  EXPECT_FALSE(LetsOthersWrite(Rights(0666, {User(kCarl, 6)}, 6), Rights(0666)));
}

// A log file that a writer outside the database's group made (its group
// his own) lets write whom the database lets write, and no one else.
TEST(HostWriteRights, ALogInItsMakersGroupLetsWriteWhomTheDatabaseLets) {
  constexpr uint32_t kBobsGroup = 300, kOlga = 1004;
  FileRights db = Rights(0664, {User(kBob, 6), Group(kGroupH, 6)}, 6);
  db.uid = kOlga;
  const FileRights log = host::sqlite::RightsBeside(db, kBob, kBobsGroup);
  EXPECT_EQ(log.uid, kBob);
  EXPECT_EQ(log.gid, kBobsGroup);
  EXPECT_FALSE(LetsOthersWrite(log, db));
  const std::vector<Writer> users = {In(kOlga), In(kBob, {kBobsGroup}), In(kEve, {kGroupG}), In(kCarl, {kGroupH}),
                                     In(kCarl, {kBobsGroup}), In(kCarl)};
  for (size_t i = 0; i < users.size(); ++i)
    EXPECT_EQ(MayWrite(log, users[i]), MayWrite(db, users[i])) << "user " << i;
  // With the database's owner and group, the log has the database's rights.
  FileRights same = db;
  same.mode &= 0777;
  EXPECT_TRUE(host::sqlite::RightsBeside(db, kOlga, kGroupG) == same);
}

}  // namespace
}  // namespace host_test
