// Writes the parking scenario of a recorded arrival at an airport of the test
// airports list into a folder: CODE.xml (the park file for
// airports\my_thirdparty) and departure.traj; prints the simulator stand-in's
// user position and the second the recording is played from:
//   user=LAT,LON,ALT
//   start=SECONDS
//   parking_scenario RECORDING CODE FOLDER
#include <cstdio>
#include <exception>
#include <filesystem>

#include <fmt/format.h>

#include "support/files.h"
#include "support/parking_scenario.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: parking_scenario RECORDING CODE FOLDER\n", stderr);
        return 2;
    }
    try {
        const auto scenario = vorn::test::parkingScenario(argv[1], argv[2]);
        const std::filesystem::path folder = argv[3];
        std::filesystem::create_directories(folder);
        vorn::test::writeFile(folder / (scenario.airportCode + ".xml"), scenario.parkFile());
        vorn::test::writeFile(folder / "departure.traj", scenario.departureTrajectory());
        fmt::print("user={}\nstart={:.0f}\n", scenario.userAt(), scenario.replayStart);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parking_scenario: %s\n", e.what());
        return 1;
    }
}
