#pragma once
// Checked reads of a scenery (BGL) file's bytes: little-endian values at any
// byte offset, each checked against the file's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace vorn {

// A read outside the file's bytes.
class BglRangeError : public std::out_of_range {
public:
    BglRangeError() : std::out_of_range("invalid vector subscript") {}
};

class BglBytes {
public:
    explicit BglBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t size() const { return bytes_.size(); }
    // True when count bytes from offset lie inside [offset, end) and end inside the file.
    bool fits(size_t offset, size_t count, size_t end) const {
        return end <= bytes_.size() && offset <= end && end - offset >= count;
    }
    uint8_t u8(size_t offset) const { return bytes_[check(offset, 1)]; }
    uint16_t u16(size_t offset) const {
        const size_t at = check(offset, 2);
        return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    uint32_t u32(size_t offset) const {
        const size_t at = check(offset, 4);
        return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes_[at + 2]) << 16) | (static_cast<uint32_t>(bytes_[at + 3]) << 24);
    }
    float f32(size_t offset) const {
        const uint32_t bits = u32(offset);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const uint8_t* at(size_t offset, size_t count) const { return bytes_.data() + check(offset, count); }

private:
    size_t check(size_t offset, size_t count) const {
        if (offset > bytes_.size() || bytes_.size() - offset < count) throw BglRangeError();
        return offset;
    }
    std::span<const uint8_t> bytes_;
};

}  // namespace vorn
