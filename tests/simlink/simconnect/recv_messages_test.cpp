/*
 * Checks the readers that decode received SimConnect messages from a byte view. Test messages come
 * from message(), which writes a header and fills every later word with its own offset, so each
 * decoded field must equal the offset it was read from. Every reader must accept a message of its
 * minimum size and refuse the same bytes cut one short. The open reader must also handle a name
 * array with no NUL.
 */
#include "simlink/simconnect/recv_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace vorn {
namespace {

// The header is size, 35 and id, and every later whole word holds its own offset; put stops at the
// vector's end, so a partial trailing word stays zero.
std::vector<std::byte> message(size_t size, uint32_t id) {
    std::vector<std::byte> m(size);
    auto put = [&](size_t offset, uint32_t v) {
        for (size_t i = 0; i < 4 && offset + i < m.size(); ++i) m[offset + i] = static_cast<std::byte>(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(size));
    put(4, 35);
    put(8, id);
    for (size_t offset = 12; offset + 4 <= size; offset += 4) put(offset, static_cast<uint32_t>(offset));
    return m;
}

TEST(RecvMessages, EveryReaderRefusesAMessageOneByteShort) {
    struct Reader {
        const char* name;
        size_t size;
        std::function<bool(RecvBytes)> read;
    };
    // Each size is that reader's minimum: open needs 12 header bytes, a 256-byte name and four
    // words (284), and object data needs a 40-byte fixed part.
    const std::vector<Reader> readers = {
        {"header", 12, [](RecvBytes b) { return gf_readRecvHeader(b).has_value(); }},
        {"exception", 24, [](RecvBytes b) { return gf_readRecvException(b).has_value(); }},
        {"open", 284, [](RecvBytes b) { return gf_readRecvOpen(b).has_value(); }},
        {"event", 24, [](RecvBytes b) { return gf_readRecvEvent(b).has_value(); }},
        {"add/remove", 28, [](RecvBytes b) { return gf_readRecvEventObjectAddRemove(b).has_value(); }},
        {"frame", 32, [](RecvBytes b) { return gf_readRecvEventFrame(b).has_value(); }},
        {"object data", 40, [](RecvBytes b) { return gf_readRecvSimObjectData(b).has_value(); }},
    };
    for (const auto& r : readers) {
        const auto whole = message(r.size, 1);
        EXPECT_TRUE(r.read(whole)) << r.name;
        // A shorter view of the same bytes: nothing past its end may be read.
        EXPECT_FALSE(r.read(RecvBytes(whole).first(r.size - 1))) << r.name;
    }
}

TEST(RecvMessages, FieldsAtTheirOffsets) {
    const auto exception = gf_readRecvException(message(24, 1));
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->exception, 12u);
    EXPECT_EQ(exception->sendId, 16u);
    EXPECT_EQ(exception->index, 20u);

    const auto added = gf_readRecvEventObjectAddRemove(message(28, 5));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->event.groupId, 12u);
    EXPECT_EQ(added->event.eventId, 16u);
    EXPECT_EQ(added->event.data, 20u);
    EXPECT_EQ(added->objectType, 24u);

    // The floats overwrite the offset words at 24 and 28, so the reader must return them exactly
    // as written.
    auto frameBytes = message(32, 7);
    const float rate = 29.5f, speed = 1.0f;
    std::memcpy(frameBytes.data() + 24, &rate, 4);
    std::memcpy(frameBytes.data() + 28, &speed, 4);
    const auto frame = gf_readRecvEventFrame(frameBytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frameRate, 29.5f);
    EXPECT_EQ(frame->simSpeed, 1.0f);

    // A 56-byte message leaves 16 data bytes after the 40-byte fixed part.
    const auto data = gf_readRecvSimObjectData(message(56, 8));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->requestId, 12u);
    EXPECT_EQ(data->objectId, 16u);
    EXPECT_EQ(data->definitionId, 20u);
    EXPECT_EQ(data->flags, 24u);
    EXPECT_EQ(data->entryNumber, 28u);
    EXPECT_EQ(data->outOf, 32u);
    EXPECT_EQ(data->definitionCount, 36u);
    EXPECT_EQ(data->data.size(), 16u);
}

// The name array covers 12..267, so the words after it read back their offsets 268 (versionMajor)
// and 280 (buildMinor). With all 256 bytes non-NUL, the name is the whole array.
TEST(RecvMessages, OpenNameWithAndWithoutItsNul) {
    auto bytes = message(308, 2);
    std::memset(bytes.data() + 12, 0, 256);
    std::memcpy(bytes.data() + 12, "Lockheed Martin Prepar3D v5", 27);
    auto open = gf_readRecvOpen(bytes);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->applicationName, "Lockheed Martin Prepar3D v5");
    EXPECT_EQ(open->versionMajor, 268u);
    EXPECT_EQ(open->buildMinor, 280u);

    std::memset(bytes.data() + 12, 'A', 256);  // no NUL in the array
    open = gf_readRecvOpen(bytes);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->applicationName, std::string(256, 'A'));
}

}  // namespace
}  // namespace vorn
