#pragma once
// The numbers of the SimConnect wire protocol that this library speaks. They
// are kept in this one place because no public source confirms the protocol
// number, the alias bytes or the OPEN packet's version numbers: a real
// simulator may need them changed here. The simulator stand-in under tools/
// keeps its own copy, so that a mistake here shows against it.
#include <array>
#include <cstdint>

namespace vorn::simconnect {

// Header field "protocol" of every client packet.
inline constexpr uint32_t kProtocolVersion = 35;
// Packet ids are this base plus the function id.
inline constexpr uint32_t kPacketIdBase = 0xF0000000u;

// The OPEN packet's fixed trailer: the alias bytes at offset 276 and the
// version numbers at 280..295.
inline constexpr std::array<uint8_t, 4> kOpenAliasBytes{0x00, 0x44, 0x33, 0x50};
inline constexpr uint32_t kOpenReservedBeforeAlias = 0;  // u32 at 272
inline constexpr uint32_t kOpenVersionMajor = 5;         // u32 at 280
inline constexpr uint32_t kOpenVersionMinor = 3;         // u32 at 284
inline constexpr uint32_t kOpenBuildMajor = 0;           // u32 at 288
inline constexpr uint32_t kOpenBuildMinor = 0;           // u32 at 292

}  // namespace vorn::simconnect
