// The script language and its player: lines parsed before anything runs,
// actions played on the form shown on top, boxes and answers, and every way
// a script can break.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/script.h"
#include "platform/ui/script_player.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using ui::test::ParseScript;
using ui::test::ScriptAction;
using ui::test::ScriptSyntaxError;
using ui::test::Verb;

TEST(UiScriptParse, ActionsKeepTheirLineAndTheArgumentAsItStands) {
  const std::vector<ScriptAction> a = ParseScript(
      "# a comment\r\n"
      "\n"
      "   type txtBezeichnung   Wartung  jährlich \r\n"
      "PASTE txtDauer\n"
      "paste txtDauer \n"
      "  # indented comment\n"
      "select cboPeriod #1\n"
      "select cboPeriod #x\n"
      "pick lvwTypes Typ A\n"
      "date DTPBeginn 1.2.2024\n"
      "date DTPBeginn 29.02.2024\n"
      "date DTPBeginn EMPTY\n"
      "answer Yes\n"
      "click cmdOK");
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[0].verb, Verb::Type);
  EXPECT_EQ(a[0].control, "txtBezeichnung");
  // Leading indentation and the line end are dropped, and only the one space after the control
  // separates it: of the three spaces before Wartung, two stay, and the trailing space stays too.
  EXPECT_EQ(a[0].argument, "  Wartung  jährlich ");
  EXPECT_EQ(a[1].verb, Verb::Paste);
  // Verbs match without regard to case, and a paste may have no text: after "paste txtDauer " only
  // the separating space remains.
  EXPECT_EQ(a[1].argument, "");
  EXPECT_EQ(a[2].argument, "");
  // "#1" becomes an index, while "#x" is not a number and stays text.
  EXPECT_EQ(a[3].index, 1);
  EXPECT_FALSE(a[4].index.has_value());  // "#x" is a text
  EXPECT_EQ(a[5].argument, "Typ A");
  // Both d.M.yyyy and dd.MM.yyyy parse; EMPTY gives a date action with no value.
  EXPECT_EQ(a[6].date, rt::DateSerial(2024, 2, 1));
  EXPECT_EQ(a[7].date, rt::DateSerial(2024, 2, 29));
  EXPECT_FALSE(a[8].date.has_value());
  EXPECT_EQ(a[9].verb, Verb::Answer);
  // An answer has no control and carries only its yes or no.
  EXPECT_TRUE(a[9].yes);
  EXPECT_EQ(a[9].control, "");
  EXPECT_EQ(a[10].line, 14);
  EXPECT_TRUE(ParseScript("").empty());
}

TEST(UiScriptParse, MalformedLinesNameTheirLine) {
  const struct {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"klick cmdOK", 1, "unknown verb \"klick\""},
      {"click cmdOK\n\nclick", 3, "click needs a control name"},
      {"click cmdOK now", 1, "click takes no text after the control"},
      {"tick  chkFlag", 1, "tick needs a control name"},
      {"type txtDauer", 1, "type needs a text after the control"},
      {"type txtDauer ", 1, "type needs a text after the control"},
      {"select cboPeriod", 1, "select needs a text after the control"},
      {"pick lvwTypes", 1, "pick needs a text after the control"},
      {"date DTPBeginn 31.04.2024", 1, "\"31.04.2024\" is no date (d.M.yyyy, dd.MM.yyyy or empty)"},
      {"date DTPBeginn 2024-04-01", 1, "\"2024-04-01\" is no date (d.M.yyyy, dd.MM.yyyy or empty)"},
      {"date DTPBeginn 1.1.24", 1, "\"1.1.24\" is no date (d.M.yyyy, dd.MM.yyyy or empty)"},
      {"answer", 1, "answer takes yes or no"},
      {"answer vielleicht", 1, "answer takes yes or no"},
  };
  // Each text must throw ScriptSyntaxError; reaching ADD_FAILURE means the parse accepted it.
  for (const auto& c : cases) {
    try {
      (void)ParseScript(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ScriptSyntaxError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_EQ(e.reason(), c.reason) << c.text;
    }
  }
}

