#pragma once
// Public types of the SimConnect client library: result codes, the numbers of
// the functions and received messages, the enumerations the program uses.
#include <cstddef>
#include <cstdint>

namespace vorn {

// Every API call returns one of these (an HRESULT).
using SimResult = int32_t;
inline constexpr SimResult kSimOk = 0;
inline constexpr SimResult kSimFail = static_cast<SimResult>(0x80004005u);
inline constexpr SimResult kSimInvalidArg = static_cast<SimResult>(0x80070057u);
inline constexpr SimResult kSimStringTooLong = static_cast<SimResult>(0x8007007Au);

// Opaque connection handle; null until SimConnect_Open succeeds.
struct SimConnectHandleTag;
using SimHandle = SimConnectHandleTag*;

// Function ids of the client packets (packet id = base + function id).
enum class SimFunction : uint32_t {
    Open = 0x01,
    MapClientEventToSimEvent = 0x04,
    TransmitClientEvent = 0x05,
    AddClientEventToNotificationGroup = 0x07,
    SetNotificationGroupPriority = 0x09,
    AddToDataDefinition = 0x0C,
    RequestDataOnSimObject = 0x0E,
    RequestDataOnSimObjectType = 0x0F,
    SetDataOnSimObject = 0x10,
    SubscribeToSystemEvent = 0x17,
    AICreateNonATCAircraft = 0x29,
    AIReleaseControl = 0x2B,
    AIRemoveObject = 0x2C,
    AISetAircraftFlightPlan = 0x2D,
};

// Ids of received messages (the third u32 of every message).
enum class SimRecvId : uint32_t {
    Null = 0,
    Exception = 1,
    Open = 2,
    Quit = 3,
    Event = 4,
    EventObjectAddRemove = 5,
    EventFilename = 6,
    EventFrame = 7,
    SimObjectData = 8,
    SimObjectDataByType = 9,
    AssignedObjectId = 12,
    ClientData = 16,
};

// Enumerations used by the program.
inline constexpr uint32_t kSimDatumInt64 = 2;
inline constexpr uint32_t kSimDatumFloat64 = 4;
inline constexpr uint32_t kSimDatumString32 = 6;
inline constexpr uint32_t kSimDatumStringV = 11;
inline constexpr uint32_t kSimPeriodOnce = 1;
inline constexpr uint32_t kSimPeriodSecond = 4;
inline constexpr uint32_t kSimObjectTypeAircraft = 2;
inline constexpr uint32_t kSimGroupPriorityHighest = 1;
inline constexpr uint32_t kSimUserObjectId = 0;

// SIMCONNECT_DATA_INITPOSITION: the initial position of a created AI aircraft.
struct SimInitPosition {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double altitude = 0;   // feet
    double pitch = 0;      // degrees
    double bank = 0;       // degrees
    double heading = 0;    // degrees
    uint32_t onGround = 0;
    uint32_t airspeed = 0;  // knots
};

// The application's message handler: one received message of size bytes.
using SimDispatchProc = void (*)(const std::byte* message, uint32_t size, void* context);

}  // namespace vorn
