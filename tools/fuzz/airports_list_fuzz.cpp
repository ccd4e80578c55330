// libFuzzer target: arbitrary bytes as input\airports_p3d.xml, through the
// reader every start-up runs, the destination box's lookup and the closest-
// airport search, and as the park file whose nearest stand that search asks
// for, and as a link file that names a park file; and as my_park_airports.txt,
// read into the park-airport list and saved back. A list that cannot be loaded
// is a user error (UserErrorException), as it is for the program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "airports/airports_list.h"
#include "airports/closest_stand.h"
#include "airports/park_airports.h"
#include "airports/park_file_sources.h"
#include "airports/reserved_stand.h"
#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "fuzz_files.h"

using namespace vorn;

namespace {
// Positions of the list's first airports that the closest-airport search starts from.
constexpr size_t kSearchesPerInput = 8;
const std::filesystem::path kParkFile = airportsFolder / "fuzz_park.xml";
const std::filesystem::path kLinkFile = airportsFolder / "fuzz_link.txt";

// The bytes as my_park_airports.txt, read with the airports list of the input
// (empty when it did not load), and its first entry saved back.
void lf_parkAirportsFrom(const uint8_t* data, size_t size) {
    std::filesystem::create_directories(myThirdpartyFolder);
    fuzz::writeInput(myParkAirportsPath, data, size);
    (void)lf_readMyParkAirports();
    if (const auto first = gf_firstParkAirport()) {
        gf_putParkAirportFirst(first->code, LatLon{first->latitude, first->longitude});
        if (lf_setParkAirport(first->code)) (void)gf_rememberUserStand("F1");
    }
    gf_saveMyParkAirport();
    (void)lf_readMyParkAirports();
    gf_clearCurrentParkAirport();
    gf_clearParkAirports();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    fuzz::writeInput(airportsListPath, data, size);
    fuzz::writeInput(kParkFile, data, size);
    fuzz::writeInput(kLinkFile, data, size);
    std::string linked;
    if (lf_readLinkFile(kLinkFile, linked)) (void)gf_safeFolderName(linked);
    gf_forgetAirports();
    try {
        (void)gf_readAirports(airportsListFile);
    } catch (const UserErrorException&) {
        lf_parkAirportsFrom(data, size);
        return 0;
    }
    lf_parkAirportsFrom(data, size);
    const ClosestStandProbe parkFileProbe = [](const AirportRecord&, const LatLon& position, std::string& stand) {
        return gf_nearestStandInParkFile(kParkFile, position, stand);
    };
    AirportsList list;
    list.read(airportsListPath);
    const size_t searches = std::min(kSearchesPerInput, list.records().size());
    for (size_t i = 0; i < searches; ++i) {
        const AirportRecord& airport = list.records()[i];
        (void)gf_lookupAirport(airport.code);
        (void)gf_airportText(airport);
        (void)list.closest(LatLon{airport.latitude, airport.longitude}, parkFileProbe);
    }
    return 0;
}
