// The window of one form: a QDialog holding a widget per control, laid out
// by the form's layout (layout.h), bound both ways to the controls
// (bindings.h). The dialog carries the form's name as its object name, and
// each control's widget the control's name.
//
// The window is the form's display (ui::Display) while it exists. A change
// made outside a person's action (by the code that shows the form, or while
// a nested window or message box is up) shows on its widget at once. The
// changes a person's action makes, with every handler it runs, are
// collected and each control's widget shows them once, when the action
// returns: a handler that adds thousands of entries to a list fills its
// widget once, not once per entry. Before a nested window or message box
// comes up, and before pending events run (DoEvents), every window shows
// what was collected so far (NestedLoop).
// A person's actions go to the controls through ui::test::User, the path
// tests and scripts take:
//  - a mouse press on a control that does not hold the focus first moves
//    the focus there; when the control left cancels its validation, the
//    press is swallowed (a button is not clicked, a list keeps its entry);
//  - Tab and Shift+Tab move the focus in the order of the layout, with the
//    same validation; a cancel keeps the focus where it was;
//  - before the focus moves that way, the control that has it takes what
//    its widget held back (a date typed into a picker); a press on a
//    button that confirms the dialog while a date typed is no date is
//    swallowed instead, and the focus stays in the date;
//  - keys typed into a text box pass its KeyPress filter, then edit the
//    text at the caret; other edits (Delete, cut, paste) store the text;
//  - the wheel steps a field (a date, a combo box) only while it has the
//    focus; over one that has not, the wheel changes nothing and goes on
//    to what holds the field (the window's body scrolls, where it does).
// Closing the window (its close button or Escape) hides the form, as the
// original's forms were unloaded: no handler of the add-on runs. The
// window closes when the form is hidden, by the add-on or that way.
#pragma once

#include <QDialog>
#include <QObject>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/qt/bindings.h"
#include "platform/ui/qt/layout.h"
#include "platform/ui/simulated_user.h"

class QGridLayout;
class QScrollArea;

namespace ui::qt {

class FormWindow : public Display, private QObject {
 public:
  // Builds the window of `form` (created and loaded) by `layout` and
  // attaches it as the form's display. The form must outlive the window. A layout naming a control the form
  // lacks, a control twice, or a control outside its frame is a
  // programming error (std::logic_error).
  FormWindow(Form& form, const FormLayout& layout, QWidget* parent = nullptr);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Form& form() const { return form_; }
  QDialog& dialog() const { return *dialog_; }

  // Shows the window modally until the form is hidden (at once when it is
  // not shown). An exception that escaped a person's action (one that no
  // event boundary takes, such as ui::ScriptFailure) closes the window and
  // is thrown again here.
  void Run();
  // For a window shown without Run: throws such an exception, if any.
  void RethrowFailure();

  // The widget placed for the control, and the one that takes its focus;
  // null for a control without a widget.
  QWidget* WidgetOf(const Control& control) const;
  QWidget* FocusWidgetOf(const Control& control) const;
  // The controls with a widget, in the order of the layout.
  std::vector<Control*> Placed() const;
  // The names of the controls the layout declares (the rest the generic
  // rules placed).
  const std::vector<std::string>& Declared() const { return declared_; }
  // Whether a visible control stacked in front of `control` hides it.
  bool Covered(const Control& control) const;

  void Changed(Control& control) override;

  // Around an event loop run from inside a person's action (a modal window,
  // a message box, DoEvents): every window first shows what the action has
  // changed so far, and within the loop changes show at once again, or when
  // the loop's own actions return.
  class NestedLoop {
   public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

   private:
    int saved_;
  };

  // --- for the bindings ---
  // Runs a person's action on `control`, then shows the control, whatever
  // the action changed in any window, and the focus, as the forms have
  // them. Does nothing while the window shows a change (a widget's signal
  // raised by showing is no action).
  void Act(Control& control, const std::function<void(test::User&)>& action);
  bool Showing() const { return showing_ > 0; }

  // Tab (or Shift+Tab for `next` false) from the focused widget.
  void Tab(bool next);

  // --- for the dialog ---
  void UserClosed();
  // Sizes the window for its contents, within the screen.
  void FitToContents();
  // Tab or Shift+Tab: moves the widget focus, then the control's.
  bool FocusNext(bool next, const std::function<bool(bool)>& moveWidgetFocus);

 private:
  class ShowScope;
  struct Grid;

  void Build(const FormLayout& layout);
  void PlaceRows(Grid& grid, const std::vector<Row>& rows);
  void PlaceItem(Grid& grid, const Item& item, int row, int column, int span);
  Binding& PlaceControl(Grid& grid, const std::string& name, int lines);
  std::vector<Row> WithLeftovers(const Container& container, std::vector<Row> rows, Row* buttons) const;
  void Restack(size_t stack);
  void ShowForm();
  void ShowFocus();
  void SettleLayouts();
  void ShareWidths();
  void FitToScreen();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A press on `pressed`, a widget of `binding` (null: the control as a
  // whole): false where the form refused the control the focus.
  bool PressOn(Binding& binding, QObject* pressed);
  // Whether a press on `pressed` may go on, with what the focused
  // control's widget holds back (a button that confirms the dialog is not
  // pressed while a date typed is no date: ui::test::User::MayPress).
  bool MayPress(Control& pressed);
  // Before a person's action moves the focus: the control that has it
  // takes what its widget holds back (Binding::Commit).
  void CommitFocused();
  void Fail(std::exception_ptr failure);
  Binding* BindingOf(const Control& control) const;
  // Shows the control (or the form) as it is now.
  void Show(Control& control);
  // Shows what was collected for this window, or for every window.
  void ShowCollected();
  static void ShowAllCollected();

  Form& form_;
  QDialog* dialog_;  // owned; deleted with the window
  QScrollArea* body_ = nullptr;  // the scrolling area of the controls, in the dialog
  test::User user_;
  std::map<const Control*, std::unique_ptr<Binding>> bindings_;
  std::vector<Binding*> order_;              // in layout order
  std::map<QObject*, Binding*> widgets_;     // every widget of a binding
  // The cells of a row of frames side by side, by their columns.
  struct Beside {
    QGridLayout* layout;
    std::vector<int> columns;
  };
  std::vector<Beside> besides_;
  std::vector<std::vector<Control*>> stacks_;
  std::map<const Control*, size_t> stackOf_;
  std::vector<std::string> declared_;        // controls the layout names
  int showing_ = 0;
  // Changed while an action ran, shown when it returns.
  std::set<const Control*> collected_;
  bool running_ = false;
  std::exception_ptr failure_;
};

}  // namespace ui::qt
