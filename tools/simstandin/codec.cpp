/*
 * Converts between the client's byte packets and structured data, writing and reading every
 * integer little-endian whatever the host order. A client packet is matched by function id to a
 * fixed layout table and decoded into a JSON field map. Outgoing messages are built with Writer,
 * which fills the common size, protocol and message-id header and zero-fills the rest. DataBlock
 * assembles the payloads of object data replies, and toHex/fromHex carry raw byte runs through
 * JSON string fields, such as the variable data of SetDataOnSimObject.
 */
#include "codec.h"

#include <cstring>

#include "wire.h"

namespace standin {
namespace {

using wire::kPacketIdBase;
constexpr uint32_t kProtocolVersion = wire::kProtocol;

// Bytes4 fields are kept as hex text because the decoder does not interpret them.
enum class Kind { U32, F32, F64, Text, Bytes4 };

// offset counts from the packet's first byte. length is the whole char array, terminator included,
// and matters only for Text.
struct Field {
    const char* name;
    size_t offset;
    Kind kind;
    size_t length = 4;  // array size of a text
};

// id is the function number left after kPacketIdBase is subtracted. size is the exact packet
// length, except for SetDataOnSimObject, where it is the minimum.
struct Layout {
    uint32_t id;
    const char* function;
    size_t size;  // fixed size; SetDataOnSimObject: its header
    std::vector<Field> fields;
};

// Built once on first use. Every layout's fields start at offset 16, after the size, protocol,
// packet id and send id words.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> table = {
        {0x01, "Open", 296,
         {{"applicationName", 16, Kind::Text, 256}, {"reserved", 272, Kind::U32}, {"alias", 276, Kind::Bytes4},
          {"versionMajor", 280, Kind::U32}, {"versionMinor", 284, Kind::U32}, {"buildMajor", 288, Kind::U32},
          {"buildMinor", 292, Kind::U32}}},
        {0x04, "MapClientEventToSimEvent", 276, {{"eventId", 16, Kind::U32}, {"eventName", 20, Kind::Text, 256}}},
        {0x05, "TransmitClientEvent", 36,
         {{"objectId", 16, Kind::U32}, {"eventId", 20, Kind::U32}, {"data", 24, Kind::U32},
          {"groupId", 28, Kind::U32}, {"flags", 32, Kind::U32}}},
        {0x07, "AddClientEventToNotificationGroup", 28,
         {{"groupId", 16, Kind::U32}, {"eventId", 20, Kind::U32}, {"maskable", 24, Kind::U32}}},
        {0x09, "SetNotificationGroupPriority", 24, {{"groupId", 16, Kind::U32}, {"priority", 20, Kind::U32}}},
        {0x0C, "AddToDataDefinition", 544,
         {{"definitionId", 16, Kind::U32}, {"datumName", 20, Kind::Text, 256}, {"unitsName", 276, Kind::Text, 256},
          {"datumType", 532, Kind::U32}, {"epsilon", 536, Kind::F32}, {"datumId", 540, Kind::U32}}},
        {0x0E, "RequestDataOnSimObject", 48,
         {{"requestId", 16, Kind::U32}, {"definitionId", 20, Kind::U32}, {"objectId", 24, Kind::U32},
          {"period", 28, Kind::U32}, {"flags", 32, Kind::U32}, {"origin", 36, Kind::U32},
          {"interval", 40, Kind::U32}, {"limit", 44, Kind::U32}}},
        {0x0F, "RequestDataOnSimObjectType", 32,
         {{"requestId", 16, Kind::U32}, {"definitionId", 20, Kind::U32}, {"radiusMeters", 24, Kind::U32},
          {"objectType", 28, Kind::U32}}},
        {0x10, "SetDataOnSimObject", 36,
         {{"definitionId", 16, Kind::U32}, {"objectId", 20, Kind::U32}, {"flags", 24, Kind::U32},
          {"arrayCount", 28, Kind::U32}, {"unitSize", 32, Kind::U32}}},
        {0x17, "SubscribeToSystemEvent", 276, {{"eventId", 16, Kind::U32}, {"eventName", 20, Kind::Text, 256}}},
        {0x29, "AICreateNonATCAircraft", 344,
         {{"containerTitle", 16, Kind::Text, 256}, {"tailNumber", 272, Kind::Text, 12},
          {"latitude", 284, Kind::F64}, {"longitude", 292, Kind::F64}, {"altitude", 300, Kind::F64},
          {"pitch", 308, Kind::F64}, {"bank", 316, Kind::F64}, {"heading", 324, Kind::F64},
          {"onGround", 332, Kind::U32}, {"airspeed", 336, Kind::U32}, {"requestId", 340, Kind::U32}}},
        {0x2B, "AIReleaseControl", 24, {{"objectId", 16, Kind::U32}, {"requestId", 20, Kind::U32}}},
        {0x2C, "AIRemoveObject", 24, {{"objectId", 16, Kind::U32}, {"requestId", 20, Kind::U32}}},
        {0x2D, "AISetAircraftFlightPlan", 284,
         {{"objectId", 16, Kind::U32}, {"flightPlanPath", 20, Kind::Text, 260}, {"requestId", 280, Kind::U32}}},
    };
    return table;
}

