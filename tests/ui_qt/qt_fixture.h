// Fixture of the Qt front end's tests: the front end started for each test
// (Qt service and drawing interface installed), a fixed today, a clean event
// boundary, and helpers to open a form's window and reach its widgets.
//
//   class QtUiInput : public qttest::QtUi {};
//   TEST_F(QtUiInput, ...) {
//     auto f = uitest::NewLoadedForm();
//     ui::qt::FormWindow& w = Open(*f);
//     QTest::keyClicks(Widget<QLineEdit>(w, f->txtDauer), "24");
//   }
//
// QtFixture<Base> puts the front end over another fixture, such as the core
// tests' stand-in host (QtFixture<coretest::CoreTest>): the Qt service takes
// the place of the base's service while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/date.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/front_end.h"
#include "platform/ui/qt/layout.h"

namespace qttest {

// A fixed today and nothing else.
class TodayFixed : public ::testing::Test {
 protected:
  void SetUp() override { rt::SetToday(rt::DateSerial(2024, 3, 10)); }
  void TearDown() override { rt::SetToday(std::nullopt); }
};

template <class Base>
class QtFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ui::SetEventErrorReporter({});
    ui::ClearEventErrors();
    frontEnd_ = ui::qt::StartFrontEnd();
    ASSERT_NE(frontEnd_, nullptr);
  }

  void TearDown() override {
    opened_.clear();
    frontEnd_.reset();
    ui::SetEventErrorReporter({});
    ui::ClearEventErrors();
    Base::TearDown();
  }

  // Shows the window of `form` (by its registered or generic layout, or by
  // `layout`) without waiting for it, as the active window. Window and form
  // stay until the test ends.
  ui::qt::FormWindow& Open(std::shared_ptr<ui::Form> form, std::optional<ui::qt::FormLayout> layout = std::nullopt) {
    auto window = std::make_unique<ui::qt::FormWindow>(*form, layout ? *layout : ui::qt::LayoutFor(*form));
    opened_.push_back(Opened{std::move(form), std::move(window)});
    QDialog& dialog = opened_.back().window->dialog();
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    return *opened_.back().window;
  }

  // The widget of a control as a W (null when it is another kind).
  template <class W>
  static W* Widget(const ui::qt::FormWindow& w, const ui::Control& c) {
    return qobject_cast<W*>(w.WidgetOf(c));
  }
  // The widget that takes the control's focus, as a W.
  template <class W>
  static W* FocusWidget(const ui::qt::FormWindow& w, const ui::Control& c) {
    return qobject_cast<W*>(w.FocusWidgetOf(c));
  }

  // The control whose widget has the window's keyboard focus, or null.
  static const ui::Control* FocusedControl(const ui::qt::FormWindow& w) {
    // Frames come before what stands in them: the last match is the control.
    QWidget* focus = w.dialog().focusWidget();
    const ui::Control* found = nullptr;
    for (ui::Control* c : w.Placed()) {
      QWidget* widget = w.WidgetOf(*c);
      if (widget == focus || widget->isAncestorOf(focus)) found = c;
    }
    return found;
  }

  // A window goes before its form.
  struct Opened {
    std::shared_ptr<ui::Form> form;
    std::unique_ptr<ui::qt::FormWindow> window;
  };

  std::unique_ptr<ui::qt::FrontEnd> frontEnd_;
  std::vector<Opened> opened_;
};

using QtUi = QtFixture<TodayFixed>;

// What is wrong with how a window shows its form: a control the form shows
// whose widget is not visible or reaches outside the window, or two visible
// widgets of controls that overlap (a frame and what stands in it do not
// count). Empty when the layout is sound.
inline std::vector<std::string> LayoutProblems(const ui::qt::FormWindow& w) {
  std::vector<std::string> problems;
  const QRect window = w.dialog().rect();
  std::vector<std::pair<const ui::Control*, QRect>> shown;
  for (const ui::Control* c : w.Placed()) {
    bool visible = true;
    for (const ui::Control* p = c; p != &w.form(); p = p->Parent()) visible = visible && p->Visible() && !w.Covered(*p);
    if (!visible) continue;
    QWidget* widget = w.WidgetOf(*c);
    if (!widget->isVisible()) {
      problems.push_back(c->Name() + " is not visible");
      continue;
    }
    const QRect box(widget->mapTo(&w.dialog(), QPoint(0, 0)), widget->size());
    if (!window.contains(box)) problems.push_back(c->Name() + " reaches outside the window");
    for (const auto& [other, otherBox] : shown) {
      QWidget* otherWidget = w.WidgetOf(*other);
      if (widget->isAncestorOf(otherWidget) || otherWidget->isAncestorOf(widget)) continue;
      if (box.intersects(otherBox)) problems.push_back(c->Name() + " overlaps " + other->Name());
    }
    shown.emplace_back(c, box);
  }
  return problems;
}

