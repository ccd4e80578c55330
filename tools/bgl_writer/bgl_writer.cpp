/*
 * Builds a BGL byte image in memory from a BglFile description and can write it to disk. writeBgl
 * first renders each section's subsections to byte blocks: airport sections go through
 * airportsData, airportRecord and the sub-record builders, and other sections become a patterned
 * filler. It then lays out the header, the section table, each section's subsection table and the
 * data in one growing buffer, taking each offset from the buffer's size at the moment that piece
 * is appended. Record builders allocate their fixed part, fill fields through the little-endian
 * put helpers and append sub-records. They write the size word last, so it covers everything
 * appended plus any fault offset the description asks for.
 */
#include "bgl_writer.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bglw {

namespace {

// Units per degree for the latitude and longitude words; for example 45 degrees of latitude span
// 45 * 2^29 / 180 = 2^27 units.
constexpr double kLatitudeUnitsPerDegree = 536870912.0 / 180.0;    // 2^29 / 180
constexpr double kLongitudeUnitsPerDegree = 1073741824.0 / 480.0;  // 2^30 / 480
constexpr double kMillimetresPerFoot = 304.8;
// Radix of the identifier code: identifierDigit maps blank, the ten digits and the 26 capitals
// into 0..37, and no character yields 1.
constexpr uint32_t kIdentifierBase = 38;
// Fixed-part sizes of the 0x3C and 0xAB airport records; sub-records start right after them.
constexpr size_t kAirportFixed = 56;
constexpr size_t kAirportFixedAB = 60;
constexpr size_t kHelipadSize = 36;
constexpr size_t kSectionEntrySize = 20;
constexpr size_t kSubsectionEntrySize = 16;
// A 2-byte id followed by a 4-byte size.
constexpr size_t kRecordHeadSize = 6;

using Bytes = std::vector<uint8_t>;

// Stores into space that is already allocated, low byte first; the caller must have sized out so
// that at + 1 is in range, since operator[] does no bounds check.
void put16(Bytes& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}
// Little-endian 32-bit store at a fixed offset: 0x12345678 lands as 78 56 34 12.
void put32(Bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Copies the float's bit pattern through memcpy, then stores it like any other word.
void putFloat(Bytes& out, size_t at, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, at, bits);
}
// Grows the buffer by four bytes and fills the new tail, so offsets taken before the call still
// point at the same bytes.
void append32(Bytes& out, uint32_t value) {
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, value);
}
// A record head: id and the size given (which a fault may make wrong).
void putHead(Bytes& out, size_t at, uint16_t id, int64_t size) {
    put16(out, at, id);
    // The size is cast to 32 bits, so a negative total produced by a fault offset wraps, for
    // example -1 becomes 0xFFFFFFFF.
    put32(out, at + 2, static_cast<uint32_t>(size));
}

// Lowercase letters and all other characters throw here, so encodeIdentifier throws for them too.
uint32_t identifierDigit(char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0') + 2;
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A') + 12;
    throw std::invalid_argument(std::string("no identifier digit for ") + c);
}

// The head is followed by the raw name bytes with no terminator, so "Sea" gives a 9-byte record.
Bytes nameRecord(const std::string& name) {
    Bytes out(kRecordHeadSize + name.size());
    putHead(out, 0, kNameRecord, static_cast<int64_t>(out.size()));
    std::memcpy(out.data() + kRecordHeadSize, name.data(), name.size());
    return out;
}

// Fixed 36-byte record; bytes 6 to 11 and 20 to 23 stay zero.
Bytes helipadRecord(const Helipad& pad) {
    Bytes out(kHelipadSize);
    putHead(out, 0, kHelipadRecord, kHelipadSize);
    put32(out, 12, encodeLongitude(pad.longitude));
    put32(out, 16, encodeLatitude(pad.latitude));
    putFloat(out, 24, pad.widthMetres);  // length: a square pad
    putFloat(out, 28, pad.widthMetres);
    putFloat(out, 32, pad.headingDegrees);
    return out;
}

// A sub-record the reader has no use for: its body repeats the heads of a
// parking list, a name and an airport, which only its size keeps apart.
Bytes otherRecord(uint16_t id, uint32_t size) {
    // A size below 6 is raised to 6 so the head fits, and the head then states the raised size.
    Bytes out(std::max<size_t>(size, kRecordHeadSize));
    putHead(out, 0, id, static_cast<int64_t>(out.size()));
    static constexpr uint8_t kLookalike[] = {0x3D, 0x00, 0x40, 0x00, 0x00, 0x00, 0x19, 0x00,
                                             0x0C, 0x00, 0x00, 0x00, 0x3C, 0x00, 0xFF, 0x7F};
    // Repeats the 16-byte pattern from byte 6 onward and cuts it off wherever the size ends.
    for (size_t i = kRecordHeadSize; i < out.size(); ++i) out[i] = kLookalike[(i - kRecordHeadSize) % sizeof kLookalike];
    return out;
}

