#pragma once
// The common part of the pipe and socket transports: overlapped reads into the
// framer and queued overlapped writes, with completions on the system's I/O
// completion threads (BindIoCompletionCallback). One read and at most one
// write are outstanding; each holds a reference to the transport so that it
// lives until its last completion has arrived. The sink is called without
// the transport's lock held, so a sink may write or close from its callback.
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <optional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "simlink/simconnect/framer.h"
#include "simlink/simconnect/transport.h"

namespace vorn {

class OverlappedTransport : public Transport,
                            public CountedTransportObject,
                            public std::enable_shared_from_this<OverlappedTransport> {
public:
    ~OverlappedTransport() override = default;

    // Binds the handle to the completion callback and issues the first read.
    // False (and the handle closed) when either fails.
    bool begin(HANDLE handle, std::shared_ptr<TransportSink> sink);

    void write(std::vector<std::byte> bytes) override;
    bool waitForWrites(std::chrono::milliseconds limit) override;
    size_t queuedBytes() const override;
    void close() override;

protected:
    explicit OverlappedTransport(uint32_t maxReceiveSize) : framer_(maxReceiveSize) {}

    // Start one overlapped operation; false with the system error when it
    // neither completed nor pended.
    virtual bool startRead(std::span<std::byte> buffer, OVERLAPPED* overlapped, DWORD& error) = 0;
    virtual bool startWrite(std::span<const std::byte> bytes, OVERLAPPED* overlapped, DWORD& error) = 0;
    // Cancels pending I/O and closes the handle (under the transport lock).
    virtual void closeHandle() = 0;
    // Events for the overlapped structures (the pipe has its own); null for none.
    virtual HANDLE readEvent() const { return nullptr; }
    virtual HANDLE writeEvent() const { return nullptr; }

private:
    struct IoOperation {
        OVERLAPPED overlapped{};  // first member: the completion hands back its address
        bool isRead = false;
        std::shared_ptr<OverlappedTransport> keepAlive;
        std::vector<std::byte> bytes;  // the write in flight
        size_t requested = 0;          // the length a read asked for
    };

    struct Failure {
        ConnectionFailure reason;
        DWORD error;
    };

    static void CALLBACK lf_onCompletion(DWORD error, DWORD transferred, LPOVERLAPPED overlapped);
    void readCompleted(DWORD error, DWORD transferred);
    void writeCompleted(DWORD error, DWORD transferred);
    // Under the lock; the failure to report (after the lock is let go) when
    // the operation could not be started.
    std::optional<Failure> issueReadLocked();
    std::optional<Failure> issueWriteLocked();
    // Closes the handle and tells the sink, once; takes the lock itself.
    void fail(Failure failure);

    mutable std::mutex mutex_;
    std::condition_variable writesDone_;
    bool closed_ = false;
    std::shared_ptr<TransportSink> sink_;
    ReceiveFramer framer_;
    IoOperation read_;
    IoOperation write_;
    bool writing_ = false;
    std::deque<std::vector<std::byte>> writeQueue_;
    size_t queuedBytes_ = 0;  // in writeQueue_ and the write under way
};

}  // namespace vorn
