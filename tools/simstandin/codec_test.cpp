#include "codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "client_state.h"
#include "sim_vars.h"

namespace standin {
namespace {

// A client packet built by hand: header, then fields put at their offsets.
class PacketBytes {
public:
    // The buffer starts zero-filled. The first word is the total length, which the decoder
    // compares with the real length (the "size field" case breaks this). Function ids go on the
    // wire with 0xF0000000 added, so 0x17 is written as 0xF0000017.
    PacketBytes(size_t size, uint32_t functionId, uint32_t sendId) : bytes_(size) {
        u32(0, static_cast<uint32_t>(size));
        // This is the protocol word the decoder accepts; the badProtocol case below writes 34 here
        // and is refused.
        u32(4, 35);
        u32(8, 0xF0000000u + functionId);
        u32(12, sendId);
    }
    // Writes lowest byte first. vector::at throws std::out_of_range for an offset past the end, so
    // a mistyped offset fails the test instead of writing past the buffer.
    PacketBytes& u32(size_t offset, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::byte>(v >> (8 * i));
        return *this;
    }
    // Writes the double's bit pattern as two little-endian words, low word first, which is the
    // order f64At reads back.
    PacketBytes& f64(size_t offset, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(offset, static_cast<uint32_t>(bits));
        return u32(offset + 4, static_cast<uint32_t>(bits >> 32));
    }
    // Copies the characters without a terminator. A shorter string ends in the zeroes already in
    // the buffer, but one that fills its whole field, as in the "unterminated" case, has no NUL.
    PacketBytes& text(size_t offset, const std::string& s) {
        std::memcpy(bytes_.data() + offset, s.data(), s.size());
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

uint32_t at(const Bytes& b, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.at(offset + i)) << (8 * i);
    return v;
}

TEST(StandinCodec, DecodesOpen) {
    // The Open packet is 296 bytes: application name at 16, alias word at 276, major and minor
    // version at 280 and 284.
    PacketBytes p(296, 0x01, 1);
    p.text(16, "Corvane_P3D").u32(276, 0x50334400u).u32(280, 5).u32(284, 3);
    const auto result = decodeClientPacket(p.bytes());
    ASSERT_TRUE(result.packet) << result.error;
    EXPECT_EQ(result.packet->function, "Open");
    EXPECT_EQ(result.packet->sendId, 1u);
    EXPECT_EQ(result.packet->text("applicationName"), "Corvane_P3D");
    // The alias is expected as hex text of its four bytes in wire order: 0x50334400 written
    // little-endian is 00 44 33 50, which reads "00443350".
    EXPECT_EQ(result.packet->text("alias"), "00443350");
    EXPECT_EQ(result.packet->u32("versionMajor"), 5u);
    EXPECT_EQ(result.packet->u32("versionMinor"), 3u);
}

TEST(StandinCodec, DecodesCreateAndFlightPlan) {
    // The creation packet is 344 bytes: title at 16, tail number at 272, latitude and longitude
    // doubles at 284 and 292, and the request id at 340.
    PacketBytes create(344, 0x29, 7);
    create.text(16, "Airbus A320").text(272, "EZY12AB").f64(284, 51.5).f64(292, -0.25).f64(324, 90.0);
    create.u32(332, 1).u32(336, 12).u32(340, 104);
    auto r = decodeClientPacket(create.bytes());
    ASSERT_TRUE(r.packet) << r.error;
    EXPECT_EQ(r.packet->text("containerTitle"), "Airbus A320");
    EXPECT_EQ(r.packet->text("tailNumber"), "EZY12AB");
    EXPECT_EQ(r.packet->fields["latitude"].get<double>(), 51.5);
    EXPECT_EQ(r.packet->fields["longitude"].get<double>(), -0.25);
    EXPECT_EQ(r.packet->u32("requestId"), 104u);

    // The flight-plan packet is 284 bytes: object id at 16, the path from 20, and the request id
    // at 280.
    PacketBytes plan(284, 0x2D, 8);
    plan.u32(16, 4242).text(20, "C:\\x\\4242.pln").u32(280, 110);
    r = decodeClientPacket(plan.bytes());
    ASSERT_TRUE(r.packet) << r.error;
    EXPECT_EQ(r.packet->text("flightPlanPath"), "C:\\x\\4242.pln");
    EXPECT_EQ(r.packet->u32("requestId"), 110u);
}

TEST(StandinCodec, DecodesSetDataOfEitherCount) {
    // For SetData, offset 28 holds the count and 32 the unit size, and the data starts at 36, so
    // this 100-byte packet carries 64 data bytes.
    PacketBytes one(100, 0x10, 3);
    one.u32(16, 402).u32(20, 77).u32(28, 0).u32(32, 64);
    auto r = decodeClientPacket(one.bytes());
    ASSERT_TRUE(r.packet) << r.error;
    // 64 bytes come back as a 128-character "data" text.
    EXPECT_EQ(r.packet->text("data").size(), 128u);

    // The length and unit size are unchanged, but a count of 2 makes the decoder refuse the
    // packet.
    PacketBytes wrong(100, 0x10, 3);
    wrong.u32(28, 2).u32(32, 64);
    EXPECT_FALSE(decodeClientPacket(wrong.bytes()).packet);
}

TEST(StandinCodec, RejectsMalformedPackets) {
    // Each case must both fail to decode and give a non-empty reason in error.
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // 256 'x' characters fill the name field from 20 up to the end of the 276-byte packet, so no
    // NUL ends it.
    PacketBytes unterminated(276, 0x17, 1);
    unterminated.text(20, std::string(256, 'x'));
    PacketBytes badProtocol(24, 0x2C, 1);
    badProtocol.u32(4, 34);
    // The size word says 28 while the packet is 24 bytes long.
    PacketBytes badSize(24, 0x2C, 1);
    badSize.u32(0, 28);
    PacketBytes unknown(24, 0x55, 1);
    // Here the size word and the length agree at 28, but function 0x2C is 24 bytes everywhere else
    // in this file, so the length is wrong for the function itself.
    PacketBytes wrongLength(28, 0x2C, 1);
    const std::vector<Case> cases = {
        {"short", Bytes(12)},
        {"unterminated", unterminated.bytes()},
        {"protocol", badProtocol.bytes()},
        {"size field", badSize.bytes()},
        {"unknown function", unknown.bytes()},
        {"wrong length", wrongLength.bytes()},
    };
    for (const auto& c : cases) {
        const auto r = decodeClientPacket(c.bytes);
        EXPECT_FALSE(r.packet) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

TEST(StandinCodec, PacketLengthsInAStream) {
    PacketBytes a(24, 0x2C, 1);
    Bytes stream = a.bytes();
    // Both 3 bytes (less than a size word) and 20 bytes (a full header, but short of the 24 the
    // size word promises) give 0, meaning more bytes are needed.
    EXPECT_EQ(completePacketLength(std::span(stream).first(3), 1000), 0u);
    EXPECT_EQ(completePacketLength(std::span(stream).first(20), 1000), 0u);
    EXPECT_EQ(completePacketLength(stream, 1000), 24u);
    // This is a size word of 2, smaller than the 16-byte header, so no stream could ever complete
    // it and the result is empty rather than 0.
    Bytes bad = *fromHex("0200000000000000");
    EXPECT_FALSE(completePacketLength(bad, 1000));
    // A complete 24-byte packet is also refused when maxPacket is 20, so the limit is checked
    // against the size word.
    EXPECT_FALSE(completePacketLength(stream, 20));
}

TEST(StandinCodec, EncodesServerMessages) {
    SimIdentity sim;
    sim.name = "Lockheed Martin Prepar3D v5";
    sim.versionMajor = 5;
    sim.versionMinor = 3;
    sim.buildMajor = 17;
    sim.buildMinor = 28160;
    const Bytes open = encodeOpen(sim);
    // The Open reply is 308 bytes: size at 0, id 2 at 8, NUL-terminated name from 12, then version
    // and build words at 268, 272, 276 and 280.
    ASSERT_EQ(open.size(), 308u);
    EXPECT_EQ(at(open, 0), 308u);
    EXPECT_EQ(at(open, 8), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.data() + 12)), sim.name);
    EXPECT_EQ(at(open, 268), 5u);
    EXPECT_EQ(at(open, 272), 3u);
    EXPECT_EQ(at(open, 276), 17u);
    EXPECT_EQ(at(open, 280), 28160u);

    // The Exception reply is 24 bytes, with the exception at 12, the offending send id at 16 and
    // the index at 20, in argument order.
    const Bytes exception = encodeException(31, 9, 2);
    ASSERT_EQ(exception.size(), 24u);
    EXPECT_EQ(at(exception, 8), 1u);
    EXPECT_EQ(at(exception, 12), 31u);
    EXPECT_EQ(at(exception, 16), 9u);
    EXPECT_EQ(at(exception, 20), 2u);

    // Quit is the 12-byte header alone.
    const Bytes quit = encodeQuit();
    ASSERT_EQ(quit.size(), 12u);
    EXPECT_EQ(at(quit, 8), 3u);

    // For Event, the event id is at 16 and the data at 20.
    const Bytes event = encodeEvent(0, 201, 1);
    EXPECT_EQ(at(event, 8), 4u);
    EXPECT_EQ(at(event, 16), 201u);
    EXPECT_EQ(at(event, 20), 1u);
}

TEST(StandinState, KeepsRegistrationsAndAnswersOpen) {
    ClientState state;
    OpenPolicy policy;
    // Each packet here is expected to decode. The lambda takes the packet without reporting the
    // decoder's reason, as packet() below does.
    auto decode = [](const PacketBytes& p) { return *decodeClientPacket(p.bytes()).packet; };

    PacketBytes open(296, 0x01, 1);
    open.text(16, "Corvane_P3D");
    // Open has to be handled first: the later registrations in the same state depend on opened
    // being set.
    auto replies = handlePacket(state, decode(open), policy);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(at(replies[0], 8), 2u);
    EXPECT_TRUE(state.opened);

    PacketBytes subscribe(276, 0x17, 2);
    subscribe.u32(16, 201).text(20, "Sim");
    PacketBytes map(276, 0x04, 3);
    map.u32(16, 220).text(20, "GEAR_SET");
    PacketBytes add(28, 0x07, 4);
    add.u32(16, 301).u32(20, 220).u32(24, 1);
    PacketBytes priority(24, 0x09, 5);
    priority.u32(16, 301).u32(20, 1);
    PacketBytes datum(544, 0x0C, 6);
    datum.u32(16, 409).text(20, "SIM ON GROUND").text(276, "Bool").u32(532, 2).u32(540, 0xFFFFFFFFu);
    // Subscribing to "Sim" is the only registration here that answers at once, with the current
    // sim state. Mapping, group add, priority and datum give no reply when accepted.
    EXPECT_EQ(handlePacket(state, decode(subscribe), policy).size(), 1u);  // the "Sim" state at once
    for (const auto* p : {&map, &add, &priority, &datum}) {
        EXPECT_TRUE(handlePacket(state, decode(*p), policy).empty());
    }
    EXPECT_EQ(state.subscriptions.at(201), "Sim");
    EXPECT_EQ(state.eventMappings.at(220), "GEAR_SET");
    ASSERT_EQ(state.notificationGroups.at(301).members.size(), 1u);
    EXPECT_EQ(state.notificationGroups.at(301).priority, 1u);
    ASSERT_EQ(state.dataDefinitions.at(409).size(), 1u);
    EXPECT_EQ(state.dataDefinitions.at(409)[0].units, "Bool");

    // With refuseWithException set, Open answers with an Exception carrying that number and Open's
    // send id 1, and leaves a fresh state unopened.
    policy.refuseWithException = 99;
    ClientState refused;
    replies = handlePacket(refused, decode(open), policy);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(at(replies[0], 8), 1u);
    EXPECT_EQ(at(replies[0], 12), 99u);
    EXPECT_EQ(at(replies[0], 16), 1u);
    EXPECT_FALSE(refused.opened);
}


// ---- the world a client sees --------------------------------------------------------

ClientPacket packet(const PacketBytes& p) {
    // Unlike the decode lambda above, a decode failure is recorded as a test failure together with
    // the decoder's reason.
    auto result = decodeClientPacket(p.bytes());
    EXPECT_TRUE(result.packet) << result.error;
    return *result.packet;
}

ClientPacket subscribe(uint32_t eventId, const std::string& name, uint32_t sendId) {
    // The subscription packet is 276 bytes: event id at 16, event name from 20.
    PacketBytes p(276, 0x17, sendId);
    p.u32(16, eventId).text(20, name);
    return packet(p);
}

// A client state after an accepted OPEN.
ClientState opened() {
    ClientState state;
    PacketBytes open(296, 0x01, 1);
    open.text(16, "Corvane_P3D");
    // The empty policy accepts Open.
    handlePacket(state, packet(open), {});
    EXPECT_TRUE(state.opened);
    return state;
}

// AddToDataDefinition; the replies (none when the datum was accepted).
std::vector<Bytes> addDatum(ClientState& state, uint32_t definition, const std::string& name,
                            const std::string& units, uint32_t type, uint32_t sendId = 9) {
    // The AddToDataDefinition packet is 544 bytes: definition at 16, datum name from 20, units
    // from 276, data type at 532, and the word at 540 set to all ones.
    PacketBytes p(544, 0x0C, sendId);
    p.u32(16, definition).text(20, name).text(276, units).u32(532, type).u32(540, 0xFFFFFFFFu);
    return handlePacket(state, packet(p), {});
}

// The definition of the aircraft in range as the program registers it.
void addInRangeDefinition(ClientState& state) {
    // atcIds reads "ATC ID" at 40 + 24, so the three data before it take 8 bytes each, including
    // the type-2 "SIM ON GROUND".
    addDatum(state, 404, "Plane Alt Above Ground", "feet", 4);
    addDatum(state, 404, "Ground Altitude", "feet", 4);
    addDatum(state, 404, "SIM ON GROUND", "Bool", 2);
    addDatum(state, 404, "ATC ID", "", 6);
}

ClientPacket requestOnce(uint32_t request, uint32_t definition, uint32_t object, uint32_t sendId,
                         uint32_t period = 1) {
    // The request packet is 48 bytes: request, definition, object and period at 16, 20, 24 and 28.
    // Object 0 is answered for the user aircraft. With the default period 1 the reply comes at
    // once; the UserData test's period 4 is answered by secondTick instead.
    PacketBytes p(48, 0x0E, sendId);
    p.u32(16, request).u32(20, definition).u32(24, object).u32(28, period);
    return packet(p);
}

double f64At(const Bytes& b, size_t offset) {
    // This is the reading counterpart of PacketBytes::f64: it joins the low and high words and
    // reinterprets the bits with memcpy.
    const uint64_t bits = at(b, offset) | static_cast<uint64_t>(at(b, offset + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

ClientPacket create(const std::string& tail, uint32_t sendId, double lat, double lon,
                    const std::string& title = "Airbus A320 Swiss") {
    PacketBytes p(344, 0x29, sendId);
    // Besides position and names, the aircraft gets altitude 1500 at 300 and heading 275.5 at 324.
    // The flat-ground and journal tests check these exact values.
    p.text(16, title).text(272, tail).f64(284, lat).f64(292, lon).f64(300, 1500).f64(324, 275.5).u32(332, 1).u32(
        340, 104);
    return packet(p);
}

ClientPacket byType(uint32_t radius, uint32_t sendId) {
    // This is a by-type request: request 101, definition 404 (registered by addInRangeDefinition),
    // radius at 24 and 2 at 28. The exception test sends it without that definition.
    PacketBytes p(32, 0x0F, sendId);
    p.u32(16, 101).u32(20, 404).u32(24, radius).u32(28, 2);
    return packet(p);
}

std::vector<std::string> atcIds(const std::vector<Bytes>& replies) {
    std::vector<std::string> ids;
    for (const Bytes& r : replies) {
        // Every reply must be SimObjectDataByType (9). Its data starts after a 40-byte header.
        EXPECT_EQ(at(r, 8), 9u);
        ids.emplace_back(reinterpret_cast<const char*>(r.data() + 40 + 24));
    }
    return ids;
}

TEST(StandinWorld, SimStateIsToldOnSubscriptionAndPauseSwitchesIt) {
    ClientState state = opened();
    // The reply is an Event for the subscribed id 201 with data 1. After "pause", one Event with
    // data 0 follows, and an unknown command returns nothing at all.
    const auto replies = handlePacket(state, subscribe(201, "Sim", 2), {});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(at(replies[0], 8), 4u);
    EXPECT_EQ(at(replies[0], 16), 201u);
    EXPECT_EQ(at(replies[0], 20), 1u);
    std::string reply;
    const auto paused = handleWorldCommand(state, "pause", reply);
    ASSERT_TRUE(paused);
    ASSERT_EQ(paused->size(), 1u);
    EXPECT_EQ(at((*paused)[0], 20), 0u);
    EXPECT_FALSE(handleWorldCommand(state, "nonsense", reply));
}

TEST(StandinWorld, CreatedObjectIsAnnouncedThenInRangeWithItsTailNumber) {
    ClientState state = opened();
    addInRangeDefinition(state);
    handlePacket(state, subscribe(202, "ObjectAdded", 2), {});
    handlePacket(state, subscribe(203, "ObjectRemoved", 3), {});
    // The object is created at the user's own position, so it is in range at any radius. The
    // ObjectAdded event carries the new object id at 20 and 2 at 24.
    const auto added = handlePacket(state, create("SWR12", 4, state.user.latitude, state.user.longitude), {});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(at(added[0], 8), 5u);
    EXPECT_EQ(at(added[0], 16), 202u);
    const uint32_t id = at(added[0], 20);
    EXPECT_EQ(at(added[0], 24), 2u);
    // The user aircraft comes first in the by-type answers, then the objects in creation order.
    EXPECT_EQ(atcIds(handlePacket(state, byType(1000, 5), {})), (std::vector<std::string>{"USER", "SWR12"}));

    std::string reply;
    handleWorldCommand(state, "addai DLH4 1.0 500", reply);  // one mile north
    // The aircraft placed one mile north lies outside radius 1000 and inside 2000.
    EXPECT_EQ(atcIds(handlePacket(state, byType(1000, 6), {})), (std::vector<std::string>{"USER", "SWR12"}));
    EXPECT_EQ(atcIds(handlePacket(state, byType(2000, 7), {})),
              (std::vector<std::string>{"USER", "SWR12", "DLH4"}));

    // The removal packet is 24 bytes: object id at 16, request id at 20. The ObjectRemoved event
    // repeats the object id.
    PacketBytes remove(24, 0x2C, 8);
    remove.u32(16, id).u32(20, 105);
    const auto removed = handlePacket(state, packet(remove), {});
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(at(removed[0], 16), 203u);
    EXPECT_EQ(at(removed[0], 20), id);
}

TEST(StandinWorld, ARefusedCreationCarriesItsSendId) {
    ClientState state = opened();
    std::string reply;
    handleWorldCommand(state, "refusecreate", reply);
    // Once refusecreate is set, a creation is answered with exception 22 carrying the creation's
    // own send id 17, and no object is stored.
    const auto refused = handlePacket(state, create("SWR13", 17, 47, 8), {});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(at(refused[0], 8), 1u);
    EXPECT_EQ(at(refused[0], 12), 22u);
    EXPECT_EQ(at(refused[0], 16), 17u);
    EXPECT_TRUE(state.objects.empty());
}

TEST(StandinWorld, ARefusedTitleIsRefusedAtEveryCreationAndOthersAreCreated) {
    ClientState state = opened();
    std::string reply;
    // A title after refusecreate refuses only that exact title. Both tries below are refused, each
    // with its own send id.
    handleWorldCommand(state, "refusecreate Airbus A320 Lufthansa", reply);
    EXPECT_EQ(reply, "ok");
    for (const uint32_t sendId : {21u, 22u}) {
        const auto refused = handlePacket(state, create("DLH4", sendId, 47, 8, "Airbus A320 Lufthansa"), {});
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(at(refused[0], 12), 22u);
        EXPECT_EQ(at(refused[0], 16), sendId);
    }
    EXPECT_TRUE(state.objects.empty());
    // Another title, even one that begins the same, is created.
    handlePacket(state, create("DLH5", 23, 47, 8, "Airbus A320 Lufthansa Star Alliance"), {});
    handlePacket(state, create("SWR15", 24, 47, 8), {});
    ASSERT_EQ(state.objects.size(), 2u);
    // The Star Alliance aircraft, created first, is expected first in objects. This shows that
    // matching the refused title by prefix alone would be wrong.
    EXPECT_EQ(state.objects.begin()->second.title, "Airbus A320 Lufthansa Star Alliance");
}

TEST(StandinWorld, FlightPlanContentIsKeptWhenItArrives) {
    ClientState state = opened();
    handlePacket(state, create("SWR14", 2, 47, 8), {});
    const uint32_t id = state.objects.begin()->first;
    const std::string path = "standin-plan-test.pln";
    {
        std::ofstream out(path, std::ios::binary);
        out << "<plan/>\r\n";
    }
    PacketBytes plan(284, 0x2D, 3);
    plan.u32(16, id).text(20, path).u32(280, 110);
    handlePacket(state, packet(plan), {});
    std::remove(path.c_str());
    EXPECT_EQ(state.objects.at(id).flightPlan, "<plan/>\r\n");
    EXPECT_EQ(state.objectTable()[0]["flightPlan"], "<plan/>\r\n");
}

TEST(StandinWorld, UserDataAnswersOnceAndEverySecond) {
    ClientState state = opened();
    // Eight type-4 data (8 bytes each) and four type-2 data (8 bytes each, as addInRangeDefinition
    // shows) make the 96 data bytes checked below.
    for (const char* name : {"Plane Latitude", "Plane Longitude"}) addDatum(state, 403, name, "degree", 4);
    for (const char* name : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        addDatum(state, 403, name, "radians", 4);
    for (const char* name : {"Plane Altitude", "Plane Alt Above Ground"}) addDatum(state, 403, name, "feet", 4);
    addDatum(state, 403, "Ground Velocity", "knots", 4);
    addDatum(state, 403, "ZULU TIME", "Seconds", 2);
    addDatum(state, 403, "ZULU DAY OF YEAR", "Number", 2);
    addDatum(state, 403, "ZULU YEAR", "Number", 2);
    addDatum(state, 403, "LIGHT STATES", "Mask", 2);
    addDatum(state, 409, "SIM ON GROUND", "Bool", 2);
    const auto reply = handlePacket(state, requestOnce(109, 403, 0, 2), {});
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].size(), 40u + 96u);
    EXPECT_EQ(at(reply[0], 12), 109u);
    EXPECT_EQ(at(reply[0], 16), 1u);  // the user's own object id
    EXPECT_EQ(f64At(reply[0], 40), state.user.latitude);
    // Plane Altitude is the sixth datum, so it sits at 40 + 5 × 8. ZULU TIME follows the eight
    // doubles at 40 + 64.
    EXPECT_EQ(f64At(reply[0], 40 + 5 * 8), state.user.altitude);
    EXPECT_EQ(at(reply[0], 40 + 64), 43200u);
    // With period 4 nothing is sent now. secondTick then returns only this request, not the
    // period-1 request 109 already answered, with SIM ON GROUND 1 in its low word.
    EXPECT_TRUE(handlePacket(state, requestOnce(108, 409, 0, 3, 4), {}).empty());
    const auto tick = secondTick(state);
    ASSERT_EQ(tick.size(), 1u);
    EXPECT_EQ(at(tick[0], 12), 108u);
    EXPECT_EQ(at(tick[0], 40), 1u);
    handlePacket(state, subscribe(204, "Frame", 4), {});
    // frameTick sends one frame message only after the "Frame" subscription.
    EXPECT_EQ(frameTick(state, 40.0f).size(), 1u);
}

TEST(StandinState, PacketsBeforeOpenAreRefused) {
    ClientState state;
    // Before Open, both a subscription and a datum are refused with the packet's own send id, and
    // neither is stored.
    const auto replies = handlePacket(state, subscribe(201, "Sim", 5), {});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(at(replies[0], 8), 1u);   // EXCEPTION
    EXPECT_EQ(at(replies[0], 12), 4u);  // unopened
    EXPECT_EQ(at(replies[0], 16), 5u);
    EXPECT_TRUE(state.subscriptions.empty());
    EXPECT_EQ(at(addDatum(state, 409, "SIM ON GROUND", "Bool", 2, 6).at(0), 12), 4u);
    EXPECT_TRUE(state.dataDefinitions.empty());
}

// A definition in an order of its own, with units and types the program never
// uses: the reply follows it datum by datum.
TEST(StandinState, RepliesFollowTheRegisteredDefinition) {
    // The sizes fix the offsets: "B350" as STRING8 takes 40–47, the FLOAT32 altitude 48, the INT32
    // 52, the FLOAT64 latitude 56, and the STRINGV title starts at 64.
    ClientState state = opened();
    std::string reply;
    handleWorldCommand(state, "model B350", reply);
    EXPECT_TRUE(addDatum(state, 77, "ATC MODEL", "", 5).empty());         // STRING8
    EXPECT_TRUE(addDatum(state, 77, "plane altitude", "meters", 3).empty());  // FLOAT32
    EXPECT_TRUE(addDatum(state, 77, "SIM ON GROUND", "Bool", 1).empty());     // INT32
    EXPECT_TRUE(addDatum(state, 77, "Plane Latitude", "radians", 4).empty());
    EXPECT_TRUE(addDatum(state, 77, "Title", "", 11).empty());              // STRINGV
    const auto replies = handlePacket(state, requestOnce(500, 77, 0, 10), {});
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& r = replies[0];
    EXPECT_EQ(at(r, 8), 8u);
    EXPECT_EQ(at(r, 20), 77u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 40)), "B350");
    float altitude;
    const uint32_t bits = at(r, 48);
    std::memcpy(&altitude, &bits, sizeof altitude);
    // Units are converted per datum: feet × 0.3048 for meters here, and degrees × π/180 for
    // radians below.
    EXPECT_NEAR(altitude, state.user.altitude * 0.3048, 0.01);
    EXPECT_EQ(at(r, 52), 1u);
    EXPECT_NEAR(f64At(r, 56), state.user.latitude * 0.017453292519943295, 1e-12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 64)), state.user.title);
    // The STRINGV padding keeps the whole message at a multiple of 4 bytes.
    EXPECT_EQ(r.size() % 4, 0u);
}

TEST(StandinState, UnknownIdsNamesAndUnitsAreRefused) {
    ClientState state = opened();
    struct Case {
        const char* name;
        std::vector<Bytes> replies;
        uint32_t exception;
        uint32_t index;
    };
    // Definition 405 gets one valid datum first, so the later refused data must not be added to it
    // (checked at the end).
    addDatum(state, 405, "Static CG to Ground", "feet", 4);
    const std::vector<Case> cases = {
        {"unknown definition", handlePacket(state, requestOnce(102, 999, 0, 20), {}), 3, 2},
        {"unknown object", handlePacket(state, requestOnce(102, 405, 4242, 21), {}), 3, 3},
        {"unknown datum", addDatum(state, 405, "Wing Colour", "", 6, 22), 7, 2},
        {"unit of another kind", addDatum(state, 405, "Static Pitch", "knots", 4, 23), 7, 3},
        {"number as text", addDatum(state, 405, "Static Pitch", "radians", 6, 24), 3, 4},
        {"by type, unknown definition", handlePacket(state, byType(1000, 25), {}), 3, 2},
    };
    // Send ids 20 to 25 follow the case order, so each exception is matched to the packet that
    // caused it.
    uint32_t sendId = 20;
    for (const Case& c : cases) {
        ASSERT_EQ(c.replies.size(), 1u) << c.name;
        EXPECT_EQ(at(c.replies[0], 8), 1u) << c.name;
        EXPECT_EQ(at(c.replies[0], 12), c.exception) << c.name;
        EXPECT_EQ(at(c.replies[0], 16), sendId++) << c.name;
        EXPECT_EQ(at(c.replies[0], 20), c.index) << c.name;
    }
    EXPECT_EQ(state.dataDefinitions.at(405).size(), 1u);
}

TEST(StandinWorld, AiObjectDataAndPositionsGoByTheRegisteredDefinitions) {
    ClientState state = opened();
    addDatum(state, 405, "Static CG to Ground", "feet", 4);
    addDatum(state, 405, "Static Pitch", "radians", 4);
    addDatum(state, 402, "Plane Altitude", "feet", 4);
    addDatum(state, 402, "Plane Longitude", "degree", 4);
    addDatum(state, 402, "Plane Latitude", "degree", 4);
    handlePacket(state, create("SWR15", 30, 47, 8), {});
    AiObject& object = state.objects.begin()->second;
    object.cgHeight = 9.25;
    object.staticPitch = -2.0;
    // Definition 405 holds two doubles, hence 40 + 16 bytes. staticPitch is kept in degrees and
    // sent in radians, because the datum asks for radians.
    const auto data = handlePacket(state, requestOnce(102, 405, object.objectId, 31), {});
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].size(), 40u + 16u);
    EXPECT_EQ(f64At(data[0], 40), 9.25);
    EXPECT_NEAR(f64At(data[0], 48), -2.0 * 0.017453292519943295, 1e-12);

    // Here definition 402 was registered as altitude, longitude, latitude, so the three doubles
    // are written in that order. The journal test registers another order and writes to match it.
    PacketBytes set(36 + 24, 0x10, 32);
    set.u32(16, 402).u32(20, object.objectId).u32(28, 1).u32(32, 24).f64(36, 3500).f64(44, 8.75).f64(52, 47.25);
    EXPECT_TRUE(handlePacket(state, packet(set), {}).empty());
    EXPECT_EQ(object.altitude, 3500);
    EXPECT_EQ(object.longitude, 8.75);
    EXPECT_EQ(object.latitude, 47.25);
    EXPECT_EQ(object.positionsSet, 1u);

    // A unit size of 32 against the definition's 24 bytes is refused with exception 19.
    // positionsSet counts only accepted sets, so it stays at 1.
    PacketBytes wrongSize(36 + 32, 0x10, 33);
    wrongSize.u32(16, 402).u32(20, object.objectId).u32(28, 1).u32(32, 32);
    const auto refused = handlePacket(state, packet(wrongSize), {});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(at(refused[0], 12), 19u);
    EXPECT_EQ(object.positionsSet, 1u);
}

