// A simulated user for tests: acts on a form's controls as a person at the
// screen would, through the same paths as a real front end. Every handler
// the action raises runs at the event boundary, so an error escaping it is
// reported, not thrown.
//
// Each action returns true when the user could perform it and false when
// it was refused:
//   - the control (or a container it sits in) is hidden or disabled;
//   - moving the focus there was cancelled by the Validate handler of the
//     control that had the focus (a click is then swallowed);
//   - the action does not apply (an index that is not in the list, typing
//     into a drop-down list or a locked text box, a text box the focus
//     left while typing, no date for a picker the user may not empty).
// A locked text box takes the focus (MoveFocus, SelectAll), nothing typed.
// Errors escaping a handler are reported under the event's name,
// "<form>.<control>_<event>" (event_boundary.h).
// Acting on a form that was never created throws ui::ScriptFailure. The
// form need not be shown: tests may drive a dialog directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date.h"
#include "platform/ui/controls.h"

namespace ui::test {

class User {
 public:
  // Moves the focus to `to`. The control that had the focus is validated
  // first (unless it is `to`); a cancel keeps the focus where it was.
  bool MoveFocus(Control& to);

  // Tab: the focused control of `form` is validated; unless that cancels
  // (false), the focus goes to the next control in the tab order
  // (Form::TabNext), or stays where it is when there is no other.
  bool Leave(Form& form);

  // Focuses the text box and types the characters one by one at the end of
  // the text (or over the whole text after SelectAll). Each character
  // passes the KeyPress handler first, which may change or swallow it (one
  // outside the basic plane passes whole, text_box.h); every resulting
  // change raises Change. Stops, returning false, when a handler moved the
  // focus elsewhere. What a person enters follows the box's limits
  // (entered_text.h): a full box takes no more keys, a paste is cut to
  // fit, and one line takes a line break or tab as a blank.
  bool Type(TextBox& box, std::string_view chars);
  // Presses Backspace `times` times (through KeyPress, code 8): each press
  // deletes the last character, or the whole text after SelectAll.
  bool Backspace(TextBox& box, int times = 1);
  // Selects the whole text, so that the next key or paste replaces it.
  bool SelectAll(TextBox& box);
  // Pastes text at the end (or over the selection): KeyPress is not
  // involved, Change is raised once.
  bool Paste(TextBox& box, std::string_view text);

  // The two steps of a key, for a front end whose text boxes edit at the
  // caret. PressKey moves the focus to the box and offers the key to its
  // KeyPress handler; on return `keyAscii` is what the handler left (0:
  // swallowed). Edit stores the text as the user's editing left it (after
  // a key, a deletion, a cut or a paste) and raises Change when it
  // differs; it does not move the focus, so a key whose handler moved the
  // focus elsewhere still reaches the box it was typed into.
  bool PressKey(TextBox& box, int16_t& keyAscii);
  bool Edit(TextBox& box, std::string text);

  // Types free text into an editable combo box (replacing its text).
  bool Type(ComboBox& combo, std::string_view text);

  // Whether a press on `button` may go on while `picker` has the focus and
  // shows `typed`, text a person typed there that it has not read yet (the
  // screen's date field reads it when the person leaves the field). A
  // button that confirms the dialog (CommandButton::Confirms) is not
  // pressed while that text is no date (DateOfText): the picker raises
  // NoDate, keeps its date and the focus, and the answer is false. Any
  // other press goes on (true), and the picker reads the text as the
  // person leaves it, a date that is no date bringing the old one back.
  bool MayPress(CommandButton& button, DatePicker& picker, std::string_view typed);

  // Clicks: the focus moves to the control first.
  bool Click(CommandButton& button);
  bool Tick(CheckBox& box);    // ticks it; clicks only when it was not ticked
  bool Untick(CheckBox& box);  // unticks it; clicks only when it was ticked
  bool Choose(OptionButton& option);
  bool Select(ComboBox& combo, int32_t index);  // picks an entry; clicks
  bool Select(ListBox& list, int32_t index);
  bool ClickItem(ListView& list, int32_t index);  // selects item `index` (from 1), then ItemClick
  // Chooses a date, or empties the picker (nullopt), which only a picker
  // with AllowEmpty allows.
  bool SetDate(DatePicker& picker, std::optional<rt::Date> value);

 private:
  static bool Reach(Control& c);
  static void Store(TextBox& box, std::string text);
  // Runs the Validate of `c` as the user leaves it; true unless it cancels.
  static bool ValidateLeaving(Control& c);
  bool Key(TextBox& box, char32_t character);
};

}  // namespace ui::test
