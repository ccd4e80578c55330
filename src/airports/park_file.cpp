/*
 * Reads and writes the park file of one airport with pugixml. Reading goes from
 * lf_readParkpositions, which refuses an oversized file or a repeated stand id, through
 * lf_readParkpos, which checks a stand's geometry, to lf_readOption, which checks each option;
 * gf_numberStandsAndLinkNeighbours then numbers the stands and links neighbours through a grid of
 * cubes on the unit sphere. Writing goes from gf_writeApf through gf_apfBytes, which builds meta,
 * parameters and parkpositions in memory, and the mode together with parkFileHandmade decides what
 * each stand writes. The file-scope globals below hold the state of the loaded park file between
 * reading and saving.
 */
#include "airports/park_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "aircraft/dbase_regcodes.h"
#include "core/geometry.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/xml_document.h"
#include "core/xml_meta.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

// When true, the writer adds "handmade", the altitude and both quality factors to the parameters
// and writes every stand's full geometry, whatever the mode.
bool parkFileHandmade = false;
bool learnSoftSuspended = false;
int32_t rtTrafficWeek = 0;
ParkFileInfo parkFileInfo;
QualityFactors parkQuality;
std::string parkFileName;

namespace {

// Capacity hints only: the options vector is shrunk after reading, and the id set grows past its
// reserve when it must.
constexpr size_t kReservedOptions = 256;
constexpr size_t kReservedStandIds = 512;
// Two stands are neighbours when their radii together exceed this times their distance: radii of
// 20 m and 25 m (45 m together) make neighbours up to about 40.9 m apart.
constexpr double kNeighbourDistanceFactor = 1.1;
// The smallest side of the cubes the neighbour search sorts stands into, in
// earth radii (about 6 mm): larger cubes only cost time, never a neighbour.
constexpr double kSmallestNeighbourCube = 1e-9;
// From this real quality factor up, only the real factor is shown.
constexpr int32_t kGoodQuality = 45;
// Positions closer to 0 than this are written exactly: the readers test
// positions there (a stand at 0/0 is skipped, a manual stand within 0.0001
// degrees of 0/0 is refused), and six decimals could move a stand across
// those limits.
constexpr double kExactPositionBelowDeg = 0.001;
// Radii below this are written exactly: one decimal would write 0.04 m as
// 0.0 m, a radius no reader takes.
constexpr double kExactRadiusBelowMetres = 1.0;
// These views point at string literals, so data() gives pugixml a null-terminated name.
constexpr std::string_view kParameters = "parameters";
constexpr std::string_view kParkpositions = "parkpositions";

// Searches every "parameters" block in document order and stops at the first match. found tells a
// matching parameter without a value attribute (an empty attribute comes back) from no parameter
// at all.
pugi::xml_attribute lf_parameterValue(const pugi::xml_document& document, std::string_view name, bool& found) {
    found = false;
    for (const pugi::xml_node block : document.children(kParameters.data()))
        for (const pugi::xml_node p : block.children("parameter"))
            if (name == p.attribute("name").as_string()) {
                found = true;
                return p.attribute("value");
            }
    return {};
}

// Gives lines such as "file: stand 'A1': option skipped: day 9 outside 1..7".
void lf_skipLog(std::string_view file, std::string_view stand, std::string_view what, std::string_view why) {
    gf_logMarked(fmt::format("{}: stand '{}': {} skipped: {}", file, stand, what, why));
}

// Whether every number of a half-hour list lies in the day (fields that are
// no number are left to the list's reader, which skips them).
bool lf_halfHoursInDay(std::string_view text) {
    // The loop runs while start <= size, so an empty text and an empty field after a trailing
    // comma are visited too; both fail to parse and pass. "3,47,48" fails at 48. A field such as
    // "5x" is checked as 5, because from_chars reads the leading digits. A long run of digits
    // without a minus sign overflows int64 and fails as well.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string_view field = text.substr(start, end - start);
        int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (ec == std::errc{} && (value < 0 || value >= static_cast<int64_t>(kHalfHoursPerDay))) return false;
        if (ec == std::errc::result_out_of_range && !field.empty() && field.front() != '-') return false;
        start = end + 1;
    }
    return true;
}

