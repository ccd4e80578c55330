#pragma once
// File helpers for tests: fresh folders, whole-file reads and writes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

// An empty folder below the test's working folder, named after the running test.
std::filesystem::path freshDir(std::string_view name = {});
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// A path of the build machine as this test sees it: under Wine an absolute
// Unix path is on drive Z:.
std::filesystem::path hostPath(const std::string& buildMachinePath);
// A file of the source tree, e.g. sourcePath("tests/aircraft/data/dbase_sample.xml").
std::filesystem::path sourcePath(std::string_view relative);

// Makes a folder the current folder until the end of the scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// The project's shared data folder ("shared" beside the source tree or one of
// its parents, as in a worktree): fixtures and data. Empty when none is found.
std::filesystem::path sharedDir();

// The lines of a text (CR LF or LF ends); no empty last line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace vorn::test
