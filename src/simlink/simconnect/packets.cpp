/*
 * Encodes client packets into a connection's SendArena. take reserves bytes at the fill pointer
 * and writes the 16-byte header. Each gf_pack function then runs lf_pack with a lambda that writes
 * its payload at fixed offsets. lf_pack gives the packet back when the lambda returns anything but
 * kSimOk, so a failed encode leaves the arena's bytes as before, though the send id it took is not
 * reused. drain hands every packed byte to the caller as one buffer. Integers and floats are
 * written little-endian, byte by byte, whatever the host order.
 */
#include "simlink/simconnect/packets.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "simlink/simconnect/protocol.h"

namespace vorn {
namespace {

// Writes value least significant byte first; for example, 0x01020304 becomes the bytes 04 03 02
// 01. The caller keeps offset + 4 within the span.
void lf_putU32(std::span<std::byte> packet, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) packet[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
}

void lf_putF32(std::span<std::byte> packet, size_t offset, float value) {
    // The float's bit pattern is copied through memcpy and written as a 32-bit integer, so its
    // four bytes land in little-endian order.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    lf_putU32(packet, offset, bits);
}

void lf_putF64(std::span<std::byte> packet, size_t offset, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Low 32 bits go at offset and high 32 bits at offset + 4, giving the double's eight bytes in
    // little-endian order.
    lf_putU32(packet, offset, static_cast<uint32_t>(bits));
    lf_putU32(packet, offset + 4, static_cast<uint32_t>(bits >> 32));
}

// Copies a NUL-terminated string into a fixed array; false when its length is
// not less than the array size. A null pointer is an empty string.
bool lf_putString(std::span<std::byte> packet, size_t offset, size_t arraySize, const char* text) {
    if (text == nullptr) return true;
    // Looks for the terminator only within the first arraySize bytes, so a string of arraySize
    // characters or more fails; with 256, a 255-character string still fits.
    const void* end = std::memchr(text, 0, arraySize);
    if (end == nullptr) return false;
    // Copies without the terminator: the rest of the array is already zero, because the arena
    // starts zeroed and is zeroed again on every giveBack and drain.
    std::memcpy(packet.data() + offset, text, static_cast<size_t>(static_cast<const char*>(end) - text));
    return true;
}

// Takes a packet and runs fill on it; gives it back when fill fails.
template <typename Fill>
SimResult lf_pack(SendArena& arena, uint32_t size, SimFunction function, Fill&& fill) {
    auto packet = arena.take(size, function);
    // No room yields kSimFail without running fill.
    if (!packet) return kSimFail;
    const SimResult result = fill(*packet);
    // giveBack rewinds to this packet's start, which is right because nothing else is taken
    // between take and this line.
    if (result != kSimOk) arena.giveBack(*packet);
    return result;
}

}  // namespace

std::optional<std::span<std::byte>> SendArena::take(uint32_t size, SimFunction function) {
    // Refuses sizes below the header and sizes beyond the free bytes; the subtraction cannot wrap,
    // since fill_ never exceeds the array size.
    if (size < kPacketHeaderSize || size > bytes_.size() - fill_) return std::nullopt;
    std::span<std::byte> packet(bytes_.data() + fill_, size);
    // The send id wraps from the largest uint32_t to 1, skipping 0; with lastSendId 5 the header
    // carries 6.
    lastSendId_ = lastSendId_ == std::numeric_limits<uint32_t>::max() ? 1 : lastSendId_ + 1;
    lf_putU32(packet, 0, size);
    lf_putU32(packet, 4, simconnect::kProtocolVersion);
    lf_putU32(packet, 8, simconnect::kPacketIdBase + static_cast<uint32_t>(function));
    lf_putU32(packet, 12, lastSendId_);
    fill_ += size;
    return packet;
}

void SendArena::giveBack(std::span<std::byte> packet) {
    // Zeroes everything from the packet's start to the fill pointer and rewinds there, so any
    // packet taken after it would be dropped as well.
    const size_t start = static_cast<size_t>(packet.data() - bytes_.data());
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(start), bytes_.begin() + static_cast<std::ptrdiff_t>(fill_),
              std::byte{0});
    fill_ = start;
}

std::vector<std::byte> SendArena::drain() {
    // An empty arena yields an empty vector; the filled bytes are zeroed afterwards so that later
    // strings can rely on zero padding.
    std::vector<std::byte> out(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(fill_));
    std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(fill_), std::byte{0});
    fill_ = 0;
    return out;
}