// Starts with an 8-byte list head: id, size, then a 16-bit entry count at bytes 6 and 7, all
// filled in after the loop. Each entry holds the parking word and eight more words, plus one zero
// word for 0xAD, plus one word per airline.
Bytes parkingRecord(const Airport& airport) {
    Bytes out(8);
    for (const Parking& spot : airport.parking) {
        append32(out, encodeParkingWord(spot.nameCode, spot.type, spot.number,
                                        static_cast<uint32_t>(spot.airlines.size())));
        const size_t at = out.size();
        // Reserves the eight words after the parking word in one step; radius and heading fill the
        // first two, and the position fills the last two.
        out.resize(out.size() + 8 * 4);
        putFloat(out, at, spot.radiusMetres);
        putFloat(out, at + 4, spot.headingDegrees);
        // words 3 to 6: teeX offset, teeY offsets and pushback: left zero
        put32(out, at + 24, encodeLongitude(spot.longitude));
        put32(out, at + 28, encodeLatitude(spot.latitude));
        if (airport.ab) append32(out, 0);
        for (const std::string& airline : spot.airlines) {
            uint32_t word = 0;
            // Copies at most four bytes of the code into a zeroed word, so a three-letter code
            // leaves one byte zero and an empty code gives a zero word.
            std::memcpy(&word, airline.data(), std::min<size_t>(airline.size(), 4));
            append32(out, word);
        }
    }
    const uint16_t id = airport.ab ? kParkingRecordAB : kParkingRecord;
    // Size and count are written after the loop so they cover every entry; the fault offsets are
    // added here, so the stated values can differ from what was written.
    putHead(out, 0, id, static_cast<int64_t>(out.size()) + airport.parkingSizeExtra);
    put16(out, 6, static_cast<uint16_t>(static_cast<int64_t>(airport.parking.size()) + airport.parkingCountExtra));
    return out;
}

// Fixed part first, mostly zero. Then the sub-records in this order: other records, names unless
// namesLast, helipads, the parking list when parkingList is set, names when namesLast, and the
// other records once more.
Bytes airportRecord(const Airport& airport) {
    Bytes out(airport.ab ? kAirportFixedAB : kAirportFixed);
    // The helipad count is stored in one byte, so more than 255 pads wrap.
    out[11] = static_cast<uint8_t>(airport.helipads.size());
    put32(out, 12, encodeLongitude(airport.longitude));
    put32(out, 16, encodeLatitude(airport.latitude));
    put32(out, 20, airport.rawAltitude.value_or(encodeAltitude(airport.altitudeFeet)));
    // value_or evaluates its argument in every case, so encodeIdentifier runs even when
    // rawIdentifier is set and still throws for a code outside blank, digits and capitals.
    put32(out, 40, airport.rawIdentifier.value_or(encodeIdentifier(airport.code)));
    auto add = [&out](const Bytes& sub) { out.insert(out.end(), sub.begin(), sub.end()); };
    const auto others = [&] {
        for (const auto& [id, size] : airport.otherRecords) add(otherRecord(id, size));
    };
    const auto names = [&] {
        for (const std::string& name : airport.names) add(nameRecord(name));
    };
    // others() is called twice, so each other record appears once before the names and once after
    // the parking list.
    others();
    if (!airport.namesLast) names();
    for (const Helipad& pad : airport.helipads) add(helipadRecord(pad));
    if (airport.parkingList) add(parkingRecord(airport));
    if (airport.namesLast) names();
    others();
    // Written last, so the size covers every sub-record appended above.
    putHead(out, 0, airport.ab ? kAirportRecordAB : kAirportRecord,
            static_cast<int64_t>(out.size()) + airport.sizeExtra);
    return out;
}

