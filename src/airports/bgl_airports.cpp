/*
 * Reads a scenery file whole, checks its header and section table, then walks the subsection
 * tables of each airport section and the records they point to, handing each airport record with a
 * valid identifier to lf_processAirportRecord. One FileWalk per file keeps three pieces of state:
 * a flag per byte offset for subsection entries walked, a flag per byte offset for record starts
 * walked, and the byte ranges of airports already read. Any offset reached a second time ends that
 * walk. lf_readBGLfile is a lighter pre-check that reads only the header and section table.
 * lf_processBGLfile wraps reading and walking with the running-count release and exception
 * logging.
 */
#include "airports/bgl_airports.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>

#include <fmt/format.h>

#include "airports/bgl_airport_record.h"
#include "airports/bgl_bytes.h"
#include "airports/scan_messages.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/task_limit.h"

namespace vorn {

namespace {

constexpr uint32_t kBglHeaderSize = 56;
constexpr size_t kHeaderSizeOffset = 4;
constexpr size_t kSectionCountOffset = 20;
constexpr size_t kSectionEntrySize = 20;
constexpr size_t kSubsectionEntrySize = 16;
constexpr uint32_t kAirportSection = 3;
constexpr uint32_t kExcludedSectionFlag = 0x10000;
constexpr size_t kIdentifierOffset = 40;
constexpr size_t kAirportFixedPart = 56;
constexpr size_t kAirportFixedPartAB = 60;
constexpr uint32_t kIdentifierBase = 38;

// Releases the task's running count however the task ends.
class RunningTaskRelease {
public:
    RunningTaskRelease() = default;
    ~RunningTaskRelease() { gf_workerFinished(); }
    RunningTaskRelease(const RunningTaskRelease&) = delete;
    RunningTaskRelease& operator=(const RunningTaskRelease&) = delete;
};

// What one file's walk has done: each subsection entry and each record
// start is walked once, and airport records do not overlap, so the work of
// a file is bounded by its size however its offsets point.
class FileWalk {
public:
    // Both flag vectors hold one entry per byte of the file, so any offset that passed a fits
    // check can index them.
    FileWalk(const BglBytes& bytes, const std::string& bglPath, const BglAirportHandOver& handOver)
        : bytes_(bytes), path_(bglPath), handOver_(handOver), tables_(bytes.size(), false), records_(bytes.size(), false) {}

    // The entry's subsection count (+8) and table offset (+12) are read first, and the whole table
    // is checked to fit before any of its entries is read. The count is widened to size_t before
    // it is multiplied.
    void section(size_t entry) {
        const uint32_t subsections = bytes_.u32(entry + 8);
        const size_t table = bytes_.u32(entry + 12);
        if (!bytes_.fits(table, size_t{subsections} * kSubsectionEntrySize, bytes_.size())) {
            gf_addScanMessage(fmt::format("{}Subsection table at offset {} of {} entries runs past the end of {}",
                                          kMarkedPrefix, table, subsections, path_));
            return;
        }
        for (uint32_t i = 0; i < subsections; ++i) {
            const size_t sub = table + size_t{i} * kSubsectionEntrySize;
            // A return, not a continue: if a second section points at a table already walked, its
            // walk stops at the first repeated entry.
            if (tables_[sub]) return;  // a table already walked
            tables_[sub] = true;
            const size_t data = bytes_.u32(sub + 8);
            const size_t dataSize = bytes_.u32(sub + 12);
            // A bad data range skips only this subsection, and the table's later entries are still
            // walked.
            if (!bytes_.fits(data, dataSize, bytes_.size())) {
                gf_addScanMessage(fmt::format("{}Subsection data at offset {} of {} bytes runs past the end of {}",
                                              kMarkedPrefix, data, dataSize, path_));
                continue;
            }
            records(data, data + dataSize);
        }
    }

private:
    void records(size_t begin, size_t end) {
        BglRecord record;
        // Each step moves to record.end(), and lf_nextBglRecord rejects sizes under 6 bytes, so
        // the offset always moves forward. Records are read until one does not fit inside [begin,
        // end).
        for (size_t at = begin; lf_nextBglRecord(bytes_, at, end, path_, true, record); at = record.end()) {
            if (gf_isStopping()) return;  // a closing program does not wait for the rest of a large file
            // When subsection data overlaps data already walked and reaches a known record start,
            // everything after that start has been walked already. For example, if data 100..500
            // was walked, data 200..500 stops at its first record at 200.
            if (records_[at]) return;  // joined a walk already made
            records_[at] = true;
            if (record.id == kBglAirport || record.id == kBglAirportAB) airport(record);
        }
    }

