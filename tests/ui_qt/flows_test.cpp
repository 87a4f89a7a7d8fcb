// A person at the real dialogs: the same work done once through the widgets
// (keys typed, clicks, list items, dates, a message box answered) and once
// as a script writes the same records, since both go through the same
// rules of the dialog layer.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <deque>
#include <sstream>

#include "core/ckt.h"
#include "host/sqlite/stand_in.h"
#include "kelhost/layouts/dialog_layouts.h"
#include "new_contract/new_contract_fixture.h"
#include "platform/object.h"
#include "platform/ui/script.h"
#include "platform/ui/script_player.h"
#include "qt_fixture.h"

namespace qttest {
namespace {

// A person at the screen: each step acts on one window, a dialog (by its
// form's name) or a message box, as soon as that window is the one on top.
// Steps run from the event loop, so a step that opens a modal window is
// followed by the next one inside it. A window that does not come up, or
// one left open after the last step, fails the test and is closed.
class Person {
 public:
  using Act = std::function<void(QWidget& window)>;

  ~Person() { *alive_ = false; }  // steps still queued do nothing

  // Acts on the dialog of the form `form`.
  Person& On(std::string form, Act act) {
    steps_.push_back({std::move(form), std::move(act)});
    return *this;
  }
  // Reads the message box on top and clicks its button `button`.
  Person& Answer(QMessageBox::StandardButton button) {
    steps_.push_back({"", [this, button](QWidget& window) {
                        auto& box = static_cast<QMessageBox&>(window);
                        boxes_.push_back(Describe(box));
                        QTest::mouseClick(box.button(button), Qt::LeftButton);
                      }});
    return *this;
  }

  void Start() { Schedule(); }
  bool Finished() const { return steps_.empty() && !gaveUp_; }
  // The boxes answered, as "[<title>] <text>".
  const std::vector<std::string>& Boxes() const { return boxes_; }

 private:
  struct Step {
    std::string form;  // empty: a message box
    Act act;
  };

  static std::string Describe(const QWidget& window) {
    if (const auto* box = qobject_cast<const QMessageBox*>(&window))
      return QString("[%1] %2").arg(box->windowTitle(), box->text()).toStdString();
    return window.objectName().toStdString();
  }

  void Schedule() {
    QTimer::singleShot(0, [this, alive = alive_] {
      if (*alive) Next();
    });
  }

  void Next() {
    constexpr int kPatience = 10000;  // turns of the event loop
    QWidget* top = QApplication::activeModalWidget();
    if (steps_.empty()) {
      if (top == nullptr) return;  // done: the call has closed its windows
      if (++waited_ > kPatience) return GiveUp("the window " + Describe(*top) + " was left open");
      return Schedule();
    }
    const Step& step = steps_.front();
    const bool ready = top != nullptr && (step.form.empty() ? qobject_cast<QMessageBox*>(top) != nullptr
                                                            : top->objectName().toStdString() == step.form);
    if (!ready) {
      // A window opening or closing: look again soon.
      if (++waited_ > kPatience) {
        return GiveUp("the window " + (step.form.empty() ? std::string("of a message box") : step.form) +
                      " did not come up; on top: " + (top != nullptr ? Describe(*top) : "nothing"));
      }
      return Schedule();
    }
    waited_ = 0;
    Act act = std::move(steps_.front().act);
    steps_.pop_front();
    Schedule();  // the next step, here or in a window this one opens
    act(*top);
  }

  void GiveUp(const std::string& why) {
    ADD_FAILURE() << why;
    gaveUp_ = true;
    steps_.clear();
    while (QWidget* top = QApplication::activeModalWidget()) top->close();
  }

