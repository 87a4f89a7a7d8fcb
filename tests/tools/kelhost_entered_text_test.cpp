// kelhost edit-type and new-contract: the text a script types or pastes
// is saved as the dialog's field takes it, within what the host field
// holds; a longer text ends the run before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/sqlite/stand_in.h"
#include "kelhost_run.h"
#include "platform/variant.h"

namespace kelhost_test {
namespace {

// One text field of a dialog: the script's lines before and after the
// line that enters the text, and where the text is stored.
struct Field {
  const char* before;
  const char* verb;  // type or paste
  const char* control;
  int size;  // characters the host field holds
  const char* after;
  const char* table;
  const char* field;
};

// The first lines of a new type with one position, up to the position
// dialog; and from the position dialog on, to the editor's save.
constexpr const char* kTypeStart =
    "type txtBezeichnung Lang\n"
    "untick chkVerlaengerbar\n"
    "paste txtDauer 3\n"
    "select cboArtikelGruppen Waren\n"
    "pick lvwArtikel Lizenz\n"
    "click cmdAddPos\n";
constexpr const char* kTypeEnd = "type txtAnzahl 4\nclick cmdOk\nclick cmdSave\n";
// The sample maintenance type, adjusted for the contract: its position
// dialog is open.
constexpr const char* kAdjustedPosition =
    "pick lvwBezeichnung Wartung jährlich\nclick cmdDetails\npick lvwPositionen #1\nclick cmdEditPos\n";

class KelhostCliEnteredText : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("host.db");
    ASSERT_EQ(RunKelhost(dir_, {"init", db_, "--sample"}).status, 0);
  }

  // Runs `command` ("edit-type" for a new type, or "new-contract") with
  // `script`.
  Result Run(const std::string& command, const std::string& script) {
    const std::string path = dir_.File("s.txt");
    WriteFile(path, script);
    std::vector<std::string> args = {command, db_, "--today", "2027-01-10", "--script", path};
    if (command == "edit-type") args.insert(args.begin() + 2, "--new");
    return RunKelhost(dir_, args);
  }

  std::vector<host::sqlite::Row> Rows(const std::string& table) {
    return host::sqlite::StandIn::Open(db_, host::sqlite::OpenMode::ReadOnly)->Rows(table);
  }
  std::string LastValue(const std::string& table, const std::string& field) {
    const std::vector<host::sqlite::Row> rows = Rows(table);
    return rows.empty() ? std::string("<none>") : rt::CStr(rows.back()[field]);
  }

