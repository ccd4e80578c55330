/*
 * Turns each message the simulator sends into program state, on the SimClient thread.
 * lf_dispatchProc reads the header and hands each message kind to its own handler. The handlers
 * keep the user aircraft's title, model, wingspan, position, stand and zulu time, and follow the
 * simulation state. When a new flight, a flight load or a teleport shows up, they stop the run
 * with a restart delay. Aircraft the simulator adds wait in addedObjectIds until their first
 * in-range reply, where they are matched against pendingCreates by callsign and passed to the
 * worker as SimObjectEvent records. The file-scope state is owned by this thread and cleared by
 * gf_resetSimDispatch between runs.
 */
#include "simlink/sim_dispatch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "aircraft/size_category_name.h"
#include "aircraft/type_data.h"
#include "airports/nearest_stand.h"
#include "airports/reserved_stand.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/traffic_time.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/sim_text.h"
#include "simlink/simconnect/recv_messages.h"
#include "simlink/simconnect/simconnect.h"

namespace vorn {

// Read by lf_onOpen: a simulator name containing "v5" or "v6" passes when the install folder names
// that version or when this value equals it.
uint32_t simMajorVersion = 5;
// An id leaves at its first in-range reply or at its removal. Order is not kept, because the
// in-range handler removes an entry by moving the last one into its slot.
std::vector<uint32_t> addedObjectIds;
bool simQuitReceived = false;

namespace {

// A jump between two user fixes beyond this is a new flight.
constexpr double kTeleportNm = 10.0;
// A user aircraft this slow stands (knots).
constexpr double kStandingKnots = 2.0;
// Other aircraft above this are not near the ground (feet).
constexpr double kNearGroundFeet = 2500.0;
// The user aircraft's title is kept to this many characters.
constexpr size_t kTitleCharacters = 48;
// The frame rate is sampled every this many frames.
constexpr int kFrameSampleCount = 30;
// The restart delay a new flight writes (a new flight ends the program).
constexpr int32_t kNewFlightDelaySeconds = 30;
// Reply layouts: the user model string is cut to 32 bytes. The in-range record holds two f64 at 0
// and 8, a u64 on-ground flag at 16 and a 32-byte ATC id at 24, so it needs 24 + 32 = 56 bytes.
// The static record is two f64 (16 bytes), and the on-ground reply is one u64 (8 bytes).
constexpr size_t kModelArraySize = 32;
constexpr size_t kAtcIdOffset = 24;
constexpr size_t kAtcIdArraySize = 32;
constexpr size_t kAiInRangeSize = 56;
constexpr size_t kAiStaticSize = 16;
constexpr size_t kOnGroundSize = 8;

// SimClient thread only.
LatLon lastUserFix;
// The stand last shown on the panel. It is empty while airborne or when no stand is near, so the
// panel repaints only when this changes.
std::string lastUserStand;
// The last accepted title. lf_onUserAcModelChecked reads it to deduce the model when the model
// string gives no wingspan.
std::string userTitle;
// Frames since the last frame-rate sample; it counts up to kFrameSampleCount.
int frameCount = 0;

void lf_repaintPanel() { gf_invalidateArea(WindowArea::Panel); }

void lf_newFlightStop() { gf_requestStop(ExitReason::NewFlight, kNewFlightDelaySeconds); }

// Callers return as soon as this is false, before reading any field, so a short reply is logged
// once and dropped whole.
bool lf_dataHas(const RecvSimObjectData& d, size_t needed, const char* what) {
    if (d.data.size() >= needed) return true;
    gf_logMarked(fmt::format("SimConnect: {} data of {} bytes is too short (needs {}), dropped", what,
                             d.data.size(), needed));
    return false;
}

// ---- OPEN ---------------------------------------------------------------------------

bool lf_contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void lf_onOpen(const RecvOpen& open) {
    const std::string name = gf_simTextToUtf8(open.applicationName);
    // An empty name returns before the link is marked connected, so the panel light stays off.
    if (name.empty()) {
        gf_logLine("! Simulator name empty?");
        return;
    }
    simConnected.store(true);
    mainWindow.simLight.store(true);
    lf_repaintPanel();

    // Only letters, digits and whitespace of the name are kept. This stripped name is used for the
    // wrong-simulator test and for the text shown and logged.
    std::string kept;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::isspace(byte)) kept += c;
    }
    if (kept == "KittyHawk" || kept == "SunRise")
        throw UserErrorException(kUserErrorWrongSimulator, kept + ", (MSFS) not being P3D connects ... ?");

