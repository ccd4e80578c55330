#pragma once
// The lasting description of one aircraft, built from a traffic report: its
// texts, size category and the per-category constants of its movement; with
// the name tables and the text helpers of every log line about an aircraft.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "aircraft/traffic_record.h"
#include "aircraft/type_data.h"

namespace vorn {

enum class LiveAcStatus : uint32_t { buffer = 0, adding2sim = 1, active = 2, liveryrespawn = 3, removingfromsim = 4 };
enum class LiveAcPhase : uint32_t {
    pushing_back = 0,
    pushed_back = 1,
    taxi = 2,
    take_off = 3,
    flying = 4,
    parking = 5,
    parked = 6,
    birth = 7,
};

struct AircraftData : AircraftStrings {
    AircraftData() = default;
    // Texts from the record; wing span and size category from the aircraft
    // database; the category's constants (pitches jittered). Throws
    // std::out_of_range for a category outside the tables.
    explicit AircraftData(const TrafficRecord& record);

    void assignStrings(const AircraftStrings& other) { static_cast<AircraftStrings&>(*this) = other; }
    // Wing span, size category and the category's constants of the current type.
    void setTypeValues();

    bool coupledSearched = false;
    double halfWingspan = 0.0;   // nautical miles
    double cgHeight = 0.0;       // feet
    double groundPitch = 0.0;    // radians
    double rotationPitch = 0.0;  // radians, negative is nose up
    double climbPitch = 0.0;     // radians
    double baseTurnRate = 0.0;   // radians per tick
    double turnRate = 0.0;       // radians per tick
    double maxClimbStep = 0.0;   // feet per tick
    double pushSpeed = 0.0;      // knots
    uint32_t id = 0;
    uint32_t sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
    // The chosen livery's title; empty when no livery fits. A copy, so the
    // livery tables may be rebuilt while the aircraft exists.
    std::string liveryTitle;
    uint32_t flareTicks = 0;
    uint32_t derotationTicks = 0;
    uint32_t rotationTicks = 0;
    uint32_t climbPitchTicks = 0;
    bool cargo = false;
    bool fsltlLivery = false;
};

// Per-category constants; a category outside 0..5 throws std::out_of_range.
double gf_baseTurnRateOf(uint32_t category);   // radians per tick
double gf_maxClimbStepOf(uint32_t category);   // feet per tick
double gf_pushSpeedOf(uint32_t category);      // knots

// Name tables; a number outside a table throws std::out_of_range with
// "invalid unordered_map<K, T> key".
std::string_view gf_simStatusName(int status);
std::string_view gf_phaseName(int phase);
inline std::string_view gf_simStatusName(LiveAcStatus s) { return gf_simStatusName(static_cast<int>(s)); }
inline std::string_view gf_phaseName(LiveAcPhase p) { return gf_phaseName(static_cast<int>(p)); }

bool gf_sameAirlineType(const AircraftStrings& a, const AircraftStrings& b);
// The upper-cased first three characters when the callsign has at least four,
// three letters and then a digit.
std::optional<std::string> gf_icaoAirlineFromCallsign(std::string_view callsign);
// Sets airline from the callsign when it names one; true then.
bool gf_airlineFromCallsign(AircraftStrings& record);
bool gf_hasValidCallsign(const AircraftStrings& record);

std::string gf_airlineTypeText(const AircraftStrings& a);
std::string gf_routeText(const AircraftStrings& a);
std::string gf_callsignText(const AircraftStrings& a);
std::string gf_callsignRegRouteText(const AircraftStrings& a);
std::string gf_liveAcText(const AircraftStrings& a);
std::string gf_liveAcLongText(const AircraftStrings& a);
std::string gf_airlineTypeRegText(const AircraftStrings& a);

}  // namespace vorn
