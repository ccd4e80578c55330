#pragma once
// Wire format of the simulator side: decoding of client packets and encoding
// of the messages the stand-in sends. Written from the protocol tables alone
// and kept apart from the client library (its numbers are in wire.h), so that
// the two sides cannot agree on the same mistake.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

using Bytes = std::vector<std::byte>;

// One decoded client packet; fields are named after the API's arguments.
struct ClientPacket {
    uint32_t size = 0;
    uint32_t functionId = 0;
    uint32_t sendId = 0;
    std::string function;   // "Open", "AICreateNonATCAircraft", ...
    nlohmann::json fields;  // object of the payload's fields

    uint32_t u32(const char* name) const { return fields.at(name).get<uint32_t>(); }
    std::string text(const char* name) const { return fields.at(name).get<std::string>(); }
};

struct DecodeResult {
    std::optional<ClientPacket> packet;
    std::string error;  // why the packet is malformed, when there is none
};

// Decodes one whole packet (its size field is its length).
DecodeResult decodeClientPacket(std::span<const std::byte> bytes);

// Cuts a byte stream into packets: returns the length of the first complete
// packet, 0 when more bytes are needed, nothing when the size is impossible.
std::optional<size_t> completePacketLength(std::span<const std::byte> bytes, size_t maxPacket);

// Received-message ids the stand-in sends.
enum class MessageId : uint32_t {
    Exception = 1,
    Open = 2,
    Quit = 3,
    Event = 4,
    EventObjectAddRemove = 5,
    EventFrame = 7,
    SimObjectData = 8,
    SimObjectDataByType = 9,
};

struct SimIdentity {
    std::string name = "Lockheed Martin Prepar3D v5";
    uint32_t versionMajor = 5;
    uint32_t versionMinor = 3;
    uint32_t buildMajor = 17;
    uint32_t buildMinor = 28160;
};

Bytes encodeOpen(const SimIdentity& sim);
Bytes encodeException(uint32_t exception, uint32_t sendId, uint32_t index);
Bytes encodeQuit();
Bytes encodeEvent(uint32_t groupId, uint32_t eventId, uint32_t data);
Bytes encodeObjectAddRemove(uint32_t eventId, uint32_t objectId, uint32_t objectType);
Bytes encodeFrame(uint32_t eventId, float frameRate, float simSpeed);
// SIMOBJECT_DATA (or _BYTYPE): the fixed fields, then the definition's data.
struct SimObjectDataHeader {
    uint32_t requestId = 0;
    uint32_t objectId = 0;
    uint32_t definitionId = 0;
    uint32_t entryNumber = 1;
    uint32_t outOf = 1;
};
Bytes encodeSimObjectData(bool byType, const SimObjectDataHeader& header, const Bytes& data);

// Little-endian data blocks of the definitions.
class DataBlock {
public:
    DataBlock& f64(double v);
    DataBlock& f32(float v);
    DataBlock& i64(int64_t v);
    DataBlock& i32(int32_t v);
    DataBlock& text(const std::string& s, size_t arraySize);  // cut to arraySize - 1
    DataBlock& textV(const std::string& s);                    // NUL-terminated, padded to 4 bytes
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// Hex text of bytes (journal) and back (control channel); nothing for bad hex.
std::string toHex(std::span<const std::byte> bytes);
std::optional<Bytes> fromHex(std::string_view hex);

}  // namespace standin