SimResult gf_packOpen(SendArena& arena, const char* applicationName) {
    return lf_pack(arena, kPacketSizeOpen, SimFunction::Open, [&](std::span<std::byte> p) {
        // The name fills the 256-byte array at 16 to 271; the fixed fields start at 272.
        if (!lf_putString(p, 16, kSimNameArraySize, applicationName)) return kSimStringTooLong;
        lf_putU32(p, 272, simconnect::kOpenReservedBeforeAlias);
        // The alias bytes are copied unchanged from the protocol constants at offset 276.
        std::memcpy(p.data() + 276, simconnect::kOpenAliasBytes.data(), simconnect::kOpenAliasBytes.size());
        lf_putU32(p, 280, simconnect::kOpenVersionMajor);
        lf_putU32(p, 284, simconnect::kOpenVersionMinor);
        lf_putU32(p, 288, simconnect::kOpenBuildMajor);
        lf_putU32(p, 292, simconnect::kOpenBuildMinor);
        return kSimOk;
    });
}

SimResult gf_packMapClientEventToSimEvent(SendArena& arena, uint32_t eventId, const char* eventName) {
    // A name that does not fit gives the packet back with kSimStringTooLong; a null name leaves
    // the array all zero.
    return lf_pack(arena, kPacketSizeMapClientEvent, SimFunction::MapClientEventToSimEvent,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, eventId);
                       return lf_putString(p, 20, kSimNameArraySize, eventName) ? kSimOk : kSimStringTooLong;
                   });
}

SimResult gf_packTransmitClientEvent(SendArena& arena, uint32_t objectId, uint32_t eventId, uint32_t data,
                                     uint32_t groupId, uint32_t flags) {
    // Header plus five 32-bit fields at 16 to 35; there is no failure path after take.
    return lf_pack(arena, kPacketSizeTransmitClientEvent, SimFunction::TransmitClientEvent,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, objectId);
                       lf_putU32(p, 20, eventId);
                       lf_putU32(p, 24, data);
                       lf_putU32(p, 28, groupId);
                       lf_putU32(p, 32, flags);
                       return kSimOk;
                   });
}

SimResult gf_packAddClientEventToNotificationGroup(SendArena& arena, uint32_t groupId, uint32_t eventId,
                                                   bool maskable) {
    return lf_pack(arena, kPacketSizeAddClientEventToGroup, SimFunction::AddClientEventToNotificationGroup,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, groupId);
                       lf_putU32(p, 20, eventId);
                       // maskable is encoded as 1 or 0 in a full 32-bit field.
                       lf_putU32(p, 24, maskable ? 1u : 0u);
                       return kSimOk;
                   });
}

SimResult gf_packSetNotificationGroupPriority(SendArena& arena, uint32_t groupId, uint32_t priority) {
    return lf_pack(arena, kPacketSizeSetGroupPriority, SimFunction::SetNotificationGroupPriority,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, groupId);
                       lf_putU32(p, 20, priority);
                       return kSimOk;
                   });
}

SimResult gf_packAddToDataDefinition(SendArena& arena, uint32_t definitionId, const char* datumName,
                                     const char* unitsName, uint32_t datumType, float epsilon, uint32_t datumId) {
    // Two 256-byte arrays at 20 and 276 put datumType at 532 (20 + 256 + 256); epsilon is written
    // by its bit pattern at 536, and datumId ends the 544-byte packet.
    return lf_pack(arena, kPacketSizeAddToDataDefinition, SimFunction::AddToDataDefinition,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, definitionId);
                       if (!lf_putString(p, 20, kSimNameArraySize, datumName)) return kSimStringTooLong;
                       if (!lf_putString(p, 276, kSimNameArraySize, unitsName)) return kSimStringTooLong;
                       lf_putU32(p, 532, datumType);
                       lf_putF32(p, 536, epsilon);
                       lf_putU32(p, 540, datumId);
                       return kSimOk;
                   });
}

SimResult gf_packRequestDataOnSimObject(SendArena& arena, uint32_t requestId, uint32_t definitionId,
                                        uint32_t objectId, uint32_t period, uint32_t flags, uint32_t origin,
                                        uint32_t interval, uint32_t limit) {
    // Eight 32-bit fields fill bytes 16 to 47 of the 48-byte packet.
    return lf_pack(arena, kPacketSizeRequestData, SimFunction::RequestDataOnSimObject, [&](std::span<std::byte> p) {
        lf_putU32(p, 16, requestId);
        lf_putU32(p, 20, definitionId);
        lf_putU32(p, 24, objectId);
        lf_putU32(p, 28, period);
        lf_putU32(p, 32, flags);
        lf_putU32(p, 36, origin);
        lf_putU32(p, 40, interval);
        lf_putU32(p, 44, limit);
        return kSimOk;
    });
}

SimResult gf_packRequestDataOnSimObjectType(SendArena& arena, uint32_t requestId, uint32_t definitionId,
                                            uint32_t radiusMeters, uint32_t objectType) {
    return lf_pack(arena, kPacketSizeRequestDataByType, SimFunction::RequestDataOnSimObjectType,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, requestId);
                       lf_putU32(p, 20, definitionId);
                       lf_putU32(p, 24, radiusMeters);
                       lf_putU32(p, 28, objectType);
                       return kSimOk;
                   });
}

