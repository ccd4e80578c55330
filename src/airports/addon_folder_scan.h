#pragma once
// The walk of one add-on scenery folder: every BGL file with an airport
// section is read on a scan task (core/scan_tasks.h) and its airports linked
// or generated. Also the check of each folder of the scan's list.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The task body of one file: reads it and hands its airports on. It gives
// its running-task count back itself (gf_workerFinished) on every way out.
using BglTaskBody = std::function<void(const std::filesystem::path&)>;

// lf_processBGLfile with gf_linkOrGenerateAirport.
void lf_processBglForScan(const std::filesystem::path& file);

// Walks the folder recursively and starts the body on each BGL file that has
// an airport section, at most the task limit at a time; every failure
// becomes a scan message. Returns only when every task it started has ended,
// however the walk ends (error, stop, close).
void lf_scanFolderForAirports(const std::filesystem::path& folder, const BglTaskBody& body = lf_processBglForScan);

// Checks each folder text of the list and scans it: a missing entry or a
// non-folder gives a status line; folders inside the stock airports are
// passed over. An unreadable status is thrown as the "exists" error.
void lf_scanAddonFolders(const std::vector<std::string>& folders, const BglTaskBody& body = lf_processBglForScan);

// A scenery file's name: the extension is exactly ".BGL" or ".bgl".
bool lf_isBglFileName(const std::filesystem::path& path);
// A path whose files are not scanned: it contains "statics" or "_heliports".
bool lf_isSkippedBglPath(std::string_view pathText);
// A sub-folder the walk would enter but cannot list (no permission, a
// junction that denies listing): reported as a scan message; true then, and
// the walk leaves it out and goes on.
bool lf_closedSubFolder(const std::filesystem::directory_entry& entry);

}  // namespace vorn
