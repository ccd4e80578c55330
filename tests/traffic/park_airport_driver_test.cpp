// The park airport in sight: which park airport is chosen, loaded and
// unloaded as the user aircraft flies or stands, what the unload leaves, and
// the reserved stand changed by a Re-read.
#include "traffic/park_airport_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/apf_data.h"
#include "airports/park_airport_load.h"
#include "airports/park_airports.h"
#include "airports/park_file.h"
#include "airports/park_stands.h"
#include "airports/reserved_stand.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/traffic_time.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "traffic/live_aircraft.h"
#include "traffic/park_airport_state.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

constexpr LatLon kEham{52.308601, 4.763890};
constexpr LatLon kEhrd{51.956902, 4.437220};
// A heading of 0 rad makes lf_northOf move due north. EHRD lies south-west of EHAM, so each of
// these points is farther from EHRD than from EHAM.
constexpr double kNorthRad = 0.0;
// Monday 5 January 1970, 10:00 UTC.
constexpr double kMondayMorning = 4 * 86400 + 10 * 3600;

// Stand rows of `count` stands around the airport, with any extra raw rows after them. The
// failing-file case appends a duplicate S1 this way.
std::string lf_parkFile(const LatLon& airport, int count, const std::string& extra = {}) {
    return test::apfText(test::apfHeader(), test::apfStandRow(airport, count) + extra);
}
LatLon lf_northOf(const LatLon& airport, double nm) {
    // The distance is passed to gf_destinationPoint in feet, converted from the nm the callers
    // give.
    return gf_destinationPoint(airport, kNorthRad, nm * kFeetPerNauticalMile);
}
// The point a share of the way from EHAM to EHRD (24.3 nm apart).
LatLon lf_towardsEhrd(double share) {
    return LatLon{kEham.lat + share * (kEhrd.lat - kEham.lat), kEham.lon + share * (kEhrd.lon - kEham.lon)};
}

// Sets the user position, height above ground and ground flag that the driver reads, then marks
// the user data valid.
void lf_user(const LatLon& at, double heightFt, bool onGround) {
    userAircraft.latitude = at.lat;
    userAircraft.longitude = at.lon;
    userAircraft.altAboveGround = heightFt;
    userOnGround.store(onGround);
    userDataValid.store(true);
}

class ParkAirportDriverTest : public test::ProgramFolderTest {
protected:
    // Every case starts with EHAM (5 stands) and EHRD (3 stands) as third-party park files, listed
    // in that order in my_park_airports. liveMaxChoice holds the current MAX_LIVE_SEL value, so an
    // unload can be checked for restoring it. markLog comes last, so setup messages are not
    // counted.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        professionalEdition.store(true);
        trafficTime.store(kMondayMorning);
        gf_forgetAirports();
        ASSERT_TRUE(gf_readAirports(airportsListFile));
        test::writeThirdparty("EHAM", lf_parkFile(kEham, 5));
        test::writeThirdparty("EHRD", lf_parkFile(kEhrd, 3));
        writeFile(myParkAirportsPath, "EHAM\nEHRD\n");
        ASSERT_TRUE(lf_readMyParkAirports());
        liveMaxChoice.store(MAX_LIVE_SEL.value.load());
        markLog();
    }
    void TearDown() override {
        // Parked aircraft are removed only when a park airport is set. The globals are then reset,
        // so no airport, stand or user state reaches the next case.
        if (gf_parkAirportSet()) gf_removeParkedAircraft();
        liveTraffic = LiveTraffic{};
        gf_resetParkAirportDriver();
        gf_clearStaticParkingBusy();
        gf_clearParkAirports();
        gf_forgetAirports();
        userAircraft = {};
        userOnGround.store(false);
        userDataValid.store(false);
        professionalEdition.store(false);
        trafficTime.store(0.0);
        ProgramFolderTest::TearDown();
    }
    long linesContaining(const std::string& fragment) const {
        // Counts only the lines newLogLines returns, that is, those written since the last
        // markLog.
        const auto lines = newLogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    static std::string current() {
        const auto c = gf_currentParkAirport();
        // An empty string means no park airport is current.
        return c ? c->code : "";
    }
    // Checks until the park airport chosen is loaded (two checks: choose, load).
    static void checkTwice() {
        gf_handleParkAirports(false);
        gf_handleParkAirports(false);
    }
};

