// The add-on airport scan over 3,000 scenery files written by tools/bgl_writer,
// sized like a real scenery library (log-normal, median about 100 KB, at most
// 8 MB, fixed seed), each with an airport section, so that each is read whole.
// One in ten holds an airport of 50 parking spots, which gets a generated park
// file in airports\my_thirdparty (no publisher, no archive entries); the rest
// is filler. Measured: the scan from its start to the report written (the
// walk, the tasks, the park files, AirportsScanLog.txt), in manual mode
// without downloads. Floor: the same walk and every file read whole on all
// cores (as many threads as hardware threads), in the same process, warm.
// Floor and scan are timed in pairs, one right after the other.
//
// The scenery files are generated into a temporary folder and removed at the
// end (--keep keeps them); the program's folders are in build/bench-work/bgl_scan.
//   bench_bgl_scan [--pairs N] [--keep]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "airports/addon_airports_scan.h"
#include "airports/addon_folder_scan.h"
#include "airports/archive_links.h"
#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "bench.h"
#include "bgl_writer.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/process_id.h"
#include "core/task_limit.h"
#include "core/text_file.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFiles = 3000;
constexpr int kAirportEvery = 10;
constexpr int kStands = 50;
constexpr double kMedianBytes = 100.0 * 1024;
constexpr double kSigma = 1.0;
constexpr size_t kMaxBytes = 8u * 1024 * 1024;
constexpr size_t kMinFiller = 64;
constexpr unsigned kSeed = 20261213;
constexpr int kFilesPerFolder = 100;

bglw::Airport benchAirport(int index) {
    bglw::Airport airport;
    airport.code = fmt::format("K{:03}", index);
    airport.names = {airport.code + " Regional"};
    for (int i = 0; i < kStands; ++i) {
        bglw::Parking parking;
        parking.number = static_cast<uint32_t>(i + 1);
        parking.latitude = 40.0 + 0.0005 * i;
        parking.longitude = -100.0 + 0.01 * index;
        airport.parking.push_back(parking);
    }
    return airport;
}

// Writes the set; the total size in bytes.
uintmax_t generate(const fs::path& scenery) {
    std::mt19937_64 random(kSeed);
    std::lognormal_distribution<double> size(std::log(kMedianBytes), kSigma);
    uintmax_t total = 0;
    for (int i = 0; i < kFiles; ++i) {
        const size_t bytes = std::min(kMaxBytes, static_cast<size_t>(size(random)));
        bglw::BglFile file;
        bglw::Section airports;
        if (i % kAirportEvery == 0)
            airports.subsections = {bglw::Subsection{{benchAirport(i / kAirportEvery)}, {}}};
        else
            airports.subsections = {bglw::Subsection{}};
        bglw::Section filler;
        filler.type = 0x65;
        file.sections = {airports, filler};
        const size_t head = bglw::writeBgl(file).size();
        filler.fillerBytes = std::max(kMinFiller, bytes > head ? bytes - head + filler.fillerBytes : kMinFiller);
        file.sections = {airports, filler};
        const fs::path folder = scenery / fmt::format("area{:02}", i / kFilesPerFolder);
        fs::create_directories(folder);
        const fs::path path = folder / fmt::format("scenery{:04}.bgl", i);
        if (!bglw::writeBglFile(file, path)) {
            std::printf("FAILED: cannot write %s\n", gf_pathToUtf8(path).c_str());
            std::exit(1);
        }
        total += fs::file_size(path);
    }
    return total;
}

// The floor: the walk, then every file read whole on all hardware threads.
size_t readAll(const fs::path& scenery) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(scenery))
        if (entry.is_regular_file() && entry.path().extension() == ".bgl") files.push_back(entry.path());
    std::atomic<size_t> next{0};
    std::atomic<size_t> bytesRead{0};
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                std::vector<uint8_t> bytes;
                if (lf_readBGLbytes(files[i], bytes)) bytesRead += bytes.size();
            }
        });
    for (std::thread& thread : threads) thread.join();
    return bytesRead.load();
}

void scan(const fs::path& scenery) {
    gf_resetTaskLimit();
    lf_scanAndReport({gf_pathToUtf8(scenery)});
}

