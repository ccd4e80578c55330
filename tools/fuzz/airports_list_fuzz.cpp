// libFuzzer target: arbitrary bytes as input\airports_p3d.xml, through the
// reader every start-up runs, the destination box's lookup and the closest-
// airport search, and as the park file whose nearest stand that search asks
// for, and as a link file that names a park file. A list that cannot be loaded
// is a user error (UserErrorException), as it is for the program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "airports/airports_list.h"
#include "airports/closest_stand.h"
#include "airports/park_file_sources.h"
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
        return 0;
    }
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
