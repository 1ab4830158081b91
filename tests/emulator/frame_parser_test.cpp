/*
 * Feeds byte streams to FrameParser and compares the frames it returns with those that were built.
 * A command frame is 55 AA, the address, its complement, the data length, its complement, the data
 * and one trailing byte. Feed returns the frames that end within the bytes given and keeps an
 * unfinished one for the next call; Finish hands out what is left as an invalid frame. Because a
 * parser carries this state along, each stream or split gets a fresh one.
 */
#include "frame_parser.h"
#include "raw_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace frame_parser_tests {

using namespace zolemu;
using zolemu_test::Bytes;
using zolemu_test::Frame;

namespace {

std::vector<ReceivedFrame> FeedAll(FrameParser& p, const Bytes& bytes) {
    return p.Feed(bytes.data(), bytes.size());
}

} // namespace

TEST(FrameParser, DecodesAddressDataAndTrailingByte) {
    FrameParser p(kChannelSerial);
    const Bytes frame = Frame(0x2F, {0x82, 0x18, 0x01}, 0x00);
    auto frames = FeedAll(p, frame);
    ASSERT_EQ(frames.size(), 1u);
    const auto& f = frames[0];
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.channel, kChannelSerial);
    EXPECT_EQ(f.address, 0x2F);
    // The address 0x2F splits into the id, its high four bits, and the group, its low four.
    EXPECT_EQ(f.id, 2);
    EXPECT_EQ(f.group, 0xF);
    EXPECT_EQ(f.data, (Bytes{0x82, 0x18, 0x01}));
    EXPECT_EQ(f.trailing, 0x00);
    EXPECT_EQ(f.raw, frame);
}

TEST(FrameParser, SplitAtEveryPointGivesTheSameFrame) {
    const Bytes frame = Frame(0x36, {0xF0, 0x20}, 0x10);
    // Both ends are included: for this 9-byte frame the cuts run from 0 to 9, so an empty Feed
    // before or after the frame must change nothing.
    for (size_t cut = 0; cut <= frame.size(); ++cut) {
        FrameParser p(kChannelData);
        auto first = p.Feed(frame.data(), cut);
        auto second = p.Feed(frame.data() + cut, frame.size() - cut);
        first.insert(first.end(), second.begin(), second.end());
        ASSERT_EQ(first.size(), 1u) << "cut at " << cut;
        EXPECT_TRUE(first[0].valid);
        EXPECT_EQ(first[0].raw, frame);
    }
}

TEST(FrameParser, ByteByByteStreamOfSeveralFrames) {
    Bytes stream = Frame(0x16, {0x01}, 0x01);
    // With a length of 0 the trailing byte follows the header directly, which makes this frame 7
    // bytes long.
    const Bytes empty = Frame(0xFF, {}, 0x00);
    stream.insert(stream.end(), empty.begin(), empty.end());
    FrameParser p(kChannelData);
    std::vector<ReceivedFrame> frames;
    for (uint8_t b : stream)
        for (auto& f : p.Feed(&b, 1))
            frames.push_back(f);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, Bytes{0x01});
    EXPECT_EQ(frames[1].address, 0xFF);
    EXPECT_TRUE(frames[1].data.empty());
    EXPECT_TRUE(frames[1].valid);
}

TEST(FrameParser, SkipsGarbageBeforeTheSyncBytes) {
    // A lone 55, an AA without 55 and a doubled 55 must not start a frame.
    const Bytes frame = Frame(0x04, {0x10, 0x20}, 0x30);
    // After a doubled 55 the second one must still count as a possible start: the AA that follows
    // it comes from the frame, and dropping both would lose that frame.
    Bytes stream = {0x00, 0x55, 0x01, 0xAA, 0x55, 0x55};
    const size_t garbage = stream.size() - 1; // the last 55 begins the frame's sync
    stream.insert(stream.end(), frame.begin() + 1, frame.end());
    FrameParser p(kChannelData);
    auto frames = FeedAll(p, stream);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].valid);
    EXPECT_EQ(frames[0].raw, frame);
    EXPECT_EQ(p.Discarded(), garbage);
}

TEST(FrameParser, BadComplementsAreInvalidAndTheNextFrameIsFound) {
    struct Case {
        const char* name;
        Bytes bad;
        // How many bytes the invalid frame keeps, up to and including the complement that failed:
        // 4 for the address, where 0x24 needs DB and gets DA, and 6 for the length, where 01 needs
        // FE and gets FF.
        size_t rawSize;
    };
    const Case cases[] = {
        {"address", {0x55, 0xAA, 0x24, 0xDA, 0x01, 0xFE, 0x00, 0x00}, 4},
        {"length", {0x55, 0xAA, 0x24, 0xDB, 0x01, 0xFF, 0x00, 0x00}, 6},
    };
    for (const auto& c : cases) {
        Bytes stream = c.bad;
        const Bytes good = Frame(0x34, {0x07}, 0x07);
        stream.insert(stream.end(), good.begin(), good.end());
        FrameParser p(kChannelData);
        auto frames = FeedAll(p, stream);
        ASSERT_EQ(frames.size(), 2u) << c.name;
        EXPECT_FALSE(frames[0].valid) << c.name;
        EXPECT_EQ(frames[0].raw, Bytes(c.bad.begin(), c.bad.begin() + static_cast<std::ptrdiff_t>(c.rawSize)))
            << c.name;
        EXPECT_EQ(frames[0].address, 0x24) << c.name;
        EXPECT_TRUE(frames[1].valid) << c.name;
        EXPECT_EQ(frames[1].raw, good) << c.name;
    }
}

