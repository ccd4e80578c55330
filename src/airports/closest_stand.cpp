/*
 * Finds the stand of a park XML file nearest to a position. The parsed stand list of each path is
 * kept in a process-wide map guarded by one mutex and read again only when the file's write time
 * or size differs from the cached reading. When either cannot be read, the file is parsed without
 * touching the cache. gf_readDestApfForClosestStand finds an airport's park file through
 * gf_lookIntoParkFile, logs any exception, and returns kNoStandDistanceNm.
 */
#include "airports/closest_stand.h"

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/park_file_sources.h"
#include "core/log.h"
#include "core/number_parse.h"

namespace vorn {

namespace {

// A decimal attribute as the park files' reader takes it: 0 when absent or no number.
double lf_decimalAttribute(const pugi::xml_node& node, const char* name) {
    // gf_textToDouble throws on text that is not a number, so a stand missing a coordinate is
    // placed at 0 on that axis.
    try {
        return gf_textToDouble(node.attribute(name).value());
    } catch (const std::exception&) {
        return 0.0;
    }
}

struct StandPoint {
    LatLon at;
    std::string name;
};

// The stands of one park file as last read, with the file's time and size
// then: the file is read again only when either changed.
struct ReadStands {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    bool read = false;    // the entry holds a reading of the file
    bool loaded = false;  // that reading found a document
    std::vector<StandPoint> stands;
};

struct ReadStandsCache {
    std::mutex mutex;
    std::map<std::filesystem::path, ReadStands> files;  // guarded by mutex
};
ReadStandsCache& lf_readStandsCache() {
    // A function-local static is built once, on first use, and its initialisation is thread-safe.
    static ReadStandsCache cache;
    return cache;
}

void lf_readStands(const std::filesystem::path& path, ReadStands& read) {
    // Cleared first so that a reading which fails to load leaves no stands rather than the
    // previous ones.
    read.stands.clear();
    pugi::xml_document document;
    read.loaded = static_cast<bool>(document.load_file(path.c_str()));
    if (!read.loaded) return;
    for (const pugi::xml_node& stand : document.child("parkpositions").children("parkpos"))
        read.stands.push_back(StandPoint{
            LatLon{lf_decimalAttribute(stand, "latitude"), lf_decimalAttribute(stand, "longitude")},
            stand.attribute("id").value()});
}

double lf_nearest(const ReadStands& read, const LatLon& position, std::string& standName) {
    // Only a stand strictly closer than kNoStandDistanceNm sets a name, and standName is left as
    // it was when none is. On equal distances, the earlier stand in the file wins.
    double best = kNoStandDistanceNm;
    for (const StandPoint& stand : read.stands) {
        const double d = gf_distanceNm(position, stand.at);
        if (d < best) {
            best = d;
            standName = stand.name;
        }
    }
    return best;
}

}  // namespace

double gf_nearestStandInParkFile(const std::filesystem::path& path, const LatLon& position, std::string& standName) {
    std::error_code timeError;
    std::error_code sizeError;
    const auto written = std::filesystem::last_write_time(path, timeError);
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    // When the file cannot be stat'ed, nothing is stored, so a missing file adds no cache entry.
    if (timeError || sizeError) {
        ReadStands read;
        lf_readStands(path, read);
        return lf_nearest(read, position, standName);
    }
    ReadStandsCache& cache = lf_readStandsCache();
    // The lock is held through parsing and searching, so calls from all threads for any path run
    // one at a time.
    std::lock_guard lock(cache.mutex);
    ReadStands& read = cache.files[path];
    // The read flag marks a new entry made by operator[], so its default time and size are never
    // taken as a match.
    if (!read.read || read.written != written || read.size != size) {
        lf_readStands(path, read);
        read.read = true;
        read.written = written;
        read.size = size;
    }
    return lf_nearest(read, position, standName);
}

double gf_readDestApfForClosestStand(const AirportRecord& airport, const LatLon& position, std::string& standName) {
    // An empty code gives no lookup.
    if (airport.code.empty()) return kNoStandDistanceNm;
    try {
        return gf_lookIntoParkFile(
            airport.code, gf_serverScratchPath(gf_stockParkFileName(airport.code)),
            [&](const std::filesystem::path& path) { return gf_nearestStandInParkFile(path, position, standName); },
            kNoStandDistanceNm);
    } catch (const std::exception& e) {
        // The exception is logged with the airport's code, and the caller gets the same result as
        // for an airport without a park file.
        gf_logLine(fmt::format("{}: {}: {}", "gf_readDestApfForClosestStand", airport.code, e.what()));
        return kNoStandDistanceNm;
    }
}

}  // namespace vorn