// Writes "false" explicitly, unlike heli, soft and manual, which are written only when true.
void lf_setSwitch(pugi::xml_node node, const char* name, bool value) {
    node.append_attribute(name).set_value(value ? "true" : "false");
}

// Airline and type are written only when the registration is empty or the database lacks it;
// otherwise lf_readOptionIdentity takes them back from the database record. "cs" joins the two
// callsigns with ':', which the reader splits at the first colon.
void lf_writeOption(pugi::xml_node parkpos, const StandOption& option) {
    pugi::xml_node opt = parkpos.append_child("opt");
    opt.append_attribute("reg").set_value(option.key.c_str());
    if (option.key.empty() || !gf_findDbaseRegcode(option.key)) {
        opt.append_attribute("airl").set_value(option.airline.c_str());
        opt.append_attribute("type").set_value(option.type.c_str());
    }
    if (option.kind == kSoftOption) opt.append_attribute("soft").set_value("true");
    opt.append_attribute("day").set_value(option.weekday);
    opt.append_attribute("hh").set_value(gf_bitset2hours(HalfHourSet(option.slots)).c_str());
    if (!option.callsign.empty()) {
        const std::string cs = option.coupledCallsign.empty() ? option.callsign
                                                              : option.callsign + ":" + option.coupledCallsign;
        opt.append_attribute("cs").set_value(cs.c_str());
    }
}

// The texts of a stand's values, each read back as the same stand.
std::string lf_positionText(double degrees) {
    // A latitude of 4e-8 would print as "0.000000" with six decimals and be read back as 0; here
    // it is written in shortest form instead. An exact 0 still goes through the fixed format.
    if (degrees != 0.0 && std::fabs(degrees) < kExactPositionBelowDeg) return fmt::format("{}", degrees);
    return fmt::format("{:.6f}", degrees);
}

// Stands hold the radius in nautical miles, while the file holds metres: 12.34 m is written
// "12.3", and 0.04 m is written "0.04" rather than "0.0".
std::string lf_radiusText(double radiusNm) {
    const double metres = radiusNm * kMetersPerNauticalMile;
    if (std::fabs(metres) < kExactRadiusBelowMetres) return fmt::format("{}", metres);
    return fmt::format("{:.1f}", metres);
}

// A finite heading in radians large enough to overflow when converted to degrees is first reduced
// with fmod, keeping its direction. A heading that is NaN or infinite is written as it is.
std::string lf_headingText(double headingRad) {
    double degrees = headingRad * kRadToDeg;
    // A heading too large for degrees is the same direction within one turn.
    if (!std::isfinite(degrees) && std::isfinite(headingRad)) degrees = std::fmod(headingRad, kTwoPi) * kRadToDeg;
    return fmt::format("{:.1f}", degrees);
}

// A heli stand writes "heli" and no cargo attribute; any other stand writes cargo explicitly. Ramp
// is always written, manual only when set.
void lf_writeGeometry(pugi::xml_node parkpos, const ParkStand& stand) {
    parkpos.append_attribute("latitude").set_value(lf_positionText(stand.position.lat).c_str());
    parkpos.append_attribute("longitude").set_value(lf_positionText(stand.position.lon).c_str());
    parkpos.append_attribute("heading").set_value(lf_headingText(stand.headingRad).c_str());
    parkpos.append_attribute("radius").set_value(lf_radiusText(stand.radiusNm).c_str());
    if (stand.heli)
        parkpos.append_attribute("heli").set_value("true");
    else
        lf_setSwitch(parkpos, "cargo", stand.cargo);
    lf_setSwitch(parkpos, "ramp", stand.ramp);
    if (stand.manual) parkpos.append_attribute("manual").set_value("true");
}

}  // namespace

// The three typed getters share lf_parameterValue, and pugixml's conversions give false, 0 or ""
// when the value attribute is missing.
std::optional<bool> lf_apfBoolParameter(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_parameterValue(document, name, found);
    if (!found) return std::nullopt;
    return value.as_bool();
}

