// The stand searches for live aircraft: the nearest stand, a free stand near
// a position, a stand chosen by the statistics and the coupled callsign.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "airports/learned_park_file.h"
#include "airports/learned_park_save.h"
#include "airports/nearest_stand.h"
#include "airports/stand_service.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "support/stands.h"

namespace vorn {
namespace {

using test::optionOf;
using test::StandBuilder;

constexpr LatLon kOrigin{47.0, 8.0};
constexpr double kMetre = kNauticalMilesPerMeter;

int64_t slot(int32_t weekday, int32_t halfHour) { return gf_packWeekdayAndHalfHour(weekday, halfHour); }

LatLon north(double metres) { return StandBuilder("", 0).at(kOrigin, metres, 0).build().position; }

AircraftData aircraft(double halfSpanMetres, SizeCategory category = SizeCategory::Large,
                      const std::string& callsign = "SWR12") {
    AircraftData ac;
    ac.airline = "SWR";
    ac.type = "A320";
    ac.callsign = callsign;
    ac.halfWingspan = halfSpanMetres * kMetre;
    ac.sizeCategory = static_cast<uint32_t>(category);
    return ac;
}

StandOption option(const std::string& callsign, const std::string& coupled, uint32_t weekday,
                   std::initializer_list<int> halfHours, uint32_t id = 1) {
    StandOption o = optionOf(callsign, weekday, halfHours, id);
    o.airline = "SWR";
    o.type = "A320";
    o.callsign = callsign;
    o.coupledCallsign = coupled;
    return o;
}

class StandSearch : public testing::Test {
protected:
    void SetUp() override {
        RANDOM.value.store(false);
        standLearnedUpdates.store(0);
        gf_setStandService(&service);
    }
    void TearDown() override {
        gf_setStandService(nullptr);
        RANDOM.value.store(true);
    }
    std::string nameOf(const ParkStand* stand) { return stand ? stand->name : "none"; }
    AirportStandService service;
};

TEST_F(StandSearch, TheNearestStandIsTheFirstOfTheClosestWithin55MetresAndFollowsAReload) {
    service.setStands({StandBuilder("A", 20).at(kOrigin, 10, 0), StandBuilder("B", 20).at(kOrigin, -10, 0),
                       StandBuilder("C", 20).at(kOrigin, 5, 0).build()});
    EXPECT_EQ(gf_nearestStand(kOrigin.lat, kOrigin.lon), "C");
    service.setStands({StandBuilder("A", 20).at(kOrigin, 10, 0), StandBuilder("B", 20).at(kOrigin, -10, 0)});
    EXPECT_EQ(gf_nearestStand(kOrigin.lat, kOrigin.lon), "A") << "equal distances: the first; no answer of before";
    EXPECT_EQ(service.nearestStand(north(66)), "") << "56 m from A is out of reach";
    EXPECT_EQ(gf_nearestStandName(north(66)), "") << "asked again: the kept answer";
    EXPECT_EQ(service.nearestStand(north(60)), "A");
    service.clearStands();
    EXPECT_EQ(gf_nearestStand(kOrigin.lat, kOrigin.lon), "");
    EXPECT_EQ(gf_standPlaces(), nullptr);
}

TEST_F(StandSearch, AFreeStandNearAPositionFitsTheAircraft) {
    struct Stand {
        const char* name;
        double radius, north, east;
        bool heli = false, occupied = false;
        const char* knows = nullptr;  // a callsign of its option
    };
    const struct {
        const char* what;
        std::vector<Stand> stands;
        AircraftData ac;
        double searchNm;
        bool optionSearch;
        const char* found;
        double radiusAfter;  // of the found stand, metres
    } cases[] = {
        {"too small but close: grows to the aircraft less 1 m", {{"S18", 18, 10, 0}}, aircraft(20), 55 * kMetre, false,
         "S18", 19},
        {"too small at 30 m: not taken", {{"S18", 18, 30, 0}}, aircraft(20), 55 * kMetre, false, "none", 0},
        {"equal distances: the first", {{"E1", 20, 10, 0}, {"E2", 20, -10, 0}}, aircraft(15), 55 * kMetre, false, "E1", 20},
        {"an occupied stand is never given twice",
         {{"O", 20, 5, 0, false, true}, {"F", 20, 15, 0}},
         aircraft(15),
         55 * kMetre,
         false,
         "F",
         20},
        {"a helipad nearest to a jet gives none", {{"H", 20, 5, 0, true}, {"G", 20, 15, 0}}, aircraft(15), 55 * kMetre,
         false, "none", 0},
        {"a rotorcraft only on a helipad",
         {{"G", 20, 5, 0}, {"H", 20, 15, 0, true}},
         aircraft(6, SizeCategory::Rotorcraft),
         55 * kMetre,
         false,
         "none",
         0},
        {"a rotorcraft on the nearest helipad",
         {{"H", 20, 5, 0, true}},
         aircraft(6, SizeCategory::Rotorcraft),
         55 * kMetre,
         false,
         "H",
         20},
        {"the option search finds a stand 80 m away by callsign",
         {{"N", 20, 30, 0}, {"K", 20, -80, 0, false, false, "SWR12"}},
         aircraft(15),
         20 * kMetre,
         true,
         "K",
         20},
        {"no option search: none", {{"K", 20, -80, 0, false, false, "SWR12"}}, aircraft(15), 20 * kMetre, false, "none", 0},
        {"a stand in reach ends the option search",
         {{"K", 20, -80, 0, false, false, "SWR12"}, {"N", 20, 15, 0}},
         aircraft(15),
         20 * kMetre,
         true,
         "N",
         20},
        {"the option search needs a callsign",
         {{"K", 20, -80, 0, false, false, "SWR12"}},
         aircraft(15, SizeCategory::Large, ""),
         20 * kMetre,
         true,
         "none",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ParkStand> stands;
        for (const Stand& s : c.stands) {
            ParkStand stand = StandBuilder(s.name, s.radius).at(kOrigin, s.north, s.east);
            stand.heli = s.heli;
            stand.occupied = s.occupied;
            if (s.knows) stand.options.push_back(option(s.knows, "", 1, {1}));
            stands.push_back(std::move(stand));
        }
        service.setStands(std::move(stands));
        standLearnedUpdates.store(0);
        const ParkStand* found = gf_findStandNear(kOrigin, c.ac, c.searchNm, c.optionSearch);
        ASSERT_EQ(nameOf(found), c.found);
        if (!found) continue;
        EXPECT_NEAR(found->radiusNm / kMetre, c.radiusAfter, 1e-6);
        EXPECT_EQ(found->radiusChanged, c.radiusAfter == 19);
        EXPECT_EQ(standLearnedUpdates.load(), c.radiusAfter == 19 ? 1u : 0u);
    }
}

TEST_F(StandSearch, ChosenStandsFollowTheKindOfAircraftAndTheFreeHalfHours) {
    const auto gate = [](const char* name, double radius) { return StandBuilder(name, radius).at(kOrigin, 0, 0); };
    const auto ramp = [&](const char* name, double radius) { return gate(name, radius).flag(&ParkStand::ramp); };
    StandOption mondayFive = option("DLH4", "", 1, {5});
    StandOption sundayLast = option("DLH4", "", 7, {47});
    StandOption otherDay = option("DLH4", "", 2, {5});
    AircraftData cargo = aircraft(20);
    cargo.cargo = true;
    AircraftData heavy = aircraft(30, SizeCategory::Heavy, "SWR40");
    const struct {
        const char* what;
        std::vector<ParkStand> stands;
        AircraftData ac;
        int64_t at;
        bool retry;
        const char* chosen;
    } cases[] = {
        {"the best size among gates, ramps second", {ramp("R", 20), gate("G1", 60), gate("G2", 20)}, aircraft(20),
         slot(1, 5), false, "G2"},
        {"a gate taken at the half hour is passed", {ramp("R", 20), gate("G", 20).option(mondayFive)}, aircraft(20),
         slot(1, 5), false, "R"},
        {"a stand taken on another day is free", {gate("G", 20).option(otherDay)}, aircraft(20), slot(1, 5), false, "G"},
        {"too small for the score: any size", {gate("G", 5)}, aircraft(20), slot(1, 5), false, "G"},
        {"a stand that knows the aircraft first",
         {gate("G2", 40).option(option("SWR12", "", 2, {9})), gate("G1", 20)},
         aircraft(20),
         slot(1, 5),
         false,
         "G2"},
        {"cargo stands for cargo", {gate("G", 20), gate("C", 40).flag(&ParkStand::cargo)}, cargo, slot(1, 5), false, "C"},
        {"private aircraft on ramps only", {gate("G", 10)}, aircraft(10, SizeCategory::Light), slot(1, 5), false, "none"},
        {"rotorcraft on helipads", {ramp("R", 8), gate("H", 8).flag(&ParkStand::heli)},
         aircraft(6, SizeCategory::Rotorcraft), slot(1, 5), false, "H"},
        {"all taken: none without retry", {gate("G", 20).option(sundayLast)}, aircraft(20), slot(7, 47), false, "none"},
        {"all taken: the next half hour, Sunday 47 to Monday 0",
         {gate("G", 20).option(sundayLast)},
         aircraft(20),
         slot(7, 47),
         true,
         "G"},
        {"retry only until a Monday-0 option, then none",
         {gate("G", 20).option(sundayLast).option(option("DLH5", "", 1, {0}, 2))},
         aircraft(20),
         slot(7, 47),
         true,
         "none"},
        {"a heavy aircraft: the closer size", {gate("G1", 60), gate("G2", 40)}, heavy, slot(1, 5), false, "G2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands(c.stands);
        EXPECT_EQ(nameOf(service.chooseStand(c.at, c.ac, c.retry)), c.chosen);
    }
    std::vector<ParkStand> eleven(11, gate("G", 20).option(sundayLast));
    service.setStands(eleven);
    EXPECT_EQ(service.chooseStand(slot(7, 47), aircraft(20), true), nullptr) << "more than 10 stands: no retry";
}

TEST_F(StandSearch, TheNextChoiceSeesTheOptionsWrittenSinceTheLastOne) {
    const AircraftData ac = aircraft(20);
    const std::string key = "HBJXA";
    const auto gate = [](const char* name) { return StandBuilder(name, 20).at(kOrigin, 0, 0); };
    StandOption madeUp = optionOf("REGFAKE1", 1, {5}, 1, kSoftOption);
    madeUp.scheduled = 1;
    const struct {
        const char* what;
        std::vector<ParkStand> stands;
        std::function<void(std::vector<ParkStand>&)> write;
        const char* before;
        const char* after;
    } cases[] = {
        {"a recorded half hour takes the stand",
         {gate("G1"), gate("G2")},
         [&](std::vector<ParkStand>& s) {
             ASSERT_TRUE(service.recordStandOption(s[0], ac, key, slot(1, 5), kSoftOption));
         },
         "G1", "G2"},
        {"a learning step of a stay extends its option in place",
         {gate("G1").option(optionOf(key, 1, {3}, 1, kSoftOption)), gate("G2")},
         [&](std::vector<ParkStand>& s) {
             StandStay stay{slot(1, 3), 1};
             ASSERT_TRUE(service.learnStandOption(s[0], ac, key, slot(1, 5), stay, kSoftOption));
             ASSERT_EQ(s[0].options.size(), 1u);
         },
         "G1", "G2"},
        {"a learned option makes a stand know the aircraft",
         {gate("G1"), gate("G2")},
         [&](std::vector<ParkStand>& s) {
             LearnedStand learned;
             learned.id = "G2";
             learned.options = {option("SWR12", "", 2, {9})};
             ASSERT_TRUE(lf_mergeLearnedStand(std::move(learned), s[1]));
         },
         "G1", "G2"},
        {"the saved stands lose their made-up options",
         {gate("G1").option(madeUp), gate("G2")},
         [&](std::vector<ParkStand>& s) { lf_standsToSave(s, false); },
         "G2", "G1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands(c.stands);
        EXPECT_EQ(nameOf(service.chooseStand(slot(1, 5), ac, false)), c.before);
        c.write(*service.stands());
        EXPECT_EQ(nameOf(service.chooseStand(slot(1, 5), ac, false)), c.after);
    }
}

TEST_F(StandSearch, KAirportsOfferGatesFirstEveryTime) {
    RANDOM.value.store(true);
    gf_seedRandom(7);
    service.setStands({StandBuilder("R", 20).at(kOrigin, 0, 0).flag(&ParkStand::ramp), StandBuilder("G", 20)});
    const auto rampsFirst = [&](const char* code) {
        service.setAirportCode(code);
        int ramps = 0;
        for (int i = 0; i < 200; ++i) ramps += service.chooseStand(slot(1, 5), aircraft(20), false)->name == "R";
        return ramps;
    };
    EXPECT_EQ(rampsFirst("KJFK"), 0);
    EXPECT_GT(rampsFirst("LSZH"), 0) << "one in ten elsewhere";
}

TEST_F(StandSearch, TheCoupledCallsignComesFromAnOptionWithTwoCallsignsAroundThisTime) {
    const struct {
        const char* what;
        StandOption option;
        AircraftData ac;
        int64_t at;
        const char* first;
        const char* second;
    } cases[] = {
        {"the first callsign, ghost mark dropped", option("SWR12", "SWR13", 3, {20}), aircraft(20, SizeCategory::Large, "SWR12_"),
         slot(3, 28), "SWR12", "SWR13"},
        {"the coupled callsign", option("SWR13", "SWR12", 3, {20}), aircraft(20), slot(3, 12), "SWR13", "SWR12"},
        {"a single callsign never", option("SWR12", "", 3, {20}), aircraft(20), slot(3, 20), "", ""},
        {"outside the window", option("SWR12", "SWR13", 3, {20}), aircraft(20), slot(3, 31), "", ""},
        {"a Heavy aircraft's wider window", option("SWR12", "SWR13", 3, {20}), aircraft(30, SizeCategory::Heavy),
         slot(3, 34), "SWR12", "SWR13"},
        {"no wrap to the day before", option("SWR12", "SWR13", 2, {47}), aircraft(20), slot(3, 0), "", ""},
        {"another airline", option("SWR12", "SWR13", 3, {20}), [] { auto a = aircraft(20); a.airline = "EZS"; return a; }(),
         slot(3, 20), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setStands({StandBuilder("A", 20).option(c.option)});
        AircraftData ac = c.ac;
        service.searchCoupledCallsignAt(c.at, ac);
        EXPECT_EQ(ac.workCallsign, c.first);
        EXPECT_EQ(ac.workCallsign2, c.second);
    }
}

TEST_F(StandSearch, TheSimClientThreadAsksWhileTheWorkerLoadsAndUnloadsAirports) {
    // Airport n has one stand "n/k" at the origin, k the load; an answer is
    // either empty or a stand of an airport that was loaded at some point.
    std::atomic<bool> done{false};
    std::atomic<int> answers{0};
    std::set<std::string> seen;
    std::thread simClient([&] {
        while (!done.load()) {
            const std::string name = gf_nearestStand(kOrigin.lat, kOrigin.lon + (answers.load() % 2) * 1e-7);
            if (!name.empty()) seen.insert(name);
            ++answers;
        }
    });
    for (int load = 0; load < 300 || answers.load() < 1000; ++load) {
        service.setStands({StandBuilder(std::to_string(load), 20).at(kOrigin, 0, 0), StandBuilder("x", 20).at(kOrigin, 80, 0)});
        service.stands()->front().radiusNm += kMetre;  // the worker works on its own vector
        if (load % 3 == 0) service.clearStands();
        if (load % 50 == 0) std::this_thread::yield();
    }
    done.store(true);
    simClient.join();
    for (const std::string& name : seen) EXPECT_NE(name, "x");
    EXPECT_GE(answers.load(), 1000);
}

}  // namespace
}  // namespace vorn
