// Serial detection against an emulated chain that understands one baud rate: the master phase, the
// older-module scan, the TSL phases by the mode byte, the loop-back plug and the reconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ctrl_zol/private_messages.h"
#include "serial_fixture.h"
#include "test_support.h"

namespace serial_test::serial_detect_tests {
namespace {

using zolemu::ChainModule;
using zolemu::LineRole;

// Rates in the order the master phase tries them. The start index 0 stands for 14400 and index 6
// for 9600, so 14400 comes first and the slow rates at indexes 1 to 5 are left out.
constexpr int kMasterOrder[6] = {14400, 9600, 19200, 38400, 57600, 115200};
// The older-module scan has no 19200 step, unlike the master phase and the last TSL phase.
constexpr int kOlderOrder[5] = {14400, 9600, 38400, 57600, 115200};

// Runs the detection on an unopened link and judges it by the traffic the emulated device
// recorded. The viewer is built together with the fixture, so it already exists when the test body
// makes its first call.
class Detect : public SerialLine {
  protected:
    // Frames of ID `id` (group 0xF) with sub-command `sub`, and the rates they went out at.
    std::vector<int> ExtendedRates(int id, uint8_t sub) {
        // Repeats are kept here, unlike in ProbeRates, so a comparison with a one-element vector
        // also proves that the request went out exactly once.
        std::vector<int> rates;
        for (const auto& f : dev.Frames())
            if (f.group == 0x0F && f.id == id && !f.data.empty() && f.data[0] == sub) rates.push_back(f.baud);
        return rates;
    }
    // Built from the chunks instead of the parsed frames. As a set it tells which rates were
    // touched, not in which order or how often.
    std::set<int> RatesUsed() {
        std::set<int> rates;
        for (const auto& c : dev.Chunks())
            rates.insert(c.baud);
        return rates;
    }

    devlink_test::TraceViewer viewer;
    // A baud-table index that works both ways: it sets where a mode 0 search starts and receives
    // the index of the rate that answered.
    char baud = 0;
    // Receives the module ID in [0] and its style in [1]; a refused or failed master leaves 0xFF
    // there.
    unsigned char out[2] = {0, 0};
};

class MasterAtRate : public Detect, public ::testing::WithParamInterface<int> {};

TEST_P(MasterAtRate, FoundAtItsRateAndStops) {
    const int rate = GetParam();
    dev.SetBaud(rate);
    dev.AddModule(Mod(1, 18));
    dev.SetMaster(1);
    // Starting at the module's own index makes the very first identify succeed. For 19200 that is
    // index 7, so 14400 and 9600 must not show up in the recorded rates.
    baud = static_cast<char>(IndexOf(rate));
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, kWnd));
    EXPECT_EQ(baud, IndexOf(rate));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 18);
    EXPECT_EQ(net.m_ConnectToPcID, 1);
    EXPECT_EQ(net.m_ToPCStyle, 18);
    // m_Style is indexed by module ID, so the style of ID 1 is found at [1].
    EXPECT_EQ(net.m_Style[1], 18);
    EXPECT_EQ(net.m_ComPort, kCom);
    EXPECT_EQ(net.IsOnline(), 1);
    EXPECT_EQ(net.m_LinkMode, kLinkSerial);
    EXPECT_EQ(IdentifyRates(), std::vector<int>{rate});
    // Firmware text, board state (style 18), parameter block and sub-module list, all at that rate.
    EXPECT_EQ(ExtendedRates(1, 0xFF), std::vector<int>{rate});
    EXPECT_EQ(ExtendedRates(1, 0x6D), std::vector<int>{rate});
    EXPECT_EQ(ExtendedRates(1, 0x83), std::vector<int>{rate});
    EXPECT_EQ(ExtendedRates(1, 0x15), std::vector<int>{rate});
    EXPECT_EQ(RatesUsed(), std::set<int>{rate});
    EXPECT_TRUE(viewer.Has("PLOX_Device port7 OK"));
    // kWnd was passed to the call, so an empty list means that no text was sent, not that a window
    // was lacking.
    EXPECT_TRUE(HostRecord::Get().Texts(ctrl_zol::kMsgDetectText).empty())
        << "no progress texts outside the TSL mode";
}

INSTANTIATE_TEST_SUITE_P(BaudTable, MasterAtRate, ::testing::ValuesIn(kMasterOrder));

