// Who may write a file, by owner, group, mode and access list, as the
// kernel answers it; and which rights of a log file let someone write it
// who may not write its database. Pure functions of the rights: the ACLs
// of real files, and the process's own groups, are tried through kelhost
// (tests/tools/kelhost_access_lists_test.cpp), and the answers against the
// kernel's own (tests/tools/kernel_write_rights_test.cpp).
#include "host/sqlite/files/write_rights.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "host/random_rights.h"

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

// Under a mask that grants nothing the kernel reads no ACL: the users and
// groups it names go by the mode, the file's group by the group bits.
TEST(HostWriteRights, UnderAMaskThatGrantsNothingTheModeAloneAnswers) {
  const FileRights db = Rights(0606, {User(kBob, 4), Group(kGroupH, 4)}, 4);
  EXPECT_TRUE(MayWrite(db, In(kBob)));
  EXPECT_TRUE(MayWrite(db, In(kCarl, {kGroupH})));
  EXPECT_FALSE(MayWrite(db, In(kEve, {kGroupG})));
  EXPECT_FALSE(MayWrite(db, In(kCarl, {kGroupG, kGroupH})));
  // One bit in the mask, and the entries count again.
  EXPECT_FALSE(MayWrite(Rights(0646, {User(kBob, 4), Group(kGroupH, 4)}, 4), In(kBob)));
  EXPECT_FALSE(MayWrite(Rights(0616, {User(kBob, 4), Group(kGroupH, 4)}, 4), In(kCarl, {kGroupH})));

  // bob, whom the others' bits let write the database, keeps his log in a
  // group of his own: the database's group is kept out by an entry the
  // kernel reads, and entries the database's mask left unread do not move.
  const auto world = [](uint32_t uid) { return In(uid, uid == kBob ? std::set<uint32_t>{300} : std::set<uint32_t>{}); };
  for (const FileRights& database : {Rights(0606), db}) {
    const FileRights log = host::sqlite::RightsBeside(database, kBob, 300);
    EXPECT_NE(log.mode & 070, 0u);
    EXPECT_FALSE(MayWrite(log, In(kEve, {kGroupG})));
    EXPECT_TRUE(MayWrite(log, In(kCarl, {kGroupH})));
    EXPECT_FALSE(LetsOthersWrite(log, database, world));
  }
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

// The users these tests name, in the groups they are in; any other user
// is in none.
host::sqlite::WriterLookup Users(std::map<uint32_t, std::set<uint32_t>> groups) {
  return [groups = std::move(groups)](uint32_t uid) {
    const auto it = groups.find(uid);
    return In(uid, it == groups.end() ? std::set<uint32_t>{} : it->second);
  };
}

TEST(HostWriteRights, ALogIsTakenOnlyWhereNoUserMayWriteItWhoMayNotWriteTheDatabase) {
  const auto world = Users({{kEve, {kGroupG}}, {kCarl, {kGroupH}}});
  const auto others = [&](const FileRights& log, const FileRights& db) { return LetsOthersWrite(log, db, world); };
  const FileRights db = Rights(0664, {User(kBob, 6), Group(kGroupH, 6)}, 4);
  // The database's own rights, as kelhost gives them to a log.
  EXPECT_FALSE(others(db, db));
  EXPECT_FALSE(others(Rights(0644), db));
  // The owning group G may not write the database (r--), so no log may let it.
  EXPECT_TRUE(others(Rights(0664), db));
  EXPECT_TRUE(others(Rights(0664, {}, 6), db));
  EXPECT_FALSE(others(Rights(0664, {}, 4), db)) << "a mask of rw over an r-- entry lets no one write";
  EXPECT_TRUE(others(Rights(0664, {Group(kGroupG, 6)}, 4), db));
  // Named users: bob may write the database, and so may carl through H.
  EXPECT_FALSE(others(Rights(0664, {User(kBob, 6), Group(kGroupH, 6)}, 4), db));
  EXPECT_FALSE(others(Rights(0664, {User(kCarl, 6)}, 4), db)) << "carl writes the database through H";
  EXPECT_TRUE(others(Rights(0664, {User(kEve, 6)}, 4), db)) << "eve, in G, may not";
  EXPECT_FALSE(others(Rights(0644, {User(kEve, 6)}, 4), db)) << "its mask keeps eve out";
  EXPECT_FALSE(others(Rights(0664, {User(kOwner, 6)}, 4), db)) << "the database's owner";
  EXPECT_TRUE(others(Rights(0646), db)) << "a user in no group of either";
  EXPECT_FALSE(others(Rights(0666, {User(kCarl, 6)}, 6), Rights(0666)));

  // The database's owner takes a member's write away by a named entry: the
  // log that the group may write lets her write it still.
  const FileRights eveReads = Rights(0664, {User(kEve, 4)}, 6);
  EXPECT_TRUE(others(Rights(0664), eveReads));
  EXPECT_FALSE(others(eveReads, eveReads));
  // The others may write the database, the group only read it: a member
  // of G goes by the group's entry.
  EXPECT_TRUE(others(Rights(0666), Rights(0646)));
  EXPECT_FALSE(others(Rights(0646), Rights(0646)));
  // A group that no file names lets a user write nothing more: H has an
  // entry on the log only, and a member of H goes by it on the log and by
  // the others' entry on the database.
  EXPECT_TRUE(others(Rights(0664, {Group(kGroupH, 6)}, 4), Rights(0644)));
  EXPECT_FALSE(others(Rights(0664, {Group(kGroupH, 6)}, 4), Rights(0666)));
  // A log that names eve, who may write the database through G, is taken.
  EXPECT_FALSE(others(Rights(0664, {User(kEve, 6)}, 6), Rights(0664)));
}

// Who may remove a file: whoever may write the folder; in a folder with
// the sticky bit only the file's owner, the folder's owner and root.
TEST(HostWriteRights, InAFolderWithTheStickyBitOnlyOwnersAndRootRemoveFiles) {
  const FileRights shared = Rights(01777), plain = Rights(0777);
  EXPECT_TRUE(host::sqlite::MayRemove(plain, kEve, In(kBob)));
  EXPECT_FALSE(host::sqlite::MayRemove(shared, kEve, In(kBob)));
  EXPECT_TRUE(host::sqlite::MayRemove(shared, kEve, In(kEve)));
  EXPECT_TRUE(host::sqlite::MayRemove(shared, kEve, In(kOwner)));
  EXPECT_TRUE(host::sqlite::MayRemove(shared, kEve, In(0)));
  EXPECT_FALSE(host::sqlite::MayRemove(Rights(0755), kBob, In(kBob))) << "a folder he may not write";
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

// A world of a few users, each in any set of a few groups, and many random
// pairs of rights on a database and a log: the judgement agrees with the
// kernel's rule asked for every user, in its own groups where either file
// names it, in every set of groups where none does. Every log with the
// database's rights is taken, and so is every log that RightsBeside gives
// a user who may write the database.
TEST(HostWriteRights, TheJudgementOfALogAgreesWithTheKernelsRuleForEveryUser) {
  // Ids no system has, so that RightsBeside's look at the owner finds none.
  constexpr uint32_t kUsers[] = {2000000001, 2000000002, 2000000003, 2000000004, 2000000005};
  constexpr uint32_t kStranger = 2000000099;  // named by no file
  constexpr uint32_t kGroups[] = {2000000101, 2000000102, 2000000103, 2000000104};
  constexpr size_t kGroupSets = size_t{1} << std::size(kGroups);
  const auto groupSet = [&](size_t bits) {
    std::set<uint32_t> set;
    for (size_t g = 0; g < std::size(kGroups); ++g)
      if (bits & (size_t{1} << g)) set.insert(kGroups[g]);
    return set;
  };
  const std::vector<uint32_t> users(std::begin(kUsers), std::end(kUsers));
  const std::vector<uint32_t> groups(std::begin(kGroups), std::end(kGroups));
  size_t taken = 0, refused = 0, besides = 0;
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int trial = 0; trial < 4000; ++trial) {
      std::map<uint32_t, std::set<uint32_t>> memberships;
      for (const uint32_t user : kUsers) memberships[user] = groupSet(pick(kGroupSets));
      const host::sqlite::WriterLookup world = Users(memberships);
      const auto randomRights = [&] { return RandomRights(random, users, groups); };
      const FileRights db = randomRights();
      FileRights log = randomRights();
      if (pick(3) == 0) {  // the database's rights, a little changed
        const FileRights other = log;
        log = db;
        switch (pick(4)) {
          case 0: log.mode ^= 1u << pick(9); break;
          case 1: log.gid = other.gid; break;
          case 2: log.uid = other.uid; break;
          default: if (!log.named.empty()) log.named[pick(log.named.size())].perms ^= 2;
        }
      }
      // The kernel's rule for every user but root and the database's owner.
      bool gains = false;
      std::vector<uint32_t> everyone = users;
      everyone.push_back(kStranger);
      for (const uint32_t user : everyone) {
        if (user == db.uid) continue;
        const auto namedBy = [&](const FileRights& f) {
          return f.uid == user || std::any_of(f.named.begin(), f.named.end(), [&](const FileRights::Named& n) {
                   return !n.group && n.id == user;
                 });
        };
        const bool named = namedBy(db) || namedBy(log);
        for (size_t bits = 0; bits < kGroupSets && !gains; ++bits) {
          const Writer who = named ? world(user) : In(user, groupSet(bits));
          gains = MayWrite(log, who) && !MayWrite(db, who);
          if (named) break;
        }
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
      ASSERT_EQ(LetsOthersWrite(log, db, world), gains);
      (gains ? refused : taken) += 1;
      ASSERT_FALSE(LetsOthersWrite(db, db, world));
      // RightsBeside for a writer of the database, in any group.
      const uint32_t maker = kUsers[pick(std::size(kUsers))];
      if (maker == db.uid || MayWrite(db, world(maker))) {
        const uint32_t group = kGroups[pick(std::size(kGroups))];
        ASSERT_FALSE(LetsOthersWrite(host::sqlite::RightsBeside(db, maker, group), db, world));
        ++besides;
      }
    }
  }
  // Both answers, many times, and RightsBeside's logs often enough.
  EXPECT_GT(taken, 1000u);
  EXPECT_GT(refused, 1000u);
  EXPECT_GT(besides, 1000u);
}

}  // namespace
}  // namespace host_test
