/*
 * Applies a text field's input rules to the text an edit leaves. Entered shows a one-line field's
 * text on one line. Only when that text holds more bytes than the limit does it find the inserted
 * part from the bytes old and new text share at start and end. Fitted then cuts that part to the
 * room left. The shared parts end on UTF-8 character boundaries, so no cut splits a character.
 */
#include "platform/ui/entered_text.h"

#include <algorithm>

#include "platform/text.h"

namespace ui {

namespace {

// A UTF-8 continuation byte has 10 as its top two bits.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes `a` and `b` share at their start, ending at a character of both.
size_t SharedStart(std::string_view a, std::string_view b) {
  // After matching, n steps back while the byte at n continues a character in either text.
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && ((n < a.size() && IsContinuation(a[n])) || (n < b.size() && IsContinuation(b[n])))) --n;
  return n;
}

// The bytes they share at their end, at most `most`, starting at a
// character of both.
size_t SharedEnd(std::string_view a, std::string_view b, size_t most) {
  // most keeps the end from overlapping the shared start; the bytes counted are equal in both
  // texts, so checking a alone finds the character start.
  size_t n = 0;
  while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  while (n > 0 && IsContinuation(a[a.size() - n])) --n;
  return n;
}

}  // namespace

std::string AsShownOnOneLine(std::string_view text) {
  static constexpr std::string_view kLineSeparator = "\u2028";
  static constexpr std::string_view kParagraphSeparator = "\u2029";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::string_view rest = text.substr(i);
    // Bytes below 0x20 and 0x7F are whole characters in UTF-8, so each gives one blank.
    if (c < 0x20 || c == 0x7F) {
      shown += ' ';
    } else if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
      shown += ' ';
      // Both separators are three bytes in UTF-8; this and the loop's ++i skip them whole.
      i += kLineSeparator.size() - 1;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

std::string Fitted(std::string_view before, std::string_view inserted, std::string_view after, int32_t maxLength) {
  std::string text(before);
  // A text has no more characters than bytes: most texts need no count.
  if (maxLength > 0 && before.size() + inserted.size() + after.size() > static_cast<size_t>(maxLength)) {
    // room is 0 when before and after already exceed the limit, so nothing is inserted.
    const int32_t room = std::max(0, maxLength - rt::Len(before) - rt::Len(after));
    text += rt::Left(inserted, std::min(room, rt::Len(inserted)));
  } else {
    text += inserted;
  }
  text += after;
  return text;
}

std::string Entered(std::string_view old, std::string_view edited, const TextLimits& limits) {
  const std::string shown = limits.multiLine ? std::string(edited) : AsShownOnOneLine(edited);
  const std::string_view text = shown;
  if (limits.maxLength <= 0 || text.size() <= static_cast<size_t>(limits.maxLength)) return shown;
  const size_t start = SharedStart(old, text);
  // With old "abc", edited "abXYc" and maxLength 4: start 2, most min(3,5)-2=1, end 1, so "ab" +
  // "XY" + "c"; room 4-2-1=1 gives "abXc".
  const size_t end = SharedEnd(old, text, std::min(old.size(), text.size()) - start);
  return Fitted(text.substr(0, start), text.substr(start, text.size() - start - end), text.substr(text.size() - end),
                limits.maxLength);
}

}  // namespace ui
