#pragma once
// The TCP transport over IPv6 or IPv4.
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "simlink/simconnect/transport.h"

namespace vorn {

// A connect that has not been answered after this long goes on to the next
// address; stop requests are looked at every slice.
inline constexpr std::chrono::milliseconds kSocketConnectTimeout{3000};
inline constexpr std::chrono::milliseconds kSocketConnectSlice{100};

// One TCP attempt to address and port: every address the name resolves to
// in turn, each with kSocketConnectTimeout; null when none connected or stop
// was requested.
std::shared_ptr<Transport> gf_openSocketTransport(bool ipv6, const std::string& address, const std::string& port,
                                                  uint32_t maxReceiveSize, bool disableNagle,
                                                  std::shared_ptr<TransportSink> sink, const std::stop_token& stop);

}  // namespace vorn
