// The liveries scan over 20,000 generated aircraft.cfg files (1,000 packages
// of 20, 3 to 14 [fltsim.N] sections each, with long description lines),
// against a plain baseline in the same process: walk the tree, read each file
// and cut it into lines and [fltsim.N] sections on all cores (reused
// threads). Everything runs after a warm-up pass, so the files are in the
// cache.
//
// The aircraft database is loaded first (the generated one when the build has
// it, else the test sample), and every section names a known type and airline
// and the folders and air file it needs, so every section becomes a livery:
// the benchmark counts them and fails when one is missing or reported.
//
// The tree is generated once into build/bench-work and kept (a stamp names its
// layout), since creating and removing some 200,000 entries takes longer than
// the benchmark; the native and the Windows build read the same tree. Remove
// build/bench-work to get rid of it.
//   bench_liveries_scan [--scan-only | --rounds N | --pairs N]
//     --scan-only: the walk and parse alone, for a profiler;
//     --rounds N:  N timed rounds per figure (default 9), for slow runs;
//     --pairs N:   N baseline passes each followed at once by a scan (walk
//                  and parse), each pair timed and compared: on a shared
//                  machine whose load changes by the minute, and under Wine
//                  where one scan takes a minute, the two sides of a pair
//                  see about the same machine.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "aircraft/liveries_scan.h"
#include "aircraft/livery_folder_walk.h"
#include "aircraft/livery_tables.h"
#include "aircraft/scan_reports.h"
#include "aircraft/scanned_liveries.h"
#include "bench.h"
#include "bench_dbase.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/task_limit.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int kPackages = 1000;
constexpr int kFilesPerPackage = 20;
constexpr int kFiles = kPackages * kFilesPerPackage;
constexpr int kFewestSections = 3;
constexpr int kSectionCounts = 12;  // 3 to 14 sections
constexpr size_t kDescriptionBytes = 500;
// Names the tree's layout; a tree with another stamp is generated again.
constexpr std::string_view kLayoutStamp = "liveries scan bench tree 2";

// Airlines and types both the generated database and the test sample know.
const char* const kAirlines[] = {"BAW", "DLH", "KLM", "UAL", "AAL", "EZY", "SWR", "EWG", "FDX", "UPS"};
const char* const kTypes[] = {"A320", "A321", "B738", "B739", "E190", "CRJ9",
                              "DH8D", "B744", "B77W", "A388", "A333", "B763"};
constexpr int kAirlineCount = static_cast<int>(std::size(kAirlines));
constexpr int kTypeCount = static_cast<int>(std::size(kTypes));

int sectionsOfFile(int n) { return kFewestSections + n % kSectionCounts; }

// One aircraft.cfg of the common shape: [fltsim.N] sections of some twenty
// lines with a long description, [General], then flight model sections.
std::string generatedCfg(int n) {
    const char* type = kTypes[n % kTypeCount];
    const std::string description(kDescriptionBytes, 'd');
    std::string text = "// Generated aircraft for the liveries scan benchmark\r\n\r\n";
    for (int s = 0; s < sectionsOfFile(n); ++s) {
        const char* airline = kAirlines[(n + s) % kAirlineCount];
        const bool cargo = (n + s) % 9 == 0;
        text += fmt::format(
            "[fltsim.{0}]\r\ntitle=Generated {1} {2} livery {3}-{0}\r\nsim=Generated {2}\r\nmodel=\r\npanel=\r\n"
            "sound=\r\ntexture={1}{0}\r\nkb_checklists=Generated_check\r\nkb_reference=Generated_ref\r\n"
            "atc_id=G-{3:05}{4}\r\natc_airline={1}\r\natc_flight_number={3}\r\natc_heavy=0\r\n"
            "atc_parking_types={5}\r\natc_parking_codes={1}\r\nui_manufacturer=\"Generated\"\r\n"
            "ui_type=\"{2}\"\r\nui_variation=\"{1} {0}\"\r\nui_typerole=\"Commercial Airliner\"\r\n"
            "ui_createdby=\"Generated\"\r\ndescription=\"{1} {2}: {6}\"\r\nvisual_damage=0\r\n\r\n",
            s, airline, type, n, static_cast<char>('A' + s), cargo ? "CARGO" : "GATE,RAMP", description);
    }
    text += fmt::format(
        "[General]\r\natc_type=GENERATED\r\natc_model={0}\r\neditable=1\r\nperformance=\"Cruise 450 kt\"\r\n"
        "Category=airplane\r\n\r\n",
        type);
    for (int block = 0; block < 8; ++block) {
        text += fmt::format("[flight_tuning.{}]\r\n", block);
        for (int k = 0; k < 6; ++k) text += fmt::format("value_{}_{}=0.{}{}\r\n", block, k, block, k);
        text += "\r\n";
    }
    return text;
}

