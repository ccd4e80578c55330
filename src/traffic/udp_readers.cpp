#include "traffic/udp_readers.h"

#include <thread>

#include "core/atmosphere.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"

namespace vorn {
namespace {

// How often the wait for the readers' end looks at their flags.
constexpr std::chrono::milliseconds kEndPoll{10};

void lf_start(UdpReader& reader, uint16_t port) {
    reader.threadEnded.store(false);
    try {
        std::thread([&reader, port] { reader.run(port); }).detach();
    } catch (...) {
        reader.threadEnded.store(true);
        throw;
    }
}

void lf_checkAlive(UdpReader& reader, std::atomic<int>& light) {
    const uint32_t count = reader.datagramCount.load();
    if (count == reader.checkedCount.load()) {
        light.store(kReaderNoData);
        gf_invalidateArea(WindowArea::Panel);
        reader.lightSetByCheck.store(false);
    } else if (!reader.lightSetByCheck.load()) {
        reader.lightSetByCheck.store(true);
        light.store(kReaderDataArriving);
        gf_invalidateArea(WindowArea::Panel);
    }
    reader.checkedCount.store(count);
}

}  // namespace

TrafficReader trafficReader;
QnhReader qnhReader;
std::atomic<int> currentQnh{kStandardQnhHpa};

void gf_startQnhReader(uint16_t port) { lf_start(qnhReader, port); }
void gf_startTrafficReader(uint16_t port) { lf_start(trafficReader, port); }

void gf_checkReadersAlive() {
    if (!mainWindow.linkLight.load()) return;
    lf_checkAlive(qnhReader, mainWindow.qnhReaderLight);
    lf_checkAlive(trafficReader, mainWindow.trafficReaderLight);
}

void gf_collectCallsigns() { trafficReader.startCollecting(); }

void gf_stopReaders() {
    qnhReader.stop.store(true);
    trafficReader.stop.store(true);
}

void gf_waitForReadersToEnd() {
    while (!qnhReader.threadEnded.load() || !trafficReader.threadEnded.load()) std::this_thread::sleep_for(kEndPoll);
}

void gf_resetReadersForRestart() {
    for (UdpReader* reader : {static_cast<UdpReader*>(&qnhReader), static_cast<UdpReader*>(&trafficReader)}) {
        reader->stop.store(false);
        reader->lightSetByCheck.store(true);
    }
    qnhReader.datagramCount.store(0);
    qnhReader.checkedCount.store(0);
    qnhReader.lastQnh.store(kStandardQnhHpa);
    trafficReader.clearSeenCallsigns();
}

}  // namespace vorn
