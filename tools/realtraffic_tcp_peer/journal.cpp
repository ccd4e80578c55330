/*
 * Writes journal entries as single-line JSON, numbering each one under a mutex so that entries
 * from several threads never interleave.
 */
#include "journal.h"

namespace rtpeer {

Journal::Journal(const std::string& path) {
    // The file is truncated, so each run starts a fresh journal.
    if (!path.empty()) out_.open(path, std::ios::binary | std::ios::trunc);
}

void Journal::write(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    // The number advances even when no file is open.
    entry["seq"] = ++seq_;
    if (!out_.is_open()) return;
    // dump(-1) keeps each entry on one line; replace turns invalid UTF-8 into replacement
    // characters instead of throwing.
    out_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

}  // namespace rtpeer
