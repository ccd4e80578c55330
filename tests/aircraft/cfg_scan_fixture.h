#pragma once
// A fixture for the liveries scan's per-file tasks: a program folder with the
// test database loaded, empty report lists and taken titles, no "don't use"
// titles, and an aircraft folder holding the model, texture and air files
// that the sections of the tests name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_tables.h"
#include "aircraft/scan_reports.h"
#include "core/paths.h"
#include "core/task_limit.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn::test {

class CfgScanTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(gf_readDbase());
        gf_clearScanTaskLists();
        dontUseTitles.clear();
        runningTasks = 0;
        aircraftDir = programDir / "SimObjects" / "Airplanes" / "Test Aircraft";
        for (const char* folder : {"model", "model.2", "texture", "texture.1"})
            std::filesystem::create_directories(aircraftDir / folder);
        writeFile(aircraftDir / "Boeing737.air", "air");
        cfgPath = aircraftDir / "aircraft.cfg";
        markLog();
    }
    void TearDown() override {
        gf_clearScanTaskLists();
        dontUseTitles.clear();
        runningTasks = 0;
        ProgramFolderTest::TearDown();
    }

    // Empties the report lists; the titles stay taken.
    static void clearReports() {
        for (ScanReportList* list : {&invalidAirlineCodesList, &invalidAircraftCodesList, &fixesList,
                                     &invalidAircraftCfgFilesList, &incompleteFltsimSectionsList, &noFltsimSectionList})
            list->clear();
    }

    // Every line of every report list, tagged with its list, with the test's
    // folders written {F} (the aircraft folder) and {P} (its aircraft.cfg),
    // and '/' for every path separator.
    std::vector<std::string> reports() const {
        std::vector<std::string> all;
        const std::vector<std::pair<const char*, const ScanReportList*>> lists{
            {"airline", &invalidAirlineCodesList}, {"model", &invalidAircraftCodesList},
            {"fix", &fixesList},                   {"cfg", &invalidAircraftCfgFilesList},
            {"section", &incompleteFltsimSectionsList}, {"nofltsim", &noFltsimSectionList}};
        for (const auto& [tag, list] : lists)
            for (const std::string& line : list->lines()) all.push_back(std::string(tag) + ": " + placeholders(line));
        return all;
    }
    std::string placeholders(std::string line) const {
        for (const auto& [path, name] : {std::pair{cfgPath, "{P}"}, std::pair{aircraftDir, "{F}"}}) {
            const std::string text = gf_pathToUtf8(path);
            for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at))
                line.replace(at, text.size(), name);
        }
        for (char& c : line)
            if (c == '\\') c = '/';
        return line;
    }

    std::filesystem::path aircraftDir;
    std::filesystem::path cfgPath;
};

// One of the shared real aircraft.cfg files and what its sections name.
struct CfgFixture {
    const char* file;
    std::vector<std::string> folders;  // model.* and texture.* folders
    std::vector<std::string> airFiles;
};

inline const std::vector<CfgFixture>& cfgFixtures() {
    static const std::vector<CfgFixture> fixtures{
        {"dcheva_P3DV5_C172II_Aircraft.cfg",
         {"model", "model.2", "texture.RED", "texture.redsc", "texture.ORANGE", "texture.orangesc", "texture.BLUE",
          "texture.bluesc", "texture.STRIPS"},
         {"SingleEngineProp.air"}},
        {"woajaja_SurAir-EMB-190-WILCO-FSX_Aircraft.cfg", {"model", "texture.SUR-NEW"}, {"emb190.air"}},
        {"woajaja_P3D-PMDG-777-300ER_aircraft.cfg", {"model", "texture.PMDG", "texture.SUR-NEW", "texture.GA"},
         {"B777-300ER.air"}},
        {"dcheva_aircraft-bae146-200_aircraft.cfg", {"model", "texture.DCX", "texture.ALASKA"}, {}},
    };
    return fixtures;
}

// Copies the shared file as folder/aircraft.cfg and makes what it names.
inline void layCfgFixture(const std::filesystem::path& shared, const CfgFixture& fixture,
                          const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(shared / fixture.file, folder / "aircraft.cfg");
    // The shared files are read-only; Windows would not remove the copy.
    std::filesystem::permissions(folder / "aircraft.cfg", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    for (const std::string& sub : fixture.folders) std::filesystem::create_directory(folder / sub);
    for (const std::string& air : fixture.airFiles) writeFile(folder / air, "air");
}

// A record as "airl|type|title|atcid|cargo or pax".
inline std::string recordText(const LiveryData& livery) {
    return fmt::format("{}|{}|{}|{}|{}", livery.airl, livery.type, livery.title, livery.atcid,
                       livery.cargo ? "cargo" : "pax");
}

inline std::vector<std::string> recordTexts(const std::vector<LiveryData>& liveries) {
    std::vector<std::string> texts;
    for (const LiveryData& livery : liveries) texts.push_back(recordText(livery));
    return texts;
}

// The lines of a text written with '\n'.
inline std::vector<std::string> linesOf(std::string_view text) { return splitLines(text); }

}  // namespace vorn::test
