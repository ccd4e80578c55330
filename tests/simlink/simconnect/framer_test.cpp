#include "simlink/simconnect/framer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vorn {
namespace {

std::vector<std::byte> message(uint32_t size, uint8_t fill) {
    std::vector<std::byte> m(size, std::byte{fill});
    for (size_t i = 0; i < 4; ++i) m[i] = static_cast<std::byte>((size >> (8 * i)) & 0xFF);
    return m;
}

struct Collector {
    std::vector<std::vector<std::byte>> messages;
    ReceiveFramer::Deliver deliver() {
        return [this](std::span<const std::byte> m) { messages.emplace_back(m.begin(), m.end()); };
    }
};

// Feeds bytes as one read (in pieces when the free space is smaller).
ConnectionFailure feed(ReceiveFramer& framer, Collector& out, const std::vector<std::byte>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        auto space = framer.freeSpace();
        const size_t n = std::min(space.size(), bytes.size() - done);
        std::memcpy(space.data(), bytes.data() + done, n);
        done += n;
        const auto result = framer.commit(n, out.deliver());
        if (result != ConnectionFailure::None) return result;
    }
    return ConnectionFailure::None;
}

TEST(Framer, MessageSplitAcrossReads) {
    ReceiveFramer framer;
    Collector out;
    const auto m = message(40, 7);
    EXPECT_EQ(feed(framer, out, {m.begin(), m.begin() + 3}), ConnectionFailure::None);
    EXPECT_EQ(feed(framer, out, {m.begin() + 3, m.begin() + 25}), ConnectionFailure::None);
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(feed(framer, out, {m.begin() + 25, m.end()}), ConnectionFailure::None);
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0], m);
}

TEST(Framer, TwoMessagesInOneReadAndZeroPadding) {
    ReceiveFramer framer;
    Collector out;
    auto bytes = message(24, 1);
    bytes.insert(bytes.end(), 8, std::byte{0});  // two padding words between messages
    const auto second = message(12, 2);
    bytes.insert(bytes.end(), second.begin(), second.end());
    EXPECT_EQ(feed(framer, out, bytes), ConnectionFailure::None);
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0], message(24, 1));
    EXPECT_EQ(out.messages[1], second);
}

// A size whose low byte is 0 starts with a zero byte: only whole zero words
// are padding, in one read or split across reads.
TEST(Framer, PaddingBeforeAMessageWhoseSizeIsAMultipleOf256) {
    for (const uint32_t size : {256u, 512u}) {
        for (const size_t split : {size_t{0}, size_t{4}, size_t{5}}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, split at " << split);
            ReceiveFramer framer;
            Collector out;
            std::vector<std::byte> bytes(4, std::byte{0});
            const auto m = message(size, 5);
            bytes.insert(bytes.end(), m.begin(), m.end());
            if (split > 0) {
                EXPECT_EQ(feed(framer, out, {bytes.begin(), bytes.begin() + split}), ConnectionFailure::None);
            }
            EXPECT_EQ(feed(framer, out, {bytes.begin() + split, bytes.end()}), ConnectionFailure::None);
            ASSERT_EQ(out.messages.size(), 1u);
            EXPECT_EQ(out.messages[0], m);
        }
    }
}

TEST(Framer, ImpossibleSizesEndTheConnection) {
    for (uint32_t size : {1u, 2u, 3u}) {
        ReceiveFramer framer;
        Collector out;
        std::vector<std::byte> bytes(8, std::byte{0});
        bytes[0] = static_cast<std::byte>(size);
        EXPECT_EQ(feed(framer, out, bytes), ConnectionFailure::BadMessageSize) << size;
    }
}

TEST(Framer, SizeAboveMaxReceiveSizeEndsTheConnection) {
    ReceiveFramer framer(1000);
    Collector out;
    EXPECT_EQ(feed(framer, out, message(1000, 3)), ConnectionFailure::None);
    EXPECT_EQ(out.messages.size(), 1u);
    auto header = message(1001, 3);
    header.resize(8);
    EXPECT_EQ(feed(framer, out, header), ConnectionFailure::MessageTooLarge);
}

TEST(Framer, BufferGrowsForLargeMessages) {
    ReceiveFramer framer(100000);
    Collector out;
    const auto big = message(5000, 9);
    EXPECT_EQ(feed(framer, out, big), ConnectionFailure::None);
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0], big);
    EXPECT_GE(framer.bufferSize(), 5000u);
    EXPECT_EQ(framer.bufferSize() % 2048, 0u);
}

TEST(Framer, PartialMessageMovesToTheFront) {
    ReceiveFramer framer;
    Collector out;
    // 2000 bytes of complete messages then the first 48 bytes of a 100-byte one.
    std::vector<std::byte> bytes;
    for (int i = 0; i < 20; ++i) {
        const auto m = message(100, static_cast<uint8_t>(i + 1));
        bytes.insert(bytes.end(), m.begin(), m.end());
    }
    const auto tail = message(100, 99);
    bytes.insert(bytes.end(), tail.begin(), tail.begin() + 48);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(feed(framer, out, bytes), ConnectionFailure::None);
    EXPECT_EQ(out.messages.size(), 20u);
    EXPECT_EQ(framer.bufferSize(), 2048u);
    EXPECT_EQ(feed(framer, out, {tail.begin() + 48, tail.end()}), ConnectionFailure::None);
    ASSERT_EQ(out.messages.size(), 21u);
    EXPECT_EQ(out.messages.back(), tail);
}

}  // namespace
}  // namespace vorn
