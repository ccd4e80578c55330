#pragma once
// The small interface between a connection and its transport (named pipe,
// TCP over IPv6 or IPv4). Transports call the sink from their completion
// threads; the connection calls write and close.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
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
    // Waits until every queued write has completed (or the transport has
    // failed or closed), at most limit; false when the limit passed. A
    // transport whose writes complete at once has nothing to wait for.
    virtual bool waitForWrites(std::chrono::milliseconds limit) { return true; }
    // The bytes queued and not yet taken by the link.
    virtual size_t queuedBytes() const { return 0; }
    // Closes the handle and cancels pending I/O; the sink is not called
    // afterwards (a callback already under way may still end). Safe to call
    // more than once, also from inside a sink's callback.
    virtual void close() = 0;
};

// Counts the live transport objects of the process (those still waiting for
// completions included), so that a disconnect can wait for them.
class CountedTransportObject {
public:
    CountedTransportObject() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    CountedTransportObject(const CountedTransportObject&) = delete;
    CountedTransportObject& operator=(const CountedTransportObject&) = delete;
    ~CountedTransportObject() {
        std::lock_guard lock(mutex_);
        if (--count_ == 0) gone_.notify_all();
    }
    static int liveCount() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Waits until no transport object is left, at most limit; false when
    // some are still there.
    static bool waitUntilNone(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return gone_.wait_for(lock, limit, [] { return count_ == 0; });
    }

private:
    static inline std::mutex mutex_;
    static inline std::condition_variable gone_;
    static inline int count_ = 0;
};

// What the library needs of the platform: the configuration sources, one
// connection attempt, and how to tell the application of a new message.
class SimConnectPlatform {
public:
    virtual ~SimConnectPlatform() = default;
    virtual const SimConnectEnvironment& environment() = 0;
    // One attempt; null when it failed or stop was requested while it
    // waited. The transport has issued its first read.
    virtual std::shared_ptr<Transport> openTransport(const ConnectAttempt& attempt, const SimConnectCfg& cfg,
                                                     std::shared_ptr<TransportSink> sink,
                                                     const std::stop_token& stop) = 0;
    // Posts the window message and sets the event that the application gave
    // (either may be null); empty when it gave neither.
    virtual std::function<void()> notifier(void* window, uint32_t message, void* event) = 0;
};

// The platform of this build (Windows transports; a stand-in that never
// connects on other systems).
SimConnectPlatform& gf_defaultSimConnectPlatform();

}  // namespace vorn