    void airport(const BglRecord& record) {
        // The fixed part is 60 bytes for 0xAB and 56 for 0x3C. Either length covers the identifier
        // word at +40.
        const size_t fixedPart = record.id == kBglAirportAB ? kAirportFixedPartAB : kAirportFixedPart;
        if (record.size < fixedPart) {
            gf_addScanMessage(fmt::format("{}Airport record at offset {} too short ({} bytes, skipped) in {}",
                                          kMarkedPrefix, record.offset, record.size, path_));
            return;
        }
        bool valid = false;
        // An identifier that does not decode to four non-blank characters drops the record without
        // a scan message.
        const std::string code = lf_decodeIdentifierOrRegionCode(bytes_.u32(record.offset + kIdentifierOffset), valid);
        if (!valid) return;
        // Airports that overlap one already read are not read again.
        auto next = airports_.lower_bound(record.offset);
        if (next != airports_.end() && next->first < record.end()) return;
        if (next != airports_.begin() && std::prev(next)->second > record.offset) return;
        airports_.emplace(record.offset, record.end());
        lf_processAirportRecord(bytes_, record, code, path_, handOver_);
    }

    const BglBytes& bytes_;
    const std::string& path_;
    const BglAirportHandOver& handOver_;
    std::vector<bool> tables_;   // subsection entries walked, by offset
    std::vector<bool> records_;  // records walked, by offset
    std::map<size_t, size_t> airports_;  // offset -> end of the airports read
};

}  // namespace

bool lf_readBGLbytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    // Opening at the end lets tellg give the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // An empty file counts as read.
    return static_cast<bool>(in) || size == 0;
}

// Unlike lf_processBGLbytes, this check does not test the header-size word or the section flags.
// It only asks whether any section entry has type 3.
bool lf_readBGLfile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff fileSize = in.tellg();
    if (fileSize < static_cast<std::streamoff>(kBglHeaderSize)) return false;
    std::vector<uint8_t> header(kBglHeaderSize);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header.data()), kBglHeaderSize)) return false;
    const uint64_t sections = BglBytes(header).u32(kSectionCountOffset);
    // The count is held in 64 bits so that 20 × sections cannot wrap. The file must be strictly
    // longer than the header plus the table, so 2 sections need more than 96 bytes.
    if (sections == 0 || static_cast<uint64_t>(fileSize) <= kBglHeaderSize + kSectionEntrySize * sections)
        return false;
    std::vector<uint8_t> table(kSectionEntrySize * sections);
    if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()))) return false;
    const BglBytes entries(table);
    for (uint64_t i = 0; i < sections; ++i)
        if (entries.u32(i * kSectionEntrySize) == kAirportSection) return true;
    return false;
}

