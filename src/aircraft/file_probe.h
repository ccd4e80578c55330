#pragma once
// The file-status queries of the liveries scan's tasks, behind a small
// interface that tests may replace. Every query first drops the trailing dots
// and blanks of the path's last component, as Windows does, so that the
// folder "model." of an empty model value is the folder "model" on every build.
#include <filesystem>
#include <vector>

namespace vorn {

class FileProbe {
public:
    virtual ~FileProbe() = default;
    // The status of the path (symbolic links followed): not_found for a
    // missing one; any other failure throws std::filesystem::filesystem_error
    // named "status".
    virtual std::filesystem::file_status status(const std::filesystem::path& path) const;
};

// The probe the tasks ask; nullptr puts the file system's own back.
void gf_setFileProbe(const FileProbe* probe);

// The path without the trailing dots and blanks of its last component
// ("model." -> "model"); a component of only dots and blanks stays.
std::filesystem::path gf_windowsNamePath(const std::filesystem::path& path);

bool gf_probeExists(const std::filesystem::path& path);
bool gf_probeIsDirectory(const std::filesystem::path& path);
bool gf_probeIsRegularFile(const std::filesystem::path& path);

// While one lives on a thread, the probes above on that thread remember each
// answer, so that the sections of one aircraft.cfg, which mostly name the same
// model folder and air file, ask the file system once for each path. A failed
// query is not remembered.
class ProbeMemoScope {
public:
    ProbeMemoScope();
    ~ProbeMemoScope();
    ProbeMemoScope(const ProbeMemoScope&) = delete;
    ProbeMemoScope& operator=(const ProbeMemoScope&) = delete;

    struct Answer {
        std::filesystem::path::string_type path;
        std::filesystem::file_type type;
    };

private:
    std::vector<Answer> answers_;
    ProbeMemoScope* outer_;
    friend std::filesystem::file_status lf_rememberedStatus(const std::filesystem::path& path);
};

}  // namespace vorn
