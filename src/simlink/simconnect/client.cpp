#include "simlink/simconnect/client.h"

#include <atomic>

#include "core/log.h"
#include "simlink/simconnect/recv_messages.h"

namespace vorn {
namespace {

std::atomic<bool> gAnyConnectionFailed{false};

}  // namespace

bool SimConnectClient::anyFailed() { return gAnyConnectionFailed.load(); }

void SimConnectClient::attach(std::shared_ptr<Transport> transport) {
    std::lock_guard lock(stateMutex_);
    transport_ = std::move(transport);
    if (state_ == State::Connecting) state_ = State::Connected;
}

void SimConnectClient::setNotifier(std::function<void()> notifier) {
    std::lock_guard lock(stateMutex_);
    notifier_ = std::move(notifier);
}

SimConnectClient::State SimConnectClient::state() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

SimResult SimConnectClient::storedError() const {
    std::lock_guard lock(stateMutex_);
    if (systemError_ != 0) return static_cast<SimResult>(0x80070000u | (systemError_ & 0xFFFFu));
    return kSimFail;
}

void SimConnectClient::flush(bool requireOpen) {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(stateMutex_);
        if (requireOpen && state_ != State::Connected) return;
        transport = transport_;
    }
    if (arena_.empty()) return;
    auto bytes = arena_.drain();
    if (transport) transport->write(std::move(bytes));
}

void SimConnectClient::markClosed() {
    std::lock_guard lock(stateMutex_);
    state_ = State::Closed;
}

SimResult SimConnectClient::dispatch(SimDispatchProc proc, void* context) {
    size_t count = 0;
    {
        std::lock_guard lock(queueMutex_);
        count = queue_.size();
    }
    for (; count > 0; --count) {
        std::vector<std::byte> message;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) break;
            message = std::move(queue_.front());
            queue_.pop_front();
        }
        if (message.size() < kRecvHeaderSize) continue;
        proc(message.data(), static_cast<uint32_t>(message.size()), context);
    }
    switch (state()) {
        case State::Connected: return kSimOk;
        case State::Failed: return storedError();
        default: return kSimFail;
    }
}

void SimConnectClient::waitForWrites(std::chrono::milliseconds limit) {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(stateMutex_);
        transport = transport_;
    }
    if (transport) transport->waitForWrites(limit);
}

size_t SimConnectClient::queuedBytes() const {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(stateMutex_);
        transport = transport_;
    }
    return transport ? transport->queuedBytes() : 0;
}

void SimConnectClient::disconnect() {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(stateMutex_);
        transport = std::move(transport_);
        if (state_ != State::Failed) state_ = State::Closed;
        notifier_ = nullptr;
    }
    {
        std::lock_guard lock(queueMutex_);
        queue_.clear();
    }
    if (transport) transport->close();
}

void SimConnectClient::onMessage(std::span<const std::byte> message) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.emplace_back(message.begin(), message.end());
    }
    std::function<void()> notifier;
    {
        std::lock_guard lock(stateMutex_);
        notifier = notifier_;
    }
    if (notifier) notifier();
}

void SimConnectClient::onFailure(ConnectionFailure reason, uint32_t systemError) {
    std::function<void()> notifier;
    {
        std::lock_guard lock(stateMutex_);
        if (state_ == State::Failed || state_ == State::Closed) return;
        state_ = State::Failed;
        failure_ = reason;
        systemError_ = systemError;
        notifier = notifier_;
    }
    gAnyConnectionFailed.store(true);
    gf_logMarkedF("SimConnect connection {} failed, reason {}, system error {}", connectionNumber_,
                  static_cast<uint32_t>(reason), systemError);
    if (reason != ConnectionFailure::None && notifier) notifier();
}

}  // namespace vorn