  std::deque<Step> steps_;
  std::vector<std::string> boxes_;
  int waited_ = 0;
  bool gaveUp_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// --- what a person does on the widgets of a window ---------------------------

template <class W>
W& Find(QWidget& window, const char* name) {
  W* w = window.findChild<W*>(name);
  if (w == nullptr) throw std::logic_error(std::string("no widget ") + name);
  return *w;
}

// Clicks into a text box, selects its text, types `text` key by key and
// leaves it with Tab.
void Type(QWidget& window, const char* name, const QString& text) {
  QWidget& box = Find<QWidget>(window, name);
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_EQ(window.focusWidget(), &box) << name;
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&box, text);
  QTest::keyClick(&box, Qt::Key_Tab);
  EXPECT_NE(window.focusWidget(), &box) << name << " kept the focus";
}

void Click(QWidget& window, const char* name) {
  auto& button = Find<QAbstractButton>(window, name);
  // A check box is clicked on its box.
  const QPoint at = qobject_cast<QCheckBox*>(&button) != nullptr ? QPoint(6, button.height() / 2) : button.rect().center();
  QTest::mouseClick(&button, Qt::LeftButton, {}, at);
}

// Clicks the item of a list view whose first column reads `text`.
void Pick(QWidget& window, const char* name, const QString& text) {
  auto& list = Find<QTreeWidget>(window, name);
  const QList<QTreeWidgetItem*> found = list.findItems(text, Qt::MatchExactly, 0);
  ASSERT_FALSE(found.empty()) << name << ": " << text.toStdString();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.front()).center());
}

// Goes through a drop-down list with the arrow keys to the entry `text`.
void Choose(QWidget& window, const char* name, const QString& text) {
  auto& combo = Find<QComboBox>(window, name);
  const int wanted = combo.findText(text);
  ASSERT_GE(wanted, 0) << name << ": " << text.toStdString();
  while (combo.currentIndex() != wanted) {
    const int before = combo.currentIndex();
    QTest::keyClick(&combo, combo.currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_NE(combo.currentIndex(), before) << name;
  }
}

// Clicks on the day of a date picker and types the date's digits (the
// picker moves on to the month and the year by itself).
void EnterDate(QWidget& window, const char* name, QDate day) {
  auto& edit = *Find<QWidget>(window, name).findChild<QDateEdit*>();
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(4, edit.height() / 2));
  QTest::keyClicks(&edit, day.toString("ddMMyyyy"));
}

// Types `text` into the date picker `name`, coming into it `into`, and
// leaves it with Tab. The keys go to the window in front, as they do on
// screen (where the field learns how the focus came).
void TypeDate(QWidget& window, const char* name, Into into, const QString& text) {
  QDateEdit* field = DateFieldOf(&Find<QWidget>(window, name));
  ASSERT_NE(field, nullptr) << name;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << name;
  TypeIntoDate(field, into, text);
  QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
}

// A new type "Schulung" of six months paid quarterly, with one position,
// article "Support" at 12 * 3 over the term, three of them, entered as far
// as the position dialog's confirmation: as a script plays it, and as a
// person enters it in the editor and then in the position dialog.
constexpr const char* kSchulungScript =
    "type txtBezeichnung Schulung\n"
    "select cboStatus freigegeben\n"
    "untick chkVerlaengerbar\n"
    "type txtDauer 6\n"
    "select cboZahlungsperiode vierteljährlich\n"
    "pick lvwArtikel Support\n"
    "click cmdAddPos\n"
    "type txtNettopreis 12*3\n"
    "type txtAnzahl 3\n";

void EnterSchulung(QWidget& editor) {
  Type(editor, "txtBezeichnung", "Schulung");
  Choose(editor, "cboStatus", "freigegeben");
  Click(editor, "chkVerlaengerbar");
  Type(editor, "txtDauer", "6");
  Choose(editor, "cboZahlungsperiode", "vierteljährlich");
  Pick(editor, "lvwArtikel", "Support");
  Click(editor, "cmdAddPos");
}

void EnterSchulungPosition(QWidget& dialog) {
  Type(dialog, "txtNettopreis", "12*3");
  Type(dialog, "txtAnzahl", "3");
}

// --- the records a run wrote ---------------------------------------------------------

std::string Text(const rt::Variant& v) {
  if (v.IsNull()) return "Null";
  if (v.IsObject() || v.IsArray()) return "<object>";
  return rt::CStr(v);
}