TEST_F(ParkAirportDriverTest, AnAirportIsInSightUpToTheRangeAndTheHeightInclusive) {
    struct Case {
        double nm, heightFt;
        bool inSight;
    };
    // The range (20 nm) and height (18000 ft) limits are inclusive: 0.1 nm or 1 ft more puts EHAM
    // out of sight.
    for (const Case c : {Case{20.0, 18000, true}, Case{20.1, 18000, false}, Case{20.0, 18001, false},
                         Case{5.0, 0, true}}) {
        SCOPED_TRACE(fmt::format("{} nm, {} ft", c.nm, c.heightFt));
        EXPECT_EQ(gf_parkAirportInSight(c.nm, c.heightFt), c.inSight);
        // Flown to that distance north of EHAM, away from EHRD.
        gf_resetParkAirportDriver();
        markLog();
        // 1e-9 nm short of the limit keeps the point inside the range despite rounding in the
        // destination point; the log still prints the distance to one decimal.
        lf_user(lf_northOf(kEham, c.nm - 1e-9), c.heightFt, false);
        gf_handleParkAirports(false);
        EXPECT_EQ(current(), c.inSight ? "EHAM" : "");
        EXPECT_EQ(linesContaining(fmt::format("EHAM in sight at {:.1f} nm", c.nm)), c.inSight ? 1 : 0);
        // Unloads before the next case, so each case begins with no airport loaded.
        if (gf_parkAirportSet()) gf_removeParkedAircraft();
    }
}

