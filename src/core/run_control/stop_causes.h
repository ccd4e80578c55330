#pragma once
// Stop causes that belong to no single subsystem: the lost simulator link and
// a UDP reader that ended with an error.
#include <string_view>

namespace vorn {

// The SimClient thread lost the simulator: "SIM WAS CLOSED", no restart.
// Returns whether the run was already stopping.
bool gf_simNoLongerConnected();

// A UDP reader thread ended with an error: shown, and "READER ERROR" with a
// restart after 15 seconds. readerName is "Traffic Reader" or "QNH Reader".
void gf_reportReaderStopped(std::string_view readerName, std::string_view errorText);

}  // namespace vorn
