// Command button. A user's click first moves the focus to the button, which
// validates the control that had it; when that validation cancels, the
// click is swallowed and Click does not run. A button that confirms the
// dialog (OK, Speichern, Übernehmen) is not pressed while the date picker
// that has the focus shows a date a person typed that is no date
// (ui::test::User::MayPress).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/control.h"

namespace ui {

class CommandButton : public Control {
 public:
  CommandButton(Container& parent, std::string name) : Control(parent, std::move(name)) {}

  const std::string& Caption() const;
  void SetCaption(std::string caption);

  // Whether the button confirms the dialog (a design value; default false).
  bool Confirms() const { return confirms_; }
  void SetConfirms(bool confirms) { confirms_ = confirms; }

  bool TakesFocus() const override { return true; }

  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool confirms_ = false;
};

}  // namespace ui
