/*
 * Runs the overlapped I/O shared by the transports. begin binds the handle to the system
 * completion callback and issues the first read. Each read completion feeds the framer and hands
 * whole messages to the sink, while writes are queued and sent one at a time. Completions arrive
 * on system threads through lf_onCompletion, which routes them by the operation's isRead flag.
 * closed_, the queue, the framer and the sink are guarded by mutex_, and sink callbacks run after
 * it is released. The first of fail or close sets closed_, closes the handle and drops the sink,
 * so later completions return early.
 */
#include "simlink/simconnect/overlapped_transport_win.h"

#include <algorithm>

#include <winsock2.h>

#include "core/log.h"

namespace vorn {
namespace {

// Maps the system error of a completed operation to a failure reason: cancellation, one of the
// listed disconnect errors, or ReadFailed for anything else. writeCompleted uses it too, so a
// broken pipe on a write also reports RemoteClosed.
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
    // Marks the read operation so lf_onCompletion routes its completion to readCompleted; write_
    // keeps the default false and goes to writeCompleted.
    read_.isRead = true;
    // Binding comes before the first read so that the read's completion is delivered to
    // lf_onCompletion.
    if (!::BindIoCompletionCallback(handle, &OverlappedTransport::lf_onCompletion, 0)) {
        gf_logMarkedF("SimConnect: BindIoCompletionCallback failed with {}", ::GetLastError());
        closed_ = true;
        closeHandle();
        sink_.reset();
        return false;
    }
    if (issueReadLocked()) {
        // The attempt fails: its caller is told by the result, not the sink.
        closed_ = true;
        closeHandle();
        sink_.reset();
        return false;
    }
    return true;
}

void OverlappedTransport::write(std::vector<std::byte> bytes) {
    std::optional<Failure> failure;
    {
        std::lock_guard lock(mutex_);
        // An empty vector is dropped rather than queued; after close or fail nothing is queued at
        // all.
        if (closed_ || bytes.empty()) return;
        queuedBytes_ += bytes.size();
        writeQueue_.push_back(std::move(bytes));
        // While a write is in flight the bytes wait in the queue for writeCompleted to issue them;
        // a start failure is reported only after the lock is released, because fail takes the lock
        // itself.
        if (!writing_) failure = issueWriteLocked();
    }
    if (failure) fail(*failure);
}

bool OverlappedTransport::waitForWrites(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // True once the transport is closed or the queue is empty with no write in flight, false when
    // limit runs out; the predicate is rechecked on each notify from writeCompleted, close and
    // fail.
    return writesDone_.wait_for(lock, limit, [this] { return closed_ || (!writing_ && writeQueue_.empty()); });
}

size_t OverlappedTransport::queuedBytes() const {
    std::lock_guard lock(mutex_);
    return closed_ ? 0 : queuedBytes_;
}

// Unlike fail, close never calls the sink; the queue and sink are cleared even when the transport
// was already closed.
void OverlappedTransport::close() {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            closed_ = true;
            closeHandle();
        }
        writeQueue_.clear();
        sink_.reset();
    }
    writesDone_.notify_all();
}

void CALLBACK OverlappedTransport::lf_onCompletion(DWORD error, DWORD transferred, LPOVERLAPPED overlapped) {
    // The cast relies on overlapped being the first member of IoOperation, so the address handed
    // back is the operation's own.
    auto* operation = reinterpret_cast<IoOperation*>(overlapped);
    // Keeps the transport alive until this completion has been handled.
    std::shared_ptr<OverlappedTransport> self = std::move(operation->keepAlive);
    // With no reference held by the operation there is no transport to route the completion to.
    if (!self) return;
    if (operation->isRead) {
        self->readCompleted(error, transferred);
    } else {
        self->writeCompleted(error, transferred);
    }
}

