#pragma once
// The TCP link to the live-traffic application.
#include <cstdint>
#include <string_view>

namespace vorn {

// Opens the listen socket on the port (text of PORT_NUMBER); throws on failure.
void gf_createListenSocket(std::string_view port);
// Waits for the live-traffic application to connect and performs the version
// handshake; nothing unless it is installed on this computer. Returns early
// when the run is stopping.
void gf_waitForRealTraffic();
// "Qs123=" lines with the simulator's date and time (professional edition).
void gf_sendQs123(int64_t simZuluSeconds);
// The user aircraft's position line "Qs121=".
void gf_sendOwnPosition();
// Says "exit" to a connected live-traffic application, closes the listen and
// the client socket and releases Winsock.
void gf_closeLiveTrafficLink();

}  // namespace vorn
