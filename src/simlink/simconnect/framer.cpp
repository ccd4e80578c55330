#include "simlink/simconnect/framer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/log.h"

namespace vorn {
namespace {

// A message starts with its u32 size; padding between messages comes in zero
// words of the same size.
constexpr size_t kSizeFieldBytes = 4;

uint32_t lf_sizeAt(const std::vector<std::byte>& buffer, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < kSizeFieldBytes; ++i) value |= static_cast<uint32_t>(buffer[offset + i]) << (8 * i);
    return value;
}

}  // namespace

ReceiveFramer::ReceiveFramer(uint32_t maxReceiveSize)
    : buffer_(kReceiveBufferInitialSize), maxReceiveSize_(maxReceiveSize) {}

std::span<std::byte> ReceiveFramer::freeSpace() {
    return std::span<std::byte>(buffer_).subspan(write_);
}

ConnectionFailure ReceiveFramer::commit(size_t count, const Deliver& deliver) {
    write_ += std::min(count, buffer_.size() - write_);
    while (write_ - read_ >= kSizeFieldBytes) {
        const uint32_t size = lf_sizeAt(buffer_, read_);
        if (size == 0) {
            // A zero word of padding. Only whole words: the next message may
            // start with a zero byte (a size that is a multiple of 256).
            read_ += kSizeFieldBytes;
            continue;
        }
        if (size > maxReceiveSize_ || size > kReceiveBufferMaxSize) {
            gf_logMarkedF("SimConnect: received message of {} bytes exceeds the limit of {}", size,
                          std::min<size_t>(maxReceiveSize_, kReceiveBufferMaxSize));
            return ConnectionFailure::MessageTooLarge;
        }
        if (size < 4) {
            gf_logMarkedF("SimConnect: received message with the impossible size {}", size);
            return ConnectionFailure::BadMessageSize;
        }
        if (write_ - read_ < size) break;
        try {
            deliver(std::span<const std::byte>(buffer_).subspan(read_, size));
        } catch (const std::bad_alloc&) {
            return ConnectionFailure::OutOfMemory;
        }
        read_ += size;
    }
    if (read_ == write_) read_ = write_ = 0;
    if (write_ < buffer_.size()) return ConnectionFailure::None;
    // The buffer is full with an incomplete message: move it to the front, or
    // grow when it already starts there.
    if (read_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + read_, write_ - read_);
        write_ -= read_;
        read_ = 0;
        return ConnectionFailure::None;
    }
    if (buffer_.size() >= kReceiveBufferMaxSize) return ConnectionFailure::MessageTooLarge;
    try {
        buffer_.resize(std::min(buffer_.size() + kReceiveBufferGrowStep, kReceiveBufferMaxSize));
    } catch (const std::bad_alloc&) {
        return ConnectionFailure::OutOfMemory;
    }
    return ConnectionFailure::None;
}

}  // namespace vorn
