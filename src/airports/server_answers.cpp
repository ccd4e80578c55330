#include "airports/server_answers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "airports/park_file_sources.h"
#include "core/download.h"
#include "core/log.h"

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// What the server answered about one file: the file; or none, definite
// (HTTP 404) or failed and standing until retryAt.
struct ServerAnswer {
    std::optional<std::string> file;
    bool notThere = false;
    Clock::time_point retryAt;
    int failuresInARow = 0;  // of this file, since the traffic run began
    bool asked = false;      // waiting for the asker, or being asked
};

// A question for the asker's thread.
struct Question {
    std::string name;
    Clock::time_point askedAt;
    uint64_t generation;
};

struct ServerAnswers {
    std::mutex mutex;
    std::map<std::string, ServerAnswer, std::less<>> files;  // guarded by mutex
    uint64_t generation = 0;  // guarded by mutex; counts the forgettings
    bool askerRunning = false;                                // guarded by mutex
    bool askerStopping = false;                               // guarded by mutex
    std::deque<Question> questions;                           // guarded by mutex
    std::condition_variable questionAsked;
    // Counts the answers the asker has kept.
    std::atomic<uint64_t> answersKept{0};
    // Abandons the asker's running request.
    std::atomic<bool> abandon{false};
    // One request at a time: a waiting question never asks what the asker is
    // asking, and two never share a scratch file. Taken before mutex.
    std::mutex requestMutex;
};
ServerAnswers& lf_serverAnswers() {
    static ServerAnswers answers;
    return answers;
}

thread_local uint64_t tNotKnownYet = 0;

// More failures in a row than this leave the wait at its longest anyway.
constexpr int kMostCountedFailures = 32;

// Downloads the server's file into a scratch file of the current folder and
// takes its bytes; the scratch file is removed. Never holds answers' mutex.
ServerAnswer lf_askServer(const std::string& name, const DownloadLimits& limits) {
    const std::filesystem::path scratch = gf_serverScratchPath(name);
    TransferHandle handle;
    ServerAnswer answer;
    long status = 0;
    if (!gf_downloadUrlToFile(handle, gf_serverUrl(name), scratch, true, {}, limits, &status)) {
        answer.notThere = status == kHttpNotFound;
        return answer;
    }
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool read = !in.bad();
    in.close();
    gf_removeScratchFile(scratch);
    if (read) answer.file = std::move(bytes);
    return answer;
}

// The answer when it is known as of now (answers' mutex held).
std::optional<ServerReply> lf_knownReply(const ServerAnswers& answers, const std::string& name, Clock::time_point now) {
    const auto kept = answers.files.find(name);
    if (kept == answers.files.end()) return std::nullopt;
    const ServerAnswer& answer = kept->second;
    if (answer.file || answer.notThere) return ServerReply{answer.file, true};
    if (answer.asked || now >= answer.retryAt) return std::nullopt;
    return ServerReply{std::nullopt, true, true};
}

// Keeps the answer of a request made at askedAt (answers' mutex held); the
// line to log, empty when none. An answer from before a forgetting is dropped.
std::string lf_keepAnswer(ServerAnswers& answers, const std::string& name, ServerAnswer answer,
                          Clock::time_point askedAt, uint64_t generation) {
    if (generation != answers.generation) return {};
    ServerAnswer& kept = answers.files[name];
    if (answer.file || answer.notThere) {
        kept = std::move(answer);
        return {};
    }
    // Each file waits by its own failures: another file's do not lengthen it.
    const int failures = std::min(kept.failuresInARow + 1, kMostCountedFailures);
    const std::chrono::seconds wait = gf_serverRetryAfter(failures);
    kept = ServerAnswer{};
    kept.failuresInARow = failures;
    kept.retryAt = askedAt + wait;
    return fmt::format("The server is asked for '{}' again in {} s", gf_serverUrl(name), wait.count());
}

}  // namespace

std::chrono::seconds gf_serverRetryAfter(int failuresInARow) {
    std::chrono::seconds wait = kServerRetryAfter;
    for (int failure = 1; failure < failuresInARow && wait < kServerLongestRetryAfter; ++failure) wait *= 2;
    return std::min(wait, kServerLongestRetryAfter);
}

std::string gf_serverUrl(std::string_view name) { return gf_simDownloadsUrl() + std::string(name); }

