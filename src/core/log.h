#pragma once
// Log.txt and its four line writers. Every thread writes whole lines through
// them; one mutex serialises the lines and each line is flushed at once.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

namespace vorn {

// One log file: the backup of the two previous generations, the banner, and
// locked whole-line writes. The program has one (Log.txt); tests make their own.
class LogFile {
public:
    // Keeps the two previous logs (Log0.txt, Log00.txt beside the path), truncates
    // the file and writes the banner. Throws std::filesystem::filesystem_error for
    // a failed backup and std::runtime_error("Failed to write file <path>").
    void open(const std::filesystem::path& path);
    // Writes prefix, text and a CR LF line end, and flushes; nothing when closed.
    void writeLine(std::string_view prefix, std::string_view text);
    bool isOpen();

private:
    std::mutex mutex_;
    std::ofstream stream_;
};

// Copies <name>0<ext> onto <name>00<ext> and the log onto <name>0<ext>, where
// each exists. A name without a dot is not backed up.
void lf_backupLog(const std::filesystem::path& path);

// The banner "{} (utc) {} version {} for {}".
std::string gf_logBanner();

// Opens Log.txt in the current folder (once per process).
void gf_openLog();

void gf_logLine(std::string_view text);
// The mark of warnings and errors, in the log and in the scans' reports.
inline constexpr std::string_view kMarkedPrefix = "===> ";
// kMarkedPrefix and the text: warnings and errors.
void gf_logMarked(std::string_view text);
// Ten blanks and the text: continuation lines of a report.
void gf_logIndented(std::string_view text);
// The text, but nothing while the run is stopping or the window was closed.
void gf_logUnlessStopping(std::string_view text);

// Formatting conveniences: gf_log("x={}", x) == gf_logLine(fmt::format("x={}", x)).
template <typename... Args>
void gf_log(fmt::format_string<Args...> format, Args&&... args) {
    gf_logLine(fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void gf_logMarkedF(fmt::format_string<Args...> format, Args&&... args) {
    gf_logMarked(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace vorn
