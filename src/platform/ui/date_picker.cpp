/*
 * Stores a date picker's value, which may be empty, and reads dates written as day.month.year.
 * SetValue checks the range, ignores an unchanged value, and otherwise calls Changed and raises
 * OnChange. DateOfText splits on dots, checks each part with Digits, builds the day with
 * DateSerial and rejects it when it does not read back.
 */
#include "platform/ui/date_picker.h"

#include <vector>

#include "platform/text.h"

namespace ui {

std::optional<rt::Date> DatePicker::Value() const {
  Touch();
  return value_;
}

rt::Variant DatePicker::ValueVariant() const {
  Touch();
  if (!value_) return rt::Variant::Null();
  return rt::Variant(*value_);
}

void DatePicker::SetValue(std::optional<rt::Date> value) {
  Touch();
  if (value && !rt::IsValidDate(*value)) RaiseInvalidPropertyValue();
  // An equal value, empty over empty too, raises no Change.
  if (value == value_) return;
  value_ = value;
  Changed();
  Raise(OnChange);
}

bool DatePicker::AllowEmpty() const {
  Touch();
  return allowEmpty_;
}

void DatePicker::SetAllowEmpty(bool allow) {
  Touch();
  allowEmpty_ = allow;
  Changed();
}

namespace {

bool Digits(std::string_view s, size_t least, size_t most) {
  if (s.size() < least || s.size() > most) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<rt::Date> DateOfText(std::string_view text) {
  const std::vector<std::string> parts = rt::Split(text, ".");
  if (parts.size() != 3) return std::nullopt;
  const std::string &d = parts[0], &m = parts[1], &y = parts[2];
  // Only all-digit parts of at most four characters reach stoi, so none is empty or out of range.
  if (!Digits(d, 1, 2) || !Digits(m, 1, 2) || !Digits(y, 4, 4)) return std::nullopt;
  const int32_t day = std::stoi(d), month = std::stoi(m), year = std::stoi(y);
  // Four digits still allow 0000 to 0099; these are refused.
  if (year < 100 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const rt::Date date = rt::DateSerial(year, month, day);
  if (rt::Day(date) != day || rt::Month(date) != month) return std::nullopt;  // 31.4. rolls over
  return date;
}

}  // namespace ui