TEST(StandinWorld, OnFlatGroundAnObjectIsStoppedAtTheGroundAndIsOnItThere) {
    ClientState state = opened();
    // With flatGround, the user's altitude of 841 ft serves as ground height, so the object
    // created at 1500 ft is 659 ft above ground.
    state.flatGround = true;
    state.user.altitude = 841;
    addDatum(state, 402, "Plane Altitude", "feet", 4);
    handlePacket(state, create("DAL1812", 30, 44.88, -93.22), {});
    AiObject& object = state.objects.begin()->second;
    EXPECT_FALSE(object.onGround);  // created at 1500 ft
    EXPECT_EQ(object.altAboveGround, 1500 - 841);
    struct Row {
        double setFt, altitude;
        bool onGround;
    };
    // At or below 841 ft, the object is held at 841 + cgHeight and marks itself on the ground.
    // Above that, it takes the set altitude and is airborne again. altAboveGround is always
    // altitude − 841.
    const Row rows[] = {{900, 900, false}, {841, 841 + object.cgHeight, true}, {200, 841 + object.cgHeight, true},
                        {1000, 1000, false}};
    uint32_t sendId = 31;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setFt);
        PacketBytes set(36 + 8, 0x10, sendId++);
        set.u32(16, 402).u32(20, object.objectId).u32(28, 1).u32(32, 8).f64(36, row.setFt);
        EXPECT_TRUE(handlePacket(state, packet(set), {}).empty());
        EXPECT_EQ(object.altitude, row.altitude);
        EXPECT_EQ(object.onGround, row.onGround);
        EXPECT_EQ(object.altAboveGround, row.altitude - 841);
    }
}

