#include "core/log.h"

#include <ctime>
#include <stdexcept>

#include "core/file_replace.h"
#include "core/loop_timing.h"
#include "core/product.h"
#include "core/run_flags.h"
#include "core/time_text.h"
#include "core/version.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndentPrefix = "          ";  // ten blanks

LogFile& programLog() {
    static LogFile log;
    return log;
}

}  // namespace

void lf_backupLog(const fs::path& path) {
    const fs::path name = path.filename();
    const std::string text = name.string();
    const auto dot = text.rfind('.');
    if (dot == std::string::npos) return;
    const fs::path dir = path.parent_path();
    const fs::path gen1 = dir / (text.substr(0, dot) + "0" + text.substr(dot));
    const fs::path gen2 = dir / (text.substr(0, dot) + "00" + text.substr(dot));

    std::error_code ec;
    const bool gen1Exists = fs::exists(gen1, ec);
    if (ec) throw fs::filesystem_error("exists", gen1, ec);
    if (gen1Exists) gf_copyFileReplace(gen1, gen2);
    const bool logExists = fs::exists(path, ec);
    if (ec) throw fs::filesystem_error("exists", path, ec);
    if (logExists) gf_copyFileReplace(path, gen1);
}

std::string gf_logBanner() {
    return fmt::format("{} (utc) {} version {} for {}", gf_timeToText(std::time(nullptr)), kProgramId,
                       gf_versionToString(programVersion), kSimulatorText);
}

void LogFile::open(const fs::path& path) {
    lf_backupLog(path);
    std::lock_guard lock(mutex_);
    stream_.close();
    stream_.clear();
    stream_.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream_.is_open()) throw std::runtime_error("Failed to write file " + path.string());
    const std::string banner = gf_logBanner();
    stream_ << banner << kLineEnd;
    stream_.flush();
}

void LogFile::writeLine(std::string_view prefix, std::string_view text) {
    const LoopStageScope stage(LoopStage::LogWrite);
    std::lock_guard lock(mutex_);
    if (!stream_.is_open()) return;
    stream_ << prefix << text << kLineEnd;
    stream_.flush();
}

bool LogFile::isOpen() {
    std::lock_guard lock(mutex_);
    return stream_.is_open();
}

void gf_openLog() { programLog().open("Log.txt"); }

void gf_logLine(std::string_view text) { programLog().writeLine({}, text); }
void gf_logMarked(std::string_view text) { programLog().writeLine(kMarkedPrefix, text); }
void gf_logIndented(std::string_view text) { programLog().writeLine(kIndentPrefix, text); }

void gf_logUnlessStopping(std::string_view text) {
    if (gf_isStopping()) return;
    programLog().writeLine({}, text);
}

}  // namespace vorn