// One line per field of each record written: "<table> <oid> <field> = <value>".
std::vector<std::string> Lines(const host::sqlite::CallResult& result) {
  std::vector<std::string> lines;
  for (const host::sqlite::WrittenRecord& w : result.Written()) {
    for (const auto& [field, value] : w.row.fields)
      lines.push_back(w.table + " " + w.row.oid + " " + field + " = " + Text(value));
  }
  return lines;
}

// The value of `field` in each record of `table` written, as text.
std::vector<std::string> Written(const host::sqlite::CallResult& result, const std::string& table,
                                 const std::string& field) {
  std::vector<std::string> values;
  for (const host::sqlite::WrittenRecord& w : result.Written()) {
    if (w.table == table) values.push_back(Text(w.row[field]));
  }
  return values;
}

class QtFlows : public QtFixture<nctest::NewContractTest> {
 protected:
  void SetUp() override {
    QtFixture::SetUp();
    ui::qt::RegisterLayouts(kelhost::DialogLayouts());
  }

  // A database with the sample data and two released contract types, the
  // worked example's maintenance type with its position and an open-ended
  // hosting type; the same every time.
  static std::shared_ptr<host::sqlite::StandIn> NewHost() {
    auto host = host::sqlite::StandIn::OpenInMemory();
    host->LoadSampleData();
    host->InsertRow("kt_Vertragsdefinitionen",
                    nctest::Merge(nctest::TypeDefaults(), {{"Bezeichnung", "Hosting"}, {"Art", int32_t{3}},
                                                           {"ArtStr", "unbefristet"}, {"Zahlungsperiode", int32_t{1}}}));
    const std::string wartung = host->InsertRow("kt_Vertragsdefinitionen", nctest::TypeDefaults());
    host->InsertRow("kt_DefinitionsPositionen", nctest::PositionDefaults(), wartung);
    return host;
  }

  struct Run {
    host::sqlite::CallResult result;
    std::string boxes;  // the script's boxes, one "[<title>] <text>" a line
  };

  // `call` on a new host with `script` playing the user.
  static Run Scripted(const std::string& script, const std::function<void(host::sqlite::StandIn&)>& call) {
    auto host = NewHost();
    Run run;
    std::ostringstream boxes;
    auto player = std::make_shared<ui::test::ScriptPlayer>(ui::test::ParseScript(script), boxes);
    const std::shared_ptr<ui::Service> screen = ui::CurrentService();
    ui::SetService(player);
    run.result = host->RunCall([&] {
      call(*host);
      player->Finish();
    });
    ui::SetService(screen);
    run.boxes = boxes.str();
    return run;
  }

  // The host's call that opens the new-contract dialog; whether a contract
  // was saved.
  static bool NewContract(host::sqlite::StandIn& host) {
    auto ckt = std::dynamic_pointer_cast<CKT>(rt::CreateObject("kelPaktor2.CKT"));
    bool ok = false;
    int32_t count = 0;
    bool showDef = false;
    std::shared_ptr<host::HostApplication> app = host.Application();
    ckt->NewContract(app, ok, count, showDef);
    return ok;
  }

  // The host's call that opens the contract-type editor for a new type.
  static void EditNewType(host::sqlite::StandIn& host) {
    auto ckt = std::dynamic_pointer_cast<CKT>(rt::CreateObject("kelPaktor2.CKT"));
    std::shared_ptr<host::HostApplication> app = host.Application();
    bool pbNew = true;
    ckt->EditContractDefinition(app, pbNew);
  }

  // `call` on a new host with `person` at the screen.
  static host::sqlite::CallResult OnScreen(Person& person, const std::function<void(host::sqlite::StandIn&)>& call) {
    auto host = NewHost();
    person.Start();
    return host->RunCall([&] { call(*host); });
  }
};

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

// What a person confirms on screen is what is saved: a date typed that is
// no date stops the confirmation, and the one-line fields keep what they
// show, within what their host fields hold.