TEST(StandinWorld, JournalSeesCreationsPositionsAndRemovals) {
    ClientState state = opened();
    addDatum(state, 402, "Plane Latitude", "degree", 4);
    addDatum(state, 402, "Plane Longitude", "degree", 4);
    addDatum(state, 402, "Plane Altitude", "feet", 4);

    std::string reply;
    handleWorldCommand(state, "refusecreate", reply);
    const ClientPacket refused = create("SWR16", 40, 47, 8);
    handlePacket(state, refused, {});
    // A refused creation produces no journal entry.
    EXPECT_FALSE(worldChange(state, refused));

    const ClientPacket created = create("SWR17", 41, 47.5, 8.5);
    handlePacket(state, created, {});
    const auto born = worldChange(state, created);
    ASSERT_TRUE(born);
    const uint32_t id = (*born)["objectId"];
    EXPECT_EQ((*born)["event"], "created");
    EXPECT_EQ((*born)["atcId"], "SWR17");
    EXPECT_EQ((*born)["title"], "Airbus A320 Swiss");
    EXPECT_EQ((*born)["latitude"], 47.5);
    EXPECT_EQ((*born)["heading"], 275.5);

    PacketBytes set(36 + 24, 0x10, 42);
    // Registered here as latitude, longitude, altitude, so 47.25, 8.75 and 3500 land in those
    // fields.
    set.u32(16, 402).u32(20, id).u32(28, 1).u32(32, 24).f64(36, 47.25).f64(44, 8.75).f64(52, 3500);
    const ClientPacket move = packet(set);
    handlePacket(state, move, {});
    const auto moved = worldChange(state, move);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["event"], "moved");
    EXPECT_EQ((*moved)["longitude"], 8.75);
    EXPECT_EQ((*moved)["altitude"], 3500);

    // A subscription changes nothing in the world and has no journal entry.
    EXPECT_FALSE(worldChange(state, subscribe(205, "Frame", 43)));
    PacketBytes remove(24, 0x2C, 44);
    remove.u32(16, id).u32(20, 106);
    const ClientPacket removal = packet(remove);
    handlePacket(state, removal, {});
    const auto gone = worldChange(state, removal);
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["event"], "removed");
    EXPECT_EQ((*gone)["objectId"], id);
}