TEST_F(ParkAirportDriverTest, AParkAirportGoesFromNoneToPendingBusyIdleAndNone) {
    // MAX_LIVE_SEL is set to a value different from liveMaxChoice, so the final check shows that
    // the unload puts it back.
    MAX_LIVE_SEL.value.store(MAX_LIVE_SEL.choices.front());
    ASSERT_NE(MAX_LIVE_SEL.value.load(), liveMaxChoice.load());
    lf_user(lf_northOf(kEham, 10.0), 3000, false);

    gf_handleParkAirports(false);  // none to pending
    EXPECT_EQ(current(), "EHAM");
    EXPECT_FALSE(parkAirportLoaded.load());
    EXPECT_TRUE(gf_staticParkingBusy());
    EXPECT_EQ(linesContaining("EHAM in sight at 10.0 nm"), 1);

    // No stand has options here, so the load also leaves static parking idle within the same
    // check.
    gf_handleParkAirports(false);  // pending to loaded; no stand has options, so idle at once
    ASSERT_TRUE(parkAirportLoaded.load());
    ASSERT_NE(gf_parkStands(), nullptr);
    EXPECT_EQ(gf_parkStands()->size(), 5u);
    ASSERT_TRUE(gf_trafficParkAirport().has_value());
    EXPECT_EQ(gf_trafficParkAirport()->code, "EHAM");
    EXPECT_EQ(gf_trafficParkAirport()->iata, "AMS");
    EXPECT_DOUBLE_EQ(gf_trafficParkAirport()->elevationFt, 1400.0);
    EXPECT_EQ(trafficReader.referenceElevation.load(), std::optional<double>(1400.0));
    EXPECT_TRUE(gf_staticParkingOn());

    // Candidates waiting to be placed keep it busy; placed, it is idle.
    gf_setStaticParkingBusy();
    // A candidate still waiting to be placed keeps static parking busy across a check. Once the
    // list is empty, the next check makes it idle.
    gf_staticCandidates()->push_back(StaticCandidate{1, 2, "KLM", "B738", "KLM1", "", "PH-BXA", true});
    gf_handleParkAirports(false);
    EXPECT_TRUE(gf_staticParkingBusy());
    gf_staticCandidates()->clear();
    // -1 is set first so that the 0 seen afterwards can only have come from the idle step.
    mainWindow.liveHours.store(-1.0F);
    gf_handleParkAirports(false);
    EXPECT_FALSE(gf_staticParkingBusy());
    EXPECT_EQ(mainWindow.liveHours.load(), 0.0F);

    // The same position again recomputes the first entry's distance only.
    const std::vector<ParkAirport> before = gf_parkAirports();
    // A move of 5e-9 degrees changes the first entry's distance. The second entry keeps its old
    // distance, which shows that only the first one is recomputed.
    lf_user(LatLon{userAircraft.latitude + 5e-9, userAircraft.longitude}, 3000, false);
    gf_handleParkAirports(false);
    const std::vector<ParkAirport> after = gf_parkAirports();
    EXPECT_NE(after[0].distance, before[0].distance);
    EXPECT_EQ(after[1].distance, before[1].distance);

    // Out of sight: unloaded, what it set is cleared.
    standLearnedUpdates.store(1);
    // 30 nm is beyond the 20 nm range, so EHAM goes out of sight while the height stays within the
    // limit.
    lf_user(lf_northOf(kEham, 30.0), 3000, false);
    gf_handleParkAirports(false);
    EXPECT_EQ(linesContaining("EHAM (AMS) is out of sight (30.0 nm), parked aircraft will be removed"), 1);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(parkAirportLoaded.load());
    EXPECT_EQ(gf_parkStands(), nullptr);
    EXPECT_FALSE(gf_trafficParkAirport().has_value());
    EXPECT_FALSE(trafficReader.referenceElevation.load().has_value());
    EXPECT_EQ(mainWindow.parkAirportCode.get(), "");
    EXPECT_EQ(mainWindow.parkAirportText1.get(), "");
    EXPECT_EQ(mainWindow.parkAirportText2.get(), "");
    EXPECT_FALSE(mainWindow.parkFilePresent.load());
    EXPECT_EQ(MAX_LIVE_SEL.value.load(), liveMaxChoice.load());
    EXPECT_EQ(linesContaining("saved with 1 update"), 1);
}

TEST_F(ParkAirportDriverTest, TheUnloadSavesWhatWasLearnedOrChanged) {
    struct Case {
        uint32_t updates;
        bool suspended, paramsChanged, saved;
    };
    // With no updates, no soft suspension and no changed parameters, nothing is saved. Any one of
    // the three causes exactly one save.
    for (const Case c : {Case{0, false, false, false}, Case{1, false, false, true}, Case{0, true, false, true},
                         Case{0, false, true, true}}) {
        SCOPED_TRACE(fmt::format("{} {} {}", c.updates, c.suspended, c.paramsChanged));
        // The learned folder is emptied first, so its contents show only this case's save.
        fs::remove_all(learnedFolder);
        gf_resetParkAirportDriver();
        lf_user(lf_northOf(kEham, 10.0), 3000, false);
        checkTwice();
        ASSERT_TRUE(parkAirportLoaded.load());
        markLog();
        standLearnedUpdates.store(c.updates);
        learnSoftSuspended = c.suspended;
        parkParamsChanged.store(c.paramsChanged);
        gf_removeParkedAircraft();
        EXPECT_EQ(linesContaining("' saved with "), c.saved ? 1 : 0);
        EXPECT_EQ(fs::exists(learnedFolder) && !fs::is_empty(learnedFolder), c.saved);
        // The update count is back to 0 after every unload, whether or not anything was saved.
        EXPECT_EQ(standLearnedUpdates.load(), 0u);
    }
}

