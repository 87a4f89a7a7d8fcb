/*
 * Opens the database file a command names, but only after probing the file and, for writing,
 * checking write access. Each refusal becomes one line, "kelhost: <command>: <path> <reason>", on
 * standard error, and gives kExitUsage. DescribeFile, DescribeStrayLog and Unwritable build the
 * reason that follows the path. Host refusals during the probe and the open go through
 * RunUnlessRefused, and OpenDatabase passes that status back through `status`. StoreNamedText
 * chains the argument checks, a ReadWrite open, the store and Close.
 */
#include "kelhost/database.h"

#include <cerrno>
#include <cstring>

#include "host/sqlite/files/write_access.h"
#include "kelhost/command.h"
#include "kelhost/host_call.h"

namespace kelhost {

// For command "setting" with readOnly "is read-only", EROFS gives "is read-only; setting writes to
// it". ENOENT gives only "does not exist", without the command. Any other errno is quoted through
// strerror inside "cannot be written (...)".
std::string Unwritable(const std::string& command, int error, const char* readOnly) {
  if (error == ENOENT) return "does not exist";
  const std::string reason =
      error == EACCES || error == EPERM || error == EROFS ? std::string(readOnly)
                                                          : std::string("cannot be written (") + std::strerror(error) + ")";
  return reason + "; " + command + " writes to it";
}

std::string DescribeStrayLog(const std::string& stray, const std::string& is, host::sqlite::LogRisk risk) {
  const std::string found = "has " + stray + " beside it, which " + is;
  // Lost has no case of its own here and takes the text at the end.
  switch (risk) {
    case host::sqlite::LogRisk::Lost:
      break;
    case host::sqlite::LogRisk::Applied:
      return found +
             "; SQLite would take it for the database's own log file and apply what it holds to the database, so "
             "kelhost leaves both alone";
    case host::sqlite::LogRisk::WriterKeptOut:
      return found +
             "; its rights lag behind the database's, and any command of the database's owner or of root gives the "
             "log files the database's rights, so kelhost leaves both alone until then";
    case host::sqlite::LogRisk::WriterKeptOutTillRoot:
      return found +
             "; its rights lag behind the database's, and any command of root gives the log files the database's "
             "rights, so kelhost leaves both alone until then";
    case host::sqlite::LogRisk::Replaceable:
      return found +
             "; kelhost replaces such a file with a fresh one at a command of a user who may write the database and "
             "remove the file, while no other process has the database open, so it leaves both alone until then";
    case host::sqlite::LogRisk::JournalInTheWay:
      return found +
             "; SQLite writes each transaction into that journal and removes it as the transaction ends, which this "
             "user may not do in that folder, so kelhost leaves both alone";
    case host::sqlite::LogRisk::JournalStays:
      return found +
             "; SQLite rolls such a journal back into the database and then removes it, which this user may not do "
             "in that folder, so kelhost leaves both alone";
  }
  // Reached for Lost and for any risk value outside the listed cases.
  return found +
         "; SQLite would take it for the database's log and delete or overwrite it on opening the database, so "
         "kelhost leaves both alone";
}

std::string DescribeFile(const host::sqlite::FileProbe& probe) {
  using host::sqlite::FileKind;
  switch (probe.kind) {
    case FileKind::Own:
    case FileKind::Unmarked:
      return "is a kelhost database";
    case FileKind::Missing:
      return "does not exist";
    case FileKind::NotAFile:
      return "is a folder or another special file, not a kelhost database";
    case FileKind::Link:
      return "is a symbolic link; kelhost takes only the database file itself";
    case FileKind::Unreadable:
      return "cannot be read";
    case FileKind::Empty:
      return "is an empty file, not a kelhost database";
    case FileKind::NotSqlite:
      return "is not a kelhost database (not an SQLite database, or a damaged one)";
    case FileKind::Foreign:
      return "is another program's SQLite database, not a kelhost database";
    case FileKind::StrayLog:
      return DescribeStrayLog(probe.stray, probe.strayIs, probe.strayRisk);
    case FileKind::UnreadableIndex:
      // Here `stray` names the index file, and `strayIs` gives the reason shown in parentheses.
      return "has its log's index " + probe.stray + " beside it, which this user may not read (" + probe.strayIs +
             "); SQLite reads a database in WAL mode only through that index";
    case FileKind::Newer:
      // With schemaVersion 5 and kSchemaVersion 3, this gives "... newer schema version 5 (this
      // kelhost knows version 3)".
      return "is a kelhost database of the newer schema version " + std::to_string(probe.schemaVersion) +
             " (this kelhost knows version " + std::to_string(host::sqlite::kSchemaVersion) + ")";
  }
  // Reached only for a kind outside the listed cases.
  return "is not a kelhost database";
}

std::shared_ptr<host::sqlite::StandIn> OpenDatabase(const std::string& command, const std::string& path,
                                                    host::sqlite::OpenMode mode, int& status) {
  // The probe is read only after ProbeFile has filled it without a refusal; when a refusal comes,
  // the function returns first.
  host::sqlite::FileProbe probe{host::sqlite::FileKind::Missing};
  status = RunUnlessRefused([&] { probe = host::sqlite::ProbeFile(path); });
  if (status != kExitOk) return nullptr;
  // Set before the checks, so every early return below leaves kExitUsage; the open at the end
  // overwrites it with its own status.
  status = kExitUsage;
  if (!host::sqlite::IsHostDatabase(probe.kind)) {
    PrintError(command + ": " + path + " " + DescribeFile(probe));
    return nullptr;
  }
  if (mode == host::sqlite::OpenMode::ReadWrite) {
    // The file may have gone since the probe (a concurrent demo replaces
    // it): each refusal names its real reason.
    const host::sqlite::WriteAccess access = host::sqlite::CheckWriteAccess(path);
    if (!access.granted()) {
      // Picks the phrase that Unwritable puts before "; <command> writes to it": the file's own
      // rights, or its folder's.
      const bool file = access.refused == host::sqlite::WriteAccess::File;
      PrintError(command + ": " + path + " " +
                 Unwritable(command, access.error, file ? "is read-only" : "lies in a read-only folder"));
      return nullptr;
    }
  }
  std::shared_ptr<host::sqlite::StandIn> host;
  // When Open is refused, `host` stays null and `status` holds the refusal's status, so callers
  // test the pointer and return `status`.
  status = RunUnlessRefused([&] { host = host::sqlite::StandIn::Open(path, mode); });
  return host;
}

int StoreNamedText(const std::string& command, const std::vector<std::string>& args, NamedTextStore store) {
  // The checks run in order. Four arguments give "expects DB NAME VALUE", {"", "n", "v"} gives "no
  // database given", and {"a.db", "", "v"} gives "the name is empty". An empty VALUE is accepted.
  if (args.size() != 3 || args[0].empty() || args[1].empty())
    return UsageError(command, args.size() != 3 ? "expects DB NAME VALUE"
                               : args[0].empty() ? "no database given"
                                                 : "the name is empty");
  int status = kExitOk;
  std::shared_ptr<host::sqlite::StandIn> host =
      OpenDatabase(command, args[0], host::sqlite::OpenMode::ReadWrite, status);
  // `status` is kExitUsage or the status RunUnlessRefused gave for the refused probe or open.
  if (!host) return status;
  // Close runs inside the same guard as the store, so a refusal raised while closing gets the same
  // message and status as one raised by the store.
  return RunUnlessRefused([&] {
    store(*host, args[1], args[2]);
    host->Close();
  });
}

}  // namespace kelhost
