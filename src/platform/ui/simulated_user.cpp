/*
 * Acts as a simulated user on the dialog layer's controls. Most actions first move the focus as a
 * click or Tab would (MoveFocus, which runs the leaving control's Validate and may be refused),
 * then change the control inside RunEvent so its event handler runs as for a real user. A false
 * result means the user could not act: the control is unreachable, locked or not focusable, the
 * index is out of range, or a validation cancelled. Typing goes character by character through
 * Key, which offers each code point to KeyPress and applies the possibly changed key, honouring
 * the selection flag and MaxLength.
 */
#include "platform/ui/simulated_user.h"

#include <string>
#include <vector>

#include "platform/text.h"

namespace ui::test {

namespace {

// The characters of a UTF-8 text, as code points.
std::vector<char32_t> CodePoints(std::string_view s) {
  // Decodes by the lead byte: "ä" is C3 A4, so cp starts at 0x03 and becomes (0x03 << 6) | 0x24 =
  // 0xE4. A sequence cut short at the end uses the bytes there are.
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = b;
    size_t n = 1;
    if (b >= 0xF0) {
      cp = b & 0x07;
      n = 4;
    } else if (b >= 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      n = 2;
    }
    for (size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

void AppendUtf8(std::string& s, char32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The key code the KeyPress handler sees for a character: its code, or
// for one outside the basic plane its lead surrogate.
int16_t KeyCodeOf(char32_t character) {
  constexpr char32_t kBasicPlaneEnd = 0x10000;
  constexpr char32_t kLeadSurrogate = 0xD800;
  // U+1F600 gives 0x1F600 - 0x10000 = 0xF600, shifted right by 10 that is 0x3D, so the lead
  // surrogate 0xD83D, which through uint16_t into int16_t reads as -10179.
  const char32_t unit = character < kBasicPlaneEnd ? character : kLeadSurrogate + ((character - kBasicPlaneEnd) >> 10);
  return static_cast<int16_t>(static_cast<uint16_t>(unit));
}

// Whether a box of at most `maxLength` characters (0: any) holding `text`
// is full for `typed`.
bool Full(const std::string& text, const std::string& typed, int32_t maxLength) {
  // Bytes never number fewer than characters, so when the bytes fit, so do the characters; only
  // otherwise does rt::Len count. With maxLength 3, text "ab" and typed "ä" the bytes are 4 but
  // the characters 3, so the box is not full.
  if (maxLength <= 0 || text.size() + typed.size() <= static_cast<size_t>(maxLength)) return false;
  return rt::Len(text) + rt::Len(typed) > maxLength;
}

}  // namespace

// A form never created ends the whole run instead of giving false, and every action that moves the
// focus passes through here.
bool User::Reach(Control& c) {
  if (!c.ParentForm().IsCreated()) {
    throw ScriptFailure("the form " + c.ParentForm().Name() + " was never created");
  }
  return c.Reachable();
}

bool User::ValidateLeaving(Control& c) {
  // A control that became hidden or disabled has lost the focus already.
  if (!c.OnValidate || !c.Reachable()) return true;
  bool cancel = false;
  RunEvent(c, "Validate", [&] { c.OnValidate(cancel); });
  return !cancel;
}

bool User::MoveFocus(Control& to) {
  if (!Reach(to) || !to.TakesFocus()) return false;
  Form& form = to.ParentForm();
  Control* old = form.ActiveControl();
  // With the focus already here no Validate runs, so typing twice into one box validates only when
  // it is left.
  if (old == &to) return true;
  // The old control validates before the focus moves; if it cancels, the focus stays and the
  // caller reports the refusal.
  if (old != nullptr && !ValidateLeaving(*old)) return false;
  form.SetActive(&to);
  return true;
}

bool User::PressKey(TextBox& box, int16_t& keyAscii) {
  if (!MoveFocus(box) || box.Locked()) return false;
  if (box.OnKeyPress) RunEvent(box, "KeyPress", [&] { box.OnKeyPress(keyAscii); });
  return true;
}

bool User::Edit(TextBox& box, std::string text) {
  if (!Reach(box) || box.Locked()) return false;
  Store(box, Entered(box.text_, text, box.limits_));
  return true;
}

void User::Store(TextBox& box, std::string text) {
  RunEvent(box, "Change", [&] { box.SetText(std::move(text)); });
}

bool User::Leave(Form& form) {
  if (!form.IsCreated()) throw ScriptFailure("the form " + form.Name() + " was never created");
  Control* old = form.ActiveControl();
  if (old != nullptr && !ValidateLeaving(*old)) return false;
  // The focus may have moved while validating; Tab goes on from where it is.
  Control* next = form.TabNext(form.ActiveControl());
  if (next != nullptr) form.SetActive(next);
  return true;
}

bool User::Key(TextBox& box, char32_t character) {
  const int16_t offered = KeyCodeOf(character);
  int16_t key = offered;
  if (box.OnKeyPress) RunEvent(box, "KeyPress", [&] { box.OnKeyPress(key); });
  // A key set to 0 was swallowed by the handler: the box stays unchanged, yet the keystroke counts
  // as done.
  if (key == 0) return true;
  std::string typed;
  // Key 8 is Backspace and types nothing; a key the handler replaced is encoded from its 16-bit
  // code, an unchanged one from the full character, so a character outside the basic plane
  // survives whole.
  if (key != 8) AppendUtf8(typed, key == offered ? character : static_cast<uint16_t>(key));
  if (!box.limits_.multiLine) typed = AsShownOnOneLine(typed);
  if (box.allSelected_) {
    Store(box, Fitted({}, typed, {}, box.limits_.maxLength));  // the key replaces the whole text
  } else if (typed.empty() || !Full(box.text_, typed, box.limits_.maxLength)) {
    RunEvent(box, "Change", [&] { box.KeyAtEnd(typed); });
  }
  return true;
}

bool User::Type(TextBox& box, std::string_view chars) {
  if (!MoveFocus(box) || box.Locked()) return false;
  for (char32_t character : CodePoints(chars)) {
    // Checked before each character: a KeyPress or Change handler may move the focus or hide or
    // disable the box, and then the rest is not typed.
    if (!box.HasFocus() || !box.Reachable()) return false;
    Key(box, character);
  }
  return true;
}

bool User::Backspace(TextBox& box, int times) {
  if (!MoveFocus(box) || box.Locked()) return false;
  for (int i = 0; i < times; ++i) {
    if (!box.HasFocus() || !box.Reachable()) return false;
    Key(box, 8);
  }
  return true;
}

bool User::SelectAll(TextBox& box) {
  if (!MoveFocus(box)) return false;
  box.allSelected_ = true;
  return true;
}

bool User::Paste(TextBox& box, std::string_view text) {
  if (!MoveFocus(box) || box.Locked()) return false;
  const std::string pasted = box.limits_.multiLine ? std::string(text) : AsShownOnOneLine(text);
  Store(box, Fitted(box.allSelected_ ? std::string_view() : box.text_, pasted, {}, box.limits_.maxLength));
  return true;
}

bool User::Type(ComboBox& combo, std::string_view text) {
  if (combo.GetStyle() != ComboBox::Style::Editable) return false;
  if (!MoveFocus(combo)) return false;
  const std::string entered = Entered(combo.Text(), text, TextLimits{combo.MaxLength(), false});
  RunEvent(combo, "Change", [&] { combo.SetText(entered); });
  return true;
}

bool User::Click(CommandButton& button) {
  if (!MoveFocus(button)) return false;
  if (button.OnClick) RunEvent(button, "Click", button.OnClick);
  return true;
}

bool User::Tick(CheckBox& box) {
  if (!MoveFocus(box)) return false;
  RunEvent(box, "Click", [&] { box.SetValue(CheckBox::Checked); });
  return true;
}

bool User::Untick(CheckBox& box) {
  if (!MoveFocus(box)) return false;
  RunEvent(box, "Click", [&] { box.SetValue(CheckBox::Unchecked); });
  return true;
}

bool User::Choose(OptionButton& option) {
  if (!MoveFocus(option)) return false;
  RunEvent(option, "Click", [&] { option.SetValue(true); });
  return true;
}

bool User::Select(ComboBox& combo, int32_t index) {
  if (!MoveFocus(combo)) return false;
  // The focus moves, and the old control validates, before the index is checked, so an index out
  // of range still moves the focus.
  if (index < 0 || index >= combo.ListCount()) return false;
  RunEvent(combo, "Click", [&] { combo.SetListIndex(index); });
  return true;
}

bool User::Select(ListBox& list, int32_t index) {
  if (!MoveFocus(list)) return false;
  if (index < 0 || index >= list.ListCount()) return false;
  RunEvent(list, "Click", [&] { list.SetListIndex(index); });
  return true;
}

bool User::ClickItem(ListView& list, int32_t index) {
  if (!MoveFocus(list)) return false;
  // The item is selected directly, with no Click event, before ItemClick runs.
  if (index < 1 || index > list.Count()) return false;
  ListItem* item = &list.Item(index);
  list.SetSelectedItem(item);
  if (list.OnItemClick) RunEvent(list, "ItemClick", [&] { list.OnItemClick(*item); });
  return true;
}

bool User::MayPress(CommandButton& button, DatePicker& picker, std::string_view typed) {
  // True means the button may be pressed; it is false only for a reachable confirming button while
  // the focused picker holds text that is no date, such as "abc", and then NoDate has run.
  if (!Reach(button) || !button.Confirms() || !picker.HasFocus() || DateOfText(typed)) return true;
  if (picker.OnNoDate) RunEvent(picker, "NoDate", picker.OnNoDate);
  return false;
}

bool User::SetDate(DatePicker& picker, std::optional<rt::Date> value) {
  if (!MoveFocus(picker)) return false;
  if (value ? !rt::IsValidDate(*value) : !picker.AllowEmpty()) return false;
  RunEvent(picker, "Change", [&] { picker.SetValue(value); });
  return true;
}

}  // namespace ui::test
