#pragma once
// The local HTTPS server of the download tests, started by the CTest fixture
// of tools/https_test_server before any *_https_test runs.
#include <filesystem>
#include <string>

namespace vorn::test {

struct HttpsServer {
    std::string origin;              // "https://localhost:<port>"
    std::filesystem::path downloads; // served as <origin>/downloads/
    std::string caFile;              // the CA that signed the server's certificate
    std::string otherCaFile;         // a CA that signed nothing of the server's
    int closedPort = 0;              // nobody listens here
    int stallPort = 0;               // accepts connections and never answers
};

// Reads the running server's state; throws std::runtime_error when it is not running.
HttpsServer httpsServer();

}  // namespace vorn::test
