#pragma once
// The airports side's owner of the park airport's stands, as live traffic
// asks for them: it owns the stand vector and answers from the stand options.
// The recording and the learning step of the stays are the StandService's own
// (gf_recordStandOption, lf_learnStandOption, of the kind asked). Worker thread only;
// the SimClient thread asks for the nearest stand through the published
// names and positions (airports/nearest_stand.h).
#include <cstdint>
#include <string>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "airports/park_stands.h"
#include "airports/stand_option_index.h"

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

    // The closest free stand within the search distance that fits the
    // aircraft; with the option search on, else a stand up to 85 m away whose
    // options know it. A stand up to 20 m away that is too small grows to the
    // aircraft's size less 1 m. Helipads only for rotorcraft, and only there.
    ParkStand* findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm,
                             bool optionSearch) override;
    // From the published names and positions (gf_nearestStand).
    std::string nearestStand(const LatLon& position) override;
    // A stand free of options at the slot that fits the aircraft's kind and
    // size best; with retry, at airports of 10 stands or fewer, the next half
    // hour is tried when none is free at this one.
    ParkStand* chooseStand(int64_t weekdayAndHalfHour, const AircraftData& aircraft, bool retry) override;
    // The user's reserved stand at the park airport (gf_userReservedStand).
    std::string reservedStand() override;
    // Soft learning is allowed unless the loaded file's data is good enough.
    bool softLearningAllowed() override { return loaded_ && softLearningAllowed_; }
    void setSoftLearningAllowed(bool allowed) { softLearningAllowed_ = allowed; }
    // The static-parking candidates of the loaded park airport.
    std::vector<StaticCandidate>* staticCandidates() override { return loaded_ ? &candidates_ : nullptr; }
    // The wanted number of static aircraft of the stands (airports/static_count.h); 0 while none are loaded.
    int32_t maxParkedAircraft() override;
    // The coupled-callsign search at the current half hour.
    void searchCoupledCallsign(AircraftData& aircraft) override;
    // Sets the aircraft's two working callsigns from the first option of the
    // slot's day around its half hour (14 half hours either side for Heavy
    // aircraft, else 10) that has the aircraft's airline, a coupled callsign
    // and the callsign (less one trailing "_") as one of its two.
    void searchCoupledCallsignAt(int64_t weekdayAndHalfHour, AircraftData& aircraft);

    // The stands of a park file just read; their ids become their places (1, 2, ...).
    void setStands(std::vector<ParkStand> stands);
    // No park file: the stand vector is emptied.
    void clearStands();
    // Publishes the stands' names and positions again after stands were added.
    void publishStands();
    // The code of the park airport ("K" airports offer gates first).
    void setAirportCode(std::string code) { airportCode_ = std::move(code); }
    const std::string& airportCode() const { return airportCode_; }

    AirportStandService() = default;
    AirportStandService(const AirportStandService&) = delete;
    AirportStandService& operator=(const AirportStandService&) = delete;
    ~AirportStandService() override;

private:
    std::vector<ParkStand> stands_;
    std::vector<StaticCandidate> candidates_;
    // chooseStand's view of the options, stand by stand.
    StandOptionIndex optionIndex_;
    std::string airportCode_;
    bool loaded_ = false;
    bool softLearningAllowed_ = true;
};

}  // namespace vorn
