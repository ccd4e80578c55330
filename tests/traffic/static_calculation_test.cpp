// The static parking of the park airport: the stands a search pass fills, the
// fresh calculation, the count of the static aircraft and the renewal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "airports/stand_service.h"
#include "core/panel/panel_state.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "simlink/sim_state.h"
#include "support/stands.h"
#include "support/traffic_input.h"
#include "traffic/conflicts.h"
#include "traffic/live_aircraft.h"
#include "traffic/static_calculation.h"
#include "traffic/static_stand_search.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using test::optionOf;
using test::StandBuilder;

constexpr LatLon kOrigin{47.0, 8.0};
// The callsign's field of a traffic datagram.
constexpr int kCallsignField = 9;
// Monday 5 January 1970, 00:01 UTC.
constexpr int64_t kMonday = 4 * 86400 + 60;

// Packs a weekday from 1 to 7 and a half hour from 0 to 47 into the slot value used by the search
// and by the static aircraft.
int64_t slot(int32_t weekday, int32_t halfHour) { return gf_packWeekdayAndHalfHour(weekday, halfHour); }

// Weekday 1 is the Monday of kMonday and weekday 7 its Sunday. setNow(1, 10) stores 345660 + 10 ×
// 1800 = 363660, which is a minute into half hour 10 and so away from its boundary.
void setNow(int32_t weekday, int32_t halfHour) {
    trafficTime.store(static_cast<double>(kMonday + (weekday - 1) * 86400 + halfHour * 1800));
}

// Gives the key HB- plus the callsign, airline SWR and type A320, with an optional coupled
// callsign for the cases with two callsigns.
StandOption option(const std::string& callsign, uint32_t weekday, std::initializer_list<int> halfHours, uint32_t id,
                   uint32_t kind = kRealOption, const std::string& coupled = "") {
    StandOption o = optionOf("HB-" + callsign, weekday, halfHours, id, kind);
    o.airline = "SWR";
    o.type = "A320";
    o.callsign = callsign;
    o.coupledCallsign = coupled;
    return o;
}

// A stand every 100 m northward.
ParkStand stand(const std::string& name, int index, std::initializer_list<StandOption> options = {}) {
    StandBuilder b(name, 20);
    b.at(kOrigin, index * 100.0, 0);
    for (const StandOption& o : options) b.option(o);
    return b;
}

class StaticCalculation : public testing::Test {
protected:
    // Random choice is off so a stand takes its first usable option. The professionalEdition flag
    // is on and the clock reads Monday half hour 10 before the service is installed and the
    // globals are reset.
    void SetUp() override {
        RANDOM.value.store(false);
        professionalEdition.store(true);
        setNow(1, 10);
        gf_setStandService(&service);
        lf_reset();
    }
    // Undoes SetUp in reverse and resets the globals again, so no test leaves static, live or
    // parked state for the next one.
    void TearDown() override {
        lf_reset();
        gf_setStandService(nullptr);
        professionalEdition.store(false);
        RANDOM.value.store(true);
    }
    // Empties every aircraft list, the parked live list, the live callsigns and the static parking
    // state. It turns WEEK, PARK_SOFT and PARK_FAKE off and helicopters on, and restores both fit
    // limits and a 100 % parking percentage.
    static void lf_reset() {
        liveTraffic.staticAircraft.clear();
        liveTraffic.liveAircraft.clear();
        parkedLiveList.clear();
        liveCallsigns.clear();
        staticParking = {};
        userOnGround.store(false);
        for (BoolOption* o : {&WEEK, &PARK_SOFT, &PARK_FAKE}) o->value.store(false);
        HELICOPTERS.value.store(true);
        MAX_FIT.value.store(MAX_FIT.defaultValue);
        MAX_PARK_SEL.value.store(MAX_PARK_SEL.defaultValue);
        CUSTOM_PARKING_PERCENTAGE.value.store(100);
    }
    // The service's static candidates, filled by the calculation and by the renewal; the trimming
    // test also overwrites them.
    std::vector<StaticCandidate>& candidates() { return *service.staticCandidates(); }
    // callsign1 of each candidate in list order, so the order counts in every comparison.
    std::vector<std::string> callsigns() {
        std::vector<std::string> out;
        for (const StaticCandidate& c : candidates()) out.push_back(c.callsign1);
        return out;
    }
    // standId is the 1-based position of the stand in the service, so the stands must be set
    // first. The callsign gets a trailing asterisk while the work callsign keeps the plain one,
    // and parkedAt is the packed slot of parking.
    StaticAc& addStatic(uint32_t standId, const std::string& callsign, int64_t parkedAt, const std::string& coupled = "") {
        AircraftData data;
        data.airline = "SWR";
        data.type = "A320";
        data.registration = "HB-" + callsign;
        data.callsign = callsign + "*";
        data.workCallsign = callsign;
        data.workCallsign2 = coupled;
        // 18 m in nautical miles, so a stand 15 m away lies under this aircraft's wing.
        data.halfWingspan = 18 / 1852.0;
        data.id = static_cast<uint32_t>(liveTraffic.staticAircraft.size() + 1);
        const ParkStand& s = (*service.stands())[standId - 1];
        StaticAc& ac = liveTraffic.staticAircraft.emplace_back(std::move(data), standId, s.position.lat, s.position.lon,
                                                               0.0, false);
        ac.status = LiveAcStatus::active;
        ac.objectId = 100 + ac.id;
        ac.parkedSlot = static_cast<uint64_t>(parkedAt);
        return ac;
    }
    AirportStandService service;
};

