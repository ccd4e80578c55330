#pragma once
// Saves of the settings that the window's controls change. The GUI thread
// only hands a save over; a thread of its own writes parameters.xml in the
// order the saves came, so that a click never waits for the file (or for the
// worker holding the file's lock). Each save writes the setting's value at the
// time it is written, so the last change always wins.
#include <string>

#include "core/setting.h"

namespace vorn {

void gf_saveSetting(const BoolParameter& setting);
void gf_saveSetting(const IntParameter& setting);
void gf_saveSetting(const StringParameter& setting);
// Assigns the value at once and saves it soon.
void gf_setSetting(StringParameter& setting, std::string value);

// Waits until every save handed over so far is written. The worker calls it
// before it reads parameters.xml, and the program before it ends.
void gf_waitForSettingSaves();

}  // namespace vorn
