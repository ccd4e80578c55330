#pragma once
// Random choices. Each thread has its own engine, seeded once from the
// platform's random device on first use; the setting RANDOM switches the
// choices of gf_randomIndex and gf_shuffle off.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// An index below n: the next engine output modulo n; 0 when RANDOM is off or n < 2.
size_t gf_randomIndex(size_t n);
// Shuffles the list when RANDOM is on and it has two or more entries.
void gf_shuffle(std::vector<std::string>& list);
// The setting RANDOM: random choices are made.
bool gf_randomOn();
// The same uniform shuffle for a list of any kind.
template <typename T>
void gf_shuffleItems(std::vector<T>& list) {
    if (!gf_randomOn()) return;
    for (size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[gf_randomIndex(i)]);
}
// value plus or minus value x percent / 100 (the lowest bit of one engine
// output picks the sign; 1 = minus); the value itself when percent <= 0.
// Not switched off by RANDOM.
double gf_jitter(double value, double percent);
// Restarts this thread's engine from the seed, so that tests repeat their
// random choices.
void gf_seedRandom(uint32_t seed);

}  // namespace vorn
