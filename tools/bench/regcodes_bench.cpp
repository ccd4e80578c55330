// The merging of the AIG regcode file into the livery tables: 50,000 entries
// into the tables of 50,000 liveries, as the merge alone and as the whole
// processing of the encrypted file (decryption, reading, merge, report).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_tables.h"
#include "aircraft/scanned_liveries.h"
#include "bench.h"
#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// Writes 50,000 sorted liveries to LiveriesScanned.xml in a temporary folder and builds the livery
// tables from them. It then times lf_mergeRegcodes on 50,000 generated entries, and after writing
// those entries as an encrypted AIG file it times gf_processRegcodeFiles, which decrypts, reads
// and merges them. Liveries and entries share lf_title, so most entries name an installed livery.
constexpr int kLiveries = 50000;
constexpr int kEntries = 50000;

// lf_title(5) is "AIG livery 5 of a long and realistic title (FSLTL_5)", the same text for livery
// 5 and entry 5.
std::string lf_title(int i) { return fmt::format("AIG livery {} of a long and realistic title (FSLTL_{})", i, i % 97); }

void lf_writeLiveries() {
    scannedLiveries.clear();
    for (int i = 0; i < kLiveries; ++i) {
        LiveryData livery;
        livery.airl = fmt::format("A{:02}", i % 600);
        livery.type = fmt::format("T{:03}", (int64_t{i} * 7919) % 250);
        livery.title = lf_title(i);
        // Every third livery carries its own registration, e.g. "PH-00003"; these give the in-line
        // registrations counted before the merge.
        if (i % 3 == 0) livery.atcid = fmt::format("PH-{:05}", i);
        scannedLiveries.push_back(std::move(livery));
    }
    gf_sortLiveries(scannedLiveries);
    // The list is cleared after the write, so gf_processScannedLiveries reads the liveries back
    // from the file.
    gf_writeScannedLiveries();
    scannedLiveries.clear();
}

// Entries for every livery, some for liveries not installed, one or two
// registrations each, a few special ones.
std::vector<RegcodeEntry> lf_entries() {
    std::vector<RegcodeEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        // When i % 10 == 9 the title is that of a livery beyond the installed 50,000: entry 9
        // names livery 50009. Each entry has one "N" registration and is special when i % 50 == 0.
        RegcodeEntry entry{lf_title(i % 10 == 9 ? kLiveries + i : i), {fmt::format("N{:05}", i)}, i % 50 == 0};
        // Every fourth entry also gets a second registration, so entry 4 lists "N00004,PH-00004".
        if (i % 4 == 0) entry.regs.push_back(fmt::format("PH-{:05}", i));
        entries.push_back(std::move(entry));
    }
    return entries;
}

void lf_writeAigFile(const std::vector<RegcodeEntry>& entries) {
    std::string xml = "<?xml version=\"1.0\"?>\n<AIG-regcodes>\n";
    for (const RegcodeEntry& entry : entries) {
        std::string regs;
        for (const std::string& reg : entry.regs) regs += (regs.empty() ? "" : ",") + reg;
        xml += fmt::format("\t<livery title=\"{}\" reg=\"{}\"{} />\n", entry.title, regs,
                           entry.special ? " special=\"yes\"" : "");
    }
    xml += "</AIG-regcodes>\n";
    std::istringstream in(xml);
    std::ofstream out(regcodesEncPath, std::ios::binary);
    // The XML is encrypted with the data file key to the path gf_processRegcodeFiles reads.
    gf_encryptStream(gf_dataFileKey(), in, out);
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / "corvane_regcodes_bench";
    fs::remove_all(folder);
    fs::create_directories(folder / "output" / "info");
    fs::create_directories(folder / "input");
    fs::current_path(folder);
    lf_writeLiveries();
    gf_processScannedLiveries();  // no AIG file yet: the in-line registrations only
    const std::vector<RegcodeEntry> entries = lf_entries();
    const size_t inline_ = regcodeTitles.size();

    bench::report("merge 50,000 AIG entries (lf_mergeRegcodes)", bench::measure([&](long) {
                      // The tables are emptied each round so every merge starts from nothing
                      // instead of adding onto the round before.
                      regcodeTitles.clear();
                      specialTitles.clear();
                      offlineRegcodeLines.clear();
                      lf_mergeRegcodes(entries);
                      bench::keep(regcodeTitles.size());
                  }, 1));
    lf_writeAigFile(entries);
    bench::report("process encrypted AIG file (decrypt, read, merge)", bench::measure([&](long) {
                      regcodeTitles.clear();
                      specialTitles.clear();
                      gf_processRegcodeFiles();
                      bench::keep(regcodeTitles.size());
                  }, 1));
    std::printf("%zu in-line registrations; %zu registrations, %zu special liveries after the merge\n", inline_,
                regcodeTitles.size(), specialTitles.size());
    // The working directory moves out of the folder before the folder is removed.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
