/*
 * Turns the host's own error numbers into German message texts and builds the messages of its
 * error classes from them. ErrorText tries OwnErrorText first and falls back to the run-time
 * description. Each constructor and RaiseHost start their message with ErrorText of their number,
 * then add ": " and details. The error classes also keep those details as fields, so callers can
 * read them without parsing the message.
 */
#include "host/sqlite/errors.h"

#include <utility>

#include "platform/error.h"

namespace host::sqlite {

// An empty result is the signal ErrorText uses to mean "not one of ours". No own text may
// therefore be empty, or that number would get the run-time text instead.
std::string OwnErrorText(int32_t number) {
  switch (number) {
    case hosterr::UnknownTable:
      return "Tabelle nicht vorhanden";
    case hosterr::UnknownField:
      return "Feld nicht vorhanden";
    case hosterr::UnknownIndex:
      return "Index nicht vorhanden";
    case hosterr::UnknownFormula:
      return "Unbekannte Formel";
    case hosterr::NoCurrentRecord:
      return "Kein aktueller Datensatz";
    case hosterr::NotConvertible:
      return "Wert passt nicht zum Feldtyp";
    case hosterr::TextTooLong:
      return "Text länger als das Feld";
    case hosterr::NoMasterRecord:
      return "Kein aktueller Datensatz in der übergeordneten Tabelle";
    case hosterr::NoIndexSelected:
      return "Kein Index ausgewählt";
    case hosterr::UnknownSetting:
      return "Einstellung nicht vorhanden";
    case hosterr::UnknownUser:
      return "Benutzer nicht vorhanden";
    case hosterr::Storage:
      return "Fehler beim Datenbankzugriff";
    case hosterr::InvalidArgument:
      return "Ungültiges Argument";
    case hosterr::Busy:
      return "Die Datenbank wird von einem anderen Prozess beschrieben";
    case hosterr::NotOwnDatabase:
      return "Die Datei ist keine Datenbank dieses Hosts";
    case hosterr::Damaged:
      return "Datenbank beschädigt";
    case hosterr::NeedsWrite:
      return "Die Datenbank kann ohne Schreibrecht nicht gelesen werden";
    case hosterr::Moved:
      return "Die Datenbankdatei wurde verschoben, während sie beschrieben wurde";
    case hosterr::ForeignLogFile:
      return "Neben der Datenbank liegt eine Datei, die SQLite für ihr Protokoll hielte";
    default:
      return "";
  }
}

std::string ErrorText(int32_t number) {
  std::string own = OwnErrorText(number);
  if (!own.empty()) return own;
  // Run-time numbers have their own texts; every other number gets the
  // generic text of an application-defined error.
  return rt::DescriptionOf(number);
}

namespace {

// The detail is the file, the fixed counter prefix and an ending chosen by the fault. For example,
// BelowHighest with found "3" and highest 7 ends "ist 3, kleiner als die höchste Datensatznummer
// 7". `found` is inserted exactly as given, and `highest` appears only for BelowHighest.
std::string CounterDetail(const std::string& file, CounterFault fault, const std::string& found, int64_t highest) {
  std::string text = file + ": Datensatzzähler LastOid in _kelhost_meta ";
  switch (fault) {
    case CounterFault::Missing:
      return text + "fehlt";
    case CounterFault::NotWhole:
      return text + "ist keine ganze Zahl: " + found;
    case CounterFault::BelowHighest:
      return text + "ist " + found + ", kleiner als die höchste Datensatznummer " + std::to_string(highest);
    case CounterFault::AtLargest:
      return text + "ist " + found + ", die größte mögliche Datensatznummer";
  }
  // Reached only for a value outside the four enumerators, since every case returns. The detail
  // then stops after the prefix.
  return text;
}

std::string NeedText(WriteNeeded need) {
  switch (need) {
    case WriteNeeded::LogIndex:
      return "Protokoll oder Protokollindex fehlt";
    case WriteNeeded::LogRecovery:
      return "Protokoll und Protokollindex müssen wiederhergestellt werden";
    case WriteNeeded::Rollback:
      return "unvollständige Transaktion im Journal";
  }
  // For a value outside the enumerators, the message built from this ends in ": ".
  return "";
}

}  // namespace

// The base class is initialised before the fields, so `file` and `found` are still intact when the
// message is built, and only afterwards moved into the fields.
DamagedCounter::DamagedCounter(std::string file, CounterFault fault, std::string found, int64_t highest)
    : rt::Error(hosterr::Damaged, kErrorSource,
                ErrorText(hosterr::Damaged) + ": " + CounterDetail(file, fault, found, highest)),
      file_(std::move(file)),
      fault_(fault),
      found_(std::move(found)),
      highest_(highest) {}

ReadNeedsWrite::ReadNeedsWrite(std::string file, WriteNeeded need)
    : rt::Error(hosterr::NeedsWrite, kErrorSource,
                ErrorText(hosterr::NeedsWrite) + ": " + file + ": " + NeedText(need)),
      file_(std::move(file)),
      need_(need) {}

// `committed` only picks the ending: whether the changes sit in the log under the old name, or
// nothing was written.
FileMoved::FileMoved(std::string file, bool committed)
    : rt::Error(hosterr::Moved, kErrorSource,
                ErrorText(hosterr::Moved) + ": " + file +
                    (committed ? ": die Änderungen stehen im Protokoll unter dem alten Namen"
                               : ": nichts wurde geschrieben")),
      file_(std::move(file)),
      committed_(committed) {}

// The message names only the log file. The database file, `what` and `risk` are kept as fields for
// callers and are not part of the text.
LogFileRefused::LogFileRefused(std::string file, std::string logFile, std::string what, LogRisk risk)
    : rt::Error(hosterr::ForeignLogFile, kErrorSource, ErrorText(hosterr::ForeignLogFile) + ": " + logFile),
      file_(std::move(file)),
      logFile_(std::move(logFile)),
      what_(std::move(what)),
      risk_(risk) {}

// With an empty detail the message is the number's text alone, with no trailing ": ".
void RaiseHost(int32_t number, const std::string& detail) {
  std::string text = ErrorText(number);
  if (!detail.empty()) text += ": " + detail;
  throw rt::Error(number, kErrorSource, text);
}

}  // namespace host::sqlite
