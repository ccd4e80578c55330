#pragma once
// The content of one airport park file as the park-file writer writes it, and
// the record of the park airport's file that its reader keeps: filled by the
// add-on airport scan for the files it generates and by the saving of what
// the live traffic taught about the stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// The most stands (helipads included) one airport may have: the scan keeps no
// more in a file it generates, and a park file holding more is refused. Real
// airports have a few hundred; the cap bounds the neighbour lists (which grow
// with the square of the stands that overlap) and the work of a hostile file.
inline constexpr size_t kMaxStandsPerAirport = 4096;

// The quality ratings 0..100 of an airport's real and soft stand options;
// -1 for both when no stand has options.
struct QualityFactors {
    int32_t real = -1;
    int32_t soft = -1;
};

struct ApfData {
    std::string code;         // the airport code
    std::string airportName;
    std::string bglPath;      // the scenery file the stands came from; written for publisher "unknown"
    std::string publisher;
    int32_t reserved = 0;     // not written
    int32_t qfReal = 0;       // written for handmade files only
    int32_t qfSoft = 0;
    int32_t altitude = 0;     // feet
    std::vector<ParkStand> stands;
};

// What the reader took from the park airport's file, for the save of what was learned.
struct ParkFileInfo {
    std::string airportName;
    std::string publisher;
    int32_t altitude = 0;  // feet
};

}  // namespace vorn
