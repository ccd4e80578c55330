#pragma once
// The airports list (input\airports_p3d.xml): code, IATA code and position of
// every airport the simulator knows, read once per process at the first
// start-up, sorted by code and never changed afterwards.
//
// File format: root element "airports" with "airport" children whose
// attributes are "code" (missing reads as empty), "iata" (optional), "lat",
// "lon" (degrees) and "alt" (feet); other children are ignored.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace vorn {

struct AirportRecord {
    std::string code;  // ICAO where there is one
    std::string iata;  // empty when none
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // feet, as the file gives it
};

// The list's capacity before reading: room for every airport of the world.
inline constexpr size_t kAirportsReserve = 44000;
// Airports within this distance of a position are candidates for the
// closest airport and its neighbour (nautical miles).
inline constexpr double kClosestAirportRangeNm = 5.0;
// The distance a stand probe answers when an airport has no usable park file
// (nautical miles).
inline constexpr double kNoStandDistanceNm = 100.0;

// Distance from a position to the nearest stand of an airport's park file
// (nautical miles) and that stand's name; kNoStandDistanceNm without a file.
using ClosestStandProbe =
    std::function<double(const AirportRecord& airport, const LatLon& position, std::string& standName)>;

// One airports list. The program's own is process-wide (below); tests read
// their own.
class AirportsList {
public:
    // Reads the file into the list, replacing what it held; logs and skips bad
    // airport elements and logs "{} airports read from '{}'". A file that
    // cannot be loaded or lacks the root throws UserErrorException 88 (the
    // list is then left as it was).
    void read(const std::filesystem::path& path);

    const std::vector<AirportRecord>& records() const { return records_; }
    // The first airport with exactly this code (case-sensitive); none when unknown.
    const AirportRecord* find(std::string_view code) const;
    // The airport the position lies on: none when no airport is within
    // kClosestAirportRangeNm. With a second one within that range (the
    // neighbour, the second-nearest whatever the code order), the neighbour
    // wins when the probe finds one of its stands nearer than any of the
    // closest airport's.
    const AirportRecord* closest(const LatLon& position, const ClosestStandProbe& probe) const;

private:
    std::vector<AirportRecord> records_;  // sorted by code (byte order)
};

// Reads the program's list from the file of this name in the input folder the
// first time (a restart of the worker keeps it) and then lets the destination
// box look codes up; later calls only answer. True when the list is not empty.
// Throws UserErrorException 88 when the file cannot be loaded or lacks the root.
bool gf_readAirports(const std::filesystem::path& fileName);
// Empties the program's list and takes the destination box's lookup away, so
// that the next gf_readAirports reads the file again (a test that starts the
// program's first run over). Only while no run goes on.
void gf_forgetAirports();
// The program's list (empty before it is read).
const std::vector<AirportRecord>& gf_airports();

// The airport with exactly this code (case-sensitive); none when unknown.
std::optional<AirportRecord> gf_findAirport(std::string_view code);
// The airport the position lies on (AirportsList::closest with the park files'
// probe, gf_readDestApfForClosestStand); none when none is within 5 nm.
std::optional<AirportRecord> gf_closestAirport(const LatLon& position);

// The code ("?" when empty), followed by " (IATA)" when the IATA code is set.
std::string gf_airportText(const AirportRecord& airport);

}  // namespace vorn
