// The liveries scan's per-file task: the parse of one aircraft.cfg into its
// livery records, for the shared real files and for generated ones.
//   bench_cfg_parse
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "aircraft/cfg_keys.h"
#include "aircraft/fltsim_section.h"
#include "aircraft/scan_reports.h"
#include "bench.h"
#include "bench_dbase.h"
#include "core/paths.h"
#include "core/task_limit.h"
#include "core/text_file.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

// The folders and air files the file's sections name, so that its sections
// get as far as they can (names Windows refuses, such as quoted ones, not).
void addNamedFiles(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder / "model", error);
    fs::create_directories(folder / "texture", error);
    std::vector<std::string> lines;
    gf_readExtTextFileToStringVector(folder / "aircraft.cfg", lines);
    for (const std::string& line : lines) {
        std::string value;
        if (lf_readModel(line, value)) fs::create_directories(folder / gf_pathFromUtf8("model." + value), error);
        if (lf_readTexture(line, value)) fs::create_directories(folder / gf_pathFromUtf8("texture." + value), error);
        if (lf_readSim(line, value)) std::ofstream(folder / gf_pathFromUtf8(value + ".air")) << "air";
    }
}

// An aircraft.cfg of the common shape: sections of about 25 lines each with a
// long description, then [General] and some 200 lines of flight model.
std::string generatedCfg(int sections) {
    std::string text = "// generated\n";
    const char* airlines[] = {"BAW", "DLH", "KLM", "UAL", "EZY"};
    for (int i = 0; i < sections; ++i) {
        text += fmt::format("[fltsim.{}]\ntitle=Generated 737-800 {} livery {}\nsim=Boeing737\nmodel=\npanel=\n"
                            "sound=\ntexture={}\nkb_checklists=B737_CHECK\natc_id=G-G{:03}\natc_airline=Airline\n"
                            "atc_flight_number=1{:03}\natc_parking_types=GATE,RAMP\natc_parking_codes={}\n"
                            "ui_manufacturer=\"Boeing\"\nui_type=\"737-800\"\nui_variation=\"Livery {}\"\n"
                            "description=\"{}\"\natc_heavy=0\nvisual_damage=0\n\n",
                            i, airlines[i % 5], i, i, i, i, airlines[i % 5], i, std::string(600, 'd'));
    }
    text += "[General]\natc_type=BOEING\natc_model=B738\neditable=1\n";
    for (int i = 0; i < 200; ++i) text += fmt::format("[flight_model.{}]\nvalue_{}=0.{}\n", i / 10, i, i);
    return text;
}

// The shared aircraft.cfg files beside the source tree, or beside the folder
// of the worktrees; absolute, as the benchmark changes its current folder.
fs::path sharedFixtures() {
    for (const fs::path& shared : {fs::path(CORVANE_SHARED_DIR), fs::path(CORVANE_SOURCE_DIR) / ".." / ".." / "shared"})
        if (fs::is_directory(shared / "fixtures" / "aircraft-cfg"))
            return fs::absolute(shared / "fixtures" / "aircraft-cfg");
    return {};
}

}  // namespace

int main() {
    const fs::path shared = sharedFixtures();
    const fs::path work = fs::temp_directory_path() / "corvane_cfg_parse_bench";
    fs::remove_all(work);
    bench::loadDatabase(work, fs::path(CORVANE_SOURCE_DIR) / "tests/aircraft/data/dbase_sample.xml");

    std::vector<std::pair<std::string, fs::path>> files;
    if (!shared.empty()) {
        for (const auto& entry : fs::directory_iterator(shared)) {
            if (entry.path().extension() != ".cfg") continue;
            const fs::path folder = work / entry.path().stem();
            fs::create_directories(folder);
            fs::copy_file(entry.path(), folder / "aircraft.cfg");
            // The shared files are read-only; Windows would not remove the copy.
            fs::permissions(folder / "aircraft.cfg", fs::perms::owner_write, fs::perm_options::add);
            addNamedFiles(folder);
            files.emplace_back(entry.path().filename().string(), folder / "aircraft.cfg");
        }
    } else {
        std::printf("(no shared aircraft.cfg files found)\n");
    }
    for (const int sections : {1, 10, 50}) {
        const fs::path folder = work / fmt::format("generated_{}", sections);
        fs::create_directories(folder);
        std::ofstream(folder / "aircraft.cfg", std::ios::binary) << generatedCfg(sections);
        addNamedFiles(folder);
        files.emplace_back(fmt::format("generated, {} sections", sections), folder / "aircraft.cfg");
    }

    for (const auto& [name, path] : files) {
        size_t liveries = 0;
        const bench::Figure figure = bench::measure(
            [&](long n) {
                for (long i = 0; i < n; ++i) {
                    gf_clearScanTaskLists();
                    runningTasks = 1;
                    liveries = lf_searchLiveriesinFile(1, path).size();
                }
            },
            20);
        bench::report(fmt::format("{} ({} liveries, {} KB)", name, liveries, fs::file_size(path) / 1024), figure);
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return 0;
}
