#pragma once
// The simulation variables the stand-in knows: each by its name, what it
// measures (so which units it can be asked in) and where it lives on an
// aircraft. A data definition that a client registers is a list of these
// with units and datum types; the replies are built from that list, in its
// order, and SetDataOnSimObject is read the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "codec.h"

namespace standin {

// One aircraft of the stand-in's world, in the stand-in's own units.
struct Aircraft {
    uint32_t objectId = 0;
    std::string title;
    std::string atcId;
    std::string model;           // ATC MODEL
    double latitude = 0;         // degrees
    double longitude = 0;        // degrees
    double altitude = 0;         // feet above sea level
    double altAboveGround = 0;   // feet
    double pitch = 0;            // degrees
    double bank = 0;             // degrees
    double heading = 0;          // degrees true
    double groundSpeed = 0;      // knots
    double airspeed = 0;         // knots true
    double verticalSpeed = 0;    // feet per minute
    bool onGround = true;
    double cgHeight = 6.5;       // feet: the model's reference point above the ground
    double staticPitch = -1.15;  // degrees: pitch of the model standing on the ground
    double spoilers = 0;         // percent
    double throttle1 = 0;        // percent
    double throttle2 = 0;        // percent
    uint64_t lightStates = 0;    // mask
};

enum class Dimension { Angle, Length, Speed, VerticalSpeed, Time, Percent, Number, Text };

using SimValue = std::variant<double, std::string>;

struct SimVar {
    const char* name;
    Dimension dimension;
    SimValue (*get)(const Aircraft&);
    void (*set)(Aircraft&, double);  // null: the variable cannot be set
};

// The variable of a datum name (letters in any case); null for an unknown one.
const SimVar* gf_findSimVar(std::string_view name);
// The factor from the stand-in's unit of a dimension to the named unit (any
// case); nothing when that unit does not measure the dimension.
std::optional<double> gf_unitFactor(Dimension dimension, std::string_view units);
// The size of one datum of a type; 0 for STRINGV (variable); nothing for an
// unknown type.
std::optional<size_t> gf_datumSize(uint32_t datumType);
// Whether a value of the dimension can be given as the type.
bool gf_typeFits(Dimension dimension, uint32_t datumType);

// One value as the datum type, the number already in the requested unit.
void gf_appendDatum(DataBlock& block, uint32_t datumType, const SimValue& value);
// A number read as the datum type at the start of bytes (of its size);
// nothing for a text type.
std::optional<double> gf_readNumberDatum(std::span<const std::byte> bytes, uint32_t datumType);

}  // namespace standin
