#include "airports/closest_stand.h"

#include <exception>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/park_file_sources.h"
#include "core/log.h"
#include "core/number_parse.h"

namespace vorn {

namespace {

// A decimal attribute as the park files' reader takes it: 0 when absent or no number.
double lf_decimalAttribute(const pugi::xml_node& node, const char* name) {
    try {
        return gf_textToDouble(node.attribute(name).value());
    } catch (const std::exception&) {
        return 0.0;
    }
}

}  // namespace

double gf_nearestStandInParkFile(const std::filesystem::path& path, const LatLon& position, std::string& standName) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) return kNoStandDistanceNm;
    double best = kNoStandDistanceNm;
    for (const pugi::xml_node& stand : document.child("parkpositions").children("parkpos")) {
        const LatLon at{lf_decimalAttribute(stand, "latitude"), lf_decimalAttribute(stand, "longitude")};
        const double d = gf_distanceNm(position, at);
        if (d < best) {
            best = d;
            standName = stand.attribute("id").value();
        }
    }
    return best;
}

double gf_readDestApfForClosestStand(const AirportRecord& airport, const LatLon& position, std::string& standName) {
    if (airport.code.empty()) return kNoStandDistanceNm;
    try {
        return gf_lookIntoParkFile(
            airport.code, gf_serverScratchPath(gf_stockParkFileName(airport.code)),
            [&](const std::filesystem::path& path) { return gf_nearestStandInParkFile(path, position, standName); },
            kNoStandDistanceNm);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}: {}", "gf_readDestApfForClosestStand", airport.code, e.what()));
        return kNoStandDistanceNm;
    }
}

}  // namespace vorn
