// Soft learning of stands from aircraft leaving the park airport, and the
// livery respawn of a live aircraft.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "support/ground_fixture.h"
#include "traffic/incoming_traffic.h"
#include "traffic/livery_respawn.h"
#include "traffic/path_points.h"
#include "traffic/stand_arrival.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/stand_learning.h"

namespace vorn {
namespace {

using test::GroundTest;

using StandLearning = GroundTest;

// The stand options recorded so far: (stand id, option).
std::vector<std::pair<uint32_t, StandOption>> lf_options(std::vector<ParkStand>& stands) {
    // Flattens stand by stand in vector order, and each stand's options in their own order, so a
    // case that expects one option finds it at index 0 paired with its stand's id.
    std::vector<std::pair<uint32_t, StandOption>> all;
    for (const ParkStand& s : stands)
        for (const StandOption& o : s.options) all.emplace_back(s.id, o);
    return all;
}

// Empties all three learning records of every stand (the options, the options by aircraft and the
// real stays), so each case starts with nothing learned.
void lf_clearOptions(std::vector<ParkStand>& stands) {
    for (ParkStand& s : stands) {
        s.options.clear();
        s.optionByAircraft.clear();
        s.realStays.clear();
    }
}

// True when any id slot of the live traffic carries this id; the tests use it to see whether
// learning reserved a slot for the aircraft.
bool lf_hasIdSlot(uint32_t id) {
    return std::any_of(liveTraffic.idSlots.begin(), liveTraffic.idSlots.end(),
                       [id](const LiveTraffic::IdSlot& e) { return e.id == id; });
}

TEST_F(StandLearning, AKnownStandIsRecordedElseAChosenOneWithinTheRateLimit) {
    // knowing and chosen index the fixture's stands_, and recordedOn follows as index plus one in
    // these cases: the known stand at index 0 records on id 1, the chosen one at index 2 on id 3.
    struct Case {
        const char* what;
        int knowing, chosen;  // stand index or -1
        bool usedAround, rateLimited;
        int recordedOn;  // stand id or 0
        bool idSlot;
    };
    // A known stand is recorded without an id slot. A chosen stand leaves an id slot even when its
    // option is used around now or the id is rate limited and nothing is recorded. With nothing
    // chosen, neither happens.
    const Case cases[] = {
        {"known stand", 0, 2, false, false, 1, false},
        {"chosen stand", -1, 2, false, false, 3, true},
        {"nothing chosen", -1, -1, false, false, 0, false},
        {"option used around now", -1, 2, true, false, 0, true},
        {"rate limited", -1, 2, false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveTraffic.liveAircraft.clear();
        liveTraffic.idSlots.clear();
        lf_clearOptions(stands->stands_);
        stands->knowing = c.knowing < 0 ? nullptr : &stands->stands_[c.knowing];
        stands->chosen = c.chosen < 0 ? nullptr : &stands->stands_[c.chosen];
        stands->usedAround = c.usedAround;
        // Cleared before each case so the end of the loop can show that only recording on the
        // chosen stand sets it.
        stands->chooseSoft = false;
        LiveAc& ac = addAircraft(20001, kOrigin);
        // Weekday 3, half hour 20: a recorded option must carry weekday 3 and a slots mask with
        // only bit 20 set, 1 << 20.
        const int64_t slot = gf_packWeekdayAndHalfHour(3, 20);
        // Entered for the id before learning, so the chosen stand gets no option while the id slot
        // is still made.
        if (c.rateLimited) lf_rateLimitById(ac.id, 19, true);
        lf_learnKnownStand(ac, slot, true);
        const auto options = lf_options(stands->stands_);
        if (c.recordedOn == 0) {
            EXPECT_TRUE(options.empty());
        } else {
            ASSERT_EQ(options.size(), 1u);
            EXPECT_EQ(options[0].first, static_cast<uint32_t>(c.recordedOn));
            EXPECT_EQ(options[0].second.weekday, 3u);
            EXPECT_EQ(options[0].second.slots, uint64_t{1} << 20);
        }
        EXPECT_EQ(lf_hasIdSlot(ac.id), c.idSlot);
        if (c.recordedOn == 3) {
            EXPECT_TRUE(stands->chooseSoft);
        }
    }
}

// An aircraft seen on its stand teaches a real option; a stand guessed for an
// aircraft leaving the airport a soft one.
TEST_F(StandLearning, WhatWasSeenOnTheStandIsRealAndWhatWasGuessedIsSoft) {
    // learn drives one of the three ways an option is learned on the given stand; kind is the
    // option kind that way must record.
    struct Case {
        const char* what;
        std::function<void(LiveAc&, ParkStand&)> learn;
        uint32_t kind;
    };
    const Case cases[] = {
        {"arrival at the stand",
         [](LiveAc& ac, ParkStand& s) {
             // The parking phase, the stand id and the stand's own coordinates together put the
             // aircraft on the stand before the arrival is handled.
             ac.setPhase(LiveAcPhase::parking);
             ac.standId = s.id;
             ac.standLat = s.position.lat;
             ac.standLon = s.position.lon;
             lf_arriveAtStand(ac);
         },
         kRealOption},
        {"departure from its stand",
         [](LiveAc& ac, ParkStand& s) {
             ac.setPhase(LiveAcPhase::parked);
             ac.standId = s.id;
             lf_resumeFromStand(ac);
         },
         kRealOption},
        {"a stand chosen for it on leaving",
         [this](LiveAc& ac, ParkStand& s) {
             // Nothing ties this aircraft to the stand but the stand chosen for it, at the current
             // weekday and half hour.
             stands->chosen = &s;
             lf_learnKnownStand(ac, gf_weekdayAndHalfHour(), true);
         },
         kSoftOption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveTraffic.liveAircraft.clear();
        liveTraffic.idSlots.clear();
        lf_clearOptions(stands->stands_);
        ParkStand& s = stands->stands_[1];
        s.occupied = false;
        c.learn(addAircraft(20003, s.position), s);
        ASSERT_EQ(s.options.size(), 1u);
        EXPECT_EQ(s.options[0].kind, c.kind);
        // All three ways key the option by the same string, whichever kind they record.
        EXPECT_EQ(s.options[0].key, "HB-3");
    }
    lf_clearOptions(stands->stands_);
}

std::vector<WindowArea> gRepainted;
void lf_recordRepaint(WindowArea area) noexcept { gRepainted.push_back(area); }

// Every recorded stand option counts as a learned update, and the panel's
// statistics show the count at once.
TEST_F(StandLearning, EveryRecordingCountsAnUpdateThatThePanelShows) {
    gRepainted.clear();
    gf_setInvalidateAreaHook(lf_recordRepaint);
    // Both counters start at zero so they must be equal after every recording, not just differ by
    // a constant.
    standLearnedUpdates.store(0);
    mainWindow.updatesCount.store(0);
    LiveAc& ac = addAircraft(20002, kOrigin);
    ac.registration = "N899DN";
    // Two half hours of one weekday on one stand: each call must succeed and count one update,
    // which gives 2 updates and 2 Statistics repaints in all.
    for (int32_t halfHour : {20, 21}) {
        ASSERT_TRUE(
            lt_addStandOption(stands->stands_[0].id, ac, gf_packWeekdayAndHalfHour(3, halfHour), false, kSoftOption));
        EXPECT_EQ(mainWindow.updatesCount.load(), static_cast<int>(standLearnedUpdates.load()));
    }
    EXPECT_EQ(mainWindow.updatesCount.load(), 2);
    EXPECT_EQ(std::count(gRepainted.begin(), gRepainted.end(), WindowArea::Statistics), 2);
    gf_setInvalidateAreaHook(nullptr);
    standLearnedUpdates.store(0);
    mainWindow.updatesCount.store(0);
}

TEST_F(StandLearning, OnlyLowNearAndStandlessAircraftLearnOnLeaving) {
    struct Case {
        const char* what;
        bool learnSoft, allowed;
        double metresAway, heightFt;
        bool notFlying;
        uint32_t standId;
        bool learns;
    };
    // Each case changes one thing from the ground case. 1000 m and 3000 m lie within 5 nm (5 ×
    // 1852 = 9260 m), while 9500 m lies beyond it. 1500 ft passes, and 2500 ft fails only while
    // flying.
    const Case cases[] = {
        {"leaving on the ground", true, true, 1000, 0, true, 0, true},
        {"low after take-off", true, true, 3000, 1500, false, 0, true},
        {"high", true, true, 3000, 2500, false, 0, false},
        {"high but not flying", true, true, 3000, 2500, true, 0, true},
        {"beyond 5 nm", true, true, 9500, 0, true, 0, false},
        {"with a stand", true, true, 1000, 0, true, 2, false},
        {"soft learning off", false, true, 1000, 0, true, 0, false},
        {"park file learns no more", true, false, 1000, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        liveTraffic.liveAircraft.clear();
        liveTraffic.idSlots.clear();
        lf_clearOptions(stands->stands_);
        // Soft learning needs both the global LEARN_SOFT option and the stands' own softLearning
        // flag.
        LEARN_SOFT.value.store(c.learnSoft);
        stands->softLearning = c.allowed;
        stands->chosen = &stands->stands_[0];
        LiveAc& ac = addAircraft(20001, moved(kOrigin, 0.0, c.metresAway));
        ac.heightAboveGround = c.heightFt;
        ac.standId = c.standId;
        lf_learnStandOnLeaving(ac, c.notFlying);
        EXPECT_EQ(lf_options(stands->stands_).size(), c.learns ? 1u : 0u);
    }
}

using LiveryRespawn = GroundTest;

TEST_F(LiveryRespawn, TheAircraftKeepsItsPlaceAndHeadingWhileItsObjectGoes) {
    for (const bool parked : {false, true}) {
        SCOPED_TRACE(parked);
        liveTraffic.liveAircraft.clear();
        liveTraffic.removalIds.clear();
        // Heading 123, placed 10 m along bearing 90. The front becomes a point 20 m out that is 10
        // ticks old, and a point 40 m out 500 ticks ahead is appended, so the path holds two
        // points.
        LiveAc& ac = addAircraft(20001, moved(kOrigin, 90.0, 10.0), 123.0);
        ac.path.front() = point(moved(kOrigin, 90.0, 20.0), 10, now() - 10);
        ac.path.push_back(point(moved(kOrigin, 90.0, 40.0), 10, now() + 500));
        ac.bank = 0.01;
        if (parked) ac.phase = LiveAcPhase::parked;
        // Taken before the respawn, which queues this object id for removal.
        const uint32_t object = ac.objectId;
        liveryRespawn(ac);
        EXPECT_EQ(ac.status, LiveAcStatus::liveryrespawn);
        ASSERT_TRUE(ac.respawnHeading.has_value());
        EXPECT_DOUBLE_EQ(*ac.respawnHeading, 123.0 * kDegToRad);
        ASSERT_EQ(liveTraffic.removalIds.size(), 1u);
        EXPECT_EQ(liveTraffic.removalIds.front(), object);
        // While moving, a new front at the aircraft's present place and roll goes before the two
        // old points, making 3; when parked, the path ends as 2 standing points.
        ASSERT_EQ(ac.path.size(), parked ? 2u : 3u);
        const PathPoint& front = ac.path.front();
        EXPECT_EQ(front.dueTick, now() + 1);
        if (parked) {
            EXPECT_TRUE(front.standing);
            EXPECT_TRUE(ac.path[1].standing);
            // The path's track stays in degrees, 123, while respawnHeading holds the same heading
            // in radians.
            EXPECT_NEAR(ac.path[1].track, 123.0, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(front.lat, ac.lat);
            EXPECT_DOUBLE_EQ(front.lon, ac.lon);
            EXPECT_DOUBLE_EQ(*front.roll, 0.01);
            EXPECT_FALSE(ac.path[1].standing);  // the old front lies 10 m on
        }
    }
}

TEST_F(LiveryRespawn, WithoutAnObjectNothingIsQueuedForRemovalAndItIsCreatedAgainAtOnce) {
    LiveAc& ac = addAircraft(20001, kOrigin);
    // With object id 0 nothing is queued for removal and the status goes straight to buffer;
    // throttle 2 and flaps 1 are set so that their reset to 5 and 4 shows.
    ac.objectId = 0;
    ac.throttleIndex = 2;
    ac.flapsIndex = 1;
    liveryRespawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::buffer);
    EXPECT_EQ(ac.throttleIndex, 5u);
    EXPECT_EQ(ac.flapsIndex, 4u);
    ASSERT_TRUE(ac.respawnHeading.has_value());
    EXPECT_TRUE(liveTraffic.removalIds.empty());
}

}  // namespace
}  // namespace vorn
