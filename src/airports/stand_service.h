#pragma once
// The airports side's owner of the park airport's stands, as live traffic
// asks for them: it owns the stand vector and answers from the stand options.
// The recording and the learning step of the stays are the StandService's own
// (gf_recordStandOption, lf_learnStandOption, kind soft). Worker thread only.
#include <cstdint>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "airports/park_stands.h"

namespace vorn {

class AirportStandService final : public StandService {
public:
    // nullptr until stands are set: no park file is loaded.
    std::vector<ParkStand>* stands() override { return loaded_ ? &stands_ : nullptr; }
    // The first stand with a used option of the aircraft's key (registration,
    // else callsign) on the slot's weekday holding its half hour.
    ParkStand* standKnowing(const AircraftData& aircraft, int64_t weekdayAndHalfHour) override;
    // Some stand has a used real option of the aircraft's key on the slot's
    // weekday at its half hour or one beside it. A half hour outside 0..47 throws.
    bool optionUsedAround(const AircraftData& aircraft, int64_t weekdayAndHalfHour) override;

    // The stands of a park file just read; their ids become their places (1, 2, ...).
    void setStands(std::vector<ParkStand> stands);
    // No park file: the stand vector is emptied.
    void clearStands();

private:
    std::vector<ParkStand> stands_;
    bool loaded_ = false;
};

}  // namespace vorn
