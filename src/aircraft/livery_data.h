#pragma once
// One installed livery as the liveries scan finds it and LiveriesScanned.xml
// keeps it, its equality and the livery order.
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct LiveryData {
    std::string airl;   // ICAO airline code; may be a placeholder such as "PVT" or "ZZZ"
    std::string type;   // aircraft type (model) code
    std::string title;  // the simulator's container title; unique within one scan
    std::string atcid;  // the registration; empty when the livery has none
    // Position of the livery folder the scan found it in (1 = the first folder
    // that exists, capped at 10); 0 for a livery read back from the file.
    int32_t folderIndex = 0;
    bool cargo = false;
};

// Same title, airline, type, registration and cargo flag; the folder index
// takes no part.
bool lf_sameLivery(const LiveryData& a, const LiveryData& b);

// The livery order: airline, then type, then title, each compared byte-wise as
// unsigned bytes (a proper prefix first).
bool gf_liveryBefore(const LiveryData& a, const LiveryData& b);

// Puts the list into the livery order; records equal in all three keys keep
// their relative order.
void gf_sortLiveries(std::vector<LiveryData>& liveries);

}  // namespace vorn
