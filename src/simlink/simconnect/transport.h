#pragma once
// The small interface between a connection and its transport (named pipe,
// TCP over IPv6 or IPv4). Transports call the sink from their completion
// threads; the connection calls write and close.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "simlink/simconnect/connection_plan.h"
#include "simlink/simconnect/framer.h"

namespace vorn {

class TransportSink {
public:
    virtual ~TransportSink() = default;
    // One complete message, on a completion thread.
    virtual void onMessage(std::span<const std::byte> message) = 0;
    // The transport failed and has closed its handle; called at most once.
    virtual void onFailure(ConnectionFailure reason, uint32_t systemError) = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Queues one write; dropped unless the transport is connected.
    virtual void write(std::vector<std::byte> bytes) = 0;
    // Closes the handle and cancels pending I/O; the sink is not called
    // afterwards. Safe to call more than once.
    virtual void close() = 0;
};

// Counts the live transport objects of the process (those still waiting for
// completions included), so that a disconnect can wait for them.
class CountedTransportObject {
public:
    CountedTransportObject() { count_.fetch_add(1); }
    CountedTransportObject(const CountedTransportObject&) = delete;
    CountedTransportObject& operator=(const CountedTransportObject&) = delete;
    ~CountedTransportObject() { count_.fetch_sub(1); }
    static int liveCount() { return count_.load(); }

private:
    static inline std::atomic<int> count_{0};
};

// What the library needs of the platform: the configuration sources, one
// connection attempt, and how to tell the application of a new message.
class SimConnectPlatform {
public:
    virtual ~SimConnectPlatform() = default;
    virtual const SimConnectEnvironment& environment() = 0;
    // One attempt; null when it failed. The transport has issued its first read.
    virtual std::shared_ptr<Transport> openTransport(const ConnectAttempt& attempt, const SimConnectCfg& cfg,
                                                     std::shared_ptr<TransportSink> sink) = 0;
    // Posts the window message and sets the event that the application gave
    // (either may be null); empty when it gave neither.
    virtual std::function<void()> notifier(void* window, uint32_t message, void* event) = 0;
};

// The platform of this build (Windows transports; a stand-in that never
// connects on other systems).
SimConnectPlatform& gf_defaultSimConnectPlatform();

}  // namespace vorn
