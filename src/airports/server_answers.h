#pragma once
// What the download server answered about its files during a run, and the
// thread that asks it while the main loop runs.
//
// The server is asked about each file once per run: the file it sent and a
// definite "not there" (HTTP 404) are kept until gf_forgetServerAnswers (the
// start of a run). Any other failure (no connection, a timeout, another
// status) stands for a while and the file is asked again afterwards: after
// kServerRetryAfter following the first failure in a row, twice as long after
// each further one, at most kServerLongestRetryAfter; an answer of the server
// (a file or "not there") ends the row. Each file counts its own failures,
// from the start of the traffic run: a failure before it (the start-up's
// scan) is asked again once the asker starts. Requests take the main loop's
// short limits.
//
// While a ServerAsker lives (the traffic run), no question waits for the
// server: an answer not known yet is asked on the asker's thread and the
// question is answered "not known yet"; its caller looks again later.
// Without one, a question waits for the server's answer (the start-up's scan).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vorn {

// The wait after the first failed request in a row, and the longest wait.
inline constexpr std::chrono::seconds kServerRetryAfter{60};
inline constexpr std::chrono::seconds kServerLongestRetryAfter{1800};
// The wait after this many failed requests in a row (1 or more).
std::chrono::seconds gf_serverRetryAfter(int failuresInARow);

struct ServerReply {
    std::optional<std::string> file;  // the server's file; none when it has none or the request failed
    bool known = true;                // false: asked meanwhile, the answer is not known yet
    bool failed = false;              // the request failed (not a "not there"); asked again later
};
// The server's file of that name as of now (a name below the simulator folder
// of the downloads base). Throws only what a full memory throws.
ServerReply gf_serverFile(const std::string& name,
                          std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
// How many questions of the calling thread were answered "not known yet" so
// far: a check that sees it grow decided without an answer and looks again.
std::uint64_t gf_serverAnswersNotKnownYet();
// How many answers the asker has taken so far (any thread): a check that
// waits for one runs again once this grows.
std::uint64_t gf_serverAnswersArrived();
// Forgets what the server answered: the next question asks it again.
void gf_forgetServerAnswers();
// The full address of a server file.
std::string gf_serverUrl(std::string_view name);

// The thread that asks the server while the main loop runs; one at a time.
// Its destructor stops it: a running request is abandoned (within about a
// second), the questions not asked yet are dropped.
class ServerAsker {
public:
    ServerAsker();
    ~ServerAsker();
    ServerAsker(const ServerAsker&) = delete;
    ServerAsker& operator=(const ServerAsker&) = delete;

private:
    void run() noexcept;
    std::thread thread_;
};

}  // namespace vorn
