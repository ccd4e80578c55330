// The client's protocol core: its replies, the line cutting, and the
// position it reads from the program's lines.
#include "tcp_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace rtstandin {
namespace {

TEST(TcpClient, VersionRepliesOfEachMode) {
    // Standard carries no level.
    EXPECT_EQ(versionReplySegments(ReplyMode::Standard, "10.0.1"), std::vector<std::string>{R"({"version":"10.0.1"})"});
    EXPECT_EQ(versionReplySegments(ReplyMode::Professional, "10.0.1"),
              std::vector<std::string>{R"({"level":2,"version":"10.0.1"})"});
    const auto split = versionReplySegments(ReplyMode::Split, "10.0.1");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0] + split[1], R"({"level":2,"version":"10.0.1"})");
    // The first half alone is not JSON, so a reader must wait for the rest.
    EXPECT_FALSE(nlohmann::json::accept(split[0]));
    const auto garbage = versionReplySegments(ReplyMode::Garbage, "10.0.1");
    ASSERT_EQ(garbage.size(), 1u);
    EXPECT_FALSE(nlohmann::json::accept(garbage[0]));
    EXPECT_TRUE(versionReplySegments(ReplyMode::None, "10.0.1").empty());
    // Every name survives a round trip through parse and name.
    for (const char* name : {"standard", "professional", "garbage", "split", "none"})
        EXPECT_EQ(replyModeName(*parseReplyMode(name)), name);
    EXPECT_FALSE(parseReplyMode("pro"));
}

TEST(TcpClient, LinesAreCutAcrossSegments) {
    LineSplitter splitter;
    EXPECT_TRUE(splitter.feed("Qs999=ver").empty());
    // A line may span two feeds, and one feed may complete several.
    EXPECT_EQ(splitter.feed("sion\r\nQs121=1;2;3;4;5;6;7\r\nex"),
              (std::vector<std::string>{"Qs999=version", "Qs121=1;2;3;4;5;6;7"}));
    // "ex" waits for its rest.
    EXPECT_EQ(splitter.pending(), 2u);
    // A bare "\n" also ends a line.
    EXPECT_EQ(splitter.feed("it\n"), std::vector<std::string>{"exit"});
    EXPECT_EQ(splitter.pending(), 0u);
}

TEST(TcpClient, ActionsOfTheProgramsLines) {
    const LineAction version = actionFor("Qs999=version", ReplyMode::Professional, "10.0.1");
    EXPECT_EQ(version.send.size(), 1u);
    EXPECT_FALSE(version.end);
    EXPECT_TRUE(actionFor("exit", ReplyMode::Standard, "1").end);

    // 5000 and -10000 are divided by 100000, 1234500 and 250 by 1000; 0.907571 and 0.069813 rad
    // are about 52 and 4 degrees.
    const LineAction position =
        actionFor("Qs121=5000;-10000;1.500000;1234500;250;0.907571;0.069813", ReplyMode::Standard, "1");
    ASSERT_TRUE(position.position);
    EXPECT_DOUBLE_EQ(position.position->pitchRad, 0.05);
    EXPECT_DOUBLE_EQ(position.position->bankRad, -0.1);
    EXPECT_DOUBLE_EQ(position.position->headingRad, 1.5);
    EXPECT_DOUBLE_EQ(position.position->altitudeFt, 1234.5);
    EXPECT_DOUBLE_EQ(position.position->groundSpeedKt, 0.25);
    EXPECT_NEAR(position.position->latDeg, 52.0, 1e-4);
    EXPECT_NEAR(position.position->lonDeg, 4.0, 1e-4);
    EXPECT_TRUE(position.send.empty());

    // Milliseconds become whole seconds.
    EXPECT_EQ(actionFor("Qs123=1700000000000", ReplyMode::Standard, "1").simTime, 1700000000);
    // Six fields, eight fields, a non-number, a non-finite number, trailing letters and an unknown
    // line all give an empty action.
    for (const char* bad : {"Qs121=1;2;3;4;5;6", "Qs121=1;2;3;4;5;6;7;8", "Qs121=1;2;x;4;5;6;7", "Qs121=1;2;3;4;5;6;nan",
                            "Qs123=12a", "hello"}) {
        SCOPED_TRACE(bad);
        const LineAction action = actionFor(bad, ReplyMode::Standard, "1");
        EXPECT_FALSE(action.position);
        EXPECT_FALSE(action.simTime);
        EXPECT_FALSE(action.end);
        EXPECT_TRUE(action.send.empty());
    }
}

TEST(TcpClient, TrafficIsSteeredOnlyWhenAsked) {
    SteeringCentre steering;
    ReportedPosition at;
    at.latDeg = 45.5;
    at.lonDeg = -73.6;
    // A report before steering is turned on is ignored.
    EXPECT_FALSE(steering.report(at));
    EXPECT_FALSE(steering.centre());
    steering.setSteering(true);
    EXPECT_TRUE(steering.report(at));
    ASSERT_TRUE(steering.centre());
    EXPECT_EQ(*steering.centre(), std::make_pair(45.5, -73.6));
}

TEST(TcpClient, SteeredTrafficKeepsItsShapeAroundTheReportedPosition) {
    SteeringCentre centre;
    TrafficSteering steering(centre);
    const std::string first = "RTTFC,11111,47.450000,8.550000,3000,0,0,90.0,150.0,SWR1,A320,HBJLA,LSZH,EGLL,1.0,X2";
    EXPECT_EQ(steering.steer(first), first);  // no centre yet

    centre.setSteering(true);
    ReportedPosition user;
    user.latDeg = 52.0;
    user.lonDeg = 4.0;
    centre.report(user);
    // The first aircraft's first report becomes its group's anchor and lands exactly on the
    // centre.
    EXPECT_EQ(steering.steer(first), "RTTFC,11111,52.000000,4.000000,3000,0,0,90.0,150.0,SWR1,A320,HBJLA,LSZH,EGLL,1.0,X2");
    // Another aircraft of the same group keeps its distance from the first.
    EXPECT_EQ(steering.steer("RTTFC,22222,47.500000,8.600000,5000,0,0,90.0,150.0,X"),
              "RTTFC,22222,52.050000,4.050000,5000,0,0,90.0,150.0,X");
    // A group far away starts at the centre too.
    EXPECT_EQ(steering.steer("RTTFC,33333,44.880000,-93.220000,2000,0,0,90.0,150.0,X"),
              "RTTFC,33333,52.000000,4.000000,2000,0,0,90.0,150.0,X");
    // QNH datagrams and unreadable positions pass unchanged.
    for (const char* same : {R"({"QNH":1013})", "RTTFC,4,x,8.5,1,2"})
        EXPECT_EQ(steering.steer(same), same);
}

}  // namespace
}  // namespace rtstandin
