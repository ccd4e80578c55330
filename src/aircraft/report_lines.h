#pragma once
// The scan reports: plain text files of one entry per line.
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

// Replaces the file with the lines, each followed by exactly one CR LF (the
// core writer writes bytes, never through a text-mode stream, and replaces
// the file whole). False when the file cannot be written; nothing is written then.
bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& path);

}  // namespace vorn
