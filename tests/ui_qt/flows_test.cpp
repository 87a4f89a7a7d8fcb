// A person at the real dialogs: the same work done once through the widgets
// (keys typed, clicks, list items, dates, a message box answered) and once
// as a script writes the same records, since both go through the same
// rules of the dialog layer.
#include "flows_fixture.h"

namespace qttest {
namespace {

TEST_F(QtFlows, NewContractOnScreenWritesWhatTheScriptWrites) {
  bool ok = false;
  int32_t count = 0;
  auto newContract = [&](host::sqlite::StandIn& host) {
    auto ckt = std::dynamic_pointer_cast<CKT>(rt::CreateObject("kelPaktor2.CKT"));
    std::shared_ptr<host::HostApplication> app = host.Application();
    bool showDef = false;
    ckt->NewContract(app, ok, count, showDef);
  };

  const Run script = Scripted(
      "pick lvwBezeichnung Wartung jährlich\n"
      "date DTPVertragBeginn 01.04.2024\n"
      "untick ChkAutoNumber\n"
      "click cmdOK\n"
      "type txtVertragnummer V-2024-7\n"
      "type txtRabatt 12.5\n"
      "select cboVerantwortlich Schulz\n"
      "type txtMemo Erster Vertrag\n"
      "click cmdOK\n",
      newContract);
  ASSERT_EQ(script.result.error, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(script.boxes, "[Kelmaris Paktor] Vergeben Sie bitte eine Vertragsnummer!\n");

  ok = false;
  count = 0;
  Person person;
  const std::string dialog = "frmNewContract";
  person
      .On(dialog,
          [](QWidget& w) {
            Pick(w, "lvwBezeichnung", "Wartung jährlich");
            EnterDate(w, "DTPVertragBeginn", QDate(2024, 4, 1));
            Click(w, "ChkAutoNumber");
            Click(w, "cmdOK");
          })
      .Answer(QMessageBox::Ok)
      .On(dialog, [](QWidget& w) {
        Type(w, "txtVertragnummer", "V-2024-7");
        Type(w, "txtRabatt", "12.5");
        Choose(w, "cboVerantwortlich", "Schulz");
        Type(w, "txtMemo", "Erster Vertrag");
        EXPECT_TRUE(SavePicture(w.grab().toImage(), "flow-new-contract"));
        Click(w, "cmdOK");
      });
  const host::sqlite::CallResult screen = OnScreen(person, newContract);
  ASSERT_EQ(screen.error, nullptr);
  EXPECT_TRUE(person.Finished());
  EXPECT_TRUE(ok);
  EXPECT_EQ(person.Boxes(), std::vector<std::string>{"[Kelmaris Paktor] Vergeben Sie bitte eine Vertragsnummer!"});
  EXPECT_FALSE(Lines(screen).empty());
  EXPECT_EQ(Lines(screen), Lines(script.result));
}

TEST_F(QtFlows, NewContractTypeOnScreenWritesWhatTheScriptWrites) {

  const Run script = Scripted(std::string("click cmdSave\n") + kSchulungScript + "click cmdOk\nclick cmdSave\n",
                              EditNewType);
  ASSERT_EQ(script.result.error, nullptr);
  EXPECT_EQ(script.boxes, "[Bitte ändern ...] Geben Sie dem Vertragstyp bitte einen Namen !\n");

  Person person;
  const std::string editor = "frmFEditDefinitions";
  person.On(editor, [](QWidget& w) { Click(w, "cmdSave"); })
      .Answer(QMessageBox::Ok)
      .On(editor, EnterSchulung)
      .On("frmFEditDefPositions",
          [](QWidget& w) {
            EnterSchulungPosition(w);
            EXPECT_TRUE(SavePicture(w.grab().toImage(), "flow-position-dialog"));
            Click(w, "cmdOk");
          })
      .On(editor, [](QWidget& w) {
        EXPECT_TRUE(SavePicture(w.grab().toImage(), "flow-editor"));
        Click(w, "cmdSave");
      });
  const host::sqlite::CallResult screen = OnScreen(person, EditNewType);
  ASSERT_EQ(screen.error, nullptr);
  EXPECT_TRUE(person.Finished());
  EXPECT_EQ(person.Boxes(), std::vector<std::string>{"[Bitte ändern ...] Geben Sie dem Vertragstyp bitte einen Namen !"});
  EXPECT_FALSE(Lines(screen).empty());
  EXPECT_EQ(Lines(screen), Lines(script.result));
}

// "Ges.netto" of the position dialog is the total the dialog works out:
// a person cannot type there, a script that types there fails naming it,
// and the type's net sum is the sum of the totals the dialog worked out.
TEST_F(QtFlows, ThePositionsTotalIsTheDialogsOwnOnScreenAndByScript) {
  // 12 * 3 over six months is 18,00 a quarter, three of them 54,00.
  const char* const kTotal = "54,00";

  const Run script =
      Scripted(std::string(kSchulungScript) + "type txtGesamt 999\nclick cmdOk\nclick cmdSave\n", EditNewType);
  ASSERT_NE(script.result.error, nullptr);
  try {
    std::rethrow_exception(script.result.error);
  } catch (const ui::ScriptFailure& e) {
    EXPECT_STREQ(e.what(), "line 10: txtGesamt is locked: the dialog writes its text, the user cannot");
  }
  EXPECT_TRUE(Written(script.result, "kt_Vertragsdefinitionen", "NettoSumme").empty());

  Person person;
  const std::string editor = "frmFEditDefinitions";
  person.On(editor, EnterSchulung)
      .On("frmFEditDefPositions",
          [kTotal](QWidget& w) {
            EnterSchulungPosition(w);
            // The focus reaches the total; keys, Backspace, Delete and a
            // paste change nothing there.
            auto& total = Find<QLineEdit>(w, "txtGesamt");
            QTest::mouseClick(&total, Qt::LeftButton);
            EXPECT_EQ(w.focusWidget(), &total);
            QTest::keyClick(&total, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&total, "999");
            QTest::keyClick(&total, Qt::Key_Backspace);
            QTest::keyClick(&total, Qt::Key_Delete);
            QApplication::clipboard()->setText("abc");
            QTest::keyClick(&total, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(total.text(), kTotal);
            QTest::keyClick(&total, Qt::Key_Tab);
            EXPECT_EQ(w.focusWidget(), &Find<QLineEdit>(w, "txtPreisM1"));
            Click(w, "cmdOk");
          })
      .On(editor, [kTotal](QWidget& w) {
        auto& positions = Find<QTreeWidget>(w, "lvwPositionen");
        ASSERT_EQ(positions.topLevelItemCount(), 1);
        EXPECT_EQ(positions.topLevelItem(0)->text(4), kTotal);  // G-Preis
        Click(w, "cmdSave");
      });
  const host::sqlite::CallResult screen = OnScreen(person, EditNewType);
  ASSERT_EQ(screen.error, nullptr);
  EXPECT_TRUE(person.Finished());
  EXPECT_EQ(Written(screen, "kt_Vertragsdefinitionen", "NettoSumme"), std::vector<std::string>{"54"});
}

TEST_F(QtFlows, NewContractSavesTheStartTypedOnScreen) {
  auto newContract = [](host::sqlite::StandIn& host) { EXPECT_TRUE(NewContract(host)); };
  struct Case {
    Into into;
    std::vector<QString> typed;  // one after the other, each left with Tab
    std::string saved;
  };
  std::vector<Case> cases;
  for (Into into : {Into::Tab, Into::BackTab, Into::Day}) {
    for (const char* text : {"01.02.2027", "1.2.2027", "01022027"}) cases.push_back({into, {text}, "01.02.2027"});
  }
  // Text that is no date leaves the date the field had.
  cases.push_back({Into::Tab, {"1.2.2027", "1.2.27"}, "01.02.2027"});
  cases.push_back({Into::BackTab, {"1.2.2027", "31.02.2027"}, "01.02.2027"});
  cases.push_back({Into::Day, {"1.2.2027", "1.13.2027"}, "01.02.2027"});
  for (const Case& c : cases) {
    Person person;
    person.On("frmNewContract", [&c](QWidget& w) {
      Pick(w, "lvwBezeichnung", "Wartung jährlich");
      for (const QString& text : c.typed) TypeDate(w, "DTPVertragBeginn", c.into, text);
      Click(w, "cmdOK");
    });
    const host::sqlite::CallResult screen = OnScreen(person, newContract);
    const std::string what = c.typed.back().toStdString() + " from " + NameOf(c.into);
    ASSERT_EQ(screen.error, nullptr) << what;
    EXPECT_TRUE(person.Finished()) << what;
    EXPECT_EQ(Written(screen, "kt_Vertraege", "VertragBeginn"), std::vector<std::string>{c.saved}) << what;
  }
}

}  // namespace
}  // namespace qttest