std::optional<int32_t> lf_apfIntParameter(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_parameterValue(document, name, found);
    if (!found) return std::nullopt;
    return value.as_int();
}

std::optional<std::string> lf_apfStringParameter(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_parameterValue(document, name, found);
    if (!found) return std::nullopt;
    return std::string(value.as_string());
}

// Each of the three entries must be found; the && stops at the first missing one.
bool lf_hasParkFileMeta(const pugi::xml_document& document) {
    MetaEntry author{std::string(kMetaAuthorKey), {}};
    MetaEntry date{std::string(kMetaDateKey), {}};
    MetaEntry version{std::string(kMetaVersionKey), {}};
    return gf_readMetaInfo(document, author) && gf_readMetaInfo(document, date) && gf_readMetaInfo(document, version);
}

// A "cs" without a colon becomes the whole callsign with an empty coupled callsign: "AB1:CD2"
// gives AB1 and CD2. A missing attribute reads as "", so both stay empty.
OptionIdentity lf_readOptionIdentity(const pugi::xml_node& opt) {
    OptionIdentity identity;
    const std::string_view cs = opt.attribute("cs").as_string();
    const size_t colon = cs.find(':');
    identity.callsign = std::string(cs.substr(0, colon));
    if (colon != std::string_view::npos) identity.coupledCallsign = std::string(cs.substr(colon + 1));
    const std::string_view reg = opt.attribute("reg").as_string();
    const std::optional<RegcodeRecord> record = reg.empty() ? std::nullopt : gf_findDbaseRegcode(reg);
    if (record) {
        // The record's operator wins over its airline when the operator is not empty.
        identity.airline = record->opr.empty() ? record->airl : record->opr;
        identity.type = record->type;
    } else {
        identity.airline = opt.attribute("airl").as_string();
        identity.type = opt.attribute("type").as_string();
    }
    return identity;
}

std::optional<StandOption> lf_readOption(const pugi::xml_node& opt, uint32_t id, uint32_t scheduled,
                                         std::string_view file, std::string_view stand) {
    // The day is read as a 64-bit number, so a large value cannot wrap into 1..7 before the range
    // check. A missing day reads as 0 and is skipped.
    const int64_t day = opt.attribute("day").as_llong();
    if (day < kFirstWeekday || day > kLastWeekday) {
        lf_skipLog(file, stand, "option", fmt::format("day {} outside 1..7", day));
        return std::nullopt;
    }
    const std::string_view hh = opt.attribute("hh").as_string();
    if (!lf_halfHoursInDay(hh)) {
        lf_skipLog(file, stand, "option", fmt::format("half hours '{}' outside 0..47", hh));
        return std::nullopt;
    }
    OptionIdentity identity = lf_readOptionIdentity(opt);
    StandOption option;
    option.callsign = std::move(identity.callsign);
    option.coupledCallsign = std::move(identity.coupledCallsign);
    option.airline = std::move(identity.airline);
    option.type = std::move(identity.type);
    option.kind = opt.attribute("soft").as_bool() ? kSoftOption : kRealOption;
    option.weekday = static_cast<uint32_t>(day);
    // The caller raises the id only for accepted options, so a stand's options get ids 1..n
    // without gaps.
    option.optionId = id;
    // A day has kHalfHoursPerDay half hours, and the bitset converts to the 64-bit slot mask.
    option.slots = gf_hours2bitset(hh).to_ullong();
    option.key = opt.attribute("reg").as_string();
    option.scheduled = scheduled;
    return option;
}

std::string gf_standRadiusFault(double radiusMetres) {
    if (!std::isfinite(radiusMetres) || radiusMetres <= 0.0 || radiusMetres > kMaxStandRadiusMetres)
        return fmt::format("radius {} m outside (0, {}]", radiusMetres, kMaxStandRadiusMetres);
    // A positive radius can still become 0 when converted to nautical miles (a denormal number of
    // metres, for example), and such a stand could not be written and read back with the same
    // radius.
    if (radiusMetres * kNauticalMilesPerMeter <= 0.0)
        return fmt::format("radius {} m too small, it is 0 in nautical miles", radiusMetres);
    return {};
}

