#include "aircraft/aircraft_data.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

#include "aircraft/size_category_name.h"
#include "core/geometry.h"
#include "core/random.h"

namespace vorn {
namespace {

constexpr std::string_view kBadKey = "invalid unordered_map<K, T> key";
constexpr size_t kCategories = 6;
// Light, Buzjets, Large, Heavy, HighPerf, Rotorcraft.
constexpr std::array<double, kCategories> kBaseTurnRateDegPerTick{0.15, 0.1, 0.07, 0.05, 0.1, 0.2};
constexpr std::array<uint32_t, kCategories> kFlareTicks{250, 300, 400, 450, 150, 100};
constexpr std::array<uint32_t, kCategories> kDerotationTicks{250, 300, 350, 450, 150, 100};
constexpr std::array<uint32_t, kCategories> kRotationTicks{100, 200, 200, 250, 100, 100};
constexpr std::array<uint32_t, kCategories> kClimbPitchTicks{200, 250, 300, 400, 200, 100};
constexpr std::array<double, kCategories> kRotationPitchDeg{-9, -8, -6, -5, -6, -20};
constexpr std::array<double, kCategories> kClimbPitchDeg{-15, -18, -16.5, -12.5, -20, -30};
constexpr std::array<double, kCategories> kMaxClimbStepFtPerTick{0.5, 0.75, 0.6, 0.5, 1.0, 0.75};
constexpr std::array<double, kCategories> kPushSpeedKt{5, 4.5, 4, 3, 4.5, 5};
constexpr double kRotationPitchJitterPercent = 2.5;
constexpr double kClimbPitchJitterPercent = 5.0;
constexpr size_t kMaxCallsignLength = 8;

template <typename T, size_t N>
T lf_at(const std::array<T, N>& table, uint64_t index) {
    if (index >= N) throw std::out_of_range(std::string(kBadKey));
    return table[index];
}

template <size_t N>
std::string_view lf_name(const std::array<std::string_view, N>& table, int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) throw std::out_of_range(std::string(kBadKey));
    return table[static_cast<size_t>(index)];
}

}  // namespace

AircraftData::AircraftData(const TrafficRecord& record) {
    assignStrings(record);
    setTypeValues();
}

void AircraftData::setTypeValues() {
    halfWingspan = gf_getWingspan(type);
    sizeCategory = static_cast<uint32_t>(gf_getTypeCategory(type));
    flareTicks = lf_at(kFlareTicks, sizeCategory);
    derotationTicks = lf_at(kDerotationTicks, sizeCategory);
    rotationTicks = lf_at(kRotationTicks, sizeCategory);
    climbPitchTicks = lf_at(kClimbPitchTicks, sizeCategory);
    rotationPitch = gf_jitter(lf_at(kRotationPitchDeg, sizeCategory), kRotationPitchJitterPercent) * kDegToRad;
    climbPitch = gf_jitter(lf_at(kClimbPitchDeg, sizeCategory), kClimbPitchJitterPercent) * kDegToRad;
    baseTurnRate = gf_baseTurnRateOf(sizeCategory);
}

double gf_baseTurnRateOf(uint32_t category) { return lf_at(kBaseTurnRateDegPerTick, category) * kDegToRad; }
double gf_maxClimbStepOf(uint32_t category) { return lf_at(kMaxClimbStepFtPerTick, category); }
double gf_pushSpeedOf(uint32_t category) { return lf_at(kPushSpeedKt, category); }

std::string_view gf_simStatusName(int status) {
    static constexpr std::array<std::string_view, 5> kNames{"buffer", "adding2sim", "active", "liveryrespawn",
                                                            "removingfromsim"};
    return lf_name(kNames, status);
}

std::string_view gf_phaseName(int phase) {
    static constexpr std::array<std::string_view, 8> kNames{"pushing_back", "pushed_back", "taxi",   "take_off",
                                                            "flying",       "parking",     "parked", "birth"};
    return lf_name(kNames, phase);
}

bool gf_sameAirlineType(const AircraftStrings& a, const AircraftStrings& b) {
    return a.airline == b.airline && a.type == b.type;
}

std::optional<std::string> gf_icaoAirlineFromCallsign(std::string_view callsign) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (callsign.size() < 4 || !letter(callsign[0]) || !letter(callsign[1]) || !letter(callsign[2]) ||
        !std::isdigit(static_cast<unsigned char>(callsign[3])))
        return std::nullopt;
    std::string airline(callsign.substr(0, 3));
    for (char& c : airline) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return airline;
}

bool gf_airlineFromCallsign(AircraftStrings& record) {
    auto airline = gf_icaoAirlineFromCallsign(record.callsign);
    if (!airline) return false;
    record.airline = std::move(*airline);
    return true;
}

bool gf_hasValidCallsign(const AircraftStrings& record) {
    return !record.callsign.empty() && record.callsign != "@@@@@@@@" && record.callsign.size() <= kMaxCallsignLength;
}

std::string gf_airlineTypeText(const AircraftStrings& a) { return fmt::format("{:3} {:4}", a.airline, a.type); }

std::string gf_routeText(const AircraftStrings& a) {
    if (a.origin.empty() && a.destination.empty()) return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", a.origin, a.destination);
}

std::string gf_callsignText(const AircraftStrings& a) { return fmt::format("{:8}", a.callsign); }

std::string gf_callsignRegRouteText(const AircraftStrings& a) {
    return fmt::format("{} {:8} {}", gf_callsignText(a), a.registration, gf_routeText(a));
}

std::string gf_liveAcText(const AircraftStrings& a) {
    return fmt::format("{} {}", gf_callsignRegRouteText(a), gf_airlineTypeText(a));
}

std::string gf_liveAcLongText(const AircraftStrings& a) {
    return fmt::format("{} {} {}", gf_callsignText(a), a.registration, gf_airlineTypeText(a));
}

std::string gf_airlineTypeRegText(const AircraftStrings& a) {
    return fmt::format("{} {}", gf_airlineTypeText(a), a.registration);
}

}  // namespace vorn
