// The date field of a date picker on screen: a QDateEdit (its look, the
// calendar popup, the arrow keys stepping day, month or year) whose text a
// person types as they would write the date.
//
// QDateEdit checks each key against its format one part at a time: two
// digits fill the day and move on, and the full stop typed next skips the
// month as well, so "01.02.2027" typed from the day lands in the wrong
// parts. Here the field keeps what is typed as text of its own until the
// person leaves the field or presses Enter (Commit), and reads it then as
// a script's date is read (d.M.yyyy, dd.MM.yyyy):
//  - Tab and Shift+Tab select the whole date: what is typed replaces it;
//  - a click into the day, the month or the year, of the date or of the
//    text being typed, puts the caret into that part, and a digit typed
//    then replaces the part (a click into the month, say, and "05" change
//    the month alone);
//  - a part that has all its digits (two of day or month, or one that no
//    second digit could follow, four of the year) moves on to the next
//    part, adding the full stop after it where there is none yet, so that
//    eight digits (ddMMyyyy) read as dd.MM.yyyy; a full stop typed right
//    after that does not move on again;
//  - Backspace takes back the last digit typed, and with it a full stop
//    the field added after it ("01", Backspace and "2" give "02."); Delete
//    removes the character after the caret, and what is typed over a
//    selection replaces it;
//  - what the field shows when it is left is what is read: text that is no
//    date leaves the date the field had, shown again, and is never read
//    as another date. Another window coming up (a message box) does not
//    leave the field: the text stays until the person is back. A click
//    on another control leaves it once the window has read the text
//    (FormWindow), where a confirmation may refuse a date that is no
//    date and keep the text.
// While text is being typed, QDateEdit's own handling sees none of it:
// every other key, a click on the field's frame or calendar button, a step
// and the loss of the focus take the typed text first.
#pragma once

#include <QDateEdit>
#include <QPoint>
#include <QValidator>

#include <functional>
#include <optional>

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

namespace ui::qt {

class DateField : public QDateEdit {
 public:
  explicit DateField(QWidget* parent);

  // Takes what the person typed: the date it names, or, for text that is
  // no date, the date the field had; shows that date again. Without typed
  // text, reads the field's text as QDateEdit does.
  void Commit();
  // The text the person is typing, not read yet; none while the field
  // shows its date.
  std::optional<QString> Typed() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QValidator::State validate(QString& text, int& pos) const override;
  void stepBy(int steps) override;

 private:
  // Types a digit, a full stop, Backspace or Delete; false for any other
  // key. Other characters are swallowed.
  bool Type(const QKeyEvent& key);
  // Shows `text` with [start, start + length) selected (the caret at its
  // end), out of QDateEdit's sight.
  void Show(const QString& text, int start, int length);
  // The text of the field's date (blank for the empty date it keeps
  // hidden, the day before the first date it takes).
  QString DateText() const;
  // Runs QDateEdit's `handling` of an event, with the text being typed
  // shown as it was afterwards.
  void KeepingTyped(const std::function<void()>& handling);
  bool Empty() const;
  bool OnCalendarButton(QPoint pos) const;

  bool typing_ = false;    // the text shown is the person's, not yet read
  bool intoPart_ = false;  // a click put the caret into a part: a digit replaces it
  bool movedOn_ = false;   // the last digit filled its part and moved on
  // With movedOn_: where that digit stands, and whether the field added
  // the full stop after it.
  int digitAt_ = 0;
  bool stopAdded_ = false;
};

}  // namespace ui::qt
