/*
 * Reads a kelhost command line into Arguments, checks YYYY-MM-DD dates and applies --user,
 * --address and --today to an open host. A command first calls ParseArguments, then opens the
 * database, then calls ApplyRunOptions. ApplyRunOptions changes today's date only after the user
 * and the address were accepted.
 */
#include "kelhost/arguments.h"

#include "host/sqlite/errors.h"
#include "host/sqlite/files/steps.h"
#include "kelhost/command.h"
#include "kelhost/host_call.h"
#include "platform/error.h"

namespace kelhost {

// Stops at the first problem, so `out` may already be partly filled when a message is returned.
std::string ParseArguments(const std::vector<std::string>& args, std::initializer_list<const char*> valued,
                           std::initializer_list<const char*> flags, Arguments& out) {
  const auto among = [](const std::string& a, std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (a == n) return true;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument also counts as the database; a lone "-" goes on as an option.
    if (a.empty() || a[0] != '-') {
      if (!out.database.empty()) return "more than one database given";
      out.database = a;
      continue;
    }
    // Checked before the kind of option, so a repeated flag and a repeated valued option are both
    // refused.
    if (out.Has(a)) return a + " is given twice";
    if (among(a, flags)) {
      out.flags.insert(a);
      continue;
    }
    if (!among(a, valued)) return "unknown option " + a;
    // The next argument is taken as the value even when it starts with '-', e.g. "--user --today"
    // gives user "--today".
    if (i + 1 >= args.size()) return a + " needs a value";
    out.values[a] = args[++i];
  }
  if (out.database.empty()) return "no database given";
  return "";
}

std::optional<rt::Date> ParseIsoDate(const std::string& s) {
  auto digits = [&s](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  // The shape is checked first, so std::stoi below only ever sees digits.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(0, 4) || !digits(5, 2) || !digits(8, 2))
    return std::nullopt;
  const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  try {
    const rt::Date date = rt::DateSerial(y, m, d);
    // Any date that DateSerial turns into another day or month, as it may for 2023-02-31, is
    // refused.
    if (rt::Day(date) != d || rt::Month(date) != m) return std::nullopt;
    return date;
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

int ApplyRunOptions(host::sqlite::StandIn& host, const Arguments& args, const std::string& command) {
  std::optional<rt::Date> today;
  if (args.Has("--today")) {
    today = ParseIsoDate(args.Value("--today"));
    if (!today) {
      PrintError(command + ": --today " + args.Value("--today") + " is not a date YYYY-MM-DD");
      return kExitUsage;
    }
  }
  host::sqlite::ReachStep(kStepRunOptions);
  // The user and the address are read in the database, where the host may
  // meet a file that it refuses as any read does.
  std::string unknown;
  // A problem is only recorded inside the call; a refusal of the reads is returned first.
  const int refused = RunUnlessRefused([&] {
    if (args.Has("--user")) {
      try {
        host.SetCurrentUser(args.Value("--user"), false);
      } catch (const rt::Error& e) {
        // Only an unknown user becomes a usage message; every other error goes on to
        // RunUnlessRefused.
        if (e.number() != host::sqlite::hosterr::UnknownUser) throw;
        unknown = "unknown user " + args.Value("--user");
        return;
      }
    }
    if (args.Has("--address") && !host.SetCurrentAddress(args.Value("--address"), false))
      unknown = "no address with the ID \"" + args.Value("--address") + "\"";
  });
  if (refused != kExitOk) return refused;
  if (!unknown.empty()) {
    PrintError(command + ": " + unknown);
    return kExitUsage;
  }
  // Set last, so a refused read or an unknown user or address leaves today's date unchanged.
  if (today) rt::SetToday(*today);
  return kExitOk;
}

}  // namespace kelhost
