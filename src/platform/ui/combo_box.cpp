/*
 * Keeps a combo box's entries with their ItemData, the selected index (-1 for none), the index
 * added last and the edit text, all in one object. Methods that select go through Select, which
 * keeps text_ equal to the chosen entry and calls Changed, and then raise OnClick. Text reads
 * text_ only for an editable combo; a drop-down list's text always comes from the selected entry.
 */
#include "platform/ui/combo_box.h"

namespace ui {

void ComboBox::AddItem(std::string text) {
  Touch();
  entries_.push_back(Entry{std::move(text), 0});
  newIndex_ = static_cast<int32_t>(entries_.size()) - 1;
  Changed();
}

void ComboBox::Clear() {
  Touch();
  entries_.clear();
  listIndex_ = -1;
  newIndex_ = -1;
  text_.clear();
  Changed();
}

int32_t ComboBox::ListCount() const {
  Touch();
  return static_cast<int32_t>(entries_.size());
}

int32_t ComboBox::NewIndex() const {
  Touch();
  return newIndex_;
}

const std::string& ComboBox::List(int32_t i) const {
  if (i < 0 || i >= ListCount()) RaiseInvalidPropertyIndex();
  return entries_[static_cast<size_t>(i)].text;
}

void ComboBox::SetList(int32_t i, std::string text) {
  if (i < 0 || i >= ListCount()) RaiseInvalidPropertyIndex();
  entries_[static_cast<size_t>(i)].text = std::move(text);
  // A drop-down list reads its text from the entry, so only an editable combo whose selected entry
  // was renamed refreshes text_; listIndex_ stays.
  if (i == listIndex_ && style_ == Style::Editable) text_ = entries_[static_cast<size_t>(i)].text;
  Changed();
}

int32_t ComboBox::ItemData(int32_t i) const {
  if (i < 0 || i >= ListCount()) RaiseInvalidPropertyIndex();
  return entries_[static_cast<size_t>(i)].data;
}

void ComboBox::SetItemData(int32_t i, int32_t data) {
  if (i < 0 || i >= ListCount()) RaiseInvalidPropertyIndex();
  entries_[static_cast<size_t>(i)].data = data;
}

int32_t ComboBox::ListIndex() const {
  Touch();
  return listIndex_;
}

void ComboBox::SetListIndex(int32_t i) {
  if (i < -1 || i >= ListCount()) RaiseInvalidPropertyValue();
  // Setting -1 when nothing is selected only empties the edit text and raises no click; from a
  // selection it goes through Select and clicks.
  if (i == -1 && listIndex_ == -1) {
    text_.clear();
    Changed();
    return;
  }
  Select(i);
  Raise(OnClick);
}

std::string ComboBox::Text() const {
  Touch();
  if (style_ == Style::Editable) return text_;
  if (listIndex_ < 0) return {};
  return entries_[static_cast<size_t>(listIndex_)].text;
}

void ComboBox::SetText(std::string text) {
  Touch();
  int32_t found = -1;
  // The first equal entry wins: with entries "a", "b", "a", the text "a" gives index 0.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].text == text) {
      found = static_cast<int32_t>(i);
      break;
    }
  }
  if (style_ == Style::Editable) {
    // Takes the text even when no entry matches (found -1), and raises no click.
    listIndex_ = found;
    text_ = std::move(text);
    Changed();
    return;
  }
  // A text not among the entries raises 380 here, before Select.
  if (found < 0) RaiseInvalidPropertyValue();
  Select(found);
  Raise(OnClick);
}

int32_t ComboBox::MaxLength() const {
  Touch();
  return maxLength_;
}

void ComboBox::SetMaxLength(int32_t length) {
  Touch();
  if (length < 0) RaiseInvalidPropertyValue();
  maxLength_ = length;
  Changed();
}

void ComboBox::Select(int32_t i) {
  listIndex_ = i;
  if (i < 0) {
    text_.clear();
  } else {
    text_ = entries_[static_cast<size_t>(i)].text;
  }
  Changed();
}

}  // namespace ui