    const std::string simName = fmt::format("{} ({}.{}.{}.{})", kept, open.versionMajor, open.versionMinor,
                                            open.buildMajor, open.buildMinor);
    gf_logLine(fmt::format("{} connected", simName));
    mainWindow.simulatorText.set(simName);
    lf_repaintPanel();

    const std::string folder = SIM_INSTALL_PATH.value();
    // The name must carry the version, and the folder must name it too, unless simMajorVersion
    // already says it. Example: a name with "v5" and a folder without "v5"/"V5" still passes when
    // simMajorVersion is 5.
    const bool v5 = lf_contains(simName, "v5") &&
                    (lf_contains(folder, "v5") || lf_contains(folder, "V5") || simMajorVersion == 5);
    const bool v6 = lf_contains(simName, "v6") &&
                    (lf_contains(folder, "v6") || lf_contains(folder, "V6") || simMajorVersion == 6);
    if (!v5 && !v6) {
        // Before the throw, the install path setting is enabled, presumably so the user can
        // correct it.
        ALL_INSTALL_PATH.enable(true);
        throw UserErrorException(kUserErrorWrongSimulator,
                                 fmt::format("wrong P3D version '{}' connects ... ?)", simName));
    }
    // The status line is cleared only when the connection passed both checks.
    gf_clearStatusLine();
}

// ---- EXCEPTION ----------------------------------------------------------------------