// The same walk and tasks with every file read and parsed, but no airport handed on: no park file.
void scanWithoutParkFiles(const fs::path& scenery) {
    gf_resetTaskLimit();
    lf_scanAddonFolders({gf_pathToUtf8(scenery)}, [](const fs::path& file) { lf_processBGLfile(file, {}); });
    gf_takeScanMessages();
}

size_t parkFiles() {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(myThirdpartyFolder))
        if (entry.path().extension() == ".xml") ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int pairs = 5;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--pairs" && i + 1 < argc) pairs = std::max(1, std::atoi(argv[++i]));
        if (std::string_view(argv[i]) == "--keep") keep = true;
    }
    // The program's folders (log, report, park files) stay in the bench's work
    // folder; the scenery files go to a temporary folder.
    const fs::path work = fs::absolute(fs::path(CORVANE_BENCH_WORK_DIR) / "bgl_scan");
    const fs::path scenery = fs::temp_directory_path() / fmt::format("corvane_bgl_scan_{}", gf_processId());
    fs::remove_all(work / airportsFolder);
    fs::create_directories(work);
    fs::current_path(work);
    fs::create_directories(infoFolder);
    fs::create_directories(myThirdpartyFolder);
    gf_openLog();
    std::printf("generating %d files in %s ...\n", kFiles, gf_pathToUtf8(scenery).c_str());
    const uintmax_t total = generate(scenery);
    std::printf("%d files, %.0f MB, %u hardware threads\n", kFiles, static_cast<double>(total) / 1e6,
                std::thread::hardware_concurrency());
    gf_emptyLinkFolders();

    // One checked scan (also the warm-up): a park file per airport, nothing reported.
    bench::keep(readAll(scenery));
    scan(scenery);
    // Every airport has more stands than its (missing) archived file: only that is marked.
    std::string fault;
    for (const std::string& line : gf_readTextFileToStringVector(airportsScanLogPath, 0))
        if (line.starts_with("===>") && line.find("parkpos while archived one has 0") == std::string::npos) fault = line;
    const size_t expected = kFiles / kAirportEvery;
    std::printf("park files: %zu of %zu\n", parkFiles(), expected);
    int status = 0;
    if (parkFiles() != expected || !fault.empty()) {
        std::printf("%s\nFAILED: the scan did not generate every park file, or reported a fault\n", fault.c_str());
        status = 1;
    }
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs && status == 0; ++pair) {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(readAll(scenery));
        const auto floorEnd = std::chrono::steady_clock::now();
        scan(scenery);
        const auto scanEnd = std::chrono::steady_clock::now();
        scanWithoutParkFiles(scenery);
        const auto withoutEnd = std::chrono::steady_clock::now();
        const double floorMs = Milliseconds(floorEnd - start).count();
        const double scanMs = Milliseconds(scanEnd - floorEnd).count();
        const double withoutMs = Milliseconds(withoutEnd - scanEnd).count();
        ratios.push_back(scanMs / floorMs);
        std::printf("pair %d: floor %.0f ms, scan to report %.0f ms (%.2f x floor), without the park files %.0f ms "
                    "(%.2f x floor)\n",
                    pair + 1, floorMs, scanMs, scanMs / floorMs, withoutMs, withoutMs / floorMs);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("median scan / floor: %.2f\n", ratios[ratios.size() / 2]);
    }
    // The share of the park files' writes: the same writes alone, on one thread.
    if (status == 0) {
        std::vector<ApfData> airports;
        for (int i = 0; i < static_cast<int>(expected); ++i) {
            std::vector<uint8_t> bytes = bglw::writeBgl(bglw::oneAirport(benchAirport(i)));
            lf_processBGLbytes(bytes, "x.bgl", [&](ApfData& airport, const std::string&, uint32_t) {
                airport.publisher = "unknown";
                airports.push_back(airport);
            });
        }
        gf_takeScanMessages();
        const auto start = std::chrono::steady_clock::now();
        for (ApfData& airport : airports) lf_generateApf(airport, 1);
        const double writeMs = Milliseconds(std::chrono::steady_clock::now() - start).count();
        gf_takeScanMessages();
        std::printf("the %zu park files written one after another: %.0f ms\n", airports.size(), writeMs);
    }
    if (!keep) fs::remove_all(scenery);
    return status;
}
