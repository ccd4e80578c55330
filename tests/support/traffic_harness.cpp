/*
 * Provides the pieces of a single-threaded traffic test. FakeSimulator registers itself as the
 * SimRequests target and, once per frame, drains the simulator queues, keeping objects and pushing
 * SimObjectEvents. FakeParkAirport registers itself as the stand service and park place, and
 * HarnessLiveries fills the livery tables. Each of these clears its global registration and
 * records when destroyed. TrafficHarness sets the shared run state (tick clock, random seed,
 * range, user aircraft, QNH) and runs ticks in a fixed order: it feeds due datagrams, runs the
 * driver step, then the simulator frame, so the driver sees the simulator's answers on the next
 * tick, and finally checks invariants.
 */
#include "support/traffic_harness.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "aircraft/liveries.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/atmosphere.h"
#include "core/random.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/livery_records.h"
#include "traffic/adding_path.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_driver.h"
#include "traffic/park_airport_state.h"
#include "traffic/static_parking.h"
#include "traffic/steady_time.h"
#include "traffic/traffic_driver.h"
#include "traffic/udp_readers.h"
#include "traffic/unanswered_requests.h"

namespace vorn::test {
namespace {

// The default wall time per tick: tick 150 runs at 1.5 s.
constexpr double kSecondsPerTick = 0.01;
// Reported as every static object's centre-of-gravity height, and used for the ground-contact test
// in requestAcInRange.
constexpr double kCgHeightFt = 8.0;
constexpr double kGroundPitchRad = 0.01;
// Objects this low report their height above the flat ground.
constexpr double kLowDownFt = 2500.0;
// The wheels touch when the reference point is this close to its height on the ground.
constexpr double kGroundContactFt = 0.5;

}  // namespace

FakeSimulator::FakeSimulator() {
    // The fake registers before clearing, so requests and events left by an earlier test are
    // dropped rather than answered.
    gf_setSimRequests(this);
    gf_resetSimQueues();
    (void)gf_takeSimObjectEvents();
}

FakeSimulator::~FakeSimulator() {
    // The fake unregisters first, so nothing can reach it while the queues are cleared.
    gf_setSimRequests(nullptr);
    gf_resetSimQueues();
    (void)gf_takeSimObjectEvents();
}

void FakeSimulator::frame(uint32_t tick) {
    tick_ = tick;
    std::vector<CreateAcRequest> creates;
    std::vector<uint32_t> removes;
    std::vector<ClientEventRequest> events;
    std::vector<AiPositionSet> positions;
    {
        std::lock_guard lock(simQueueMutex);
        creates.swap(createQueue);
        removes.swap(removeQueue);
        events.swap(clientEventQueue);
        positions.swap(*positionSendBuffer);
    }
    clientEvents.insert(clientEvents.end(), events.begin(), events.end());
    // Keeps clientEventTicks in step with clientEvents, one tick per event.
    clientEventTicks.insert(clientEventTicks.end(), events.size(), tick);
    for (const AiPositionSet& p : positions) {
        ++positionSets;
        auto it = objects.find(p.objectId);
        if (it == objects.end()) continue;
        it->second.lat = p.latitude;
        it->second.lon = p.longitude;
        it->second.altitude = p.altitude;
    }
    for (const CreateAcRequest& r : creates) {
        creationTicks.push_back(tick);
        creations.push_back(r);
        // A later creation for the same key overwrites the earlier tick.
        creationTickByKey[r.key] = tick;
        if (neverAnswerCreations) continue;
        if (refusedTitles.count(r.containerTitle)) {
            // A refused creation is reported with object id 0 and the request's key.
            gf_pushSimObjectEvent({0, r.key, 0, SimObjectEventKind::CreateFailed, 0, 0});
            continue;
        }
        // Object ids start at 100.
        const uint32_t id = nextObjectId_++;
        objects[id] = {r.key, r.callsign, r.containerTitle, r.position.latitude, r.position.longitude,
                       r.position.altitude, r.position.onGround != 0};
        // Keys above kLastStaticId belong to live aircraft. The appearance carries height above
        // the park elevation, clamped at 0: altitude 108 ft at elevation 100 ft gives 8.
        const auto kind = r.key > kLastStaticId ? SimObjectEventKind::OwnLiveAppeared
                                                : SimObjectEventKind::OwnStaticAppeared;
        // With appearDelayTicks 0 the event is due this same frame and is pushed by the loop
        // below.
        pendingAppearances.push_back(
            {tick + appearDelayTicks, {id, r.key, 0, kind, 0.0, std::max(0.0, r.position.altitude - parkElevationFt)}});
    }
    for (const uint32_t id : removes) {
        removalTicks.push_back(tick);
        removalTickByObject[id] = tick;
        // The removal tick is recorded even for unknown ids; a report goes out only when an object
        // was actually erased and reports are not switched off.
        if (objects.erase(id) && !loseRemovalReports)
            gf_pushSimObjectEvent({id, 0, 0, SimObjectEventKind::Removed, 0, 0});
    }
    for (auto it = pendingAppearances.begin(); it != pendingAppearances.end();) {
        // The signed difference keeps due-tick comparison right across wraparound of the tick
        // counter; due events go out in the order they were queued.
        if (static_cast<int32_t>(tick - it->first) < 0) {
            ++it;
            continue;
        }
        gf_pushSimObjectEvent(it->second);
        it = pendingAppearances.erase(it);
    }
}

// The radius is ignored. Every object within 2500 ft above the park elevation is reported, with
// the ground flag set when it is at most 8.5 ft up: +8 ft gives 1, +20 ft gives 0.
bool FakeSimulator::requestAcInRange(uint32_t) {
    ++inRangeRequests;
    for (const auto& [id, o] : objects) {
        const double above = o.altitude - parkElevationFt;
        if (above > kLowDownFt) continue;
        // The reference point stands the centre-of-gravity height above the ground.
        gf_pushSimObjectEvent({id, above <= kCgHeightFt + kGroundContactFt ? 1u : 0u, 0,
                               SimObjectEventKind::OtherNearGround, parkElevationFt, std::max(0.0, above)});
    }
    return true;
}

bool FakeSimulator::requestStaticCg(uint32_t objectId) {
    // Every static object gets the same centre-of-gravity height and ground pitch.
    gf_pushSimObjectEvent({objectId, 0, 0, SimObjectEventKind::StaticData, kCgHeightFt, kGroundPitchRad});
    return true;
}

bool FakeSimulator::allLightsToggle(uint32_t objectId) {
    // Stamped with the tick of the last frame, not the driver's current tick.
    toggles.emplace_back(tick_, objectId);
    return true;
}

// Flight plans are accepted but not recorded.
bool FakeSimulator::setFlightPlan(uint32_t, const std::string&) { return true; }

bool FakeSimulator::setSpoilersThrottles(uint32_t objectId, double spoilerPercent, double throttlePercent) {
    leverSets.push_back({tick_, objectId, spoilerPercent, throttlePercent});
    return true;
}

// Returns whatever the test stored in user, unchanged.
UserAircraftData FakeSimulator::requestUserAcPosition() { return user; }

// Registers six stands, A1 to A6, running north of the position, as the stand service and the
// traffic's park airport, and gives the Traffic Reader the elevation as its reference.
FakeParkAirport::FakeParkAirport(LatLon position, double elevationFt) : stands_(gf_standRow(position, 6, "A")) {
    gf_setStandService(this);
    gf_setTrafficParkAirport(ParkAirportPlace{code, position, elevationFt, iata});
    trafficReader.referenceElevation = elevationFt;
}

FakeParkAirport::~FakeParkAirport() {
    // As the program's unload: no aircraft keeps a key of these stands.
    gf_releaseParkedAircraft();
    // The registrations are cleared only after parked aircraft let go of their stands, since the
    // stands vector is destroyed with this object.
    gf_setStandService(nullptr);
    gf_setTrafficParkAirport(std::nullopt);
    trafficReader.referenceElevation = std::nullopt;
}

namespace {

// Empties the livery tables and the matching's global records so that neither tables nor counts
// carry over between tests.
void lf_clearMatchingRecords() {
    gf_clearLiveryTables();
    uncreatableTitles.clear();
    uncreatableKinds.clear();
    unmatchedAircraft.clear();
    matchStepCounts.fill(0);
}

}  // namespace

HarnessLiveries::HarnessLiveries() {
    lf_clearMatchingRecords();
    MATCHING_DEPTH.value.store(4);
    std::vector<LiveryData> records;
    for (const char* type : {"C172", "PA28", "C56X", "CL60", "A320", "B738", "B739", "B744", "A388", "F16", "EC35",
                             "EC45", "H145"})
        records.push_back({"ZZZ", type, fmt::format("ZZZ {} livery", type), "", 0, false});
    // The types match those of gf_fakeAircraftDatabase one for one, so every type in the fake
    // database finds a livery.
    buildLiveryTables(std::move(records));
}

HarnessLiveries::~HarnessLiveries() { lf_clearMatchingRecords(); }

std::unique_ptr<FakeTypeData> gf_fakeAircraftDatabase() {
    // std::less<> allows lookups by string_view without building a std::string.
    return std::make_unique<FakeTypeData>(std::map<std::string, std::pair<SizeCategory, double>, std::less<>>{
        {"C172", {SizeCategory::Light, 0.0030}},    {"PA28", {SizeCategory::Light, 0.0029}},
        {"C56X", {SizeCategory::Buzjets, 0.0047}},  {"CL60", {SizeCategory::Buzjets, 0.0053}},
        {"A320", {SizeCategory::Large, 0.0097}},    {"B738", {SizeCategory::Large, 0.0097}},
        {"B739", {SizeCategory::Large, 0.0097}},    {"EC45", {SizeCategory::Rotorcraft, 0.0060}},
        {"B744", {SizeCategory::Heavy, 0.0173}},    {"A388", {SizeCategory::Heavy, 0.0215}},
        {"F16", {SizeCategory::HighPerf, 0.0026}},  {"EC35", {SizeCategory::Rotorcraft, 0.0027}},
        {"H145", {SizeCategory::Rotorcraft, 0.0029}},
    });
}

namespace {

// The steady clock of the harness: 10 ms a tick.
int64_t lf_tickClock() { return static_cast<int64_t>(trafficTick.load()) * 100'000; }

}  // namespace

// The sim and liveries members are built before this body runs, so the fake simulator is already
// registered. The user aircraft sits 30000 ft up at the reference point, static ids restart at 0,
// and seed 1 makes the random draws repeat from run to run.
TrafficHarness::TrafficHarness(LatLon reference, double range) : types(gf_fakeAircraftDatabase()), input_(reference) {
    rangeNm.store(range);
    sim.user.latitude = reference.lat;
    sim.user.longitude = reference.lon;
    sim.user.altitude = 30000;
    sim.user.altAboveGround = 30000;
    userAircraft = sim.user;
    userOnGround.store(false);
    gf_setSteadyClock(&lf_tickClock);
    gf_setStaticIdCounter(0);
    gf_seedRandom(1);
    gf_clearTrafficAndParking();
    qnhReader.lastQnh.store(kStandardQnhHpa);
    gf_reserveTrafficVectors();
    trafficTick.store(0);
    simRequestFailed.store(false);
    simRunning.store(true);
    // Turns on the light, helicopter and high-performance categories, so that no type of the fake
    // database is filtered out.
    for (BoolOption* o : {&LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT}) o->value.store(true);
}

TrafficHarness::~TrafficHarness() {
    // Traffic is cleared in the body, before the members (sim, park, liveries) are destroyed, so
    // no record outlives the services it used.
    gf_clearTrafficAndParking();
    qnhReader.lastQnh.store(kStandardQnhHpa);
    trafficTick.store(0);
    gf_setSteadyClock(nullptr);
    // Only registrations added through addRegistration are erased.
    for (const std::string& r : registrations_) dbaseRegcodes.erase(r);
    userAircraft = {};
}

void TrafficHarness::addRegistration(const std::string& registration, const RegcodeRecord& record) {
    dbaseRegcodes[registration] = record;
    registrations_.push_back(registration);
}

void TrafficHarness::addTraffic(double offsetSeconds, std::string datagram) {
    // The multimap keeps datagrams with the same offset in the order they were added.
    traffic_.emplace(offsetSeconds, std::move(datagram));
}

uint32_t TrafficHarness::tick() const { return trafficTick.load(); }

void TrafficHarness::run(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
        const uint32_t now = tick();
        // Until the spawning code gives a newborn its phase: flying, or
        // taxiing on the ground.
        for (LiveAc& ac : liveTraffic.liveAircraft)
            if (ac.phase == LiveAcPhase::birth && ac.status == LiveAcStatus::adding2sim && !ac.path.empty())
                ac.setPhase(ac.path.front().airborne ? LiveAcPhase::flying : LiveAcPhase::taxi);
        // Without wallSeconds, tick 150 reads 1.5 s and receives every datagram due by then.
        const double wall = wallSeconds ? wallSeconds(now) : now * kSecondsPerTick;
        // Every datagram due by this wall time is delivered before the driver step, in offset
        // order; each is copied out and erased before it is handled.
        while (!traffic_.empty() && traffic_.begin()->first <= wall) {
            const std::string datagram = traffic_.begin()->second;
            traffic_.erase(traffic_.begin());
            if (datagram.starts_with('{'))
                qnhReader.onDatagram(datagram);
            else
                trafficReader.onDatagram(datagram);
        }
        if (paused) {
            // The main loop runs only the adding step while the simulation stands.
            gf_processAddingStack();
            sim.frame(now);
            trafficTick.fetch_add(1);  // the harness clock goes on
        } else {
            lf_handleAddingStack();
            // No simulator link answers the user aircraft's position request,
            // which flags a request error and asks the run to stop; the fake
            // simulator answers the rest, and the run goes on.
            simRequestFailed.store(false);
            stopRequested.store(false);
            sim.frame(now);
        }
        // Runs after the frame, so the checks see the simulator's answers to this tick's requests.
        checkInvariants();
        if (afterTick) afterTick();
    }
}

bool TrafficHarness::runUntilEmpty(uint32_t limitTicks) {
    // Emptiness is tested before each tick, so a limit of 0 returns false without looking.
    for (uint32_t i = 0; i < limitTicks; ++i) {
        if (traffic_.empty() && liveTraffic.liveAircraft.empty() && liveTraffic.staticAircraft.empty() &&
            sim.objects.empty() && sim.pendingAppearances.empty())
            return true;
        run(1);
    }
    return false;
}

// No aircraft waits for the simulator beyond the bound: a creation is
// answered (or, when the answer is later than the bound, withdrawn) and a
// removal reported (or, when the report is lost, taken as done) in time.
void TrafficHarness::checkSimAnswers(uint32_t pending) {
    const uint32_t now = tick();
    const auto note = [&](std::string text) {
        if (violations.size() < 20) violations.push_back(fmt::format("tick {}: {}", now, text));
    };
    // The fake simulator answers in its frame; the driver sees it on the next tick.
    constexpr uint32_t kSlackTicks = 2;
    // For example, an appearance delay of 3 ticks, below kSimAnswerTicks, gives 3 + 2 = 5 ticks.
    const uint32_t answerTicks =
        (sim.neverAnswerCreations ? kSimAnswerTicks : std::min(sim.appearDelayTicks, kSimAnswerTicks)) + kSlackTicks;
    const auto sentAt = [&](uint32_t key, uint32_t since) -> std::optional<uint32_t> {
        const auto it = sim.creationTickByKey.find(key);
        // A creation taken before the aircraft entered adding2sim belongs to an earlier life of
        // the key and is ignored.
        if (it == sim.creationTickByKey.end() || static_cast<int32_t>(it->second - since) < 0) return std::nullopt;
        return it->second;
    };
    std::set<uint32_t> adding;
    const auto check = [&](const SimAircraft& ac, bool appeared) {
        if (ac.status != LiveAcStatus::adding2sim) return;
        adding.insert(ac.id);
        // emplace keeps an existing entry, so since stays at the first tick in adding2sim, and
        // most only grows.
        Adding& a = addingSince_.emplace(ac.id, Adding{now, pending, std::nullopt}).first->second;
        a.most = std::max(a.most, pending);
        if (appeared && !a.appeared) a.appeared = now;
        const auto sent = sentAt(ac.id, a.since);
        // Three stages, each with its own bound: after the appearance, the activation steps plus
        // slack; after the creation was sent, answerTicks; before sending, live aircraft only,
        // pending creations times kCreationTicks plus 400.
        if (a.appeared) {
            if (now - *a.appeared > kActivationSteps + kSlackTicks)
                note(fmt::format("{} activating for {} ticks", ac.callsign, now - *a.appeared));
        } else if (sent) {
            if (now - *sent > answerTicks)
                note(fmt::format("{} waits {} ticks for the answer to its creation", ac.callsign, now - *sent));
        } else if (ac.isLive() && now - a.since > a.most * kCreationTicks + 400) {
            // (Static creations wait behind the live ones and each other.)
            note(fmt::format("{} in adding2sim for {} ticks", ac.callsign, now - a.since));
        }
    };
    // A live aircraft has appeared once it holds an object id; a static one once appearedObjects
    // holds an event with its id as key.
    for (const LiveAc& ac : liveTraffic.liveAircraft) check(ac, ac.objectId != 0);
    for (const StaticAc& ac : liveTraffic.staticAircraft) {
        const bool appeared = std::any_of(liveTraffic.appearedObjects.begin(), liveTraffic.appearedObjects.end(),
                                          [&](const SimObjectEvent& e) { return e.key == ac.id; });
        check(ac, appeared);
    }
    // Aircraft no longer in adding2sim lose their entry, so a later return to adding2sim starts
    // counting afresh.
    std::erase_if(addingSince_, [&](const auto& entry) { return !adding.count(entry.first); });

    // The report is due within the slack, plus kSimAnswerTicks when reports are lost and the
    // driver must give up on them.
    const uint32_t reportTicks = (sim.loseRemovalReports ? kSimAnswerTicks : 0) + kSlackTicks;
    const auto checkRemoval = [&](const SimAircraft& ac) {
        if (ac.status != LiveAcStatus::removingfromsim && ac.status != LiveAcStatus::liveryrespawn) return;
        const auto it = sim.removalTickByObject.find(ac.objectId);
        if (it != sim.removalTickByObject.end() && now - it->second > reportTicks)
            note(fmt::format("{} waits {} ticks for the report of its removal", ac.callsign, now - it->second));
    };
    for (const LiveAc& ac : liveTraffic.liveAircraft) checkRemoval(ac);
    for (const StaticAc& ac : liveTraffic.staticAircraft) checkRemoval(ac);
}

void TrafficHarness::checkInvariants() {
    const uint32_t now = tick();
    const auto note = [&](std::string text) {
        if (violations.size() < 20) violations.push_back(fmt::format("tick {}: {}", now, text));
    };
    const auto spaced = [&](const std::vector<uint32_t>& ticks, uint32_t gap, const char* what) {
        // The pair is checked only when its latest entry came from the frame just run, whose tick
        // is one before the current one, so each pair is checked once. Creations at 100 and 140
        // seen at tick 141 give "creations 40 ticks apart".
        if (ticks.size() < 2 || ticks.back() + 1 != now) return;
        const uint32_t apart = ticks[ticks.size() - 1] - ticks[ticks.size() - 2];
        if (apart < gap) note(fmt::format("{} {} ticks apart", what, apart));
    };
    spaced(sim.creationTicks, 50, "creations");
    spaced(sim.removalTicks, 10, "removals");

    // Creations ahead of a waiting aircraft: queued requests and spawned ids.
    const uint32_t pending =
        static_cast<uint32_t>(liveTraffic.pendingLiveCreations.size() + liveTraffic.spawnedIds.size());
    checkSimAnswers(pending);
    // recordObjects holds every record's object; removing holds the objects of records leaving the
    // simulator.
    std::set<uint32_t> recordObjects;
    std::set<uint32_t> removing;
    const auto going = [](const SimAircraft& ac) {
        return ac.status == LiveAcStatus::removingfromsim || ac.status == LiveAcStatus::liveryrespawn;
    };
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        if (ac.objectId) recordObjects.insert(ac.objectId);
        if (going(ac)) removing.insert(ac.objectId);
    }
    for (const StaticAc& ac : liveTraffic.staticAircraft) {
        if (ac.objectId) recordObjects.insert(ac.objectId);
        if (going(ac)) removing.insert(ac.objectId);
    }
    // Stands: a live aircraft parked on a stand is alone there, and an
    // occupied mark belongs to a live aircraft parked on that stand.
    std::map<uint32_t, std::string> parkedOn;
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        // The first parked aircraft found on a stand is kept, and each later one is reported with
        // it.
        if (ac.standId == 0 || ac.phase != LiveAcPhase::parked || ac.status == LiveAcStatus::removingfromsim) continue;
        const auto [it, first] = parkedOn.emplace(ac.standId, ac.callsign);
        if (!first) note(fmt::format("{} and {} parked on stand {}", it->second, ac.callsign, ac.standId));
    }
    // With no park airport registered there are no stands to check.
    if (auto* stands = gf_parkStands()) {
        for (const ParkStand& s : *stands)
            if (s.occupied && !parkedOn.count(s.id)) note(fmt::format("stand {} occupied by no parked aircraft", s.name));
    }

    // inFlight holds removals the driver has queued; announced holds objects with events the
    // worker has not taken yet.
    std::set<uint32_t> inFlight(liveTraffic.removalIds.begin(), liveTraffic.removalIds.end());
    std::set<uint32_t> announced;
    {
        std::lock_guard lock(simObjectEventMutex);
        for (const SimObjectEvent& e : simObjectEvents) announced.insert(e.objectId);
    }
    // Every simulator object must be claimed by a record, a queued removal, an unread event, a
    // pending appearance or an appeared object still activating.
    for (const auto& [id, o] : sim.objects) {
        if (recordObjects.count(id) || inFlight.count(id) || announced.count(id)) continue;
        const bool appearing = std::any_of(sim.pendingAppearances.begin(), sim.pendingAppearances.end(),
                                           [id = id](const auto& p) { return p.second.objectId == id; });
        const bool activating =
            std::any_of(liveTraffic.appearedObjects.begin(), liveTraffic.appearedObjects.end(),
                        [id = id](const SimObjectEvent& e) { return e.objectId == id; });
        if (!appearing && !activating) note(fmt::format("object {} ({}) claimed by no record", id, o.callsign));
    }
    // Every record's object must exist in the simulator unless its record is leaving or an event
    // about it is still unread.
    for (const uint32_t id : recordObjects) {
        if (sim.objects.count(id) || removing.count(id) || announced.count(id)) continue;
        note(fmt::format("record object {} not in the simulator", id));
    }
    // Tests that place aircraft on shared stands on purpose turn checkStands off.
    if (!checkStands) return;
    // One aircraft per stand: parked or placed aircraft that stay.
    std::map<uint32_t, std::vector<std::string>> onStand;
    // An aircraft stays when it is adding or active, holds a stand, and is not marked for removal
    // or erasure.
    const auto staying = [](const SimAircraft& ac) {
        return (ac.status == LiveAcStatus::adding2sim || ac.status == LiveAcStatus::active) && !ac.removeWhenActive &&
               !ac.eraseNow && !ac.eraseWithdrawn && ac.standId != 0;
    };
    for (const LiveAc& ac : liveTraffic.liveAircraft)
        if (staying(ac) && (ac.phase == LiveAcPhase::parked || ac.phase == LiveAcPhase::parking))
            onStand[ac.standId].push_back(ac.callsign);
    for (const StaticAc& ac : liveTraffic.staticAircraft)
        if (staying(ac)) onStand[ac.standId].push_back(ac.callsign);
    for (const auto& [stand, callsigns] : onStand)
        if (callsigns.size() > 1)
            note(fmt::format("stand {} holds {}", stand, fmt::join(callsigns, ", ")));
}

}  // namespace vorn::test
