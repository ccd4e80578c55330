#pragma once
// A fixture for tests of a worker run: a fresh program folder (with "docs",
// the test database input\dbase.enc and the test airports list
// input\airports_p3d.xml) as the current folder, the settings
// fixture, a clean status line and recorded control hooks.
#include <filesystem>
#include <optional>
#include <string>

#include "core/setting.h"
#include "support/files.h"
#include "support/settings_file.h"

namespace vorn::test {

class ProgramFolderTest : public SettingsFileTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The last enabled state the run gave the control; fails the test when
    // the run never set it.
    static bool enabled(const OptionControl& control);
    // The same without failing: none while the run never set it.
    static std::optional<bool> enabledState(const OptionControl& control);
    // Whether the run enabled the control at some time (it may have disabled
    // it again since).
    static bool everEnabled(const OptionControl& control);
    // Forgets what the runs asked of the controls so far.
    static void clearControlRecords();
    // How often the run refreshed the control.
    static int refreshCount(const OptionControl& control);
    // How often the line stands in the log since SetUp (or markLog).
    long logCount(const std::string& line) const;

    std::filesystem::path programDir;

private:
    std::optional<ScopedCurrentFolder> folder_;
};

}  // namespace vorn::test
