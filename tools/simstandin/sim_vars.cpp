/*
 * Resolves simulation-variable names to getters and setters on an Aircraft, unit names to
 * conversion factors, and datum type codes to byte sizes, then writes or reads single values with
 * these tables. A caller finds a variable with gf_findSimVar, checks the requested unit with
 * gf_unitFactor and the datum type with gf_typeFits, then scales the getter's number by the factor
 * and passes it to gf_appendDatum. gf_readNumberDatum turns incoming bytes back into a number for
 * a setter. All tables are read-only after they are built, so the lookups share no mutable state.
 */
#include "sim_vars.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include "wire.h"

namespace standin {
namespace {

using wire::DatumType;

// The simulator's clock stands still at noon of 1 February 2026.
constexpr double kZuluSeconds = 43200;
constexpr double kZuluDayOfYear = 32;
constexpr double kZuluYear = 2026;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kMetersPerFoot = 0.3048;
constexpr double kMetersPerSecondPerKnot = 1852.0 / 3600.0;
// Knots to feet per second goes through metres, 1852 / 3600 / 0.3048 ≈ 1.688, so 100 knots reads
// as about 168.8 feet per second.
constexpr double kFeetPerSecondPerKnot = 1852.0 / 3600.0 / kMetersPerFoot;
constexpr double kKilometersPerHourPerKnot = 1.852;

// Each char is cast to unsigned char before std::tolower, because passing a negative char value to
// tolower is undefined behaviour.
std::string lower(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The table is a function-local static, so it is built once, on the first call. Entries with a
// null setter can only be read. Ground Altitude is derived: an altitude of 1500 feet with 300 feet
// above ground gives 1200. Light States and Light On States both return the same mask, and the
// Zulu entries ignore the aircraft.
const std::array<SimVar, 25>& simVars() {
    static const std::array<SimVar, 25> table{{
        {"Plane Latitude", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.latitude; },
         [](Aircraft& a, double v) { a.latitude = v; }},
        {"Plane Longitude", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.longitude; },
         [](Aircraft& a, double v) { a.longitude = v; }},
        {"Plane Pitch Degrees", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.pitch; },
         [](Aircraft& a, double v) { a.pitch = v; }},
        {"Plane Bank Degrees", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.bank; },
         [](Aircraft& a, double v) { a.bank = v; }},
        {"Plane Heading Degrees True", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.heading; },
         [](Aircraft& a, double v) { a.heading = v; }},
        {"Plane Altitude", Dimension::Length, [](const Aircraft& a) -> SimValue { return a.altitude; },
         [](Aircraft& a, double v) { a.altitude = v; }},
        {"Plane Alt Above Ground", Dimension::Length, [](const Aircraft& a) -> SimValue { return a.altAboveGround; },
         nullptr},
        {"Ground Altitude", Dimension::Length,
         [](const Aircraft& a) -> SimValue { return a.altitude - a.altAboveGround; }, nullptr},
        {"Ground Velocity", Dimension::Speed, [](const Aircraft& a) -> SimValue { return a.groundSpeed; }, nullptr},
        {"Airspeed True", Dimension::Speed, [](const Aircraft& a) -> SimValue { return a.airspeed; },
         [](Aircraft& a, double v) { a.airspeed = v; }},
        {"Vertical Speed", Dimension::VerticalSpeed, [](const Aircraft& a) -> SimValue { return a.verticalSpeed; },
         [](Aircraft& a, double v) { a.verticalSpeed = v; }},
        {"Sim On Ground", Dimension::Number, [](const Aircraft& a) -> SimValue { return a.onGround ? 1.0 : 0.0; },
         nullptr},
        {"Static CG to Ground", Dimension::Length, [](const Aircraft& a) -> SimValue { return a.cgHeight; }, nullptr},
        {"Static Pitch", Dimension::Angle, [](const Aircraft& a) -> SimValue { return a.staticPitch; }, nullptr},
        {"Title", Dimension::Text, [](const Aircraft& a) -> SimValue { return a.title; }, nullptr},
        {"ATC ID", Dimension::Text, [](const Aircraft& a) -> SimValue { return a.atcId; }, nullptr},
        {"ATC Model", Dimension::Text, [](const Aircraft& a) -> SimValue { return a.model; }, nullptr},
        {"Zulu Time", Dimension::Time, [](const Aircraft&) -> SimValue { return kZuluSeconds; }, nullptr},
        {"Zulu Day Of Year", Dimension::Number, [](const Aircraft&) -> SimValue { return kZuluDayOfYear; }, nullptr},
        {"Zulu Year", Dimension::Number, [](const Aircraft&) -> SimValue { return kZuluYear; }, nullptr},
        {"Light States", Dimension::Number,
         [](const Aircraft& a) -> SimValue { return static_cast<double>(a.lightStates); }, nullptr},
        {"Light On States", Dimension::Number,
         [](const Aircraft& a) -> SimValue { return static_cast<double>(a.lightStates); }, nullptr},
        {"Spoilers Handle Position", Dimension::Percent, [](const Aircraft& a) -> SimValue { return a.spoilers; },
         [](Aircraft& a, double v) { a.spoilers = v; }},
        {"General Eng Throttle Lever Position:1", Dimension::Percent,
         [](const Aircraft& a) -> SimValue { return a.throttle1; }, [](Aircraft& a, double v) { a.throttle1 = v; }},
        {"General Eng Throttle Lever Position:2", Dimension::Percent,
         [](const Aircraft& a) -> SimValue { return a.throttle2; }, [](Aircraft& a, double v) { a.throttle2 = v; }},
    }};
    // A reference to the static table is returned, so the pointers handed out by gf_findSimVar
    // stay valid for the life of the program.
    return table;
}

