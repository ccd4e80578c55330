#pragma once
// One SimConnect connection: its state, the received-message queue, the send
// arena and the transport. Portable; the API functions use it.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "simlink/simconnect/packets.h"
#include "simlink/simconnect/sim_types.h"
#include "simlink/simconnect/transport.h"

namespace vorn {

class SimConnectClient : public TransportSink {
public:
    enum class State { Connecting, Connected, Failed, Closed };

    explicit SimConnectClient(uint32_t connectionNumber) : connectionNumber_(connectionNumber) {}

    // The transport of a successful attempt: the connection is connected.
    void attach(std::shared_ptr<Transport> transport);
    void setNotifier(std::function<void()> notifier);

    State state() const;
    // What calls return once the connection failed (always a failure code).
    SimResult storedError() const;
    uint32_t connectionNumber() const { return connectionNumber_; }

    // Under the library lock: the send arena, and the write of its contents
    // (only while connected unless requireOpen is false).
    SendArena& arena() { return arena_; }
    void flush(bool requireOpen);
    // Under the library lock: no packet can be taken any more.
    void markClosed();

    // Hands every message received so far to proc, on the calling thread.
    SimResult dispatch(SimDispatchProc proc, void* context);
    // Waits until the transport has written what was queued, at most limit.
    void waitForWrites(std::chrono::milliseconds limit);
    // The bytes written and not yet taken by the link.
    size_t queuedBytes() const;
    // Throws away the undispatched messages and closes the transport.
    void disconnect();

    void onMessage(std::span<const std::byte> message) override;
    void onFailure(ConnectionFailure reason, uint32_t systemError) override;

    // Whether any connection of the process has failed.
    static bool anyFailed();

private:
    const uint32_t connectionNumber_;
    mutable std::mutex stateMutex_;
    State state_ = State::Connecting;
    ConnectionFailure failure_ = ConnectionFailure::None;
    uint32_t systemError_ = 0;
    std::shared_ptr<Transport> transport_;
    std::function<void()> notifier_;

    std::mutex queueMutex_;
    std::deque<std::vector<std::byte>> queue_;

    SendArena arena_;
};

}  // namespace vorn