TEST_F(StaticCalculation, ASearchPassTakesTheOptionsOfItsSlot) {
    // offset is how many half hours before at the pass looks, and each candidate carries it as
    // halfHoursParked. From Monday 2, an offset of 5 gives 2 − 5 = −3, which wraps to 48 − 3 = 45
    // of weekday 7, so only SUN45 is found.
    const struct {
        const char* what;
        std::vector<ParkStand> stands;
        int64_t at;
        uint32_t offset;
        bool week;
        std::vector<std::string> found;
    } cases[] = {
        {"Monday 2 with offset 5 searches Sunday 45",
         {stand("A", 0, {option("SUN45", 7, {45}, 1)}), stand("B", 1, {option("MON2", 1, {2}, 1)})}, slot(1, 2), 5,
         false, {"SUN45"}},
        {"another weekday only with WEEK", {stand("A", 0, {option("TUE2", 2, {2}, 1)})}, slot(1, 2), 0, true, {"TUE2"}},
        {"not without", {stand("A", 0, {option("TUE2", 2, {2}, 1)})}, slot(1, 2), 0, false, {}},
        {"free options and the other kind are skipped",
         {stand("A", 0, {option("FREE", 1, {2}, 0), option("SOFT", 1, {2}, 2, kSoftOption), option("REAL", 1, {2}, 3)})},
         slot(1, 2), 0, false, {"REAL"}},
        {"the first usable option of a stand, one candidate a stand",
         {stand("A", 0, {option("ONE", 1, {2}, 4), option("TWO", 1, {2}, 5)})}, slot(1, 2), 0, false, {"ONE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands(c.stands);
        WEEK.value.store(c.week);
        std::vector<StaticCandidate> out;
        // Appends to out rather than replacing it, and takes real options only.
        lf_searchStands(c.at, kRealOptionsOnly, c.offset, out);
        std::vector<std::string> found;
        for (const auto& o : out) found.push_back(o.callsign1);
        EXPECT_EQ(found, c.found);
        for (const auto& o : out) EXPECT_EQ(o.halfHoursParked, c.offset);
    }
}

TEST_F(StaticCalculation, AStandNextToAStaticAircraftOrAMarkedStandGetsNoCandidate) {
    // A and B name each other as neighbours and B sits 15 m from A; C stands 200 m out with no
    // neighbour.
    ParkStand a = stand("A", 0, {option("AAA1", 1, {2}, 1)});
    ParkStand b = stand("B", 0, {option("BBB1", 1, {2}, 1)});
    b.position = StandBuilder("", 0).at(kOrigin, 15, 0).build().position;  // within the static aircraft's half span
    ParkStand c = stand("C", 2, {option("CCC1", 1, {2}, 1)});
    a.adjacent = {2};
    b.adjacent = {1};
    service.setStands({a, b, c});
    // The static aircraft stands on B, id 2, parked one half hour earlier at Monday 1.
    addStatic(2, "OLD1", slot(1, 1));
    std::vector<StaticCandidate> out;
    lf_searchStands(slot(1, 2), kRealOptionsOnly, 0, out);
    ASSERT_EQ(out.size(), 2u) << "A's neighbour holds a static aircraft whose wings reach it";
    EXPECT_EQ(out[0].callsign1, "BBB1");

    // The search leaves marked and blocked flags on the stands, and these last until cleared, so
    // each new scenario clears them along with the static aircraft.
    liveTraffic.staticAircraft.clear();
    for (ParkStand& s : *service.stands()) s.marked = s.blocked = false;
    out.clear();
    lf_searchStands(slot(1, 2), kRealOptionsOnly, 0, out);
    EXPECT_EQ(out.size(), 2u) << "A marked blocks B";
    for (ParkStand& s : *service.stands()) s.marked = s.blocked = false;
    (*service.stands())[0].options[0].slots = test::halfHoursOf({1});
    // The two passes below share out, so the expected list is their joint result. A's option now
    // lies only in half hour 1, the second pass's slot, where A is already blocked.
    out.clear();
    lf_searchStands(slot(1, 2), kRealOptionsOnly, 0, out);  // B marked now, A blocked for the later pass
    lf_searchStands(slot(1, 2), kRealOptionsOnly, 1, out);
    std::vector<std::string> found;
    for (const auto& o : out) found.push_back(o.callsign1);
    EXPECT_EQ(found, (std::vector<std::string>{"BBB1", "CCC1"}));
}

TEST_F(StaticCalculation, OnlyTheFirstActiveStaticAircraftOfANeighbourReachesTheStand) {
    const struct {
        const char* what;
        std::vector<LiveAcStatus> onB;  // the static records on B, in order
        bool aGetsOne;
    } cases[] = {
        {"one being removed, then one standing", {LiveAcStatus::removingfromsim, LiveAcStatus::active}, false},
        {"only one being removed", {LiveAcStatus::removingfromsim}, true},
        {"none", {}, true},
    };
    // Records go onto B in the listed order: a record being removed does not block A by itself,
    // but an active one after it still does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParkStand a = stand("A", 0, {option("AAA1", 1, {2}, 1)});
        ParkStand b = stand("B", 0);
        b.position = StandBuilder("", 0).at(kOrigin, 15, 0).build().position;  // within a static aircraft's half span
        a.adjacent = {2};
        b.adjacent = {1};
        service.setStands({a, b});
        liveTraffic.staticAircraft.clear();
        for (const LiveAcStatus status : c.onB) addStatic(2, "ONB", slot(1, 1)).status = status;
        std::vector<StaticCandidate> out;
        lf_searchStands(slot(1, 2), kRealOptionsOnly, 0, out);
        EXPECT_EQ(out.size(), c.aGetsOne ? 1u : 0u);
    }
}

TEST_F(StaticCalculation, WithRandomOffAStandTakesItsFirstUsableOptionWhoseAircraftIsFree) {
    const struct {
        // OTHER lies at half hour 11 and is never usable at 10, so the pick runs through SWR1,
        // SWR2 and SWR3 in option order; SWR2_ is the ghost form of SWR2 and counts as airborne.
        const char* what;
        std::unordered_set<std::string> live;
        std::vector<std::string> found;
    } cases[] = {
        {"the first one free", {}, {"SWR1"}},
        {"the first one airborne", {"SWR1"}, {"SWR2"}},
        {"the first two airborne", {"SWR1", "SWR2_"}, {"SWR3"}},
        {"all airborne", {"SWR1", "SWR2", "SWR3"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands({stand("A", 0,
                                 {option("SWR1", 1, {10}, 1), option("OTHER", 1, {11}, 2), option("SWR2", 1, {10}, 3),
                                  option("SWR3", 1, {10}, 4)})});
        liveCallsigns = c.live;
        std::vector<StaticCandidate> out;
        lf_searchStands(slot(1, 10), kRealOptionsOnly, 0, out);
        std::vector<std::string> found;
        for (const auto& o : out) found.push_back(o.callsign1);
        EXPECT_EQ(found, c.found);
        std::vector<uint32_t> ids;
        for (const StandOption& o : (*service.stands())[0].options) ids.push_back(o.optionId);
        EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4})) << "no option is freed";
    }
}

