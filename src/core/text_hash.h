#pragma once
// The hash of the program's text-keyed hash maps: 64-bit FNV-1a over the
// bytes of the text. The maps are keyed by the text itself, so two texts with
// the same hash stay two entries.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vorn {

inline constexpr uint64_t kFnv1aOffsetBasis = 14695981039346656037ull;
inline constexpr uint64_t kFnv1aPrime = 1099511628211ull;

constexpr uint64_t gf_fnv1a64(std::string_view text) noexcept {
    uint64_t hash = kFnv1aOffsetBasis;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnv1aPrime;
    }
    return hash;
}

// Hashes std::string, string views and C strings alike, so lookups by view
// build no string.
struct Fnv1aHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return static_cast<std::size_t>(gf_fnv1a64(text)); }
};

template <typename Value>
using TextHashMap = std::unordered_map<std::string, Value, Fnv1aHash, std::equal_to<>>;
using TextHashSet = std::unordered_set<std::string, Fnv1aHash, std::equal_to<>>;

}  // namespace vorn