TEST_F(Detect, MasterPhaseSkips300To4800AndFallsBackToTheOlderScan) {
    // Nothing answers: every rate of both phases is tried once, in order, then the detection fails.
    dev.SetBaud(2400);
    // The module and its master do exist, but 2400 is in neither rate list, so no request reaches
    // them at a rate they understand.
    dev.AddModule(Mod(0, 5));
    dev.SetMaster(0);
    baud = 0;
    EXPECT_FALSE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    EXPECT_EQ(IdentifyRates(), std::vector<int>(std::begin(kMasterOrder), std::end(kMasterOrder)));
    // IDs 0 and 14 are the two ends of the scan. Seeing the full rate list for both shows that
    // every rate was scanned up to the last ID.
    EXPECT_EQ(ProbeRates(0), std::vector<int>(std::begin(kOlderOrder), std::end(kOlderOrder)));
    EXPECT_EQ(ProbeRates(14), std::vector<int>(std::begin(kOlderOrder), std::end(kOlderOrder)));
    for (int slow : {300, 600, 1200, 2400, 4800})
        EXPECT_EQ(RatesUsed().count(slow), 0u) << slow;
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_TRUE(viewer.Has("PLOX_Device port7 Error"));
}

// One module found by the scan. biosRead tells whether its firmware text is requested afterwards,
// which depends on more than the style: style 20 is read at 57600 but not at 9600.
struct OlderCase {
    int rate;
    int style;
    bool biosRead;
};
// GoogleTest calls this to print the parameter in failure messages instead of dumping its bytes.
void PrintTo(const OlderCase& c, std::ostream* os) {
    *os << c.rate << " baud, style " << c.style;
}

class OlderAtRate : public Detect, public ::testing::WithParamInterface<OlderCase> {};

TEST_P(OlderAtRate, FoundByTheScanAtItsRate) {
    const OlderCase& c = GetParam();
    dev.SetBaud(c.rate);
    // SetMaster is not called, so the identify stays unanswered and the detection has to go on to
    // the scan.
    dev.AddModule(Mod(1, static_cast<uint8_t>(c.style)));
    // A second module behind the first shows that the scan does not end at the first hit: ID 1 is
    // reported, yet ID 6 is stored too.
    dev.AddModule(Mod(6, 3));
    baud = 10; // only the master identify at 115200 before the scan
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    EXPECT_EQ(baud, IndexOf(c.rate));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], c.style);
    EXPECT_EQ(net.m_ConnectToPcID, 1);
    EXPECT_EQ(net.m_Style[6], 3) << "the IDs after the found one are probed and stored";
    // 0xFF marks an ID at which no module answered.
    EXPECT_EQ(net.m_Style[0], 0xFF);
    EXPECT_EQ(net.IsOnline(), 1);
    EXPECT_EQ(IdentifyRates(), std::vector<int>{115200});
    // The scan went through the older-module rates up to the one that answered, then stopped.
    const auto end = std::find(std::begin(kOlderOrder), std::end(kOlderOrder), c.rate) + 1;
    // For a module at 38400 the expected list is 14400, 9600, 38400; the rates behind it must not
    // be tried.
    EXPECT_EQ(ProbeRates(0), std::vector<int>(std::begin(kOlderOrder), end));
    EXPECT_EQ(ProbeRates(14), std::vector<int>(std::begin(kOlderOrder), end));
    EXPECT_EQ(ExtendedRates(1, 0xFF).size(), c.biosRead ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(BaudTable, OlderAtRate,
                         ::testing::Values(OlderCase{14400, 5, false}, OlderCase{9600, 20, false},
                                           OlderCase{9600, 13, true}, OlderCase{38400, 18, true},
                                           OlderCase{57600, 20, true}, OlderCase{115200, 2, false}),
                         [](const ::testing::TestParamInfo<OlderCase>& p) {
                             // The name needs both values to be unique, because 9600 and style 20
                             // each occur in two cases.
                             return std::to_string(p.param.rate) + "_style" + std::to_string(p.param.style);
                         });

TEST_F(Detect, LoopBackPlugFailsTheOlderPhaseAtOnce) {
    dev.SetRole(LineRole::Loopback);
    baud = 10;
    EXPECT_FALSE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    // These three bytes are all that goes out at 14400, the first rate of the older scan. The plug
    // sends them back, which ends the phase before any ID is probed.
    EXPECT_EQ(dev.Received(14400), (Bytes{0x13, 0x23, 0x00}));
    for (int id = 0; id <= 14; ++id)
        EXPECT_TRUE(ProbeRates(id).empty());
    EXPECT_FALSE(net.m_hComm.IsOpen());
}

TEST_F(Detect, MasterWithId15Fails) {
    dev.SetBaud(19200);
    // The reply begins with 0x0F, which is ID 15 and lies outside the scanned IDs 0 to 14. It ends
    // in the usual acknowledgement 00 FF 5A A5 with status 01, so only the ID can be the reason
    // for the refusal.
    dev.SetMasterReply({0x0F, 0x12, 0x00, 0xFF, 0x5A, 0xA5, 0x01});
    baud = static_cast<char>(IndexOf(19200));
    EXPECT_FALSE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    EXPECT_TRUE(viewer.WaitFor("Get ID == 15 "));
    // Both bytes start as 0 in the fixture, so 0xFF shows that the failing call wrote them.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(net.m_bComOpen, 0);
    // The rates after index 7 were still open, so an answer with a bad ID ends the search, while
    // silence would move it on.
    EXPECT_EQ(IdentifyRates(), std::vector<int>{19200}) << "no other rate is tried";
}

TEST_F(Detect, FailedFirmwareReadEndsTheDetection) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 18));
    dev.SetMaster(2);
    // Only the firmware text request is answered here; nullopt leaves the other frames to the
    // emulated modules, so the master identify still succeeds.
    dev.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.group == 0x0F && !f.data.empty() && f.data[0] == 0xFF)
            return zolemu::ReplyOf(Bytes(25, 'x')); // a version text without its acknowledgement
        return std::nullopt;
    });
    baud = 0;
    EXPECT_FALSE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    EXPECT_TRUE(viewer.WaitFor("PLOX_Get_BIOSVersion ID2 Error"));
    EXPECT_EQ(out[0], 0xFF);
    // 14400 stays silent and 9600 finds the master. The failed read after that neither moves on to
    // 19200 nor falls back to the older scan, which would have touched 38400.
    EXPECT_EQ(IdentifyRates(), (std::vector<int>{14400, 9600}));
    EXPECT_EQ(RatesUsed(), (std::set<int>{14400, 9600}));
    EXPECT_FALSE(net.m_hComm.IsOpen());
}

