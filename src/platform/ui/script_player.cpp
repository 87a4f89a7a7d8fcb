/*
 * Plays parsed ScriptActions as the Service that shows dialogs. ShowModal takes lines from the
 * shared cursor next_ while its form is shown, so a dialog opened by an action consumes the
 * following lines in a nested ShowModal before the outer loop resumes. Each action is checked
 * against the form (control present, reachable, of the right kind) and then carried out through
 * User; anything the user cannot do ends the run through Fail, which throws ScriptFailure tagged
 * with the line. answer lines queue in answers_ for later Yes/No boxes, and Finish checks what is
 * left once the outermost dialog returns.
 */
#include "platform/ui/script_player.h"

#include <utility>

#include "platform/text.h"

namespace ui::test {

namespace {

// What the user sees a control as, for messages.
std::string KindOf(const Control& c) {
  // Any control of none of the listed types is called a frame.
  if (dynamic_cast<const TextBox*>(&c)) return "a text box";
  if (const auto* combo = dynamic_cast<const ComboBox*>(&c))
    return combo->GetStyle() == ComboBox::Style::Editable ? "an editable combo box" : "a drop-down list";
  if (dynamic_cast<const ListBox*>(&c)) return "a list box";
  if (dynamic_cast<const ListView*>(&c)) return "a list view";
  if (dynamic_cast<const CheckBox*>(&c)) return "a check box";
  if (dynamic_cast<const OptionButton*>(&c)) return "an option button";
  if (dynamic_cast<const CommandButton*>(&c)) return "a command button";
  if (dynamic_cast<const DatePicker*>(&c)) return "a date picker";
  if (dynamic_cast<const Label*>(&c)) return "a label";
  return "a frame";
}

// The index of the first entry with exactly `text`, or -1.
template <class List>
int32_t EntryIndex(const List& list, const std::string& text) {
  for (int32_t i = 0; i < list.ListCount(); ++i)
    if (list.List(i) == text) return i;
  return -1;
}

// The first column of a list view with a width (1 is the item text).
int32_t FirstShownColumn(const ListView& lvw) {
  // Column numbers start at 1; when every column is hidden the item text, column 1, is used.
  for (int32_t c = 1; c <= lvw.ColumnCount(); ++c)
    if (!lvw.Column(c).Hidden()) return c;
  return 1;
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> script, std::ostream& out)
    : script_(std::move(script)), out_(out) {}

void ScriptPlayer::Fail(const ScriptAction& a, const std::string& reason) const {
  throw ScriptFailure("line " + std::to_string(a.line) + ": " + reason);
}

void ScriptPlayer::Warn(const std::string& text) { out_ << "warning: " << text << "\n" << std::flush; }

MsgResult ScriptPlayer::MessageBox(std::string_view prompt, int style, std::optional<std::string_view> title) {
  out_ << BoxLine(prompt, title) << "\n" << std::flush;
  // Only Yes/No boxes (the low four bits of the style) take an answer; an OK box leaves the queue
  // as it is for a later question.
  if ((style & 0xF) != mb::YesNo) return MsgResult::Ok;
  if (!answers_.empty()) {
    const Answer a = answers_.front();
    answers_.pop_front();
    return a.yes ? MsgResult::Yes : MsgResult::No;
  }
  const MsgResult taken = DefaultAnswer(style);
  // current_ is still 0 when a question comes from code that runs before any dialog has played a
  // line.
  const std::string where = current_ == 0 ? "before line 1" : "line " + std::to_string(current_);
  Warn(where + ": no answer was given; the default button " +
       std::string(taken == MsgResult::Yes ? "Yes" : "No") + " is taken");
  return taken;
}

void ScriptPlayer::ShowModal(Form& form) {
  // The display is kept by position, not by reference: nested ShowModal calls made while this form
  // plays push their own displays and may reallocate the vector.
  const size_t display = displays_.size();
  displays_.push_back(Display{form.Name(), std::nullopt});
  while (form.IsShown()) {
    if (next_ == script_.size()) {
      const std::string end = script_.empty() ? "the script is empty" : "the script ends (line " +
                                                                             std::to_string(script_.back().line) + ")";
      throw ScriptFailure(end + " while " + form.Name() + " is shown");
    }
    // next_ is shared by all displays: when Play opens a dialog, the nested ShowModal consumes the
    // lines that follow, and this loop resumes after the last of them.
    const ScriptAction& a = script_[next_++];
    current_ = a.line;
    Play(a, form);
    // The line recorded is this form's own, such as a click whose handler opened a dialog and then
    // hid this form.
    if (!form.IsShown()) displays_[display].closedBy = a;
  }
}

void ScriptPlayer::Finish() {
  // Fail throws, so when lines are left over, unused answers give no warnings.
  if (next_ < script_.size())
    Fail(script_[next_], "this line and the ones after it are left; the dialogs have closed");
  for (const Answer& a : answers_) Warn("line " + std::to_string(a.line) + ": no question took this answer");
  answers_.clear();
}

Control& ScriptPlayer::Reachable(const ScriptAction& a, Form& form) {
  Control* c = form.ControlByName(a.control);
  // The checks run from the most basic on, so the message names the first thing that stops the
  // user: absent, hidden, disabled, then a hidden or disabled frame around it.
  if (c == nullptr) Fail(a, form.Name() + " has no control " + a.control);
  if (!c->Visible()) Fail(a, a.control + " is hidden");
  if (!c->Enabled()) Fail(a, a.control + " is disabled");
  if (!c->Reachable()) Fail(a, a.control + " is out of reach (a frame holding it is hidden or disabled)");
  return *c;
}

template <class T>
T& ScriptPlayer::Target(const ScriptAction& a, Form& form, const char* kind) {
  Control& c = Reachable(a, form);
  T* t = dynamic_cast<T*>(&c);
  if (t == nullptr) Fail(a, a.control + " is " + KindOf(c) + ", not " + kind);
  return *t;
}

void ScriptPlayer::Refused(const ScriptAction& a, Form& form) const {
  const Control* active = form.ActiveControl();
  Fail(a, (active ? active->Name() : std::string("the focused control")) +
              " keeps the focus: its validation refuses to let it go");
}

void ScriptPlayer::FitsInto(const ScriptAction& a, int32_t maxLength) const {
  // With maxLength 5, "Müller" measures 6 and fails before anything is typed; with maxLength 0 the
  // length is taken as 0 and the check passes.
  const int32_t length = maxLength > 0 ? rt::Len(a.argument) : 0;
  if (length > maxLength)
    Fail(a, a.control + " holds at most " + std::to_string(maxLength) + " characters; the text has " +
                std::to_string(length));
}

void ScriptPlayer::TypeInto(const ScriptAction& a, Form& form, bool paste) {
  Control& c = Reachable(a, form);
  if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
    if (combo->GetStyle() != ComboBox::Style::Editable)
      Fail(a, a.control + " is a drop-down list; choose an entry with select");
    FitsInto(a, combo->MaxLength());
    if (!user_.Type(*combo, a.argument)) Refused(a, form);
    // User::Type sets a combo's text in one Change event; this catches a handler of that event
    // taking the focus away.
    if (!combo->HasFocus()) Fail(a, "the focus left " + a.control + " while the text was entered");
  } else if (auto* box = dynamic_cast<TextBox*>(&c)) {
    if (box->Locked()) Fail(a, a.control + " is locked: the dialog writes its text, the user cannot");
    FitsInto(a, box->MaxLength());
    // Selecting all first makes the typed or pasted text replace the field's content, since Key
    // and Paste both read that selection.
    if (!user_.SelectAll(*box)) Refused(a, form);
    const bool done = paste ? user_.Paste(*box, a.argument) : user_.Type(*box, a.argument);
    if (!done || !box->HasFocus()) Fail(a, "the focus left " + a.control + " while the text was entered");
  } else {
    Fail(a, a.control + " is " + KindOf(c) + ", not a text box or an editable combo box");
  }
  // Tab. A validation keeping the focus is the user's to see, not a failure.
  user_.Leave(form);
}

void ScriptPlayer::Play(const ScriptAction& a, Form& form) {
  switch (a.verb) {
    case Verb::Answer:
      // An answer does nothing to the form; it waits for the next Yes/No box, shown by this or any
      // later action.
      answers_.push_back(Answer{a.line, a.yes});
      return;
    case Verb::Type:
    case Verb::Paste:
      TypeInto(a, form, a.verb == Verb::Paste);
      return;
    case Verb::Tick:
    case Verb::Untick: {
      CheckBox& box = Target<CheckBox>(a, form, "a check box");
      if (!(a.verb == Verb::Tick ? user_.Tick(box) : user_.Untick(box))) Refused(a, form);
      return;
    }
    case Verb::Choose:
      if (!user_.Choose(Target<OptionButton>(a, form, "an option button"))) Refused(a, form);
      return;
    case Verb::Click:
      if (!user_.Click(Target<CommandButton>(a, form, "a command button"))) Refused(a, form);
      return;
    case Verb::Select: {
      Control& c = Reachable(a, form);
      auto* combo = dynamic_cast<ComboBox*>(&c);
      auto* list = dynamic_cast<ListBox*>(&c);
      if (combo == nullptr && list == nullptr) Fail(a, a.control + " is " + KindOf(c) + ", not a combo or list box");
      const int32_t count = combo ? combo->ListCount() : list->ListCount();
      // An index "#n" counts from 0 and is used as given; otherwise the first entry with exactly
      // that text, or -1, which the range check reports.
      const int32_t i = a.index ? *a.index : (combo ? EntryIndex(*combo, a.argument) : EntryIndex(*list, a.argument));
      if (i < 0 || i >= count) Fail(a, a.control + " has no entry " + (a.index ? a.argument : "\"" + a.argument + "\""));
      if (!(combo ? user_.Select(*combo, i) : user_.Select(*list, i))) Refused(a, form);
      return;
    }
    case Verb::Pick: {
      ListView& lvw = Target<ListView>(a, form, "a list view");
      // List view items count from 1; i stays 0 when no item matches, so the range check reports
      // the missing text, and "#0" fails the same way.
      int32_t i = 0;
      if (a.index) {
        i = *a.index;
      } else {
        const int32_t column = FirstShownColumn(lvw);
        for (int32_t k = 1; k <= lvw.Count() && i == 0; ++k) {
          const ListItem& item = lvw.Item(k);
          // With column 1 hidden and column 2 the first shown, the text is compared with
          // SubItems(1).
          if ((column == 1 ? item.Text() : item.SubItems(column - 1)) == a.argument) i = k;
        }
      }
      if (i < 1 || i > lvw.Count()) Fail(a, a.control + " has no item " + (a.index ? a.argument : "\"" + a.argument + "\""));
      if (!user_.ClickItem(lvw, i)) Refused(a, form);
      return;
    }
    case Verb::Date: {
      DatePicker& picker = Target<DatePicker>(a, form, "a date picker");
      if (!a.date && !picker.AllowEmpty()) Fail(a, a.control + " cannot be emptied");
      if (!user_.SetDate(picker, a.date)) Refused(a, form);
      return;
    }
  }
}

}  // namespace ui::test