// A person types a date that is no date and clicks the dialog's
// confirmation at once: the dialog says so and stays, the focus and the
// text typed stay in the field, and nothing is saved; the date then
// corrected is saved (or Abbrechen leaves nothing). A real date confirmed
// at once is saved.
TEST_F(QtFlows, ADateThatIsNoDateStopsTheConfirmationInEveryDialog) {
  const auto pickType = [](QWidget& w) { Pick(w, "lvwBezeichnung", "Wartung jährlich"); };
  const auto dateAttribute = [](QWidget& w) {
    Type(w, "txtBezeichnung", "Datum");
    Choose(w, "cboPutGroup", "Vertrag");
    Choose(w, "cboPutAttribute", "Vertragsbeginn");
  };
  struct Case {
    std::function<void(host::sqlite::StandIn&)> call;
    const char* dialog;
    std::function<void(QWidget&)> before;
    const char* picker;
    Into into;
    QString typed;
    QString shown;   // what the field shows as the confirmation is clicked
    const char* confirm;
    const char* box;    // null: the date is saved at once
    QString corrected;  // typed into the day next; empty: Abbrechen
    const char* table;
    const char* field;
    const char* saved;
    bool asked = false;  // the save asks first (a type without positions)
  };
  const Case cases[] = {
      {NewContract, "frmNewContract", pickType, "DTPVertragBeginn", Into::Day, "29022027", "29.02.2027", "cmdOK",
       "[Bitte ändern ...] Ungültige Eingabe in Vertragsbeginn !", "01032027", "kt_Vertraege", "VertragBeginn",
       "01.03.2027"},
      {NewContract, "frmNewContract", pickType, "DTPVertragBeginn", Into::Day, "31042027", "31.04.2027", "cmdOK",
       "[Bitte ändern ...] Ungültige Eingabe in Vertragsbeginn !", "", "", "", ""},
      {NewContract, "frmNewContract", pickType, "DTPVertragBeginn", Into::Tab, "1.2.27", "1.2.27", "cmdOK",
       "[Bitte ändern ...] Ungültige Eingabe in Vertragsbeginn !", "", "", "", ""},
      {NewContract, "frmNewContract", pickType, "DTPGeschlossenAm", Into::Day, "31042027", "31.04.2027", "cmdOK",
       "[Bitte ändern ...] Ungültige Eingabe in Vertrag geschlossen am !", "01032027", "kt_Vertraege",
       "GeschlossenAm", "01.03.2027"},
      {EditNewType, "frmFEditDefinitions", dateAttribute, "DTPPutValue", Into::Day, "31092027", "31.09.2027",
       "cmdSave", "[Bitte ändern ...] Ungültige Eingabe in Wert !", "01102027", "kt_Vertragsdefinitionen",
       "SetztWert", "2027-10-01", true},
      {NewContract, "frmNewContract", pickType, "DTPVertragBeginn", Into::Day, "01022027", "", "cmdOK", nullptr, "",
       "kt_Vertraege", "VertragBeginn", "01.02.2027"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.picker) + " " + c.typed.toStdString();
    Person person;
    person.On(c.dialog, [&c](QWidget& w) {
      c.before(w);
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
      TypeIntoDate(DateFieldOf(&Find<QWidget>(w, c.picker)), c.into, c.typed);
      Click(w, c.confirm);
    });
    if (c.box != nullptr) {
      person.Answer(QMessageBox::Ok).On(c.dialog, [&c, &what](QWidget& w) {
        QDateEdit* field = DateFieldOf(&Find<QWidget>(w, c.picker));
        EXPECT_TRUE(field->isAncestorOf(w.focusWidget()) || w.focusWidget() == field) << what;
        EXPECT_EQ(field->findChild<QLineEdit*>()->text(), c.shown) << what;
        if (c.corrected.isEmpty()) return Click(w, "cmdCancel");
        TypeIntoDate(field, Into::Day, c.corrected);
        Click(w, c.confirm);
      });
    }
    if (c.asked) person.Answer(QMessageBox::Yes);
    const host::sqlite::CallResult screen = OnScreen(person, c.call);
    ASSERT_EQ(screen.error, nullptr) << what;
    EXPECT_TRUE(person.Finished()) << what;
    EXPECT_EQ(person.Boxes().empty() ? "" : person.Boxes().front(), c.box ? c.box : "") << what;
    if (*c.saved == '\0') {
      EXPECT_EQ(Lines(screen), std::vector<std::string>{}) << what;
    } else {
      EXPECT_EQ(Written(screen, c.table, c.field), std::vector<std::string>{c.saved}) << what;
    }
  }
}

