// Each airport of a scenery file gets a link file to the archive, a
// generated park file, or both, by the publisher that its path names and the
// stand counts of the archive.
#include "airports/archive_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "bgl_writer.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// How long a test waits for a task it started to come to the write of a file.
constexpr std::chrono::seconds kTaskWait{30};

// Parking spots are numbered from 1 and helipads laid out from index 0, each 0.001 degree of
// latitude apart. Every stand therefore has its own position, and the counts in the link tests are
// the stands the scan keeps.
bglw::Airport airportOf(const std::string& code, int spots, int helipads) {
    bglw::Airport airport;
    airport.code = code;
    airport.names = {code + " Airport"};
    for (int i = 0; i < spots; ++i) {
        bglw::Parking parking;
        parking.number = static_cast<uint32_t>(i + 1);
        parking.latitude = 47.0 + 0.001 * i;
        airport.parking.push_back(parking);
    }
    for (int h = 0; h < helipads; ++h) airport.helipads.push_back({46.5 + 0.001 * h, 8.0, 20.0f, 0.0f});
    return airport;
}

// The files of both link folders: a link file with its text, a park file
// with its stand count and (when written) its BGLpath.
std::string linkFolders() {
    std::vector<std::string> names;
    // Only the two link folders the scan writes to are listed, and a missing folder adds nothing.
    for (const fs::path& folder : {myOrbxFolder, myThirdpartyFolder}) {
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string text = test::readFile(entry.path());
            std::string shown = gf_pathToUtf8(folder.filename()) + "/" + gf_pathToUtf8(entry.path().filename());
            if (entry.path().extension() == ".txt") {
                // A link file shows only its first line; when the text has no '\r', find gives
                // npos and substr keeps the whole text.
                shown += "=" + text.substr(0, text.find('\r'));
            } else {
                size_t stands = 0;
                // Each search starts one past the last match, so every "<parkpos " tag is counted
                // once.
                for (size_t at = text.find("<parkpos "); at != std::string::npos; at = text.find("<parkpos ", at + 1))
                    ++stands;
                shown += fmt::format("({})", stands);
                if (text.find("BGLpath") != std::string::npos) shown += "+BGLpath";
            }
            names.push_back(shown);
        }
    }
    // Sorted so the result does not depend on directory order. Each name is followed by a blank,
    // hence the trailing space in every expected string.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += name + " ";
    return joined;
}

class ArchiveLinks : public testing::Test {
protected:
    void SetUp() override {
        // Each test runs in a fresh current folder, so the link folders and Log.txt it checks hold
        // only its own files. Resetting `current` in TearDown gives the folder back.
        current.emplace(test::freshDir());
        gf_openLog();
        fs::create_directories(myOrbxFolder);
        fs::create_directories(myThirdpartyFolder);
        // From the cases, an archived third-party entry is the code followed by the archived stand
        // count. LOWW20 gives 20, EHAM35 gives 35, and LFPGabc is logged as an invalid number and
        // taken as 0. "Blank Pub" also matches a path naming "blankpub", while "Empty" has an
        // empty second name that must match no path.
        publisherNames = {{"FlyTampa"}, {"Blank Pub", "blankpub"}, {"Empty", ""}};
        simAddonAirports = {"LSZH"};
        thirdPartyAirports = {{"FlyTampa", {"LOWW20", "EHAM35", "LFPGabc"}}, {"Blank Pub", {"EGLL10"}}};
        // Leftover files and messages are cleared and the changed flag reset, so each test sees
        // only what its own scan did.
        gf_emptyLinkFolders();
        gf_takeScanMessages();
        airportFilesChanged = false;
    }
    void TearDown() override {
        // The hook captures the test's locals by reference, so it is cleared before they go out of
        // scope.
        gf_setScanWriteWaitHook({});
        publisherNames.clear();
        simAddonAirports.clear();
        thirdPartyAirports.clear();
        current.reset();
    }

    // The airport read from a written scenery file of that path, handed to the scan's step.
    std::vector<std::string> scan(const std::string& bglPath, const bglw::Airport& airport) {
        // The airport goes through a real scenery file and the real reader, with
        // gf_linkOrGenerateAirport as the step for each airport read. The whole path from bytes to
        // link and park files is tested, and only this scan's messages are returned.
        const std::vector<uint8_t> bytes = bglw::writeBgl(bglw::oneAirport(airport));
        lf_processBGLbytes(bytes, bglPath, gf_linkOrGenerateAirport);
        return gf_takeScanMessages();
    }

