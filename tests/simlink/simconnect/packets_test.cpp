/*
 * Checks the SimConnect packet packers byte by byte. Each table row packs one request into a
 * SendArena, drains it, and compares the 16-byte header and every listed little-endian word,
 * fixed-size string array and double with its offset. A coverage mask then requires that every
 * byte of the packet was checked, so a new field or a size change must also be added to the table.
 * Further tests cover string length limits, null strings, the data-block rules of
 * SetDataOnSimObject, send-id numbering and its wrap past zero, and a full arena.
 */
#include "simlink/simconnect/packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Builds the word low byte first; at() throws on an offset past the end instead of reading beyond
// the vector.
uint32_t u32At(const std::vector<std::byte>& b, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.at(offset + i)) << (8 * i);
    return v;
}

// Joins the low word at offset and the high word at offset+4 into one 64-bit pattern and copies it
// into a double, so 1.5 reads back from the words 0 and 0x3FF80000.
double f64At(const std::vector<std::byte>& b, size_t offset) {
    const uint64_t bits = u32At(b, offset) | (static_cast<uint64_t>(u32At(b, offset + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Stops at the first NUL or after arraySize characters, whichever comes first, so a full array
// without a terminator still yields arraySize characters.
std::string stringAt(const std::vector<std::byte>& b, size_t offset, size_t arraySize) {
    std::string s;
    for (size_t i = 0; i < arraySize && b.at(offset + i) != std::byte{0}; ++i) s += static_cast<char>(b[offset + i]);
    return s;
}

// One packer under test: its expected total size and function id, plus the words and NUL-padded
// string arrays the packet must hold; doubles are checked by case name in the test itself.
struct PacketCase {
    const char* name;
    std::function<SimResult(SendArena&)> pack;
    uint32_t size;
    uint32_t functionId;
    std::vector<std::pair<size_t, uint32_t>> words;               // offset, value
    std::vector<std::tuple<size_t, size_t, std::string>> strings;  // offset, array size, text
};

// Six doubles followed by two integers; in the AICreateNonATCAircraft packet the doubles sit at
// 284..331 and the integers 1 and 140 at 332 and 336.
const SimInitPosition kPosition{47.5, 8.25, 1500.0, -2.5, 3.0, 270.0, 1, 140};
// Passed with count 2 and unit size 8, so the SetDataOnSimObject packet ends with 16 data bytes at
// 36..51.
const double kSetData[2] = {1.5, -2.25};

// Each expected size is the 16-byte header plus the fields: Open is 16 + 256 name + six words =
// 296, AddToDataDefinition 16 + 4 + 256 + 256 + 12 = 544, AICreateNonATCAircraft 16 + 256 + 12 +
// 48 + 12 = 344.
std::vector<PacketCase> packetCases() {
    return {
        {"Open", [](SendArena& a) { return gf_packOpen(a, "Corvane_P3D"); }, 296, 0x01,
         {{272, 0}, {276, 0x50334400u}, {280, 5}, {284, 3}, {288, 0}, {292, 0}},
         {{16, 256, "Corvane_P3D"}}},
        {"MapClientEventToSimEvent", [](SendArena& a) { return gf_packMapClientEventToSimEvent(a, 220, "GEAR_SET"); },
         276, 0x04, {{16, 220}}, {{20, 256, "GEAR_SET"}}},
        {"TransmitClientEvent", [](SendArena& a) { return gf_packTransmitClientEvent(a, 77, 218, 3, 301, 0x10); }, 36,
         0x05, {{16, 77}, {20, 218}, {24, 3}, {28, 301}, {32, 0x10}}, {}},
        {"AddClientEventToNotificationGroup",
         [](SendArena& a) { return gf_packAddClientEventToNotificationGroup(a, 301, 208, true); }, 28, 0x07,
         {{16, 301}, {20, 208}, {24, 1}}, {}},
        {"SetNotificationGroupPriority", [](SendArena& a) { return gf_packSetNotificationGroupPriority(a, 301, 1); },
         24, 0x09, {{16, 301}, {20, 1}}, {}},
        {"AddToDataDefinition",
         [](SendArena& a) {
             // The float 0.5f travels as its IEEE bit pattern, which is why the word at 536 is
             // expected to be 0x3F000000.
             return gf_packAddToDataDefinition(a, 402, "Plane Latitude", "degree", 4, 0.5f, 0xFFFFFFFFu);
         },
         544, 0x0C, {{16, 402}, {532, 4}, {536, 0x3F000000u}, {540, 0xFFFFFFFFu}},
         {{20, 256, "Plane Latitude"}, {276, 256, "degree"}}},
        {"RequestDataOnSimObject",
         [](SendArena& a) { return gf_packRequestDataOnSimObject(a, 109, 403, 0, 1, 2, 3, 4, 5); }, 48, 0x0E,
         {{16, 109}, {20, 403}, {24, 0}, {28, 1}, {32, 2}, {36, 3}, {40, 4}, {44, 5}}, {}},
        {"RequestDataOnSimObjectType",
         [](SendArena& a) { return gf_packRequestDataOnSimObjectType(a, 101, 404, 50000, 2); }, 32, 0x0F,
         {{16, 101}, {20, 404}, {24, 50000}, {28, 2}}, {}},
        {"SetDataOnSimObject", [](SendArena& a) { return gf_packSetDataOnSimObject(a, 401, 88, 0, 2, 8, kSetData); },
         52, 0x10, {{16, 401}, {20, 88}, {24, 0}, {28, 2}, {32, 8}, {36, 0}, {40, 0x3FF80000u}}, {}},
        {"SubscribeToSystemEvent", [](SendArena& a) { return gf_packSubscribeToSystemEvent(a, 204, "Frame"); }, 276,
         0x17, {{16, 204}}, {{20, 256, "Frame"}}},
        {"AICreateNonATCAircraft",
         [](SendArena& a) { return gf_packAICreateNonATCAircraft(a, "Boeing 737-800", "DLH123", kPosition, 104); },
         344, 0x29, {{332, 1}, {336, 140}, {340, 104}}, {{16, 256, "Boeing 737-800"}, {272, 12, "DLH123"}}},
        {"AIReleaseControl", [](SendArena& a) { return gf_packAIReleaseControl(a, 4242, 103); }, 24, 0x2B,
         {{16, 4242}, {20, 103}}, {}},
        {"AIRemoveObject", [](SendArena& a) { return gf_packAIRemoveObject(a, 4243, 105); }, 24, 0x2C,
         {{16, 4243}, {20, 105}}, {}},
        {"AISetAircraftFlightPlan",
         [](SendArena& a) { return gf_packAISetAircraftFlightPlan(a, 4244, "C:\\fp\\4244.pln", 110); }, 284, 0x2D,
         {{16, 4244}, {280, 110}}, {{20, 260, "C:\\fp\\4244.pln"}}},
    };
}

TEST(Packets, EveryFieldAtItsOffset) {
    for (const auto& c : packetCases()) {
        SCOPED_TRACE(c.name);
        // Seeding the arena with 41 makes this packet's send id 42, which the check at offset 12
        // expects.
        SendArena arena(41);
        ASSERT_EQ(c.pack(arena), kSimOk);
        const auto bytes = arena.drain();
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(u32At(bytes, 0), c.size);
        // Every packet carries 35 at offset 4, and the word at offset 8 is 0xF0000000 plus the
        // function id.
        EXPECT_EQ(u32At(bytes, 4), 35u);
        EXPECT_EQ(u32At(bytes, 8), 0xF0000000u + c.functionId);
        EXPECT_EQ(u32At(bytes, 12), 42u);
        // The mask starts with the 16 header bytes marked; words, string arrays and doubles mark
        // their bytes, and any byte left unmarked fails at the end.
        std::vector<bool> covered(bytes.size(), false);
        for (size_t i = 0; i < 16; ++i) covered[i] = true;
        for (const auto& [offset, value] : c.words) {
            EXPECT_EQ(u32At(bytes, offset), value) << "offset " << offset;
            for (size_t i = 0; i < 4; ++i) covered[offset + i] = true;
        }
        for (const auto& [offset, arraySize, text] : c.strings) {
            EXPECT_EQ(stringAt(bytes, offset, arraySize), text) << "offset " << offset;
            // A string marks its whole array, padding included, so the zero bytes after its NUL
            // also count as checked.
            for (size_t i = 0; i < arraySize; ++i) covered[offset + i] = true;
        }
        // The six position doubles lie between the 12-byte tail-number array, which ends at 283,
        // and the two integers at 332.
        if (std::string(c.name) == "AICreateNonATCAircraft") {
            EXPECT_EQ(f64At(bytes, 284), 47.5);
            EXPECT_EQ(f64At(bytes, 292), 8.25);
            EXPECT_EQ(f64At(bytes, 300), 1500.0);
            EXPECT_EQ(f64At(bytes, 308), -2.5);
            EXPECT_EQ(f64At(bytes, 316), 3.0);
            EXPECT_EQ(f64At(bytes, 324), 270.0);
            for (size_t i = 284; i < 332; ++i) covered[i] = true;
        }
        if (std::string(c.name) == "SetDataOnSimObject") {
            EXPECT_EQ(f64At(bytes, 36), 1.5);
            EXPECT_EQ(f64At(bytes, 44), -2.25);
            for (size_t i = 36; i < 52; ++i) covered[i] = true;
        }
        // Every byte of the packet is accounted for by the table.
        for (size_t i = 0; i < covered.size(); ++i) EXPECT_TRUE(covered[i]) << "byte " << i << " not checked";
    }
}

// The word at 276 is stored low byte first, so the table value 0x50334400 appears in memory as 00
// 44 33 50.
TEST(Packets, OpenCarriesTheAliasBytes) {
    SendArena arena;
    ASSERT_EQ(gf_packOpen(arena, "x"), kSimOk);
    const auto bytes = arena.drain();
    EXPECT_EQ(bytes[276], std::byte{0x00});
    EXPECT_EQ(bytes[277], std::byte{0x44});
    EXPECT_EQ(bytes[278], std::byte{0x33});
    EXPECT_EQ(bytes[279], std::byte{0x50});
}

// Each limit is the array size less one for the terminating NUL (tail number 12 gives 11, flight
// plan path 260 gives 259). One character more must fail with kSimStringTooLong and leave the
// arena empty, while a string of exactly the limit packs.
TEST(Packets, StringLimitsFailWithoutSending) {
    struct Limit {
        const char* name;
        size_t fits;
        std::function<SimResult(SendArena&, const char*)> pack;
    };
    const std::vector<Limit> limits = {
        {"title", 255,
         [](SendArena& a, const char* s) { return gf_packAICreateNonATCAircraft(a, s, "T", kPosition, 104); }},
        {"tail number", 11,
         [](SendArena& a, const char* s) { return gf_packAICreateNonATCAircraft(a, "A", s, kPosition, 104); }},
        {"flight plan path", 259, [](SendArena& a, const char* s) { return gf_packAISetAircraftFlightPlan(a, 1, s, 110); }},
        {"event name", 255, [](SendArena& a, const char* s) { return gf_packMapClientEventToSimEvent(a, 1, s); }},
        {"system event", 255, [](SendArena& a, const char* s) { return gf_packSubscribeToSystemEvent(a, 1, s); }},
        {"datum name", 255,
         [](SendArena& a, const char* s) { return gf_packAddToDataDefinition(a, 1, s, "", 4, 0, 0); }},
        {"units name", 255,
         [](SendArena& a, const char* s) { return gf_packAddToDataDefinition(a, 1, "", s, 4, 0, 0); }},
        {"application name", 255, [](SendArena& a, const char* s) { return gf_packOpen(a, s); }},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.name);
        SendArena arena;
        const std::string tooLong(limit.fits + 1, 'x');
        EXPECT_EQ(limit.pack(arena, tooLong.c_str()), kSimStringTooLong);
        EXPECT_TRUE(arena.empty());
        const std::string fits(limit.fits, 'x');
        EXPECT_EQ(limit.pack(arena, fits.c_str()), kSimOk);
        EXPECT_FALSE(arena.empty());
    }
}

// A null string packs like an empty one: the 256-byte array at offset 20 begins with a NUL.
TEST(Packets, NullStringIsEmpty) {
    SendArena arena;
    ASSERT_EQ(gf_packSubscribeToSystemEvent(arena, 7, nullptr), kSimOk);
    const auto bytes = arena.drain();
    EXPECT_EQ(stringAt(bytes, 20, 256), "");
}

// A count of zero still sends one unit of unitSize bytes: 36 bytes of header and fields plus 64
// data bytes make 100. The count word stays 0 and the last byte is data.
TEST(Packets, SetDataWithCountZeroSendsOneUnit) {
    SendArena arena;
    const std::vector<std::byte> unit(64, std::byte{0x5A});
    ASSERT_EQ(gf_packSetDataOnSimObject(arena, 402, 9, 0, 0, 64, unit.data()), kSimOk);
    const auto bytes = arena.drain();
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_EQ(u32At(bytes, 28), 0u);
    EXPECT_EQ(bytes[99], std::byte{0x5A});
}

// Null data is refused when there is a unit to send, and a count times unit size that cannot fit
// (0xFFFFFFFF by 0xFFFFFFFF) fails with kSimFail; neither failure queues anything.
TEST(Packets, SetDataRejectsMissingDataAndOversizedBlocks) {
    SendArena arena;
    EXPECT_EQ(gf_packSetDataOnSimObject(arena, 402, 9, 0, 1, 64, nullptr), kSimInvalidArg);
    const std::vector<std::byte> big(8, std::byte{1});
    EXPECT_EQ(gf_packSetDataOnSimObject(arena, 402, 9, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, big.data()), kSimFail);
    EXPECT_TRUE(arena.empty());
}

// Ids count up by one from the arena's seed: a fresh arena sends 1, and the id after 0xFFFFFFFF is
// 1, never 0.
TEST(Packets, SendIdStartsAtOneAndSkipsZeroOnWrap) {
    SendArena fresh;
    ASSERT_EQ(gf_packAIRemoveObject(fresh, 1, 1), kSimOk);
    EXPECT_EQ(fresh.lastSendId(), 1u);
    EXPECT_EQ(u32At(fresh.drain(), 12), 1u);

    SendArena nearWrap(0xFFFFFFFEu);
    ASSERT_EQ(gf_packAIRemoveObject(nearWrap, 1, 1), kSimOk);
    EXPECT_EQ(u32At(nearWrap.drain(), 12), 0xFFFFFFFFu);
    ASSERT_EQ(gf_packAIRemoveObject(nearWrap, 1, 1), kSimOk);
    EXPECT_EQ(u32At(nearWrap.drain(), 12), 1u);
}

// The block makes the SetData packet exactly kSendArenaSize - 24 bytes (36 + block), so one
// 24-byte AIRemoveObject fills the arena to the byte; a second one fails and the queued bytes stay
// intact.
TEST(Packets, ArenaFullFailsAndKeepsEarlierPackets) {
    SendArena arena;
    const std::vector<std::byte> block(kSendArenaSize - 36 - 24, std::byte{1});
    ASSERT_EQ(gf_packSetDataOnSimObject(arena, 1, 1, 0, 1, static_cast<uint32_t>(block.size()), block.data()), kSimOk);
    EXPECT_EQ(gf_packAIRemoveObject(arena, 1, 1), kSimOk);
    EXPECT_EQ(gf_packAIRemoveObject(arena, 1, 1), kSimFail);
    EXPECT_EQ(arena.drain().size(), kSendArenaSize);
}

}  // namespace
}  // namespace vorn
