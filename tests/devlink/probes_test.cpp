// Module probes on a serial line and on a network link: style probe, master identify, module checks.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "serial_fixture.h"

namespace serial_test::probes_tests {
namespace {

using zolemu::ChainModule;
using zolemu::ReplyOf;

// Puts the emulated device and the host on the same 9600 baud, the rate under which SentAt later
// looks up the bytes. RawFrames strips the recorded frames to their wire bytes, so tests can
// compare whole frames.
class ProbeSerial : public SerialLine {
  protected:
    void SetUp() override {
        SerialLine::SetUp();
        dev.SetBaud(9600);
        ASSERT_TRUE(OpenRaw(9600));
    }
    std::vector<Bytes> RawFrames() {
        std::vector<Bytes> out;
        for (const auto& f : dev.Frames())
            out.push_back(f.raw);
        return out;
    }
};

// Neither 15 nor -1 is accepted as an ID: the call answers 255 before anything reaches the wire.
TEST_F(ProbeSerial, StyleProbeOfAnAbsentIdSendsNothing) {
    EXPECT_EQ(net.ZOL_device(15), 255);
    EXPECT_EQ(net.ZOL_device(-1), 255);
    EXPECT_TRUE(SentAt(9600).empty());
}

TEST_F(ProbeSerial, StyleProbeStoresTheAnsweredStyle) {
    dev.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        // The high half of 0x39 is the ID 3, and 0xC6 is its complement (the two add up to 0xFF).
        // 01 FE announces one data byte in the same way, and the style 0x12 = 18 comes twice so
        // that the copies can be compared.
        if (f.group == ctrl_zol::kGroupProbe && f.id == 3)
            return ReplyOf({0x55, 0xAA, 0x39, 0xC6, 0x01, 0xFE, 0x12, 0x12});
        return std::nullopt;
    });
    EXPECT_EQ(net.ZOL_device(3), 18);
    EXPECT_EQ(net.m_Style[3], 18);
    ASSERT_EQ(RawFrames().size(), 1u);
    EXPECT_EQ(RawFrames()[0], (Bytes{0x55, 0xAA, 0x39, 0xC6, 0x00, 0xFF, 0x00}));
}

TEST_F(ProbeSerial, MismatchingStyleBytesGive255AfterOneRepeat) {
    dev.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        // The copies of the style differ, 0x12 against 0x13, so the answer is rejected although
        // its header is correct.
        if (f.group == ctrl_zol::kGroupProbe)
            return ReplyOf({0x55, 0xAA, 0x39, 0xC6, 0x01, 0xFE, 0x12, 0x13});
        return std::nullopt;
    });
    // A marker value: finding it again afterwards shows that the failed probe did not write the
    // style.
    net.m_Style[3] = 0xFF;
    EXPECT_EQ(net.ZOL_device(3), 255);
    EXPECT_EQ(net.m_Style[3], 0xFF);
    // The repeat is the same probe with one more 00.
    EXPECT_EQ(SentAt(9600), (Bytes{0x55, 0xAA, 0x39, 0xC6, 0x00, 0xFF, 0x00, 0x55, 0xAA, 0x39, 0xC6, 0x00,
                                   0xFF, 0x00, 0x00}));
}

TEST_F(ProbeSerial, SilentIdGives255WithoutRepeat) {
    EXPECT_EQ(net.ZOL_device(4), 255);
    // Seven bytes are one probe. Silence ends the attempt; only an answer that came but was wrong
    // leads to the repeat.
    EXPECT_EQ(SentAt(9600).size(), 7u);
}

TEST_F(ProbeSerial, StyleProbeAnswerInTheRepeatIsReturnedButNotStored) {
    // The device thread may still call the handler after the body: it owns its counter.
    auto calls = std::make_shared<std::atomic<int>>(0);
    dev.SetHandler([calls](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.group != ctrl_zol::kGroupProbe) return std::nullopt;
        // Three stray bytes spoil the first answer, so the style 5 can only come from the repeat.
        if (++*calls == 1) return ReplyOf({0x01, 0x02, 0x03});
        return ReplyOf({0x55, 0xAA, 0x29, 0xD6, 0x01, 0xFE, 0x05, 0x05});
    });
    net.m_Style[2] = 0xFF;
    EXPECT_EQ(net.ZOL_device(2), 5);
    // The style goes back to the caller but the table keeps its old entry, so code that reads
    // m_Style after such a probe does not see the 5.
    EXPECT_EQ(net.m_Style[2], 0xFF);
}

