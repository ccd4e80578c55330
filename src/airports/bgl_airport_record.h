#pragma once
// One airport record of a scenery file: its name, altitude, helipads and
// parking spots (the steps of the BGL reader, bgl_airports.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "airports/bgl_airports.h"
#include "airports/bgl_bytes.h"

namespace vorn {

inline constexpr uint16_t kBglAirport = 0x3C;
inline constexpr uint16_t kBglAirportAB = 0xAB;
inline constexpr size_t kBglRecordHead = 6;

// A record of [offset, offset + size) with its id.
struct BglRecord {
    size_t offset = 0;
    size_t size = 0;
    uint16_t id = 0;
    size_t end() const { return offset + size; }
};

// The next record at offset inside [offset, end): false when its head does
// not fit, its size is under the head's 6 bytes, or it overruns end. A
// scan message naming the file and the offset is added when report is set.
bool lf_nextBglRecord(const BglBytes& bytes, size_t offset, size_t end, const std::string& bglPath, bool report,
                      BglRecord& record);

// The airport of a record of id 0x3C or 0xAB whose identifier is valid:
// made and handed over.
void lf_processAirportRecord(const BglBytes& bytes, const BglRecord& record, const std::string& code,
                             const std::string& bglPath, const BglAirportHandOver& handOver);

}  // namespace vorn
