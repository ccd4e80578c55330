#include "airports/bgl_airport_record.h"

#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "airports/scan_messages.h"
#include "core/log.h"
#include "core/run_flags.h"

namespace vorn {

namespace {

constexpr size_t kAirportFixedPart = 56;
constexpr size_t kAirportFixedPartAB = 60;
constexpr size_t kAltitudeOffset = 20;

constexpr uint16_t kNameRecord = 0x19;
constexpr uint16_t kHelipadRecord = 0x26;
constexpr uint16_t kParkingList = 0x3D;
constexpr uint16_t kParkingListAB = 0xAD;

// The longest airport name kept, in bytes.
constexpr size_t kMaxNameBytes = 44;

// Helipad sub-record: longitude, latitude, width (metres) and heading (degrees).
constexpr size_t kHelipadLongitude = 12;
constexpr size_t kHelipadLatitude = 16;
constexpr size_t kHelipadWidth = 28;
constexpr size_t kHelipadHeading = 32;
constexpr size_t kHelipadSize = 36;

// Parking list: entry count at +6, entries from +8.
constexpr size_t kParkingCount = 6;
constexpr size_t kParkingEntries = 8;
constexpr size_t kParkingEntryWords = 9;  // plus 1 in a 0xAD list, plus the airline codes

// Packed coordinates.
constexpr double kLatitudeDegreesPerUnit = 3.3527612686157227e-7;   // 180 / 2^29
constexpr double kLongitudeDegreesPerUnit = 4.470348358154297e-7;   // 480 / 2^30
constexpr double kNullIslandDegrees = 0.0001;  // both within this of zero: no position

constexpr double kFeetPerMillimetre = 3.2808399 / 1000.0;
constexpr int64_t kLowestAltitudeFeet = -1500;
constexpr int64_t kHighestAltitudeFeet = 20000;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kFullCircleRadians = 6.283185307179586;
constexpr double kMinRadiusMetres = 1.0;    // exclusive
constexpr double kMaxRadiusMetres = 200.0;  // exclusive

constexpr uint32_t kCargoParking = 5;
constexpr uint32_t kLastRampParking = 7;
constexpr uint32_t kLastParkingType = 11;
constexpr std::string_view kDuplicateLetters = "abcdef";

// The state of one airport while it is read.
struct AirportState {
    ApfData airport;
    uint32_t nextHelipadNumber = 1;
    std::set<std::string> identifiers;
    bool duplicates = false;
    // The packed positions (latitude word, longitude word) of the helipads
    // taken. Two helipads count as one when their positions differ by less
    // than 1e-8 degrees in both; one unit of a packed word is at least
    // 3.3e-7 degrees, so that is the same pair of words.
    std::unordered_set<uint64_t> helipads;
    bool full = false;  // the cap was reached and reported
};

// Whether the airport may take one more stand; past the cap one scan message.
bool lf_roomForStand(AirportState& state, const std::string& bglPath) {
    if (state.airport.stands.size() < kMaxStandsPerAirport) return true;
    if (!state.full)
        gf_addScanMessage(fmt::format("{}{} has more than {} parking spots and helipads, the rest skipped in {}",
                                      kMarkedPrefix, state.airport.code, kMaxStandsPerAirport, bglPath));
    state.full = true;
    return false;
}

double lf_latitude(uint32_t raw) { return 90.0 - raw * kLatitudeDegreesPerUnit; }
double lf_longitude(uint32_t raw) { return raw * kLongitudeDegreesPerUnit - 180.0; }

bool lf_validPosition(double lat, double lon) {
    if (!(lat >= -90.0 && lat <= 90.0) || !(lon >= -180.0 && lon <= 180.0)) return false;
    return !(std::fabs(lat) <= kNullIslandDegrees && std::fabs(lon) <= kNullIslandDegrees);
}

// Degrees to radians; 0.0 is a full circle.
double lf_headingRadians(float degrees) {
    return degrees == 0.0f ? kFullCircleRadians : degrees * kRadiansPerDegree;
}

// The name of a 0x19 sub-record: its text after the head, at most 44 bytes,
// without trailing NULs.
std::string lf_decodeAirportNAME(const BglBytes& bytes, const BglRecord& name) {
    const size_t length = std::min(name.size - kBglRecordHead, kMaxNameBytes);
    const uint8_t* text = bytes.at(name.offset + kBglRecordHead, length);
    std::string result(reinterpret_cast<const char*>(text), length);
    while (!result.empty() && result.back() == '\0') result.pop_back();
    return result;
}

// The altitude in feet; outside the plausible range 0, with a scan message.
int32_t lf_readAltitude(const BglBytes& bytes, const BglRecord& record, const std::string& code,
                        const std::string& bglPath) {
    const auto millimetres = static_cast<int32_t>(bytes.u32(record.offset + kAltitudeOffset));
    const auto feet = static_cast<int64_t>(std::llround(millimetres * kFeetPerMillimetre));
    if (feet < kLowestAltitudeFeet || feet > kHighestAltitudeFeet) {
        gf_addScanMessage(fmt::format("{}Altitude {} ft of {} out of range, taken as 0 in {}", kMarkedPrefix, feet, code,
                                      bglPath));
        return 0;
    }
    return static_cast<int32_t>(feet);
}

// The name of the airport from its name sub-records, walked within the
// record: the first name, emptied by a later one that differs (and set again
// by one after that).
std::string lf_readAirportName(const BglBytes& bytes, const BglRecord& record, size_t firstSub,
                               const std::string& bglPath) {
    std::string name;
    bool taken = false;
    BglRecord sub;
    for (size_t at = firstSub; lf_nextBglRecord(bytes, at, record.end(), bglPath, false, sub); at = sub.end()) {
        if (sub.id != kNameRecord) continue;
        std::string decoded = lf_decodeAirportNAME(bytes, sub);
        if (!taken || name.empty()) {
            name = std::move(decoded);
            taken = true;
        } else if (decoded != name) {
            name.clear();
        }
    }
    return name;
}

void lf_readHelipad(const BglBytes& bytes, const BglRecord& sub, AirportState& state, const std::string& bglPath) {
    if (sub.size < kHelipadSize) {
        gf_addScanMessage(fmt::format("{}Helipad at offset {} too short ({} bytes, skipped) in {}", kMarkedPrefix,
                                      sub.offset, sub.size, bglPath));
        return;
    }
    if (!lf_roomForStand(state, bglPath)) return;
    const uint32_t rawLat = bytes.u32(sub.offset + kHelipadLatitude);
    const uint32_t rawLon = bytes.u32(sub.offset + kHelipadLongitude);
    const double lat = lf_latitude(rawLat);
    const double lon = lf_longitude(rawLon);
    const float width = bytes.f32(sub.offset + kHelipadWidth);
    const float heading = bytes.f32(sub.offset + kHelipadHeading);
    if (!lf_validPosition(lat, lon)) {
        gf_addScanMessage(fmt::format("lat/lon helipad incorrect (skipped): {:.6f},{:.6f}", lat, lon));
        return;
    }
    if (!std::isfinite(width) || !std::isfinite(heading)) {
        gf_addScanMessage(fmt::format("{}Helipad with width {} and heading {} (skipped) in {}", kMarkedPrefix, width,
                                      heading, bglPath));
        return;
    }
    // A helipad is a stand of half its width: the parking spots' rule for
    // the radius holds for it too (a width of 0 or less would give a stand
    // no aircraft fits and the park file's reader skips).
    const double radius = width * 0.5;
    if (!(radius > kMinRadiusMetres && radius < kMaxRadiusMetres)) {
        gf_addScanMessage(fmt::format("Skipped helipad with radius {:.1F} m in {}", radius, bglPath));
        return;
    }
    if (!state.helipads.insert(uint64_t{rawLat} << 32 | rawLon).second) {
        gf_addScanMessage(fmt::format("double helipad {} (skipped) {:.6f},{:.6f}", state.airport.airportName, lat, lon));
        return;
    }
    state.airport.stands.push_back(gf_parkPosition(fmt::format("helipad{}", state.nextHelipadNumber), {},
                                                   {lat, lon}, lf_headingRadians(heading), radius, 1, 1, 0));
    ++state.nextHelipadNumber;
}

// The identifier as taken: itself when new, else with the first free letter;
// empty when all are taken.
std::string lf_takeIdentifier(AirportState& state, const std::string& plain) {
    if (state.identifiers.insert(plain).second) return plain;
    state.duplicates = true;
    for (char letter : kDuplicateLetters) {
        std::string lettered = plain + letter;
        if (state.identifiers.insert(lettered).second) return lettered;
    }
    return {};
}

void lf_readParkingSpots(const BglBytes& bytes, const BglRecord& sub, AirportState& state, bool ab,
                         const std::string& bglPath) {
    if (sub.size < kParkingEntries) {
        gf_addScanMessage(fmt::format("{}Parking list at offset {} too short ({} bytes) in {}", kMarkedPrefix, sub.offset,
                                      sub.size, bglPath));
        return;
    }
    const uint32_t count = bytes.u16(sub.offset + kParkingCount);
    size_t at = sub.offset + kParkingEntries;
    for (uint32_t i = 0; i < count; ++i) {
        if (gf_isStopping() || !lf_roomForStand(state, bglPath)) return;
        if (!bytes.fits(at, 4, sub.end())) {
            gf_addScanMessage(fmt::format("{}Parking entry {} of {} at offset {} does not fit its list in {}",
                                          kMarkedPrefix, i + 1, count, at, bglPath));
            return;
        }
        const uint32_t flags = bytes.u32(at);
        const size_t words = kParkingEntryWords + (ab ? 1 : 0) + (flags >> 24);
        if (!bytes.fits(at, words * 4, sub.end())) {
            gf_addScanMessage(fmt::format("{}Parking entry {} of {} at offset {} does not fit its list in {}",
                                          kMarkedPrefix, i + 1, count, at, bglPath));
            return;
        }
        const size_t entry = at;
        at += words * 4;

        const float radius = bytes.f32(entry + 4);
        if (!(radius > kMinRadiusMetres && radius < kMaxRadiusMetres)) {
            gf_addScanMessage(fmt::format("Skipped position with radius {:.1F} m in {}", radius, bglPath));
            continue;
        }
        const std::string plain = lf_parkingNamePrefix(flags & 0x3F) + fmt::format("{}", (flags >> 12) & 0xFFF);
        const uint32_t type = (flags >> 8) & 0xF;
        if (type == 0 || type > kLastParkingType) continue;
        const double lat = lf_latitude(bytes.u32(entry + 32));
        const double lon = lf_longitude(bytes.u32(entry + 28));
        if (!lf_validPosition(lat, lon)) {
            gf_addScanMessage(fmt::format("LatLon {:.6f},{:.6f} invalid (skipped)", lat, lon));
            continue;
        }
        const float heading = bytes.f32(entry + 8);
        if (!std::isfinite(heading)) {
            gf_addScanMessage(fmt::format("{}Position {} with heading {} (skipped) in {}", kMarkedPrefix, plain, heading,
                                          bglPath));
            continue;
        }
        const std::string taken = lf_takeIdentifier(state, plain);
        if (taken.empty()) {
            gf_addScanMessage(fmt::format("{}Warning: more than 6 duplicate IDs {} in {}", kMarkedPrefix, plain, bglPath));
            continue;
        }
        ParkStand stand = gf_parkPosition(taken, {}, {lat, lon}, lf_headingRadians(heading), radius,
                                          type != kCargoParking, type > kLastRampParking, 1);
        stand.duplicateId = taken != plain;
        state.airport.stands.push_back(std::move(stand));
    }
}

}  // namespace

bool lf_nextBglRecord(const BglBytes& bytes, size_t offset, size_t end, const std::string& bglPath, bool report,
                      BglRecord& record) {
    if (offset >= end) return false;
    if (bytes.fits(offset, kBglRecordHead, end)) {
        record.offset = offset;
        record.id = bytes.u16(offset);
        record.size = bytes.u32(offset + 2);
        if (record.size >= kBglRecordHead && bytes.fits(offset, record.size, end)) return true;
    }
    if (report)
        gf_addScanMessage(fmt::format("{}Record at offset {} does not fit (rest of its list skipped) in {}", kMarkedPrefix,
                                      offset, bglPath));
    return false;
}

void lf_processAirportRecord(const BglBytes& bytes, const BglRecord& record, const std::string& code,
                             const std::string& bglPath, const BglAirportHandOver& handOver) {
    const bool ab = record.id == kBglAirportAB;
    const size_t firstSub = record.offset + (ab ? kAirportFixedPartAB : kAirportFixedPart);
    AirportState state;
    state.airport.code = code;
    state.airport.altitude = lf_readAltitude(bytes, record, code, bglPath);
    state.airport.airportName = lf_readAirportName(bytes, record, firstSub, bglPath);

    const uint16_t parkingId = ab ? kParkingListAB : kParkingList;
    BglRecord sub;
    for (size_t at = firstSub; lf_nextBglRecord(bytes, at, record.end(), bglPath, true, sub); at = sub.end()) {
        if (gf_isStopping()) return;  // a closing program hands over no half-read airport
        if (sub.id == kHelipadRecord) {
            lf_readHelipad(bytes, sub, state, bglPath);
        } else if (sub.id == parkingId) {
            lf_readParkingSpots(bytes, sub, state, ab, bglPath);
            if (gf_isStopping()) return;
            if (state.duplicates) lf_renameDuplicateStands(state.airport);
            break;  // what follows the parking list is not read
        }
    }
    if (handOver) handOver(state.airport, bglPath, state.nextHelipadNumber);
}

std::string lf_parkingNamePrefix(uint32_t nameCode) {
    static constexpr std::string_view kPrefixes[] = {"",   "r",  "p",   "np", "ep", "sep",
                                                     "sp", "swp", "wp", "nwp", "g",  ""};
    if (nameCode < std::size(kPrefixes)) return std::string(kPrefixes[nameCode]);
    if (nameCode <= 63) return std::string(1, static_cast<char>(nameCode + 53));
    return {};
}

}  // namespace vorn
