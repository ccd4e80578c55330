// Hostile sizes: the BGL reader on one airport record of many helipads (all
// at different places), the read of a park file of many stands at one place,
// and the neighbour linking of 4,096 stands in a row and at one place.
//   bench_hostile_sizes [HELIPADS [STANDS]]   (defaults 200000 and 20000)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "airports/bgl_airports.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/scan_messages.h"
#include "bench.h"
#include "bgl_writer.h"
#include "core/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

// Fixed, whatever counts the command line gives.
constexpr int kLinkedStands = 4096;
// The point all co-located stands share, and where the row starts.
constexpr double kPlaceLat = 47.45, kPlaceLon = 8.56;

// Helipads on a grid of 500 per row, 0.001 degrees apart. For example, i = 501 lies at 40.001,
// 8.001.
std::vector<uint8_t> helipadFile(int helipads) {
    bglw::Airport airport;
    airport.code = "LSZH";
    for (int i = 0; i < helipads; ++i)
        airport.helipads.push_back(bglw::Helipad{40.0 + 0.001 * (i / 500), 8.0 + 0.001 * (i % 500), 20.0f, 90.0f});
    return bglw::writeBgl(bglw::oneAirport(airport));
}

// Every stand, S1 to Sn, has the same latitude and longitude.
std::string colocatedParkFile(int stands) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<meta><info name=\"author\" value=\"a\"/><info name=\"version\" value=\"1\"/>"
        "<info name=\"date\" value=\"d\"/></meta>\n<parameters><parameter name=\"airport_name\" value=\"Bench\"/>"
        "<parameter name=\"publisher\" value=\"Bench\"/><parameter name=\"altitude\" value=\"1400\"/></parameters>\n"
        "<parkpositions>";
    for (int i = 1; i <= stands; ++i)
        text += fmt::format(R"(<parkpos id="S{}" latitude="{}" longitude="{}" heading="0" radius="20"/>)", i,
                            kPlaceLat, kPlaceLon);
    return text + "</parkpositions>\n";
}

// Stands S0 to S4095, either all at one point or each 0.0006 degrees of latitude (about 67 m)
// north of the last.
std::vector<ParkStand> standsAt(bool colocated) {
    std::vector<ParkStand> stands;
    for (int i = 0; i < kLinkedStands; ++i)
        stands.push_back(gf_parkPosition(fmt::format("S{}", i), {},
                                         {kPlaceLat + (colocated ? 0.0 : 0.0006 * i), kPlaceLon}, 0.0, 20.0, 1, 1, 1));
    return stands;
}

}  // namespace

// Counts that std::atoi cannot read become 0.
int main(int argc, char** argv) {
    const int helipads = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int parkStands = argc > 2 ? std::atoi(argv[2]) : 20000;
    // The folder is kept after the run. Changing into it makes the relative myThirdpartyFolder
    // resolve there.
    const fs::path work = fs::path(CORVANE_BENCH_WORK_DIR) / "hostile_sizes";
    fs::create_directories(work);
    fs::current_path(work);
    fs::create_directories(myThirdpartyFolder);

    // Built once, outside the timed passes.
    const std::vector<uint8_t> bgl = helipadFile(helipads);
    size_t taken = 0;
    const bench::Figure reader = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            // The callback records how many stands the reader made of the helipads, and that count
            // is printed after the passes.
            lf_processBGLbytes(bgl, "bench.bgl",
                               [&taken](ApfData& airport, const std::string&, uint32_t) { taken = airport.stands.size(); });
            // Takes each pass's scan messages, so they do not pile up over the repeats.
            gf_takeScanMessages();
        }
    }, 1, 3);
    std::printf("%d helipads, %zu taken\n", helipads, taken);
    bench::report(fmt::format("BGL airport of {} helipads", helipads), reader);

    const fs::path parkFile = myThirdpartyFolder / "LSZH.xml";
    {
        // Written in binary, so the text reaches the file unchanged. The scope closes it before
        // the timed reads.
        std::FILE* out = std::fopen(parkFile.string().c_str(), "wb");
        const std::string text = colocatedParkFile(parkStands);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    std::string message;
    size_t read = 0;
    const bench::Figure load = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            // A fresh vector each pass, so read counts one file only.
            std::vector<ParkStand> stands;
            // parkFileInfo and parkQuality are shared objects the read fills. The returned message
            // is printed after the passes.
            message = gf_readApf("LSZH", gf_pathToUtf8(parkFile), parkFileInfo, parkQuality, stands);
            read = stands.size();
        }
    }, 1, 3);
    std::printf("park file of %d co-located stands: %zu read, '%s'\n", parkStands, read, message.c_str());
    bench::report(fmt::format("park file of {} co-located stands", parkStands), load);

    // The row comes first, then the single point.
    for (const bool colocated : {false, true}) {
        std::vector<ParkStand> stands = standsAt(colocated);
        const bench::Figure link = bench::measure([&](long n) {
            // Works in place on the same vector on every repeat.
            for (long i = 0; i < n; ++i) gf_numberStandsAndLinkNeighbours(stands);
        }, 1, 5);
        bench::report(fmt::format("neighbours of {} stands {}", kLinkedStands, colocated ? "at one place" : "in a row"),
                      link);
    }
    return 0;
}