// A small dialog that the test form opens from cmdCancel.
class Dialog : public ui::Form {
 public:
  // OK asks with No as the default button and hides the dialog only on Yes.
  Dialog() : Form("frmDialog") {
    SetCaption("Dialog");
    cmdOk.OnClick = [this] {
      if (ui::MsgBox("Übernehmen?", ui::mb::YesNo + ui::mb::IconQuestion + ui::mb::DefaultButton2, "Frage") ==
          ui::MsgResult::Yes)
        Hide();
    };
  }
  ui::TextBox txtAnzahl{*this, "txtAnzahl"};
  ui::CommandButton cmdOk{*this, "cmdOk"};
};

class UiScriptPlayer : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    f = ui::NewForm<TestForm>();
    // Digits only, and an empty discount may not be left.
    f->txtRabatt.OnKeyPress = [](int16_t& k) {
      // Backspace (8) and digits pass; any other key is set to 0, so it is swallowed.
      if (k != 8 && (k < '0' || k > '9')) k = 0;
    };
    // Refusing to leave an empty discount keeps the focus in txtRabatt.
    f->txtRabatt.OnValidate = [this](bool& cancel) {
      if (f->txtRabatt.Text().empty()) {
        ui::MsgBox("Rabatt fehlt", ui::mb::IconInformation);
        cancel = true;
      }
    };
    // The log line runs only after the modal dialog closes, and records what was left in its
    // txtAnzahl.
    f->cmdCancel.OnClick = [this] {
      dialog = ui::NewForm<Dialog>();
      dialog->ShowModal();
      f->log.push_back("dialog closed with " + dialog->txtAnzahl.Text());
    };
    // RecordOID sits in a zero-width column; a pick searches only the visible Typ column.
    f->lvwTypes.AddColumn("RecordOID", 0);
    f->lvwTypes.AddColumn("Typ", 1000);
    f->lvwTypes.Add("17").SetSubItems(1, "Wartung");
    f->lvwTypes.Add("18").SetSubItems(1, "Hosting");
  }

  // Plays `script` on a modal display of the test form; returns what the
  // player printed. A ScriptFailure goes to the caller.
  std::string Play(const std::string& script, bool finish = true) {
    // The player is installed as the UI service, so boxes are printed to out and answered from the
    // script. ShowModal returns once the script closes the form, and Finish then checks for lines
    // left over. ParseScript throws before anything is shown.
    player = std::make_shared<ui::test::ScriptPlayer>(ParseScript(script), out);
    ui::SetService(player);
    f->ShowModal();
    if (finish) player->Finish();
    return out.str();
  }
  // The failure message of playing `script`.
  std::string FailureOf(const std::string& script) {
    try {
      Play(script);
    } catch (const ui::ScriptFailure& e) {
      return e.what();
    }
    return "no failure";
  }

  std::shared_ptr<TestForm> f;
  std::shared_ptr<Dialog> dialog;
  std::shared_ptr<ui::test::ScriptPlayer> player;
  // Not cleared between Play calls, so a second Play's output is appended to the first's.
  std::ostringstream out;
};

TEST_F(UiScriptPlayer, PlaysEveryVerbOnTheFormOnTopAndPrintsBoxes) {
  const std::string printed = Play(
      "type txtRabatt 1a2\n"       // the filter swallows "a"; then Tab
      "paste txtDauer 36\n"
      "tick chkFlag\n"
      "choose optB\n"
      "select cboPeriod jährlich\n"
      "select cboPeriod #0\n"
      "type cboUnit Std\n"
      "pick lvwTypes Hosting\n"
      "pick lvwTypes #1\n"
      "date DTPBeginn 01.04.2024\n"
      "click cmdCancel\n"          // opens the dialog: the next lines are its
      "type txtAnzahl 3\n"
      "answer no\n"
      "click cmdOk\n"              // stays open
      "answer yes\n"
      "click cmdOk\n"              // closes; back on the test form
      "click cmdOK\n");
  // "1a2" becomes "12" through the key filter.
  EXPECT_EQ(f->txtRabatt.Text(), "12");
  EXPECT_EQ(f->txtDauer.Text(), "36");
  EXPECT_EQ(f->chkFlag.Value(), ui::CheckBox::Checked);
  EXPECT_TRUE(f->optB.Value());
  // The log shows "jährlich" at index 1, then "#0" selects index 0.
  EXPECT_EQ(f->cboPeriod.ListIndex(), 0);
  EXPECT_EQ(f->cboUnit.Text(), "Std");
  // For the list view, "#1" picks the item whose Index() is 1, logged as ItemClick:1, while
  // Hosting is item 2.
  EXPECT_EQ(f->lvwTypes.SelectedItem().Index(), 1);
  EXPECT_EQ(f->DTPBeginn.Value(), rt::DateSerial(2024, 4, 1));
  EXPECT_EQ(f->log, (std::vector<std::string>{
                        "Form_Load", "txtDauer_Change:36", "chkFlag_Click:1", "optB_Click", "cboPeriod_Click:1",
                        "cboPeriod_Click:0", "lvwTypes_ItemClick:2", "lvwTypes_ItemClick:1", "DTPBeginn_Change",
                        "dialog closed with 3", "cmdOK_Click"}));
  // Each question is printed with its title in brackets; the first is answered no, the second yes.
  EXPECT_EQ(printed, "[Frage] Übernehmen?\n[Frage] Übernehmen?\n");
  // Each display, with the line that closed it.
  ASSERT_EQ(player->Displays().size(), 2u);
  EXPECT_EQ(player->Displays()[0].form, "frmTest");
  EXPECT_EQ(player->Displays()[0].closedBy->line, 17);
  EXPECT_EQ(player->Displays()[1].form, "frmDialog");
  EXPECT_EQ(player->Displays()[1].closedBy->line, 16);
}

