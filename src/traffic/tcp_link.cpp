#include "traffic/tcp_link.h"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "traffic/link_sockets.h"
#include "traffic/live_traffic.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

namespace vorn {

std::atomic<bool> linkConnected{false};

namespace {

using std::chrono::milliseconds;
using Outcome = LinkSockets::Outcome;

// The longest a wait of the link goes without looking at the stop flags.
constexpr milliseconds kStopCheckStep{250};
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kAttitudeFactor = 100000.0;  // pitch and bank in radians
constexpr double kThousandths = 1000.0;       // altitude and ground speed
constexpr int kProfessionalLevel = 2;

LinkSockets* testSockets = nullptr;

LinkSockets& lf_sockets() { return testSockets ? *testSockets : gf_programLinkSockets(); }

void lf_setLinkLight(bool on) {
    mainWindow.linkLight.store(on);
    gf_invalidateArea(WindowArea::Panel);
}

// The traffic side starts afresh for a new client.
void lf_resetTrafficSide() {
    gf_resetReadersForRestart();
    trafficTime.store(0.0);
}

bool sendDataPacket(std::string_view text) {
    const std::optional<std::string> error = lf_sockets().send(text);
    if (!error) return true;
    gf_logUnlessStopping(fmt::format("sendDataPacket to RealTraffic failed: {}", *error));
    linkConnected.exchange(false);
    lf_sockets().closeClient();
    gf_logLine("RealTraffic client socket closed");
    return false;
}

// One accept of at most `wait`: Done when a client has just been accepted.
Outcome lf_acceptClient(milliseconds wait) {
    const LinkSockets::AcceptResult result = lf_sockets().accept(wait);
    if (result.outcome == Outcome::Done) {
        linkConnected.exchange(true);
    } else if (result.noDelayFailed) {
        gf_logUnlessStopping(
            fmt::format("waitForClient interrupted: {}",
                        fmt::format("{} setsockopt failed with error {}", gf_timeOfDayNow(), result.error)));
    }
    return result.outcome;
}

// Waits for a client, looking at the stop flags between short waits; true
// when one has just been accepted.
bool waitForClient() {
    if (linkConnected.load()) return false;
    while (!gf_isStopping()) {
        const Outcome outcome = lf_acceptClient(kStopCheckStep);
        if (outcome == Outcome::TimedOut) continue;
        return outcome == Outcome::Done;
    }
    return false;
}

// The client is gone: the user is told, the live aircraft leave the
// simulator and the traffic side waits for a new client.
void lf_linkLost() {
    lf_setLinkLight(false);
    if (!windowClosed.load()) gf_removeLiveAircraftForLostLink();
    lf_resetTrafficSide();
    gf_setStatusLine(fmt::format("{} RealTraffic gone? Wait for RealTraffic to re-connect ...", gf_timeOfDayNow()),
                     true);
}

// Whether more bytes can still change what the reply is: false once the text
// is a complete JSON value or has an error before its end. A number beyond a
// double's range (out_of_range) stays beyond it however the text goes on.
bool lf_replyIncomplete(const std::string& text) {
    try {
        [[maybe_unused]] const nlohmann::json value = nlohmann::json::parse(text);
        return false;
    } catch (const nlohmann::json::parse_error& e) {
        return e.byte > text.size();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void lf_noVersionReceived() {
    gf_setStatusLine("No RealTraffic version received?", true);
    professionalEdition.store(false);
}

}  // namespace

std::string gf_qs121Line(const UserAircraftData& user) {
    return fmt::format("Qs121={:.0f};{:.0f};{:.6f};{:.0f};{};{:.6f};{:.6f}\r\n", user.pitch * kAttitudeFactor,
                       user.bank * kAttitudeFactor, user.heading, user.altitude * kThousandths,
                       user.groundSpeed * kThousandths, user.latitude * kRadiansPerDegree,
                       user.longitude * kRadiansPerDegree);
}

std::string gf_qs123Line(int64_t unixSeconds) { return fmt::format("Qs123={}\r\n", unixSeconds * 1000); }

std::string lf_receiveVersionReply(milliseconds timeout) {
    std::string reply;
    std::array<char, kLinkReceiveBufferSize> buffer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!gf_isStopping()) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        const LinkSockets::ReceiveResult result =
            lf_sockets().receive(std::span(buffer.data(), buffer.size() - reply.size()), std::min(left, kStopCheckStep));
        switch (result.outcome) {
        case Outcome::TimedOut:
            continue;
        case Outcome::Closed:
            return reply;
        case Outcome::Failed:
            gf_logUnlessStopping(fmt::format("receive: {}", result.error));
            return {};
        case Outcome::Done:
            reply.append(buffer.data(), result.count);
            if (reply.size() >= kLinkReceiveBufferSize) {
                gf_logUnlessStopping(fmt::format("receive: buffer overrun: {}", reply.size()));
                return {};
            }
            if (!lf_replyIncomplete(reply)) return reply;
            continue;
        }
    }
    return {};
}

void lf_parseRealTrafficVersion(std::string_view reply) {
    if (reply.empty()) {
        lf_noVersionReceived();
        return;
    }
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(reply);
    } catch (const nlohmann::json::exception& e) {
        // Another program on the port must not end the user's session: any
        // error of the reply (syntax, a number beyond a double's range) makes
        // it a bad reply.
        gf_logMarked(fmt::format("RealTraffic version reply: {}", e.what()));
        lf_noVersionReceived();
        return;
    }
    if (!value.is_object()) {
        professionalEdition.store(false);
        mainWindow.liveTrafficVersionText.clear();
        gf_invalidateArea(WindowArea::Panel);
        return;
    }
    const auto level = value.find("level");
    const bool professional = level != value.end() && level->is_number() && level->get<double>() == kProfessionalLevel;
    const auto version = value.find("version");
    const std::string versionText = version != value.end() && version->is_string() ? version->get<std::string>() : "";
    professionalEdition.store(professional);
    mainWindow.liveTrafficVersionText.set(
        fmt::format("RT{} edition: {}", professional ? " prof" : " stnd", versionText));
    gf_invalidateArea(WindowArea::Panel);
}

