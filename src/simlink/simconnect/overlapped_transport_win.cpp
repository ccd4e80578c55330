#include "simlink/simconnect/overlapped_transport_win.h"

#include <winsock2.h>

#include "core/log.h"

namespace vorn {
namespace {

ConnectionFailure lf_readFailureReason(DWORD error) {
    switch (error) {
        case ERROR_OPERATION_ABORTED: return ConnectionFailure::Cancelled;
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_NO_DATA:
        case ERROR_NETNAME_DELETED:
        case ERROR_CONNECTION_ABORTED:
        case ERROR_GRACEFUL_DISCONNECT:
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAEDISCON:
            return ConnectionFailure::RemoteClosed;
        default: return ConnectionFailure::ReadFailed;
    }
}

}  // namespace

bool OverlappedTransport::begin(HANDLE handle, std::shared_ptr<TransportSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
    read_.isRead = true;
    if (!::BindIoCompletionCallback(handle, &OverlappedTransport::lf_onCompletion, 0)) {
        gf_logMarkedF("SimConnect: BindIoCompletionCallback failed with {}", ::GetLastError());
        closed_ = true;
        closeHandle();
        sink_.reset();
        return false;
    }
    issueReadLocked();
    if (closed_) {
        sink_.reset();
        return false;
    }
    return true;
}

void OverlappedTransport::write(std::vector<std::byte> bytes) {
    std::lock_guard lock(mutex_);
    if (closed_ || bytes.empty()) return;
    writeQueue_.push_back(std::move(bytes));
    if (!writing_) issueWriteLocked();
}

void OverlappedTransport::close() {
    std::lock_guard lock(mutex_);
    if (!closed_) {
        closed_ = true;
        closeHandle();
    }
    writeQueue_.clear();
    sink_.reset();
}

void CALLBACK OverlappedTransport::lf_onCompletion(DWORD error, DWORD transferred, LPOVERLAPPED overlapped) {
    auto* operation = reinterpret_cast<IoOperation*>(overlapped);
    // Keeps the transport alive until this completion has been handled.
    std::shared_ptr<OverlappedTransport> self = std::move(operation->keepAlive);
    if (!self) return;
    if (operation->isRead) {
        self->readCompleted(error, transferred);
    } else {
        self->writeCompleted(error, transferred);
    }
}

void OverlappedTransport::readCompleted(DWORD error, DWORD transferred) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // More data in a pipe message is no failure: the next read gets it.
    if (error != 0 && !(error == ERROR_MORE_DATA && transferred > 0)) {
        failLocked(lf_readFailureReason(error), error);
        return;
    }
    if (transferred == 0) {
        failLocked(ConnectionFailure::ZeroRead, 0);
        return;
    }
    const ConnectionFailure failure =
        framer_.commit(transferred, [this](std::span<const std::byte> message) { sink_->onMessage(message); });
    if (failure != ConnectionFailure::None) {
        failLocked(failure, 0);
        return;
    }
    issueReadLocked();
}

void OverlappedTransport::writeCompleted(DWORD error, DWORD transferred) {
    std::lock_guard lock(mutex_);
    writing_ = false;
    if (closed_) return;
    if (error != 0) {
        failLocked(lf_readFailureReason(error), error);
        return;
    }
    if (transferred < write_.bytes.size()) {
        // A short write: the rest goes first.
        writeQueue_.emplace_front(write_.bytes.begin() + transferred, write_.bytes.end());
    }
    write_.bytes.clear();
    if (!writeQueue_.empty()) issueWriteLocked();
}

void OverlappedTransport::issueReadLocked() {
    read_.overlapped = OVERLAPPED{};
    read_.overlapped.hEvent = readEvent();
    read_.keepAlive = shared_from_this();
    DWORD error = 0;
    if (!startRead(framer_.freeSpace(), &read_.overlapped, error)) {
        read_.keepAlive.reset();
        failLocked(ConnectionFailure::ReadFailed, error);
    }
}

void OverlappedTransport::issueWriteLocked() {
    write_.bytes = std::move(writeQueue_.front());
    writeQueue_.pop_front();
    write_.overlapped = OVERLAPPED{};
    write_.overlapped.hEvent = writeEvent();
    write_.keepAlive = shared_from_this();
    writing_ = true;
    DWORD error = 0;
    if (!startWrite(write_.bytes, &write_.overlapped, error)) {
        write_.keepAlive.reset();
        writing_ = false;
        failLocked(ConnectionFailure::WriteFailed, error);
    }
}

void OverlappedTransport::failLocked(ConnectionFailure reason, DWORD error) {
    if (closed_) return;
    closed_ = true;
    closeHandle();
    writeQueue_.clear();
    auto sink = std::move(sink_);
    if (sink) sink->onFailure(reason, error);
}

}  // namespace vorn
