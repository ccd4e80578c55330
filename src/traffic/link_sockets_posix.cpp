#include "traffic/link_sockets.h"

namespace vorn {
namespace {

// The native build has no TCP link: nothing listens, accepts or sends.
class NoLinkSockets final : public LinkSockets {
public:
    void listen(std::string_view) override {}
    bool listening() const override { return false; }
    AcceptResult accept(std::chrono::milliseconds) override { return {Outcome::Failed, "no TCP link", false}; }
    std::optional<std::string> send(std::string_view) override { return "no TCP link"; }
    ReceiveResult receive(std::span<char>, std::chrono::milliseconds) override {
        return {Outcome::Failed, 0, "no TCP link"};
    }
    void closeClient() override {}
    void closeAll() override {}
};

}  // namespace

LinkSockets& gf_programLinkSockets() {
    static NoLinkSockets sockets;
    return sockets;
}

}  // namespace vorn
