#pragma once
// The stands of the current park airport: each stand with its stand options
// (who stands there at which half hours of a weekday) and the stays of the
// aircraft recorded on it. The owner of the park airport serves them through
// a StandService; until one is set there is no park airport and no stand.
// Worker thread only.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "core/geometry.h"

namespace vorn {

// --- stand options and static candidates (spawning and static parking) ---

// One option of a stand: who stands there at which half hours of a weekday.
struct StandOption {
    std::string airline, type;
    std::string key;              // registration, else callsign
    std::string callsign;         // the first callsign seen, never ending in "_"
    std::string coupledCallsign;  // a second, different callsign (the other direction); empty for none
    uint64_t slots = 0;           // bit n: half hour n of the day (0..47)
    uint32_t optionId = 0;        // 0 = free: skipped by everything and never written
    uint32_t weekday = 0;         // 1 (Monday) .. 7
    uint32_t scheduled = 0;       // 1: from a park file that marks its options, or made for a fake aircraft
    uint32_t kind = 0;            // 1 real, 0 soft
    bool fake = false;            // made for a fake aircraft (PARK_FAKE): never written to any file
};
inline constexpr uint32_t kRealOption = 1;
inline constexpr uint32_t kSoftOption = 0;

// One static-parking candidate: a stand and the aircraft that, by the stand
// statistics, stands there at this time of the week.
struct StaticCandidate {
    uint32_t standId = 0;
    uint32_t halfHoursParked = 0;
    std::string airline, type, callsign1, callsign2, registration;
    bool selector = false;  // the first callsign names the aircraft
};

// An aircraft recorded on a stand: the last half hour recorded for it there
// and the option it went into.
struct StandStay {
    int64_t stamp = 0;      // packed weekday and half hour (core/time_text.h)
    uint32_t optionId = 0;
};

struct ParkStand {
    uint32_t id = 0;           // the stand's key: its 1-based place in the stand vector
    std::string name;
    LatLon position;           // degrees
    double headingRad = 0.0;
    double radiusNm = 0.0;     // compared with half wingspans
    std::vector<uint32_t> adjacent;  // neighbours: stands too close to be used together

    bool manual = false;         // made by hand (the park file's "manual")
    bool radiusChanged = false;  // the radius was learned
    bool cargoChanged = false;   // the cargo attribute was learned
    bool duplicateId = false;    // its name repeats another stand's in a scenery file
    bool marked = false;         // holds a candidate of the static-parking calculation
    bool occupied = false;       // a live or static aircraft stands on it
    bool excluded = false;       // no static aircraft goes here (the user's stands)
    bool blocked = false;        // a neighbour holds a candidate, or the stand was adjusted
    bool cargo = false;
    bool ramp = false;           // a ramp stand, not a gate
    bool heli = false;           // a helipad

    std::vector<StandOption> options;
    // Counted up by every change of the options (gf_standOptionsChanged): the
    // stand searches keep what they need of the options until it moves.
    uint32_t optionsVersion = 0;
    // aircraft id -> its stay, for the aircraft recorded on the stand: soft
    // options here, real ones (the aircraft was seen on the stand) in realStays
    std::map<uint32_t, StandStay> optionByAircraft;
    std::map<uint32_t, StandStay> realStays;
};

// Every writer of a stand's options calls this once it changed them.
inline void gf_standOptionsChanged(ParkStand& stand) { ++stand.optionsVersion; }

// A stand as park files give it: the radius in metres; cargo, ramp and heli
// are set by a 0 (any other value leaves them clear); room for 8 neighbours.
ParkStand gf_parkPosition(std::string name, std::vector<StandOption> options, const LatLon& position,
                          double headingRad, double radiusMetres, int32_t cargo, int32_t ramp, int32_t heli);

class StandService {
public:
    virtual ~StandService() = default;
    // The stand vector of the current park airport; nullptr while none is set.
    virtual std::vector<ParkStand>* stands() = 0;