// What keeps a list view's columns from showing: a shown column that is
// cut off or narrower than its heading, or the list scrolling sideways.
// Empty when every column shows within the list.
inline std::vector<std::string> ColumnProblems(const QTreeWidget& list) {
  std::vector<std::string> problems;
  const QHeaderView& header = *list.header();
  for (int i = 0; i < list.columnCount(); ++i) {
    if (list.isColumnHidden(i)) continue;
    const std::string name = list.headerItem()->text(i).toStdString();
    const int left = header.sectionViewportPosition(i);
    if (left < 0 || left + header.sectionSize(i) > list.viewport()->width()) problems.push_back(name + " is cut off");
    if (header.sectionSize(i) < header.sectionSizeHint(i)) problems.push_back(name + " is narrower than its heading");
  }
  if (list.horizontalScrollBar()->maximum() > 0) problems.push_back("the list scrolls sideways");
  return problems;
}

// Saves a picture as <name>.png in the build's picture folder.
inline bool SavePicture(const QImage& picture, const std::string& name) {
  QDir().mkpath(QStringLiteral(KP_PICTURE_DIR));
  return picture.save(QStringLiteral(KP_PICTURE_DIR "/") + QString::fromStdString(name) + ".png");
}
inline bool SavePicture(const ui::qt::FormWindow& w, const std::string& name) {
  return SavePicture(w.dialog().grab().toImage(), name);
}

// How a person comes into a date field: with Tab from the control before
// it, with Shift+Tab from the one after it, or with a click into the text
// of its day, month or year.
enum class Into { Tab, BackTab, Day, Month, Year };

inline const char* NameOf(Into into) {
  constexpr std::array<const char*, 5> kNames = {"Tab", "Shift+Tab", "a click into the day",
                                                 "a click into the month", "a click into the year"};
  return kNames[static_cast<size_t>(into)];
}

// The date field of a date picker's widget.
inline QDateEdit* DateFieldOf(QWidget* picker) { return picker->findChild<QDateEdit*>(); }

// Clicks into the day, month or year (`into`) of the text a date field
// shows, "dd.MM.yyyy" or typed so far: between the part's first two
// digits.
inline void ClickIntoPart(QDateEdit* field, Into into) {
  auto* line = field->findChild<QLineEdit*>();
  const int caret = into == Into::Day ? 1 : into == Into::Month ? 4 : 8;
  const int y = line->height() / 2;
  int x = 0;
  while (x < line->width() && line->cursorPositionAt(QPoint(x, y)) != caret) ++x;
  ASSERT_LT(x, line->width()) << "no place for the caret at " << caret << " in " << line->text().toStdString();
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, y));
}

// Brings the keyboard focus into the date field `into` says, with the keys
// and clicks a person uses, and types `text` there key by key.
inline void TypeIntoDate(QDateEdit* field, Into into, const QString& text) {
  QWidget* window = field->window();
  const auto key = [window](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(window->focusWidget(), k, m);
  };
  if (into == Into::Tab || into == Into::BackTab) {
    // A click into the field gives it the focus.
    QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
    key(into == Into::Tab ? Qt::Key_Backtab : Qt::Key_Tab, into == Into::Tab ? Qt::ShiftModifier : Qt::NoModifier);
    key(into == Into::Tab ? Qt::Key_Tab : Qt::Key_Backtab, into == Into::Tab ? Qt::NoModifier : Qt::ShiftModifier);
  } else {
    ClickIntoPart(field, into);
  }
  ASSERT_TRUE(window->focusWidget() == field || field->isAncestorOf(window->focusWidget())) << NameOf(into);
  QTest::keyClicks(window->focusWidget(), text);
}

// Turns the mouse wheel by `notches` (up for more than 0) over the middle
// of `widget`, as a person does: the wheel goes to the widget under the
// pointer and on to those that hold it while none takes it.
inline void TurnWheel(QWidget* widget, int notches) {
  const QPoint middle = widget->rect().center();
  QWidget* under = widget->childAt(middle);
  if (under == nullptr) under = widget;
  const QPointF at = under->mapFrom(widget, QPointF(middle));
  for (int i = 0; i < std::abs(notches); ++i) {
    QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the window system's wheel comes: QApplication passes only such a
    // wheel on to the widgets that hold the one under the pointer (sendEvent
    // would make it Qt's own, which stays where it is sent).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(under, &wheel);
  }
}

// Whether Qt's German translations are installed (Debian's
// qt6-translations-l10n): the front end shows Qt's standard texts in
// German then, and in English without them.
inline bool GermanQt() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"));
}

// Runs `action` once the event loop runs next: inside a modal window or
// message box the test opened.
inline void Soon(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

}  // namespace qttest
