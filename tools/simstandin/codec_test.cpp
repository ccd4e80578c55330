#include "codec.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client_state.h"

namespace standin {
namespace {

// A client packet built by hand: header, then fields put at their offsets.
class PacketBytes {
public:
    PacketBytes(size_t size, uint32_t functionId, uint32_t sendId) : bytes_(size) {
        u32(0, static_cast<uint32_t>(size));
        u32(4, 35);
        u32(8, 0xF0000000u + functionId);
        u32(12, sendId);
    }
    PacketBytes& u32(size_t offset, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<std::byte>(v >> (8 * i));
        return *this;
    }
    PacketBytes& f64(size_t offset, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(offset, static_cast<uint32_t>(bits));
        return u32(offset + 4, static_cast<uint32_t>(bits >> 32));
    }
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
    PacketBytes p(296, 0x01, 1);
    p.text(16, "Corvane_P3D").u32(276, 0x50334400u).u32(280, 5).u32(284, 3);
    const auto result = decodeClientPacket(p.bytes());
    ASSERT_TRUE(result.packet) << result.error;
    EXPECT_EQ(result.packet->function, "Open");
    EXPECT_EQ(result.packet->sendId, 1u);
    EXPECT_EQ(result.packet->text("applicationName"), "Corvane_P3D");
    EXPECT_EQ(result.packet->text("alias"), "00443350");
    EXPECT_EQ(result.packet->u32("versionMajor"), 5u);
    EXPECT_EQ(result.packet->u32("versionMinor"), 3u);
}

TEST(StandinCodec, DecodesCreateAndFlightPlan) {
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

    PacketBytes plan(284, 0x2D, 8);
    plan.u32(16, 4242).text(20, "C:\\x\\4242.pln").u32(280, 110);
    r = decodeClientPacket(plan.bytes());
    ASSERT_TRUE(r.packet) << r.error;
    EXPECT_EQ(r.packet->text("flightPlanPath"), "C:\\x\\4242.pln");
    EXPECT_EQ(r.packet->u32("requestId"), 110u);
}

TEST(StandinCodec, DecodesSetDataOfEitherCount) {
    PacketBytes one(100, 0x10, 3);
    one.u32(16, 402).u32(20, 77).u32(28, 0).u32(32, 64);
    auto r = decodeClientPacket(one.bytes());
    ASSERT_TRUE(r.packet) << r.error;
    EXPECT_EQ(r.packet->text("data").size(), 128u);

    PacketBytes wrong(100, 0x10, 3);
    wrong.u32(28, 2).u32(32, 64);
    EXPECT_FALSE(decodeClientPacket(wrong.bytes()).packet);
}

TEST(StandinCodec, RejectsMalformedPackets) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    PacketBytes unterminated(276, 0x17, 1);
    unterminated.text(20, std::string(256, 'x'));
    PacketBytes badProtocol(24, 0x2C, 1);
    badProtocol.u32(4, 34);
    PacketBytes badSize(24, 0x2C, 1);
    badSize.u32(0, 28);
    PacketBytes unknown(24, 0x55, 1);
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
    EXPECT_EQ(completePacketLength(std::span(stream).first(3), 1000), 0u);
    EXPECT_EQ(completePacketLength(std::span(stream).first(20), 1000), 0u);
    EXPECT_EQ(completePacketLength(stream, 1000), 24u);
    Bytes bad = *fromHex("0200000000000000");
    EXPECT_FALSE(completePacketLength(bad, 1000));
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
    ASSERT_EQ(open.size(), 308u);
    EXPECT_EQ(at(open, 0), 308u);
    EXPECT_EQ(at(open, 8), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.data() + 12)), sim.name);
    EXPECT_EQ(at(open, 268), 5u);
    EXPECT_EQ(at(open, 272), 3u);
    EXPECT_EQ(at(open, 276), 17u);
    EXPECT_EQ(at(open, 280), 28160u);

    const Bytes exception = encodeException(31, 9, 2);
    ASSERT_EQ(exception.size(), 24u);
    EXPECT_EQ(at(exception, 8), 1u);
    EXPECT_EQ(at(exception, 12), 31u);
    EXPECT_EQ(at(exception, 16), 9u);
    EXPECT_EQ(at(exception, 20), 2u);

    const Bytes quit = encodeQuit();
    ASSERT_EQ(quit.size(), 12u);
    EXPECT_EQ(at(quit, 8), 3u);

    const Bytes event = encodeEvent(0, 201, 1);
    EXPECT_EQ(at(event, 8), 4u);
    EXPECT_EQ(at(event, 16), 201u);
    EXPECT_EQ(at(event, 20), 1u);
}

TEST(StandinState, KeepsRegistrationsAndAnswersOpen) {
    ClientState state;
    OpenPolicy policy;
    auto decode = [](const PacketBytes& p) { return *decodeClientPacket(p.bytes()).packet; };

    PacketBytes open(296, 0x01, 1);
    open.text(16, "Corvane_P3D");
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
    for (const auto* p : {&subscribe, &map, &add, &priority, &datum}) {
        EXPECT_TRUE(handlePacket(state, decode(*p), policy).empty());
    }
    EXPECT_EQ(state.subscriptions.at(201), "Sim");
    EXPECT_EQ(state.eventMappings.at(220), "GEAR_SET");
    ASSERT_EQ(state.notificationGroups.at(301).members.size(), 1u);
    EXPECT_EQ(state.notificationGroups.at(301).priority, 1u);
    ASSERT_EQ(state.dataDefinitions.at(409).size(), 1u);
    EXPECT_EQ(state.dataDefinitions.at(409)[0].units, "Bool");

    policy.refuseWithException = 99;
    ClientState refused;
    replies = handlePacket(refused, decode(open), policy);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(at(replies[0], 8), 1u);
    EXPECT_EQ(at(replies[0], 12), 99u);
    EXPECT_EQ(at(replies[0], 16), 1u);
    EXPECT_FALSE(refused.opened);
}

}  // namespace
}  // namespace standin