void lf_onException(const RecvException& e) {
    switch (e.exception) {
        case 3:
            // Logged only once the user position is known and the run is not stopping; before the
            // first fix and during stopping it is silent.
            if (latestUserData.positionKnown() && !gf_isStopping())
                gf_logMarked("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
            break;
        case 5:
            // Ends the run with a user error that carries the index the simulator reported.
            throw UserErrorException(kUserErrorSimConnectVersion,
                                     fmt::format("SimConnect Version Mismatch, dwIndex: {}", e.index));
        case 11: gf_setStatusLine("SimConnect: too many objects (max 1000)", true); break;
        case 19: gf_logLine("SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE"); break;
        case 22: {
            // A creation the simulator refused is found by the send id that lf_createAcInSim
            // stored. The record is dropped, and the worker gets CreateFailed only when the record
            // has a non-zero key. An unmatched send id is ignored.
            const auto it = std::find_if(pendingCreates.begin(), pendingCreates.end(),
                                         [&](const PendingCreate& p) { return p.sendId == e.sendId; });
            if (it == pendingCreates.end()) break;
            const uint32_t key = it->key;
            pendingCreates.erase(it);
            if (key != 0) gf_pushSimObjectEvent({0, key, 0, SimObjectEventKind::CreateFailed, 0.0, 0.0});
            break;
        }
        case 23: gf_logMarked("SimConnect exception: load flight plan failed"); break;
        case 24: gf_logLine("SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE"); break;
        default: gf_logMarked(fmt::format("SIMCONNECT_EXCEPTION #{}", e.exception)); break;
    }
}

// ---- EVENT, EVENT_OBJECT_ADDREMOVE ----------------------------------------------------

void lf_onEvent(const RecvEvent& e) {
    switch (e.eventId) {
        case kEventSim: {
            // Only the value 1 counts as running; every other value stores false in both flags.
            const bool running = e.data == 1;
            simRunning.exchange(running);
            mainWindow.simRunning.store(running);
            lf_repaintPanel();
            break;
        }
        case kEventPositionChanged:
            gf_logMarked("User ac position changed");
            // A position change counts as a new flight: the run stops with a 30 s restart delay.
            lf_newFlightStop();
            break;
        case kEventFlightLoaded:
            gf_logLine("SimConnect: flight loaded event");
            // The stand is remembered before the stop, so the restarted run can reserve it.
            lf_rememberUserStand();
            lf_newFlightStop();
            break;
        default: break;
    }
}

void lf_onObjectAddRemove(const RecvEventObjectAddRemove& e) {
    // Only aircraft are followed; every other object type is ignored.
    if (e.objectType != kSimObjectTypeAircraft) return;
    const uint32_t id = e.event.data;
    if (e.event.eventId == kEventObjectAdded) {
        // Ids at or below the user's are not kept, so the user aircraft and lower ids never reach
        // the in-range matching.
        if (id > userObjectId.load()) addedObjectIds.push_back(id);
    } else if (e.event.eventId == kEventObjectRemoved) {
        // An object that went before it was ever in range is forgotten here.
        std::erase(addedObjectIds, id);
        // Removed goes to the worker for every removed aircraft, matched or not.
        gf_pushSimObjectEvent({id, 0, 0, SimObjectEventKind::Removed, 0.0, 0.0});
    }
}

// ---- SIMOBJECT_DATA -----------------------------------------------------------------

void lf_onUserAcTitle(const RecvSimObjectData& d) {
    // The whole reply is read as text, converted to UTF-8 and cut to 48 characters.
    const std::string title =
        gf_cutToCharacters(gf_simTextToUtf8(gf_recvFixedString(d.data, 0, d.data.size())), kTitleCharacters);
    if (title.empty()) {
        gf_logLine("! Title of your aircraft is empty?");
        return;
    }
    // An unchanged title neither repaints nor logs.
    if (title == userTitle) return;
    mainWindow.userTitle.set(title);
    lf_repaintPanel();
    userTitle = title;
    gf_logIndented("SimConnect: User aircraft title: " + title);
}

void lf_setWingspanKnown(bool known) {
    mainWindow.userModelKnown.store(known);
    lf_repaintPanel();
}

void lf_onUserAcModelChecked(std::string model) {
    // The throw leaves lf_onUserAcModel unchanged, because that function rethrows
    // UserErrorException as it is.
    if (model.empty())
        throw UserErrorException(kUserErrorNoAtcModel,
                                 "atc_model= in [General] section of your aircraft.cfg is empty or missing");
    gf_logIndented("model raw: " + model);
    std::string text = "SimConnect: User aircraft model: " + model;
    // Models with these names skip the lookup. They take the E190 wingspan and the Light category,
    // and count as known.
    if (lf_contains(model, "camerapod") || lf_contains(model, "Crew Vessel")) {
        lf_setWingspanKnown(true);
        userHalfWingspan.store(gf_getWingspan("E190"));
        userCategory.store(static_cast<uint32_t>(SizeCategory::Light));
        gf_logIndented(text);
        return;
    }
    const double largest = gf_largestHalfWingspan();
    // Only models of fewer than five characters are looked up, for example "B738". Longer ones
    // start as the largest span, and a span equal to the largest counts as not found.
    double span = model.size() < 5 ? gf_getWingspan(model) : largest;
    bool found = span != largest;
    // A title whose first 13 characters are a 9-character prefix plus "A319", "A320" or "A321"
    // replaces the model with that type. A zero span for the type falls back to the largest.
    if (!found && userTitle.size() >= 13) {
        const std::string_view start = std::string_view(userTitle).substr(0, 13);
        for (const char* type : {"A319", "A320", "A321"}) {
            if (start != std::string("Aerosoft ") + type) continue;
            model = type;
            text = "SimConnect: User aircraft model deduced from title: " + model;
            const double deduced = gf_getWingspan(model);
            span = deduced != 0.0 ? deduced : largest;
            found = deduced != 0.0;
        }
    }
    // No span at all (none for the model and no largest one) is an unknown
    // span, which the collision tests know as NaN.
    if (!(span > 0.0)) found = false;
    // NaN is stored for zero, negative or NaN spans, and such a span always counts as not found.
    userHalfWingspan.store(span > 0.0 ? span : std::nan(""));
    lf_setWingspanKnown(found);
    if (found) {
        // The half span is held in nautical miles and logged in metres.
        text += fmt::format(", half wing span: {:.1F} meter", span * kMetersPerNauticalMile);
    } else {
        gf_setStatusLine("User aircraft wing span unknown, max is taken instead, please report in my Forum!", true);
    }
    // The category comes from the model as it now stands, which may be the type deduced from the
    // title.
    const SizeCategory category = gf_getTypeCategory(model);
    userCategory.store(static_cast<uint32_t>(category));
    text += fmt::format(", category: {}", gf_sizeCategoryName(static_cast<int>(category)));
    gf_logIndented(text);
}

// The model is read from at most the first 32 bytes.
void lf_onUserAcModel(const RecvSimObjectData& d) {
    const size_t length = std::min(d.data.size(), kModelArraySize);
    std::string model = gf_simTextToUtf8(gf_recvFixedString(d.data, 0, length));
    try {
        lf_onUserAcModelChecked(std::move(model));
    } catch (const UserErrorException&) {
        throw;
    } catch (...) {
        throw UserErrorException(kUserErrorNoUserAircraft,
                                 "It looks like you have not selected an aircraft as user vehicle");
    }
}

// Days from 1970-01-01 to the first of January of a year (proleptic Gregorian).
int64_t lf_daysToNewYear(int64_t year) {
    using namespace std::chrono;
    // Example: 1970 gives 0, 1971 gives 365; years before 1970 give negative counts.
    return sys_days(std::chrono::year(static_cast<int>(year)) / January / 1).time_since_epoch().count();
}

void lf_onUserPosition(const RecvSimObjectData& d) {
    UserAircraftData data;
    if (!UserAircraftData::read(d.data, data)) {
        gf_logMarked(fmt::format("SimConnect: user aircraft data of {} bytes is too short, dropped", d.data.size()));
        return;
    }
    // A negative altitude is stored as 0.
    if (data.altitude < 0.0) data.altitude = 0.0;
    {
        // Locked because the worker reads latestUserData under the same mutex in
        // gf_requestUserAcPosition.
        std::lock_guard lock(simQueueMutex);
        latestUserData = data;
    }
    const LatLon fix{data.latitude, data.longitude};
    // The teleport test needs an earlier known fix. The first fix of a run never counts, and any
    // jump over 10 nm between replies stops the run.
    if (gf_positionKnown(lastUserFix.lat, lastUserFix.lon) && gf_distanceNm(lastUserFix, fix) > kTeleportNm) {
        gf_logLine("Teleport");
        lf_newFlightStop();
    }
    lastUserFix = fix;

    // Only the user aircraft on the ground stands at a stand.
    const std::string stand = userOnGround.load() ? gf_nearestStand(fix.lat, fix.lon) : std::string();
    if (stand != lastUserStand) {
        mainWindow.userStandText.set(stand);
        lf_repaintPanel();
    }
    lastUserStand = stand;

    // Years the calendar cannot hold leave the zulu time alone.
    constexpr int64_t kFirstYear = 1, kLastYear = 9999, kLastDay = 366, kDaySeconds = 86400;
    // Set only in the professional edition and only with a valid calendar. Example: year 1970, day
    // 2, time 3600 gives (0 + 2 − 1) × 86400 + 3600 = 90000 seconds since 1970.
    if (professionalEdition.load() && data.zuluYear >= kFirstYear && data.zuluYear <= kLastYear &&
        data.zuluDayOfYear >= 1 && data.zuluDayOfYear <= kLastDay && data.zuluTime >= 0 &&
        data.zuluTime <= kDaySeconds) {
        simZuluTime.exchange((lf_daysToNewYear(data.zuluYear) + data.zuluDayOfYear - 1) * kDaySeconds +
                             data.zuluTime);
    }
    // The user's id comes from the position reply. It is the bound the add/remove, in-range,
    // position and removal code compares against.
    userObjectId.store(d.objectId);
}

void lf_onSimObjectData(const RecvSimObjectData& d) {
    switch (d.requestId) {
        case kReqAiStatic:
            // Static data goes to the worker with both f64 values at offsets 0 and 8 as its two
            // doubles.
            if (!lf_dataHas(d, kAiStaticSize, "AI static")) return;
            gf_pushSimObjectEvent(
                {d.objectId, 0, 0, SimObjectEventKind::StaticData, gf_recvF64(d.data, 0), gf_recvF64(d.data, 8)});
            break;
        case kReqUserTitle: lf_onUserAcTitle(d); break;
        case kReqUserModel: lf_onUserAcModel(d); break;
        case kReqUserOnGround: {
            if (!lf_dataHas(d, kOnGroundSize, "user on ground")) return;
            // The on-ground value is ignored until the user position is known. The tick flag is
            // set on every reply regardless.
            if (latestUserData.positionKnown()) {
                userOnGround.store(gf_recvU64(d.data, 0) != 0);
                userDataValid.store(true);
            }
            oneSecondTick.exchange(true);
            break;
        }
        case kReqUserPosition: lf_onUserPosition(d); break;
        default: break;
    }
}

void lf_onSimObjectDataByType(const RecvSimObjectData& d) {
    if (d.requestId != kReqAiInRange) return;
    // Replies for the user's id or lower are dropped before their length is checked.
    if (d.objectId <= userObjectId.load()) return;
    if (!lf_dataHas(d, kAiInRangeSize, "aircraft in range")) return;
    const double altAboveGround = gf_recvF64(d.data, 0);
    const double groundAltitude = gf_recvF64(d.data, 8);
    const uint64_t onGround = gf_recvU64(d.data, 16);
    const std::string atcId = gf_simTextToUtf8(gf_recvFixedString(d.data, kAtcIdOffset, kAtcIdArraySize));

    const auto added = std::find(addedObjectIds.begin(), addedObjectIds.end(), d.objectId);
    if (added == addedObjectIds.end()) {
        // An aircraft not added by an ObjectAdded event is reported only when it is at most 2500
        // ft above ground and has an ATC id that does not end in '*'. Its on-ground flag travels
        // as the event's key, with ground altitude and height above ground as the doubles.
        if (altAboveGround <= kNearGroundFeet && !atcId.empty() && atcId.back() != '*') {
            gf_pushSimObjectEvent({d.objectId, static_cast<uint32_t>(onGround), 0,
                                   SimObjectEventKind::OtherNearGround, groundAltitude, altAboveGround});
        }
        return;
    }
    *added = addedObjectIds.back();
    addedObjectIds.pop_back();

    uint32_t key = 0;
    // An empty ATC id never matches a pending creation. A match takes the record's key and removes
    // the record by swap-and-pop.
    if (!atcId.empty()) {
        const auto pending = std::find_if(pendingCreates.begin(), pendingCreates.end(),
                                          [&](const PendingCreate& p) { return p.callsign == atcId; });
        if (pending != pendingCreates.end()) {
            key = pending->key;
            *pending = std::move(pendingCreates.back());
            pendingCreates.pop_back();
        }
    }
    // An aircraft no pending creation explains is only logged: it is neither released nor frozen,
    // and the worker is not told.
    if (key == 0) {
        gf_logLine(fmt::format(
            "just spawned, but not by {}, oid: {}, callsign '{}', altaboveGnd:{:.0f} ft, onground:{}, gnd_alt:{:.0f} ft",
            kProgramId, d.objectId, atcId, altAboveGround, onGround, groundAltitude));
        return;
    }
    // Sent by this thread without the queue's lock, which the worker may be waiting for.
    SimConnect_AIReleaseControl(simConnectHandle.load(), d.objectId, kReqAiReleaseControl);
    {
        std::lock_guard lock(simQueueMutex);
        // Each freeze event is queued with value 1, in this order, and goes out on a later frame
        // through lf_onFrame.
        for (const uint32_t freeze : {kClientFreezeLatLonSet, kClientFreezeAltitudeSet, kClientFreezeAttitudeSet})
            clientEventQueue.push_back({d.objectId, freeze, 1});
    }
    // Keys 1..10000 are static parked aircraft; higher keys are live traffic and carry the height
    // above ground.
    if (key <= kLastStaticKey) {
        gf_pushSimObjectEvent({d.objectId, key, 0, SimObjectEventKind::OwnStaticAppeared, 0.0, 0.0});
    } else {
        gf_pushSimObjectEvent({d.objectId, key, 0, SimObjectEventKind::OwnLiveAppeared, 0.0, altAboveGround});
    }
}

void lf_onFrameMessage(const RecvEventFrame& frame) {
    lf_onFrame();
    // The frame handler runs every frame, and the frame rate is stored on every 30th.
    if (++frameCount >= kFrameSampleCount) {
        frameCount = 0;
        simFrameRate.exchange(frame.frameRate);
    }
}

}  // namespace

