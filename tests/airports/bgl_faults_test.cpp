// Damaged scenery files: every fault gives scan messages and keeps what was
// read before it; nothing reads outside the file's bytes (ASan) or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "airports/bgl_airports.h"
#include "airports/bgl_bytes.h"
#include "airports/scan_messages.h"
#include "bgl_writer.h"
#include "core/task_limit.h"
#include "support/files.h"

namespace vorn {
namespace {

using Bytes = std::vector<uint8_t>;

struct ReadResult {
    std::vector<std::string> codes;  // "CODE:stands"
    std::vector<std::string> messages;
};

// Messages left from earlier reads are taken and dropped first, so the result holds only what this
// read raised; every expected message quotes the name "cut.bgl" given here.
ReadResult readBytes(const Bytes& bytes) {
    gf_takeScanMessages();
    ReadResult result;
    lf_processBGLbytes(bytes, "cut.bgl", [&result](ApfData& airport, const std::string&, uint32_t) {
        result.codes.push_back(airport.code + ":" + std::to_string(airport.stands.size()));
    });
    result.messages = gf_takeScanMessages();
    return result;
}

// Writes value little-endian into the four bytes from at; bytes.at throws std::out_of_range
// instead of growing the buffer when at + 3 is past the end.
void put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Read back, this airport gives 6 stands: the helipad and the five parking spots.
bglw::Airport richAirport(const std::string& code, bool ab) {
    bglw::Airport airport;
    airport.code = code;
    airport.ab = ab;
    airport.names = {code + " Field", code + " Field"};
    airport.helipads = {bglw::Helipad{47.01, 8.01, 20.0f, 45.0f}};
    for (uint32_t i = 0; i < 5; ++i) {
        bglw::Parking spot;
        spot.nameCode = 10;
        // Numbers come out 1, 1, 1, 3, 4, so three spots share name code 10 and number 1; the
        // expected count of 6 stands shows all three are still kept.
        spot.number = i < 3 ? 1 : i;
        spot.radiusMetres = 10.0f + static_cast<float>(i);
        spot.latitude = 47.0 + 0.0001 * i;
        // Spots 1 and 3 carry an airline, so one parking list holds entries of two lengths.
        if (i % 2 == 1) spot.airlines = {"SWR"};
        airport.parking.push_back(spot);
    }
    return airport;
}

// Two airport sections after a filler section; the second with two subsections.
bglw::BglFile richFile() {
    bglw::BglFile file;
    bglw::Section filler;
    // Type 0x22 is not an airport section, so the reader has to step over it to reach the two that
    // follow.
    filler.type = 0x22;
    bglw::Section first;
    first.subsections = {bglw::Subsection{{richAirport("LSZH", false)}, {}}};
    bglw::Section second;
    second.subsections = {bglw::Subsection{{richAirport("LSGG", true), richAirport("LSZB", false)}, {}},
                          bglw::Subsection{{richAirport("LFSB", true)}, {}}};
    file.sections = {filler, first, second};
    return file;
}

// The whole file is read once as the reference, then every proper prefix from 0 bytes up to one
// byte short of the end.
TEST(BglFaults, AFileCutAtEveryByteGivesOnlyScanMessages) {
    const Bytes whole = bglw::writeBgl(richFile());
    const ReadResult full = readBytes(whole);
    ASSERT_EQ(full.codes, (std::vector<std::string>{"LSZH:6", "LSGG:6", "LSZB:6", "LFSB:6"}));
    EXPECT_TRUE(full.messages.empty());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Cut 0 gives an empty buffer, which must still raise a message.
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const ReadResult result = readBytes(part);
        EXPECT_FALSE(result.messages.empty()) << "cut at " << cut;
        // Airports are whole or missing: never a part of one.
        for (const std::string& code : result.codes)
            EXPECT_NE(std::find(full.codes.begin(), full.codes.end(), code), full.codes.end()) << code;
    }
}

struct FaultCase {
    const char* label;
    Bytes bytes;
    std::vector<std::string> codes;
    std::vector<std::string> messages;
};

// Only one 32-bit field of an otherwise valid file is overwritten, so each case damages exactly
// one value.
Bytes patched(const bglw::BglFile& file, size_t at, uint32_t value) {
    Bytes bytes = bglw::writeBgl(file);
    put32(bytes, at, value);
    return bytes;
}

TEST(BglFaults, DamagedFilesKeepWhatCameBeforeTheDamage) {
    const bglw::BglFile one = bglw::oneAirport(richAirport("LSZH", false));
    // one section: table at 76, data at 92
    bglw::Airport tooBig = richAirport("LSZH", false);
    // The second record claims 4 more bytes than its subsection holds. It starts where a
    // one-airport file ends, so the message offset is writeBgl(one).size(), and the first airport
    // is still handed over.
    tooBig.sizeExtra = 4;
    bglw::BglFile secondOverruns = one;
    secondOverruns.sections[0].subsections[0].airports.push_back(tooBig);
    secondOverruns.sections[0].subsections[0].airports[1].code = "LSGG";
    bglw::Airport listTooLong = richAirport("LSZH", false);
    // Declares 7 parking entries but writes 5. Entry 6 of 7 is the first that does not fit, yet
    // the airport keeps its 6 stands.
    listTooLong.parkingCountExtra = 2;
    bglw::Airport listOverrunsAirport = richAirport("LSZH", true);
    // The parking list's declared size runs past the airport record, so the whole list is dropped.
    // Only the helipad stays (LSZH:1), and the message names offset 220.
    listOverrunsAirport.parkingSizeExtra = 40;
    bglw::BglFile selfPointing = one;
    // This gives 51 sections; 51 table entries of 20 bytes after the 56-byte header put the first
    // subsection table at 56 + 20 * 51 = 1076.
    for (int i = 0; i < 50; ++i) selfPointing.sections.push_back(one.sections[0]);
    Bytes shared = bglw::writeBgl(selfPointing);
    for (size_t s = 1; s <= 50; ++s) put32(shared, 56 + 20 * s + 12, 56 + 20 * 51);  // all the first table

    // The 56-byte header, one 20-byte section entry and one 16-byte subsection entry put the first
    // record at 92; its size field lies 2 bytes into it.
    const size_t firstRecord = 56 + 20 + 16;
    const std::string at = " in cut.bgl";
    // Offset 20 holds the section count, 64 and 68 the subsection count and table offset, and 88
    // the data size. A record size of 0 or 5 keeps nothing. Fifty sections sharing one table still
    // give one airport and no message.
    const std::vector<FaultCase> cases = {
        {"record overruns its subsection", bglw::writeBgl(secondOverruns), {"LSZH:6"},
         {"===> Record at offset " + std::to_string(bglw::writeBgl(one).size()) +
          " does not fit (rest of its list skipped)" + at}},
        {"parking entries overrun their list", bglw::writeBgl(bglw::oneAirport(listTooLong)), {"LSZH:6"},
         {"===> Parking entry 6 of 7 at offset " + std::to_string(bglw::writeBgl(one).size()) +
          " does not fit its list" + at}},
        {"parking list overruns its airport", bglw::writeBgl(bglw::oneAirport(listOverrunsAirport)), {"LSZH:1"},
         {"===> Record at offset 220 does not fit (rest of its list skipped)" + at}},
        {"record size 0", patched(one, firstRecord + 2, 0), {},
         {"===> Record at offset 92 does not fit (rest of its list skipped)" + at}},
        {"record size 5", patched(one, firstRecord + 2, 5), {},
         {"===> Record at offset 92 does not fit (rest of its list skipped)" + at}},
        {"section count beyond the file", patched(one, 20, 0xFFFFFFFF), {},
         {"===> Section table of 4294967295 sections runs past the end of cut.bgl"}},
        {"subsection count beyond the file", patched(one, 64, 0xFFFFFFFF), {},
         {"===> Subsection table at offset 76 of 4294967295 entries runs past the end of cut.bgl"}},
        {"subsection table beyond the file", patched(one, 68, 0xFFFFFFF0), {},
         {"===> Subsection table at offset 4294967280 of 1 entries runs past the end of cut.bgl"}},
        {"subsection data beyond the file", patched(one, 76 + 12, 0xFFFFFFFF), {},
         {"===> Subsection data at offset 92 of 4294967295 bytes runs past the end of cut.bgl"}},
        {"fifty sections on one subsection table", shared, {"LSZH:6"}, {}},
    };
    // Codes and messages are compared as whole ordered lists, so an extra or repeated message
    // fails the case.
    for (const FaultCase& c : cases) {
        const ReadResult result = readBytes(c.bytes);
        EXPECT_EQ(result.codes, c.codes) << c.label;
        EXPECT_EQ(result.messages, c.messages) << c.label;
    }
}

TEST(BglFaults, TheTaskReleasesItsCountAndThePreCheckLooksForAirports) {
    const auto folder = test::freshDir();
    const auto path = folder / "scenery.bgl";
    bglw::BglFile noAirports = bglw::oneAirport(richAirport("LSZH", false));
    // Type 0x65 turns the only section into one that is not an airport section.
    noAirports.sections[0].type = 0x65;
    bglw::BglFile empty;
    const struct {
        const char* label;
        std::optional<Bytes> bytes;
        bool preCheck;
        size_t airports;
    } cases[] = {
        {"missing", std::nullopt, false, 0},
        {"14 bytes", Bytes(14, 0), false, 0},
        {"no sections", bglw::writeBgl(empty), false, 0},
        {"section table cut", patched(bglw::oneAirport(richAirport("LSZH", false)), 20, 200), false, 0},
        {"no airport section", bglw::writeBgl(noAirports), false, 0},
        {"an airport section", bglw::writeBgl(bglw::oneAirport(richAirport("LSZH", false))), true, 1},
    };
    for (const auto& c : cases) {
        // The file is removed first so the "missing" case has no file and no case reads the bytes
        // of the one before.
        std::filesystem::remove(path);
        if (c.bytes) test::writeFile(path, std::string(c.bytes->begin(), c.bytes->end()));
        EXPECT_EQ(lf_readBGLfile(path), c.preCheck) << c.label;
        // The count a running task holds; the reader must bring it back to 0 for every case, a
        // missing file included.
        runningTasks = 1;
        size_t airports = 0;
        lf_processBGLfile(path, [&airports](ApfData&, const std::string&, uint32_t) { ++airports; });
        EXPECT_EQ(runningTasks.load(), 0) << c.label;
        EXPECT_EQ(airports, c.airports) << c.label;
    }
    // Drops the messages raised by the cases above.
    gf_takeScanMessages();
    runningTasks = 1;
    // The last case left the airport file at path, so the callback runs. Its throw must leave the
    // reader as std::out_of_range, and the count must still be released.
    EXPECT_THROW(lf_processBGLfile(path, [](ApfData&, const std::string&, uint32_t) { throw BglRangeError(); }),
                 std::out_of_range);
    EXPECT_EQ(runningTasks.load(), 0);
}

}  // namespace
}  // namespace vorn
