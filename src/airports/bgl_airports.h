#pragma once
// The airports of one compiled scenery (BGL) file: their codes, names,
// altitudes, and their parking spots and helipads made into stands.
//
// The layout read (little-endian, at byte offsets, no alignment assumed):
//   header (56 bytes): header size at +4 (must be 56), section count at +20;
//   section table from 56, 20 bytes per section: type at +0 (3 = airports),
//     flags at +4 (bit 0x10000 set: not used), subsection count at +8, file
//     offset of the subsection table at +12;
//   subsection entries of 16 bytes: id, record count, data offset, data size;
//   records and sub-records: 16-bit id at +0, 32-bit size (head included) at +2.
// Airport records 0x3C (56-byte fixed part) and 0xAB (60): altitude in
// signed millimetres at +20, packed identifier at +40; their sub-records
// are names (0x19), helipads (0x26) and the taxiway parking list (0x3D of a
// 0x3C airport, 0xAD of a 0xAB airport).
//
// Every read is checked against the file's size and against its parent
// record; a record that does not fit ends its walk with one scan message. A
// damaged or hostile file gives scan messages, never a read outside its bytes,
// and the work is bounded by the file's size (no record is walked twice).
// A stop or a closed window ends the walk at the next record or parking
// entry; the airport being read then is not handed over. An airport keeps
// at most kMaxStandsPerAirport stands (one scan message past it).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "airports/apf_data.h"

namespace vorn {

// Called for every airport of the file, in file order, on the reading
// thread: its code (the decoded four-character identifier), name (empty when
// its name records disagree), altitude and stands; bglPath and publisher are
// left to the receiver. nextHelipadNumber is the number of helipads taken + 1.
using BglAirportHandOver =
    std::function<void(ApfData& airport, const std::string& bglPath, uint32_t nextHelipadNumber)>;

// The scan's pre-check: true when the file's section table names an airport
// section (type 3). False when the file cannot be opened, is too short for
// its header, or its section table does not fit.
bool lf_readBGLfile(const std::filesystem::path& path);

// The task body of one scenery file: reads it whole and hands over each
// airport. Releases one running-task count (gf_workerFinished) on every way
// out. An exception is logged (marked) with the file's path and passed on.
void lf_processBGLfile(const std::filesystem::path& path, const BglAirportHandOver& handOver);

// The same for bytes already read; bglPath names the file in messages.
void lf_processBGLbytes(std::span<const uint8_t> bytes, const std::string& bglPath,
                        const BglAirportHandOver& handOver);

// The file's bytes; false when it cannot be opened or read.
bool lf_readBGLbytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// The characters of an airport's code: its identifier as decoded.
inline constexpr size_t kIdentifierChars = 4;

// A packed identifier: the word shifted right by 5 bits, in base 38, most
// significant digit first (blank 0, "0".."9" 2..11, other digits d the
// character d + 53). valid: exactly kIdentifierChars characters and no blank.
std::string lf_decodeIdentifierOrRegionCode(uint32_t word, bool& valid);

// The prefix of a parking name code (0..63) in the stand's identifier.
std::string lf_parkingNamePrefix(uint32_t nameCode);

// Within each identifier that had to get letters, the largest stand keeps the
// plain identifier and the smaller ones get "a" to "f" by falling radius
// (equal radii keep their order). Clears every duplicateId flag.
void lf_renameDuplicateStands(ApfData& airport);

}  // namespace vorn
