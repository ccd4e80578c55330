#pragma once
// A parking scenario around one recorded arrival: the arrival's recording (a
// traffic script of the shared replays) gives where it stopped and the heading
// it stopped with; the scenario lays a park file of twelve stands around that
// stop at an airport of the test airports list, with stand options, a user
// aircraft on one stand and a generated departure from another.
//
// Stands, 80 m apart, S1 at the recorded stop with the heading of the last
// movement, the others in a row clear of the arrival's taxi path:
// - S1: the arrival's own option, by its callsign alone;
// - S2, S3, S5, S6: one airline and type (three registrations: S5 and S6 share
//   one, so that only one of them can hold it);
// - S4: a cargo stand with a cargo option;
// - S7: the departure's stand and option;
// - S9: a helipad; S8, S10, S11: no options;
// - S12: the user aircraft's stand, with an option.
// Every option is real, on every weekday and half hour. With the program's
// 30 % of twelve stands (four) the static aircraft stand on S2 to S5: S1 and
// S7 belong to live flights, S6's registration is already parked on S5, and
// the user's stand is never taken. Three of the four share one livery, so a
// refused title meets later static aircraft.
#include <filesystem>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn::test {

// The first aircraft of a recorded traffic script, an arrival: it ends on the ground.
struct RecordedArrival {
    std::string callsign, airline, type, registration;
    LatLon stop;                     // its last report
    double stopHeadingDeg = 0.0;     // the track of its last movement
    double groundAltitudeFt = 0.0;   // the pressure altitude its ground reports carry
    double touchdownSeconds = 0.0;   // the offset of its first report on the ground
    std::vector<LatLon> groundPath;  // its reports on the ground, in order
};
// Reads the script; throws std::runtime_error when its first aircraft does not
// end on the ground.
RecordedArrival readRecordedArrival(const std::filesystem::path& script);

struct ScenarioOption {
    std::string registration, airline, type, callsign;
};
struct ScenarioStand {
    std::string name;
    LatLon at;
    double headingDeg = 0.0;
    double radiusM = 0.0;
    bool cargo = false, heli = false;
    std::vector<ScenarioOption> options;
};

// The departure that stands on its stand, pushes back and taxis out.
struct ScenarioDeparture {
    std::string callsign, airline, type, registration;
    double standSeconds = 0.0;  // how long it stands before the push back
};

struct ParkingScenario {
    std::string airportCode;
    double elevationFt = 0.0;
    RecordedArrival arrival;
    ScenarioDeparture departure;
    std::vector<ScenarioStand> stands;  // S1 .. S12
    // The seconds of the recording skipped: it plays from its final approach.
    double replayStart = 0.0;

    const ScenarioStand& stand(const std::string& name) const;
    const ScenarioStand& arrivalStand() const { return stand("S1"); }
    const ScenarioStand& departureStand() const { return stand("S7"); }
    const ScenarioStand& userStand() const { return stand("S12"); }
    // The simulator stand-in's --user value: on the ground on the user's stand.
    std::string userAt() const;
    // The park file (airports\my_thirdparty\CODE.xml).
    std::string parkFile() const;
    std::string parkFilePath() const { return "airports/my_thirdparty/" + airportCode + ".xml"; }
    // The departure as a trajectory description (.traj), starting where the
    // recording is played from.
    std::string departureTrajectory() const;
};

// The scenario of a recorded arrival at an airport of the test airports list
// (tests/airports/data/airports_sample.xml). Throws std::runtime_error when the
// airport is not in the list, when the arrival does not stop there, or when
// no row of stands keeps clear of its taxi path.
ParkingScenario parkingScenario(const std::filesystem::path& replayScript, const std::string& airportCode);

}  // namespace vorn::test
