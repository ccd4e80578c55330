#include "core/random.h"

#include <algorithm>
#include <random>

#include "core/settings.h"

namespace vorn {

namespace {

std::mt19937& lf_engine() {
    thread_local std::mt19937 engine = [] {
        std::random_device device;
        return std::mt19937(static_cast<std::mt19937::result_type>(device()));
    }();
    return engine;
}

}  // namespace

size_t gf_randomIndex(size_t n) {
    if (!RANDOM.value.load() || n < 2) return 0;
    return static_cast<size_t>(lf_engine()()) % n;
}

void gf_shuffle(std::vector<std::string>& list) {
    if (!RANDOM.value.load() || list.size() < 2) return;
    std::shuffle(list.begin(), list.end(), lf_engine());
}

bool gf_randomOn() { return RANDOM.value.load(); }

void gf_seedRandom(uint32_t seed) { lf_engine().seed(seed); }

double gf_jitter(double value, double percent) {
    const bool minus = (lf_engine()() & 1u) != 0;
    if (percent <= 0.0) return value;
    const double change = value * percent / 100.0;
    return minus ? value - change : value + change;
}

}  // namespace vorn