// Airport records are joined with no padding; an empty list gives an empty block.
Bytes airportsData(const std::vector<Airport>& airports) {
    Bytes out;
    for (const Airport& airport : airports) {
        const Bytes record = airportRecord(airport);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

}  // namespace

uint32_t encodeLatitude(double degrees) {
    // Counts down from the north pole: 90 degrees gives 0, 0 gives 2^28, and -90 gives 2^29.
    return static_cast<uint32_t>(std::llround((90.0 - degrees) * kLatitudeUnitsPerDegree));
}

uint32_t encodeLongitude(double degrees) {
    // -180 degrees gives 0, and +180 gives 360 * 2^30 / 480 = 805306368.
    return static_cast<uint32_t>(std::llround((degrees + 180.0) * kLongitudeUnitsPerDegree));
}

uint32_t encodeIdentifier(std::string_view code) {
    uint32_t value = 0;
    // Horner's rule, most significant character first. Four characters reach at most 38^4 - 1 =
    // 2085135, which still fits after the shift by 5; longer codes wrap modulo 2^32.
    for (char c : code) value = value * kIdentifierBase + identifierDigit(c);
    return value << 5;
}

uint32_t encodeAltitude(double feet) {
    // Goes through int32_t so negative altitudes keep their two's complement bits: -30 ft gives
    // -9144 mm, stored as 0xFFFFDC48.
    return static_cast<uint32_t>(static_cast<int32_t>(std::llround(feet * kMillimetresPerFoot)));
}

uint32_t encodeParkingWord(uint32_t nameCode, uint32_t type, uint32_t number, uint32_t airlineCount) {
    // Packs the name code into bits 0-5, the type into 8-11, the number into 12-23 and the airline
    // count into 24-31. Each value is masked first, so number 4096 becomes 0. For example, (10, 5,
    // 291, 2) gives 0x0212350A.
    return (nameCode & 0x3F) | ((type & 0xF) << 8) | ((number & 0xFFF) << 12) | ((airlineCount & 0xFF) << 24);
}

std::vector<uint8_t> writeBgl(const BglFile& file) {
    // Each section's subsections: their data, then what lies after it.
    struct Placed {
        Bytes data, after;
        uint32_t records = 0;
    };
    // First pass: every section's data is rendered before layout so that all sizes are known.
    std::vector<std::vector<Placed>> sections;
    for (const Section& section : file.sections) {
        std::vector<Placed> placed;
        // One block per subsection, with the airport count as its record count; afterData airports
        // are rendered into a separate block that is not counted in the data size.
        if (section.type == kAirportSection) {
            for (const Subsection& sub : section.subsections)
                placed.push_back({airportsData(sub.airports), airportsData(sub.afterData),
                                  static_cast<uint32_t>(sub.airports.size())});
        } else {
            Bytes filler(section.fillerBytes);
            for (size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<uint8_t>(0xA5 ^ i);
            // Any other section type becomes a single subsection of fillerBytes patterned bytes
            // with a record count of 1.
            placed.push_back({filler, {}, 1});
        }
        sections.push_back(std::move(placed));
    }

    // The header and the whole section table are allocated up front. Each section's subsection
    // table and data are then appended in turn, so section s's table starts where section s-1's
    // data ended.
    Bytes out(kHeaderSize + kSectionEntrySize * file.sections.size());
    put32(out, 0, 0x19920201);  // the format's magic number
    put32(out, 4, file.headerSize);
    put32(out, 20, static_cast<uint32_t>(file.sections.size()));
    for (size_t s = 0; s < file.sections.size(); ++s) {
        const size_t entry = kHeaderSize + kSectionEntrySize * s;
        // The current end of the buffer becomes this section's subsection table offset.
        const size_t table = out.size();
        const std::vector<Placed>& placed = sections[s];
        put32(out, entry, file.sections[s].type);
        put32(out, entry + 4, file.sections[s].flags);
        put32(out, entry + 8, static_cast<uint32_t>(placed.size()));
        put32(out, entry + 12, static_cast<uint32_t>(table));
        put32(out, entry + 16, static_cast<uint32_t>(kSubsectionEntrySize * placed.size()));
        out.resize(table + kSubsectionEntrySize * placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            const size_t sub = table + kSubsectionEntrySize * i;
            put32(out, sub, static_cast<uint32_t>(i));
            put32(out, sub + 4, placed[i].records);
            // The data offset is the buffer size just before this subsection's data is appended; a
            // one-airport file gets 56 + 20 + 16 = 92.
            put32(out, sub + 8, static_cast<uint32_t>(out.size()));
            // Only the data block is counted; the after block follows it without being included in
            // the stated size.
            put32(out, sub + 12, static_cast<uint32_t>(placed[i].data.size()));
            out.insert(out.end(), placed[i].data.begin(), placed[i].data.end());
            out.insert(out.end(), placed[i].after.begin(), placed[i].after.end());
        }
    }
    // Truncation applies only when it is shorter than the full image; a larger value leaves the
    // bytes unchanged.
    if (file.truncateAt && *file.truncateAt < out.size()) out.resize(*file.truncateAt);
    return out;
}

bool writeBglFile(const BglFile& file, const std::filesystem::path& path) {
    const Bytes bytes = writeBgl(file);
    // Replaces any existing file; the result reflects the stream state after opening and writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// One section with the default type and flags, holding one subsection with the airport and no
// after-data; the header size stays kHeaderSize.
BglFile oneAirport(const Airport& airport) {
    BglFile file;
    Section section;
    section.subsections = {Subsection{{airport}, {}}};
    file.sections = {section};
    return file;
}

}  // namespace bglw