SimResult gf_packSetDataOnSimObject(SendArena& arena, uint32_t definitionId, uint32_t objectId, uint32_t flags,
                                    uint32_t arrayCount, uint32_t unitSize, const void* data) {
    // An arrayCount of 0 counts as one unit, while the packet still carries the caller's 0;
    // arrayCount 0 with unitSize 8 gives 8 data bytes and a 44-byte packet.
    const uint64_t units = arrayCount == 0 ? 1 : arrayCount;
    // Computed in 64 bits, so the product of two 32-bit values cannot overflow.
    const uint64_t dataSize = units * unitSize;
    // Null data is accepted only when the product is zero, that is when unitSize is 0.
    if (dataSize > 0 && data == nullptr) return kSimInvalidArg;
    // Caps the data at the arena size before narrowing to uint32_t, so the next cast cannot
    // truncate; take still refuses anything above the free space.
    if (dataSize > kSendArenaSize) return kSimFail;
    const auto size = static_cast<uint32_t>(kPacketSizeSetDataHeader + dataSize);
    return lf_pack(arena, size, SimFunction::SetDataOnSimObject, [&](std::span<std::byte> p) {
        lf_putU32(p, 16, definitionId);
        lf_putU32(p, 20, objectId);
        lf_putU32(p, 24, flags);
        lf_putU32(p, 28, arrayCount);
        lf_putU32(p, 32, unitSize);
        if (dataSize > 0) std::memcpy(p.data() + kPacketSizeSetDataHeader, data, static_cast<size_t>(dataSize));
        return kSimOk;
    });
}

SimResult gf_packSubscribeToSystemEvent(SendArena& arena, uint32_t eventId, const char* eventName) {
    // Same layout as MapClientEventToSimEvent: the id at 16 and a 256-byte name at 20, in 276
    // bytes.
    return lf_pack(arena, kPacketSizeSubscribeSystemEvent, SimFunction::SubscribeToSystemEvent,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, eventId);
                       return lf_putString(p, 20, kSimNameArraySize, eventName) ? kSimOk : kSimStringTooLong;
                   });
}

SimResult gf_packAICreateNonATCAircraft(SendArena& arena, const char* containerTitle, const char* tailNumber,
                                        const SimInitPosition& position, uint32_t requestId) {
    // The title takes 16 to 271, the tail number a 12-byte array at 272 to 283, six doubles 284 to
    // 331 and three 32-bit fields 332 to 343; a tail number of 12 or more characters fails.
    return lf_pack(arena, kPacketSizeAICreate, SimFunction::AICreateNonATCAircraft, [&](std::span<std::byte> p) {
        if (!lf_putString(p, 16, kSimNameArraySize, containerTitle)) return kSimStringTooLong;
        if (!lf_putString(p, 272, kSimTailNumberArraySize, tailNumber)) return kSimStringTooLong;
        lf_putF64(p, 284, position.latitude);
        lf_putF64(p, 292, position.longitude);
        lf_putF64(p, 300, position.altitude);
        lf_putF64(p, 308, position.pitch);
        lf_putF64(p, 316, position.bank);
        lf_putF64(p, 324, position.heading);
        lf_putU32(p, 332, position.onGround);
        lf_putU32(p, 336, position.airspeed);
        lf_putU32(p, 340, requestId);
        return kSimOk;
    });
}

SimResult gf_packAIReleaseControl(SendArena& arena, uint32_t objectId, uint32_t requestId) {
    // The object id and request id fill the two fields at 16 and 20 of the 24-byte packet.
    return lf_pack(arena, kPacketSizeAIReleaseControl, SimFunction::AIReleaseControl, [&](std::span<std::byte> p) {
        lf_putU32(p, 16, objectId);
        lf_putU32(p, 20, requestId);
        return kSimOk;
    });
}

SimResult gf_packAIRemoveObject(SendArena& arena, uint32_t objectId, uint32_t requestId) {
    // Same 24-byte layout as AIReleaseControl, with its own function id in the header.
    return lf_pack(arena, kPacketSizeAIRemoveObject, SimFunction::AIRemoveObject, [&](std::span<std::byte> p) {
        lf_putU32(p, 16, objectId);
        lf_putU32(p, 20, requestId);
        return kSimOk;
    });
}

SimResult gf_packAISetAircraftFlightPlan(SendArena& arena, uint32_t objectId, const char* flightPlanPath,
                                         uint32_t requestId) {
    // The path array of 260 bytes spans 20 to 279, which puts requestId at 280, the last field of
    // 284 bytes.
    return lf_pack(arena, kPacketSizeAISetFlightPlan, SimFunction::AISetAircraftFlightPlan,
                   [&](std::span<std::byte> p) {
                       lf_putU32(p, 16, objectId);
                       if (!lf_putString(p, 20, kSimPathArraySize, flightPlanPath)) return kSimStringTooLong;
                       lf_putU32(p, 280, requestId);
                       return kSimOk;
                   });
}

}  // namespace vorn
