#pragma once
// Live aircraft records on the ground beside a small park airport, for the
// tests that drive the ground movement's functions directly: no driver, no
// simulator; the client events the functions queue are read back.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airports/park_stands.h"
#include "simlink/sim_queues.h"
#include "traffic/live_aircraft.h"

namespace vorn::test {

// Three stands facing east, 66 m apart from south to north, with counters of
// the stand search and answers for the stand learning.
class GroundStands final : public StandService {
public:
    explicit GroundStands(LatLon origin);
    ~GroundStands() override;
    std::vector<ParkStand>* stands() override { return &stands_; }
    ParkStand* findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm, bool wide) override;
    std::string reservedStand() override { return reserved; }
    bool softLearningAllowed() override { return softLearning; }
    ParkStand* standKnowing(const AircraftData&, int64_t) override { return knowing; }
    bool optionUsedAround(const AircraftData&, int64_t) override { return usedAround; }
    ParkStand* chooseStand(int64_t, const AircraftData&, bool soft) override {
        chooseSoft = soft;
        return chosen;
    }

    std::vector<ParkStand> stands_;
    int searches = 0;
    std::string reserved;
    bool softLearning = true, usedAround = false, chooseSoft = false;
    ParkStand* knowing = nullptr;
    ParkStand* chosen = nullptr;
};

class GroundTest : public ::testing::Test {
protected:
    static constexpr LatLon kOrigin{47.0, 8.0};
    static constexpr uint32_t kStartTick = 100000;

    void SetUp() override;
    void TearDown() override;

    // A Large aircraft (half wingspan 0.0097 nm) on the ground at the position
    // in phase taxi, active with an object id; its path holds one point there.
    LiveAc& addAircraft(uint32_t id, LatLon position, double headingDeg = 90.0);
    // A ground point.
    static PathPoint point(LatLon position, double groundSpeed, uint32_t dueTick, bool standing = false);
    // The position reached from a start along a bearing (degrees) after metres.
    static LatLon moved(LatLon from, double bearingDeg, double metres);
    // The client events queued since the last call.
    std::vector<ClientEventRequest> takeEvents();
    uint32_t now() const;

    GroundStands* stands = nullptr;
};

// The value of the first event of that id, or -1.
int64_t gf_eventValue(const std::vector<ClientEventRequest>& events, uint32_t eventId);
// The index of the first event of that id, or -1.
int64_t gf_eventIndex(const std::vector<ClientEventRequest>& events, uint32_t eventId);

}  // namespace vorn::test