bool lf_readParkpos(const pugi::xml_node& parkpos, const std::string& name, uint32_t scheduled,
                    std::vector<ParkStand>& stands, std::string_view file) {
    const double lat = parkpos.attribute("latitude").as_double();
    const double lon = parkpos.attribute("longitude").as_double();
    // Tested before the finite check; NaN compares unequal to 0, so a NaN position goes on to that
    // check and is logged.
    if (lat == 0.0 && lon == 0.0) return false;
    const double heading = parkpos.attribute("heading").as_double() * kDegToRad;
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(heading)) {
        lf_skipLog(file, name, "stand", "position or heading is not a finite number");
        return false;
    }
    const double radius = parkpos.attribute("radius").as_double();
    if (const std::string fault = gf_standRadiusFault(radius); !fault.empty()) {
        lf_skipLog(file, name, "stand", fault);
        return false;
    }
    std::vector<StandOption> options;
    options.reserve(kReservedOptions);
    uint32_t nextId = 1;
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        std::optional<StandOption> option = lf_readOption(opt, nextId, scheduled, file, name);
        if (!option) continue;
        options.push_back(std::move(*option));
        ++nextId;
    }
    options.shrink_to_fit();
    const bool heli = parkpos.attribute("heli").as_bool();
    const bool ramp = parkpos.attribute("ramp").as_bool();
    const bool cargo = parkpos.attribute("cargo").as_bool();
    // Each switch goes to gf_parkPosition as 0 when its attribute is true and 1 otherwise; a
    // missing attribute reads as false and gives 1.
    stands.push_back(gf_parkPosition(name, std::move(options), {lat, lon}, heading, radius, cargo ? 0 : 1,
                                     ramp ? 0 : 1, heli ? 0 : 1));
    return true;
}

void lf_readParkpositions(const pugi::xml_document& document, uint32_t scheduled, std::vector<ParkStand>& stands,
                          std::string_view file) {
    // child() gives the first "parkpositions" element; without one the node is null, has no
    // children, and the reading ends with no stands and no throw.
    const pugi::xml_node positions = document.child(kParkpositions.data());
    // The whole count is taken first, so an oversized file is refused before any of its stands is
    // appended.
    const auto children = positions.children("parkpos");
    if (const auto count = static_cast<size_t>(std::distance(children.begin(), children.end()));
        count > kMaxStandsPerAirport)
        throw std::length_error(fmt::format("{} holds {} stands, more than the {} an airport may have (refused)", file,
                                            count, kMaxStandsPerAirport));
    std::unordered_set<std::string> ids;
    ids.reserve(kReservedStandIds);
    for (const pugi::xml_node parkpos : positions.children("parkpos")) {
        std::string id = parkpos.attribute("id").as_string();
        // The id goes into the set before the stand is read, so a skipped stand still counts as
        // seen. A missing id reads as "", so a second stand without an id throws too.
        if (!ids.insert(id).second)
            throw UserErrorException(kUserErrorRepeatedStand,
                                     fmt::format("Parking position {} appears more than once?", id));
        lf_readParkpos(parkpos, id, scheduled, stands, file);
    }
}

