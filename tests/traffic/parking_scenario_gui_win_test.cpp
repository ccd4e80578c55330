// Parking end to end in the running program between both stand-ins: the user
// aircraft stands on a stand of a park airport laid around a recorded
// arrival's stop; the airport fills with static aircraft on the stands whose
// options say so; the recorded arrival lands, taxis to the stand at its stop
// and parks; a departure stands on its stand, pushes back and taxis out; the
// close leaves nothing in the simulator and saves what was learned, which the
// next start reads back. Static aircraft wear the livery of their stand
// option (a cargo livery on the cargo stand), and a title the simulator
// refused is not asked for by a static aircraft placed after the refusal.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/geometry.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/parking_scenario.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 120s;
constexpr auto kStaticTimeout = 60s;
// The recording plays 40 s of final approach, the landing and about three
// minutes of taxi, 30 s behind its reports.
constexpr auto kArrivalTimeout = 360s;
constexpr auto kDepartureTimeout = 240s;
constexpr auto kStepTimeout = 40s;
constexpr int kWantedStatic = 4;  // 30 % of 12 stands
constexpr double kStaticOnStandM = 1.0;
constexpr double kStaticHeadingDeg = 1.0;
constexpr double kArrivalOnStandM = 2.0;
constexpr double kArrivalHeadingDeg = 2.0;
constexpr double kDepartureCreatedM = 2.0;
// Moves shorter than this are settling, not driving (m).
constexpr double kMoveM = 0.05;
// The push back before any forward move, and the taxi after it (m).
constexpr double kPushedBackM = 10.0;
constexpr double kForwardTolerance = 1.0;
constexpr double kTaxiedM = 50.0;
// The static aircraft's titles by stand: the livery of the stand option's
// airline and type, and on the cargo stand the cargo livery.
const std::map<std::string, std::string> kStaticTitles = {{"S2", "Embraer 175 SkyWest"},
                                                          {"S3", "Embraer 175 SkyWest"},
                                                          {"S4", "Boeing 767-300F FedEx"},
                                                          {"S5", "Embraer 175 SkyWest"}};
const std::string kRefusedTitle = "Embraer 175 SkyWest";

double lf_metres(const LatLon& a, const LatLon& b) { return gf_distanceNm(a, b) * kMetersPerNauticalMile; }
LatLon lf_at(const nlohmann::json& e) { return {e.value("latitude", 0.0), e.value("longitude", 0.0)}; }
double lf_angleDeg(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// The value of an attribute of one element's text.
std::string lf_attribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = element.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

// Whether a park file's stand holds an option of the registration on the
// slot's weekday and half hour.
bool lf_holdsOption(const std::string& parkFile, const std::string& stand, const std::string& registration,
                    int64_t slot) {
    const size_t begin = parkFile.find("<parkpos id=\"" + stand + "\"");
    if (begin == std::string::npos) return false;
    const std::string standText = parkFile.substr(begin, parkFile.find("</parkpos>", begin) - begin);
    const std::string halfHour = fmt::format(",{},", gf_halfHourOf(slot));
    for (size_t at = standText.find("<opt "); at != std::string::npos; at = standText.find("<opt ", at + 1)) {
        const std::string option = standText.substr(at, standText.find('>', at) - at);
        if (lf_attribute(option, "reg") == registration &&
            lf_attribute(option, "day") == std::to_string(gf_weekdayOf(slot)) &&
            ("," + lf_attribute(option, "hh") + ",").find(halfHour) != std::string::npos)
            return true;
    }
    return false;
}

class ParkingScenarioGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        scenario = test::parkingScenario(test::sharedPath("fixtures/replay/kmsp_arr_dal1812.script"), "KMSP");
        const fs::path departure = test::freshDir("parking_departure") / "departure.traj";
        test::writeFile(departure, scenario.departureTrajectory());
        setup = {test::sourcePath("tests/traffic/fixtures/parking/LiveriesScanned.xml"),
                 {test::sharedPath("fixtures/replay/kmsp_arr_dal1812.script"), departure}};
        setup.realTrafficOptions = fmt::format("--start {:.0f}", scenario.replayStart);
        setup.simOptions = "--flat-ground --user " + scenario.userAt();
        setup.files = {{scenario.parkFilePath(), scenario.parkFile()}};
    }

    // The stand a position lies on (within the distance), if any.
    const test::ScenarioStand* standAt(const LatLon& at, double withinM) const {
        for (const test::ScenarioStand& s : scenario.stands)
            if (lf_metres(s.at, at) <= withinM) return &s;
        return nullptr;
    }
    // The objects created with a callsign ending in "*", from this session on.
    std::vector<nlohmann::json> staticCreations(int fromSession) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : simEvents("created"))
            if (e.value("session", 0) >= fromSession && e.value("atcId", "").ends_with("*")) out.push_back(e);
        return out;
    }
    std::vector<nlohmann::json> movesOf(const test::SimObject& object) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : simEvents("moved"))
            if (test::simObjectOf(e) == object) out.push_back(e);
        return out;
    }
    // Creation requests (also the refused ones) of a title from this session on.
    int creationRequests(int fromSession, const std::string& title) const {
        int n = 0;
        for (const auto& e : sim->journal("AICreateNonATCAircraft"))
            if (e.value("function", "") == "AICreateNonATCAircraft" && e.value("session", 0) >= fromSession &&
                e["fields"].value("containerTitle", "") == title)
                ++n;
        return n;
    }
    // The learned park file of the airport, once saved.
    std::optional<fs::path> learnedFile() const {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "airports" / "learned", ec))
            if (entry.path().filename().string().starts_with(scenario.airportCode) && entry.path().extension() == ".xml")
                return entry.path();
        return std::nullopt;
    }

    bool controlEnabled(const OptionControl& control) const {
        const HWND child = GetDlgItem(window, control.controlId);
        return child != nullptr && IsWindowEnabled(child);
    }

    test::ParkingScenario scenario;
    test::LiveTrafficSetup setup;
};

