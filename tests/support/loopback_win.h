#pragma once
// Loopback TCP helpers for tests of the program's ports (Windows build only).
#include <cstdint>

namespace vorn::test {

// A loopback TCP port that nothing listens on right now; 0 on failure.
uint16_t freeTcpPort();
// Whether something accepts a connection on the loopback port (the
// connection is closed again at once).
bool acceptsOnLoopback(uint16_t port);

}  // namespace vorn::test