void OverlappedTransport::readCompleted(DWORD error, DWORD transferred) {
    // The messages are cut under the lock and delivered without it. The next
    // read is issued only after they were delivered, so they keep their order.
    std::vector<std::vector<std::byte>> messages;
    std::optional<Failure> failure;
    std::shared_ptr<TransportSink> sink;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        // Copies the sink so it stays alive while messages are delivered, even if another thread
        // closes the transport meanwhile.
        sink = sink_;
        // More data in a pipe message is no failure: the next read gets it.
        // Such a read has filled the whole buffer (Wine reports no count).
        if (error == ERROR_MORE_DATA) transferred = static_cast<DWORD>(read_.requested);
        // Example: a read of 2048 requested bytes ending in ERROR_MORE_DATA is framed as 2048
        // transferred bytes; any other nonzero error, or ERROR_MORE_DATA after a zero-length
        // request, is a failure.
        if (error != 0 && !(error == ERROR_MORE_DATA && transferred > 0)) {
            failure = Failure{lf_readFailureReason(error), error};
        } else if (transferred == 0) {
            failure = Failure{ConnectionFailure::ZeroRead, 0};
        } else {
            const ConnectionFailure framing = framer_.commit(
                transferred, [&messages](std::span<const std::byte> m) { messages.emplace_back(m.begin(), m.end()); });
            if (framing != ConnectionFailure::None) failure = Failure{framing, 0};
        }
    }
    for (const auto& message : messages) {
        if (sink) sink->onMessage(message);
    }
    if (!failure) {
        std::lock_guard lock(mutex_);
        // A sink may close the transport from onMessage; no further read is issued then.
        if (closed_) return;
        failure = issueReadLocked();
    }
    if (failure) fail(*failure);
}

void OverlappedTransport::writeCompleted(DWORD error, DWORD transferred) {
    std::optional<Failure> failure;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so that the closed path and the error path both leave no write marked as
        // in flight for waitForWrites.
        writing_ = false;
        if (closed_) {
            writesDone_.notify_all();
            return;
        }
        if (error != 0) {
            failure = Failure{lf_readFailureReason(error), error};
        } else {
            // The min keeps the counter from wrapping below zero.
            queuedBytes_ -= std::min<size_t>(transferred, queuedBytes_);
            // Example: a 100-byte write with 60 transferred puts the last 40 bytes at the front of
            // the queue, ahead of later writes, and the counter drops by 60.
            if (transferred < write_.bytes.size()) {
                // A short write: the rest goes first.
                writeQueue_.emplace_front(write_.bytes.begin() + transferred, write_.bytes.end());
            }
            write_.bytes.clear();
            if (!writeQueue_.empty()) failure = issueWriteLocked();
        }
        if (!writing_ && writeQueue_.empty()) writesDone_.notify_all();
    }
    if (failure) fail(*failure);
}

// Resets the OVERLAPPED, points the read at the framer's free space and records its length in
// requested for the ERROR_MORE_DATA case. keepAlive holds the transport until the completion
// arrives and is dropped when the start fails.
std::optional<OverlappedTransport::Failure> OverlappedTransport::issueReadLocked() {
    read_.overlapped = OVERLAPPED{};
    read_.overlapped.hEvent = readEvent();
    read_.keepAlive = shared_from_this();
    DWORD error = 0;
    const std::span<std::byte> space = framer_.freeSpace();
    read_.requested = space.size();
    if (!startRead(space, &read_.overlapped, error)) {
        read_.keepAlive.reset();
        return Failure{ConnectionFailure::ReadFailed, error};
    }
    return std::nullopt;
}

std::optional<OverlappedTransport::Failure> OverlappedTransport::issueWriteLocked() {
    // The caller has checked that the queue is non-empty. On a start failure the bytes are not
    // requeued, and writing_ is cleared again.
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
        return Failure{ConnectionFailure::WriteFailed, error};
    }
    return std::nullopt;
}

// Only the first of fail and close reaches the sink; the sink is moved out under the lock and
// called after it is released, with the reason and the system error.
void OverlappedTransport::fail(Failure failure) {
    std::shared_ptr<TransportSink> sink;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        closeHandle();
        writeQueue_.clear();
        sink = std::move(sink_);
    }
    writesDone_.notify_all();
    if (sink) sink->onFailure(failure.reason, failure.error);
}

}  // namespace vorn
