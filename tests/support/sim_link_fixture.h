#pragma once
// A fixture for the tests of the simulator link: a fake simulator, a connection
// to it in simConnectHandle, the run's state back at its start, and the lines
// written to Log.txt during the test.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/fake_sim.h"

namespace vorn::test {

// Polls the condition every few milliseconds; false when the time-out passed.
bool gf_waitUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(15));

// The run's state of the simulator side back at its start, Log.txt open in
// the current folder.
void gf_resetSimLinkState();

// The lines written to Log.txt from its construction on.
class LogMark {
public:
    LogMark();
    std::string text() const;

private:
    size_t start_ = 0;
};

class SimLinkTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a connection to the fake simulator into simConnectHandle.
    void connect();
    // Hands one message to the dispatcher, as SimConnect_CallDispatch does.
    void dispatch(const Message& message);
    // What Log.txt got since SetUp.
    std::string logText() const;

    FakeSim sim;

private:
    std::unique_ptr<LogMark> log_;
};

}  // namespace vorn::test
