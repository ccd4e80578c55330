// The airports side's park airport under the life-cycle harness: a program
// folder of its own with an airports list of one airport, the park file
// written by the program's writer into my_thirdparty, my_park_airports.txt
// naming it, and the park-airport check loading it with the user aircraft in
// the air above it.
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airport_load.h"
#include "airports/park_airports.h"
#include "airports/park_file.h"
#include "airports/reserved_stand.h"
#include "airports/static_count.h"
#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/run_control/run_state.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/traffic_harness.h"
#include "traffic/park_airport_driver.h"
#include "traffic/park_airport_state.h"

namespace vorn::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCode = "TEST";
constexpr const char* kIata = "TST";
// The user aircraft is this high above the airport while the check loads it.
constexpr double kLoadingHeightFt = 3000.0;

// The running test's own folder for the program's files.
fs::path lf_programFolder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = info ? fmt::format("{}.{}.airports", info->test_suite_name(), info->name()) : "airports";
    for (char& c : leaf)
        if (c == '/') c = '_';
    return freshDir(leaf);
}

class AirportsParkAirport final : public HarnessParkAirport {
public:
    AirportsParkAirport(LatLon position, double elevationFt) {
        if (elevationFt != std::round(elevationFt))
            throw std::invalid_argument("a park file holds the elevation in whole feet");
        const fs::path dir = lf_programFolder();
        fs::create_directories(dir / inputFolder);
        writeFile(dir / airportsListPath,
                  fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<airports>\n"
                              "  <airport code=\"{}\" iata=\"{}\" lat=\"{:.6f}\" lon=\"{:.6f}\" alt=\"{:.0f}\"/>\n"
                              "</airports>\n",
                              kCode, kIata, position.lat, position.lon, elevationFt));
        folder_.emplace(dir);

        ApfData data;
        data.code = kCode;
        data.airportName = "Harness Airport";
        data.publisher = "Harness Scenery";
        data.altitude = static_cast<int32_t>(elevationFt);
        data.stands = gf_standRow(position, 6, "A");
        fs::create_directories(myThirdpartyFolder);
        if (!gf_writeApf(data, myThirdpartyFolder / (std::string(kCode) + ".xml"), kApfGenerated))
            throw std::runtime_error("the park file was not written");
        writeFile(myParkAirportsPath, std::string(kCode) + "\n");

        gf_forgetAirports();
        if (!gf_readAirports(airportsListFile)) throw std::runtime_error("the airports list was not read");
        if (!lf_readMyParkAirports()) throw std::runtime_error("my_park_airports.txt was not read");
        CUSTOM_PARKING_PERCENTAGE.value.store(0);
        liveMaxChoice.store(MAX_LIVE_SEL.value.load());

        // The check loads an airport in sight of the user aircraft in the air
        // (on the ground its stand would become the reserved one).
        const UserAircraftData user = userAircraft;
        const bool onGround = userOnGround.load();
        const bool valid = userDataValid.load();
        userAircraft.latitude = position.lat;
        userAircraft.longitude = position.lon;
        userAircraft.altAboveGround = kLoadingHeightFt;
        userOnGround.store(false);
        userDataValid.store(true);
        gf_resetParkAirportDriver();
        gf_handleParkAirports(false);  // in sight
        gf_handleParkAirports(false);  // loaded
        userAircraft = user;
        userOnGround.store(onGround);
        userDataValid.store(valid);
        if (!parkAirportLoaded.load() || stands() == nullptr) throw std::runtime_error("the park airport was not loaded");
    }

    ~AirportsParkAirport() override {
        if (gf_parkAirportSet()) gf_removeParkedAircraft();
        gf_resetParkAirportDriver();
        gf_clearStaticParkingBusy();
        gf_clearParkAirports();
        gf_forgetAirports();
        CUSTOM_PARKING_PERCENTAGE.value.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
        MAX_LIVE_SEL.value.store(MAX_LIVE_SEL.defaultValue);
        folder_.reset();
    }

    std::vector<ParkStand>* stands() override { return gf_parkAirportStands().stands(); }
    std::vector<StaticCandidate>& candidates() override {
        auto* candidates = gf_parkAirportStands().staticCandidates();
        if (candidates == nullptr) throw std::logic_error("no park airport is loaded");
        return *candidates;
    }
    void setReserved(std::string stand) override { gf_setUserReservedStand(std::move(stand)); }
    // The static parking percentage that makes the airport want that many
    // aircraft (above 100 % where a test wants more than there are stands).
    void setMaxParked(int32_t most) override {
        const auto count = static_cast<double>(stands()->size());
        const int32_t percent = most < 1 ? 0 : static_cast<int32_t>(std::ceil(most * 100.0 / count));
        CUSTOM_PARKING_PERCENTAGE.value.store(percent);
        if (gf_parkAirportStands().maxParkedAircraft() != std::max(most, 0))
            throw std::logic_error(fmt::format("no percentage gives {} of {} stands", most, count));
    }

private:
    std::optional<ScopedCurrentFolder> folder_;
};

}  // namespace

std::unique_ptr<HarnessParkAirport> gf_airportsParkAirport(LatLon position, double elevationFt) {
    return std::make_unique<AirportsParkAirport>(position, elevationFt);
}

std::unique_ptr<HarnessParkAirport> gf_makeParkAirport(ParkKind kind, LatLon position, double elevationFt) {
    if (kind == ParkKind::airports) return gf_airportsParkAirport(position, elevationFt);
    return std::make_unique<FakeParkAirport>(position, elevationFt);
}

std::string gf_parkKindName(const testing::TestParamInfo<ParkKind>& info) {
    return info.param == ParkKind::airports ? "Airports" : "Fake";
}

}  // namespace vorn::test