TEST_F(UiScriptPlayer, AQuestionWithoutAnswerTakesItsDefaultWithAWarning) {
  const std::string printed = Play(
      "click cmdCancel\n"
      "click cmdOk\n"       // No, the default: stays open
      "answer yes\n"
      "click cmdOk\n"
      "click cmdOK\n");
  // An unanswered question takes its default button and is warned about with the line that raised
  // it.
  EXPECT_EQ(printed,
            "[Frage] Übernehmen?\n"
            "warning: line 2: no answer was given; the default button No is taken\n"
            "[Frage] Übernehmen?\n");
  // An answer that no box takes is warned about, not failed.
  EXPECT_EQ(Play("answer no\nclick cmdOK\n"),
            printed + "warning: line 1: no question took this answer\n");
}

TEST_F(UiScriptPlayer, AValidationKeepingTheFocusAfterTypingIsNoFailure) {
  // Emptying the discount: its message is printed, the focus stays, and
  // only the field itself can be acted on next.
  Play("type txtRabatt 5\npaste txtRabatt\ntype txtRabatt 7\nclick cmdOK\n");
  // A box without a title is printed under kelPaktor2; after the refused focus change, typing 7
  // fills the field and OK passes the validation.
  EXPECT_EQ(out.str(), "[kelPaktor2] Rabatt fehlt\n");
  EXPECT_EQ(f->txtRabatt.Text(), "7");
}

TEST_F(UiScriptPlayer, WhatTheUserCannotDoEndsTheRunNamingTheLine) {
  // Sets up the refusals below: a label, a disabled button, a hidden check box, and a disabled
  // frame for optC.
  f->lblDirty.SetCaption("*");
  f->cmdOK.SetEnabled(false);
  f->chkFlag.SetVisible(false);
  f->fraGroup.SetEnabled(false);
  // Once txtDauer reads "2", its Change handler moves the focus away, so typing or pasting text
  // that passes through "2" fails.
  f->txtDauer.OnChange = [this] {
    if (f->txtDauer.Text() == "2") f->cboPeriod.SetFocus();
  };
  const struct {
    const char* script;
    const char* failure;
  } cases[] = {
      {"click cmdNirgends", "line 1: frmTest has no control cmdNirgends"},
      {"\nclick txtDauer", "line 2: txtDauer is a text box, not a command button"},
      {"tick optA", "line 1: optA is an option button, not a check box"},
      {"type cboPeriod 12", "line 1: cboPeriod is a drop-down list; choose an entry with select"},
      {"type lblDirty x", "line 1: lblDirty is a label, not a text box or an editable combo box"},
      {"select txtDauer x", "line 1: txtDauer is a text box, not a combo or list box"},
      {"click cmdOK", "line 1: cmdOK is disabled"},
      {"tick chkFlag", "line 1: chkFlag is hidden"},
      {"choose optC", "line 1: optC is out of reach (a frame holding it is hidden or disabled)"},
      {"select cboPeriod halbjährlich", "line 1: cboPeriod has no entry \"halbjährlich\""},
      {"select cboPeriod #2", "line 1: cboPeriod has no entry #2"},
      {"select lstInvoices x", "line 1: lstInvoices has no entry \"x\""},
      {"pick lvwTypes 17", "line 1: lvwTypes has no item \"17\""},  // the hidden column is not searched
      {"pick lvwTypes #0", "line 1: lvwTypes has no item #0"},
      {"date DTPBeginn empty", "line 1: DTPBeginn cannot be emptied"},
      {"type txtDauer 23", "line 1: the focus left txtDauer while the text was entered"},
      {"paste txtDauer 2", "line 1: the focus left txtDauer while the text was entered"},
      {"paste txtRabatt\nclick cmdCancel", "line 2: txtRabatt keeps the focus: its validation refuses to let it go"},
      {"tick chkFlag2", "line 1: frmTest has no control chkFlag2"},
      {"type txtRabatt 1", "the script ends (line 1) while frmTest is shown"},
      {"", "the script is empty while frmTest is shown"},
      {"click cmdCancel\nanswer yes\nclick cmdOk", "the script ends (line 3) while frmTest is shown"},
  };
  // Each case resets the texts and hides the form, so Play can show it modally again.
  for (const auto& c : cases) {
    f->txtRabatt.SetText("1");
    f->txtDauer.SetText("12");
    f->Hide();
    out.str("");
    EXPECT_EQ(FailureOf(c.script), c.failure) << c.script;
  }
}

