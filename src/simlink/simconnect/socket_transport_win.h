#pragma once
// The TCP transport over IPv6 or IPv4.
#include <memory>
#include <string>

#include "simlink/simconnect/transport.h"

namespace vorn {

// One TCP attempt to address and port; null when it failed.
std::shared_ptr<Transport> gf_openSocketTransport(bool ipv6, const std::string& address, const std::string& port,
                                                  uint32_t maxReceiveSize, bool disableNagle,
                                                  std::shared_ptr<TransportSink> sink);

}  // namespace vorn
