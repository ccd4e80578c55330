#pragma once
// The stand-in's journal: one JSON object per line for every decoded client
// packet and every action, flushed at once so tests can read it while the
// stand-in runs.
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace standin {

class Journal {
public:
    // An empty path keeps no journal.
    explicit Journal(const std::string& path);
    // Adds "seq" (a running number), "t" (seconds since the journal was
    // opened, from the steady clock) and "unix" (the system clock in Unix
    // seconds, which every process of the machine shares) and writes the line.
    void write(nlohmann::json entry);

private:
    std::mutex mutex_;
    std::ofstream out_;
    uint64_t seq_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace standin
