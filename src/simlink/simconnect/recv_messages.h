#pragma once
// Checked views of received messages. Every reader tests the message's size
// against the fields it reads and its strings against their arrays (a missing
// NUL ends the string at the array's end); a short message gives nothing and
// is logged as dropped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "simlink/simconnect/sim_types.h"

namespace vorn {

inline constexpr uint32_t kRecvHeaderSize = 12;

struct RecvHeader {
    uint32_t size = 0;
    uint32_t version = 0;
    uint32_t id = 0;
};

struct RecvException {
    uint32_t exception = 0;
    uint32_t sendId = 0;  // of the failing packet
    uint32_t index = 0;   // of the failing parameter
};

struct RecvOpen {
    std::string applicationName;
    uint32_t versionMajor = 0;
    uint32_t versionMinor = 0;
    uint32_t buildMajor = 0;
    uint32_t buildMinor = 0;
};

// EVENT, EVENT_OBJECT_ADDREMOVE, EVENT_FILENAME, EVENT_FRAME.
struct RecvEvent {
    uint32_t groupId = 0;
    uint32_t eventId = 0;
    uint32_t data = 0;
};
struct RecvEventObjectAddRemove {
    RecvEvent event;
    uint32_t objectType = 0;
};
struct RecvEventFrame {
    RecvEvent event;
    float frameRate = 0;
    float simSpeed = 0;
};

// SIMOBJECT_DATA and SIMOBJECT_DATA_BYTYPE; data is the rest of the message.
struct RecvSimObjectData {
    uint32_t requestId = 0;
    uint32_t objectId = 0;
    uint32_t definitionId = 0;
    uint32_t flags = 0;
    uint32_t entryNumber = 0;
    uint32_t outOf = 0;
    uint32_t definitionCount = 0;
    std::span<const std::byte> data;
};

using RecvBytes = std::span<const std::byte>;

// Readers of the fixed fields; nothing (and a log line) when the message is short.
std::optional<RecvHeader> gf_readRecvHeader(RecvBytes message);
std::optional<RecvException> gf_readRecvException(RecvBytes message);
std::optional<RecvOpen> gf_readRecvOpen(RecvBytes message);
std::optional<RecvEvent> gf_readRecvEvent(RecvBytes message);
std::optional<RecvEventObjectAddRemove> gf_readRecvEventObjectAddRemove(RecvBytes message);
std::optional<RecvEventFrame> gf_readRecvEventFrame(RecvBytes message);
std::optional<RecvSimObjectData> gf_readRecvSimObjectData(RecvBytes message);

// Little-endian reads for readers of message data; the caller checks the size.
uint32_t gf_recvU32(RecvBytes bytes, size_t offset);
uint64_t gf_recvU64(RecvBytes bytes, size_t offset);
double gf_recvF64(RecvBytes bytes, size_t offset);
// A fixed character array at offset: up to its first NUL, or the whole array.
// Requires offset + arraySize <= bytes.size().
std::string gf_recvFixedString(RecvBytes bytes, size_t offset, size_t arraySize);

}  // namespace vorn
