#pragma once
// Cuts the received byte stream of one connection into messages. The transport
// reads into freeSpace() and hands the count to commit(); every complete
// message goes to the deliver callback. Portable.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vorn {

inline constexpr uint32_t kDefaultMaxReceiveSize = 41088;     // bytes
inline constexpr size_t kReceiveBufferInitialSize = 2048;     // bytes
inline constexpr size_t kReceiveBufferGrowStep = 2048;        // bytes
inline constexpr size_t kReceiveBufferMaxSize = 0x100000;     // bytes (1 MiB)

// Why a connection failed (recorded with the system error code).
enum class ConnectionFailure : uint32_t {
    None = 0,
    MessageTooLarge = 1,   // size above MaxReceiveSize (or above the buffer's limit)
    BadMessageSize = 2,    // size of 1 to 3
    OutOfMemory = 3,       // a message buffer could not be allocated
    ZeroRead = 4,          // a read of zero bytes
    RemoteClosed = 5,      // remote disconnect, broken pipe, connection reset
    ConnectTimeout = 7,    // still connecting, no connect time
    Cancelled = 8,         // the read was cancelled
    ReadFailed = 9,        // any other read status
    WriteFailed = 10,      // a write that neither completed nor pended
};

class ReceiveFramer {
public:
    using Deliver = std::function<void(std::span<const std::byte>)>;

    explicit ReceiveFramer(uint32_t maxReceiveSize = kDefaultMaxReceiveSize);

    // Where the next read goes; never empty while the framer is healthy.
    std::span<std::byte> freeSpace();
    // Takes count bytes read into freeSpace(); delivers every complete message.
    // Returns None, or why the connection must end.
    ConnectionFailure commit(size_t count, const Deliver& deliver);

    size_t bufferSize() const { return buffer_.size(); }

private:
    std::vector<std::byte> buffer_;
    size_t read_ = 0;   // start of the first undelivered byte
    size_t write_ = 0;  // end of the received bytes
    uint32_t maxReceiveSize_;
};

}  // namespace vorn