void lf_rememberUserStand() {
    // The stand is remembered only with valid user data, at or below 2 knots, on the ground and
    // with a stand found. Any other case leaves the reserved stand as it was.
    if (!userDataValid.load()) return;
    const UserAircraftData data = latestUserData;  // written on this thread only
    if (data.groundSpeed > kStandingKnots) return;
    if (!userOnGround.load()) return;
    const std::string stand = gf_nearestStand(data.latitude, data.longitude);
    if (stand.empty()) return;
    gf_rememberUserStand(stand);
}

void lf_dispatchProc(const std::byte* message, uint32_t size, void*) {
    if (message == nullptr) return;
    const RecvBytes bytes(message, size);
    const auto header = gf_readRecvHeader(bytes);
    // A message too short for its header is dropped. Each handler below runs only if its own
    // reader accepts the bytes.
    if (!header) return;
    switch (static_cast<SimRecvId>(header->id)) {
        case SimRecvId::Exception:
            if (const auto e = gf_readRecvException(bytes)) lf_onException(*e);
            break;
        case SimRecvId::Open:
            if (const auto open = gf_readRecvOpen(bytes)) lf_onOpen(*open);
            break;
        case SimRecvId::Quit:
            // Quit only sets the flags; the SimClient thread ends the run when it sees
            // simQuitReceived.
            simRunning.exchange(false);
            simQuitReceived = true;
            break;
        case SimRecvId::Event:
            if (const auto e = gf_readRecvEvent(bytes)) lf_onEvent(*e);
            break;
        case SimRecvId::EventObjectAddRemove:
            if (const auto e = gf_readRecvEventObjectAddRemove(bytes)) lf_onObjectAddRemove(*e);
            break;
        case SimRecvId::EventFilename:
            // The file event is read as a plain event only to check its length. Its content is not
            // used.
            if (!gf_readRecvEvent(bytes)) break;
            gf_logMarked("SimConnect: New file event");
            lf_rememberUserStand();
            lf_newFlightStop();
            break;
        case SimRecvId::EventFrame:
            if (const auto frame = gf_readRecvEventFrame(bytes)) lf_onFrameMessage(*frame);
            break;
        case SimRecvId::SimObjectData:
            if (const auto d = gf_readRecvSimObjectData(bytes)) lf_onSimObjectData(*d);
            break;
        case SimRecvId::SimObjectDataByType:
            if (const auto d = gf_readRecvSimObjectData(bytes)) lf_onSimObjectDataByType(*d);
            break;
        case SimRecvId::AssignedObjectId:
        // These kinds are accepted without action; any other unknown id is logged.
        case SimRecvId::ClientData: break;
        default: gf_logLine(fmt::format("! Unknown Dispatch dwID {}", header->id)); break;
    }
}

// Clears every piece of SimClient-thread state kept here, so the next run starts with no fix, no
// stand and no title, and its first title is logged again.
void gf_resetSimDispatch() {
    addedObjectIds.clear();
    simQuitReceived = false;
    lastUserFix = {};
    lastUserStand.clear();
    userTitle.clear();
    frameCount = 0;
}

}  // namespace vorn
