// The message of a field whose entry a dialog does not take (a number that
// is no number, a date that is no date); the field keeps the focus.
#pragma once

#include <string>

#include "platform/ui/controls.h"

namespace kp {

// "Ungültige Eingabe in <name> !", with the information icon, titled
// "Bitte ändern ...".
void ShowInvalidInput(const std::string& name);

// Has `picker` say so when a person confirms the dialog with text typed
// there that is no date (DatePicker::NoDate), naming the field by the
// caption of `label`, the label beside it. Both must outlive the dialog's
// use of the picker.
void ShowInvalidDateInput(ui::DatePicker& picker, const ui::Label& label);

}  // namespace kp
