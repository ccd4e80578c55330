#pragma once
// Writing setting values into their controls and reading typed text back.
// Callable from the GUI thread and from the worker; no lock is held across
// the calls to the controls.
#include <cstdint>
#include <string>

#include "core/settings.h"

namespace vorn {

// A whole number in decimal; a combo box (which takes no typed text) selects
// the entry of that value instead, or none when the value is not a choice.
void gf_showIntOption(IntWithControl option);
// A float edit box: no decimals when whole, else one.
void gf_showFloatOption(EditOption& option);
// A text edit box: the setting's current value.
void gf_showStringOption(StringOption& option);
// Empties the text of the control with this id (nothing without a control).
void lf_showText(uint16_t controlId);

// The control's text in UTF-16 ("GetDlgItem failed for ID {}" logged and the
// empty text without a control).
std::wstring lf_getControlText(uint16_t controlId);
// The same in UTF-8; a text that does not convert is logged and read as empty.
std::string lf_getTextFromId(uint16_t controlId);

// Fills the combo box of a choice setting and selects its value.
void gf_fillComboBox(SelectOption& option);

// Makes OptionControl::refresh and OptionControl::enable act on the controls.
void gf_installControlHooks();

}  // namespace vorn