    std::optional<test::ScopedCurrentFolder> current;
};

// From the rows: a path containing "orbx" in any case gives the simaddon publisher and my_ORBX. A
// link is written when the publisher has the code archived. A park file is generated when there is
// no archive entry or the stand count, helipads included (10+2=12), exceeds the archived count; 40
// over 35 gives both files, 30 under 35 only the link. "+BGLpath" appears only in rows whose path
// names no publisher.
TEST_F(ArchiveLinks, PublisherAndStandCountsDecideLinkAndGeneration) {
    const struct {
        const char* label;
        std::string path;
        bglw::Airport airport;
        std::vector<std::string> messages;
        std::string files;
    } cases[] = {
        {"ORBX in lower case, archived", "C:\\scenery\\orbx\\LSZH\\ap.bgl", airportOf("LSZH", 40, 0),
         {"from filename => publisher simaddon", "simaddon airport LSZH linked to archive/simaddon/LSZH.xml"},
         "my_ORBX/LSZH.txt=archive/simaddon/LSZH.xml "},
        {"ORBX without an archived file", "D:\\Orbx\\EDDM.bgl", airportOf("EDDM", 3, 0),
         {"from filename => publisher simaddon", "EDDM does not exist as simaddon",
          "Generated EDDM.xml: 3 positions"},
         "my_ORBX/EDDM.xml(3) "},
        {"no publisher", "C:\\scenery\\home\\KSEA.bgl", airportOf("KSEA", 1, 0), {"===> KSEA has 1 parkpos while archived one has 0", "Generated KSEA.xml: 1 position"},
         "my_thirdparty/KSEA.xml(1)+BGLpath "},
        {"a publisher with blanks", "C:\\Blank Pub\\EGLL.bgl", airportOf("EGLL", 5, 0),
         {"thirdparty airport EGLL linked to archive/thirdparty/Blank%20Pub/EGLL.xml"},
         "my_thirdparty/EGLL.txt=archive/thirdparty/Blank%20Pub/EGLL.xml "},
        {"more stands than archived", "C:\\FlyTampa\\EHAM.bgl", airportOf("EHAM", 40, 0),
         {"thirdparty airport EHAM linked to archive/thirdparty/FlyTampa/EHAM.xml",
          "===> EHAM has 40 parkpos while archived one has 35", "Generated EHAM.xml: 40 positions"},
         "my_thirdparty/EHAM.txt=archive/thirdparty/FlyTampa/EHAM.xml my_thirdparty/EHAM.xml(40) "},
        {"fewer stands than archived", "C:\\flytampa\\EHAM.bgl", airportOf("EHAM", 30, 0),
         {"thirdparty airport EHAM linked to archive/thirdparty/FlyTampa/EHAM.xml"},
         "my_thirdparty/EHAM.txt=archive/thirdparty/FlyTampa/EHAM.xml "},
        {"helipads counted", "C:\\x\\EXXX.bgl", airportOf("EXXX", 10, 2),
         {"===> EXXX has 12 parkpos while archived one has 0", "Generated EXXX.xml: 12 positions, of which 2 helipads"}, "my_thirdparty/EXXX.xml(12)+BGLpath "},
        {"one helipad", "C:\\x\\EXXY.bgl", airportOf("EXXY", 1, 1),
         {"===> EXXY has 2 parkpos while archived one has 0", "Generated EXXY.xml: 2 positions, of which 1 helipad"}, "my_thirdparty/EXXY.xml(2)+BGLpath "},
        {"archived count not a number", "C:\\FlyTampa\\LFPG.bgl", airportOf("LFPG", 2, 0),
         {"thirdparty airport LFPG linked to archive/thirdparty/FlyTampa/LFPG.xml",
          "===> LFPG has 2 parkpos while archived one has 0", "Generated LFPG.xml: 2 positions"},
         "my_thirdparty/LFPG.txt=archive/thirdparty/FlyTampa/LFPG.xml my_thirdparty/LFPG.xml(2) "},
        {"publisher without the airport", "C:\\FlyTampa\\KJFK.bgl", airportOf("KJFK", 1, 0),
         {"thirdparty FlyTampa KJFK does not exist", "===> KJFK has 1 parkpos while archived one has 0",
          "Generated KJFK.xml: 1 position"},
         "my_thirdparty/KJFK.xml(1) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both folders are removed each row, so linkFolders shows only this row's files.
        fs::remove_all(myOrbxFolder);
        fs::remove_all(myThirdpartyFolder);
        airportFilesChanged = false;
        EXPECT_EQ(scan(c.path, c.airport), c.messages);
        EXPECT_EQ(linkFolders(), c.files);
        // Every row writes at least one file, so each must set the changed flag.
        EXPECT_TRUE(airportFilesChanged.load());
    }
    // The invalid archived count of the LFPG row goes to Log.txt, not to the scan messages.
    EXPECT_NE(test::readFile("Log.txt").find("FlyTampa LFPG LFPGabc invalid number"), std::string::npos);
}

TEST_F(ArchiveLinks, AnEmptyPublisherNameMatchesNoPath) {
    // No publisher name in the path gives "unknown". Had "Empty"'s empty second name matched,
    // since an empty string is found in any text, this would give "Empty".
    EXPECT_EQ(gf_publisherFromFileName("C:\\any\\where.bgl"), "unknown");
    // The second name "blankpub" matches in any case and gives the publisher's first name.
    EXPECT_EQ(gf_publisherFromFileName("C:\\BLANKPUB\\x.bgl"), "Blank Pub");
    // A path naming both a publisher and ORBX gives simaddon.
    EXPECT_EQ(gf_publisherFromFileName("C:\\blank pub\\ORBX.bgl"), "simaddon");
}

// A link file that cannot be written is a failure: a message, no changed
// flag from it, and the park file generated in its place.
TEST_F(ArchiveLinks, ALinkFileThatCannotBeWrittenGivesAGeneratedFile) {
    // A folder where the link file should go makes the write fail.
    fs::create_directories(myThirdpartyFolder / "LOWW.txt");  // a folder in the link file's place
    const std::vector<std::string> messages = scan("C:\\FlyTampa\\LOWW.bgl", airportOf("LOWW", 4, 0));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "===> Writing link file " + gf_pathToUtf8(myThirdpartyFolder / "LOWW.txt") +
                               " did not succeed");
    EXPECT_EQ(messages[1], "Generated LOWW.xml: 4 positions");
    EXPECT_TRUE(fs::is_regular_file(myThirdpartyFolder / "LOWW.xml"));
    // The failed link is not recorded as a file the scan wrote.
    EXPECT_FALSE(gf_isScanWritten(myThirdpartyFolder / "LOWW.txt"));

    airportFilesChanged = false;
    fs::remove_all(myThirdpartyFolder);
    int32_t archived = 0;
    ApfData airport;
    airport.code = "LOWW";
    fs::create_directories(myThirdpartyFolder / "LOWW.txt");
    // Called directly, the link fails and returns false, yet `archived` is still set to 20 from
    // LOWW20. The count is known even when no link is written.
    EXPECT_FALSE(lf_linkArchivedApf(airport, archived, "C:\\FlyTampa\\LOWW.bgl"));
    EXPECT_EQ(archived, 20);
    EXPECT_FALSE(airportFilesChanged.load());
    // An airport without stands writes no park file, returns false and leaves the changed flag
    // unset.
    EXPECT_FALSE(lf_generateApf(airport, 1));  // no stands: nothing written
    EXPECT_FALSE(airportFilesChanged.load());
}