ServerReply gf_serverFile(const std::string& name, Clock::time_point now) {
    ServerAnswers& answers = lf_serverAnswers();
    {
        std::lock_guard lock(answers.mutex);
        if (auto known = lf_knownReply(answers, name, now)) return *known;
        if (answers.askerRunning) {
            ServerAnswer& answer = answers.files[name];
            if (!answer.asked) {
                answer.asked = true;
                answers.questions.push_back(Question{name, now, answers.generation});
                answers.questionAsked.notify_one();
            }
            ++tNotKnownYet;
            return ServerReply{std::nullopt, false};
        }
    }
    std::lock_guard request(answers.requestMutex);
    uint64_t generation = 0;
    {
        std::lock_guard lock(answers.mutex);
        if (auto known = lf_knownReply(answers, name, now)) return *known;
        generation = answers.generation;
    }
    // Without an asker (the start-up's scan) a close does not wait for the server either.
    DownloadLimits limits = kMainLoopDownloadLimits;
    limits.abandonWhenStopping = true;
    ServerAnswer answer = lf_askServer(name, limits);
    ServerReply reply{answer.file, true, !answer.file && !answer.notThere};
    std::string line;
    {
        std::lock_guard lock(answers.mutex);
        line = lf_keepAnswer(answers, name, std::move(answer), now, generation);
    }
    if (!line.empty()) gf_logLine(line);
    return reply;
}

std::uint64_t gf_serverAnswersNotKnownYet() { return tNotKnownYet; }

std::uint64_t gf_serverAnswersArrived() { return lf_serverAnswers().answersKept.load(); }

void gf_forgetServerAnswers() {
    ServerAnswers& answers = lf_serverAnswers();
    std::lock_guard lock(answers.mutex);
    answers.files.clear();
    answers.questions.clear();
    ++answers.generation;
}

ServerAsker::ServerAsker() {
    ServerAnswers& answers = lf_serverAnswers();
    {
        std::lock_guard lock(answers.mutex);
        answers.askerRunning = true;
        answers.askerStopping = false;
        // Failures before the traffic run (the start-up's scan) stand no
        // longer: the run asks afresh and counts its own failures.
        std::erase_if(answers.files, [](const auto& kept) {
            const ServerAnswer& answer = kept.second;
            return !answer.file && !answer.notThere && !answer.asked;
        });
    }
    answers.abandon.store(false);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        std::lock_guard lock(answers.mutex);
        answers.askerRunning = false;
        throw;
    }
}

ServerAsker::~ServerAsker() {
    ServerAnswers& answers = lf_serverAnswers();
    {
        std::lock_guard lock(answers.mutex);
        answers.askerRunning = false;
        answers.askerStopping = true;
        // What was not asked yet is asked again by the next question.
        for (const Question& question : answers.questions) {
            const auto kept = answers.files.find(question.name);
            if (kept != answers.files.end()) kept->second.asked = false;
        }
        answers.questions.clear();
    }
    answers.abandon.store(true);
    answers.questionAsked.notify_all();
    thread_.join();
    answers.abandon.store(false);
    std::lock_guard lock(answers.mutex);
    answers.askerStopping = false;
}

void ServerAsker::run() noexcept {
    ServerAnswers& answers = lf_serverAnswers();
    DownloadLimits limits = kMainLoopDownloadLimits;
    limits.abandon = &answers.abandon;
    std::unique_lock lock(answers.mutex);
    for (;;) {
        answers.questionAsked.wait(lock, [&] { return answers.askerStopping || !answers.questions.empty(); });
        if (answers.askerStopping) return;
        Question question = std::move(answers.questions.front());
        answers.questions.pop_front();
        lock.unlock();
        std::string line;
        {
            std::lock_guard request(answers.requestMutex);
            ServerAnswer answer;
            try {
                answer = lf_askServer(question.name, limits);
            } catch (const std::exception&) {
                // Only a full memory gets here: the request counts as failed.
                answer = ServerAnswer{};
            }
            lock.lock();
            if (answers.askerStopping) {
                if (const auto kept = answers.files.find(question.name); kept != answers.files.end())
                    kept->second.asked = false;
                return;
            }
            line = lf_keepAnswer(answers, question.name, std::move(answer), question.askedAt, question.generation);
            // Under the mutex: a check that sees the count grow finds the answer kept.
            answers.answersKept.fetch_add(1);
        }
        if (!line.empty()) {
            lock.unlock();
            try {
                gf_logLine(line);
            } catch (...) {
                // The answer is kept; only its line is lost.
            }
            lock.lock();
        }
    }
}

}  // namespace vorn