TEST_F(ProbeSerial, TslProbeAsksAgainAfterAnInvalidAnswer) {
    // The device thread may still call the handler after the body: it owns its counter.
    auto calls = std::make_shared<std::atomic<int>>(0);
    dev.SetHandler([calls](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.group != ctrl_zol::kGroupProbe) return std::nullopt;
        if (++*calls == 1) return ReplyOf({0x00, 0x11, 0x22});
        return ReplyOf({0x55, 0xAA, 0x19, 0xE6, 0x01, 0xFE, 0x08, 0x08, 0, 0, 0, 0, 0});
    });
    // This mode changes the repeat in two ways that the checks below pin down: it follows a pause,
    // and its answer is stored, unlike in the test above.
    net.m_TSLMode = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.ZOL_device(1), 8);
    EXPECT_GE(MsSince(start), 2000) << "the second probe follows a 2 s pause";
    EXPECT_EQ(net.m_Style[1], 8) << "the TSL repeat stores the style";
    // The first probe has 7 bytes and the repeat 8, one more as in the plain mode.
    EXPECT_EQ(SentAt(9600).size(), 7u + 8u);
}

// One row of the table below. An empty answer means that no master reply is set on the device, so
// it stays silent.
struct MasterCase {
    const char* name;
    Bytes answer;
    int result;
    Bytes out;
    int identifies; // master identify frames on the wire
};
// GoogleTest finds this by argument lookup and prints the case name in failures; without it the
// struct would show as raw bytes.
void PrintTo(const MasterCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter through WithParamInterface because the fixture already brings the GoogleTest
// base class; TestWithParam would bring in a second one.
class MasterIdentify : public ProbeSerial, public ::testing::WithParamInterface<MasterCase> {};

TEST_P(MasterIdentify, AnswersAndResends) {
    const MasterCase& c = GetParam();
    if (!c.answer.empty()) dev.SetMasterReply(c.answer);
    // Starts at zero, so the FF FF expected when nothing answers must have been written by the
    // call.
    unsigned char out[2] = {0, 0};
    EXPECT_EQ(net.PLOX_Device(out, 0), c.result);
    EXPECT_EQ((Bytes{out[0], out[1]}), c.out);
    int identifies = 0;
    for (const Bytes& f : RawFrames()) {
        EXPECT_EQ(f, (Bytes{0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x19, 0x00}));
        ++identifies;
    }
    EXPECT_EQ(identifies, c.identifies);
    // Checks the board flag only after a success, and keeps the index within the IDs 0 to 15.
    if (c.result && c.out[0] <= 15) {
        EXPECT_EQ(net.m_IsIPBoard[c.out[0]], 1);
    }
}

// The rows separate three outcomes. A full acknowledgement settles it with one frame, a bare ID
// and style is asked for three times, and silence is asked only once. After three bare answers
// style 0x11 succeeds for ID 3 but not for ID 15, and style 5 fails.
INSTANTIATE_TEST_SUITE_P(
    Serial, MasterIdentify,
    ::testing::Values(
        MasterCase{"Acknowledged", {0x02, 0x12, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, 1, {0x02, 0x12}, 1},
        // A new board answering its ID and style alone still counts; it is asked three times.
        MasterCase{"NewBoardWithoutAck", {0x03, 0x11}, 1, {0x03, 0x11}, 3},
        MasterCase{"Id15WithoutAck", {0x0F, 0x11}, 0, {0x0F, 0x11}, 3},
        MasterCase{"OlderBoardWithoutAck", {0x03, 0x05}, 0, {0x03, 0x05}, 3},
        MasterCase{"Nothing", {}, 0, {0xFF, 0xFF}, 1}),
    [](const ::testing::TestParamInfo<MasterCase>& p) { return std::string(p.param.name); });

TEST_F(ProbeSerial, MasterDeviceAcceptsStyle17OrAnAcknowledgement) {
    dev.SetMasterReply({0x04, 0x11});
    unsigned char out[2] = {0, 0};
    EXPECT_EQ(net.Master_Device(out), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 0x11);
    // Style 0x12 without an acknowledgement is refused, though 0x11 in the same form was accepted.
    dev.SetMasterReply({0x04, 0x12});
    EXPECT_EQ(net.Master_Device(out), 0);
}

TEST_F(ProbeSerial, NewCheckModuleOfStyle20CarriesTheSubId) {
    dev.AddModule(Mod(2, 20));
    dev.SetAckStatus(7);
    net.m_Style[2] = 20;
    EXPECT_EQ(net.NewCheckModule(2, 3, 0), 7);
    // Only the host's table changes; the emulated module stays as added. The frame layout thus
    // follows m_Style, not what the module really is.
    net.m_Style[2] = 5;
    EXPECT_EQ(net.NewCheckModule(2, 3, 0), 7);
    const auto frames = RawFrames();
    ASSERT_EQ(frames.size(), 2u);
    // With style 20 the sub-ID 3 is a sixth data byte and the count pair is 06 F9. With style 5 it
    // is left out and the pair is 05 FA.
    EXPECT_EQ(frames[0],
              (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x06, 0xF9, 0x10, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00}));
    EXPECT_EQ(frames[1], (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x05, 0xFA, 0x10, 0x04, 0x00, 0x00, 0x00, 0x00}));
}