// Keys are reassigned and neighbour lists cleared on every call, so a second call after the stands
// change rebuilds both from scratch.
void gf_numberStandsAndLinkNeighbours(std::vector<ParkStand>& stands) {
    if (stands.size() > kMaxStandsPerAirport)
        throw std::length_error(fmt::format("{} stands, more than the {} an airport may have (refused)", stands.size(),
                                            kMaxStandsPerAirport));
    // The largest radius sets the reach: a largest radius of 0.02 nm gives 2 × 0.02 / 1.1, about
    // 0.036 nm.
    double largestRadiusNm = 0.0;
    for (size_t i = 0; i < stands.size(); ++i) {
        stands[i].id = static_cast<uint32_t>(i + 1);
        stands[i].adjacent.clear();
        largestRadiusNm = std::max(largestRadiusNm, stands[i].radiusNm);
    }
    // Two stands are neighbours when their radii together exceed 1.1 times
    // their great-circle distance, so no neighbour lies farther than this
    // reach. The stands go into cubes of that side on the unit sphere's
    // points: a chord is never longer than its arc, so a neighbour lies in
    // the same cube or one of the 26 around it, wherever the airport lies
    // (poles and the date line included).
    const double reachNm = 2.0 * largestRadiusNm / kNeighbourDistanceFactor;
    // With no stands, all radii 0, or a NaN or infinite radius, no stand gets neighbours; the
    // lists were cleared above.
    if (!(reachNm > 0.0) || !std::isfinite(reachNm)) return;
    // The side is in earth radii because the cubes lie on unit-sphere coordinates; the floor keeps
    // a tiny reach from making the cubes numerous.
    const double cube = std::max(reachNm / kEarthRadiusNm, kSmallestNeighbourCube);
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const {
            // A collision only puts two cubes in the same bucket; operator== still tells them
            // apart.
            return std::hash<int64_t>()(c.x * 73856093 ^ c.y * 19349663 ^ c.z * 83492791);
        }
    };
    // A position that is no number has no neighbours (its distances are no
    // numbers either); any cube will do for it.
    const auto index = [cube](double unit) {
        // floor, unlike truncation, puts -0.5 cubes into index -1 and 0.5 into 0, so cubes on both
        // sides of 0 have the same size.
        return std::isfinite(unit) ? static_cast<int64_t>(std::floor(unit / cube)) : 0;
    };
    const auto cellOf = [&index](const LatLon& p) {
        const double lat = p.lat * kDegToRad;
        const double lon = p.lon * kDegToRad;
        return Cell{index(std::cos(lat) * std::cos(lon)), index(std::cos(lat) * std::sin(lon)), index(std::sin(lat))};
    };
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells;
    cells.reserve(stands.size());
    std::vector<Cell> cellOfStand;
    cellOfStand.reserve(stands.size());
    // Stands enter their cubes in vector order, so each cube lists its indices in ascending order.
    for (uint32_t i = 0; i < stands.size(); ++i) {
        cellOfStand.push_back(cellOf(stands[i].position));
        cells[cellOfStand.back()].push_back(i);
    }
    for (uint32_t i = 0; i < stands.size(); ++i) {
        ParkStand& a = stands[i];
        const Cell c = cellOfStand[i];
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (found == cells.end()) continue;
                    for (const uint32_t j : found->second) {
                        const ParkStand& b = stands[j];
                        if (j == i) continue;
                        // Stands at the very same place are 0 apart (the
                        // distance computed would be 0 too).
                        const bool samePlace = a.position.lat == b.position.lat && a.position.lon == b.position.lon;
                        const double distanceNm = samePlace ? 0.0 : gf_distanceNm(a.position, b.position);
                        // b.id is j + 1 from the numbering above. A pair is met from both sides,
                        // and each stand adds the other to its own list.
                        if (a.radiusNm + b.radiusNm > kNeighbourDistanceFactor * distanceNm) a.adjacent.push_back(b.id);
                    }
                }
        // In key order, as a walk over all stands would give them (each
        // cube's stands are in key order already).
        if (!std::is_sorted(a.adjacent.begin(), a.adjacent.end())) std::sort(a.adjacent.begin(), a.adjacent.end());
        a.adjacent.shrink_to_fit();
    }
}