// A code of which the user keeps a file in the folder is not written there.
TEST_F(ArchiveLinks, AUsersFileOfTheCodeBlocksTheScansFiles) {
    test::writeFile(myThirdpartyFolder / "EHAM.txt", "mine");
    // The user's file is not recorded as scan-written, so emptying the folders keeps it.
    gf_emptyLinkFolders();
    gf_takeScanMessages();
    EXPECT_EQ(scan("C:\\FlyTampa\\EHAM.bgl", airportOf("EHAM", 40, 0)),
              (std::vector<std::string>{"===> EHAM has a file of the user in " + gf_pathToUtf8(myThirdpartyFolder) +
                                        ": the scan writes no file of it there"}));
    EXPECT_EQ(linkFolders(), "my_thirdparty/EHAM.txt=mine ");
    // Nothing was written, so the flag stays unset.
    EXPECT_FALSE(airportFilesChanged.load());
}

// Two writes of one file at once (two scenery files of one airport, their
// tasks running side by side): the task that comes while the test's write
// of the file is begun, written or noted waits for it to end, with the same
// bytes or other ones. The file then holds the task's bytes, the record
// names exactly the bytes on disk, nothing failed, and the next scan removes
// the file as the scan's own.
TEST_F(ArchiveLinks, TwoWritesOfOneFileFollowEachOther) {
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    bool done = false;
    // Called when a task has to wait for another write of the same path. Setting `waiting` lets
    // the test see that the task blocked before it goes on with its own steps.
    gf_setScanWriteWaitHook([&](const fs::path&) {
        std::lock_guard lock(mutex);
        waiting = true;
        changed.notify_all();
    });
    const struct {
        const char* code;
        fs::path path;
        std::function<bool()> task;
    } files[] = {
        {"KAAA", myThirdpartyFolder / "KAAA.xml",
         [] {
             ApfData airport;
             airport.code = "KAAA";
             airport.publisher = "unknown";
             airport.stands.resize(2);
             airport.stands[0].name = "A1";
             airport.stands[1].name = "A2";
             return lf_generateApf(airport, 1);
         }},
        {"LOWW", myThirdpartyFolder / "LOWW.txt",
         [] {
             ApfData airport;
             airport.code = "LOWW";
             int32_t archived = 0;
             return lf_linkArchivedApf(airport, archived, "C:\\FlyTampa\\LOWW.bgl");
         }},
    };
    // Index `arrives` is the last of the test's steps done before the task starts: 0 after begin,
    // 1 after the write, 2 after the note.
    const char* const stepNames[] = {"begun", "written", "noted"};
    for (const auto& file : files) {
        // The task runs once alone to learn the bytes it writes, for the rows that reuse them.
        ASSERT_TRUE(file.task());
        // The bytes the task writes, for the rows of the same bytes.
        const std::string taskBytes = test::readFile(file.path);
        for (const bool sameBytes : {true, false}) {
            for (int arrives = 0; arrives < 3; ++arrives) {
                SCOPED_TRACE(fmt::format("{}, {} bytes, the task comes when the test's write is {}", file.code,
                                         sameBytes ? "same" : "other", stepNames[arrives]));
                fs::remove(file.path);
                // Clears the file's record from the previous row, so each row starts with neither
                // file nor record.
                gf_emptyLinkFolders();
                const std::string bytes = sameBytes ? taskBytes : std::string("another write's bytes");
                const std::function<void()> steps[] = {
                    [&] { EXPECT_TRUE(gf_beginScanWrite(file.path, bytes)); },
                    [&] { gf_writeFileAtomic(file.path, bytes); },
                    [&] { EXPECT_TRUE(gf_noteScanWritten(file.path)); },
                };
                waiting = done = false;
                bool written = false;
                // The test holds a ScanWriteGuard on the path through its three steps. The task
                // started below is expected to wait on it until reset().
                std::optional<ScanWriteGuard> guard(std::in_place, file.path);
                for (int step = 0; step <= arrives; ++step) steps[step]();
                std::thread task([&] {
                    written = file.task();
                    std::lock_guard lock(mutex);
                    done = true;
                    changed.notify_all();
                });
                {
                    std::unique_lock lock(mutex);
                    // Waits until the task either blocks on the test's write or finishes.
                    // Finishing first means it wrote during the test's write, which the next check
                    // reports.
                    EXPECT_TRUE(changed.wait_for(lock, kTaskWait, [&] { return waiting || done; }));
                    EXPECT_TRUE(waiting) << "the task wrote while the test's write ran";
                }
                // The test's remaining steps run while the task is held.
                for (int step = arrives + 1; step < 3; ++step) steps[step]();
                // Released before join: the task was seen waiting, and joining first would wait on
                // a task that waits on the test.
                guard.reset();
                task.join();
                EXPECT_TRUE(written);
                EXPECT_FALSE(gf_scanRecordFailed());
                const std::string onDisk = test::readFile(file.path);
                // With other bytes, the file differs from the test's write only if the task wrote
                // last; with the same bytes, no order can be seen on disk.
                if (!sameBytes) EXPECT_NE(onDisk, bytes) << "the task's write came last";
                ASSERT_TRUE(gf_saveScanWrittenList());
                // The saved record has exactly one line for the file, made from the bytes now on
                // disk. The second write's record replaced the first rather than adding to it.
                EXPECT_EQ(test::splitLines(test::readFile(scanWrittenPath)),
                          (std::vector<std::string>{lf_scanWrittenLine(
                              "my_thirdparty", gf_pathToUtf8(file.path.filename()), onDisk)}));
                gf_emptyLinkFolders();
                // The file is removed as the scan's own, not kept as the user's.
                EXPECT_FALSE(fs::exists(file.path));
                EXPECT_FALSE(gf_isUsersCode(myThirdpartyFolder, file.code));
            }
        }
    }
    // Across all rows, no write was noted without a begun record.
    EXPECT_EQ(test::readFile("Log.txt").find("without a start on record"), std::string::npos);
}

}  // namespace
}  // namespace vorn
