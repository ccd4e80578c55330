#pragma once
// The deterministic life-cycle harness of live traffic: no threads, no
// sleeping. The clock is the driver's tick; a fake simulator works at the
// simulator link's queues; a fake park airport has six stands; the aircraft
// database and the livery matching are fakes; traffic comes in through the
// Traffic Reader's datagram handler, a QNH datagram through the QNH Reader's.
// Invariants are checked after every tick.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/aircraft_database.h"
#include "airports/park_stands.h"
#include "simlink/sim_queues.h"
#include "support/stands.h"
#include "support/traffic_input.h"
#include "traffic/sim_requests.h"

namespace vorn::test {

struct FakeObject {
    uint32_t key = 0;
    std::string callsign;
    std::string title;
    double lat = 0, lon = 0, altitude = 0;
    bool onGround = false;
};

// The simulator behind the SimClient thread's queues: takes what the worker
// queued, keeps objects, and reports back as SimObjectEvents.
class FakeSimulator final : public SimRequests {
public:
    FakeSimulator();
    ~FakeSimulator() override;

    // One simulator frame (after each tick).
    void frame(uint32_t tick);

    // SimRequests.
    bool requestAcInRange(uint32_t radiusMeters) override;
    bool requestStaticCg(uint32_t objectId) override;
    bool allLightsToggle(uint32_t objectId) override;
    bool setFlightPlan(uint32_t objectId, const std::string& path) override;
    UserAircraftData requestUserAcPosition() override;
    bool setSpoilersThrottles(uint32_t objectId, double spoilerPercent, double throttlePercent) override;

    // Fault switches.
    std::set<std::string> refusedTitles;
    // Appearances are reported this many ticks after the creation.
    uint32_t appearDelayTicks = 0;
    // Creations are taken and never answered: no object, no report.
    bool neverAnswerCreations = false;
    bool loseRemovalReports = false;
    double parkElevationFt = 0.0;
    // What the user-position request gives.
    UserAircraftData user;

    std::map<uint32_t, FakeObject> objects;
    std::vector<ClientEventRequest> clientEvents;
    std::vector<std::pair<uint32_t, uint32_t>> toggles;  // (tick, object)
    struct LeverSet {
        uint32_t tick, objectId;
        double spoilerPercent, throttlePercent;
    };
    std::vector<LeverSet> leverSets;
    // Ticks of the client events, one for each entry of clientEvents.
    std::vector<uint32_t> clientEventTicks;
    std::vector<uint32_t> creationTicks, removalTicks;
    // The tick of the latest creation taken for a key, and of the removal of an object.
    std::map<uint32_t, uint32_t> creationTickByKey, removalTickByObject;
    std::vector<CreateAcRequest> creations;
    uint32_t inRangeRequests = 0;
    uint32_t positionSets = 0;
    // Appearance events not yet handed to the worker: (due tick, event).
    std::vector<std::pair<uint32_t, SimObjectEvent>> pendingAppearances;

private:
    uint32_t nextObjectId_ = 100;
    uint32_t tick_ = 0;
};

// The park airport under the harness, as the tests set it up: its stands,
// the static-parking candidates, the user's reserved stand and the most
// parked aircraft. Either the fake below or the airports side's own service
// with a park file loaded the way the program loads it.
class HarnessParkAirport {
public:
    virtual ~HarnessParkAirport() = default;
    virtual std::vector<ParkStand>* stands() = 0;
    virtual std::vector<StaticCandidate>& candidates() = 0;
    virtual void setReserved(std::string stand) = 0;
    // Below 1 the limit is off.
    virtual void setMaxParked(int32_t most) = 0;
};

enum class ParkKind { fake, airports };
// "Fake" or "Airports", for the names of parameterised tests.
std::string gf_parkKindName(const testing::TestParamInfo<ParkKind>& info);
inline void PrintTo(ParkKind kind, std::ostream* out) { *out << (kind == ParkKind::airports ? "airports" : "fake"); }

class FakeParkAirport final : public StandService, public HarnessParkAirport {
public:
    // Six stands around the position, at the elevation.
    FakeParkAirport(LatLon position, double elevationFt);
    ~FakeParkAirport() override;
    std::vector<ParkStand>* stands() override { return &stands_; }
    std::vector<StaticCandidate>* staticCandidates() override { return &candidates_; }
    std::string reservedStand() override { return reserved_; }
    int32_t maxParkedAircraft() override { return maxParked_; }

