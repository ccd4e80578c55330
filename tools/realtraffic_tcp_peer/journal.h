#pragma once
// The client's journal: one JSON object per line for every connection,
// received line and action, flushed at once so that tests can read it while
// the client runs.
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace rtpeer {

class Journal {
public:
    // An empty path keeps no journal.
    explicit Journal(const std::string& path);
    // Adds "seq" (a running number) and writes the line.
    void write(nlohmann::json entry);

private:
    std::mutex mutex_;
    std::ofstream out_;
    uint64_t seq_ = 0;
};

}  // namespace rtpeer