TEST_F(ParkAirportDriverTest, ACloserParkAirportUnloadsTheCurrentOneFirst) {
    // At share 0.2 the user is 4.9 nm from EHAM and 19.4 nm from EHRD. Both are in sight, and
    // EHAM, the closer one, is loaded.
    lf_user(lf_towardsEhrd(0.2), 3000, false);
    checkTwice();
    ASSERT_EQ(current(), "EHAM");
    ASSERT_TRUE(parkAirportLoaded.load());

    // Now EHRD is closer (10.9 against 13.4 nm). The first check only unloads EHAM, the second
    // chooses EHRD and the third loads it.
    lf_user(lf_towardsEhrd(0.55), 3000, false);
    gf_handleParkAirports(false);
    EXPECT_EQ(linesContaining("EHRD is in sight ("), 1);
    EXPECT_EQ(linesContaining("parked aircraft at EHAM (AMS) will be removed first"), 1);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(parkAirportLoaded.load());

    gf_handleParkAirports(false);
    EXPECT_EQ(current(), "EHRD");
    EXPECT_EQ(linesContaining("EHRD in sight at 10.9 nm"), 1);
    gf_handleParkAirports(false);
    EXPECT_TRUE(parkAirportLoaded.load());
    EXPECT_EQ(gf_parkStands()->size(), 3u);
}

TEST_F(ParkAirportDriverTest, OnTheGroundTheParkAirportStaysWhereverTheUserGoes) {
    // The user stands on the second stand of the row, and the stand reserved there is saved in
    // my_park_airports with a CRLF line end.
    lf_user(test::apfRowStand(kEham, 2), 0, true);
    gf_handleParkAirports(true);
    EXPECT_EQ(linesContaining("User aircraft on the ground at EHAM"), 1);
    gf_handleParkAirports(false);
    ASSERT_TRUE(parkAirportLoaded.load());
    EXPECT_EQ(gf_userReservedStand(), "S2");
    EXPECT_NE(readFile(myParkAirportsPath).find("EHAM,S2\r\n"), std::string::npos);

    // Standing on the ground, even 25 or 60 nm away (beyond the 20 nm range), the user keeps EHAM
    // loaded.
    for (double nm : {25.0, 60.0}) {
        lf_user(lf_northOf(kEham, nm), 0, true);
        gf_handleParkAirports(false);
        EXPECT_EQ(current(), "EHAM");
        EXPECT_TRUE(parkAirportLoaded.load());
    }
}

