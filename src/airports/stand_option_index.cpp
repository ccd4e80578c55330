/*
 * Answers stand-option questions from a per-stand cache. entryOf rebuilds a stand's entry whenever
 * its options' data pointer, count or optionsVersion differ from what was kept, and refills the
 * weekday masks. It also drops the hash keys, which buildKeys makes only when knows first needs
 * them. knows binary-searches the sorted keys, and gf_optionMatchesAircraft confirms each hit, so
 * a hash collision costs a check but never a wrong answer. takenAt reads the masks for weekdays
 * below kIndexedWeekdays and walks the options for the rest.
 */
#include "airports/stand_option_index.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include <gsl/narrow>

#include "airports/stand_options.h"

namespace vorn {
namespace {

// Mixes the second hash into the first (the golden-ratio constant of hash_combine).
constexpr uint64_t kHashMix = 0x9e3779b97f4a7c15ULL;
constexpr unsigned kMixLeft = 6;
constexpr unsigned kMixRight = 2;

uint64_t lf_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Only the first hash is shifted in, so (a, b) and (b, a) generally hash differently; airline and
// type must be passed in that order on both sides.
uint64_t lf_pairHash(std::string_view first, std::string_view second) {
    const uint64_t a = lf_hash(first);
    return a ^ (lf_hash(second) + kHashMix + (a << kMixLeft) + (a >> kMixRight));
}

}  // namespace

// These are the same hashes buildKeys gives an option's callsign and its airline and type, so a
// lookup can meet an option's key.
StandOptionIndex::Lookup StandOptionIndex::lookupOf(const AircraftData& ac) {
    return {lf_hash(ac.callsign), lf_pairHash(ac.airline, ac.type)};
}

StandOptionIndex::Entry& StandOptionIndex::entryOf(size_t place, const ParkStand& stand) {
    // Grown entries start unbuilt, so the check below rebuilds them.
    if (entries_.size() <= place) entries_.resize(place + 1);
    Entry& e = entries_[place];
    // Any one of pointer, size or version differing forces a rebuild.
    if (e.built && e.options == stand.options.data() && e.count == stand.options.size() &&
        e.version == stand.optionsVersion)
        return e;
    e.built = true;
    e.options = stand.options.data();
    e.count = stand.options.size();
    e.version = stand.optionsVersion;
    e.taken.fill(0);
    for (const StandOption& o : stand.options)
        if (o.optionId != 0 && o.weekday < kIndexedWeekdays) e.taken[o.weekday] |= o.slots;
    // The keys come from the same options, so they go stale with the masks and are rebuilt when
    // knows next asks.
    e.keysBuilt = false;
    e.keys.clear();
    return e;
}

void StandOptionIndex::buildKeys(Entry& e, const ParkStand& stand) {
    for (size_t i = 0; i < stand.options.size(); ++i) {
        const StandOption& o = stand.options[i];
        // Only used real options get keys, as gf_optionMatchesAircraft rejects all others.
        if (o.optionId == 0 || o.kind != kRealOption) continue;
        const auto at = gsl::narrow<uint32_t>(i);
        // An empty callsign of the option matches no aircraft's (never empty when asked).
        if (!o.callsign.empty()) e.keys.emplace_back(lf_hash(o.callsign), at);
        // A coupled callsign equal to the callsign would only add a duplicate key for the same
        // option.
        if (!o.coupledCallsign.empty() && o.coupledCallsign != o.callsign) e.keys.emplace_back(lf_hash(o.coupledCallsign), at);
        e.keys.emplace_back(lf_pairHash(o.airline, o.type), at);
    }
    // Sorted by hash, then place, so lower_bound with place 0 lands on the first key of a hash.
    std::sort(e.keys.begin(), e.keys.end());
    e.keysBuilt = true;
}

bool StandOptionIndex::takenAt(size_t place, const ParkStand& stand, uint32_t weekday, uint64_t bit) {
    if (weekday < kIndexedWeekdays) return (entryOf(place, stand).taken[weekday] & bit) != 0;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& o) {
        return o.optionId != 0 && o.weekday == weekday && (o.slots & bit) != 0;
    });
}

bool StandOptionIndex::knows(size_t place, const ParkStand& stand, const AircraftData& ac, const Lookup& lookup) {
    if (ac.callsign.empty()) return false;
    Entry& e = entryOf(place, stand);
    if (!e.keysBuilt) buildKeys(e, stand);
    // A hash found is only a hint: the option itself decides.
    const auto matches = [&](uint64_t hash) {
        auto it = std::lower_bound(e.keys.begin(), e.keys.end(), std::pair<uint64_t, uint32_t>{hash, 0});
        for (; it != e.keys.end() && it->first == hash; ++it)
            if (gf_optionMatchesAircraft(ac.callsign, ac, stand.options[it->second])) return true;
        return false;
    };
    // When both lookup hashes are equal, the first search has already tried every key of that
    // hash.
    return matches(lookup.callsign) || (lookup.airlineType != lookup.callsign && matches(lookup.airlineType));
}

}  // namespace vorn
