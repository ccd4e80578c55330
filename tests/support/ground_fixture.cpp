/*
 * Sets up a ground scene for each test. SetUp clears the shared traffic and simulator queues, sets
 * the tick and the option flags, and installs GroundStands, which registers itself as the stand
 * service and sets the park airport; TearDown undoes these steps. addAircraft places a live
 * aircraft straight into the global list, and takeEvents drains the client events that the tested
 * functions queued.
 */
#include "support/ground_fixture.h"

#include <mutex>

#include <fmt/format.h>

#include "aircraft/type_data.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/traffic_harness.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_state.h"

namespace vorn::test {

GroundStands::GroundStands(LatLon origin) : stands_(gf_standRow(origin, 3, "G")) {
    gf_setStandService(this);
    // The park airport TEST is placed at the stands' origin.
    gf_setTrafficParkAirport(ParkAirportPlace{"TEST", origin, 0.0, ""});
}

GroundStands::~GroundStands() {
    // Both registrations are cleared, so no later test sees this object.
    gf_setStandService(nullptr);
    gf_setTrafficParkAirport(std::nullopt);
}

ParkStand* GroundStands::findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm, bool wide) {
    ++searches;
    // Counts the search and then hands it to the base class's implementation.
    return StandService::findStandNear(position, aircraft, searchNm, wide);
}

void GroundTest::SetUp() {
    gf_clearTrafficAndParking();
    gf_resetSimQueues();
    trafficTick.store(kStartTick);
    userAircraft = {};
    for (BoolParameter* o : {static_cast<BoolParameter*>(&LEARN_SOFT), static_cast<BoolParameter*>(&STRAIGHT_PBS_ONLY), &RANDOM})
        o->value.store(false);
    LOG.value.store(true);
    // The three options are first turned off, then LOG and LEARN_SOFT are set, so LEARN_SOFT ends
    // up on.
    LEARN_SOFT.value.store(true);
    // A raw pointer deleted in TearDown; only one instance should exist at a time, because it
    // registers itself globally.
    stands = new GroundStands(kOrigin);
}

void GroundTest::TearDown() {
    delete stands;
    gf_clearTrafficAndParking();
    gf_resetSimQueues();
    trafficTick.store(0);
}

LiveAc& GroundTest::addAircraft(uint32_t id, LatLon position, double headingDeg) {
    AircraftData data;
    data.id = id;
    // The callsign and registration use the id modulo 1000, e.g. id 10042 gives TST42 and HB-42.
    data.callsign = fmt::format("TST{}", id % 1000);
    data.airline = "TST";
    data.type = "A320";
    data.registration = fmt::format("HB-{}", id % 1000);
    data.sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
    data.halfWingspan = 0.0097;
    data.baseTurnRate = gf_baseTurnRateOf(data.sizeCategory);
    data.turnRate = data.baseTurnRate;
    data.pushSpeed = gf_pushSpeedOf(data.sizeCategory);
    auto& ac = liveTraffic.liveAircraft.emplace_back(point(position, 0, now()), std::move(data), 0.0);
    // E.g. id 10042 gets object id 42.
    ac.objectId = id - 10000;
    ac.status = LiveAcStatus::active;
    ac.onGround = true;
    ac.lat = position.lat;
    ac.lon = position.lon;
    // The heading is stored in radians.
    ac.heading = headingDeg * kDegToRad;
    ac.phase = LiveAcPhase::taxi;
    ac.previousPhase = LiveAcPhase::flying;
    return ac;
}

PathPoint GroundTest::point(LatLon position, double groundSpeed, uint32_t dueTick, bool standing) {
    PathPoint p;
    p.lat = position.lat;
    p.lon = position.lon;
    p.groundSpeed = groundSpeed;
    p.trueAirspeed = groundSpeed;
    p.dueTick = dueTick;
    p.standing = standing;
    p.id = 123456;
    return p;
}

LatLon GroundTest::moved(LatLon from, double bearingDeg, double metres) {
    // The distance goes to gf_destinationPoint as metres converted to nautical miles and then to
    // feet.
    return gf_destinationPoint(from, bearingDeg * kDegToRad, metres / kMetersPerNauticalMile * kFeetPerNauticalMile);
}

std::vector<ClientEventRequest> GroundTest::takeEvents() {
    std::vector<ClientEventRequest> events;
    std::lock_guard lock(simQueueMutex);
    // Swapping under simQueueMutex empties the queue, so each event is returned by only one call.
    events.swap(clientEventQueue);
    return events;
}

uint32_t GroundTest::now() const { return trafficTick.load(); }

int64_t gf_eventIndex(const std::vector<ClientEventRequest>& events, uint32_t eventId) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].eventId == eventId) return static_cast<int64_t>(i);
    return -1;
}

int64_t gf_eventValue(const std::vector<ClientEventRequest>& events, uint32_t eventId) {
    const int64_t i = gf_eventIndex(events, eventId);
    // -1 is returned both when no such event exists and when the event's value is -1.
    return i < 0 ? -1 : events[static_cast<size_t>(i)].value;
}

}  // namespace vorn::test
