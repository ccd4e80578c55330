#pragma once
// A fixture for tests of the main window's option logic: the settings fixture
// plus the control hooks installed, every request and run flag cleared, the
// status line empty and (portable build) the window's repaint registered and
// the recorded controls made afresh with each check box marked and each combo
// box filled as at creation.
#include "support/settings_file.h"

namespace vorn::test {

class WindowStateTest : public SettingsFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Clears the window's requests and the run values the controls read.
void resetWindowRequests();

}  // namespace vorn::test