// Flying in over a stand makes it no one's stand: the reserved stand the
// user saved stays, in the panel and in my_park_airports.txt.
TEST_F(ParkAirportDriverTest, AnAirportLoadedWhileFlyingOverAStandKeepsTheSavedReservedStand) {
    writeFile(myParkAirportsPath, "EHAM,S4\nEHRD\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    // In the air at 3000 ft over S2, the user reserves no stand, so the saved S4 stays.
    lf_user(test::apfRowStand(kEham, 2), 3000, false);
    checkTwice();
    ASSERT_TRUE(parkAirportLoaded.load());
    EXPECT_EQ(gf_userReservedStand(), "S4");
    EXPECT_NE(readFile(myParkAirportsPath).find("EHAM,S4"), std::string::npos);
}

TEST_F(ParkAirportDriverTest, ADestinationKeepsTheListsOrder) {
    struct Case {
        std::string destination;
        std::string first;
    };
    for (const Case& c : {Case{"", "EHAM"}, Case{"EHRD", "EHRD"}}) {
        SCOPED_TRACE(c.destination);
        ASSERT_TRUE(lf_readMyParkAirports());
        gf_resetParkAirportDriver();
        DESTINATION.assign(c.destination);
        // A destination is put first with its own position, ahead of the list's order.
        if (!c.destination.empty()) gf_putParkAirportFirst("EHRD", kEhrd);
        // Too high for anything to be in sight; only the order counts.
        lf_user(lf_towardsEhrd(0.1), 30000, false);
        gf_handleParkAirports(false);
        const std::vector<ParkAirport> list = gf_parkAirports();
        EXPECT_EQ(list.front().code, c.first);
        EXPECT_EQ(list.back().distance == 0.0, !c.destination.empty());
        EXPECT_EQ(current(), "");
    }
    DESTINATION.assign("");
}

TEST_F(ParkAirportDriverTest, AParkFileThatFailsUnloadsItsAirportAndTheRunGoesOn) {
    // A second S1 at the airport's centre makes the stand names repeat, and the load fails.
    const std::string repeated =
        fmt::format("<parkpos id=\"S1\" latitude=\"{}\" longitude=\"{}\" heading=\"0\" radius=\"20\"/>", kEham.lat,
                    kEham.lon);
    test::writeThirdparty("EHAM", lf_parkFile(kEham, 5, repeated));
    lf_user(lf_northOf(kEham, 10.0), 3000, false);
    checkTwice();
    EXPECT_EQ(linesContaining("Parking position S1 appears more than once?"), 1);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(parkAirportLoaded.load());
    // The failed load leaves no airport current, and no stop of the run is requested.
    EXPECT_FALSE(stopRequested.load());
    // The file is not loaded again while it stays as it is: its error is
    // given once, not at every check.
    for (int check = 0; check < 3; ++check) checkTwice();
    EXPECT_EQ(current(), "");
    EXPECT_EQ(linesContaining("Parking position S1 appears more than once?"), 1);
    EXPECT_EQ(linesContaining("is not read again until it changes"), 1);
    // Mended, it is loaded at the next check.
    test::writeThirdparty("EHAM", lf_parkFile(kEham, 6));
    checkTwice();
    EXPECT_EQ(current(), "EHAM");
    EXPECT_TRUE(parkAirportLoaded.load());
}

TEST_F(ParkAirportDriverTest, AParkFileOverTheCapIsRefusedOnceOnTheGround) {
    // One stand more than kMaxStandsPerAirport.
    test::writeThirdparty("EHAM", lf_parkFile(kEham, static_cast<int>(kMaxStandsPerAirport) + 1));
    lf_user(kEham, 0, true);
    // Six checks at the airport's centre on the ground give one refusal line and one on-ground
    // line, not one per check.
    for (int check = 0; check < 3; ++check) checkTwice();
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(parkAirportLoaded.load());
    EXPECT_EQ(linesContaining(fmt::format("stands, more than the {} an airport may have (refused)",
                                          kMaxStandsPerAirport)),
              1);
    EXPECT_EQ(linesContaining("User aircraft on the ground at EHAM"), 1);
}

// Builds a live B738 at EHAM. Only active aircraft get an object id (id % 1000 + 100, so 10001
// gets 101). An unknown stand id, such as 0 for the flying one, leaves the stand position at 0,0.
LiveAc& lf_addLive(uint32_t id, LiveAcStatus status, LiveAcPhase phase, uint32_t standId) {
    TrafficRecord r;
    r.id = id;
    r.callsign = fmt::format("KLM{}", id);
    r.type = "B738";
    r.lat = kEham.lat;
    r.lon = kEham.lon;
    AircraftData data(r);
    data.id = id;
    LiveAc& ac = liveTraffic.liveAircraft.emplace_back(r.point(), std::move(data), 0.0);
    ac.status = status;
    ac.phase = phase;
    ac.objectId = status == LiveAcStatus::active ? id % 1000 + 100 : 0;
    const ParkStand* stand = gf_standById(standId);
    ac.standId = standId;
    ac.standLat = stand ? stand->position.lat : 0.0;
    ac.standLon = stand ? stand->position.lon : 0.0;
    return ac;
}

TEST_F(ParkAirportDriverTest, TheUnloadReleasesEveryStandOfTheLiveAircraftOnTheGround) {
    lf_user(lf_northOf(kEham, 10.0), 3000, false);
    checkTwice();
    ASSERT_TRUE(parkAirportLoaded.load());
    // 10001 and 10002 are active on the ground and 10003 is still waiting to be created. 10004 is
    // flying with no stand.
    lf_addLive(10001, LiveAcStatus::active, LiveAcPhase::parking, 2);  // driving to its stand
    lf_addLive(10002, LiveAcStatus::active, LiveAcPhase::parked, 3);
    lf_addLive(10003, LiveAcStatus::adding2sim, LiveAcPhase::parked, 4);
    // A pending creation keyed on 10003 lets the unload be seen withdrawing it.
    liveTraffic.pendingLiveCreations.push_back(CreateAcRequest{});
    liveTraffic.pendingLiveCreations.back().key = 10003;
    lf_addLive(10004, LiveAcStatus::active, LiveAcPhase::flying, 0);

    gf_removeParkedAircraft();
    // Four were added and three remain: the aircraft whose creation was withdrawn is erased rather
    // than marked for removal.
    ASSERT_EQ(liveTraffic.liveAircraft.size(), 3u);  // the withdrawn creation is erased
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        SCOPED_TRACE(ac.id);
        EXPECT_EQ(ac.standId, 0u);
        EXPECT_EQ(ac.standLat, 0.0);
        const bool flying = ac.id == 10004;
        // Every remaining aircraft loses its stand. Those on the ground are being removed from the
        // simulator; the flying one stays active.
        EXPECT_EQ(ac.status, flying ? LiveAcStatus::active : LiveAcStatus::removingfromsim);
    }
    EXPECT_TRUE(liveTraffic.pendingLiveCreations.empty());

    // At the next park airport the aircraft that drove to its stand holds none.
    lf_user(kEhrd, 3000, false);
    checkTwice();
    ASSERT_EQ(current(), "EHRD");
    EXPECT_EQ(gf_findLiveAc(10001)->standId, 0u);
}