// Reads four bytes little-endian. The caller must keep offset + 4 within the span;
// decodeClientPacket does so by checking the size against the layout before reading fields.
uint32_t readU32(std::span<const std::byte> b, size_t offset) {
    return static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
           static_cast<uint32_t>(b[offset + 2]) << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
}

// A zero-filled outgoing message whose first 12 bytes hold its total size, the protocol version
// and the message id; bytes never written stay zero.
class Writer {
public:
    explicit Writer(size_t size, MessageId id) : bytes_(size) {
        u32(0, static_cast<uint32_t>(size));
        u32(4, kProtocolVersion);
        u32(8, static_cast<uint32_t>(id));
    }
    void u32(size_t offset, uint32_t v) {
        // Least significant byte first.
        for (size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::byte>(v >> (8 * i));
    }
    void text(size_t offset, size_t arraySize, const std::string& s) {
        // Copies at most arraySize - 1 bytes and leaves the zero already in place as the
        // terminator. Example: a 300-character name in a 256-byte array keeps 255 characters.
        std::memcpy(bytes_.data() + offset, s.data(), std::min(s.size(), arraySize - 1));
    }
    // Moves the buffer out, leaving the Writer holding an empty one.
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

}  // namespace

// Frames a byte stream. It returns 0 when more bytes are needed, and nullopt when the size field
// is below the 16-byte header or above maxPacket, so the stream cannot be framed. Otherwise it
// returns the packet's full length. Example: 10 bytes buffered whose size field says 24 give 0.
std::optional<size_t> completePacketLength(std::span<const std::byte> bytes, size_t maxPacket) {
    if (bytes.size() < 4) return 0;
    const uint32_t size = readU32(bytes, 0);
    if (size < 16 || size > maxPacket) return std::nullopt;
    return bytes.size() >= size ? size : 0;
}

// Checks run in this order: header length, size field against the buffer, protocol, packet id
// range, known function, then layout size. The error text names the first mismatch.
DecodeResult decodeClientPacket(std::span<const std::byte> bytes) {
    DecodeResult result;
    if (bytes.size() < 16) {
        result.error = "packet of " + std::to_string(bytes.size()) + " bytes has no header";
        return result;
    }
    const uint32_t size = readU32(bytes, 0);
    const uint32_t protocol = readU32(bytes, 4);
    const uint32_t packetId = readU32(bytes, 8);
    if (size != bytes.size()) {
        result.error = "size field " + std::to_string(size) + " but " + std::to_string(bytes.size()) + " bytes";
        return result;
    }
    if (protocol != kProtocolVersion) {
        result.error = "protocol " + std::to_string(protocol);
        return result;
    }
    if (packetId < kPacketIdBase) {
        result.error = "packet id " + std::to_string(packetId);
        return result;
    }
    // Packet ids are offset by kPacketIdBase, and the difference selects the layout.
    const uint32_t functionId = packetId - kPacketIdBase;
    const Layout* layout = nullptr;
    for (const auto& l : layouts()) {
        if (l.id == functionId) layout = &l;
    }
    if (layout == nullptr) {
        result.error = "unknown function " + std::to_string(functionId);
        return result;
    }
    // Only SetDataOnSimObject carries data after its fixed header.
    const bool variable = functionId == 0x10;
    if (variable ? size < layout->size : size != layout->size) {
        result.error = std::string(layout->function) + " of " + std::to_string(size) + " bytes";
        return result;
    }
    ClientPacket packet;
    packet.size = size;
    packet.functionId = functionId;
    packet.sendId = readU32(bytes, 12);
    packet.function = layout->function;
    packet.fields = nlohmann::json::object();
    for (const Field& f : layout->fields) {
        switch (f.kind) {
            case Kind::U32: packet.fields[f.name] = readU32(bytes, f.offset); break;
            case Kind::F32: {
                const uint32_t bits = readU32(bytes, f.offset);
                float v;
                std::memcpy(&v, &bits, sizeof v);
                packet.fields[f.name] = v;
                break;
            }
            case Kind::F64: {
                // A double is read as two little-endian words, low word first.
                const uint64_t bits = readU32(bytes, f.offset) | static_cast<uint64_t>(readU32(bytes, f.offset + 4)) << 32;
                double v;
                std::memcpy(&v, &bits, sizeof v);
                packet.fields[f.name] = v;
                break;
            }
            case Kind::Text: {
                const auto* start = reinterpret_cast<const char*>(bytes.data() + f.offset);
                // The string must end with a NUL inside its array. Text up to the first NUL is
                // kept, and the rest of the array is ignored.
                const void* nul = std::memchr(start, 0, f.length);
                if (nul == nullptr) {
                    result.error = std::string(f.name) + " is not terminated";
                    return result;
                }
                packet.fields[f.name] = std::string(start, static_cast<const char*>(nul));
                break;
            }
            case Kind::Bytes4: packet.fields[f.name] = toHex(bytes.subspan(f.offset, 4)); break;
        }
    }
    if (variable) {
        // An arrayCount of 0 counts as one block. The product is formed in 64 bits, so a huge
        // unitSize cannot wrap around and match the size. Example: arrayCount 0 and unitSize 24
        // require 60 bytes.
        const uint64_t count = packet.u32("arrayCount") == 0 ? 1 : packet.u32("arrayCount");
        const uint64_t expected = 36 + count * packet.u32("unitSize");
        if (expected != size) {
            result.error = "SetDataOnSimObject of " + std::to_string(size) + " bytes, expected " +
                           std::to_string(expected);
            return result;
        }
        // Every byte after the 36-byte header goes into "data" as hex, for onSetData to decode.
        packet.fields["data"] = toHex(bytes.subspan(36));
    }
    result.packet = std::move(packet);
    return result;
}

Bytes encodeOpen(const SimIdentity& sim) {
    // The Open reply is 308 bytes: the simulator's name cut to 255 characters, its version and
    // build, then the protocol's own numbers.
    Writer w(308, MessageId::Open);
    w.text(12, 256, sim.name);
    w.u32(268, sim.versionMajor);
    w.u32(272, sim.versionMinor);
    w.u32(276, sim.buildMajor);
    w.u32(280, sim.buildMinor);
    // The protocol's own version and two reserved words.
    w.u32(284, wire::kOpenProtocolMajor);
    w.u32(288, wire::kOpenProtocolMinor);
    w.u32(292, wire::kOpenProtocolBuildMajor);
    w.u32(296, wire::kOpenProtocolBuildMinor);
    return w.take();
}

// index is the position of the refused parameter in the call, and sendId lets the client match the
// EXCEPTION to the packet it sent.
Bytes encodeException(uint32_t exception, uint32_t sendId, uint32_t index) {
    Writer w(24, MessageId::Exception);
    w.u32(12, exception);
    w.u32(16, sendId);
    w.u32(20, index);
    return w.take();
}

// A quit message is the bare 12-byte header.
Bytes encodeQuit() { return Writer(12, MessageId::Quit).take(); }

Bytes encodeEvent(uint32_t groupId, uint32_t eventId, uint32_t data) {
    Writer w(24, MessageId::Event);
    w.u32(12, groupId);
    w.u32(16, eventId);
    w.u32(20, data);
    return w.take();
}

Bytes encodeObjectAddRemove(uint32_t eventId, uint32_t objectId, uint32_t objectType) {
    Writer w(28, MessageId::EventObjectAddRemove);
    w.u32(12, wire::kNoGroup);
    w.u32(16, eventId);
    w.u32(20, objectId);
    w.u32(24, objectType);
    return w.take();
}

Bytes encodeFrame(uint32_t eventId, float frameRate, float simSpeed) {
    Writer w(32, MessageId::EventFrame);
    w.u32(12, wire::kNoGroup);
    w.u32(16, eventId);
    uint32_t bits = 0;
    // The floats go out as their bit patterns, copied with memcpy; bytes 20 to 23 stay zero.
    std::memcpy(&bits, &frameRate, sizeof bits);
    w.u32(24, bits);
    std::memcpy(&bits, &simSpeed, sizeof bits);
    w.u32(28, bits);
    return w.take();
}

Bytes encodeSimObjectData(bool byType, const SimObjectDataHeader& h, const Bytes& data) {
    // A 40-byte header followed by the payload, with the size word covering both. entryNumber and
    // outOf let a by-type answer span several messages, one per object.
    Writer w(40 + data.size(), byType ? MessageId::SimObjectDataByType : MessageId::SimObjectData);
    w.u32(12, h.requestId);
    w.u32(16, h.objectId);
    w.u32(20, h.definitionId);
    w.u32(24, 0);
    w.u32(28, h.entryNumber);
    w.u32(32, h.outOf);
    w.u32(36, 1);
    Bytes bytes = w.take();
    std::memcpy(bytes.data() + 40, data.data(), data.size());
    return bytes;
}

// Each writer appends little-endian bytes and returns the block, so calls can be chained.
DataBlock& DataBlock::i64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    for (size_t i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::byte>((u >> (8 * i)) & 0xFF));
    return *this;
}