TEST(StandinWorld, ClosedClientsObjectsAreRemovedAndForeignOnesStay) {
    ClientState state = opened();
    handlePacket(state, create("SWR12", 7, 47.5, 8.5), {});
    handlePacket(state, create("KLM57", 8, 47.6, 8.6, "Boeing 737-800 KLM"), {});
    std::string reply;
    // Objects from addai are foreign: closeClient keeps them and removes only the client's own
    // creations, logging each as "removed" with reason "client closed".
    ASSERT_TRUE(handleWorldCommand(state, "addai FOREIGN1 5", reply));
    ASSERT_EQ(state.objects.size(), 3u);

    const auto removed = closeClient(state);
    ASSERT_EQ(removed.size(), 2u);
    for (const auto& entry : removed) {
        EXPECT_EQ(entry["event"], "removed");
        EXPECT_EQ(entry["reason"], "client closed");
    }
    ASSERT_EQ(state.objects.size(), 1u);
    EXPECT_TRUE(state.objects.begin()->second.foreign);
    // A second close finds nothing of the client left and returns an empty list.
    EXPECT_TRUE(closeClient(state).empty());
}

TEST(StandinWorld, TheUserAircraftStartsWhereTheOptionPlacesIt) {
    const auto kmsp = parseUserPosition("44.882,-93.2218,841");
    ASSERT_TRUE(kmsp);
    ClientState state;
    placeUser(state, *kmsp);
    EXPECT_DOUBLE_EQ(state.user.latitude, 44.882);
    EXPECT_DOUBLE_EQ(state.user.longitude, -93.2218);
    EXPECT_DOUBLE_EQ(state.user.altitude, 841.0);
    // Without an altitude the aircraft keeps its own.
    const auto noAltitude = parseUserPosition("47.0,8.0");
    ASSERT_TRUE(noAltitude);
    EXPECT_FALSE(noAltitude->altitude);
    placeUser(state, *noAltitude);
    EXPECT_DOUBLE_EQ(state.user.altitude, 841.0);
    EXPECT_TRUE(state.user.onGround);
    EXPECT_DOUBLE_EQ(state.user.altAboveGround, 0.0);
    // Accepted forms are latitude,longitude with an optional altitude and an optional non-negative
    // fourth height. Empty fields, other separators, a fifth field and words are refused. A
    // negative altitude alone is accepted, as −11 in the next test shows.
    for (const char* bad : {"", "47.0", "47.0;8.0", "47.0,8.0,", "47.0,8.0,1416,", "47.0,8.0,1416,-5",
                            "47.0,8.0,1416,9,1", "north,east"})
        EXPECT_FALSE(parseUserPosition(bad)) << bad;
}

