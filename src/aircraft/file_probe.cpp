/*
 * Answers file-status queries through a replaceable probe and, while a ProbeMemoScope lives on the
 * calling thread, remembers each answer by its trimmed path. The probe pointer is shared by all
 * threads and atomic. The memo chain is per thread, and each scope saves the one it shadows and
 * puts it back on destruction.
 */
#include "aircraft/file_probe.h"

#include <atomic>
#include <string>
#include <system_error>

namespace vorn {

namespace fs = std::filesystem;

namespace {

const FileProbe fileSystemProbe;
std::atomic<const FileProbe*> activeProbe{&fileSystemProbe};
thread_local ProbeMemoScope* activeMemo = nullptr;

}  // namespace

fs::file_status lf_rememberedStatus(const fs::path& path) {
    const fs::path name = gf_windowsNamePath(path);
    if (!activeMemo) return activeProbe.load()->status(name);
    // Lookup is by the Windows-style trimmed path, so "model." and "model" share one answer; the
    // search is linear and only the file type is kept.
    for (const ProbeMemoScope::Answer& answer : activeMemo->answers_)
        if (answer.path == name.native()) return fs::file_status(answer.type);
    const fs::file_status status = activeProbe.load()->status(name);
    // A throwing query never gets here, so failures are not stored.
    activeMemo->answers_.push_back({name.native(), status.type()});
    return status;
}

ProbeMemoScope::ProbeMemoScope() : outer_(activeMemo) { activeMemo = this; }
ProbeMemoScope::~ProbeMemoScope() { activeMemo = outer_; }

fs::file_status FileProbe::status(const fs::path& path) const {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing path comes back as not_found without error; only none marks a failure.
    if (status.type() == fs::file_type::none) throw fs::filesystem_error("status", path, error);
    return status;
}

void gf_setFileProbe(const FileProbe* probe) { activeProbe.store(probe ? probe : &fileSystemProbe); }

fs::path gf_windowsNamePath(const fs::path& path) {
    const fs::path::string_type& text = path.native();
    const auto isSeparator = [](fs::path::value_type c) { return c == '/' || c == fs::path::preferred_separator; };
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '.' || text[end - 1] == ' ')) --end;
    // Example: "x/model. " trims to "x/model"; "x/.." stays, since trimming would reach the
    // separator.
    if (end == text.size() || end == 0 || isSeparator(text[end - 1])) return path;
    return fs::path(text.substr(0, end));
}

bool gf_probeExists(const fs::path& path) { return fs::exists(lf_rememberedStatus(path)); }
bool gf_probeIsDirectory(const fs::path& path) { return fs::is_directory(lf_rememberedStatus(path)); }
bool gf_probeIsRegularFile(const fs::path& path) { return fs::is_regular_file(lf_rememberedStatus(path)); }

}  // namespace vorn