DataBlock& DataBlock::i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::byte>((u >> (8 * i)) & 0xFF));
    return *this;
}

// A float is appended as its bit pattern through the integer writer of the same width.
DataBlock& DataBlock::f32(float v) {
    int32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return i32(bits);
}

DataBlock& DataBlock::f64(double v) {
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return i64(bits);
}

// Writes a fixed char array of arraySize bytes that always ends in at least one NUL. Example:
// "abc" with arraySize 8 gives a, b, c and five zeros. Longer text is cut to arraySize - 1
// characters.
DataBlock& DataBlock::text(const std::string& s, size_t arraySize) {
    for (size_t i = 0; i < arraySize; ++i)
        bytes_.push_back(i + 1 < arraySize && i < s.size() ? static_cast<std::byte>(s[i]) : std::byte{0});
    return *this;
}

// Writes a variable string: its characters, at least one NUL, then zeros until the whole block's
// length is a multiple of 4. The padding depends on the block's length so far. Example: at an
// empty block, "abc" takes 4 bytes and "abcd" takes 8.
DataBlock& DataBlock::textV(const std::string& s) {
    for (const char c : s) bytes_.push_back(static_cast<std::byte>(c));
    do {
        bytes_.push_back(std::byte{0});
    } while (bytes_.size() % 4 != 0);
    return *this;
}

// Writes two lowercase digits per byte, high nibble first; an empty span gives an empty string.
std::string toHex(std::span<const std::byte> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::byte b : bytes) {
        s += digits[static_cast<unsigned>(b) >> 4];
        s += digits[static_cast<unsigned>(b) & 15];
    }
    return s;
}

// Accepts either letter case. An odd length or any non-hex character gives nullopt, and an empty
// string gives an empty byte vector.
std::optional<Bytes> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::byte>(hi * 16 + lo));
    }
    return out;
}

}  // namespace standin
