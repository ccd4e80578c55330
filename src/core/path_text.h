#pragma once
// A path as UTF-8 text for log lines and messages (never throws on Windows
// names that the narrow code page cannot hold).
#include <filesystem>
#include <string>

namespace vorn {

inline std::string gf_pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace vorn
