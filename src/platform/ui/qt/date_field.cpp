#include "platform/ui/qt/date_field.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <functional>
#include <optional>

#include "platform/ui/date_picker.h"
#include "platform/ui/qt/conversions.h"

namespace ui::qt {

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A part of the text "day.month.year" being typed: its index (0 the day, 1
// the month, 2 the year; more full stops give more) and where it stands.
struct Part {
  int index = 0;
  int start = 0;
  int end = 0;  // the full stop after it, or the end of the text
};

// The part in which position `pos` of `text` lies.
Part PartAt(const QString& text, int pos) {
  Part part;
  for (int i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == u'.') {
      ++part.index;
      part.start = i + 1;
    }
  }
  part.end = static_cast<int>(text.indexOf(u'.', part.start));
  if (part.end < 0) part.end = static_cast<int>(text.size());
  return part;
}

// Whether the part `index` has all its digits: four of the year; two of
// day or month, or one that no second digit can follow (a day from 4, a
// month from 2).
bool Filled(int index, QStringView digits) {
  for (QChar c : digits) {
    if (!IsDigit(c)) return false;
  }
  if (index >= 2) return digits.size() >= 4;
  if (digits.size() >= 2) return true;
  return digits.size() == 1 && digits[0] > (index == 0 ? u'3' : u'1');
}

bool IsModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
         key == Qt::Key_Meta || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

bool MovesCaret(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}

bool IsMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

}  // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
  lineEdit()->installEventFilter(this);
  // A date set while text is typed (by code) takes the text's place.
  QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
    typing_ = false;
    intoPart_ = false;
    movedOn_ = false;
  });
}

void DateField::Commit() {
  if (!typing_) {
    interpretText();
    return;
  }
  typing_ = false;
  intoPart_ = false;
  movedOn_ = false;
  if (const std::optional<rt::Date> day = DateOfText(FromQ(lineEdit()->text()))) setDate(ToQDate(*day));
  const QString shown = DateText();
  Show(shown, static_cast<int>(shown.size()), 0);
}

std::optional<QString> DateField::Typed() const {
  if (!typing_) return std::nullopt;
  return lineEdit()->text();
}

bool DateField::Empty() const { return date() == minimumDate() && !specialValueText().isEmpty(); }

QString DateField::DateText() const { return Empty() ? specialValueText() : textFromDateTime(dateTime()); }

void DateField::Show(const QString& text, int start, int length) {
  QLineEdit* line = lineEdit();
  const QSignalBlocker blocker(line);
  if (line->text() != text) line->setText(text);
  if (length > 0) {
    line->setSelection(start, length);
  } else {
    line->setCursorPosition(start);
  }
}

