#pragma once
// A small timing harness for the benchmark programs: runs a body in rounds
// after a warm-up and reports the median time per operation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    double medianNsPerOp = 0.0;
    double minNsPerOp = 0.0;
    double maxNsPerOp = 0.0;
};

// Keeps the optimiser from dropping a computed value.
template <typename T>
inline void keep(T&& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// Times `body(opsPerRound)` over `rounds` rounds (after one warm-up round);
// `body` performs `opsPerRound` operations.
inline Figure measure(const std::function<void(long)>& body, long opsPerRound, int rounds = 9) {
    body(opsPerRound);
    std::vector<double> perOp;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        body(opsPerRound);
        const auto stop = std::chrono::steady_clock::now();
        perOp.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                        static_cast<double>(opsPerRound));
    }
    std::sort(perOp.begin(), perOp.end());
    return {perOp[perOp.size() / 2], perOp.front(), perOp.back()};
}

// One result line: "<name>: <median> ns/op (min <min>, max <max>)".
inline void report(const std::string& name, const Figure& f) {
    std::printf("%-48s %12.1f ns/op  (min %.1f, max %.1f)\n", name.c_str(), f.medianNsPerOp,
                f.minNsPerOp, f.maxNsPerOp);
}

}  // namespace bench