    // ---- What the ground movement asks: the stand search, the user's stands
    // and the stand learning. The defaults are those of a park file whose
    // stands have no options yet.

    // The park file of the current park airport has been read.
    virtual bool parkFileLoaded() { return stands() != nullptr; }
    // The closest stand within the search distance that is not occupied and
    // fits the aircraft; nullptr for none. Which stands fit is the airports
    // side's to say: the default takes any free one.
    virtual ParkStand* findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm, bool wide);
    // The name of the nearest stand within 55 m of the position; empty for none.
    virtual std::string nearestStand(const LatLon& position);
    // The park file may still learn stands softly.
    virtual bool softLearningAllowed() { return false; }
    // A stand whose options already know the aircraft at this weekday and half hour.
    virtual ParkStand* standKnowing(const AircraftData& aircraft, int64_t weekdayAndHalfHour) { return nullptr; }
    // Some stand option of the aircraft is used around this half hour.
    virtual bool optionUsedAround(const AircraftData& aircraft, int64_t weekdayAndHalfHour) { return false; }
    // A stand chosen by the stand statistics; soft when asked by the learning on departure.
    virtual ParkStand* chooseStand(int64_t weekdayAndHalfHour, const AircraftData& aircraft, bool soft) { return nullptr; }

    // --- spawning, static parking and stand bookkeeping ---
    // The static-parking candidates; nullptr while none are computed.
    virtual std::vector<StaticCandidate>* staticCandidates() { return nullptr; }
    // The name of the user's reserved stand at the park airport; empty for none.
    virtual std::string reservedStand() { return {}; }
    // The largest number of parked aircraft; below 1 the park limit is off.
    virtual int32_t maxParkedAircraft() { return 0; }
    // Records an option of the kind (kRealOption, kSoftOption) of the aircraft
    // (keyed by its registration or callsign) on the stand at the weekday and
    // half hour: the id of the new option, none when nothing was added
    // (gf_recordStandOption).
    virtual std::optional<uint32_t> recordStandOption(ParkStand& stand, const AircraftData& aircraft,
                                                      const std::string& key, int64_t weekdayAndHalfHour,
                                                      uint32_t kind);
    // The learning step of an aircraft seen again on the stand on which it
    // stays (lf_learnStandOption, options of the kind); the stay is updated.
    // False when the time since its stamp is outside the learning window: the
    // caller then records a fresh option.
    virtual bool learnStandOption(ParkStand& stand, const AircraftData& aircraft, const std::string& key,
                                  int64_t weekdayAndHalfHour, StandStay& stay, uint32_t kind);
    // The coupled-callsign search around this time; sets workCallsign2.
    virtual void searchCoupledCallsign(AircraftData& aircraft);
};

// nullptr puts the program's own "no park airport" back.
void gf_setStandService(StandService* service);
StandService& gf_standService();
std::vector<ParkStand>* gf_parkStands();
ParkStand* gf_standById(uint32_t id);

// The stand search of the ground movement and the spawning: the service's.
inline constexpr double kNarrowStandSearchNm = 0.010799136069114472;  // 20 m
inline constexpr double kWideStandSearchNm = 0.029697624190064796;    // 55 m
ParkStand* gf_findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm, bool wide);

// --- spawning, static parking and stand bookkeeping ---

// The static-parking candidates; nullptr while none wait.
std::vector<StaticCandidate>* gf_staticCandidates();
// The stand with that name; nullptr for none.
ParkStand* gf_standByName(const std::string& name);
// The name of the nearest stand within 55 m of the position; empty for none.
std::string gf_nearestStandName(const LatLon& position);
// Counts of the stand learning (shown in the panel): written on the worker,
// read by the window on the GUI thread.
extern std::atomic<uint32_t> standLearnedUpdates;
extern std::atomic<uint32_t> standLearnedChanges;
// Counts one learned update of a stand option and shows the new count in the
// panel's statistics ("# updates"), repainting them when it changed.
void gf_countStandUpdate();

}  // namespace vorn
