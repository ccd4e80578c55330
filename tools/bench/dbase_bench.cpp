// The aircraft database: loading a database of 300,000 registration records
// (encrypted, as the program reads it) and the cost of the lookups that the
// liveries scan and the live traffic make per aircraft.
//   bench_dbase [records]
//   bench_dbase --dbase FILE   the same on a given dbase.xml (such as the one
//                              tools/dbase_gen/run --test-registrations makes)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/type_data.h"
#include "bench.h"
#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

// Used only when neither a record count nor --dbase is given; a count that std::atol cannot read
// becomes 0.
constexpr long kDefaultRecords = 300000;

// Thirty type codes. The header XML puts most of them in category lists; C172, PA28 and GLID are
// in the aircraft list only.
const std::vector<std::string> kTypes{"A320", "A321", "A319", "B738", "B739", "B737", "E190", "E195", "CRJ9", "DH8D",
                                      "AT76", "B744", "B748", "B77W", "B772", "A333", "A359", "A388", "B763", "B752",
                                      "C172", "PA28", "C56X", "GLF5", "CL60", "EC35", "AS50", "F16",  "FA18", "GLID"};
// Twenty airline codes. FDX, UPS, GEC and BOX are also listed as cargo operators in the generated
// header.
const std::vector<std::string> kAirlines{"DLH", "BAW", "KLM", "AFR", "UAL", "AAL", "DAL", "SWR", "EZY", "RYR",
                                         "FDX", "UPS", "GEC", "BOX", "QTR", "UAE", "SIA", "CPA", "ANA", "JAL"};

// Writes number in base 26 with A for 0 and Z for 25, most significant digit first, in exactly
// count characters, so higher digits are dropped. For example, letters(27, 2) gives "BB" and
// letters(0, 2) gives "AA".
std::string letters(long number, int count) {
    std::string text(static_cast<size_t>(count), 'A');
    for (int i = count - 1; i >= 0; --i, number /= 26) text[static_cast<size_t>(i)] = static_cast<char>('A' + number % 26);
    return text;
}

// The i-th registration, all different: two of three a prefix and letters to
// six characters (D-AIBL, HB-JCA), one of three a US N-number of 3 to 6
// characters (N1AB, N42XY, N401FE), the source of the short keys.
std::string registration(long i) {
    static const std::vector<std::string> prefixes{"D-", "G-", "F-", "HB-", "OE-", "PH-", "EI-", "9H-", "VH-", "JA",
                                                   "C-", "EC-", "I-",  "SE-", "OY-", "LN-", "9V-", "A6-", "B-",  "VT-"};
    // Every third index is an N-number and the two others share one k. For example, i = 0 gives k
    // = 0 and "N1AA", and i = 3 gives "N2AA".
    const long k = i / 3;
    if (i % 3 == 0) return fmt::format("N{}{}", 1 + k % 999, letters(k / 999, 2));
    // Consecutive k walk through the 20 prefixes, so each prefix sees every 20th k.
    const std::string& prefix = prefixes[static_cast<size_t>(k % static_cast<long>(prefixes.size()))];
    // For prefix "D-", i = 1 gives letters(1, 4) = "AAAB" ("D-AAAB") and i = 2 gives "D-AAAC". The
    // 2 * (k / 20) + 1 or 2 values never repeat within a prefix, as long as they fit in 26 to the
    // power of (6 minus the prefix length).
    return prefix + letters(k / static_cast<long>(prefixes.size()) * 2 + i % 3, static_cast<int>(6 - prefix.size()));
}

// Appends every registration to the vector in generation order and returns the plain XML text that
// main encrypts.
std::string generatedDatabase(long records, std::vector<std::string>& registrations) {
    // A fixed seed gives the same airline, type and cargo picks on every run, so the timings of
    // different runs compare.
    std::mt19937 engine(20261212);
    std::string types;
    for (const std::string& type : kTypes) types += (types.empty() ? "" : ",") + type;
    std::string airlines;
    for (const std::string& airline : kAirlines) airlines += (airlines.empty() ? "" : ",") + airline;
    // The header sections come before the dbase section: category lists, airline and cargo
    // operator codes, airports and wingspans.
    std::string xml = "<aircrafts><aircraft types='" + types + "'/></aircrafts>" +
                      "<high_performance><hpf types='F16,FA18'/></high_performance>"
                      "<heavy><hvy types='B744,B748,B77W,B772,A333,A359,A388,B763'/></heavy>"
                      "<large><lar types='A320,A321,A319,B738,B739,B737,E190,E195,CRJ9,DH8D,AT76,B752'/></large>"
                      "<buzjet><bzj types='C56X,GLF5,CL60'/></buzjet><rotorcraft><rot types='EC35,AS50'/></rotorcraft>"
                      "<cargo_types><cargo_type types='B744,B748,B763'/></cargo_types>"
                      "<ICAO_airlines><ICAO codes='" + airlines + "'/></ICAO_airlines>"
                      "<cargo_operators><ICAO codes='FDX,UPS,GEC,BOX'/></cargo_operators>"
                      "<simaddonsP3D><simaddonP3D arpts='EHAM,LSZH,KMSP'/></simaddonsP3D><wingspans>";
    // Spans of 10 + 2 * index metres: A320 10, A321 12, and up to 68 for the last type.
    for (size_t i = 0; i < kTypes.size(); ++i)
        xml += "<wingspan type='" + kTypes[i] + "' meters='" + std::to_string(10 + i * 2) + "'/>";
    xml += "</wingspans><dbase>\n";
    for (long i = 0; i < records; ++i) {
        const std::string reg = registration(i);
        registrations.push_back(reg);
        // Three draws per record pick the airline, the type and a cargo flag that is true about
        // one time in ten. The operator names repeat every 997 records.
        xml += "<db reg='" + reg + "' airl='" + kAirlines[engine() % kAirlines.size()] + "' type='" +
               kTypes[engine() % kTypes.size()] + "' opr='Operator " + std::to_string(i % 997) + "' cargo='" +
               (engine() % 10 == 0 ? "true" : "false") + "'/>\n";
    }
    return xml + "</dbase>\n";
}

