// Random rights of a file, for the tests that ask who may write it: of the
// model of users and groups (write_rights_test.cpp) and of the kernel
// itself, with users and groups of the test's own
// (tools/kernel_write_rights_test.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "host/sqlite/files/write_rights.h"

namespace host_test {

// A file owned by root or by one of `users`, in one of `groups`, with any
// mode (0 to 0777); half of the files have an ACL that names some of
// `users` and `groups`, with its own owning group's entry. Where the
// kernel's order is easy to get wrong comes up often: a mode without group
// bits (with an ACL, a mask of ---, under which the kernel goes by the
// mode alone) and entries that grant nothing (a group's such entry keeps
// its members from the others' bits).
inline host::sqlite::FileRights RandomRights(std::mt19937& random, const std::vector<uint32_t>& users,
                                             const std::vector<uint32_t>& groups) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto perms = [&] { return static_cast<uint8_t>(pick(4) == 0 ? 0 : pick(8)); };
  host::sqlite::FileRights r{pick(6) == 0 ? 0 : users[pick(users.size())], groups[pick(groups.size())],
                             static_cast<uint32_t>(pick(01000))};
  if (pick(4) == 0) r.mode &= ~uint32_t{070};
  if (pick(2) == 0) return r;
  r.hasAcl = true;
  r.owningGroup = perms();
  for (const uint32_t user : users)
    if (pick(4) == 0) r.named.push_back({false, user, perms()});
  for (const uint32_t group : groups)
    if (pick(4) == 0) r.named.push_back({true, group, perms()});
  std::sort(r.named.begin(), r.named.end());
  return r;
}

}  // namespace host_test
