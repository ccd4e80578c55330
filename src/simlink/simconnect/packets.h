#pragma once
// Client packets: the send arena of one connection and the encoding of every
// packet the library sends. Portable; the transports only see finished bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "simlink/simconnect/sim_types.h"

namespace vorn {

inline constexpr uint32_t kPacketHeaderSize = 16;
inline constexpr size_t kSendArenaSize = 41088;  // bytes

// Sizes of the fixed-size character arrays of the payloads.
inline constexpr size_t kSimNameArraySize = 256;
inline constexpr size_t kSimTailNumberArraySize = 12;
inline constexpr size_t kSimPathArraySize = 260;

// The fixed packet sizes (SetDataOnSimObject has a header of 36 and its data).
inline constexpr uint32_t kPacketSizeOpen = 296;
inline constexpr uint32_t kPacketSizeMapClientEvent = 276;
inline constexpr uint32_t kPacketSizeTransmitClientEvent = 36;
inline constexpr uint32_t kPacketSizeAddClientEventToGroup = 28;
inline constexpr uint32_t kPacketSizeSetGroupPriority = 24;
inline constexpr uint32_t kPacketSizeAddToDataDefinition = 544;
inline constexpr uint32_t kPacketSizeRequestData = 48;
inline constexpr uint32_t kPacketSizeRequestDataByType = 32;
inline constexpr uint32_t kPacketSizeSetDataHeader = 36;
inline constexpr uint32_t kPacketSizeSubscribeSystemEvent = 276;
inline constexpr uint32_t kPacketSizeAICreate = 344;
inline constexpr uint32_t kPacketSizeAIReleaseControl = 24;
inline constexpr uint32_t kPacketSizeAIRemoveObject = 24;
inline constexpr uint32_t kPacketSizeAISetFlightPlan = 284;

// The send arena: packets are taken at the fill pointer, filled and then
// drained into one write. Not locked: the library lock guards it.
class SendArena {
public:
    explicit SendArena(uint32_t lastSendId = 0) : lastSendId_(lastSendId) {}

    // Takes size bytes, writes the header (size, protocol, packet id, next send
    // id). Nothing when the arena has no room.
    std::optional<std::span<std::byte>> take(uint32_t size, SimFunction function);
    // Gives back the packet just taken (a failed fill): its bytes are zeroed.
    void giveBack(std::span<std::byte> packet);
    // The bytes filled so far; the arena is empty and zeroed afterwards.
    std::vector<std::byte> drain();
    bool empty() const { return fill_ == 0; }
    uint32_t lastSendId() const { return lastSendId_; }

private:
    std::array<std::byte, kSendArenaSize> bytes_{};
    size_t fill_ = 0;
    uint32_t lastSendId_;
};

// Packet encoders: each takes one buffer, fills it, and gives it back on a
// failure (0x8007007A for a string that does not fit, 0x80070057 for a bad
// argument, 0x80004005 when the arena has no room).
SimResult gf_packOpen(SendArena& arena, const char* applicationName);
SimResult gf_packMapClientEventToSimEvent(SendArena& arena, uint32_t eventId, const char* eventName);
SimResult gf_packTransmitClientEvent(SendArena& arena, uint32_t objectId, uint32_t eventId, uint32_t data,
                                     uint32_t groupId, uint32_t flags);
SimResult gf_packAddClientEventToNotificationGroup(SendArena& arena, uint32_t groupId, uint32_t eventId,
                                                   bool maskable);
SimResult gf_packSetNotificationGroupPriority(SendArena& arena, uint32_t groupId, uint32_t priority);
SimResult gf_packAddToDataDefinition(SendArena& arena, uint32_t definitionId, const char* datumName,
                                     const char* unitsName, uint32_t datumType, float epsilon, uint32_t datumId);
SimResult gf_packRequestDataOnSimObject(SendArena& arena, uint32_t requestId, uint32_t definitionId,
                                        uint32_t objectId, uint32_t period, uint32_t flags, uint32_t origin,
                                        uint32_t interval, uint32_t limit);
SimResult gf_packRequestDataOnSimObjectType(SendArena& arena, uint32_t requestId, uint32_t definitionId,
                                            uint32_t radiusMeters, uint32_t objectType);
SimResult gf_packSetDataOnSimObject(SendArena& arena, uint32_t definitionId, uint32_t objectId, uint32_t flags,
                                    uint32_t arrayCount, uint32_t unitSize, const void* data);
SimResult gf_packSubscribeToSystemEvent(SendArena& arena, uint32_t eventId, const char* eventName);
SimResult gf_packAICreateNonATCAircraft(SendArena& arena, const char* containerTitle, const char* tailNumber,
                                        const SimInitPosition& position, uint32_t requestId);
SimResult gf_packAIReleaseControl(SendArena& arena, uint32_t objectId, uint32_t requestId);
SimResult gf_packAIRemoveObject(SendArena& arena, uint32_t objectId, uint32_t requestId);
SimResult gf_packAISetAircraftFlightPlan(SendArena& arena, uint32_t objectId, const char* flightPlanPath,
                                         uint32_t requestId);

}  // namespace vorn
