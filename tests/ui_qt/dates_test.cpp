// Dates typed on screen, key by key, into the date fields of the real
// dialogs as kelhost shows them: what a person types is the date the field
// takes, whichever way the person came into the field, and text that is no
// date leaves the field's date as it was.
#include <QCheckBox>
#include <QDateEdit>

#include "contract_types/frm_fedit_definitions.h"
#include "kelhost/layouts/dialog_layouts.h"
#include "new_contract/frm_new_contract.h"
#include "new_contract/new_contract_fixture.h"
#include "platform/ui/qt/conversions.h"
#include "qt_fixture.h"

namespace qttest {
namespace {

// A date field of a dialog on screen, and a control elsewhere in the same
// dialog to leave the focus on between two cases.
struct Field {
  std::string name;
  ui::DatePicker* picker;
  ui::Control* elsewhere;
  QDateEdit* edit;
};

// The date every case starts from: day, month and year all differ from
// what is typed.
const rt::Date kBefore = rt::DateSerial(2024, 3, 15);
constexpr const char* kBeforeShown = "15.03.2024";

class QtDates : public QtFixture<nctest::NewContractTest> {
 protected:
  void SetUp() override {
    QtFixture::SetUp();
    ui::qt::RegisterLayouts(kelhost::DialogLayouts());
  }

  // Runs `cases` on both date fields of the new-contract dialog, then on
  // the editor's date for the attribute a type requires (a date attribute
  // chosen, so that it shows); each window is the active one while its
  // fields are typed into.
  void OnEachField(const std::function<void(const Field&)>& cases) {
    const std::string type = AddWartung();
    std::shared_ptr<frmNewContract> dialog = NewDialog();
    EXPECT_TRUE(dialog->InitNew());
    ui::qt::FormWindow& n = Open(dialog);
    for (ui::DatePicker* picker : {&dialog->DTPVertragBeginn, &dialog->DTPGeschlossenAm}) {
      cases({picker->Name(), picker, &dialog->cboVerantwortlich, DateFieldOf(n.WidgetOf(*picker))});
    }
    n.dialog().hide();

    host_->SetCurrentContractTypeOid(type, false);
    auto editor = ui::NewForm<frmFEditDefinitions>();
    EXPECT_TRUE(editor->InitEdit());
    EXPECT_TRUE(user_.Select(editor->cboRequiGroup, IndexOf(editor->cboRequiGroup, "Vertrag")));
    EXPECT_TRUE(user_.Select(editor->cboRequiAttribute, IndexOf(editor->cboRequiAttribute, "Vertragsbeginn")));
    ui::qt::FormWindow& e = Open(editor);
    cases({"DTPRequiValue", &editor->DTPRequiValue, &editor->txtBezeichnung, DateFieldOf(e.WidgetOf(editor->DTPRequiValue))});
  }

  static int32_t IndexOf(const ui::ComboBox& combo, const std::string& text) {
    for (int32_t i = 0; i < combo.ListCount(); ++i) {
      if (combo.List(i) == text) return i;
    }
    ADD_FAILURE() << combo.Name() << " has no entry " << text;
    return -1;
  }

  // Starts a case: the field holds kBefore and the focus stands elsewhere
  // in its dialog.
  void Reset(const Field& f) {
    ASSERT_TRUE(f.edit != nullptr && f.edit->isVisible()) << f.name;
    ASSERT_TRUE(f.edit->window()->isActiveWindow()) << f.name;
    f.picker->SetValue(kBefore);
    EXPECT_TRUE(user_.MoveFocus(*f.elsewhere));
    ASSERT_EQ(f.edit->text(), kBeforeShown) << f.name;
  }

  // Leaves the field with Tab, or presses Enter in it.
  static void Leave(const Field& f, bool enter) {
    QTest::keyClick(f.edit->window()->focusWidget(), enter ? Qt::Key_Return : Qt::Key_Tab);
  }

