// What a person confirms on screen is what is saved: a date typed that is
// no date stops the confirmation, and the one-line fields keep what they
// show, within what their host fields hold.
#include "flows_fixture.h"

namespace qttest {
namespace {

class QtConfirmations : public QtFlows {};

// A person types a date that is no date and clicks the dialog's
// confirmation at once: the dialog says so and stays, the focus and the
// text typed stay in the field, and nothing is saved; the date then
// corrected is saved (or Abbrechen leaves nothing). A real date confirmed
// at once is saved.
TEST_F(QtConfirmations, ADateThatIsNoDateStopsTheConfirmationInEveryDialog) {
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
TEST_F(QtConfirmations, ThePickersCheckBoxReadsTheDateTypedFirst) {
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
TEST_F(QtConfirmations, APositionsOneLineFieldsStoreWhatTheyShow) {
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
