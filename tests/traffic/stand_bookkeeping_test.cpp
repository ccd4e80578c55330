// The half hours live traffic records on the stands, as the choice of a stand
// for the next aircraft sees them.
#include <gtest/gtest.h>

#include "airports/stand_service.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "support/stands.h"
#include "traffic/live_aircraft.h"
#include "traffic/stand_bookkeeping.h"

namespace vorn {
namespace {

constexpr LatLon kOrigin{47.0, 8.0};
// The half hour asked for: Monday 5.
const int64_t kAsked = gf_packWeekdayAndHalfHour(1, 5);

class StandBookkeeping : public testing::Test {
protected:
    void SetUp() override {
        RANDOM.value.store(false);
        gf_setStandService(&service);
    }
    void TearDown() override {
        gf_setStandService(nullptr);
        RANDOM.value.store(true);
    }
    static LiveAc aircraft() {
        TrafficRecord r;
        r.id = 4711;
        r.callsign = "EZY12";
        r.registration = "GEZAA";
        r.airline = "EZY";
        r.type = "A320";
        r.lat = kOrigin.lat;
        r.lon = kOrigin.lon;
        AircraftData data(r);
        data.id = r.id;
        data.halfWingspan = 17 * kNauticalMilesPerMeter;
        data.sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
        return LiveAc(r.point(), std::move(data), 0.0);
    }
    std::string chosen(const AircraftData& ac) {
        const ParkStand* s = service.chooseStand(kAsked, ac, false);
        return s ? s->name : "none";
    }
    AirportStandService service;
};

TEST_F(StandBookkeeping, AHalfHourAddedToASoftOptionInPlaceTakesTheStandForTheNextChoice) {
    for (const bool mapFlag : {false, true}) {
        SCOPED_TRACE(mapFlag);
        const LiveAc ac = aircraft();
        service.setStands({test::StandBuilder("G1", 20).option(test::optionOf("GEZAA", 1, {4}, 1, kSoftOption)),
                           test::StandBuilder("G2", 20).build()});
        ParkStand& g1 = (*service.stands())[0];
        // With the map flag the stay recorded at this half hour takes it.
        if (mapFlag) g1.optionByAircraft[ac.id] = StandStay{kAsked, 1};
        EXPECT_EQ(chosen(ac), "G1");
        ASSERT_TRUE(lt_addStandOption(g1.id, ac, kAsked, mapFlag, kSoftOption));
        ASSERT_EQ(g1.options.size(), 1u) << "the option itself got the half hour";
        EXPECT_EQ(chosen(ac), "G2");
    }
}

}  // namespace
}  // namespace vorn
