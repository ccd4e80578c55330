#pragma once
// Where an airport's park file comes from: a park file or a link file in
// airports\my_thirdparty or airports\my_ORBX, else the stock park file on the
// download server; the downloads of park files; and the learned file that
// belongs to a park file. Names that begin with "airports" are local paths,
// any other name is a path below the server's simulator folder. What the
// server answers is kept as server_answers.h tells; while the main loop runs
// an answer may be "not known yet", which these functions take as no file
// (a check that sees gf_serverAnswersNotKnownYet grow looks again later).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "airports/server_answers.h"

namespace vorn {

// code + ".xml" as a text, and code + ".xml" / ".txt" as paths.
std::string gf_xmlName(std::string_view code);
std::filesystem::path gf_xmlPath(std::string_view code);
std::filesystem::path gf_txtPath(std::string_view code);
// "archive/stock/" + code + ".xml": the server name of the airport's stock park file.
std::string gf_stockParkFileName(std::string_view code);

// The park file of the airport, first hit wins: the link file, then the park
// file in my_thirdparty; the same in my_ORBX; the stock file on the server.
// Empty when the airport has none. An existence test that fails (other than
// "not found") throws std::filesystem::filesystem_error.
std::string gf_findParkFile(std::string_view code);
// Whether the airport has a park file anywhere (the local files first).
bool gf_parkFileAvailable(std::string_view code);
// Whether the server has the airport's stock park file, as of now.
bool lf_stockFileOnServer(std::string_view code);
bool lf_stockFileOnServer(std::string_view code, std::chrono::steady_clock::time_point now);
// The first line of a link file, without trailing white space, up to and
// including its first ".xml"; false (name unchanged) when the file is
// missing, empty, or its first line is 3 characters or fewer or holds no ".xml".
bool lf_readLinkFile(const std::filesystem::path& path, std::string& name);
// The server's file of that name, written whole to the local path: empty on
// success, else "failed to download: '{url}'" (logged; not logged while the
// answer is not known yet). serverFailed, when given, tells whether the
// request failed other than with "not there". Never throws.
std::string lf_downloadParkFile(const std::string& name, const std::filesystem::path& localPath,
                                bool* serverFailed = nullptr);

// A look into the airport's park file: a local park file in place, a server
// file downloaded to the scratch path, which is removed afterwards (a failing
// removal throws std::filesystem::filesystem_error). The fallback when the
// airport has no park file or the download fails.
double gf_lookIntoParkFile(std::string_view code, const std::filesystem::path& scratch,
                           const std::function<double(const std::filesystem::path&)>& look, double fallback);

// A publisher as one folder name: every character other than a letter, digit,
// blank, "-", "_" or "." becomes "_"; "", "." and ".." become "_".
std::string gf_safeFolderName(std::string_view name);
// A scratch file of the current folder for the server's file of this name:
// the whole name made safe, with a suffix of its own, so that it never meets
// a file of the user's (a plain "LSZH.xml" would be overwritten and removed).
std::filesystem::path gf_serverScratchPath(std::string_view name);
// Removes a scratch file; a failure is logged, never thrown.
void gf_removeScratchFile(const std::filesystem::path& scratch);
// The learned file of a park file of that publisher, always inside
// airports\learned: a server name below "archive" maps to the same folders
// there ("%20" read as a blank); a park file of my_thirdparty to
// thirdparty\<publisher>; one of my_ORBX to my_ORBX. Empty for an empty name.
std::filesystem::path lf_learnedFilePath(std::string_view parkFileName, std::string_view publisher);

}  // namespace vorn
