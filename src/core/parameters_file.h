#pragma once
// parameters.xml: the settings file in the data folder. It is read at every
// worker start, and each change of a setting is saved at once by loading the
// file, changing or appending that one entry and replacing the file.
//
// One process-wide lock covers every load-change-save of the file and the
// whole reading at start, so the GUI and worker threads never lose each
// other's changes. Controls are refreshed only after the lock is released.
// A file that exists but cannot be read is never overwritten by the save of
// one setting; the next start keeps a copy as parameters.xml.bad first.
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/settings.h"

namespace vorn {

// Appended to the name of an unreadable settings file to keep a copy of it.
inline constexpr std::string_view kBadFileSuffix = ".bad";

// The settings file: the data folder's parameters.xml, unless overridden.
std::filesystem::path gf_parametersPath();
// Points the settings file elsewhere (tests); an empty path restores the default.
void gf_setParametersPath(const std::filesystem::path& path);

// Appends an attribute "true" or "false"; false when it could not be added.
bool gf_setBoolAttribute(pugi::xml_node element, const char* attributeName, bool flag);

// What the reading at start found.
struct ParameterReading {
    // The values came from an existing, readable file.
    bool fromFile = false;
    // The settings that the file did not hold (all of them for a new file).
    std::vector<const Parameter*> missing;

    bool wasMissing(const Parameter& setting) const;
};

// Reads every listed setting from parameters.xml, appends the missing keys
// with their defaults, removes empty folder settings and writes the file back.
// A missing or unreadable file is replaced by one with the defaults (an
// unreadable one is first copied to parameters.xml.bad). Logs a section with
// every value. Refreshes the controls of the listed options at the end.
ParameterReading gf_readParameters(const ParameterLists& lists);

// Removes the setting's entry from the file ("Parameter '{}' removed").
void gf_removeParameter(const Parameter& setting);

// Saves a switch (the function form of BoolParameter::save).
inline void gf_saveBoolParameter(const BoolParameter& setting) { setting.save(); }

// Reads the given numbers from the file without logging and without writing
// it; false (values unchanged) when the file is missing or unreadable.
bool gf_readIntParametersQuietly(std::initializer_list<IntParameter*> settings);

}  // namespace vorn