TEST(StandinWorld, AHeightAboveGroundMakesTheUserAircraftAirborne) {
    struct Case {
        std::string command;  // a move, or an option's text
        bool onGround;
        double heightFt;
    };
    const std::vector<Case> cases = {
        {"--user 52.4,4.76,3000,3000", false, 3000.0},
        {"--user 52.4,4.76,-11,0", true, 0.0},
        {"move 52.5 4.76 3100 3110", false, 3110.0},
        {"move 52.5 4.76 3100", true, 0.0},
        {"teleport 52.5 4.76", true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ClientState state;
        // Every case starts airborne at 5000 ft, so being on the ground afterwards comes only from
        // the command.
        placeUser(state, *parseUserPosition("1,1,5000,5000"));
        ASSERT_FALSE(state.user.onGround);
        // Option-style cases go through parseUserPosition and placeUser; the others go through
        // handleWorldCommand, which must answer "ok".
        if (c.command.rfind("--user ", 0) == 0) {
            const auto position = parseUserPosition(c.command.substr(7));
            ASSERT_TRUE(position);
            placeUser(state, *position);
        } else {
            std::string reply;
            ASSERT_TRUE(handleWorldCommand(state, c.command, reply));
            EXPECT_EQ(reply, "ok");
        }
        EXPECT_EQ(state.user.onGround, c.onGround);
        EXPECT_DOUBLE_EQ(state.user.altAboveGround, c.heightFt);
        // The "Sim On Ground" variable reads the user's state as a double, 1.0 or 0.0, matching
        // onGround.
        const SimValue onGround = gf_findSimVar("Sim On Ground")->get(state.user);
        EXPECT_EQ(std::get<double>(onGround), c.onGround ? 1.0 : 0.0);
    }
    std::string reply;
    ClientState state;
    // A negative height in move still returns a value from handleWorldCommand, but the reply
    // starts with "error usage:".
    ASSERT_TRUE(handleWorldCommand(state, "move 52.5 4.76 3100 -1", reply));
    EXPECT_EQ(reply.rfind("error usage:", 0), 0u);
}

}  // namespace
}  // namespace standin
