#pragma once
// The named-pipe transport: "\\<machine>\pipe\<name>".
#include <memory>
#include <string>

#include "simlink/simconnect/transport.h"

namespace vorn {

inline constexpr unsigned kPipeBusyWaitMs = 5000;

// The pipe's path: machine "." when the address is empty, the default pipe
// name when the port is empty.
std::wstring gf_simConnectPipePath(const std::string& address, const std::string& port);

// One pipe attempt; null when it failed.
std::shared_ptr<Transport> gf_openPipeTransport(const std::string& address, const std::string& port,
                                                uint32_t maxReceiveSize, std::shared_ptr<TransportSink> sink);

}  // namespace vorn
