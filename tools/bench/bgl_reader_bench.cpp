// The BGL airport reader: one task body (lf_processBGLfile: reading the file
// and making every airport's stands) on an 8 MB scenery file written by
// tools/bgl_writer: 1000 airports of 200 parking spots and 4 helipads each,
// a third of the spots with duplicate identifiers.
#include <cstdio>
#include <filesystem>
#include <string>

#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "bench.h"
#include "bgl_writer.h"
#include "core/task_limit.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

constexpr int kAirports = 1000;
constexpr uint32_t kSpots = 200;

bglw::Airport benchAirport(int index) {
    bglw::Airport airport;
    airport.ab = index % 2 == 1;
    airport.code = std::string("K") + static_cast<char>('A' + index / 676 % 26) +
                   static_cast<char>('A' + index / 26 % 26) + static_cast<char>('A' + index % 26);
    airport.names = {airport.code + " Regional Airport"};
    for (int h = 0; h < 4; ++h) airport.helipads.push_back({40.0 + 0.001 * h, -100.0 + 0.01 * index, 20.0f, 90.0f});
    for (uint32_t i = 0; i < kSpots; ++i) {
        bglw::Parking spot;
        spot.nameCode = 10;
        spot.number = i % 3 == 0 ? i + 1 : i;
        spot.radiusMetres = 15.0f + static_cast<float>(i % 20);
        spot.latitude = 40.0 + 0.0001 * i;
        spot.longitude = -100.0 + 0.01 * index;
        spot.airlines = {"AAL", "UAL"};
        airport.parking.push_back(spot);
    }
    return airport;
}

}  // namespace

int main() {
    const fs::path folder = fs::path(CORVANE_BENCH_WORK_DIR) / "bgl";
    fs::create_directories(folder);
    const fs::path file = folder / "large.bgl";
    bglw::BglFile bgl;
    bglw::Section section;
    section.subsections.clear();
    for (int s = 0; s < 10; ++s) {
        bglw::Subsection sub;
        for (int a = 0; a < kAirports / 10; ++a) sub.airports.push_back(benchAirport(s * (kAirports / 10) + a));
        section.subsections.push_back(sub);
    }
    bgl.sections = {section};
    if (!bglw::writeBglFile(bgl, file)) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return 1;
    }
    size_t stands = 0;
    const bench::Figure figure = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            stands = 0;
            runningTasks = 1;
            lf_processBGLfile(file, [&stands](ApfData& airport, const std::string&, uint32_t) {
                stands += airport.stands.size();
            });
            gf_takeScanMessages();
        }
    }, 1, 5);
    std::printf("%.1f MB, %d airports, %zu stands\n", static_cast<double>(fs::file_size(file)) / 1e6, kAirports,
                stands);
    bench::report("lf_processBGLfile, 8 MB", figure);
    return 0;
}
