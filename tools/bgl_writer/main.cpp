// bgl_writer FOLDER: writes the sample scenery files (the fuzz seeds of the
// BGL reader) into FOLDER.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bgl_writer.h"

namespace {

using namespace bglw;

// Four parking entries: the first two share name code 10 and number 1, entry 2 has type 5, entry 3
// has name code 12 and number 3, and the even entries carry two airline codes.
Airport sampleAirport(bool ab, const std::string& code) {
    Airport airport;
    airport.ab = ab;
    airport.code = code;
    airport.names = {code + " International"};
    airport.helipads = {Helipad{47.001, 8.001, 18.0f, 359.0f}};
    for (uint32_t i = 0; i < 4; ++i) {
        Parking spot;
        spot.nameCode = i == 3 ? 12 : 10;  // gates "g", one "A"
        // Gives types 8, 9, 5 and 9 for i = 0 to 3.
        spot.type = i == 2 ? 5 : 8 + i % 2;
        spot.number = i < 2 ? 1 : i;       // two "g1": a duplicate
        spot.radiusMetres = 18.0f + 5.0f * static_cast<float>(i);
        spot.latitude = 47.0 + 0.0002 * i;
        spot.longitude = 8.0 + 0.0003 * i;
        if (i % 2 == 0) spot.airlines = {"SWR", "DLH"};
        airport.parking.push_back(spot);
    }
    return airport;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bgl_writer FOLDER\n");
        // Exit code 2 for bad usage, and 1 when a file cannot be written.
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    std::vector<std::pair<std::string, BglFile>> files;
    BglFile two;
    Section other;
    // A non-airport section comes first, so the airport section's tables start after its filler.
    other.type = 0x65;
    Section airports;
    airports.subsections = {Subsection{{sampleAirport(false, "LSZH")}, {}},
                            Subsection{{sampleAirport(true, "KSEA")}, {}}};
    two.sections = {other, airports};
    files.emplace_back("two_subsections.bgl", two);

    BglFile after = oneAirport(sampleAirport(true, "EDDF"));
    // EGLL is written after EDDF's data, outside the subsection's stated data size.
    after.sections[0].subsections[0].afterData = {sampleAirport(false, "EGLL")};
    files.emplace_back("after_data.bgl", after);

    Airport overrun = sampleAirport(false, "LFPG");
    // The parking list claims three more entries than it holds.
    overrun.parkingCountExtra = 3;
    files.emplace_back("parking_overrun.bgl", oneAirport(overrun));

    BglFile truncated = two;
    // The full image of two minus its last 7 bytes; writeBgl runs once here only to learn the
    // length.
    truncated.truncateAt = writeBgl(two).size() - 7;
    files.emplace_back("truncated.bgl", truncated);

    // Stops at the first file that cannot be written, leaving any files already written in place.
    for (const auto& [name, file] : files) {
        if (!writeBglFile(file, folder / name)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
            return 1;
        }
    }
    return 0;
}