TEST_F(ParkingScenarioGuiTest, TheAirportFillsTheArrivalParksTheDepartureLeavesAndTheLearningComesBack) {
    ASSERT_NO_FATAL_FAILURE(start(setup));
    const std::string onGround = "User aircraft on the ground at " + scenario.airportCode;
    ASSERT_TRUE(test::waitForLogWith(dir, onGround, kStartTimeout)) << log();

    // Static aircraft: four on the stands with options that no live flight
    // holds, each on its stand, at its heading, with its option's livery.
    ASSERT_TRUE(test::gf_waitUntil([&] { return staticCreations(1).size() >= kWantedStatic; }, kStaticTimeout)) << log();
    {
        const std::string text = log();
        const size_t loaded = text.find(onGround);
        const size_t day = text.find(") It is day ", loaded);
        const size_t found = text.find(" real positions found, Max fit=", day);
        const size_t result = text.find("4 positions (33% vs wanted 30%", found);
        EXPECT_TRUE(day != std::string::npos && found != std::string::npos && result != std::string::npos) << text;
    }
    std::map<std::string, std::string> titles;
    for (const auto& e : staticCreations(1)) {
        const test::ScenarioStand* stand = standAt(lf_at(e), kStaticOnStandM);
        ASSERT_NE(stand, nullptr) << e.dump();
        EXPECT_FALSE(stand->options.empty()) << stand->name;
        EXPECT_NE(stand->name, scenario.userStand().name);
        EXPECT_LE(lf_angleDeg(e.value("heading", 0.0), stand->headingDeg), kStaticHeadingDeg) << e.dump();
        titles[stand->name] = e.value("title", "");
    }
    EXPECT_EQ(titles, kStaticTitles);

    // The departure: created on its stand, pushed back, then taxiing.
    const auto departure = waitForCreated({scenario.departure.callsign}, kStepTimeout);
    ASSERT_EQ(departure.size(), 1u) << log();
    const auto departureCreated = created().at(scenario.departure.callsign);
    EXPECT_LE(lf_metres(lf_at(departureCreated), scenario.departureStand().at), kDepartureCreatedM)
        << departureCreated.dump();
    double back = 0, forward = 0, backBeforeForward = -1;
    const bool taxied = test::gf_waitUntil(
        [&] {
            back = forward = 0;
            backBeforeForward = -1;
            LatLon last = lf_at(departureCreated);
            for (const auto& e : movesOf(departure.begin()->second)) {
                const LatLon at = lf_at(e);
                const double d = lf_metres(last, at);
                if (d < kMoveM) continue;
                const double along = gf_initialBearing(last, at) * kRadToDeg;
                (lf_angleDeg(along, e.value("heading", 0.0)) > 90 ? back : forward) += d;
                if (forward > kForwardTolerance && backBeforeForward < 0) backBeforeForward = back;
                last = at;
            }
            return forward >= kTaxiedM;
        },
        kDepartureTimeout);
    EXPECT_TRUE(taxied) << "backwards " << back << " m, forwards " << forward << " m\n" << log();
    EXPECT_GE(backBeforeForward, kPushedBackM);

    // The recorded arrival parks on the stand at its stop.
    const std::string arrived = fmt::format("{:8}: {:8} arrived at stand", "S1", scenario.arrival.callsign);
    // The half hour the program learns the option in lies between these two
    // (its clock's slot is renewed once a second, so it may lag the test's).
    const int64_t slotBeforeArrival = gf_weekdayAndHalfHour();
    ASSERT_TRUE(test::waitForLogWith(dir, arrived, kArrivalTimeout)) << log();
    const int64_t slotAfterArrival = gf_weekdayAndHalfHour();
    const auto arrival = waitForCreated({scenario.arrival.callsign}, 1s);
    ASSERT_EQ(arrival.size(), 1u);
    EXPECT_EQ(created().at(scenario.arrival.callsign).value("title", ""), "Boeing 737-900 Delta");
    const auto arrivalMoves = movesOf(arrival.begin()->second);
    ASSERT_FALSE(arrivalMoves.empty());
    EXPECT_LE(lf_metres(lf_at(arrivalMoves.back()), scenario.arrivalStand().at), kArrivalOnStandM)
        << arrivalMoves.back().dump();
    EXPECT_LE(lf_angleDeg(arrivalMoves.back().value("heading", 0.0), scenario.arrivalStand().headingDeg),
              kArrivalHeadingDeg)
        << arrivalMoves.back().dump();

    // The close leaves nothing behind and saves the learned option.
    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_TRUE(objectsLeft().empty());
    const auto learned = learnedFile();
    ASSERT_TRUE(learned.has_value()) << log();
    const std::string text = test::readFile(*learned);
    EXPECT_TRUE(lf_holdsOption(text, "S1", scenario.arrival.registration, slotBeforeArrival) ||
                lf_holdsOption(text, "S1", scenario.arrival.registration, slotAfterArrival))
        << text;

    // The next start reads it back. A title the simulator refuses is not
    // matched again by a static aircraft placed after the refusal; one that
    // was matched before the refusal came back (the placement matches the
    // next aircraft while the creation before it goes out) still asks for it.
    // The refusal holds for the clients connected: it is set once the program
    // is linked again, before the airport loads.
    int firstRun = 0;
    for (const auto& e : simEvents("connected")) firstRun = std::max(firstRun, e.value("session", 0));
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(sim->control("refusecreate " + kRefusedTitle).starts_with("ok"));
    const int secondRun = firstRun + 1;
    ASSERT_TRUE(test::waitForLogWith(dir, "Read from learned airport file", kStartTimeout)) << log();
    const std::string refused = fmt::format("'{}' could not be created by your Sim!", kRefusedTitle);
    ASSERT_TRUE(test::waitForLogWith(dir, refused, kStaticTimeout)) << log();
    // Every candidate placed: the parking controls come back.
    EXPECT_TRUE(test::gf_waitUntil([&] { return controlEnabled(rereadButton) && controlEnabled(MAX_PARK_SEL); },
                                   kStaticTimeout))
        << log();
    // The cargo stand's aircraft, the one of another livery.
    EXPECT_TRUE(test::gf_waitUntil([&] { return staticCreations(secondRun).size() >= 1; }, kStepTimeout)) << log();
    {
        const std::string text = log();  // this run's
        const size_t firstRefusal = text.find(refused);
        const std::string matched = "= " + kRefusedTitle;
        int matchedBefore = 0;
        for (size_t at = text.find(matched); at != std::string::npos; at = text.find(matched, at + 1)) {
            EXPECT_LT(at, firstRefusal) << "matched again after the refusal:\n" << text;
            ++matchedBefore;
        }
        EXPECT_LE(matchedBefore, 2) << text;
        EXPECT_EQ(creationRequests(secondRun, kRefusedTitle), matchedBefore);
        EXPECT_EQ(staticCreations(secondRun).size(), 1u);
    }
    ASSERT_NO_FATAL_FAILURE(closeProgram());
}

}  // namespace
}  // namespace vorn
