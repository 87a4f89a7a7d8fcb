// The rules for what a person enters into a text field, which a text box
// and an editable combo box apply alike to typed, pasted and edited text
// (on screen, by script and in tests), never to text that code sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// What a text field takes from a person.
struct TextLimits {
  // The most characters (code points) the field holds; 0: no limit.
  int32_t maxLength = 0;
  // A field of more lines keeps line breaks and tabs; one of a single line
  // shows each of them as a blank, and so stores a blank.
  bool multiLine = false;
};

// A one-line field's text as it stands on screen: every control character
// (line feed, carriage return, tab, ...) and the line and paragraph
// separators become one blank each.
std::string AsShownOnOneLine(std::string_view text);

// `before`, `inserted` and `after` joined, with `inserted` cut at a
// character so that the whole holds no more than `maxLength` characters
// (0: no limit). Text that already holds more (set by code) keeps it and
// takes nothing new.
std::string Fitted(std::string_view before, std::string_view inserted, std::string_view after, int32_t maxLength);

// The text a person's input leaves in a field with `limits`: `edited`, the
// field's text after the input, shown on one line where the field has one,
// with what the input inserted into `old` (between the part of `old` it
// kept at the start and the part it kept at the end) cut to fit.
std::string Entered(std::string_view old, std::string_view edited, const TextLimits& limits);

}  // namespace ui