  // For each field: a text of exactly its size (an emoji and umlauts, so
  // that characters count, not bytes) is saved whole; one character more
  // ends the run with exit status 2 at that line, naming the field and
  // its size, and writes nothing.
  void CheckLengths(const std::string& command, const std::vector<Field>& fields) {
    const std::string written = command == "edit-type" ? "kt_Vertragsdefinitionen" : "kt_Vertraege";
    for (const Field& f : fields) {
      SCOPED_TRACE(f.control);
      std::string fits = "😀";
      for (int i = 1; i < f.size; ++i) fits += "ä";
      const auto line = [&](const std::string& text) {
        return std::string(f.before) + f.verb + " " + f.control + " " + text + "\n" + f.after;
      };
      Result r = Run(command, line(fits));
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(LastValue(f.table, f.field), fits);

      const size_t records = Rows(written).size();
      r = Run(command, line(fits + "x"));
      EXPECT_EQ(r.status, 2);
      const std::string_view before = f.before;
      const auto lineNo = 1 + std::count(before.begin(), before.end(), '\n');
      EXPECT_NE(r.err.find(", line " + std::to_string(lineNo) + ": " + f.control + " holds at most " +
                           std::to_string(f.size) + " characters; the text has " + std::to_string(f.size + 1) +
                           "\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(Rows(written).size(), records);
      EXPECT_EQ(r.out.find("Vertragnummer"), std::string::npos) << r.out;
    }
  }

  TempDir dir_;
  std::string db_;
};

TEST_F(KelhostCliEnteredText, TheEditorsTextFieldsHoldWhatTheTypesFieldsHold) {
  const std::string rest = std::string("untick chkVerlaengerbar\npaste txtDauer 3\nanswer yes\nclick cmdSave\n");
  CheckLengths("edit-type", {
                                {"", "type", "txtBezeichnung", 255, rest.c_str(), "kt_Vertragsdefinitionen",
                                 "Bezeichnung"},
                                {"type txtBezeichnung S\n", "type", "cboStatus", 50, rest.c_str(),
                                 "kt_Vertragsdefinitionen", "Status"},
                            });
}

TEST_F(KelhostCliEnteredText, ThePositionDialogsTextFieldsHoldWhatThePositionsFieldsHold) {
  CheckLengths("edit-type", {
                                {kTypeStart, "type", "txtArtikel", 255, kTypeEnd, "kt_DefinitionsPositionen",
                                 "Artikel"},
                                {kTypeStart, "type", "cboEinheit", 50, kTypeEnd, "kt_DefinitionsPositionen",
                                 "Einheit"},
                                {kTypeStart, "paste", "txtBeschreibung", 65535, kTypeEnd,
                                 "kt_DefinitionsPositionen", "Beschreibung"},
                            });
}

TEST_F(KelhostCliEnteredText, TheNewContractsTextFieldsHoldWhatTheContractsFieldsHold) {
  const char* const pick = "pick lvwBezeichnung Wartung jährlich\n";
  CheckLengths("new-contract",
               {
                   {"pick lvwBezeichnung Wartung jährlich\nuntick ChkAutoNumber\n", "type", "txtVertragnummer", 20,
                    "click cmdOK\n", "kt_Vertraege", "Vertragnummer"},
                   {pick, "paste", "txtMemo", 65535, "click cmdOK\n", "kt_Vertraege", "Memo"},
                   // The unit of a type adjusted for this contract: the run
                   // ends before the contract is written.
                   {kAdjustedPosition, "type", "cboEinheit", 50, "click cmdOk\nclick cmdSave\nclick cmdOK\n",
                    "kt_Vertragspositionen", "Einheit"},
               });
}

// Emoji typed by a script pass the key filter whole; a one-line field
// stores the blank it shows for a tab, a field of several lines keeps it;
// a number field's filter swallows an emoji as any other letter.
TEST_F(KelhostCliEnteredText, TextIsSavedAsTheFieldShowsIt) {
  const struct {
    const char* command;
    std::string script;
    const char* table;
    const char* field;
    const char* saved;
  } cases[] = {
      {"edit-type", "type txtBezeichnung A😀B\nanswer yes\nclick cmdSave\n", "kt_Vertragsdefinitionen",
       "Bezeichnung", "A😀B"},
      {"new-contract", "pick lvwBezeichnung Wartung jährlich\ntype txtMemo Notiz 😀 Ende\nclick cmdOK\n",
       "kt_Vertraege", "Memo", "Notiz 😀 Ende"},
      {"new-contract", "pick lvwBezeichnung Wartung jährlich\npaste txtMemo a\tb 😀\nclick cmdOK\n", "kt_Vertraege",
       "Memo", "a\tb 😀"},
      {"edit-type", std::string(kTypeStart) + "paste txtBeschreibung Zeile1\tTab\n" + kTypeEnd,
       "kt_DefinitionsPositionen", "Beschreibung", "Zeile1 Tab"},
      {"edit-type", std::string(kTypeStart) + "type txtArtikel Ł\tř😀ő\n" + kTypeEnd, "kt_DefinitionsPositionen",
       "Artikel", "Ł ř😀ő"},
      {"edit-type", std::string(kTypeStart) + "type cboEinheit Stück\t😀\n" + kTypeEnd, "kt_DefinitionsPositionen",
       "Einheit", "Stück 😀"},
      {"edit-type", std::string(kTypeStart) + "type txtAnzahl 4😀\nclick cmdOk\nclick cmdSave\n",
       "kt_DefinitionsPositionen", "Anzahl", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Result r = Run(c.command, c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LastValue(c.table, c.field), c.saved);
  }
}

}  // namespace
}  // namespace kelhost_test
