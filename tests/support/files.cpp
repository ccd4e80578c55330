/*
 * Test file helpers: folders under the working folder's scratch area, binary whole-file reads and
 * writes, build-machine paths mapped for Windows builds, and an upward search for the shared data
 * folder.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vorn::test {

namespace fs = std::filesystem;

fs::path freshDir(std::string_view name) {
    std::string leaf(name);
    if (leaf.empty()) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Outside a running test the name falls back to "scratch". Parameterized test names
        // contain slashes, which become underscores so the name stays a single folder.
        leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
        for (char& c : leaf)
            if (c == '/') c = '_';
    }
    const fs::path dir = fs::current_path() / "scratch" / leaf;
    std::error_code ec;
    // Passing an error code means a folder that does not exist causes no exception.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Throws instead of returning empty, so a missing file cannot pass for an empty one.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path hostPath(const std::string& buildMachinePath) {
#ifdef _WIN32
    // Only in Windows builds, an absolute Unix path moves to drive Z:, e.g. /src/x becomes
    // Z:/src/x.
    if (!buildMachinePath.empty() && buildMachinePath[0] == '/') return fs::path("Z:" + buildMachinePath);
#endif
    return fs::path(buildMachinePath);
}

fs::path sourcePath(std::string_view relative) {
    return hostPath(CORVANE_SOURCE_DIR "/" + std::string(relative));
}

ScopedCurrentFolder::ScopedCurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ec;
    // The error code keeps the destructor from throwing if the old folder has disappeared.
    fs::current_path(previous_, ec);
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // E.g. "a\r\nb\n" gives "a" and "b". A final newline adds no empty line, but an empty line
        // in the middle is kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::filesystem::path sharedDir() {
    for (auto dir = std::filesystem::path(CORVANE_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        std::error_code ec;
        if (std::filesystem::is_directory(dir / "shared" / "fixtures", ec)) return dir / "shared";
        // The root is its own parent, so the search stops there and returns empty.
        if (dir == dir.root_path()) break;
    }
    return {};
}

}  // namespace vorn::test