// ---- TSL mode ----

TEST_F(Detect, TslMode05ScansOnlyAt9600WithProgressTexts) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(0, 8));
    // baud is still 0 here, the index of 14400, yet only 9600 is used: in a fresh TSL detection
    // the mode byte picks the rates, not the start index.
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0x05, kWnd));
    EXPECT_EQ(baud, 6);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(net.m_TSLMode, 0x05);
    EXPECT_TRUE(IdentifyRates().empty()) << "no master identify in the TSL mode";
    EXPECT_EQ(ProbeRates(14), std::vector<int>{9600});
    EXPECT_EQ(ExtendedRates(0, 0xFF), std::vector<int>{9600}) << "firmware text read for every style";
    const auto texts = HostRecord::Get().Texts(ctrl_zol::kMsgDetectText);
    // One text for each ID from 0 to 14. The module sits at ID 0, so the count also shows that the
    // scan goes on after a hit.
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts.front(), "Detecting Module Baudrate 9600bps -- Check Module ID 0");
    EXPECT_EQ(texts.back(), "Detecting Module Baudrate 9600bps -- Check Module ID 14");
    // Texts() drops the window handle, so the full records are needed to check where each text was
    // sent.
    for (const auto& t : HostRecord::Get().All())
        if (t.msg == ctrl_zol::kMsgDetectText) {
            EXPECT_EQ(t.wnd, kWnd);
        }
}

TEST_F(Detect, TslMode05MissesAModuleAtAnotherRate) {
    dev.SetBaud(38400);
    dev.AddModule(Mod(0, 8));
    EXPECT_FALSE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0x05, nullptr));
    EXPECT_EQ(RatesUsed(), std::set<int>{9600});
}

TEST_F(Detect, Tsl38400PhaseWakesTheModulesFirst) {
    dev.SetBaud(38400);
    dev.AddModule(Mod(0, 5));
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0x07, nullptr));
    EXPECT_EQ(baud, 8);
    // The wake-up bytes are no command frames, so they are looked for in the raw bytes sent at
    // this rate.
    const Bytes sent = SentAt(38400);
    ASSERT_GE(sent.size(), 18u);
    // 18 bytes of 0xFF must come before anything else at 38400, the first probe included.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 18), Bytes(18, 0xFF));
    EXPECT_TRUE(viewer.Has("PLOX_AutoDetectZOL TSL mode Time"));
}

