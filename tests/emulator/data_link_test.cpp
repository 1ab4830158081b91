/*
 * Checks how the emulator serves a client on its data connection: incoming bytes are cut into
 * frames, recorded, and answered from the reply queue first, then by the handler, then with the
 * default acknowledgement. The tests send hand-built bytes through the fixture's client and
 * compare the raw bytes that come back. Where a test needs the records, it calls WaitFrames before
 * it reads Frames(), so that the emulator has had time to store them. An empty ReadSome over
 * kQuietMs stands for "no answer". Further tests cover delayed and split replies, silence, and a
 * connection ended by either side.
 */
#include "emulator_fixture.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace data_link_tests {

using namespace zolemu;
using namespace zolemu_test;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change of the system time cannot disturb the timing test. The cast
// cuts fractions off: 149.9 ms counts as 149.
long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

// Both settings are made anew for each case, because they stay in force in the emulator. The extra
// byte is a 00 after the status, which makes the answer 6 bytes instead of 5. The quiet read at
// the end shows that nothing beyond the expected bytes was sent.
TEST_F(DataLink, AcknowledgesWithTheChosenStatus) {
    struct Case {
        uint8_t status;
        bool extra;
        Bytes expected;
    };
    const Case cases[] = {
        {1, false, Ack(1)},
        {0, false, Ack(0)},
        {0xFF, false, Ack(0xFF)},
        {1, true, {0x00, 0xFF, 0x5A, 0xA5, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        emu.SetAckStatus(c.status);
        emu.SetExtraAckByte(c.extra);
        ASSERT_TRUE(client.Send(Frame(0x16, {0x05, 0x01}, 0x06)));
        // The status is converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(client.Read(c.expected.size(), kWaitMs), c.expected) << int(c.status);
    }
    EXPECT_TRUE(client.ReadSome(kQuietMs).empty());
}

TEST_F(DataLink, RecordsFramesSentWholeSplitAndAfterGarbage) {
    const Bytes a = Frame(0x26, {0xF0, 0x20}, 0x10);
    const Bytes b = Frame(0x3F, {0x82, 0x01, 0x02, 0x03}, 0x00);
    ASSERT_TRUE(client.Send(a));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
    // Split over three segments with pauses, behind noise.
    Bytes noisy = {0x12, 0x55, 0x00, 0xAA};
    // The noise holds a 55 and an AA that do not stand together, so neither may be taken for the
    // start of a frame.
    noisy.insert(noisy.end(), b.begin(), b.end());
    // The 15 bytes are cut at awkward places: the first segment ends right after the frame's 55
    // AA, the second after its length byte 04, and the third starts with the complement FB.
    for (auto [from, to] : {std::pair<size_t, size_t>{0, 6}, {6, 9}, {9, noisy.size()}}) {
        ASSERT_TRUE(client.Send(Bytes(noisy.begin() + static_cast<std::ptrdiff_t>(from),
                                      noisy.begin() + static_cast<std::ptrdiff_t>(to))));
        // The pause makes it likely that the pieces arrive as separate segments instead of being
        // joined.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].raw, a);
    EXPECT_EQ(frames[0].channel, kChannelData);
    EXPECT_EQ(frames[1].raw, b);
    // The address byte 0x3F splits into the id 3 in its high half and the group F in its low half.
    EXPECT_EQ(frames[1].id, 3);
    EXPECT_EQ(frames[1].group, 0xF);
    EXPECT_EQ(frames[1].data, (Bytes{0x82, 0x01, 0x02, 0x03}));
    EXPECT_TRUE(frames[1].valid);
    emu.ClearRecords();
    EXPECT_TRUE(emu.Frames().empty());
}

// The parser must go on with the bytes left over after the first frame; otherwise the second would
// wait for more input. The address 0x14 gives the id 1 checked at the end.
TEST_F(DataLink, TwoFramesInOneSegmentAreBothAnswered) {
    Bytes both = Frame(0x04, {1}, 1);
    const Bytes second = Frame(0x14, {2}, 2);
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(client.Send(both));
    Bytes two = Ack(1);
    two.insert(two.end(), two.begin(), two.end());
    EXPECT_EQ(client.Read(10, kWaitMs), two);
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    EXPECT_EQ(emu.Frames()[1].id, 1);
}

TEST_F(DataLink, InvalidFrameIsRecordedAndNotAnswered) {
    // The address check is wrong: 0x16 needs E9, since the two must add up to FF, and E8 is sent.
    // The length pair 01 FE is right. The valid frame sent afterwards shows that the parser has
    // recovered.
    ASSERT_TRUE(client.Send({0x55, 0xAA, 0x16, 0xE8, 0x01, 0xFE, 0x00, 0x00}));
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_TRUE(client.ReadSome(kQuietMs).empty());
    EXPECT_FALSE(emu.Frames()[0].valid);
    ASSERT_TRUE(client.Send(Frame(0x16, {0x01}, 0x01)));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    EXPECT_TRUE(emu.Frames()[1].valid);
}

// Queued bytes go out exactly as given, with no acknowledgement added, and each frame uses up one
// entry. The third frame finds the queue empty and gets the default.
TEST_F(DataLink, QueuedRepliesComeFirstInOrderThenTheDefault) {
    emu.QueueReply(ReplyOf({0x03, 'a', 'b', 'c', 0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    emu.QueueReply(ReplyOf({0x10, 0x27, 0x01})); // a length prefix of 10000 bytes, and nothing after it
    const Bytes frame = Frame(0x2B, {0x01}, 0x00);
    ASSERT_TRUE(client.Send(frame));
    EXPECT_EQ(client.Read(9, kWaitMs), (Bytes{0x03, 'a', 'b', 'c', 0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    ASSERT_TRUE(client.Send(frame));
    EXPECT_EQ(client.Read(3, kWaitMs), (Bytes{0x10, 0x27, 0x01}));
    ASSERT_TRUE(client.Send(frame));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
}

TEST_F(DataLink, EmptyQueuedReplyLeavesOneFrameUnanswered) {
    // An empty reply still counts as an entry: it is spent on the first frame, and the next gets
    // the default again.
    emu.QueueReply(Reply{});
    ASSERT_TRUE(client.Send(Frame(0xFF, {0x01}, 0x00)));
    EXPECT_TRUE(client.ReadSome(kQuietMs).empty());
    ASSERT_TRUE(client.Send(Frame(0x05, {0x01}, 0x01)));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
}

TEST_F(DataLink, ChunkedReplyArrivesLateInSeparateSegments) {
    Reply r;
    r.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The chunk sizes cover 5 of the 10 bytes; the remaining 5 go out as a third piece.
    r.chunks = {2, 3};
    r.delayMs = 150;
    r.gapMs = 100;
    emu.QueueReply(r);
    const auto sent = Clock::now();
    ASSERT_TRUE(client.Send(Frame(0x0F, {0x90}, 0x00)));
    std::vector<Bytes> pieces;
    std::vector<long long> at;
    Bytes all;
    while (all.size() < r.bytes.size()) {
        Bytes piece = client.ReadSome(kWaitMs);
        ASSERT_FALSE(piece.empty());
        at.push_back(MsSince(sent));
        all.insert(all.end(), piece.begin(), piece.end());
        pieces.push_back(piece);
    }
    EXPECT_EQ(all, r.bytes);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (Bytes{1, 2}));
    EXPECT_EQ(pieces[1], (Bytes{3, 4, 5}));
    // Measured from the send: a late read of one piece must not shrink the next gap.
    EXPECT_GE(at[0], 140);
    EXPECT_GE(at[1], 240);
    EXPECT_GE(at[2], 340);
}

// The second reply has no delay of its own, but must not overtake the first, which is held for 150
// ms.
TEST_F(DataLink, RepliesKeepTheirOrderWhenALateOneIsPending) {
    Reply late = ReplyOf({0xA1});
    late.delayMs = 150;
    emu.QueueReply(late);
    emu.QueueReply(ReplyOf({0xB2}));
    ASSERT_TRUE(client.Send(Frame(0x0F, {1}, 0)));
    ASSERT_TRUE(client.Send(Frame(0x0F, {2}, 0)));
    EXPECT_EQ(client.Read(2, kWaitMs), (Bytes{0xA1, 0xB2}));
}

TEST_F(DataLink, LargeReplyReachesASlowReader) {
    Bytes big(256 * 1024);
    // The pattern repeats every 256 bytes, so a single lost or doubled byte shifts the rest and
    // shows in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    emu.QueueReply(ReplyOf(big));
    ASSERT_TRUE(client.Send(Frame(0x0F, {1}, 0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the emulator's socket fill
    EXPECT_EQ(client.Read(big.size(), 5000), big);
}

// A frame that arrives during silence is recorded but takes nothing from the queue, so 0x42 is
// still there for the first frame after it.
TEST_F(DataLink, SilentRecordsButNeverAnswersAndKeepsTheQueue) {
    emu.QueueReply(ReplyOf({0x42}));
    emu.SetSilent(true);
    ASSERT_TRUE(client.Send(Frame(0x16, {0x01}, 0x01)));
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_TRUE(client.ReadSome(kQuietMs).empty());
    emu.SetSilent(false);
    ASSERT_TRUE(client.Send(Frame(0x16, {0x01}, 0x01)));
    EXPECT_EQ(client.Read(1, kWaitMs), Bytes{0x42});
}

TEST_F(DataLink, HandlerAnswersAfterTheQueueAndBeforeTheDefault) {
    emu.SetHandler([](const ReceivedFrame& f) -> std::optional<Reply> {
        // Only group 9 is answered here; for other frames the empty result passes them on to the
        // default acknowledgement. The first 0x29 frame also has group 9, yet gets 0x77 because
        // the queue comes first.
        if (f.group == 0x9)
            return ReplyOf({0x55, 0xAA, static_cast<uint8_t>(f.address),
                            static_cast<uint8_t>(0xFF - f.address), 0x01, 0xFE, 0x11, 0x11});
        return std::nullopt;
    });
    emu.QueueReply(ReplyOf({0x77}));
    ASSERT_TRUE(client.Send(Frame(0x29, {0x00}, 0x00)));
    EXPECT_EQ(client.Read(1, kWaitMs), Bytes{0x77});
    ASSERT_TRUE(client.Send(Frame(0x29, {0x00}, 0x00)));
    EXPECT_EQ(client.Read(8, kWaitMs), (Bytes{0x55, 0xAA, 0x29, 0xD6, 0x01, 0xFE, 0x11, 0x11}));
    ASSERT_TRUE(client.Send(Frame(0x26, {0x01}, 0x01)));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
}

// No frame is sent first, so these bytes cannot be a reply to anything.
TEST_F(DataLink, UnsolicitedBytesOnTheDataLink) {
    emu.SendRaw({0xDE, 0xAD});
    EXPECT_EQ(client.Read(2, kWaitMs), (Bytes{0xDE, 0xAD}));
}

TEST_F(DataLink, DropWithResetOrCloseIsSeenByTheClient) {
    struct Case {
        bool reset;
        int end;
    };
    // A reset reaches the client as ECONNRESET, an orderly close as 0. Each case opens its own
    // connection, since the one before has been dropped.
    for (const Case c : {Case{true, ECONNRESET}, Case{false, 0}}) {
        ASSERT_TRUE(client.ConnectTcp(emu.Address(), 20036));
        const int before = emu.DataConnectionCount();
        // The newest connection is the current one.
        for (int i = 0; i < 100 && emu.DataConnectionCount() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        emu.DropDataLink(c.reset);
        EXPECT_EQ(client.WaitEnd(kWaitMs), c.end) << (c.reset ? "reset" : "close");
    }
}

TEST_F(DataLink, PeerCloseInsideAFrameRecordsItInvalid) {
    const Bytes frame = Frame(0x2F, {1, 2, 3}, 0);
    // Seven of the frame's ten bytes: the six header bytes and the first of three data bytes. The
    // part received is kept in raw and marked invalid.
    ASSERT_TRUE(client.Send(Bytes(frame.begin(), frame.begin() + 7)));
    client.Close();
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    const auto f = emu.Frames()[0];
    EXPECT_FALSE(f.valid);
    EXPECT_EQ(f.raw.size(), 7u);
    // The emulator goes on listening.
    ASSERT_TRUE(client.ConnectTcp(emu.Address(), 20036));
    ASSERT_TRUE(client.Send(Frame(0x05, {1}, 1)));
    EXPECT_EQ(client.Read(5, kWaitMs), Ack(1));
    // The fixture's first connection and the one reopened here.
    EXPECT_EQ(emu.DataConnectionCount(), 2);
}

} // namespace data_link_tests