TEST_F(StaticCalculation, AnOptionWhoseAircraftIsElsewhereIsSkippedAndKeepsItsId) {
    const struct {
        const char* what;
        std::string live;   // a live callsign
        std::string parked; // a parked live aircraft's callsign
        bool staticWithEmptyCallsign;
        bool skipped;
    } cases[] = {
        {"airborne under the ghost form", "SWR12_", "", false, true},
        {"airborne", "SWR12", "", false, true},
        {"parked live", "", "SWR12", false, true},
        {"an empty callsign matches nothing", "", "", true, false},
        {"nobody", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands({stand("A", 0, {option("SWR12", 1, {10}, 7)}), stand("B", 1)});
        // The set always holds one entry, an empty one when the case names no live callsign, and
        // the nobody case shows that this entry matches nothing.
        liveCallsigns = {c.live};
        parkedLiveList.clear();
        if (!c.parked.empty()) parkedLiveList.push_back({c.parked, 0, 9, 10});
        liveTraffic.staticAircraft.clear();
        // With an empty callsign the work callsign is empty, and the registration is cleared as
        // well; such an aircraft must not match SWR12.
        if (c.staticWithEmptyCallsign) addStatic(2, "", slot(1, 9)).registration.clear();
        std::vector<StaticCandidate> out;
        lf_searchStands(slot(1, 10), kRealOptionsOnly, 0, out);
        EXPECT_EQ(out.empty(), c.skipped);
        EXPECT_EQ((*service.stands())[0].options[0].optionId, 7u) << "the statistics stay";
    }
}

TEST_F(StaticCalculation, AFlightWithTwoCallsignsStaysIntoTheNextHalfHourAsItsOptionsSay) {
    const struct {
        // selector is the flag for staying into the next half hour. A lone callsign always stays.
        // With a coupled one, the stand needs an option for the next half hour: at 47 that is half
        // hour 0 of the next weekday, and after weekday 7 comes weekday 1. That option may belong
        // to another flight, as SWR3's does.
        const char* what;
        std::vector<StandOption> options;
        int64_t at;
        bool staysNext;
    } cases[] = {
        {"one callsign stays", {option("SWR1", 1, {47}, 1)}, slot(1, 47), true},
        {"two callsigns, same day: its next half hour", {option("SWR1", 1, {20, 21}, 1, kRealOption, "SWR2")}, slot(1, 20),
         true},
        {"two callsigns, gone next half hour", {option("SWR1", 1, {20}, 1, kRealOption, "SWR2")}, slot(1, 20), false},
        {"at 47: an option of the next day at 0",
         {option("SWR1", 1, {47}, 1, kRealOption, "SWR2"), option("SWR3", 2, {0}, 2)}, slot(1, 47), true},
        {"at 47: none next day", {option("SWR1", 1, {47}, 1, kRealOption, "SWR2"), option("SWR3", 2, {1}, 2)},
         slot(1, 47), false},
        {"Sunday 47 to Monday 0", {option("SWR1", 7, {47}, 1, kRealOption, "SWR2"), option("SWR3", 1, {0}, 2)},
         slot(7, 47), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParkStand s = stand("A", 0);
        s.options = c.options;
        service.setStands({s});
        std::vector<StaticCandidate> out;
        lf_searchStands(c.at, kRealOptionsOnly, 0, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].selector, c.staysNext);
    }
}

// Stands 1..n with an option each: stand k's aircraft stood there k - 1 half
// hours before Monday 10 (all at Monday 10 when asked).
std::vector<ParkStand> lf_filledStands(int n, uint32_t kind = kRealOption, bool sameHalfHour = false) {
    std::vector<ParkStand> stands;
    for (int k = 1; k <= n; ++k) {
        StandOption o = option("F" + std::to_string(k), 1, {}, 1, kind);
        // Stand k gets option F<k> at half hour 10 − (k − 1), so F1 is at 10, F3 at 8 and F10 at
        // 1; the shift stays nonnegative up to n = 11.
        o.slots = uint64_t{1} << (sameHalfHour ? 10 : 10 - (k - 1));
        stands.push_back(stand("S" + std::to_string(k), k, {o}));
    }
    return stands;
}

TEST_F(StaticCalculation, AFreshCalculationTakesTheWantedNumberAndPlacesTheBestFitFirst) {
    // percent of the stands is wanted, so 20 % of 10 gives 2. The list ends with the best fit, the
    // one at the asked half hour. maxFit 0 admits offset 0 only, so of ten stands just F1
    // qualifies. With sameHalfHour all ten fit at offset 0 and exactly two are taken, in stand
    // order.
    const struct {
        const char* what;
        int stands;
        int percent;
        int32_t maxFit;
        uint32_t kind;
        bool sameHalfHour;
        bool parkSoft;
        std::vector<std::string> candidates;  // last is placed first
    } cases[] = {
        {"all wanted, best fit last", 3, 100, 47, kRealOption, false, false, {"F3", "F2", "F1"}},
        {"the wanted number of the closest fits", 10, 20, 47, kRealOption, false, false, {"F2", "F1"}},
        {"exactly wanted of a level that yields more", 10, 20, 47, kRealOption, true, false, {"F1", "F2"}},
        {"Max fit 0: only the current half hour", 10, 100, 0, kRealOption, false, false, {"F1"}},
        {"soft options not without PARK_SOFT", 3, 100, 47, kSoftOption, false, false, {}},
        {"soft options with PARK_SOFT", 3, 100, 47, kSoftOption, false, true, {"F3", "F2", "F1"}},
        {"0 %: nothing", 10, 0, 47, kRealOption, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands(lf_filledStands(c.stands, c.kind, c.sameHalfHour));
        CUSTOM_PARKING_PERCENTAGE.value.store(c.percent);
        MAX_FIT.value.store(c.maxFit);
        PARK_SOFT.value.store(c.parkSoft);
        // Runs at the SetUp time, Monday half hour 10.
        gf_calcStaticParking();
        EXPECT_EQ(callsigns(), c.candidates);
    }
}

TEST_F(StaticCalculation, TheUsersStandsStayFreeAndTheOccupiedMarkStays) {
    // The user stands on the ground at stand 0's position, stand 2 is held by a live aircraft, and
    // stand 1 is marked beforehand.
    service.setStands(lf_filledStands(3));
    (*service.stands())[2].occupied = true;
    (*service.stands())[1].marked = true;
    userOnGround.store(true);
    userAircraft.latitude = (*service.stands())[0].position.lat;
    userAircraft.longitude = (*service.stands())[0].position.lon;
    gf_calcStaticParking();
    // The user's stand is excluded and stand 2 keeps its occupied flag, yet stand 1 still gets a
    // candidate despite its earlier mark.
    EXPECT_TRUE((*service.stands())[0].excluded);
    EXPECT_TRUE((*service.stands())[2].occupied);
    EXPECT_EQ(callsigns(), (std::vector<std::string>{"F2"})) << "the user's stand and the live aircraft's stay free";
    userOnGround.store(false);
}

TEST_F(StaticCalculation, TheMeanParkedHoursCountAcrossSundayToMonday) {
    service.setStands(lf_filledStands(2));
    // Starting from -1 shows that counting writes the mean even when nothing is parked, as 0.
    mainWindow.staticHours.store(-1.0F);
    EXPECT_EQ(gf_countStaticParked(true), 0);
    EXPECT_EQ(mainWindow.staticHours.load(), 0.0F);
    // At Monday 0, the static aircraft parked at Sunday 47 has stood one half hour across the
    // week's wrap. The one being removed is left out, so the active and the adding aircraft count
    // 2.
    setNow(1, 0);
    addStatic(1, "A1", slot(7, 47));
    addStatic(2, "A2", slot(7, 45)).status = LiveAcStatus::removingfromsim;
    addStatic(2, "A3", slot(7, 40)).status = LiveAcStatus::adding2sim;
    EXPECT_EQ(gf_countStaticParked(true), 2);
    EXPECT_FLOAT_EQ(mainWindow.staticHours.load(), 4.0F / 4.0F + 0.5F);  // (1 + 3) / (2 * 2) + 0.5
}

TEST_F(StaticCalculation, TheRenewalKeepsReplacesAndRemoves) {
    // At Monday 10, KEEP was parked at Monday 8 and its option covers 8 to 10, while GONE's option
    // covers only Sunday 4 and 5. TURN, coupled with TURN2, has no option at 11, and NEW has an
    // option at 10 but no aircraft. Stand ids run 1 to 4 in this order.
    setNow(1, 10);
    std::vector<ParkStand> stands = {
        stand("KEEP", 1, {option("KEEP", 1, {8, 9, 10}, 3)}),
        stand("GONE", 2, {option("GONE", 7, {4, 5}, 4)}),
        stand("TURN", 4, {option("TURN", 1, {9, 10}, 6, kRealOption, "TURN2")}),
        stand("NEW", 5, {option("NEW", 1, {10}, 8)}),
    };
    service.setStands(stands);
    CUSTOM_PARKING_PERCENTAGE.value.store(100);
    addStatic(1, "KEEP", slot(1, 8));
    addStatic(2, "GONE", slot(7, 4));
    addStatic(3, "TURN", slot(1, 9), "TURN2");
    gf_adjustParking();
    // Finds a static aircraft by its callsign plus the asterisk that addStatic gives, and answers
    // buffer when none matches.
    const auto status = [](const std::string& callsign) {
        for (const StaticAc& ac : liveTraffic.staticAircraft)
            if (ac.callsign == callsign + "*") return ac.status;
        return LiveAcStatus::buffer;
    };
    EXPECT_EQ(status("KEEP"), LiveAcStatus::active);
    EXPECT_EQ(status("GONE"), LiveAcStatus::removingfromsim);
    EXPECT_EQ(status("TURN"), LiveAcStatus::removingfromsim) << "gone in the next half hour: replaced";
    // Sorted because the order of the new candidates is not checked; TURN comes back as a fresh
    // candidate after its removal.
    std::vector<std::string> added = callsigns();
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"NEW", "TURN"}));
    for (const ParkStand& s : *service.stands()) EXPECT_NE(s.options.front().optionId, 0u) << s.name;
    EXPECT_EQ((*service.stands())[3].options.front().optionId, 8u) << "no renumbering";
}