TEST_F(UiScriptPlayer, LinesLeftAfterTheDialogsClosedFailOnFinish) {
  f->cmdOK.OnClick = [this] { f->Hide(); };
  try {
    Play("click cmdOK\n# done\ntick chkFlag\n");
    ADD_FAILURE() << "no failure";
  } catch (const ui::ScriptFailure& e) {
    EXPECT_STREQ(e.what(), "line 3: this line and the ones after it are left; the dialogs have closed");
  }
}

// A locked text box shows what code wrote there: the user's focus reaches
// it, no key, paste or deletion does, and a script typing there fails.
TEST_F(UiScriptPlayer, ALockedTextBoxTakesTheFocusButNothingTheUserTypes) {
  std::vector<int16_t> keys;
  // Records every key that reaches the handler, to show that a locked box passes none.
  f->txtDauer.OnKeyPress = [&](int16_t& key) { keys.push_back(key); };
  f->txtDauer.SetLocked(true);
  // Typing, pasting text and pasting nothing all fail with the same message.
  for (const char* script : {"type txtDauer 24", "paste txtDauer 24", "paste txtDauer"}) {
    f->Hide();
    EXPECT_EQ(FailureOf(script), "line 1: txtDauer is locked: the dialog writes its text, the user cannot") << script;
  }
  f->Hide();
  // Focus and selection still work; every change a person makes is refused, and the text stays
  // "12".
  EXPECT_TRUE(user.MoveFocus(f->txtDauer));
  EXPECT_TRUE(user.SelectAll(f->txtDauer));
  EXPECT_FALSE(user.Type(f->txtDauer, "24"));
  EXPECT_FALSE(user.Paste(f->txtDauer, "24"));
  EXPECT_FALSE(user.Backspace(f->txtDauer));
  int16_t key = '2';
  EXPECT_FALSE(user.PressKey(f->txtDauer, key));
  EXPECT_FALSE(user.Edit(f->txtDauer, "24"));
  EXPECT_TRUE(f->txtDauer.HasFocus());
  EXPECT_EQ(f->txtDauer.Text(), "12");
  EXPECT_TRUE(keys.empty());
  // Code can still write a locked box.
  f->txtDauer.SetText("36");
  EXPECT_EQ(f->txtDauer.Text(), "36");
  // Unlocked, it takes what is typed again.
  f->txtDauer.SetLocked(false);
  EXPECT_TRUE(user.SelectAll(f->txtDauer));
  EXPECT_TRUE(user.Type(f->txtDauer, "0"));
  EXPECT_EQ(f->txtDauer.Text(), "0");
}

TEST_F(UiScriptPlayer, AFailureInsideAHandlerPassesTheEventBoundary) {
  // The nested dialog's script breaks inside cmdCancel_Click.
  EXPECT_EQ(FailureOf("click cmdCancel\nclick cmdNein"), "line 2: frmDialog has no control cmdNein");
  // A script failure passes through the handler as it is and is not counted as an event error.
  EXPECT_EQ(ui::EventErrorCount(), 0);
}

}  // namespace
}  // namespace uitest
