// Text box: one line (or more) of free text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/control.h"
#include "platform/ui/entered_text.h"

namespace ui {

class TextBox : public Control {
 public:
  enum class Alignment { Left, Right, Center };

  TextBox(Container& parent, std::string name) : Control(parent, std::move(name)) {}

  const std::string& Text() const;
  // Stores the text and, when it differs from the old one, raises Change at
  // once. A Change handler may set the text again (re-entrant).
  void SetText(std::string text);

  Color ForeColor() const;
  void SetForeColor(Color color);

  // How the text stands in the box (number fields are right-aligned).
  // Stored, never drawn.
  Alignment GetAlignment() const;
  void SetAlignment(Alignment alignment);

  // A locked text box shows a text that only code sets: the focus still
  // reaches it, but the user can neither type, paste nor delete there
  // (ui::test::User refuses, and so does the box on screen).
  bool Locked() const;
  void SetLocked(bool locked);

  // The most characters a person may enter (0, the default: no limit);
  // text set by code is not cut. A negative count raises 380.
  int32_t MaxLength() const;
  void SetMaxLength(int32_t length);
  // Whether the box holds several lines (a design value; default false):
  // one line shows a line break or tab that a person enters as a blank,
  // and takes the blank (entered_text.h).
  bool MultiLine() const;
  void SetMultiLine(bool multiLine);

  bool TakesFocus() const override { return true; }

  // Change: the text changed, by code or by the user.
  std::function<void()> OnChange;
  // KeyPress(KeyAscii): a character typed by the user, before it reaches
  // the text. The handler may replace the code or set it to 0 to swallow
  // the key. Code 8 is Backspace. A character outside the basic plane
  // (an emoji) is one key too: the handler sees its lead surrogate
  // (0xD800 to 0xDBFF, negative as int16_t), and when it leaves that code
  // as it is, the whole character is typed.
  std::function<void(int16_t& KeyAscii)> OnKeyPress;

 private:
  friend class test::User;
  // The user's key at the end of the text, made in place: appends `chars`
  // (a character's UTF-8 bytes), or with `chars` empty removes the last
  // character. Copying the text instead would make each key cost as much
  // as the text is long, and typing a long text quadratic. Raises Change
  // as SetText does, when the text changed.
  void KeyAtEnd(std::string_view chars);

  std::string text_;
  Color foreColor_ = color::WindowText;
  Alignment alignment_ = Alignment::Left;
  bool locked_ = false;
  TextLimits limits_;
  bool allSelected_ = false;  // the user selected the whole text
};

}  // namespace ui
