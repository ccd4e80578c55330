#pragma once
// Traffic scripts: one datagram a line, "<seconds offset><TAB><datagram>";
// "#" lines are comments. A datagram beginning with "{" is a QNH datagram,
// any other a traffic datagram.
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace rtstandin {

struct ScriptEntry {
    double offset = 0.0;  // seconds from the start of the script
    std::string datagram;
    bool isQnh() const { return !datagram.empty() && datagram.front() == '{'; }
};

// Reads a script; throws std::runtime_error "<source>:<line>: <what>" for a
// line without a tab or a readable offset.
std::vector<ScriptEntry> readScript(std::istream& in, std::string_view source);
std::vector<ScriptEntry> readScriptFile(const std::filesystem::path& path);
// Merges scripts by offset; entries of equal offset keep their input order.
std::vector<ScriptEntry> mergeScripts(const std::vector<std::vector<ScriptEntry>>& scripts);
// The datagram with field 14 (the report's time) set to the Unix time given;
// a datagram with fewer fields is returned as it is.
std::string withTimestamp(std::string_view datagram, double unixSeconds);
// The part of a merged script from `start` seconds on, its offsets counted
// from there. The last QNH datagram before `start` goes out first, so the
// later part plays with the pressure it was recorded under.
std::vector<ScriptEntry> fromOffset(const std::vector<ScriptEntry>& entries, double start);
// The script's text (what readScript reads back).
std::string scriptText(const std::vector<ScriptEntry>& entries);

}  // namespace rtstandin
