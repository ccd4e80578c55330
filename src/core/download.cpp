#include "core/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "core/download_base_url.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/process_id.h"
#include "core/remove_file.h"
#include "core/run_flags.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSimFolder = "P3D/";
// Only HTTPS, also for the targets of redirects.
constexpr const char* kAllowedProtocols = "https";
constexpr long kHttpOk = 200;

// Made on first use, so a test build may set the seam while statics are
// still being made.
struct SeamState {
    std::mutex mutex;
    DownloadSeam seam;  // guarded by mutex
};
SeamState& lf_seamState() {
    static SeamState state;
    return state;
}

DownloadSeam lf_currentSeam() {
    SeamState& state = lf_seamState();
    std::lock_guard lock(state.mutex);
    return state.seam;
}

// libcurl's write callback: the received block goes to the open file. A short
// write makes libcurl abandon the transfer.
size_t lf_curlWrite(char* data, size_t size, size_t count, void* target) {
    auto& out = *static_cast<std::ofstream*>(target);
    const size_t bytes = size * count;
    out.write(data, static_cast<std::streamsize>(bytes));
    return out ? bytes : 0;
}

bool lf_abandoned(const DownloadLimits& limits) {
    return (limits.abandon && limits.abandon->load()) || (limits.abandonWhenStopping && gf_isStopping());
}

// libcurl's progress callback, also called while nothing arrives (about once
// a second): a non-zero answer abandons the transfer.
int lf_curlProgress(void* limits, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return lf_abandoned(*static_cast<const DownloadLimits*>(limits)) ? 1 : 0;
}

// The shorter of two bounds, where zero is none.
std::chrono::seconds lf_shorterBound(std::chrono::seconds a, std::chrono::seconds b) {
    if (a.count() <= 0) return b;
    if (b.count() <= 0) return a;
    return std::min(a, b);
}

// Sets every option of one transfer; false when libcurl refuses one.
bool lf_setOptions(CURL* curl, const std::string& url, std::ofstream& out, char* errorText,
                   const DownloadLimits& limits) {
    const DownloadSeam tuning = lf_currentSeam();
    const auto connectTimeout = std::min(tuning.connectTimeout, limits.connectTimeout);
    const auto lowSpeedTime = std::min(tuning.lowSpeedTime, limits.lowSpeedTime);
    const auto totalTime = lf_shorterBound(tuning.totalTime, limits.totalTime);
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK; };
    const std::string userAgent(kDownloadUserAgent);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_USERAGENT, userAgent.c_str());
    set(CURLOPT_WRITEFUNCTION, lf_curlWrite);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&out));
    set(CURLOPT_FAILONERROR, 1L);
    set(CURLOPT_ERRORBUFFER, errorText);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kDownloadMaxRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, kDownloadLowSpeedBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime.count()));
    if (totalTime.count() > 0)
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(totalTime).count()));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min(limits.maxBytes, kDownloadMaxBytes)));
    if (!tuning.caFile.empty()) set(CURLOPT_CAINFO, tuning.caFile.c_str());
    if (limits.abandon || limits.abandonWhenStopping) {
        set(CURLOPT_XFERINFOFUNCTION, lf_curlProgress);
        set(CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(&limits)));
        set(CURLOPT_NOPROGRESS, 0L);
    }
    return ok;
}

// Runs the transfer into out and closes it. Empty when it succeeded, else why not.
// The answer's HTTP status goes to status (0 when none arrived).
std::string lf_transfer(CURL* curl, const std::string& url, std::ofstream& out, const DownloadLimits& limits,
                        long& status) {
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_reset(curl);
    const bool ready = lf_setOptions(curl, url, out, errorText, limits);
    const CURLcode result = ready ? curl_easy_perform(curl) : CURLE_OK;
    // The handle outlives this frame's buffer and stream.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    out.close();
    status = 0;
    if (!ready) return "the transfer options were refused";
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    if (result != CURLE_OK) return errorText[0] ? errorText : curl_easy_strerror(result);
    if (status != kHttpOk) return fmt::format("the server answered with status {}", status);
    if (out.fail()) return "the file could not be written";
    return {};
}

}  // namespace

CurlGlobal::CurlGlobal() noexcept : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlGlobal::~CurlGlobal() {
    if (ok_) curl_global_cleanup();
}

TransferHandle::TransferHandle() noexcept : curl_(curl_easy_init()) {}

TransferHandle::~TransferHandle() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

bool gf_downloadUrlToFile(TransferHandle& handle, const std::string& url, const fs::path& target, bool binary,
                          const DownloadCheck& check, const DownloadLimits& limits, long* httpStatus) {
    long unasked = 0;
    long& status = httpStatus ? *httpStatus : unasked;
    status = 0;
    if (!handle) return false;
    fs::path temp;
    try {
        temp = gf_tempPathBeside(target);
        std::string failure;
        {
            std::ofstream out(temp, binary ? std::ios::binary | std::ios::trunc : std::ios::trunc);
            if (!out) {
                gf_logLine(fmt::format("Could not open output file: {}", gf_pathToUtf8(target)));
                return false;
            }
            failure = lf_transfer(static_cast<CURL*>(handle.get()), url, out, limits, status);
        }
        if (failure.empty() && check && !check(temp)) failure = "the received file failed its check";
        if (!failure.empty()) {
            if (lf_abandoned(limits))
                gf_logLine(fmt::format("Download of '{}' abandoned: the run is closing", url));
            else
                gf_logLine(fmt::format("Download of '{}' failed: {}", url, failure));
            gf_removeFile(temp);
            return false;
        }
        gf_flushFileToDisk(temp);
        gf_replaceFile(temp, target);
        gf_removeEarlierRunsTempFiles(target);
        return true;
    } catch (const std::exception& e) {
        try {
            gf_logLine(fmt::format("Downloader exception: '{}', {} => {}", e.what(), url, gf_pathToUtf8(target)));
        } catch (...) {
        }
    } catch (...) {
    }
    if (!temp.empty()) gf_removeFile(temp);
    return false;
}

bool gf_downloadFile(std::string_view fileName, const fs::path& target, const DownloadCheck& check) {
    const std::string url = gf_downloadsBaseUrl() + std::string(fileName);
    TransferHandle handle;
    const DownloadLimits& limits = kStartUpDownloadLimits;
    const bool ok = gf_downloadUrlToFile(handle, url, target, true, check, limits);
    if (ok)
        gf_logLine(fmt::format("Downloaded '{}' to '{}'", url, gf_pathToUtf8(target)));
    else if (lf_abandoned(limits))
        gf_logLine(fmt::format("Downloading '{}' abandoned", url));
    else
        gf_logMarked(fmt::format("Downloading '{}' failed !", url));
    return ok;
}

std::string gf_downloadsBaseUrl() {
    std::string base = lf_currentSeam().baseUrl;
    return base.empty() ? std::string(kDownloadBaseUrl) : base;
}

std::string gf_simDownloadsUrl() { return gf_downloadsBaseUrl() + std::string(kSimFolder); }

void gf_setDownloadSeam(const DownloadSeam& next) {
    SeamState& state = lf_seamState();
    std::lock_guard lock(state.mutex);
    state.seam = next;
}

void gf_resetDownloadSeam() { gf_setDownloadSeam(DownloadSeam{}); }

}  // namespace vorn
