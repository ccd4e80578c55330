#pragma once
// The stands of the current park airport as live traffic uses them. The
// airports side owns them; until it sets its own there is no park airport and
// no stand. Worker thread only.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn {

struct LiveAc;

// --- stand options and static candidates (spawning and static parking) ---

// One option of a stand: who stands there at which half hours of a weekday.
struct StandOption {
    std::string airline, type;
    std::string key;         // registration, else callsign
    uint64_t slots = 0;      // bit n: half hour n of the day (0..47)
    uint32_t optionId = 0;   // 0 = free
    uint32_t weekday = 0;    // 1 (Monday) .. 7
    uint32_t kind = 0;       // 1 real, 0 soft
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

struct ParkStand {
    uint32_t id = 0;
    std::string name;
    LatLon position;           // degrees
    double headingRad = 0.0;
    double radiusNm = 0.0;
    bool occupied = false;     // a live aircraft has arrived on it
    bool cargo = false;
    std::vector<uint32_t> adjacent;  // stands too close to be used together

    // --- stand options (spawning and stand bookkeeping) ---
    bool changed = false;  // the cargo attribute was learned
    std::vector<StandOption> options;
    // aircraft id -> the packed weekday and half hour at which it was recorded
    std::map<uint32_t, int64_t> optionByAircraft;
};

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
    virtual ParkStand* findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool wide);
    // The name of the nearest stand within 55 m of the position; empty for none.
    virtual std::string nearestStand(const LatLon& position);
    // The park file may still learn stands softly.
    virtual bool softLearningAllowed() { return false; }
    // A stand whose options already know the aircraft at this weekday and half hour.
    virtual ParkStand* standKnowing(const LiveAc& aircraft, int64_t weekdayAndHalfHour) { return nullptr; }
    // Some stand option of the aircraft is used around this half hour.
    virtual bool optionUsedAround(const LiveAc& aircraft, int64_t weekdayAndHalfHour) { return false; }
    // A stand chosen by the stand statistics; soft when asked by the learning on departure.
    virtual ParkStand* chooseStand(int64_t weekdayAndHalfHour, const LiveAc& aircraft, bool soft) { return nullptr; }

    // --- spawning, static parking and stand bookkeeping ---
    // The static-parking candidates; nullptr while none are computed.
    virtual std::vector<StaticCandidate>* staticCandidates() { return nullptr; }
    // The name of the user's reserved stand at the park airport; empty for none.
    virtual std::string reservedStand() { return {}; }
    // The largest number of parked aircraft; below 1 the park limit is off.
    virtual int32_t maxParkedAircraft() { return 0; }
    // Adds a soft option of the aircraft (keyed by its registration or
    // callsign) to the stand at the weekday and half hour; true when one was
    // created.
    virtual bool recordStandOption(ParkStand& stand, const LiveAc& aircraft, const std::string& key,
                                   int64_t weekdayAndHalfHour);
    // The learned-stand update of an aircraft recorded earlier at another
    // time; true when it added a new option instead of the half hour's bit.
    virtual bool learnStandOption(ParkStand& stand, const LiveAc& aircraft, int64_t weekdayAndHalfHour);
    // The coupled-callsign search around this time; sets workCallsign2.
    virtual void searchCoupledCallsign(LiveAc& aircraft);
};

// nullptr puts the program's own "no park airport" back.
void gf_setStandService(StandService* service);
StandService& gf_standService();
std::vector<ParkStand>* gf_parkStands();
ParkStand* gf_standById(uint32_t id);

// The stand search of the ground movement and the spawning: the service's.
inline constexpr double kNarrowStandSearchNm = 0.010799136069114472;  // 20 m
inline constexpr double kWideStandSearchNm = 0.029697624190064796;    // 55 m
ParkStand* gf_findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool wide);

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

}  // namespace vorn
