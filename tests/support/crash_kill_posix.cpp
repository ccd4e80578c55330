/*
 * Runs a step over and over in a forked child and kills the child with SIGKILL at a random moment.
 * After each finished step the child writes one byte into a pipe, and the parent counts those
 * bytes both before and after the kill.
 */
#include "support/crash_kill.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <chrono>

namespace vorn::test {

namespace {

// This status ends the child when a step throws or a report write fails. Any end other than death
// by SIGKILL leaves killed false.
constexpr int kStepFailedStatus = 3;

// Reads one report byte; false at the end of the pipe (the child is gone).
bool lf_readReport(int fd) {
    char byte = 0;
    while (true) {
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1) return true;
        if (n == 0) return false;
        // A read interrupted by a signal is retried, and any other error counts as the end of the
        // pipe.
        if (errno != EINTR) return false;
    }
}

}  // namespace

CrashKill gf_killDuringSteps(const std::function<void(int)>& step, std::mt19937& random, int maxStepsBefore,
                             int maxSpinMicroseconds) {
    int reports[2];
    if (pipe(reports) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(reports[0]);
        try {
            for (int i = 0;; ++i) {
                step(i);
                const char done = 1;
                if (write(reports[1], &done, 1) != 1) _exit(kStepFailedStatus);
            }
        } catch (...) {
            _exit(kStepFailedStatus);
        }
    }
    // Each side closes the end it does not use, so the read end reaches end of file once the child
    // is gone.
    close(reports[1]);
    CrashKill result;
    // E.g. with maxStepsBefore 2 the parent waits for 0, 1 or 2 finished steps.
    const int stepsBefore = std::uniform_int_distribution<int>(0, maxStepsBefore)(random);
    bool running = true;
    while (result.stepsDone < stepsBefore && (running = lf_readReport(reports[0]))) ++result.stepsDone;
    // The random moment: a busy spin of a random length while the child works on.
    const auto spin = std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxSpinMicroseconds)(random));
    const auto start = std::chrono::steady_clock::now();
    // If the pipe ended early the child has already exited, so the spin is skipped.
    while (running && std::chrono::steady_clock::now() - start < spin) {
    }
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    while (lf_readReport(reports[0])) ++result.stepsDone;
    close(reports[0]);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

}  // namespace vorn::test
