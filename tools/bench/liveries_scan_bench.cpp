// The folder walk of the liveries scan over 20,000 generated aircraft.cfg
// files (1,000 packages of 20, 3 to 14 [fltsim.N] sections each, with long
// description lines), against a plain baseline in the same process: walk the
// tree, read each file and cut it into lines and [fltsim.N] sections on all
// cores (reused threads). Both run after a warm-up pass, so the files are in
// the cache.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "aircraft/livery_folder_walk.h"
#include "aircraft/scan_reports.h"
#include "aircraft/scanned_liveries.h"
#include "bench.h"
#include "core/task_limit.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int kPackages = 1000;
constexpr int kFilesPerPackage = 20;
constexpr int kFiles = kPackages * kFilesPerPackage;

const char* const kAirlines[] = {"BAW", "DLH", "AFR", "KLM", "UAE", "AAL", "DAL", "UAL", "RYR", "EZY"};
const char* const kTypes[] = {"A320", "A321", "B738", "B744", "B77W", "A388", "E190", "CRJ9"};

void lf_generate(const fs::path& root) {
    fs::remove_all(root);
    const std::string description(400, 'd');
    for (int p = 0; p < kPackages; ++p) {
        for (int f = 0; f < kFilesPerPackage; ++f) {
            const int n = p * kFilesPerPackage + f;
            const fs::path folder = root / fmt::format("package {:04}", p) / fmt::format("aircraft {:02}", f);
            fs::create_directories(folder);
            const char* type = kTypes[n % 8];
            std::string text;
            const int sections = 3 + n % 12;
            for (int s = 0; s < sections; ++s) {
                const char* airline = kAirlines[(n + s) % 10];
                text += fmt::format(
                    "[fltsim.{}]\r\ntitle=Generated {} {} livery {} {}\r\nsim={}\r\nmodel=\r\ntexture={}\r\n"
                    "atc_parking_codes={}\r\natc_parking_types=GATE\r\natc_id=G-{:04}{}\r\nui_manufacturer=Generated\r\n"
                    "description=\"{} {}\"\r\n\r\n",
                    s, airline, type, n, s, type, s, airline, n % 10000, static_cast<char>('A' + s), description, n);
            }
            text += fmt::format("[General]\r\natc_type={0}\r\natc_model={0}\r\nCategory=airplane\r\n", type);
            std::ofstream(folder / "aircraft.cfg", std::ios::binary) << text;
        }
    }
}

// The baseline: the same files read and cut into lines and sections on all cores.
size_t lf_readAndSplit(const fs::path& root) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && lf_isCfgFileName(entry.path())) files.push_back(entry.path());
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

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "corvane_liveries_scan_bench";
    lf_generate(root);
    std::printf("%d aircraft.cfg files in %d packages, %u hardware threads\n", kFiles, kPackages,
                std::thread::hardware_concurrency());
    const bench::Figure baseline = bench::measure([&](long) { bench::keep(lf_readAndSplit(root)); }, kFiles);
    bench::report("baseline: walk, read and split (per file)", baseline);
    const bench::Figure scan = bench::measure(
        [&](long) {
            gf_resetTaskLimit();
            scannedLiveries.clear();
            gf_clearScanTaskLists();
            lf_scanFolderForCfgFiles(1, root);
            bench::keep(scannedLiveries.size());
        },
        kFiles);
    bench::report("liveries scan of the folder (per file)", scan);
    std::printf("scan / baseline: %.2f\n", scan.medianNsPerOp / baseline.medianNsPerOp);
    fs::remove_all(root);
    return 0;
}