struct Unit {
    Dimension dimension;
    const char* name;  // lower case
    double factor;     // from the stand-in's unit of the dimension
};

// "feet per second" appears under both Speed and VerticalSpeed with different factors, which is
// only unambiguous because lookups match the dimension as well. The names must be stored in lower
// case, because gf_unitFactor compares them directly with the lowercased request. For vertical
// speed the base unit is feet per minute, so 600 × 1/60 gives 10 feet per second.
constexpr Unit kUnits[] = {
    {Dimension::Angle, "degree", 1.0},
    {Dimension::Angle, "degrees", 1.0},
    {Dimension::Angle, "radian", kRadiansPerDegree},
    {Dimension::Angle, "radians", kRadiansPerDegree},
    {Dimension::Length, "feet", 1.0},
    {Dimension::Length, "foot", 1.0},
    {Dimension::Length, "meter", kMetersPerFoot},
    {Dimension::Length, "meters", kMetersPerFoot},
    {Dimension::Speed, "knot", 1.0},
    {Dimension::Speed, "knots", 1.0},
    {Dimension::Speed, "meters per second", kMetersPerSecondPerKnot},
    {Dimension::Speed, "feet per second", kFeetPerSecondPerKnot},
    {Dimension::Speed, "kilometers per hour", kKilometersPerHourPerKnot},
    {Dimension::VerticalSpeed, "feet per minute", 1.0},
    {Dimension::VerticalSpeed, "feet per second", 1.0 / 60.0},
    {Dimension::VerticalSpeed, "meters per second", kMetersPerFoot / 60.0},
    {Dimension::Time, "second", 1.0},
    {Dimension::Time, "seconds", 1.0},
    {Dimension::Time, "minutes", 1.0 / 60.0},
    {Dimension::Time, "hours", 1.0 / 3600.0},
    {Dimension::Percent, "percent", 1.0},
    {Dimension::Percent, "percent over 100", 0.01},
    {Dimension::Number, "bool", 1.0},
    {Dimension::Number, "number", 1.0},
    {Dimension::Number, "mask", 1.0},
    {Dimension::Number, "enum", 1.0},
};

// This range test depends on the string datum types being numbered contiguously, from String8
// through StringV.
bool isText(uint32_t datumType) {
    return datumType >= static_cast<uint32_t>(DatumType::String8) &&
           datumType <= static_cast<uint32_t>(DatumType::StringV);
}

}  // namespace

