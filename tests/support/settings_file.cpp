#include "support/settings_file.h"

#include <algorithm>

#include <pugixml.hpp>

#include "core/log.h"
#include "core/parameters_file.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/files.h"

namespace vorn::test {

namespace fs = std::filesystem;

namespace {
// The log of the test's working folder, also after a test changed folders.
const fs::path& lf_logPath() {
    static const fs::path path = fs::absolute("Log.txt");
    return path;
}
}  // namespace

void resetSettingsToDefaults() {
    const ParameterLists lists = gf_parameterReadingLists();
    for (BoolParameter* setting : lists.switches) setting->value.store(setting->defaultValue);
    for (BoolOption* setting : lists.checkBoxes) setting->value.store(setting->defaultValue);
    for (IntParameter* setting : lists.numbers) setting->value.store(setting->defaultValue);
    for (const IntWithControl& number : lists.numbersWithControl)
        number.setting->value.store(number.setting->defaultValue);
    for (StringParameter* setting : lists.texts) setting->assign(setting->defaultValue);
    for (StringOption* setting : lists.textsWithControl) setting->assign(setting->defaultValue);
}

void SettingsFileTest::SetUp() {
    static const bool logOpened = [] {
        lf_logPath();
        gf_openLog();
        return true;
    }();
    (void)logOpened;
    stopRequested = false;
    windowClosed = false;
    gf_setControlRefreshHook(nullptr);
    resetSettingsToDefaults();
    dir = freshDir();
    file = dir / "parameters.xml";
    gf_setParametersPath(file);
    markLog();
}

void SettingsFileTest::markLog() { logStart_ = readFile(lf_logPath()).size(); }

void SettingsFileTest::TearDown() {
    gf_setControlRefreshHook(nullptr);
    gf_setParametersPath({});
}

std::vector<std::string> SettingsFileTest::newLogLines() const {
    return splitLines(readFile(lf_logPath()).substr(logStart_));
}

bool SettingsFileTest::logHas(const std::string& line) const {
    const auto lines = newLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Entries readEntries(const fs::path& file) {
    Entries entries;
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(file.c_str());
    EXPECT_TRUE(result) << file << ": " << result.description();
    const pugi::xml_node root = document.child("parameters");
    EXPECT_TRUE(root) << file;
    for (const pugi::xml_node entry : root.children()) {
        EXPECT_STREQ(entry.name(), "parameter");
        entries.emplace_back(entry.attribute("name").as_string(), entry.attribute("value").as_string());
    }
    return entries;
}

std::string parametersFileWith(const Entries& entries) {
    std::string text = "<?xml version=\"1.0\"?>\n<parameters>\n";
    for (const auto& [name, value] : entries)
        text += "\t<parameter name=\"" + name + "\" value=\"" + value + "\" />\n";
    return text + "</parameters>\n";
}

std::string valueOf(const Entries& entries, const std::string& key) {
    for (const auto& [name, value] : entries)
        if (name == key) return value;
    return "(missing)";
}

bool hasKey(const Entries& entries, const std::string& key) { return valueOf(entries, key) != "(missing)"; }

}  // namespace vorn::test
