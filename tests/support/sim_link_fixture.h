#pragma once
// A fixture for the tests of the simulator link: a fake simulator, a connection
// to it in simConnectHandle, the run's state back at its start, and the lines
// written to Log.txt during the test.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_sim.h"

namespace vorn::test {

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
    size_t logStart_ = 0;
};

}  // namespace vorn::test
