#pragma once
// The numbers of the SimConnect wire protocol as the server side reads and
// writes them, written from the protocol tables and kept here, in the
// stand-in's own source: the client library keeps its own copy, so the two
// sides cannot share a mistake.
#include <cstdint>

namespace standin::wire {

// Header field "protocol" of every client packet and of every message sent.
inline constexpr uint32_t kProtocol = 35;
// A client packet's id is this base plus the function id.
inline constexpr uint32_t kPacketIdBase = 0xF0000000u;
// Every client packet starts with size, protocol, packet id and send id.
inline constexpr size_t kPacketHeaderSize = 16;
// Every message sent starts with size, protocol and message id.
inline constexpr size_t kMessageHeaderSize = 12;

// The OPEN message's own protocol version, after the simulator's version.
inline constexpr uint32_t kOpenProtocolMajor = 5;
inline constexpr uint32_t kOpenProtocolMinor = 3;
inline constexpr uint32_t kOpenProtocolBuildMajor = 0;
inline constexpr uint32_t kOpenProtocolBuildMinor = 0;

// Datum types of AddToDataDefinition.
enum class DatumType : uint32_t {
    Int32 = 1,
    Int64 = 2,
    Float32 = 3,
    Float64 = 4,
    String8 = 5,
    String32 = 6,
    String64 = 7,
    String128 = 8,
    String256 = 9,
    String260 = 10,
    StringV = 11,
};

// Periods of RequestDataOnSimObject.
inline constexpr uint32_t kPeriodOnce = 1;
inline constexpr uint32_t kPeriodSecond = 4;
// Object type of an aircraft in ObjectAdded / ObjectRemoved and by-type requests.
inline constexpr uint32_t kObjectTypeAircraft = 2;
// The object id that means the user's aircraft.
inline constexpr uint32_t kUserObjectId = 0;
// Group id of messages that belong to no notification group.
inline constexpr uint32_t kNoGroup = 0xFFFFFFFFu;

// Exception numbers the stand-in sends.
inline constexpr uint32_t kExceptionUnrecognizedId = 3;
inline constexpr uint32_t kExceptionUnopened = 4;
inline constexpr uint32_t kExceptionNameUnrecognized = 7;
inline constexpr uint32_t kExceptionInvalidDataSize = 19;
inline constexpr uint32_t kExceptionCreateObjectFailed = 22;

}  // namespace standin::wire