TEST_F(Detect, TslFourRatePhaseStartsAt115200) {
    dev.SetBaud(115200);
    dev.AddModule(Mod(0, 5));
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0x03, nullptr));
    EXPECT_EQ(baud, 10);
    // The module answers at the first rate of the phase, so the other three must stay untouched.
    EXPECT_EQ(RatesUsed(), std::set<int>{115200});
}

TEST_F(Detect, TslAllPhasesInOrder) {
    // Bit 7 runs every phase: 9600, 38400, then 115200, 57600, 19200 and 14400.
    dev.SetBaud(14400);
    dev.AddModule(Mod(0, 5));
    ASSERT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0x81, kWnd));
    EXPECT_EQ(baud, 0);
    // ProbeRates merges repeats at one rate, so this checks the order of the rates and not the
    // number of probes.
    EXPECT_EQ(ProbeRates(0), (std::vector<int>{9600, 38400, 115200, 57600, 19200, 14400}));
    EXPECT_EQ(ProbeRates(14), (std::vector<int>{9600, 38400, 115200, 57600, 19200, 14400}));
    // 90 texts: each of the six rates reports all 15 IDs, including the last rate, where ID 0
    // answers.
    EXPECT_EQ(HostRecord::Get().Texts(ctrl_zol::kMsgDetectText).size(), 6u * 15u);
}

// ---- reconnect ----

TEST_F(Detect, ReconnectInTslModeContactsOnlyTheKnownModules) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 9));
    // The reconnect takes its list of IDs from m_Style, so every entry is first set to "no
    // module".
    std::fill(std::begin(net.m_Style), std::end(net.m_Style), 0xFF);
    // The emulated module has style 9, so finding 8 here afterwards proves that the answer was not
    // written back.
    net.m_Style[2] = 8;
    net.m_Style[5] = 0x8D; // a board with sub-IDs is not re-contacted
    baud = 6;
    ASSERT_TRUE(net.ReconnectZOL(kCom, &baud, out, 0x05, nullptr));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(net.m_Style[2], 8) << "the answers are not stored";
    for (int id = 0; id <= 14; ++id)
        EXPECT_EQ(ProbeRates(id).size(), id == 2 ? 1u : 0u) << id;
}

TEST_F(Detect, ReconnectInTslModeRunsOnlyThePhaseOfItsRate) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 9));
    std::fill(std::begin(net.m_Style), std::end(net.m_Style), 0xFF);
    net.m_Style[2] = 9;
    baud = 8; // the 38400 phase only
    // The known module speaks 9600, but index 8 limits the reconnect to 38400, so it fails. Here
    // the start index does count in the TSL mode.
    EXPECT_FALSE(net.ReconnectZOL(kCom, &baud, out, 0x01, nullptr));
    EXPECT_EQ(RatesUsed(), std::set<int>{38400});
}

TEST_F(Detect, ReconnectTriesTheMasterAtItsRateOnly) {
    dev.SetBaud(38400);
    dev.AddModule(Mod(3, 18));
    dev.SetMaster(3);
    baud = 8;
    ASSERT_TRUE(net.ReconnectZOL(kCom, &baud, out, 0, nullptr));
    EXPECT_EQ(IdentifyRates(), std::vector<int>{38400});
    EXPECT_EQ(out[0], 3);
}

// ---- firmware update ----

TEST_F(Detect, UpdateSearchTriesTheMasterFrom14400Through2400) {
    dev.SetBaud(2400);
    dev.AddModule(Mod(4, 5));
    dev.SetMaster(4);
    ASSERT_TRUE(net.PLOX_AutoDetect_UpBIOS(kCom, &baud, out, 0));
    // Index 4 is 2400, a rate the normal detection skips. The update search goes there straight
    // from 14400, without 300, 600 or 1200.
    EXPECT_EQ(baud, 4);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(net.m_UpdateMode, 1);
    EXPECT_EQ(IdentifyRates(), (std::vector<int>{14400, 2400}));
}

TEST_F(Detect, NoIoStateDetectsWithoutAPort) {
    net.SendState(1);
    EXPECT_TRUE(net.PLOX_AutoDetectZOL(kCom, &baud, out, 0, nullptr));
    // In this state m_bComOpen is 1 although no port handle is open, so the flag alone does not
    // prove that there is a line to write to.
    EXPECT_EQ(net.m_bComOpen, 1);
    EXPECT_FALSE(net.m_hComm.IsOpen());
    EXPECT_TRUE(dev.Received().empty());
}

} // namespace
} // namespace serial_test::serial_detect_tests