// The search is linear and lowercases both sides, so "PLANE latitude" finds "Plane Latitude". The
// first match wins.
const SimVar* gf_findSimVar(std::string_view name) {
    const std::string wanted = lower(name);
    for (const SimVar& v : simVars()) {
        if (lower(v.name) == wanted) return &v;
    }
    return nullptr;
}

std::optional<double> gf_unitFactor(Dimension dimension, std::string_view units) {
    // Any units string is accepted here, even an empty one.
    if (dimension == Dimension::Text) return 1.0;  // a text has no unit
    const std::string wanted = lower(units);
    for (const Unit& u : kUnits) {
        // A known unit asked for under the wrong dimension, such as "knots" for a Length, falls
        // through to nullopt.
        if (u.dimension == dimension && wanted == u.name) return u.factor;
    }
    return std::nullopt;
}

std::optional<size_t> gf_datumSize(uint32_t datumType) {
    switch (static_cast<DatumType>(datumType)) {
        case DatumType::Int32:
        case DatumType::Float32: return 4;
        case DatumType::Int64:
        case DatumType::Float64:
        case DatumType::String8: return 8;
        case DatumType::String32: return 32;
        case DatumType::String64: return 64;
        case DatumType::String128: return 128;
        case DatumType::String256: return 256;
        case DatumType::String260: return 260;
        case DatumType::StringV: return 0;
    }
    // A value outside the enum's listed codes matches no case and ends up here.
    return std::nullopt;
}

bool gf_typeFits(Dimension dimension, uint32_t datumType) {
    // Unknown datum types are rejected before anything else. After that, Title can only be sent as
    // a string type, and Plane Altitude only as a numeric type.
    if (!gf_datumSize(datumType)) return false;
    return (dimension == Dimension::Text) == isText(datumType);
}

void gf_appendDatum(DataBlock& block, uint32_t datumType, const SimValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (datumType == static_cast<uint32_t>(DatumType::StringV)) {
            block.textV(*text);
        } else {
            // A fixed-width string is given its declared width; value_or(0) covers a type with no
            // known size.
            block.text(*text, gf_datumSize(datumType).value_or(0));
        }
        return;
    }
    // The variant has only two alternatives, so a value that is not a string here is always a
    // double.
    const double number = std::get<double>(value);
    switch (static_cast<DatumType>(datumType)) {
        // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
        case DatumType::Int32: block.i32(static_cast<int32_t>(std::llround(number))); break;
        case DatumType::Int64: block.i64(std::llround(number)); break;
        case DatumType::Float32: block.f32(static_cast<float>(number)); break;
        // Float64, and every other datum type that reaches here, is written as a double.
        default: block.f64(number); break;
    }
}

std::optional<double> gf_readNumberDatum(std::span<const std::byte> bytes, uint32_t datumType) {
    uint64_t bits = 0;
    const size_t size = gf_datumSize(datumType).value_or(0);
    // Text types, StringV (size 0), unknown types and buffers shorter than the datum all give
    // nothing.
    if (isText(datumType) || size == 0 || bytes.size() < size) return std::nullopt;
    // The bytes are assembled little-endian: 0x10 0x00 0x00 0x00 read as Int32 gives 16.
    for (size_t i = 0; i < size; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    switch (static_cast<DatumType>(datumType)) {
        // Narrowing to uint32_t and then reinterpreting as int32_t restores the sign, so bits
        // 0xFFFFFFFF give -1.
        case DatumType::Int32: return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
        case DatumType::Int64: return static_cast<double>(static_cast<int64_t>(bits));
        case DatumType::Float32: {
            const auto b32 = static_cast<uint32_t>(bits);
            float f = 0;
            // memcpy reinterprets the low 32 bits as a float without breaking aliasing rules.
            std::memcpy(&f, &b32, sizeof f);
            return f;
        }
        default: {
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
    }
}

}  // namespace standin