bool DateField::Type(const QKeyEvent& key) {
  const bool back = key.key() == Qt::Key_Backspace;
  const bool forward = key.key() == Qt::Key_Delete;
  const QString typed = key.text();
  const bool character = typed.size() == 1 && typed[0].isPrint();
  if (!back && !forward && !character) return false;
  const QChar ch = character ? typed[0] : QChar();
  if (character && !IsDigit(ch) && ch != u'.') return true;

  QLineEdit* line = lineEdit();
  QString text = line->text();
  int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  int length = static_cast<int>(line->selectedText().size());
  const auto selectPart = [&](const Part& part) {
    start = part.start;
    length = part.end - part.start;
  };
  if (!typing_ && Empty()) {
    text.clear();
    start = 0;
    length = 0;
  } else if ((!typing_ || intoPart_) && length == 0 && character) {
    // The caret where a click put it: the part there is typed anew.
    selectPart(PartAt(text, start));
  }
  if (!typing_) movedOn_ = false;
  intoPart_ = false;

  if (back && movedOn_) {
    // The digit that moved on is taken back, with the full stop the field
    // added after it; the caret stands where the digit stood.
    text.remove(digitAt_, stopAdded_ ? 2 : 1);
    start = digitAt_;
    length = 0;
    movedOn_ = false;
  } else if (back || forward) {
    if (length == 0 && back && start > 0) {
      --start;
      length = 1;
    } else if (length == 0 && forward && start < text.size()) {
      length = 1;
    }
    text.remove(start, length);
    length = 0;
    movedOn_ = false;
  } else if (ch == u'.') {
    if (movedOn_) {
      // The part filled itself and moved on already.
      movedOn_ = false;
      return true;
    }
    if (text.mid(start, length).contains(u'.')) {
      text.remove(start, length);
    } else {
      start += length;
    }
    length = 0;
    const Part part = PartAt(text, start);
    if (part.end < text.size()) {
      selectPart(PartAt(text, part.end + 1));
    } else if (part.index < 2) {
      text.insert(start++, u'.');
    }
  } else {
    text.replace(start, length, ch);
    digitAt_ = start++;
    length = 0;
    const Part part = PartAt(text, start);
    movedOn_ = part.index < 2 && start == part.end &&
               Filled(part.index, QStringView(text).mid(part.start, part.end - part.start));
    stopAdded_ = movedOn_ && part.end == text.size();
    if (stopAdded_) {
      text.insert(start++, u'.');
    } else if (movedOn_) {
      selectPart(PartAt(text, part.end + 1));
    }
  }
  typing_ = true;
  Show(text, start, length);
  return true;
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
  if (plain && !isReadOnly() && Type(*event)) {
    event->accept();
    return;
  }
  if (typing_ && IsModifier(event->key())) return;
  if (typing_ && plain && MovesCaret(event->key())) {
    const QSignalBlocker blocker(lineEdit());
    static_cast<QObject*>(lineEdit())->event(event);
    intoPart_ = false;
    movedOn_ = false;
    return;
  }
  if (typing_) Commit();
  QDateEdit::keyPressEvent(event);
}

void DateField::focusInEvent(QFocusEvent* event) {
  if (typing_) {
    // Back in the field: the text typed stays as it was.
    KeepingTyped([&] { QDateEdit::focusInEvent(event); });
    return;
  }
  QDateEdit::focusInEvent(event);
  // QDateEdit selects the day (the year for Shift+Tab), and the arrow keys
  // step that part; what is typed replaces the whole date.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->selectAll();
  }
}

void DateField::focusOutEvent(QFocusEvent* event) {
  // Another window coming up leaves the text typed as it is; a click
  // elsewhere in the window has the window read it before the click goes
  // on (FormWindow::PressOn), which may refuse it.
  const Qt::FocusReason reason = event->reason();
  if (typing_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::MouseFocusReason) Commit();
  KeepingTyped([&] { QDateEdit::focusOutEvent(event); });
}

void DateField::KeepingTyped(const std::function<void()>& handling) {
  if (!typing_) return handling();
  // QDateEdit shows its date again when the focus comes or goes.
  const QString typed = lineEdit()->text();
  const int caret = lineEdit()->cursorPosition();
  handling();
  Show(typed, caret, 0);
}

void DateField::mousePressEvent(QMouseEvent* event) {
  if (typing_) Commit();
  // With a calendar button QDateEdit takes a press on the frame around the
  // text for one on a spin box's up button (the first part of either
  // control) and steps the date: here only the button takes a press.
  if (calendarPopup() && !OnCalendarButton(event->position().toPoint())) {
    event->accept();
    return;
  }
  QDateEdit::mousePressEvent(event);
}

bool DateField::OnCalendarButton(QPoint pos) const {
  QStyleOptionComboBox option;
  option.initFrom(this);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, this) == QStyle::SC_ComboBoxArrow;
}

void DateField::contextMenuEvent(QContextMenuEvent* event) {
  if (typing_) Commit();
  QDateEdit::contextMenuEvent(event);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
  // A click into the text being typed moves the caret there; a digit
  // typed next replaces the part it stands in.
  if (typing_ && watched == lineEdit() && IsMouse(event->type())) {
    const QSignalBlocker blocker(lineEdit());
    static_cast<QObject*>(lineEdit())->event(event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      movedOn_ = false;
      intoPart_ = true;
    }
    return true;
  }
  return QDateEdit::eventFilter(watched, event);
}

QValidator::State DateField::validate(QString& text, int& pos) const {
  if (typing_) return QValidator::Intermediate;
  return QDateEdit::validate(text, pos);
}

void DateField::stepBy(int steps) {
  if (typing_) Commit();
  QDateEdit::stepBy(steps);
}

}  // namespace ui::qt