void lf_processBGLbytes(std::span<const uint8_t> data, const std::string& bglPath,
                        const BglAirportHandOver& handOver) {
    const BglBytes bytes(data);
    // A readable header-size word other than 56 ends the file silently. A file too short to hold
    // that word falls through to the length check below, which gives a scan message.
    if (bytes.fits(kHeaderSizeOffset, 4, bytes.size()) && bytes.u32(kHeaderSizeOffset) != kBglHeaderSize) return;
    if (bytes.size() < kBglHeaderSize) {
        gf_addScanMessage(fmt::format("{}{} too short for its header ({} bytes)", kMarkedPrefix, bglPath, bytes.size()));
        return;
    }
    const uint32_t sections = bytes.u32(kSectionCountOffset);
    if (!bytes.fits(kBglHeaderSize, size_t{sections} * kSectionEntrySize, bytes.size())) {
        gf_addScanMessage(fmt::format("{}Section table of {} sections runs past the end of {}", kMarkedPrefix, sections,
                                      bglPath));
        return;
    }
    FileWalk walk(bytes, bglPath, handOver);
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t entry = kBglHeaderSize + size_t{i} * kSectionEntrySize;
        // Sections that are not airport sections, and sections with flag 0x10000 set, are skipped.
        if (bytes.u32(entry) != kAirportSection || (bytes.u32(entry + 4) & kExcludedSectionFlag) != 0) continue;
        walk.section(entry);
    }
}

void lf_processBGLfile(const std::filesystem::path& path, const BglAirportHandOver& handOver) {
    // Declared before the try, so the running count is released on a return, on a rethrow, and if
    // gf_pathToUtf8 throws.
    RunningTaskRelease release;
    const std::string bglPath = gf_pathToUtf8(path);
    try {
        std::vector<uint8_t> bytes;
        if (!lf_readBGLbytes(path, bytes)) return;
        lf_processBGLbytes(bytes, bglPath, handOver);
    } catch (const std::exception&) {
        gf_logMarked(fmt::format("Exception in lf_processBGLfile: {}", bglPath));
        // After logging, the same exception object is passed on to the caller.
        throw;
    }
}

std::string lf_decodeIdentifierOrRegionCode(uint32_t word, bool& valid) {
    uint32_t value = word >> 5;
    std::string text;
    // The do-while yields at least one character, so a word whose value is 0 gives " " and is
    // invalid. Digits are prepended, so the last remainder comes first. For example, value 79 =
    // 2·38 + 3 gives digits 2 then 3, which is "01": two characters, so it is invalid.
    do {
        const uint32_t digit = value % kIdentifierBase;
        value /= kIdentifierBase;
        char c = ' ';
        if (digit >= 2 && digit <= 11)
            c = static_cast<char>('0' + digit - 2);
        else if (digit != 0)
            c = static_cast<char>(digit + 53);
        text.insert(text.begin(), c);
    } while (value != 0);
    valid = text.size() == kIdentifierChars && text.find(' ') == std::string::npos;
    return text;
}

void lf_renameDuplicateStands(ApfData& airport) {
    std::vector<ParkStand>& stands = airport.stands;
    // The plain identifiers that had to give letters; lettered ones end in a
    // letter, plain ones in a digit.
    std::map<std::string, std::vector<size_t>> groups;
    // Only flagged stands add a base: the name with its last character dropped. "12b" gives the
    // group "12".
    for (const ParkStand& stand : stands)
        if (stand.duplicateId && !stand.name.empty()) groups[stand.name.substr(0, stand.name.size() - 1)];
    for (size_t i = 0; i < stands.size(); ++i) {
        stands[i].duplicateId = false;
        const std::string& name = stands[i].name;
        auto group = groups.find(name);
        // A stand joins a group under its full name when that name is a base, otherwise under its
        // name without a trailing "a" to "f".
        if (group == groups.end() && !name.empty() && name.back() >= 'a' && name.back() <= 'f')
            group = groups.find(name.substr(0, name.size() - 1));
        if (group != groups.end()) group->second.push_back(i);
    }
    for (auto& [base, members] : groups) {
        std::vector<size_t> bySize = members;
        // For example, "12" (radius 30), "12a" (40) and "12b" (20) sort as 12a, 12, 12b and are
        // renamed "12", "12a" and "12b".
        std::stable_sort(bySize.begin(), bySize.end(),
                         [&stands](size_t a, size_t b) { return stands[a].radiusNm > stands[b].radiusNm; });
        for (size_t k = 0; k < bySize.size(); ++k)
            stands[bySize[k]].name = k == 0 ? base : base + static_cast<char>('a' + k - 1);
    }
}

}  // namespace vorn
