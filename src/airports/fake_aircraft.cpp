/*
 * Gives each stand of an airport at most one made-up option for the current weekday and half hour.
 * The stand's kind (helicopter, cargo or ramp) picks a table of airline and type pairs; otherwise
 * the first letter of the airport code picks it. The pairs whose wingspan fits the stand are kept,
 * and one of them is drawn at random. Every option made in one call gets a numbered registration
 * and callsign and is marked fake, scheduled and soft. Each stand that gets one is passed to
 * gf_standOptionsChanged.
 */
#include "airports/fake_aircraft.h"

#include <exception>

#include <fmt/format.h>

#include "aircraft/type_data.h"
#include "airports/stand_options.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time_text.h"

namespace vorn {
namespace {

const std::vector<FakeAircraftPair> kCargo = {
    {"FDX", "C208"}, {"FDX", "B752"}, {"FDX", "B763"}, {"UPS", "A306"}, {"DHK", "B763"}};
const std::vector<FakeAircraftPair> kPrivate = {
    {"PVT", "C172"}, {"PVT", "C206"}, {"PVT", "P28A"}, {"PVT", "PC12"}, {"PVT", "C550"}, {"PVT", "TBM9"},
    {"PVT", "LJ25"}, {"PVT", "GLF6"}, {"PVT", "FA6X"}, {"PVT", "FA8X"}, {"PVT", "GLF4"}, {"PVT", "GLF5"},
    {"PVT", "LJ60"}, {"PVT", "DHC7"}, {"PVT", "DH8A"}, {"PVT", "DH8C"}, {"PVT", "E550"}, {"PVT", "CL30"},
    {"PVT", "GA6C"}};
const std::vector<FakeAircraftPair> kCanada = {{"ACA", "B789"}, {"ACA", "B38M"}, {"ROU", "A321"}, {"JZA", "CRJ9"}};
const std::vector<FakeAircraftPair> kEurope = {{"KLM", "B77W"}, {"SAS", "A320"}, {"EZY", "A320"}, {"RYR", "B738"},
                                               {"DLH", "A320"}, {"KLM", "B738"}, {"BAW", "A21N"}};
const std::vector<FakeAircraftPair> kUnitedStates = {{"UAL", "B77W"}, {"DAL", "B739"}, {"JBU", "BCS3"}, {"FFT", "A320"},
                                                     {"UAL", "B78X"}, {"UAL", "B738"}, {"AAL", "B738"}, {"SKW", "E75L"},
                                                     {"SWA", "B737"}, {"FFT", "A320"}};
const std::vector<FakeAircraftPair> kJapan = {{"ANA", "A20N"}, {"JAL", "A35K"}, {"JAL", "B738"}};
const std::vector<FakeAircraftPair> kChina = {{"CSA", "A320"}, {"CES", "A333"}, {"CES", "A321"}};
const std::vector<FakeAircraftPair> kHelicopter = {{"PVT", "EC35"}};
const std::vector<FakeAircraftPair> kAnyAirport = {{"ZZZ", "B738"}};

// Only these five letters have a regional table; any other letter, including the '\0' used for an
// empty code, gives nullptr.
const std::vector<FakeAircraftPair>* lf_tableOfLetter(char letter) {
    switch (letter) {
        case 'C': return &kCanada;
        case 'E': return &kEurope;
        case 'K': return &kUnitedStates;
        case 'R': return &kJapan;
        case 'Z': return &kChina;
        default: return nullptr;
    }
}

// The checks run in this order, so a stand that is both helicopter and cargo gets the helicopter
// pair. The helicopter table and kAnyAirport are returned without a wingspan check, so those
// stands always get a pair; the other lists may come back empty. Example: code "EDDF" takes
// kEurope, narrowed to the types that fit the stand.
std::vector<FakeAircraftPair> lf_eligiblePairs(const ParkStand& stand, char letter) {
    if (stand.heli) return kHelicopter;
    if (stand.cargo) return lf_fakePairsThatFit(stand, kCargo);
    if (stand.ramp) return lf_fakePairsThatFit(stand, kPrivate);
    const auto* table = lf_tableOfLetter(letter);
    return table ? lf_fakePairsThatFit(stand, *table) : kAnyAirport;
}

}  // namespace

// Keeps the table's order and any repeated pairs; the result is empty when no type's wingspan
// fits, and the caller then skips the stand.
std::vector<FakeAircraftPair> lf_fakePairsThatFit(const ParkStand& stand, const std::vector<FakeAircraftPair>& table) {
    std::vector<FakeAircraftPair> fitting;
    for (const FakeAircraftPair& pair : table)
        if (gf_standFits(stand, gf_getWingspan(pair.type))) fitting.push_back(pair);
    return fitting;
}

void lf_addFakeAircraft(std::string_view airportCode, std::vector<ParkStand>& stands) {
    // Taken once, so every option made in one call covers the same weekday and half hour.
    const int64_t now = gf_weekdayAndHalfHour();
    const int32_t halfHour = gf_halfHourOf(now);
    const char letter = airportCode.empty() ? '\0' : airportCode.front();
    // Counts only stands that got an option: with three stands where the second fits nothing, the
    // registrations are REGFAKE1 and REGFAKE2.
    uint32_t number = 0;
    try {
        // This is inside the try, so a throw here adds nothing at all; a throw later in the loop
        // leaves the earlier stands with the options already pushed.
        const uint64_t bit = gf_halfHourBit(halfHour);
        for (ParkStand& stand : stands) {
            const std::vector<FakeAircraftPair> pairs = lf_eligiblePairs(stand, letter);
            if (pairs.empty()) continue;
            const FakeAircraftPair& pair = pairs[gf_randomIndex(pairs.size())];
            ++number;
            StandOption o;
            // The new id follows the ids of the stand's existing options.
            o.optionId = gf_nextOptionId(stand.options);
            o.airline = pair.airline;
            o.type = pair.type;
            o.key = fmt::format("REGFAKE{}", number);
            o.callsign = fmt::format("FAKE{}", number);
            // Covers only the single bit of the current half hour.
            o.slots = bit;
            o.weekday = static_cast<uint32_t>(gf_weekdayOf(now));
            // Scheduled 1 makes lf_standsToSave drop this option from the stands before a learned
            // file is saved.
            o.scheduled = 1;
            o.fake = true;
            o.kind = kSoftOption;
            stand.options.push_back(std::move(o));
            gf_standOptionsChanged(stand);
        }
    } catch (const std::exception& e) {
        // No clock or a size the fit cannot take: the stands keep what they have.
        gf_logMarked(fmt::format("{}: {}: {}", "lf_addFakeAircraft", airportCode, e.what()));
    }
}

}  // namespace vorn