bool lf_writeApfParameters(pugi::xml_node document, const ApfData& data, int32_t mode) {
    // A pugixml append returns a null node on failure, which this test catches.
    pugi::xml_node parameters = document.append_child(kParameters.data());
    if (!parameters) return false;
    const auto number = [&](std::string_view name, int64_t value) {
        gf_appendParameterNode(parameters, name, fmt::format("{}", value));
    };
    const auto onOff = [&](const BoolParameter& setting) {
        gf_appendParameterNode(parameters, setting.name, setting.value.load() ? "true" : "false");
    };
    gf_appendParameterNode(parameters, "airport_name", data.airportName);
    gf_appendParameterNode(parameters, "publisher", data.publisher);
    if (parkFileHandmade) gf_appendParameterNode(parameters, "handmade", "true");
    // The altitude is written for handmade files and in generated mode only.
    if (parkFileHandmade || mode == kApfGenerated) number("altitude", data.altitude);
    number("num_parkpos", static_cast<int64_t>(data.stands.size()));
    if (parkFileHandmade) {
        number("Qf_real", data.qfReal);
        number("Qf_soft", data.qfSoft);
    }
    // The BGL path is written only when the publisher is exactly "unknown".
    if (data.publisher == "unknown") gf_appendParameterNode(parameters, "BGLpath", data.bglPath);
    // Generated mode stops here; only learned mode writes the parking settings.
    if (mode != kApfLearned) return true;
    number(LATERAL_RANGE.name, RANGE.value.load());
    onOff(AUTO_RANGE);
    onOff(WEEK);
    onOff(PARK_FAKE);
    onOff(PARK_SOFT);
    number(parking_percentage.name, parking_percentage.value.load());
    onOff(INITIAL_LOAD_ONLY);
    number(MAX_FIT.name, MAX_FIT.value.load());
    // The live-aircraft entry is written only when the selection differs from its default.
    if (MAX_LIVE_SEL.value.load() != MAX_LIVE_SEL.defaultValue) number(MAX_LIVE.name, MAX_LIVE_SEL.value.load());
    onOff(LEARN_SOFT);
    return true;
}

std::string lf_qualityFactorText(const QualityFactors& quality) {
    // Real 50 gives "50", real 30 with soft 12 gives "30/12", both -1 gives two spaces, and real
    // -1 with soft 5 gives "-1/ 5".
    if (quality.real < 0 && quality.soft < 0) return "  ";
    if (quality.real >= kGoodQuality) return fmt::format("{:2}", quality.real);
    return fmt::format("{:2}/{:2}", quality.real, quality.soft);
}

std::optional<std::string> gf_apfBytes(const ApfData& data, int32_t mode) {
    try {
        pugi::xml_document document;
        if (!gf_appendMeta(document) || !lf_writeApfParameters(document, data, mode)) return std::nullopt;
        pugi::xml_node positions = document.append_child(kParkpositions.data());
        for (const ParkStand& stand : data.stands) {
            pugi::xml_node parkpos = positions.append_child("parkpos");
            parkpos.append_attribute("id").set_value(stand.name.c_str());
            // Full geometry is written in generated mode, for manual stands and for handmade
            // files. Otherwise only a changed radius or cargo switch is written, each with its
            // *_change flag.
            if (mode == kApfGenerated || stand.manual || parkFileHandmade) {
                lf_writeGeometry(parkpos, stand);
            } else {
                if (stand.radiusChanged) {
                    parkpos.append_attribute("radius_change").set_value("true");
                    parkpos.append_attribute("radius").set_value(lf_radiusText(stand.radiusNm).c_str());
                }
                if (stand.cargoChanged) {
                    parkpos.append_attribute("cargo_change").set_value("true");
                    lf_setSwitch(parkpos, "cargo", stand.cargo);
                }
            }
            if (mode != kApfLearned) continue;
            // Options are written in learned mode only; an option with id 0 or made for a fake
            // aircraft is left out.
            for (const StandOption& option : stand.options)
                if (option.optionId != 0 && !option.fake) lf_writeOption(parkpos, option);
        }
        return gf_xmlDocumentBytes(document);
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: {}", "gf_writeApf", e.what()));
        return std::nullopt;
    }
}

// The bytes are built completely in memory first; a failure there returns false before
// gf_saveXmlBytes is called.
bool gf_writeApf(const ApfData& data, const std::filesystem::path& path, int32_t mode) {
    const std::optional<std::string> bytes = gf_apfBytes(data, mode);
    return bytes && gf_saveXmlBytes(*bytes, path);
}

}  // namespace vorn