TEST_F(StaticCalculation, AStandHeldByALiveAircraftIsNotOfferedAfterARenewal) {
    // Stand 1 is occupied and a live aircraft is listed as parked; the renewal must keep the flag
    // and put no candidate on stand id 1.
    service.setStands(lf_filledStands(3));
    (*service.stands())[0].occupied = true;
    parkedLiveList.push_back({"LIVE1", 0, 1, 10});
    gf_adjustParking();
    EXPECT_TRUE((*service.stands())[0].occupied);
    for (const StaticCandidate& c : candidates()) EXPECT_NE(c.standId, 1u);
}

TEST_F(StaticCalculation, TheRenewalSkipsTheOptionOfACallsignTheTrafficReaderSawAndKeepsItsId) {
    const struct {
        const char* what;
        const char* callsign;  // of the datagram
        bool recording;        // the reader records callsigns when it comes in
        bool skipped;
    } cases[] = {
        {"seen since the record started", "SWR12", true, true},
        {"seen under the ghost form", "SWR12_", true, true},
        {"seen before the record started", "SWR12", false, false},
        {"another callsign", "DLH5", true, false},
    };
    test::TrafficInputScope input;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands({stand("A", 0, {option("SWR12", 1, {10}, 7)}), stand("B", 1)});
        // Called at the start of every case and again after the loop, so a datagram from one case
        // does not count in the next.
        trafficReader.takeSeenCallsigns();
        const std::string datagram = test::datagramWith({{kCallsignField, c.callsign}});
        // With recording set the datagram comes after gf_collectCallsigns, otherwise before it.
        // Only a datagram after it, in plain or ghost form, makes the renewal skip SWR12's option.
        if (!c.recording) trafficReader.onDatagram(datagram);
        gf_collectCallsigns();
        if (c.recording) trafficReader.onDatagram(datagram);
        setNow(1, 10);  // the datagram's time set the traffic's clock
        gf_adjustParking();
        EXPECT_EQ(callsigns().empty(), c.skipped);
        EXPECT_EQ((*service.stands())[0].options[0].optionId, 7u) << "the statistics stay";
    }
    trafficReader.takeSeenCallsigns();
}