// Reads the whole file as bytes. A file that cannot be opened ends the program with status 1.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        std::exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    // --dbase is honoured only with a file after it. Otherwise argv[1], if present, is the record
    // count.
    const bool given = argc > 2 && std::string_view(argv[1]) == "--dbase";
    const std::string givenText = given ? readText(argv[2]) : std::string();
    // With a given file the count is unused, so it is 0.
    const long records = given ? 0 : argc > 1 ? std::atol(argv[1]) : kDefaultRecords;
    const fs::path work = fs::temp_directory_path() / "corvane_dbase_bench";
    fs::remove_all(work);
    // inputFolder and dbaseEncPath are relative, so the current folder must be the work folder
    // before the encrypted file is written and read.
    fs::create_directories(work / inputFolder);
    fs::current_path(work);

    std::vector<std::string> registrations;
    {
        // The inner scope closes the encrypted stream before its size is printed and before
        // gf_readDbase opens it.
        std::istringstream plain(given ? givenText : generatedDatabase(records, registrations));
        std::ofstream encrypted(dbaseEncPath, std::ios::binary);
        // Encrypted with the data file key, in the form the program reads.
        gf_encryptStream(gf_dataFileKey(), plain, encrypted);
    }
    if (given)
        std::printf("database: %s, %.1f MB encrypted\n", argv[2], static_cast<double>(fs::file_size(dbaseEncPath)) / 1e6);
    else
        std::printf("database: %ld db records, %.1f MB encrypted\n", records,
                    static_cast<double>(fs::file_size(dbaseEncPath)) / 1e6);

    // Each operation is one full load of the encrypted database.
    bench::report("gf_readDbase (decrypt, parse, fill; per load)", bench::measure([](long n) {
                      for (long i = 0; i < n; ++i) bench::keep(gf_readDbase());
                  }, 1, 5));
    // Both counts are those the last load left in dbaseRegcodes and dbaseShortRegcodes.
    std::printf("%zu records kept, %zu keys shorter than 6 characters\n", dbaseRegcodes.size(),
                dbaseShortRegcodes.size());

    if (given) {
        // A given file has no generated list, so the keys of the loaded records take its place.
        for (const auto& [reg, record] : dbaseRegcodes) registrations.push_back(reg);
        // Sorting makes the seeded picks below independent of the container's order.
        std::sort(registrations.begin(), registrations.end());
    }
    // Lookups: registrations as live traffic reports them (dashes dropped),
    // hits and misses alike.
    std::vector<std::string> lookups;
    std::mt19937 engine(7);
    // Index 0 keeps its dashes and gets a Q, index 1 drops the dashes, and index 5 does both. The
    // Q usually turns a hit into a miss.
    for (int i = 0; i < 4096; ++i) {
        std::string reg = registrations[engine() % registrations.size()];
        if (i % 2) std::erase(reg, '-');
        if (i % 5 == 0) reg += "Q";
        lookups.push_back(reg);
    }
    bench::report("gf_findDbaseRegcode", bench::measure([&](long n) {
                      // i & 4095 cycles over the 4,096 lookups without a division.
                      for (long i = 0; i < n; ++i) bench::keep(gf_findDbaseRegcode(lookups[i & 4095]));
                  }, 1 << 20));
    std::vector<std::string> types = kTypes;
    // An unknown code and an empty one time the lookups that find no category.
    types.push_back("ZZZZ");
    types.push_back("");
    bench::report("gf_getTypeCategory", bench::measure([&](long n) {
                      // 32 entries: the 30 types plus the two misses.
                      for (long i = 0; i < n; ++i) bench::keep(gf_getTypeCategory(types[i % types.size()]));
                  }, 1 << 22));
    // Livery titles: most hold no short registration, which is the costly case.
    std::vector<std::string> titles;
    // Every eighth title, 8 of the 64, ends in a short key, drawn from the same engine after the
    // lookup picks.
    for (int i = 0; i < 64; ++i) {
        std::string title = "Boeing 737-800 " + kAirlines[i % kAirlines.size()] + " Livery " + std::to_string(i);
        if (i % 8 == 0 && !dbaseShortRegcodes.empty()) title.append(" ").append(dbaseShortRegcodes[engine() % dbaseShortRegcodes.size()]);
        titles.push_back(title);
    }
    bench::report("gf_findRegcodeInTitle", bench::measure([&](long n) {
                      // i & 63 cycles over the 64 titles.
                      for (long i = 0; i < n; ++i) bench::keep(gf_findRegcodeInTitle(titles[i & 63]));
                  }, 256));
    // Leaves the work folder first, since Windows cannot remove the current folder.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return 0;
}
