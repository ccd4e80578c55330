// The airports list: reading the generated list (tools/airports_list/run) as
// the start-up does, and one closest-airport search, the on-ground check of
// the user aircraft, at an airport with a neighbour within 5 nm (both park
// files looked up) and in open country.
//   bench_airports [FILE]   default: build/airports/airports_p3d.xml of the source tree
#include <cstdio>
#include <filesystem>
#include <string>

#include "airports/airports_list.h"
#include "bench.h"
#include "core/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

}  // namespace

int main(int argc, char** argv) {
    const fs::path list = argc > 1 ? fs::path(argv[1]) : fs::path(CORVANE_SOURCE_DIR) / "build/airports/airports_p3d.xml";
    if (!fs::exists(list)) {
        std::fprintf(stderr, "no airports list at %s: run tools/airports_list/run first\n", list.string().c_str());
        return 1;
    }
    AirportsList airports;
    const bench::Figure read = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) airports.read(list);
    }, 1, 5);
    std::printf("%zu airports\n", airports.records().size());
    bench::report("read the list", read);

    const ClosestStandProbe noParkFiles = [](const AirportRecord&, const LatLon&, std::string&) {
        return kNoStandDistanceNm;
    };
    const struct {
        const char* name;
        LatLon position;
    } places[] = {
        {"closest airport, on YMML (YMEN 4.3 nm)", {-37.6690, 144.8410}},
        {"closest airport, on KJFK alone", {40.6413, -73.7781}},
        {"closest airport, open sea", {45.0, -30.0}},
    };
    for (const auto& place : places) {
        const bench::Figure figure = bench::measure([&](long n) {
            for (long i = 0; i < n; ++i) bench::keep(airports.closest(place.position, noParkFiles));
        }, 2000);
        bench::report(place.name, figure);
    }
    return 0;
}
