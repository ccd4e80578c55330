#pragma once
// What the choice of a stand asks of every stand's options, kept ready: for
// each stand the half hours its used options hold on each weekday, and the
// used real options under hashes of their callsigns and of their airline and
// type. A stand's entry is built when it is first asked for (the hashes when
// they are first asked for) and again once its options changed: another vector, another count, or another
// optionsVersion (which every writer of a stand's options counts up).
// Answers are those of a walk over the options. Worker thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "airports/park_stands.h"

namespace vorn {

class StandOptionIndex {
public:
    // The hashes an aircraft is looked up by.
    struct Lookup {
        uint64_t callsign = 0;
        uint64_t airlineType = 0;
    };
    static Lookup lookupOf(const AircraftData& aircraft);

    // A used option of the stand (at its place in the stand vector) holds the
    // half hour's bit on the weekday.
    bool takenAt(size_t place, const ParkStand& stand, uint32_t weekday, uint64_t bit);
    // The stand has a used real option of the aircraft's callsign, or of its
    // airline and type (gf_optionMatchesAircraft); never for an empty callsign.
    bool knows(size_t place, const ParkStand& stand, const AircraftData& aircraft, const Lookup& lookup);
    // Forgets every entry (new stands).
    void clear() { entries_.clear(); }

private:
    // Weekdays 1..7 and the 0 of an option without one are kept; others are walked.
    static constexpr size_t kIndexedWeekdays = 8;
    struct Entry {
        bool built = false;
        const StandOption* options = nullptr;
        size_t count = 0;
        uint32_t version = 0;
        std::array<uint64_t, kIndexedWeekdays> taken{};
        // (hash, place of the option), sorted; made when first asked for.
        bool keysBuilt = false;
        std::vector<std::pair<uint64_t, uint32_t>> keys;
    };
    Entry& entryOf(size_t place, const ParkStand& stand);
    static void buildKeys(Entry& entry, const ParkStand& stand);
    std::vector<Entry> entries_;
};

}  // namespace vorn
