/*
 * Looks up values for each size category: lift-off speed and limits for bank and pitch. Each
 * function builds its table once, on first call, as a function-local static; the angle tables are
 * given in degrees and turned into radians by lf_degrees. lf_at throws std::out_of_range for a
 * category not in the table.
 */
#include "traffic/category_tables.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "aircraft/type_data.h"
#include "core/geometry.h"

namespace vorn {
namespace {

using Table = std::unordered_map<uint32_t, double>;

constexpr uint32_t kLight = static_cast<uint32_t>(SizeCategory::Light);
constexpr uint32_t kBuzjets = static_cast<uint32_t>(SizeCategory::Buzjets);
constexpr uint32_t kLarge = static_cast<uint32_t>(SizeCategory::Large);
constexpr uint32_t kHeavy = static_cast<uint32_t>(SizeCategory::Heavy);
constexpr uint32_t kHighPerf = static_cast<uint32_t>(SizeCategory::HighPerf);
constexpr uint32_t kRotorcraft = static_cast<uint32_t>(SizeCategory::Rotorcraft);

// Gives the same exception type and message as unordered_map::at for a missing category.
double lf_at(const Table& table, uint32_t category) {
    const auto it = table.find(category);
    if (it == table.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}

Table lf_degrees(Table table) {
    for (auto& [category, value] : table) value *= kDegToRad;
    return table;
}

}  // namespace

double gf_liftOffSpeedKt(uint32_t category) {
    static const Table table{{kLight, 90},     {kBuzjets, 110}, {kLarge, 140},
                             {kHeavy, 150},    {kHighPerf, 220}, {kRotorcraft, 0}};
    return lf_at(table, category);
}

double gf_maxBankRad(uint32_t category) {
    // For example, Large gives 30°, about 0.5236 rad.
    static const Table table = lf_degrees(
        {{kLight, 40}, {kBuzjets, 35}, {kLarge, 30}, {kHeavy, 20}, {kHighPerf, 90}, {kRotorcraft, 75}});
    return lf_at(table, category);
}

double gf_maxBankChangeRad(uint32_t category) {
    // For example, Heavy gives 0.015°, about 0.000262 rad.
    static const Table table = lf_degrees({{kLight, 0.035},
                                           {kBuzjets, 0.0275},
                                           {kLarge, 0.02},
                                           {kHeavy, 0.015},
                                           {kHighPerf, 0.1},
                                           {kRotorcraft, 0.06}});
    return lf_at(table, category);
}

double gf_maxPitchChangeRad(uint32_t category) {
    static const Table table = lf_degrees(
        {{kLight, 0.01}, {kBuzjets, 0.0085}, {kLarge, 0.0075}, {kHeavy, 0.005}, {kHighPerf, 0.03}, {kRotorcraft, 0.03}});
    return lf_at(table, category);
}

// The initial climb's pitch with its jitter of 5 % and a degree to spare.
double gf_maxNoseUpPitchRad(uint32_t category) {
    // Nose-up pitch is negative here, against the positive nose-down values of the next table.
    static const Table table = lf_degrees(
        {{kLight, -17}, {kBuzjets, -20}, {kLarge, -18.5}, {kHeavy, -14.5}, {kHighPerf, -22}, {kRotorcraft, -32.5}});
    return lf_at(table, category);
}

// A steep descent shows 2.5 degrees nose down, a model on the ground at most
// 2.5 degrees; twice that leaves room for the steps toward them.
double gf_maxNoseDownPitchRad(uint32_t category) {
    static const Table table = lf_degrees(
        {{kLight, 5}, {kBuzjets, 5}, {kLarge, 5}, {kHeavy, 5}, {kHighPerf, 5}, {kRotorcraft, 5}});
    return lf_at(table, category);
}

}  // namespace vorn