void gf_createListenSocket(std::string_view port) {
    linkConnected.store(false);
    lf_sockets().listen(port);
}

void gf_waitForRealTraffic() {
    if (!realTrafficDetected.load()) return;
    gf_setStatusLine(fmt::format("Waiting for RealTraffic to connect to |{} ...", kProgramId), true);
    gf_logLine("");
    lf_resetTrafficSide();
    if (waitForClient()) {
        sendDataPacket(kVersionRequestLine);
        lf_parseRealTrafficVersion(lf_receiveVersionReply());
        lf_setLinkLight(true);
        scanNowAllowed.exchange(false);
        gf_logLine("RealTraffic connected");
    }
    gf_clearStatusLine();
}

void gf_sendQs123(int64_t unixSeconds) {
    if (!linkConnected.load() || unixSeconds < 1) return;
    // A client lost here is handled as when a position line finds it gone.
    if (!sendDataPacket(gf_qs123Line(unixSeconds))) lf_linkLost();
}

void gf_sendOwnPosition() {
    if (!realTrafficDetected.load()) return;
    if (!userAircraft.positionKnown()) return;
    if (!linkConnected.load()) {
        if (exitReason.load() != ExitReason::NotYetSet) return;
        // A look at the listen socket without waiting: the main loop goes on
        // (the aircraft of the lost client leave the simulator meanwhile) and
        // looks again on the next report, a second later.
        if (lf_acceptClient(milliseconds{0}) == Outcome::Done) {
            lf_setLinkLight(true);
            gf_setStatusLine(fmt::format("{} RealTraffic re-connected", gf_timeOfDayNow()), true);
            gf_clearStatusLine();
        }
        return;
    }
    if (!sendDataPacket(gf_qs121Line(userAircraft))) lf_linkLost();
}

bool gf_awaitingLiveTrafficClient() {
    return realTrafficDetected.load() && !linkConnected.load() && lf_sockets().listening();
}

void gf_closeLiveTrafficLink() {
    if (linkConnected.load()) sendDataPacket(kExitLine);
    lf_sockets().closeAll();
    linkConnected.store(false);
}

void gf_setLinkSocketsForTest(LinkSockets* sockets) { testSockets = sockets; }

}  // namespace vorn
