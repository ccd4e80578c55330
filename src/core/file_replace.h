#pragma once
// File operations that a crash or power cut must not turn into a half-written
// or lost file, and copies that replace their target. (libstdc++'s copy_file
// with overwrite_existing fails on Windows, so these go to the system calls.)
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vorn {

// Copies from onto to, replacing an existing to. Throws
// std::filesystem::filesystem_error("copy_file", from, to, error).
void gf_copyFileReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves from onto to in one step, replacing an existing to; both must be on the
// same volume. Throws std::filesystem::filesystem_error("rename", from, to, error).
void gf_replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A temporary name beside path, unique to this run of the program and call:
// path + ".<process id>-<run id>-<n>.tmp", where the run id is drawn at
// random once per process (a later run may get the same process id).
std::filesystem::path gf_tempPathBeside(const std::filesystem::path& path);

// Whose temporary file a file name is: kNone unless gf_tempPathBeside gives
// such names, or gave them in its earlier form without a run id
// (path + ".<process id>-<n>.tmp", always an earlier run's).
enum class TempFileOwner { kNone, kThisRun, kEarlierRun };
TempFileOwner gf_tempFileOwner(std::string_view fileName);
// The name of the file that a temporary name of either form was to become
// (a view into fileName); empty when fileName is no such name.
std::string_view gf_tempFileTarget(std::string_view fileName);

// Removes the temporary files beside path that earlier runs or other
// processes left (killed while they wrote path), whatever their process id;
// this run's own stay. The name they were to become is compared with path's
// ignoring ASCII letter case, as Windows compares file names (everywhere: the
// portable build serves the tests). Never throws; a file that cannot be
// removed stays. The number removed.
int gf_removeStaleTempFiles(const std::filesystem::path& path) noexcept;
// The same for what earlier runs left, without reading the folder at each
// call: the stale temporary files of path's folder are found at this run's
// first call for the folder, and at each later one until a listing of the
// folder completes (one that failed part way may have missed some); those
// beside path are removed at the first call for path. Names compare as
// above. Never throws.
void gf_removeEarlierRunsTempFiles(const std::filesystem::path& path) noexcept;

// Writes bytes to a temporary file beside path, flushes it to disk and then
// replaces path with it; then removes the temporary files that earlier runs
// left beside path (gf_removeEarlierRunsTempFiles).
// On failure path is untouched and no temporary file of this write is left;
// the error is thrown as std::filesystem::filesystem_error.
void gf_writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Appends bytes to the end of path (created when absent) and flushes them to
// disk before it returns: for a journal that must never be behind what
// follows it. A crash during the append may leave a torn tail, which the
// journal's reader has to skip. Throws std::filesystem::filesystem_error.
void gf_appendFileDurably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vorn
