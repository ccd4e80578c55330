// The QNH Reader's side of a datagram: a small JSON object whose member
// "QNH" is hPa, or hundredths of an inch of mercury above 1080.
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/atmosphere.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "traffic/udp_reader.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

constexpr int64_t kLowestQnh = 930;
constexpr int64_t kHighestQnh = 1080;
constexpr double kHpaPerHundredthInHg = 0.33865307;

QnhVerdict lf_line(QnhVerdict::Log kind, std::string text) { return {std::nullopt, kind, std::move(text)}; }

QnhVerdict lf_strange(int64_t value, std::string_view datagram) {
    return lf_line(QnhVerdict::Log::Line, fmt::format("? Strange QNH {} found in {}", value, datagram));
}

}  // namespace

QnhVerdict gf_decodeQnh(std::string_view datagram) {
    using Log = QnhVerdict::Log;
    try {
        const auto document = nlohmann::json::parse(datagram);
        nlohmann::json member;
        if (document.is_object() && document.contains("QNH")) member = document.at("QNH");
        const auto noQnh = [&] { return lf_line(Log::Line, fmt::format("no QNH {}", datagram)); };

        int64_t value = 0;
        if (member.is_number_unsigned()) {
            const uint64_t v = member.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return lf_line(Log::Line, fmt::format("? Strange QNH {} found in {}", v, datagram));
            value = static_cast<int64_t>(v);
        } else if (member.is_number_integer()) {
            value = member.get<int64_t>();
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                return lf_strange(value, datagram);
        } else if (member.is_number_float()) {
            const double rounded = std::round(member.get<double>());
            if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
                throw std::runtime_error("narrowing error");
            value = static_cast<int64_t>(rounded);
        } else if (member.is_string()) {
            const auto& text = member.get_ref<const std::string&>();
            int parsed = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
            if (error != std::errc{})
                return lf_line(Log::Marked, fmt::format("QNH string parse error: {} in {}", text, datagram));
            value = parsed;
        } else {
            return noQnh();
        }
        if (value > kHighestQnh) value = std::llround(static_cast<double>(value) * kHpaPerHundredthInHg);
        if (value < kLowestQnh || value > kHighestQnh) return lf_strange(value, datagram);
        return {static_cast<int>(value), Log::None, {}};
    } catch (const std::exception& e) {
        return lf_line(Log::Line, fmt::format("Exception {}, in {}", e.what(), datagram));
    }
}

void QnhReader::onDatagram(std::string_view datagram) {
    const QnhVerdict verdict = gf_decodeQnh(datagram);
    if (verdict.log == QnhVerdict::Log::Line) gf_logLine(verdict.text);
    if (verdict.log == QnhVerdict::Log::Marked) gf_logMarked(verdict.text);
    if (!verdict.qnh) return;
    const int qnh = *verdict.qnh;
    // The standard pressure is published every time it arrives.
    if (qnh == lastQnh.load() && qnh != kStandardQnhHpa) return;
    lastQnh.store(qnh);
    currentQnh.store(qnh);
    mainWindow.qnh.store(qnh);
    int noData = kReaderNoData;
    mainWindow.qnhReaderLight.compare_exchange_strong(noData, kReaderDataArriving);
    gf_invalidateArea(WindowArea::Panel);
}

void QnhReader::onConnected() {
    mainWindow.qnhReaderLight.store(kReaderDataArriving);
    gf_invalidateArea(WindowArea::Panel);
}

void QnhReader::onStopped() { gf_logLine("QNH Reader has stopped"); }

}  // namespace vorn
