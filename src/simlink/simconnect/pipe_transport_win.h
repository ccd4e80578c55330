#pragma once
// The named-pipe transport: "\\<machine>\pipe\<name>".
#include <memory>
#include <string>

#include "simlink/simconnect/transport.h"

namespace vorn {

#include <stop_token>

// A busy pipe is waited for this long per open, in slices of the second
// constant, so that a stop request is seen within a slice.
inline constexpr unsigned kPipeBusyWaitMs = 5000;
inline constexpr unsigned kPipeBusyWaitSliceMs = 100;

// The pipe's path: machine "." when the address is empty, the default pipe
// name when the port is empty.
std::wstring gf_simConnectPipePath(const std::string& address, const std::string& port);

// One pipe attempt; null when it failed or stop was requested while the pipe
// was busy. The pipe is read in message mode when it is a message pipe.
std::shared_ptr<Transport> gf_openPipeTransport(const std::string& address, const std::string& port,
                                                uint32_t maxReceiveSize, std::shared_ptr<TransportSink> sink,
                                                const std::stop_token& stop);

}  // namespace vorn
