#pragma once
// HTTPS downloads from the maker's download server (libcurl, easy interface).
// A download lands in a temporary file beside its target and replaces the
// target only when it is complete: a failed download leaves the old file as it
// was and no temporary file behind.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

// How long a connection (TCP and TLS handshake) may take.
inline constexpr std::chrono::milliseconds kDownloadConnectTimeout{15000};
// A transfer that stays below this rate for kDownloadLowSpeedTime is abandoned
// (a server that stops sending, a dead connection).
inline constexpr long kDownloadLowSpeedBytesPerSecond = 32;
inline constexpr std::chrono::seconds kDownloadLowSpeedTime{20};
inline constexpr long kDownloadMaxRedirects = 3;
// No data file or park file comes near this size; a larger answer is refused.
inline constexpr std::int64_t kDownloadMaxBytes = 256LL * 1024 * 1024;
// The product name the server sees.
inline constexpr std::string_view kDownloadUserAgent = "Corvane";

// libcurl's process-wide state: initialised by the constructor and released by
// the destructor. The process entry holds one while any thread may download.
class CurlGlobal {
public:
    CurlGlobal() noexcept;
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
    bool ok() const noexcept { return ok_; }

private:
    bool ok_;
};

// One transfer handle (curl_easy_init, released with curl_easy_cleanup). It may
// serve several downloads one after the other on one thread.
class TransferHandle {
public:
    TransferHandle() noexcept;
    ~TransferHandle();
    TransferHandle(const TransferHandle&) = delete;
    TransferHandle& operator=(const TransferHandle&) = delete;
    // False when libcurl could not make a handle.
    explicit operator bool() const noexcept { return curl_ != nullptr; }
    void* get() const noexcept { return curl_; }

private:
    void* curl_;
};

// How long one download may wait for its connection and through a stall,
// how long it may take as a whole and how large its answer may be.
struct DownloadLimits {
    std::chrono::milliseconds connectTimeout = kDownloadConnectTimeout;
    std::chrono::seconds lowSpeedTime = kDownloadLowSpeedTime;
    // The whole transfer, its connection included; zero: no bound beyond the two above.
    std::chrono::seconds totalTime{0};
    std::int64_t maxBytes = kDownloadMaxBytes;
    // When given, the transfer is abandoned within about a second of it turning true.
    const std::atomic<bool>* abandon = nullptr;
    // The transfer is abandoned within about a second of the run stopping or
    // the window closing (gf_isStopping).
    bool abandonWhenStopping = false;
};
// A park file holds at most 4096 stands; with all their learned options it
// stays far below this.
inline constexpr std::int64_t kParkFileMaxBytes = 16LL * 1024 * 1024;
// Park file requests while the main loop runs and during the airports scan:
// a server that trickles holds one at most this long.
inline constexpr std::chrono::seconds kParkFileTransferTime{30};
inline constexpr DownloadLimits kMainLoopDownloadLimits{.connectTimeout = std::chrono::milliseconds{3000},
                                                        .lowSpeedTime = std::chrono::seconds{5},
                                                        .totalTime = kParkFileTransferTime,
                                                        .maxBytes = kParkFileMaxBytes};
// Downloads of the start-up (versions.json, data files): a close does not wait for them.
inline constexpr DownloadLimits kStartUpDownloadLimits{.abandonWhenStopping = true};

// A test of a completely received file before it replaces the target (for
// example a decryption pass over a data file). False refuses the download.
using DownloadCheck = std::function<bool(const std::filesystem::path& received)>;

// Downloads url into target over HTTPS, in binary mode or (binary false) as
// text. True only when the whole answer of status 200 arrived, passed check
// (when given) and replaced target. False when the handle is null, the
// temporary file cannot be written ("Could not open output file: {}"), the
// transfer fails (logged with its cause) or anything throws ("Downloader
// exception: '{}', {} => {}"); an abandoned transfer logs "Download of '{}'
// abandoned". Never throws. The limits bound the connection, a stall, the
// whole transfer and the answer's size (a test's shorter seam values win).
// httpStatus, when given, receives the HTTP status of the server's answer, 0 when none arrived (no
// connection, a broken handshake, a transfer cut short before the status).
bool gf_downloadUrlToFile(TransferHandle& handle, const std::string& url, const std::filesystem::path& target,
                          bool binary, const DownloadCheck& check = {}, const DownloadLimits& limits = {},
                          long* httpStatus = nullptr);
// The server's definite "no such file".
inline constexpr long kHttpNotFound = 404;

// Downloads the base URL + fileName into target (binary) with a handle of its
// own, abandoned when the run stops; logs "Downloaded '{}' to '{}'",
// "Downloading '{}' abandoned" or (marked) "Downloading '{}' failed !".
bool gf_downloadFile(std::string_view fileName, const std::filesystem::path& target,
                     const DownloadCheck& check = {});

// The base URL of the download server; ends in "/downloads/".
std::string gf_downloadsBaseUrl();
// The base URL followed by the simulator's folder "P3D/".
std::string gf_simDownloadsUrl();

// What tests change about downloads; the program never sets it.
struct DownloadSeam {
    std::string baseUrl;  // replaces the build's base URL when not empty
    std::chrono::milliseconds connectTimeout = kDownloadConnectTimeout;
    std::chrono::seconds lowSpeedTime = kDownloadLowSpeedTime;
    std::chrono::seconds totalTime{0};  // zero: the limits' own bound
    std::string caFile;  // PEM file of the only trusted CA, when not empty
};
void gf_setDownloadSeam(const DownloadSeam& seam);
void gf_resetDownloadSeam();

}  // namespace vorn
