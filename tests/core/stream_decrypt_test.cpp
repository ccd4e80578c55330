#include "core/stream_decrypt.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/log.h"
#include "core/remove_file.h"
#include "core/stream_encrypt.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::freshDir;
using test::readFile;
using test::writeFile;

DataFileKey makeKey(unsigned char seed) {
    DataFileKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(seed + 7 * i);
    return key;
}

const DataFileKey kKey = makeKey(1);

std::string randomBytes(size_t size) {
    std::mt19937 engine(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

std::string encrypt(const DataFileKey& key, const std::string& plain) {
    std::istringstream in(plain);
    std::ostringstream out;
    gf_encryptStream(key, in, out);
    return out.str();
}

size_t chunkCount(size_t plainSize) { return plainSize == 0 ? 1 : (plainSize + kPlainChunkBytes - 1) / kPlainChunkBytes; }

class StreamDecryptTest : public testing::Test {
protected:
    static void SetUpTestSuite() { gf_openLog(); }
    static std::string lastLogLine() {
        const auto lines = test::splitLines(readFile("Log.txt"));
        return lines.empty() ? std::string() : lines.back();
    }
    static size_t entries(const fs::path& dir) {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

class StreamRoundTripTest : public StreamDecryptTest, public testing::WithParamInterface<size_t> {};

TEST_P(StreamRoundTripTest, DecryptsWhatWasEncrypted) {
    const size_t size = GetParam();
    const fs::path dir = freshDir("round_trip_" + std::to_string(size));
    const std::string plain = randomBytes(size);
    const std::string encrypted = encrypt(kKey, plain);
    EXPECT_EQ(encrypted.size(), kStreamHeaderBytes + size + (kCipherChunkBytes - kPlainChunkBytes) * chunkCount(size));
    writeFile(dir / "dbase.enc", encrypted);

    EXPECT_TRUE(gf_verifyDataFile(kKey, dir / "dbase.enc"));
    ASSERT_TRUE(gf_streamDecrypt(kKey, dir / "dbase.enc", dir / "dbase.xml"));
    EXPECT_EQ(readFile(dir / "dbase.xml"), plain);
}

// 12293 = three full chunks and five bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, StreamRoundTripTest, testing::Values(0, 1, 4095, 4096, 4097, 12293));

TEST_F(StreamDecryptTest, ProgramKeyDecryptsFilesMadeWithIt) {
    const fs::path dir = freshDir();
    writeFile(dir / "AIG-regcodes.enc", encrypt(gf_dataFileKey(), "<regcodes/>"));
    EXPECT_TRUE(gf_verifyDataFile(dir / "AIG-regcodes.enc"));
    ASSERT_TRUE(gf_streamDecrypt(dir / "AIG-regcodes.enc", dir / "AIG-regcodes.xml"));
    EXPECT_EQ(readFile(dir / "AIG-regcodes.xml"), "<regcodes/>");
}

TEST_F(StreamDecryptTest, BytesAfterAFullFinalChunkAreIgnored) {
    const fs::path dir = freshDir();
    const std::string plain = randomBytes(kPlainChunkBytes);
    writeFile(dir / "in.enc", encrypt(kKey, plain) + "trailing bytes");
    ASSERT_TRUE(gf_streamDecrypt(kKey, dir / "in.enc", dir / "out.xml"));
    EXPECT_EQ(readFile(dir / "out.xml"), plain);
}

struct BadStream {
    std::string name;
    std::string bytes;
    DataFileKey key;
    std::string message;
};

std::vector<BadStream> badStreams() {
    const std::string good = encrypt(kKey, randomBytes(12293));  // chunks of 4113, 4113, 4113, 22 bytes
    const std::string truncated = "Stream truncated: it ends before its final chunk";
    const std::string shortHeader = "Stream too short: the header is incomplete";
    std::vector<BadStream> cases = {
        {"wrong key", good, makeKey(2), "Decryption failed"},
        {"cut after a full chunk", good.substr(0, kStreamHeaderBytes + kCipherChunkBytes), kKey, truncated},
        {"cut after three full chunks", good.substr(0, kStreamHeaderBytes + 3 * kCipherChunkBytes), kKey, truncated},
        {"cut inside the last chunk", good.substr(0, good.size() - 1), kKey, "Decryption failed"},
        {"header alone", good.substr(0, kStreamHeaderBytes), kKey, truncated},
        {"23 bytes", good.substr(0, kStreamHeaderBytes - 1), kKey, shortHeader},
        {"1 byte", good.substr(0, 1), kKey, shortHeader},
        {"empty file", "", kKey, shortHeader},
    };
    // One flipped byte in the header, at the start, middle and end of each chunk.
    std::vector<size_t> offsets = {0, kStreamHeaderBytes - 1};
    for (size_t chunk = 0; chunk < 4; ++chunk) {
        const size_t start = kStreamHeaderBytes + chunk * kCipherChunkBytes;
        const size_t end = std::min(start + kCipherChunkBytes, good.size()) - 1;
        offsets.insert(offsets.end(), {start, (start + end) / 2, end});
    }
    for (size_t offset : offsets) {
        std::string flipped = good;
        flipped[offset] = static_cast<char>(flipped[offset] ^ 0x01);
        cases.push_back({"flipped byte at " + std::to_string(offset), flipped, kKey, "Decryption failed"});
    }
    return cases;
}

TEST_F(StreamDecryptTest, BadStreamsFailWithTheirLogLineAndLeaveNoOutput) {
    for (const auto& bad : badStreams()) {
        SCOPED_TRACE(bad.name);
        const fs::path dir = freshDir("bad_stream");
        writeFile(dir / "dbase.enc", bad.bytes);
        writeFile(dir / "dbase.xml", "stale plain text of an earlier run");

        EXPECT_FALSE(gf_streamDecrypt(bad.key, dir / "dbase.enc", dir / "dbase.xml"));
        EXPECT_EQ(lastLogLine(), "gf_streamDecrypt exception: " + bad.message);
        EXPECT_FALSE(fs::exists(dir / "dbase.xml"));
        EXPECT_EQ(entries(dir), 1u);

        EXPECT_FALSE(gf_verifyDataFile(bad.key, dir / "dbase.enc"));
        EXPECT_EQ(lastLogLine(), "gf_verifyDataFile exception: " + bad.message);
    }
}

TEST_F(StreamDecryptTest, FilesThatCannotBeOpenedFail) {
    const fs::path dir = freshDir();
    EXPECT_FALSE(gf_streamDecrypt(kKey, dir / "missing.enc", dir / "out.xml"));
    EXPECT_EQ(lastLogLine().rfind("gf_streamDecrypt exception: Could not open input file: ", 0), 0u) << lastLogLine();
    EXPECT_FALSE(fs::exists(dir / "out.xml"));

    writeFile(dir / "in.enc", encrypt(kKey, "x"));
    EXPECT_FALSE(gf_streamDecrypt(kKey, dir / "in.enc", dir / "no-folder" / "out.xml"));
    EXPECT_EQ(lastLogLine().rfind("gf_streamDecrypt exception: Could not open output file: ", 0), 0u)
        << lastLogLine();

    // A folder in place of the output is not removed.
    fs::create_directories(dir / "folder.xml");
    EXPECT_FALSE(gf_streamDecrypt(kKey, dir / "in.enc", dir / "folder.xml"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.xml"));
}

TEST_F(StreamDecryptTest, RemoveFileRemovesAndLogsOnlyFailures) {
    const fs::path dir = freshDir();
    writeFile(dir / "plain.xml", "x");
    gf_removeFile(dir / "plain.xml");
    EXPECT_FALSE(fs::exists(dir / "plain.xml"));

    const std::string before = readFile("Log.txt");
    gf_removeFile(dir / "never-there.xml");
    EXPECT_EQ(readFile("Log.txt"), before);

    fs::create_directories(dir / "full");
    writeFile(dir / "full" / "inside", "x");
    gf_removeFile(dir / "full");
    EXPECT_TRUE(fs::exists(dir / "full" / "inside"));
    const std::string line = lastLogLine();
    EXPECT_EQ(line.rfind("===> Warning: could not remove ", 0), 0u) << line;
    EXPECT_NE(line.find("full, errorcode: "), std::string::npos) << line;
    EXPECT_EQ(line.find_first_of("0123456789", line.find("errorcode: ")), std::string::npos) << line;
}

}  // namespace
}  // namespace vorn
