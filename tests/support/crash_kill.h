#pragma once
// Crash tests of the native build: a forked child repeats a step (for
// example a save) and is killed with SIGKILL at a random moment, so that a
// test can check what a crash at any point leaves on disk. POSIX only
// (crash_kill_posix.cpp); tests that use it are *_posix_test.cpp.
#include <cstdint>
#include <functional>
#include <random>

namespace vorn::test {

struct CrashKill {
    int stepsDone = 0;  // steps the child reported finished before it was killed
    bool killed = false;  // the child was still running when the signal came (it never exits by itself)
};

// Forks a child that runs step(0), step(1), ... without end and reports each
// finished step to the parent. The parent waits until the child has finished
// a random 0..maxStepsBefore steps, lets a random further moment pass (a
// busy spin of up to maxSpinMicroseconds while the child goes on), then
// sends SIGKILL and reaps the child. A step that throws ends the child with
// exit status 3 (then killed is false).
CrashKill gf_killDuringSteps(const std::function<void(int)>& step, std::mt19937& random, int maxStepsBefore = 2,
                             int maxSpinMicroseconds = 20000);

}  // namespace vorn::test
