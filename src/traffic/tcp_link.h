#pragma once
// The TCP link to the live-traffic application. When RealTraffic runs on this
// computer it connects as the client; the program asks for its version, tells
// it the user aircraft's position once a second ("Qs121="), tells a
// professional edition the simulator's time ("Qs123=") and says "exit" at the
// end of a run. Every call runs on the worker thread; every wait looks at the
// run's stop flags at least every 250 ms, and none waits inside the main loop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "simlink/sim_state.h"

namespace vorn {

class LinkSockets;

inline constexpr std::string_view kVersionRequestLine = "Qs999=version\r\n";
inline constexpr std::string_view kExitLine = "exit\r\n";
// The most a reply may hold; a reply this long counts as an overrun.
inline constexpr size_t kLinkReceiveBufferSize = 16384;
// The version reply waits at most this long; then it counts as empty.
inline constexpr std::chrono::milliseconds kVersionReplyTimeout{10000};

// A client is connected.
extern std::atomic<bool> linkConnected;

// Opens the listen socket on the port (text of PORT_NUMBER); throws
// std::runtime_error on failure.
void gf_createListenSocket(std::string_view port);
// Waits for the live-traffic application to connect and performs the version
// handshake; nothing unless it is installed on this computer. Returns early
// when the run is stopping.
void gf_waitForRealTraffic();
// "Qs123=" line with the simulator's date and time (professional edition).
void gf_sendQs123(int64_t simZuluSeconds);
// The user aircraft's position line "Qs121=", or, while no client is
// connected, a look (without waiting) for one that connects again.
void gf_sendOwnPosition();
// The link listens for the live-traffic application, which is gone: its
// traffic is not taken until it connects again.
bool gf_awaitingLiveTrafficClient();
// Says "exit" to a connected live-traffic application, closes the listen and
// the client socket and releases the link's Winsock use.
void gf_closeLiveTrafficLink();

// The lines, with their "\r\n".
std::string gf_qs121Line(const UserAircraftData& user);
std::string gf_qs123Line(int64_t unixSeconds);
// Reads the reply to the version request: the edition flag and the panel's
// version text. An empty or unreadable reply is "No RealTraffic version
// received?".
void lf_parseRealTrafficVersion(std::string_view reply);
// Receives the version reply: until a complete JSON value has arrived, the
// client ends the connection, the run stops or the time-out passes (then
// empty). A reply of kLinkReceiveBufferSize bytes or more is an overrun (empty).
std::string lf_receiveVersionReply(std::chrono::milliseconds timeout = kVersionReplyTimeout);

// Tests put scripted sockets in place of the program's; null restores them.
void gf_setLinkSocketsForTest(LinkSockets* sockets);

}  // namespace vorn