TEST_F(ParkAirportDriverTest, AReReadMovesTheReservedStand) {
    writeFile(myParkAirportsPath, "EHAM,S1\nEHRD\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    lf_user(lf_northOf(kEham, 10.0), 3000, false);
    checkTwice();
    ASSERT_EQ(gf_userReservedStand(), "S1");
    // S1 is marked excluded here, so the Re-read can be seen releasing it.
    gf_standByName("S1")->excluded = true;
    // A static aircraft on stand 3 has to give way once S3 becomes the reserved stand.
    StaticAc& onS3 = liveTraffic.staticAircraft.emplace_back(AircraftData{}, 3, 0.0, 0.0, 0.0, false);
    onS3.id = 7;
    onS3.status = LiveAcStatus::active;
    onS3.objectId = 707;
    mainWindow.userStandText.set({});

    writeFile(myParkAirportsPath, "EHAM,S3\nEHRD\n");
    std::string message;
    EXPECT_TRUE(gf_checkReservedStand(true, message));
    EXPECT_EQ(message, "reserved stand changed from 'S1' to 'S3'");
    EXPECT_EQ(gf_userReservedStand(), "S3");
    EXPECT_FALSE(gf_standByName("S1")->excluded);
    EXPECT_TRUE(gf_standByName("S3")->excluded);
    EXPECT_EQ(liveTraffic.staticAircraft.front().status, LiveAcStatus::removingfromsim);

    // A second Re-read with the file unchanged reports no change.
    message.clear();
    EXPECT_TRUE(gf_checkReservedStand(true, message));
    EXPECT_EQ(message, "park airports and stands are okay");

    // The current airport's line need not be the first one.
    writeFile(myParkAirportsPath, "EHRD\nEHAM,S2\n");
    message.clear();
    EXPECT_TRUE(gf_checkReservedStand(true, message));
    EXPECT_EQ(message, "reserved stand changed from 'S3' to 'S2'");
    EXPECT_EQ(gf_userReservedStand(), "S2");
    EXPECT_FALSE(gf_standByName("S3")->excluded);
    EXPECT_TRUE(gf_standByName("S2")->excluded);
}

}  // namespace
}  // namespace vorn