// The folder of file n: package, SimObjects\Airplanes, aircraft.
fs::path aircraftFolder(const fs::path& liveries, int n) {
    return liveries / fmt::format("package {:04}", n / kFilesPerPackage) / "SimObjects" / "Airplanes" /
           fmt::format("Generated aircraft {:02}", n % kFilesPerPackage);
}

// The tree: per file its aircraft.cfg, the model folder, one texture folder
// per section and the air file, as the scan checks them.
void generateTree(const fs::path& liveries, const fs::path& stamp) {
    fs::remove(stamp);
    fs::remove_all(liveries);
    for (int n = 0; n < kFiles; ++n) {
        const fs::path folder = aircraftFolder(liveries, n);
        fs::create_directories(folder / "model");
        for (int s = 0; s < sectionsOfFile(n); ++s)
            fs::create_directory(folder / fmt::format("texture.{}{}", kAirlines[(n + s) % kAirlineCount], s));
        std::ofstream(folder / fmt::format("Generated {}.air", kTypes[n % kTypeCount]), std::ios::binary) << "air";
        std::ofstream(folder / "aircraft.cfg", std::ios::binary) << generatedCfg(n);
    }
    std::ofstream(stamp, std::ios::binary) << kLayoutStamp;
}

bool treeIsCurrent(const fs::path& stamp) {
    std::ifstream in(stamp, std::ios::binary);
    std::string text;
    std::getline(in, text);
    return text == kLayoutStamp;
}

size_t expectedLiveries() {
    size_t count = 0;
    for (int n = 0; n < kFiles; ++n) count += static_cast<size_t>(sectionsOfFile(n));
    return count;
}

// The baseline: the same files found, read and cut into lines and sections on
// all cores.
size_t readAndSplit(const fs::path& root) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (lf_isCfgFileName(entry.path()) && entry.is_regular_file()) files.push_back(entry.path());
    std::atomic<size_t> next{0};
    std::atomic<size_t> sections{0};
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                std::ifstream in(files[i], std::ios::binary);
                std::ostringstream content;
                content << in.rdbuf();
                const std::string text = content.str();
                std::vector<std::string> lines;
                std::vector<std::vector<std::string_view>> cut;
                size_t start = 0;
                while (start < text.size()) {
                    size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    std::string line = text.substr(start, end - start);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    lines.push_back(std::move(line));
                    start = end + 1;
                }
                for (const std::string& line : lines) {
                    if (line.rfind("[fltsim.", 0) == 0) cut.emplace_back();
                    if (!cut.empty()) cut.back().push_back(line);
                }
                sections += cut.size();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return sections.load();
}

// The report lines a scan collected; a generated tree gives none.
size_t reportLineCount() {
    size_t count = 0;
    for (const ScanReportList* list : {&invalidAirlineCodesList, &invalidAircraftCodesList, &fixesList,
                                       &invalidAircraftCfgFilesList, &incompleteFltsimSectionsList,
                                       &noFltsimSectionList})
        count += list->size();
    return count;
}