// A press on the check box of "Vertrag geschlossen am" reads the date
// typed there first, as a click on another field does: text that is no
// date brings the old date back (and, unticked, stops no confirmation), a
// date typed is the one the box ticks again.
TEST_F(QtFlows, ThePickersCheckBoxReadsTheDateTypedFirst) {
  struct Case {
    QString typed;  // after a click into the day
    int presses;    // on the check box
    QString shown;  // then; empty: the date before
    const char* saved;  // day 0 is no date
  };
  const Case cases[] = {
      {"31042027", 1, "", "00:00:00"},
      {"1.2.2027", 2, "01.02.2027", "01.02.2027"},
  };
  for (const Case& c : cases) {
    const std::string what = c.typed.toStdString() + ", " + std::to_string(c.presses) + " presses";
    Person person;
    person.On("frmNewContract", [&c, &what](QWidget& w) {
      Pick(w, "lvwBezeichnung", "Wartung jährlich");
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
      QWidget& picker = Find<QWidget>(w, "DTPGeschlossenAm");
      QDateEdit* field = DateFieldOf(&picker);
      auto* box = picker.findChild<QCheckBox*>();
      const QString before = field->text();
      TypeIntoDate(field, Into::Day, c.typed);
      for (int i = 0; i < c.presses; ++i) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      EXPECT_EQ(field->text().toStdString(), (c.shown.isEmpty() ? before : c.shown).toStdString()) << what;
      Click(w, "cmdOK");
    });
    const host::sqlite::CallResult screen = OnScreen(person, NewContract);
    ASSERT_EQ(screen.error, nullptr) << what;
    EXPECT_TRUE(person.Finished()) << what;
    EXPECT_EQ(Written(screen, "kt_Vertraege", "GeschlossenAm"), std::vector<std::string>{c.saved}) << what;
  }
}

// In the position dialog on screen: a line break and a tab pasted into
// "Beschreibung" show and are stored as blanks, the unit takes no more
// than its field holds, and an emoji typed as one key is kept.
TEST_F(QtFlows, APositionsOneLineFieldsStoreWhatTheyShow) {
  const QString unit(61, u'E');
  Person person;
  person.On("frmFEditDefinitions", EnterSchulung)
      .On("frmFEditDefPositions",
          [&unit](QWidget& w) {
            auto& text = Find<QLineEdit>(w, "txtBeschreibung");
            QApplication::clipboard()->setText("Zeile1\nZeile2\tTab");
            QTest::mouseClick(&text, Qt::LeftButton);
            QTest::keyClick(&text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&text, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(text.text(), "Zeile1 Zeile2 Tab");

            Type(w, "cboEinheit", unit);
            EXPECT_EQ(Find<QComboBox>(w, "cboEinheit").currentText(), unit.left(50));

            auto& article = Find<QLineEdit>(w, "txtArtikel");
            QTest::mouseClick(&article, Qt::LeftButton);
            QTest::keyClick(&article, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&article, "A");
            QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("😀"));
            QApplication::sendEvent(&article, &emoji);
            QTest::keyClicks(&article, "B");
            EXPECT_EQ(article.text(), QString::fromUtf8("A😀B"));

            EnterSchulungPosition(w);
            Click(w, "cmdOk");
          })
      .On("frmFEditDefinitions", [](QWidget& w) { Click(w, "cmdSave"); });
  const host::sqlite::CallResult screen = OnScreen(person, EditNewType);
  ASSERT_EQ(screen.error, nullptr);
  EXPECT_TRUE(person.Finished());
  EXPECT_EQ(Written(screen, "kt_DefinitionsPositionen", "Beschreibung"), std::vector<std::string>{"Zeile1 Zeile2 Tab"});
  EXPECT_EQ(Written(screen, "kt_DefinitionsPositionen", "Einheit"), std::vector<std::string>{std::string(50, 'E')});
  EXPECT_EQ(Written(screen, "kt_DefinitionsPositionen", "Artikel"), std::vector<std::string>{"A😀B"});
}

}  // namespace
}  // namespace qttest
