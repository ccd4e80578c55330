/*
 * Decodes received SimConnect messages from raw bytes into plain structures. Each reader first
 * checks, through lf_hasSize, that the message reaches the end of the last fixed field it reads.
 * It then reads little-endian fields at fixed offsets with gf_recvU32 and its wider forms. Strings
 * come from fixed arrays through gf_recvFixedString, and variable data is handed on as a span into
 * the message itself.
 */
#include "simlink/simconnect/recv_messages.h"

#include <cstring>

#include "core/log.h"

namespace vorn {
namespace {

inline constexpr size_t kExceptionSize = 24;
inline constexpr size_t kOpenNameOffset = 12;
inline constexpr size_t kOpenMinimumSize = 284;  // through the build minor version
inline constexpr size_t kEventSize = 24;
inline constexpr size_t kEventAddRemoveSize = 28;
inline constexpr size_t kEventFrameSize = 32;
inline constexpr size_t kSimObjectDataHeader = 40;

// Logs the shortfall with the message's kind, so a dropped message can be traced.
bool lf_hasSize(RecvBytes message, size_t needed, const char* what) {
    if (message.size() >= needed) return true;
    gf_logMarkedF("SimConnect: {} message of {} bytes is too short (needs {}), dropped", what, message.size(), needed);
    return false;
}

}  // namespace

uint32_t gf_recvU32(RecvBytes bytes, size_t offset) {
    uint32_t value = 0;
    // Bytes are assembled least significant first, whatever the host's order: 01 02 00 00 reads as
    // 0x0201, that is 513.
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

uint64_t gf_recvU64(RecvBytes bytes, size_t offset) {
    // The low word is the one at offset, the high word follows it.
    return gf_recvU32(bytes, offset) | (static_cast<uint64_t>(gf_recvU32(bytes, offset + 4)) << 32);
}

double gf_recvF64(RecvBytes bytes, size_t offset) {
    const uint64_t bits = gf_recvU64(bytes, offset);
    double value = 0;
    // Copying the bits reinterprets them as a double without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string gf_recvFixedString(RecvBytes bytes, size_t offset, size_t arraySize) {
    const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
    const void* nul = std::memchr(start, 0, arraySize);
    // With no NUL the whole array is the string; a 4-byte array holding a, b, NUL, c gives "ab".
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : arraySize;
    return std::string(start, length);
}

std::optional<RecvHeader> gf_readRecvHeader(RecvBytes message) {
    if (!lf_hasSize(message, kRecvHeaderSize, "received")) return std::nullopt;
    // The size field is returned as read; it isn't compared with the span's size here.
    return RecvHeader{gf_recvU32(message, 0), gf_recvU32(message, 4), gf_recvU32(message, 8)};
}

std::optional<RecvException> gf_readRecvException(RecvBytes message) {
    if (!lf_hasSize(message, kExceptionSize, "EXCEPTION")) return std::nullopt;
    return RecvException{gf_recvU32(message, 12), gf_recvU32(message, 16), gf_recvU32(message, 20)};
}

std::optional<RecvOpen> gf_readRecvOpen(RecvBytes message) {
    if (!lf_hasSize(message, kOpenMinimumSize, "OPEN")) return std::nullopt;
    RecvOpen open;
    // The name fills offsets 12 to 267 and the four version numbers take 268 to 283, which is why
    // 284 bytes are required.
    open.applicationName = gf_recvFixedString(message, kOpenNameOffset, 256);
    open.versionMajor = gf_recvU32(message, 268);
    open.versionMinor = gf_recvU32(message, 272);
    open.buildMajor = gf_recvU32(message, 276);
    open.buildMinor = gf_recvU32(message, 280);
    return open;
}

std::optional<RecvEvent> gf_readRecvEvent(RecvBytes message) {
    if (!lf_hasSize(message, kEventSize, "EVENT")) return std::nullopt;
    return RecvEvent{gf_recvU32(message, 12), gf_recvU32(message, 16), gf_recvU32(message, 20)};
}

std::optional<RecvEventObjectAddRemove> gf_readRecvEventObjectAddRemove(RecvBytes message) {
    if (!lf_hasSize(message, kEventAddRemoveSize, "EVENT_OBJECT_ADDREMOVE")) return std::nullopt;
    return RecvEventObjectAddRemove{
        RecvEvent{gf_recvU32(message, 12), gf_recvU32(message, 16), gf_recvU32(message, 20)},
        gf_recvU32(message, 24)};
}

std::optional<RecvEventFrame> gf_readRecvEventFrame(RecvBytes message) {
    if (!lf_hasSize(message, kEventFrameSize, "EVENT_FRAME")) return std::nullopt;
    // The two floats travel as raw 32-bit patterns and are bit-copied, not converted.
    RecvEventFrame frame{RecvEvent{gf_recvU32(message, 12), gf_recvU32(message, 16), gf_recvU32(message, 20)}, 0, 0};
    const uint32_t rate = gf_recvU32(message, 24);
    const uint32_t speed = gf_recvU32(message, 28);
    std::memcpy(&frame.frameRate, &rate, sizeof rate);
    std::memcpy(&frame.simSpeed, &speed, sizeof speed);
    return frame;
}

std::optional<RecvSimObjectData> gf_readRecvSimObjectData(RecvBytes message) {
    if (!lf_hasSize(message, kSimObjectDataHeader, "SIMOBJECT_DATA")) return std::nullopt;
    RecvSimObjectData data;
    data.requestId = gf_recvU32(message, 12);
    data.objectId = gf_recvU32(message, 16);
    data.definitionId = gf_recvU32(message, 20);
    data.flags = gf_recvU32(message, 24);
    data.entryNumber = gf_recvU32(message, 28);
    data.outOf = gf_recvU32(message, 32);
    data.definitionCount = gf_recvU32(message, 36);
    // The span points into the message, so it is only valid while the message's bytes are.
    data.data = message.subspan(kSimObjectDataHeader);
    return data;
}

}  // namespace vorn
