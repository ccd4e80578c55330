// The airports side's stand service: its stand vector, the stands that know an
// aircraft, and the recording and learning it serves to live traffic.
#include "airports/stand_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/time_text.h"
#include "support/stands.h"

namespace vorn {
namespace {

using test::optionOf;
using test::StandBuilder;

constexpr LatLon kOrigin{47.0, 8.0};

int64_t slot(int32_t weekday, int32_t halfHour) { return gf_packWeekdayAndHalfHour(weekday, halfHour); }

AircraftData aircraft(const std::string& registration, const std::string& callsign) {
    AircraftData ac;
    ac.airline = "SWR";
    ac.type = "A320";
    ac.registration = registration;
    ac.callsign = callsign;
    return ac;
}

class AirportStands : public testing::Test {
protected:
    void SetUp() override {
        service.setStands({StandBuilder("A1", 20.0).at(kOrigin, 0, 0),
                           StandBuilder("A2", 20.0).at(kOrigin, 60, 0).option(optionOf("HBJXA", 2, {20}, 3, kSoftOption)),
                           StandBuilder("A3", 20.0)
                               .at(kOrigin, 120, 0)
                               .flag(&ParkStand::ramp)
                               .option(optionOf("HBJXA", 2, {21}, 1))
                               .option(optionOf("SWR12", 2, {30}, 2))});
    }
    AirportStandService service;
};

TEST_F(AirportStands, TheStandsAreServedOnceSetAndNumberedByPlace) {
    AirportStandService empty;
    EXPECT_EQ(empty.stands(), nullptr);
    EXPECT_FALSE(empty.parkFileLoaded());
    ASSERT_NE(service.stands(), nullptr);
    EXPECT_TRUE(service.parkFileLoaded());
    const auto& stands = *service.stands();
    ASSERT_EQ(stands.size(), 3u);
    EXPECT_EQ(stands[2].id, 3u);
    EXPECT_TRUE(stands[2].ramp);
    EXPECT_NEAR(gf_distanceNm(stands[0].position, stands[1].position) * 1852.0, 60.0, 0.01);
    service.clearStands();
    EXPECT_EQ(service.stands(), nullptr);
}

TEST_F(AirportStands, AStandKnowsTheKeyAtItsHalfHourAndRealOptionsAroundIt) {
    const struct {
        const char* what;
        AircraftData ac;
        int64_t at;
        const char* knowing;  // stand name or nullptr
        bool usedAround;
    } cases[] = {
        {"soft option at its half hour", aircraft("HBJXA", "SWR1"), slot(2, 20), "A2", true},
        {"real option at its half hour", aircraft("HBJXA", "SWR1"), slot(2, 21), "A3", true},
        {"beside the real option", aircraft("HBJXA", "SWR1"), slot(2, 22), nullptr, true},
        {"two away", aircraft("HBJXA", "SWR1"), slot(2, 23), nullptr, false},
        {"another day", aircraft("HBJXA", "SWR1"), slot(3, 21), nullptr, false},
        {"keyed by callsign", aircraft("", "SWR12"), slot(2, 30), "A3", true},
        {"registration before callsign", aircraft("HBJXB", "SWR12"), slot(2, 30), nullptr, false},
        {"half hour outside the day", aircraft("HBJXA", "SWR1"), slot(2, 48), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParkStand* known = service.standKnowing(c.ac, c.at);
        EXPECT_EQ(known ? known->name : std::string("none"), c.knowing ? c.knowing : "none");
        if (gf_halfHourOf(c.at) < 48) {
            EXPECT_EQ(service.optionUsedAround(c.ac, c.at), c.usedAround);
        }
    }
    EXPECT_THROW(service.optionUsedAround(aircraft("HBJXA", "SWR1"), slot(2, 48)), std::out_of_range);
}

TEST_F(AirportStands, RecordingAndLearningAreSoftAndIdsGrow) {
    ParkStand& stand = (*service.stands())[2];
    const AircraftData ac = aircraft("HBJXC", "SWR8_");
    const auto id = service.recordStandOption(stand, ac, "HBJXC", slot(5, 10), kSoftOption);
    ASSERT_EQ(id, 3u);
    const StandOption& recorded = stand.options.back();
    EXPECT_EQ(recorded.kind, kSoftOption);
    EXPECT_EQ(recorded.callsign, "SWR8");
    StandStay stay{slot(5, 10), *id};
    EXPECT_TRUE(service.learnStandOption(stand, ac, "HBJXC", slot(5, 12), stay, kSoftOption));
    EXPECT_EQ(stand.options.back().slots, test::halfHoursOf({10, 11, 12}));
    EXPECT_EQ(stay.stamp, slot(5, 12));
    EXPECT_FALSE(service.learnStandOption(stand, ac, "HBJXC", slot(5, 20), stay, kSoftOption));
}

}  // namespace
}  // namespace vorn