void printReportSample() {
    for (const ScanReportList* list : {&invalidAirlineCodesList, &invalidAircraftCodesList, &fixesList,
                                       &invalidAircraftCfgFilesList, &incompleteFltsimSectionsList,
                                       &noFltsimSectionList}) {
        const std::vector<std::string> lines = list->lines();
        if (!lines.empty()) std::printf("  report: %s (%zu lines)\n", lines.front().c_str(), lines.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool scanOnly = argc > 1 && std::string_view(argv[1]) == "--scan-only";
    const int rounds = argc > 2 && std::string_view(argv[1]) == "--rounds" ? std::max(1, std::atoi(argv[2])) : 9;
    const fs::path work = fs::absolute(fs::path(CORVANE_BENCH_WORK_DIR) / "liveries_scan");
    const fs::path liveries = work / "liveries";
    const fs::path stamp = work / "tree.stamp";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fs::create_directories(work / outputFolder);
#ifdef CORVANE_GENERATED_DBASE
    const fs::path database = CORVANE_GENERATED_DBASE;
#else
    const fs::path database = fs::path(CORVANE_SOURCE_DIR) / "tests/aircraft/data/dbase_sample.xml";
#endif
    bench::loadDatabase(work, database);
    gf_openLog();
    if (!treeIsCurrent(stamp)) {
        std::printf("generating the tree in %s ...\n", gf_pathToUtf8(liveries).c_str());
        generateTree(liveries, stamp);
    }
    const size_t expected = expectedLiveries();
    std::printf("%d aircraft.cfg files in %d packages, %zu sections, %u hardware threads\n", kFiles, kPackages,
                expected, std::thread::hardware_concurrency());
    std::printf("database: %s\n", gf_pathToUtf8(database).c_str());

    // One checked scan: every section is a livery and nothing is reported.
    gf_resetTaskLimit();
    scannedLiveries.clear();
    gf_clearScanTaskLists();
    lf_scanFolderForCfgFiles(1, liveries);
    std::printf("liveries found: %zu of %zu, report lines: %zu\n", scannedLiveries.size(), expected,
                reportLineCount());
    if (scannedLiveries.size() != expected || reportLineCount() != 0) {
        printReportSample();
        std::printf("FAILED: the generated files did not all parse into liveries\n");
        return 1;
    }

    if (argc > 2 && std::string_view(argv[1]) == "--pairs") {
        using Milliseconds = std::chrono::duration<double, std::milli>;
        for (int pair = 0; pair < std::max(1, std::atoi(argv[2])); ++pair) {
            const auto start = std::chrono::steady_clock::now();
            bench::keep(readAndSplit(liveries));
            const auto baselineEnd = std::chrono::steady_clock::now();
            gf_resetTaskLimit();
            scannedLiveries.clear();
            gf_clearScanTaskLists();
            lf_scanFolderForCfgFiles(1, liveries);
            const auto scanEnd = std::chrono::steady_clock::now();
            const double baselineMs = Milliseconds(baselineEnd - start).count();
            const double scanMs = Milliseconds(scanEnd - baselineEnd).count();
            std::printf("pair %d: baseline %.0f ms, scan (walk and parse) %.0f ms, scan / baseline %.2f\n", pair + 1,
                        baselineMs, scanMs, scanMs / baselineMs);
        }
        return 0;
    }
    if (scanOnly) {
        for (int round = 0; round < 10; ++round) {
            gf_resetTaskLimit();
            scannedLiveries.clear();
            gf_clearScanTaskLists();
            lf_scanFolderForCfgFiles(1, liveries);
        }
        return 0;
    }

    const bench::Figure baseline =
        bench::measure([&](long) { bench::keep(readAndSplit(liveries)); }, kFiles, rounds);
    bench::report("baseline: walk, read and split (per file)", baseline);
    const bench::Figure folderScan = bench::measure(
        [&](long) {
            gf_resetTaskLimit();
            scannedLiveries.clear();
            gf_clearScanTaskLists();
            lf_scanFolderForCfgFiles(1, liveries);
            bench::keep(scannedLiveries.size());
        },
        kFiles, rounds);
    bench::report("scan: walk and parse (per file)", folderScan);
    scannedLiveries.clear();
    gf_clearScanTaskLists();
    const bench::Figure wholeScan = bench::measure(
        [&](long) {
            gf_resetTaskLimit();
            bench::keep(lf_scanLiveryFolders({gf_pathToUtf8(liveries)}));
        },
        kFiles, rounds);
    bench::report("scan through LiveriesScanned.xml (per file)", wholeScan);

    // What the whole scan wrote, read back.
    gf_readScannedLiveries();
    std::printf("LiveriesScanned.xml: %zu liveries\n", scannedLiveries.size());
    const bool complete = scannedLiveries.size() == expected;
    scannedLiveries.clear();

    std::printf("scan / baseline: %.2f (walk and parse), %.2f (through LiveriesScanned.xml)\n",
                folderScan.medianNsPerOp / baseline.medianNsPerOp, wholeScan.medianNsPerOp / baseline.medianNsPerOp);
    if (!complete) {
        std::printf("FAILED: LiveriesScanned.xml does not hold every livery\n");
        return 1;
    }
    return 0;
}
