// The writer's encoders and layout against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "bgl_writer.h"

namespace {

using namespace bglw;

// Builds the little-endian word from its highest byte down; bytes.at throws when the word runs
// past the end, so a short image fails the test instead of being read out of range.
uint32_t word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
    return value;
}

TEST(BglWriterEncoders, MatchHandWorkedValues) {
    // (90 - 0) * 2^29 / 180 = 2^28; (90 - 45) * 2^29 / 180 = 2^27.
    EXPECT_EQ(encodeLatitude(0.0), 0x10000000u);
    EXPECT_EQ(encodeLatitude(45.0), 0x08000000u);
    // (-180 + 180) * 2^30 / 480 = 0; 359.99999 * 2^30 / 480 = 805306345.63.
    EXPECT_EQ(encodeLongitude(-180.0), 0u);
    EXPECT_EQ(encodeLongitude(179.99999), 805306346u);
    // K S E A = 22 30 16 12: ((22 * 38 + 30) * 38 + 16) * 38 + 12 = 1251124, << 5.
    EXPECT_EQ(encodeIdentifier("KSEA"), 40035968u);
    // Blank maps to digit 0, and the character '1' maps to 3.
    EXPECT_EQ(encodeIdentifier("K1 A"), ((((22u * 38 + 3) * 38 + 0) * 38 + 12) << 5));
    // -30 ft = -9144 mm; 11000 ft = 3352800 mm.
    EXPECT_EQ(encodeAltitude(-30.0), static_cast<uint32_t>(-9144));
    EXPECT_EQ(encodeAltitude(11000.0), 3352800u);
    // name code 10, type 5, number 291, 2 airline codes
    EXPECT_EQ(encodeParkingWord(10, 5, 291, 2), 0x0212350Au);
}

TEST(BglWriterLayout, OneAirportFileHasTheHandWorkedOffsets) {
    Airport airport;
    airport.code = "KSEA";
    airport.names = {"Sea"};
    airport.parking = {Parking{}};
    const std::vector<uint8_t> bytes = writeBgl(oneAirport(airport));
    EXPECT_EQ(word(bytes, 4), 56u);          // header size
    EXPECT_EQ(word(bytes, 20), 1u);          // sections
    EXPECT_EQ(word(bytes, 56), 3u);          // type
    EXPECT_EQ(word(bytes, 64), 1u);          // subsections
    // The 56-byte header plus one 20-byte section entry.
    EXPECT_EQ(word(bytes, 68), 76u);         // subsection table: after the 20-byte entry
    EXPECT_EQ(word(bytes, 76 + 8), 92u);     // data: after the 16-byte subsection entry
    // airport 56 + name 6 + 3 + parking list 8 + one entry of 9 words
    const uint32_t airportSize = 56 + 9 + 8 + 36;
    EXPECT_EQ(word(bytes, 76 + 12), airportSize);
    EXPECT_EQ(bytes.size(), 92u + airportSize);
    EXPECT_EQ(bytes[92], 0x3C);
    EXPECT_EQ(word(bytes, 94), airportSize);
    EXPECT_EQ(word(bytes, 92 + 40), 40035968u);
    EXPECT_EQ(bytes[92 + 56], 0x19);
    EXPECT_EQ(word(bytes, 92 + 58), 9u);
    EXPECT_EQ(std::memcmp(bytes.data() + 92 + 62, "Sea", 3), 0);
    // The parking list follows the 9-byte name record: 92 + 56 + 9 = 157.
    const size_t parking = 92 + 65;
    EXPECT_EQ(bytes[parking], 0x3D);
    // The list head of 8 bytes plus one entry of nine words, with no airline words and no extra
    // 0xAD word.
    EXPECT_EQ(word(bytes, parking + 2), 8u + 36u);
    EXPECT_EQ(bytes[parking + 6], 1);
    // The position words are the last two of the eight words that follow the parking word, so they
    // sit 28 and 32 bytes after the entry start at parking + 8.
    EXPECT_EQ(word(bytes, parking + 8 + 28), encodeLongitude(8.0));
    EXPECT_EQ(word(bytes, parking + 8 + 32), encodeLatitude(47.0));
}

TEST(BglWriterFaults, SwitchesChangeTheirFields) {
    Airport airport;
    airport.sizeExtra = 100;
    BglFile file = oneAirport(airport);
    file.headerSize = 60;
    file.sections[0].flags = kExcludedFlag;
    file.truncateAt = 70;
    const std::vector<uint8_t> bytes = writeBgl(file);
    // Cut at 70, which keeps the header and the section entry's type and flags at 56 to 63.
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(word(bytes, 4), 60u);
    EXPECT_EQ(word(bytes, 60), kExcludedFlag);
    file.truncateAt.reset();
    const std::vector<uint8_t> whole = writeBgl(file);
    // The airport record starts at 92, so its size word is the data length plus sizeExtra.
    EXPECT_EQ(word(whole, 94), whole.size() - 92 + 100);
}

}  // namespace
