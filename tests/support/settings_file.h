#pragma once
// A fixture for tests of the settings: the program's Log.txt in the test's
// working folder, parameters.xml in a fresh folder of its own, every setting
// at its default, the stop flags clear and no control refresh hook.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vorn::test {

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // From now on newLogLines starts here.
    void markLog();
    // The lines written to Log.txt since SetUp (or markLog).
    std::vector<std::string> newLogLines() const;
    bool logHas(const std::string& line) const;

    std::filesystem::path dir;
    std::filesystem::path file;

private:
    size_t logStart_ = 0;
};

// Sets every setting of the reading lists back to its default.
void resetSettingsToDefaults();

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries of a parameters.xml as (name, value) pairs; fails the test
// when the file does not parse or has no parameters root.
Entries readEntries(const std::filesystem::path& file);
// The text of a parameters.xml with these entries.
std::string parametersFileWith(const Entries& entries);
// The value of the first entry with the key; "(missing)" when there is none.
std::string valueOf(const Entries& entries, const std::string& key);
bool hasKey(const Entries& entries, const std::string& key);

}  // namespace vorn::test
