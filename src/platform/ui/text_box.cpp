/*
 * TextBox's properties: every getter and setter first calls Touch, and setters call Changed. Text
 * changes come either from code through SetText or from the simulated user's keys through
 * KeyAtEnd; both clear the whole-text selection before acting.
 */
#include "platform/ui/text_box.h"

namespace ui {

const std::string& TextBox::Text() const {
  Touch();
  return text_;
}

void TextBox::SetText(std::string text) {
  Touch();
  allSelected_ = false;
  // The selection is already cleared, so setting the same text drops it but raises no Change.
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
  Raise(OnChange);
}

void TextBox::KeyAtEnd(std::string_view chars) {
  Touch();
  allSelected_ = false;
  if (chars.empty()) {
    // Backspace on an empty box changes nothing and raises no Change.
    if (text_.empty()) return;
    // Back to the first byte of the last character.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    // UTF-8 continuation bytes (10xxxxxx) are stepped back over so the whole last character goes:
    // "aé" is 61 C3 A9, end goes 2 to 1, and resize(1) leaves "a".
    text_.resize(end);
  } else {
    text_.append(chars);
  }
  Changed();
  Raise(OnChange);
}

bool TextBox::Locked() const {
  Touch();
  return locked_;
}

void TextBox::SetLocked(bool locked) {
  Touch();
  locked_ = locked;
  Changed();
}

int32_t TextBox::MaxLength() const {
  Touch();
  return limits_.maxLength;
}

void TextBox::SetMaxLength(int32_t length) {
  Touch();
  if (length < 0) RaiseInvalidPropertyValue();
  limits_.maxLength = length;
  Changed();
}

bool TextBox::MultiLine() const {
  Touch();
  return limits_.multiLine;
}

void TextBox::SetMultiLine(bool multiLine) {
  Touch();
  limits_.multiLine = multiLine;
  Changed();
}

Color TextBox::ForeColor() const {
  Touch();
  return foreColor_;
}

void TextBox::SetForeColor(Color color) {
  Touch();
  foreColor_ = color;
  Changed();
}

TextBox::Alignment TextBox::GetAlignment() const {
  Touch();
  return alignment_;
}

void TextBox::SetAlignment(Alignment alignment) {
  Touch();
  alignment_ = alignment;
  Changed();
}

}  // namespace ui