TEST(FrameParser, SyncInsideABadHeaderStartsTheNextFrame) {
    const Bytes good = Frame(0x14, {0x01, 0x02}, 0x03);
    // The complement of 10 is EF, but the next byte is the 55 of the good frame. After failing as
    // a complement it must be looked at again as a sync byte, or the good frame would be missed.
    Bytes stream = {0x55, 0xAA, 0x10};
    stream.insert(stream.end(), good.begin(), good.end());
    FrameParser p(kChannelData);
    auto frames = FeedAll(p, stream);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].valid);
    EXPECT_TRUE(frames[1].valid);
    EXPECT_EQ(frames[1].raw, good);
}

TEST(FrameParser, TruncatedFrameIsInvalidAtTheEnd) {
    const Bytes frame = Frame(0x24, {1, 2, 3, 4}, 0);
    FrameParser p(kChannelData);
    // Eight of the 11 bytes: the six of the header and two of the four data bytes, which Finish
    // hands out below.
    EXPECT_TRUE(p.Feed(frame.data(), 8).empty());
    auto frames = p.Finish();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].valid);
    EXPECT_EQ(frames[0].raw, Bytes(frame.begin(), frame.begin() + 8));
    EXPECT_EQ(frames[0].data, (Bytes{1, 2}));
    // The first Finish also cleared the parser, so nothing is returned twice.
    EXPECT_TRUE(p.Finish().empty());
}

// 255 is the most the one-byte length can state. The data runs from 00 to FE and so holds both 55
// and AA, which must be taken by count and not as sync bytes.
TEST(FrameParser, LongestFrameOf255DataBytes) {
    Bytes data(255);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    const Bytes frame = Frame(0xEF, data, 0x00);
    FrameParser p(kChannelData);
    auto frames = FeedAll(p, frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].valid);
    EXPECT_EQ(frames[0].data, data);
    EXPECT_EQ(frames[0].id, 14);
}

TEST(FrameParser, RandomFramesBetweenNoiseAndRandomSplits) {
    std::mt19937 rng(20036);
    std::uniform_int_distribution<int> byte(0, 255), noiseLength(0, 6), length(0, 40), split(1, 30);
    for (int round = 0; round < 50; ++round) {
        Bytes stream;
        std::vector<Bytes> sent;
        for (int i = 0; i < 20; ++i) {
            for (int k = noiseLength(rng); k > 0; --k) {
                int b = byte(rng);
                stream.push_back(static_cast<uint8_t>(b == 0x55 ? 0x54 : b)); // noise never holds a sync byte
            }
            Bytes data(static_cast<size_t>(length(rng)));
            // Unlike the noise, the data may hold 55 AA, which must pass as data inside a frame.
            for (auto& d : data)
                d = static_cast<uint8_t>(byte(rng));
            // The trailing byte is random too, yet the frame must be valid: the parser hands it on
            // and does not check it against the data.
            sent.push_back(Frame(static_cast<uint8_t>(byte(rng)), data, static_cast<uint8_t>(byte(rng))));
            stream.insert(stream.end(), sent.back().begin(), sent.back().end());
        }
        FrameParser p(kChannelData);
        std::vector<Bytes> got;
        for (size_t pos = 0; pos < stream.size();) {
            const size_t n = std::min(stream.size() - pos, static_cast<size_t>(split(rng)));
            for (auto& f : p.Feed(stream.data() + pos, n)) {
                EXPECT_TRUE(f.valid);
                got.push_back(f.raw);
            }
            pos += n;
        }
        EXPECT_TRUE(p.Finish().empty());
        ASSERT_EQ(got, sent) << "round " << round;
    }
}

// An s-command frame (16-bit length, low byte first) between command frames, split at every point:
// cut whole when s-commands are taken, a bad header that the search skips when they are not.
TEST(FrameParser, SCommandFramesAreCutOnlyWhenTaken) {
    const Bytes before = Frame(0x3F, {0x82, 0x01}, 0x00);
    const Bytes after = Frame(0x31, {0x05}, 0x00);
    // The length bytes 04 01 give 0x0104, or 260, so the frame is 6 + 260 = 266 bytes, with no
    // trailing byte. Read as a one-byte length, 04 would need FB after it, which makes this a bad
    // header for the plain parser.
    Bytes s = {0x55, 0xAA, 0x30, 0xCF, 0x04, 0x01, 0x0A};
    s.resize(6 + 0x104, 0x11); // N = 0x104: the code and 259 parameter bytes
    Bytes stream = before;
    stream.insert(stream.end(), s.begin(), s.end());
    stream.insert(stream.end(), after.begin(), after.end());
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        FrameParser p(kChannelSerial);
        p.SetSCommands(FrameParser::SFrames::Mixed);
        auto frames = p.Feed(stream.data(), cut);
        for (auto& f : p.Feed(stream.data() + cut, stream.size() - cut))
            frames.push_back(std::move(f));
        ASSERT_EQ(frames.size(), 3u) << cut;
        EXPECT_EQ(frames[0].raw, before);
        EXPECT_FALSE(frames[0].sCommand);
        EXPECT_TRUE(frames[1].valid);
        EXPECT_TRUE(frames[1].sCommand);
        EXPECT_EQ(frames[1].id, 3);
        EXPECT_EQ(frames[1].raw, s);
        EXPECT_EQ(frames[1].data, Bytes(s.begin() + 6, s.end()));
        EXPECT_EQ(frames[2].raw, after);
    }
    FrameParser plain(kChannelSerial);
    auto frames = FeedAll(plain, stream);
    ASSERT_EQ(frames.size(), 3u);
    // The header is cut off as an invalid frame; the bytes after it hold no 55, so the search runs
    // on to the last frame.
    EXPECT_FALSE(frames[1].valid);
    EXPECT_FALSE(frames[1].sCommand);
    EXPECT_EQ(frames[2].raw, after);
}

} // namespace frame_parser_tests