TEST_F(StaticCalculation, TrimmingDropsCandidatesThenKeptAircraftThenLiveParkedOnes) {
    service.setStands(lf_filledStands(3));
    // Six in all: two candidates, two kept aircraft and two live parked ones.
    candidates() = {StaticCandidate{1, 0, "SWR", "A320", "C1", "", ""}, StaticCandidate{2, 0, "SWR", "A320", "C2", "", ""}};
    const auto kept = [](const char* callsign, const char* callsign1) {
        KeptStaticAc k;
        k.callsign = callsign;
        k.callsign1 = callsign1;
        return k;
    };
    staticParking.kept = {kept("K1*", "K1"), kept("K2*", "K2")};
    parkedLiveList = {{"L1", 0, 3, 10}, {"L2", 0, 4, 10}};
    // Trimming to 4 drops both candidates first and leaves the kept ones. Trimming to 1 then moves
    // both kept aircraft to removals, K2* first, and drops L2, which leaves L1 as the one.
    lf_trimToWanted(4);
    EXPECT_TRUE(candidates().empty());
    ASSERT_EQ(staticParking.kept.size(), 2u);
    lf_trimToWanted(1);
    EXPECT_TRUE(staticParking.kept.empty());
    ASSERT_EQ(staticParking.removals.size(), 2u);
    EXPECT_EQ(staticParking.removals[0].callsign, "K2*");
    EXPECT_EQ(parkedLiveList.size(), 1u);
    EXPECT_EQ(parkedLiveList[0].callsign, "L1");
}

}  // namespace
}  // namespace vorn
