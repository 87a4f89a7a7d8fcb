/*
 * Shows the invalid-entry message box and hooks that message to a date picker's no-date event,
 * naming the field by its label's caption.
 */
#include "core/invalid_input.h"

#include "platform/ui/service.h"

namespace kp {

void ShowInvalidInput(const std::string& name) {
  ui::MsgBox("Ungültige Eingabe in " + name + " !", ui::mb::IconInformation, "Bitte ändern ...");
}

void ShowInvalidDateInput(ui::DatePicker& picker, const ui::Label& label) {
  picker.OnNoDate = [&label] { ShowInvalidInput(label.Caption()); };
}

}  // namespace kp