  // What the field holds after `text` was typed into it `into` and left
  // (or Enter pressed): the picker's date and the text shown, as
  // "<date> / <shown>".
  static std::string Outcome(const Field& f) {
    const std::optional<rt::Date> value = f.picker->Value();
    const QDate day = value ? ui::qt::ToQDate(*value) : QDate();
    return (value ? day.toString("dd.MM.yyyy").toStdString() : std::string("empty")) + " / " +
           f.edit->text().toStdString();
  }
};

TEST_F(QtDates, TypedDatesAreTakenFromTabShiftTabAndAClickIntoTheDay) {
  OnEachField([this](const Field& f) {
    for (Into into : {Into::Tab, Into::BackTab, Into::Day}) {
      for (const char* text : {"01.02.2027", "1.2.2027", "01022027"}) {
        for (bool enter : {false, true}) {
          Reset(f);
          TypeIntoDate(f.edit, into, text);
          Leave(f, enter);
          EXPECT_EQ(Outcome(f), "01.02.2027 / 01.02.2027")
              << f.name << ": " << text << " from " << NameOf(into) << (enter ? ", Enter" : ", Tab");
        }
      }
    }
  });
}

TEST_F(QtDates, DigitsAfterAClickIntoTheMonthOrTheYearReplaceThatPartAlone) {
  struct Case {
    Into into;
    const char* text;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {Into::Month, "05", "15.05.2024 / 15.05.2024"},
      {Into::Month, "1", "15.01.2024 / 15.01.2024"},
      {Into::Month, "12", "15.12.2024 / 15.12.2024"},
      {Into::Year, "2030", "15.03.2030 / 15.03.2030"},
      {Into::Year, "1999", "15.03.1999 / 15.03.1999"},
  };
  OnEachField([&](const Field& f) {
    for (const Case& c : cases) {
      Reset(f);
      TypeIntoDate(f.edit, c.into, c.text);
      Leave(f, false);
      EXPECT_EQ(Outcome(f), c.outcome) << f.name << ": " << c.text << " after " << NameOf(c.into);
    }
  });
}

TEST_F(QtDates, TextThatIsNoDateKeepsTheFieldsDate) {
  // No day 31.02., no month 13, no year, a year below 100 (which "27" is)
  // or above 9999.
  const std::string kept = std::string("15.03.2024 / ") + kBeforeShown;
  OnEachField([&](const Field& f) {
    for (Into into : {Into::Tab, Into::BackTab, Into::Day}) {
      for (const char* text : {"31.02.2027", "1.13.2027", "1.2.", "1.2.27", "1.2.20270", "0.2.2027"}) {
        // After a click into the day the year stays until typed over.
        if (into == Into::Day && std::string(text) == "1.2.") continue;
        for (bool enter : {false, true}) {
          Reset(f);
          TypeIntoDate(f.edit, into, text);
          Leave(f, enter);
          EXPECT_EQ(Outcome(f), kept) << f.name << ": " << text << " from " << NameOf(into)
                                      << (enter ? ", Enter" : ", Tab");
        }
      }
    }
  });
}

// Keys as a person presses them in the focused widget of `window`: each
// character of `keys` typed, but kBack (Backspace), kDelete, kLeft and
// kShiftLeft (Shift+Left, which selects).
constexpr char16_t kBack = u'\b';
constexpr char16_t kDelete = u'\x7f';
constexpr char16_t kLeft = u'<';
constexpr char16_t kShiftLeft = u'{';

void Press(QWidget* window, const QString& keys) {
  for (QChar c : keys) {
    QWidget* focus = window->focusWidget();
    if (c == kBack) {
      QTest::keyClick(focus, Qt::Key_Backspace);
    } else if (c == kDelete) {
      QTest::keyClick(focus, Qt::Key_Delete);
    } else if (c == kLeft || c == kShiftLeft) {
      QTest::keyClick(focus, Qt::Key_Left, c == kShiftLeft ? Qt::ShiftModifier : Qt::NoModifier);
    } else {
      QTest::keyClicks(focus, QString(c));
    }
  }
}

TEST_F(QtDates, AClickIntoTheTypedTextPutsTheCaretIntoThePartThatDigitsThenReplace) {
  struct Case {
    const char* typed;  // from Tab
    Into into;          // then a click into that part of it
    const char* then;
    const char* shown;  // before the field is left
  };
  const std::vector<Case> cases = {
      {"01.02.2027", Into::Day, "15", "15.02.2027"},   {"01.02.2027", Into::Year, "2030", "01.02.2030"},
      {"01.02.2027", Into::Month, "11", "01.11.2027"}, {"01022027", Into::Day, "3", "3.02.2027"},
      {"1.2.2027", Into::Day, "15", "15.2.2027"},       {"01.02.2027", Into::Day, "4.3", "4.3.2027"},
  };
  OnEachField([&](const Field& f) {
    for (const Case& c : cases) {
      for (bool enter : {false, true}) {
        const std::string what = f.name + ": " + c.typed + ", " + NameOf(c.into) + ", " + c.then;
        Reset(f);
        TypeIntoDate(f.edit, Into::Tab, c.typed);
        ClickIntoPart(f.edit, c.into);
        Press(f.edit->window(), c.then);
        EXPECT_EQ(f.edit->text().toStdString(), c.shown) << what;
        Leave(f, enter);
        const QDate read = QDate::fromString(c.shown, "d.M.yyyy");
        EXPECT_EQ(Outcome(f), (read.toString("dd.MM.yyyy") + " / " + read.toString("dd.MM.yyyy")).toStdString())
            << what << (enter ? ", Enter" : ", Tab");
      }
    }
  });
}

TEST_F(QtDates, BackspaceTakesBackTheLastDigitWithTheFullStopTheFieldAddedAndWhatIsShownIsRead) {
  struct Case {
    Into into;
    QString keys;
    const char* shown;    // before the field is left
    const char* outcome;  // "<date> / <shown>" once it is left
  };
  const QString back(kBack);
  const std::vector<Case> cases = {
      // A day or a month that moved on: its last digit and the full stop go.
      {Into::Tab, "01" + back, "0", "15.03.2024 / 15.03.2024"},
      {Into::Tab, "01" + back + "2022027", "02.02.2027", "02.02.2027 / 02.02.2027"},
      {Into::Tab, "0102" + back, "01.0", "15.03.2024 / 15.03.2024"},
      {Into::Tab, "0102" + back + "32027", "01.03.2027", "01.03.2027 / 01.03.2027"},
      {Into::Tab, "4" + back + "5.6.2027", "5.6.2027", "05.06.2027 / 05.06.2027"},
      // A full stop typed after the part moved on was the person's.
      {Into::Tab, "01." + back + ".02.2027", "01.02.2027", "01.02.2027 / 01.02.2027"},
      // The day of the date moved on to its month: the month stays.
      {Into::Day, "01" + back, "0.03.2024", "15.03.2024 / 15.03.2024"},
      {Into::Day, "01" + back + "2", "02.03.2024", "02.03.2024 / 02.03.2024"},
      // The year: its last digit.
      {Into::Tab, "01022028" + back + "7", "01.02.2027", "01.02.2027 / 01.02.2027"},
      // Delete, and a selection typed over.
      {Into::Tab, "01.02.2027" + QString(4, kLeft) + QString(4, kDelete) + "2030", "01.02.2030",
       "01.02.2030 / 01.02.2030"},
      {Into::Tab, "01.02.2027" + QString(2, kShiftLeft) + "30", "01.02.2030", "01.02.2030 / 01.02.2030"},
      {Into::Tab, "01.02.2027" + QString(4, kShiftLeft) + back + "2030", "01.02.2030", "01.02.2030 / 01.02.2030"},
      // What is shown is what is read, also when it is no date.
      {Into::Tab, "01.02.2027" + QString(4, kLeft) + "3", "01.02.32027", "15.03.2024 / 15.03.2024"},
  };
  OnEachField([&](const Field& f) {
    for (const Case& c : cases) {
      const std::string what = f.name + ": " + c.keys.toStdString() + " from " + NameOf(c.into);
      Reset(f);
      TypeIntoDate(f.edit, c.into, "");
      Press(f.edit->window(), c.keys);
      EXPECT_EQ(f.edit->text().toStdString(), c.shown) << what;
      Leave(f, false);
      EXPECT_EQ(Outcome(f), c.outcome) << what;
    }
  });
}

// Tab from the start date stops on the check box of the date the contract
// was closed: a click into that date's day still types there.
TEST_F(QtDates, AClickIntoTheDateBesideItsFocusedCheckBoxTypesThere) {
  AddWartung();
  std::shared_ptr<frmNewContract> dialog = NewDialog();
  EXPECT_TRUE(dialog->InitNew());
  ui::qt::FormWindow& w = Open(dialog);
  const Field f{"DTPGeschlossenAm", &dialog->DTPGeschlossenAm, &dialog->cboVerantwortlich,
                DateFieldOf(w.WidgetOf(dialog->DTPGeschlossenAm))};
  Reset(f);
  TypeIntoDate(DateFieldOf(w.WidgetOf(dialog->DTPVertragBeginn)), Into::Tab, "");
  QTest::keyClick(w.dialog().focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(qobject_cast<QCheckBox*>(w.dialog().focusWidget()) != nullptr);
  TypeIntoDate(f.edit, Into::Day, "01.02.2027");
  Leave(f, false);
  EXPECT_EQ(Outcome(f), "01.02.2027 / 01.02.2027");
}

}  // namespace
}  // namespace qttest
