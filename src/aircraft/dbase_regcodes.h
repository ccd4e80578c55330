#pragma once
// The database's records of real aircraft, looked up by registration.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "aircraft/aircraft_database.h"

namespace vorn {

// The lookup keys of a registration, in the order they are tried.
class RegcodeCandidates {
public:
    void push_back(std::string key) { keys_[count_++] = std::move(key); }
    const std::string* begin() const { return keys_.data(); }
    const std::string* end() const { return keys_.data() + count_; }
    std::size_t size() const { return count_; }
    const std::string& operator[](std::size_t index) const { return keys_[index]; }

private:
    std::array<std::string, 3> keys_;
    std::size_t count_ = 0;
};

// A registration of 5 or more characters that does not begin with 'N' and
// holds no '-' first gives the first two characters, "-" and the rest, then
// the first character, "-" and the rest; every registration gives itself last.
RegcodeCandidates gf_regcodeCandidates(std::string_view registration);
// The record of the first candidate key present; none for an empty registration.
std::optional<RegcodeRecord> gf_findDbaseRegcode(std::string_view registration);
// The record's airline or operator; empty without a record.
std::string gf_getDbaseRegcodeAirline(std::string_view registration);
std::string gf_getDbaseRegcodeOperator(std::string_view registration);
// The first registration key shorter than 6 characters (longest first, then
// in byte order) that stands anywhere in the text; never an empty key.
std::optional<std::string> gf_findRegcodeInTitle(std::string_view text);

}  // namespace vorn