// No module was added, so ID 6 stays silent and the status comes back as 0.
TEST_F(ProbeSerial, NewCheckModuleWithoutAnswerGives0) {
    EXPECT_EQ(net.NewCheckModule(6, 0, 0), 0);
}

TEST_F(ProbeSerial, NewCheckZOL8000ModuleReadsTheStateByte) {
    ChainModule m = Mod(1, 17);
    // 0xC5 is 1100 0101 in binary: bits 7 and 6 are both set, which is why both audio flags are
    // expected to be 1.
    m.boardState = 0xC5;
    dev.AddModule(m);
    net.m_Style[1] = 17;
    unsigned char state = 0;
    EXPECT_TRUE(net.NewCheckZOL8000Module(1, &state, 0, 50));
    EXPECT_EQ(state, 0xC5);
    EXPECT_EQ(net.m_AudioStateKnown[1], 1);
    EXPECT_EQ(net.m_AudioBit7A[1], 1);
    EXPECT_EQ(net.m_AudioBit6[1], 1);
    ASSERT_EQ(RawFrames().size(), 1u);
    EXPECT_EQ(RawFrames()[0], (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x6D, 0x00}));
}

TEST_F(ProbeSerial, NewCheckZOL8000ModuleAsksTwiceThenFails) {
    net.m_Style[1] = 17;
    unsigned char state = 0x33;
    EXPECT_FALSE(net.NewCheckZOL8000Module(1, &state, 0, 5));
    // On failure the caller's byte is left as it was, so the return value has to be checked before
    // the state is used.
    EXPECT_EQ(state, 0x33);
    EXPECT_EQ(RawFrames().size(), 2u);
}

TEST_F(ProbeSerial, SAA7115RegisterWrite) {
    dev.AddModule(Mod(2, 5));
    EXPECT_EQ(net.SAA7115_Reg(2, 4, 0x9A, 0x1E), 1);
    ASSERT_EQ(RawFrames().size(), 1u);
    // 0x24 joins the module ID 2 and the second argument 4 in one byte, followed by its complement
    // 0xDB. 02 FD counts the two data bytes, 9A and 1E.
    EXPECT_EQ(RawFrames()[0], (Bytes{0x55, 0xAA, 0x24, 0xDB, 0x02, 0xFD, 0x9A, 0x1E, 0x00}));
}

class ProbeNet : public NetLine {};

// Over the serial line a good first answer also fills m_Style; here only the return value carries
// the style.
TEST_F(ProbeNet, StyleProbeIsJudgedAsReplyKind2) {
    dev.AddModule(Mod(3, 18));
    EXPECT_EQ(net.ZOL_device(3), 18);
    EXPECT_EQ(net.m_Style[3], 0) << "the network probe does not store the style";
}

TEST_F(ProbeNet, StyleProbeWithMismatchingPairGives255) {
    dev.SetHandler([](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> {
        // The same unequal pair as in the serial test, with five zero bytes behind it; the network
        // path rejects it too.
        return ReplyOf({0x55, 0xAA, 0x39, 0xC6, 0x01, 0xFE, 0x12, 0x13, 0, 0, 0, 0, 0});
    });
    EXPECT_EQ(net.ZOL_device(3), 255);
}

TEST_F(ProbeNet, MasterIdentifyOverTheNetwork) {
    // The ID and style are followed by the same five bytes as in the acknowledged serial case, and
    // the result is the same 1.
    dev.SetMasterReply({0x02, 0x11, 0x00, 0xFF, 0x5A, 0xA5, 0x01});
    unsigned char out[2] = {0, 0};
    EXPECT_EQ(net.PLOX_Device(out, 0), 1);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(out[1], 0x11);
}

} // namespace
} // namespace serial_test::probes_tests
