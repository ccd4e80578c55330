/*
 * Stamps each entry and writes it as one JSON line under one mutex, so concurrent writers never
 * interleave and sequence numbers follow file order.
 */
#include "journal.h"

namespace standin {

Journal::Journal(const std::string& path) {
    if (!path.empty()) out_.open(path, std::ios::binary | std::ios::trunc);
}

void Journal::write(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    entry["seq"] = ++seq_;
    entry["t"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    entry["unix"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!out_.is_open()) return;
    // Invalid UTF-8 in an entry is replaced instead of throwing.
    out_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

}  // namespace standin