    std::vector<StaticCandidate>& candidates() override { return candidates_; }
    void setReserved(std::string stand) override { reserved_ = std::move(stand); }
    void setMaxParked(int32_t most) override { maxParked_ = most; }

    std::string code = "TEST";
    std::string iata = "TST";

private:
    std::vector<ParkStand> stands_;
    std::vector<StaticCandidate> candidates_;
    std::string reserved_;
    int32_t maxParked_ = 0;
};

// The airports side's park airport with the fake's six stands
// (gf_standRow(position, 6, "A")): its park file is written in a program
// folder of its own and loaded through the park-airport check, as the program
// loads it. The static parking percentage is 0, so that no static aircraft
// are placed unless a test asks for them.
std::unique_ptr<HarnessParkAirport> gf_airportsParkAirport(LatLon position, double elevationFt);
// The one or the other.
std::unique_ptr<HarnessParkAirport> gf_makeParkAirport(ParkKind kind, LatLon position, double elevationFt);

// The livery tables for the harness, built in memory: one "ZZZ <type> livery"
// for each type of the fake database, so that the program's own matching
// gives every aircraft a title (at MATCHING_DEPTH 4). The matching's records
// start and end empty.
class HarnessLiveries {
public:
    HarnessLiveries();
    ~HarnessLiveries();
    HarnessLiveries(const HarnessLiveries&) = delete;
    HarnessLiveries& operator=(const HarnessLiveries&) = delete;
};

// A few types in each size category.
std::unique_ptr<FakeTypeData> gf_fakeAircraftDatabase();

class TrafficHarness {
public:
    explicit TrafficHarness(LatLon reference, double rangeNm = 40.0);
    ~TrafficHarness();

    // Script entries (seconds from the start, datagram) fed at their tick; a
    // datagram that begins with "{" is a QNH datagram.
    void addTraffic(double offsetSeconds, std::string datagram);
    // The wall time (s) at which a tick runs, which decides the datagrams it
    // finds waiting: 10 ms a tick unless a test makes the loop slow or bursty
    // (wakes missed under load, while the reports keep their own pace).
    std::function<double(uint32_t tick)> wallSeconds;
    // Runs ticks; each delivers the due datagrams, runs one driver tick (or,
    // with the simulation paused, only the adding step), one simulator frame
    // and the invariant checks.
    void run(uint32_t ticks);
    // Called after every tick (after the invariant checks).
    std::function<void()> afterTick;
    // Runs until no datagram is left and no record and no object remain, or
    // the limit is reached; true when all is gone.
    bool runUntilEmpty(uint32_t limitTicks);
    uint32_t tick() const;
    bool trafficLeft() const { return !traffic_.empty(); }
    // A record of the registration database until the harness ends.
    void addRegistration(const std::string& registration, const RegcodeRecord& record);
    // Stands that hold more than one aircraft at some tick (checked after each).
    bool checkStands = true;

    bool paused = false;
    FakeSimulator sim;
    HarnessLiveries liveries;
    std::unique_ptr<FakeTypeData> types;
    std::unique_ptr<HarnessParkAirport> park;
    std::vector<std::string> violations;

private:
    void checkInvariants();
    TrafficInputScope input_;
    std::multimap<double, std::string> traffic_;
    void checkSimAnswers(uint32_t pendingCreations);
    struct Adding {
        uint32_t since = 0;          // the tick it entered adding2sim
        uint32_t most = 0;           // most creations ahead of it since
        std::optional<uint32_t> appeared;  // the tick its object appeared
    };
    std::map<uint32_t, Adding> addingSince_;
    std::vector<std::string> registrations_;
};

}  // namespace vorn::test
