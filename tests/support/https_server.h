#pragma once
// The local HTTPS server of the download tests, started by the CTest fixture
// of tools/https_test_server before any *_https_test runs, or for a
// sandboxed program test (*_https_gui_win_test) by tools/wine-sandbox on the
// sandbox's own loopback.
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

// Reads the running server's state (the file CORVANE_HTTPS_SERVER_STATE
// names when it is set, else the fixture's); throws std::runtime_error when
// it is not running.
HttpsServer httpsServer();

// The running test's own downloads base on the server: <origin>/downloads/<test name>/.
std::string testDownloadsUrl(const HttpsServer& server);
// The running test's own folder of the server's simulator files,
// downloads/<test name>/P3D, emptied and with its archive/stock folder; the
// program's downloads go there from now on (short limits, the server's CA).
std::filesystem::path serveTestSimFolder(const HttpsServer& server);

// Downloads go to one of the server's other ports (closedPort, stallPort)
// from now on, trusting the server's CA; the downloads' base URL is returned.
std::string downloadFromPort(const HttpsServer& server, int port);

}  // namespace vorn::test
