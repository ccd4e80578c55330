#pragma once
// bgl_writer: writes small scenery (BGL) files with airport sections for the
// tests, the benchmarks and the fuzz seeds. Its encoders are its own, written
// from the layout the program reads, so that a test compares the reader with
// an independent writer:
//   - a 56-byte header (header size at +4, section count at +20);
//   - a section table of 20-byte entries (type, flags, subsection count,
//     subsection table offset, table size);
//   - per section a subsection table of 16-byte entries (id, record count,
//     data offset, data size), then the subsections' data;
//   - airport records 0x3C (56-byte fixed part) and 0xAB (60), holding name
//     (0x19), helipad (0x26, 36 bytes) and taxiway parking (0x3D, or 0xAD with
//     one further word per entry) sub-records.
// Every field is little-endian. The switches of BglFile and its parts make
// the faults of damaged files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bglw {

// Record ids.
inline constexpr uint16_t kAirportRecord = 0x3C;
inline constexpr uint16_t kAirportRecordAB = 0xAB;
inline constexpr uint16_t kNameRecord = 0x19;
inline constexpr uint16_t kHelipadRecord = 0x26;
inline constexpr uint16_t kParkingRecord = 0x3D;
inline constexpr uint16_t kParkingRecordAB = 0xAD;
inline constexpr uint32_t kAirportSection = 3;
inline constexpr uint32_t kExcludedFlag = 0x10000;
inline constexpr uint32_t kHeaderSize = 56;

// --- encoders ---
// Latitude: raw = (90 - degrees) * 2^29 / 180, rounded.
uint32_t encodeLatitude(double degrees);
// Longitude: raw = (degrees + 180) * 2^30 / 480, rounded.
uint32_t encodeLongitude(double degrees);
// A code of blanks, digits and capitals in base 38 (blank 0, "0".."9" 2..11,
// "A".."Z" 12..37), most significant first, shifted left by 5 bits.
uint32_t encodeIdentifier(std::string_view code);
// Feet to signed millimetres, rounded, as the word's bits.
uint32_t encodeAltitude(double feet);
// The first word of a parking entry.
uint32_t encodeParkingWord(uint32_t nameCode, uint32_t type, uint32_t number, uint32_t airlineCount);

struct Parking {
    uint32_t nameCode = 2;  // "p"
    uint32_t type = 8;      // a gate
    uint32_t number = 1;
    float radiusMetres = 20.0f;
    float headingDegrees = 90.0f;
    double latitude = 47.0, longitude = 8.0;
    std::vector<std::string> airlines;  // three-letter codes, one word each
};

struct Helipad {
    double latitude = 47.0, longitude = 8.0;
    float widthMetres = 20.0f;
    float headingDegrees = 0.0f;
};

struct Airport {
    bool ab = false;  // a 0xAB record with its 0xAD parking list
    std::string code = "LSZH";
    std::optional<uint32_t> rawIdentifier;  // in place of the encoded code
    double altitudeFeet = 1416.0;
    std::optional<uint32_t> rawAltitude;     // in place of the encoded altitude
    double latitude = 47.0, longitude = 8.0;
    std::vector<std::string> names{"Zurich"};
    std::vector<Helipad> helipads;
    std::vector<Parking> parking;
    bool parkingList = true;  // written even when empty
    // Sub-records of other kinds, as a compiled file holds them (runways,
    // taxiway points and paths, aprons, jetways ...): each (id, size in bytes,
    // at least the 6-byte head), its body filled with bytes that look like
    // record heads. Written before the names and again after the parking list.
    std::vector<std::pair<uint16_t, uint32_t>> otherRecords;
    // The helipads and the parking list come before the names.
    bool namesLast = false;
    // Faults: bytes added to the record's size word (it then claims more than
    // it holds), and to the parking list's size word and entry count.
    int32_t sizeExtra = 0;
    int32_t parkingSizeExtra = 0;
    int32_t parkingCountExtra = 0;
};

struct Subsection {
    std::vector<Airport> airports;
    // Fault: airports written right after the data, outside its data size.
    std::vector<Airport> afterData;
};

struct Section {
    uint32_t type = kAirportSection;
    uint32_t flags = 0;
    std::vector<Subsection> subsections{Subsection{}};
    size_t fillerBytes = 64;  // the data of a section of another type
};

struct BglFile {
    uint32_t headerSize = kHeaderSize;  // fault: any other value
    std::vector<Section> sections;
    std::optional<size_t> truncateAt;  // fault: the file cut after this many bytes
};

std::vector<uint8_t> writeBgl(const BglFile& file);
// Writes the bytes to a file; false when it cannot be written.
bool writeBglFile(const BglFile& file, const std::filesystem::path& path);

// One airport in one section: the usual test file.
BglFile oneAirport(const Airport& airport);

}  // namespace bglw
