#include "script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace rtstandin {

namespace {
constexpr size_t kTimestampField = 14;
}  // namespace

std::vector<ScriptEntry> readScript(std::istream& in, std::string_view source) {
    std::vector<ScriptEntry> entries;
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        ScriptEntry entry;
        const auto [end, error] = std::from_chars(line.data(), line.data() + (tab == std::string::npos ? 0 : tab),
                                                  entry.offset);
        if (tab == std::string::npos || error != std::errc{} || entry.offset < 0)
            throw std::runtime_error(fmt::format("{}:{}: expected <seconds><TAB><datagram>", source, number));
        entry.datagram = line.substr(tab + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ScriptEntry> readScriptFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
    return readScript(in, path.filename().string());
}

std::vector<ScriptEntry> mergeScripts(const std::vector<std::vector<ScriptEntry>>& scripts) {
    std::vector<ScriptEntry> all;
    for (const auto& script : scripts) all.insert(all.end(), script.begin(), script.end());
    std::stable_sort(all.begin(), all.end(), [](const ScriptEntry& a, const ScriptEntry& b) { return a.offset < b.offset; });
    return all;
}

std::string withTimestamp(std::string_view datagram, double unixSeconds) {
    size_t start = 0;
    for (size_t field = 0; field < kTimestampField; ++field) {
        start = datagram.find(',', start);
        if (start == std::string_view::npos) return std::string(datagram);
        ++start;
    }
    const size_t end = datagram.find(',', start);
    if (end == std::string_view::npos) return std::string(datagram);
    return fmt::format("{}{:.3f}{}", datagram.substr(0, start), unixSeconds, datagram.substr(end));
}

std::string scriptText(const std::vector<ScriptEntry>& entries) {
    std::string text;
    for (const auto& e : entries) text += fmt::format("{:.3f}\t{}\n", e.offset, e.datagram);
    return text;
}

std::vector<ScriptEntry> fromOffset(const std::vector<ScriptEntry>& entries, double start) {
    std::vector<ScriptEntry> out;
    const ScriptEntry* qnhBefore = nullptr;
    for (const ScriptEntry& entry : entries) {
        if (entry.offset >= start) {
            out.push_back({entry.offset - start, entry.datagram});
        } else if (entry.isQnh()) {
            qnhBefore = &entry;
        }
    }
    if (qnhBefore) out.insert(out.begin(), {0.0, qnhBefore->datagram});
    return out;
}

}  // namespace rtstandin
