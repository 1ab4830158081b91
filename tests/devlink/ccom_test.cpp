// The serial-only link CCOM against an emulated chain on a pseudo-terminal: opening and detection, the
// baud-rate search and change with rollback, the reply waits and the command frames on the wire.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/private_messages.h"
#include "serial_fixture.h"

namespace serial_test::ccom_tests {
namespace {

using zolemu::RateChange;

// Fills an empty slot of m_Style, and both output bytes of an open that found no module.
constexpr uint8_t kNoModule = 0xFF;

// User plus system time of this thread, in milliseconds.
int64_t ThreadCpuMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    // Whole seconds and leftover microseconds are converted separately and then added: 1 s user, 1
    // s system and 500000 us in total give 2500 ms. The usage is that of the calling thread alone,
    // so work done on other threads does not count against a wait being measured.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Joins a CCOM to an emulated module chain on port kCom. The tests call com and then compare what
// dev recorded. The module data lives in two places, the chain inside dev and the table m_Style
// inside com; OpenWith fills both by hand, while OpenCOM has to discover the second from the
// first.
class Ccom : public ::testing::Test {
  protected:
    void SetUp() override {
        HostRecord::Get().Install();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a port
        // that was not plugged in.
        ASSERT_TRUE(PlugSerialLine(dev, kCom));
    }
    void TearDown() override {
        // The host's end is closed before the emulated device stops, and the host hooks go last
        // because closing and stopping still run with them installed.
        com.m_hComm.Close();
        dev.Stop();
        HostRecord::Get().Uninstall();
    }

    // Opens the port without detection and gives the IDs their styles.
    void OpenWith(std::initializer_list<std::pair<int, int>> styles, int baud = 9600) {
        // A fatal assertion inside a helper leaves only the helper. If this open fails, the styles
        // stay unset and the calling test continues into its own checks.
        ASSERT_EQ(com.OpenCOM_IPConverter(kCom, baud), 1);
        com.m_ComPort = kCom;
        for (auto [id, style] : styles) {
            // Commands are gated by the style stored for their ID, so writing it here lets them
            // through without a detection, which would put extra frames into the record.
            com.m_Style[id] = static_cast<BYTE>(style);
            dev.AddModule(Mod(id, style));
        }
    }

    // Frames the device received, as raw bytes.
    std::vector<Bytes> Raw() {
        std::vector<Bytes> out;
        for (const auto& f : dev.Frames())
            out.push_back(f.raw);
        return out;
    }
    // IDs probed with the per-ID probe, in order.
    std::vector<int> ProbedIds() {
        std::vector<int> ids;
        // The emulator has already split the address byte: the high nibble is the ID and the low
        // nibble the group. Address 0x09 is therefore ID 0 in the probe group.
        for (const auto& f : dev.Frames())
            if (f.group == ctrl_zol::kGroupProbe) ids.push_back(f.id);
        return ids;
    }
    std::vector<int> IdentifyRates() {
        std::vector<int> rates;
        // An identify goes to address 0xFF with 0x19 as its first data byte. The empty check must
        // come before data[0] is read. The rate kept is the one the frame was sent at, which may
        // differ from the rate the modules answer at.
        for (const auto& f : dev.Frames())
            if (f.address == 0xFF && !f.data.empty() && f.data[0] == 0x19) rates.push_back(f.baud);
        return rates;
    }

    // Declared before com, so com is destroyed first and the device outlives the object that talks
    // to it.
    zolemu::SerialModule dev;
    CCOM com;
    // Receives the result of a detection: the ID of the module found in out[0] and its style in
    // out[1].
    unsigned char out[2] = {0, 0};
};

// Both ends are included, so Range(0, 2) gives 0, 1, 2. With from above to the list is empty.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// ---- opening and detection ----

TEST_F(Ccom, OpenIdentifiesTheBoardReadsItsSubIdsAndProbesTheRest) {
    // Module 5 hangs on the chain but is missing from the board's list of ID and style pairs. That
    // separates the two opens: the first takes ID 3 from the list and never asks for 5, the second
    // probes 5 itself.
    dev.SetBaud(19200);
    zolemu::ChainModule board = Mod(2, 0x88);
    board.subModules = {2, 0x88, 3, 9, 20, 5}; // its own pair, ID 3, and an ID beyond the table
    dev.AddModule(board);
    dev.AddModule(Mod(5, 3));
    ASSERT_EQ(com.OpenCOM(kCom, 19200, out), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 0x88);
    dev.SetMaster(2);
    // (The master was not set before the open: nothing answered the identify, so the scan found the board.)
    EXPECT_EQ(com.m_ConnectToPcID, 2);
    EXPECT_EQ(com.m_ComPort, kCom);
    EXPECT_EQ(com.m_Style[3], 9);
    EXPECT_EQ(com.m_Style[5], kNoModule) << "a board with sub-IDs ends the scan";
    EXPECT_EQ(ProbedIds(), Range(0, 2));

    // Drops the first open's frames, so the checks on frame order and probed IDs below see the
    // second open alone.
    dev.ClearRecords();
    ASSERT_EQ(com.OpenCOM(kCom, 19200, out), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(com.m_Style[3], 9);
    EXPECT_EQ(com.m_Style[5], 3) << "after the identify every unknown ID is probed";
    const auto frames = Raw();
    ASSERT_GE(frames.size(), 3u);
    // The bytes after 55 AA are the address and its complement, then the data length and its
    // complement, the data and a closing byte. 0x2F is ID 2 with group 0xF, 0xD0 its complement,
    // 01 FE the length 1, and 0x17 the disconnect command.
    EXPECT_EQ(frames[0], (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x01, 0xFE, 0x17, 0x00})) << "the open closes first";
    EXPECT_EQ(frames[1], (Bytes{0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x19, 0x00}));
    // Once the identify has named board 2, its sub-ID list is requested with 0x15, ahead of the
    // single probes. IDs learned from that list then need no probe.
    EXPECT_EQ(frames[2], (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x01, 0xFE, 0x15, 0x00}));
    std::vector<int> expected;
    // The IDs 2 and 3 are already known from the identify and the list. The probing ends at 14; ID
    // 15 is the address of all modules together.
    for (int id = 0; id <= 14; ++id)
        if (id != 2 && id != 3) expected.push_back(id);
    EXPECT_EQ(ProbedIds(), expected);
    // The serial class probes with one data byte.
    for (const auto& f : dev.Frames())
        if (f.group == ctrl_zol::kGroupProbe && f.id == 0) {
            EXPECT_EQ(f.raw, (Bytes{0x55, 0xAA, 0x09, 0xF6, 0x01, 0xFE, 0x00, 0x00}));
        }
}

// A style for the module at ID 1, with the IDs that must be probed as a result.
struct ScanCase {
    int style;
    std::vector<int> probed;
};
class CcomScan : public Ccom, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(CcomScan, WithoutIdentifyTheFirstModuleFoundDecidesWhetherTheScanGoesOn) {
    // No master is set, so the identify gets no answer and the scan starts at ID 0. Module 4 sits
    // beyond the first hit to show the difference: with style 0x8D the scan stops at 1 and never
    // reaches it, with style 8 it runs on to 14.
    dev.AddModule(Mod(1, GetParam().style));
    dev.AddModule(Mod(4, 3));
    ASSERT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], GetParam().style);
    // A module found later in the scan does not replace the first one as the module connected to
    // the PC.
    EXPECT_EQ(com.m_ConnectToPcID, 1);
    EXPECT_EQ(ProbedIds(), GetParam().probed);
}

INSTANTIATE_TEST_SUITE_P(Styles, CcomScan,
                         ::testing::Values(ScanCase{0x8D, {0, 1}},      // sub-ID board: its list, then stop
                                           ScanCase{8, Range(0, 14)})); // older module: every later ID

TEST_F(Ccom, OpenOnAPortWithoutModulesSucceedsWithNothingFound) {
    // A return of 1 reports that the port opened, not that a module is there. Callers have to look
    // at the output bytes, or at m_ConnectToPcID, which holds 9999 when nothing was found.
    ASSERT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(out[0], kNoModule);
    EXPECT_EQ(out[1], kNoModule);
    EXPECT_EQ(com.m_ConnectToPcID, 9999);
    EXPECT_TRUE(
        std::all_of(std::begin(com.m_Style), std::end(com.m_Style), [](BYTE s) { return s == 0xFF; }));
    EXPECT_EQ(com.IsOpened(), 1);
    EXPECT_EQ(com.OpenCOM(99, 9600, out), 0) << "a port that does not exist";
}

TEST_F(Ccom, NoIoModeOpensNothing) {
    // State 1 skips the port altogether, which is why even the nonexistent port 99 opens with
    // success and a command returns 1 without a module. State 2 differs in that it needs a real
    // port.
    com.SendState(1);
    EXPECT_EQ(com.OpenCOM(99, 9600, out), 1);
    EXPECT_EQ(com.IsOpened(), 1);
    EXPECT_FALSE(com.m_hComm.IsOpen());
    EXPECT_EQ(com.RUV_DCLKShift(3, 1), 1);
    com.CloseCOM();
    EXPECT_EQ(com.IsOpened(), 1) << "the close finds no port";
    com.SendState(2);
    EXPECT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    EXPECT_TRUE(com.m_hComm.IsOpen()) << "state 2 opens the port";
    EXPECT_TRUE(dev.Frames().empty()) << "but sends nothing";
}

// ---- baud-rate search ----

TEST_F(Ccom, SearchFindsTheIdentifyAtItsRateSkippingTheSlowRates) {
    // The modules understand 19200 only, so identifies sent at other rates go unanswered but are
    // still recorded with their rate.
    dev.SetBaud(19200);
    dev.AddModule(Mod(4, 9));
    dev.SetMaster(4);
    // Both input and output: the search starts from this index and writes back the one it found.
    // 9600 has index 6 and 19200 index 7. After 14400 at index 0 the search jumps to 2400, leaving
    // out the rates between.
    char index = 0;
    ASSERT_EQ(com.PLOX_AutoDetectZOL(kCom, &index, out), 1);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(com.m_BaudIndex, 7);
    EXPECT_EQ(com.m_hComm.GetRate(), 19200);
    EXPECT_EQ(IdentifyRates(), (std::vector<int>{14400, 2400, 4800, 9600, 19200}));
}

// The rate and style of a module at ID 3, the index the search starts from and the index it should
// end on.
struct FallbackCase {
    int rate;
    int style;
    char start;
    int found; // index found, -1 none
};
class CcomFallback : public Ccom, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CcomFallback, OlderModulesAreFoundByTheScanAt14400Or9600) {
    const FallbackCase& c = GetParam();
    dev.SetBaud(c.rate);
    dev.AddModule(Mod(3, c.style));
    // Since no master is set, only the scan can find the module. Starting at 11 leaves no rate for
    // the identify, so none is sent; starting at 10 still lets the identify run first.
    char index = c.start;
    const char r = com.PLOX_AutoDetectZOL(kCom, &index, out);
    // Style 0x88 at 9600 answers the probe and enters the style table, yet this fallback does not
    // accept it as a find. The caller gets 0, empty output bytes and a closed port.
    if (c.found < 0) {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(com.m_Style[3], c.style) << "the style is recorded";
        EXPECT_EQ(com.IsOpened(), 0) << "a search that finds nothing closes the port";
        EXPECT_FALSE(com.m_hComm.IsOpen());
        EXPECT_EQ(out[0], kNoModule);
        return;
    }
    ASSERT_EQ(r, 1);
    EXPECT_EQ(index, c.found);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(com.m_ConnectToPcID, 3);
    EXPECT_EQ(com.m_hComm.GetRate(), c.rate);
    if (c.start >= 11) {
        EXPECT_TRUE(IdentifyRates().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, CcomFallback,
                         ::testing::Values(FallbackCase{14400, 8, 10, 0}, FallbackCase{9600, 8, 11, 6},
                                           FallbackCase{9600, 0x88, 11, -1}));

// ---- baud-rate change ----

TEST_F(Ccom, BaudChangeOnTheBoardFollowsItToTheNewRate) {
    // Module 2 is the master, so it is the one wired to the PC. Changing its rate also changes the
    // rate the port must use, unlike a change for a module behind it.
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 8));
    dev.SetMaster(2);
    ASSERT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    ASSERT_EQ(com.m_ConnectToPcID, 2);
    dev.ClearRecords();
    EXPECT_EQ(com.PLOX_SetBaudRate(2, 10), 1);
    EXPECT_EQ(com.m_hComm.GetRate(), 115200);
    ASSERT_FALSE(dev.Frames().empty());
    // The rate travels as its index: 0x1A is the command and 0x0A is index 10, which is 115200.
    EXPECT_EQ(dev.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x2F, 0xD0, 0x02, 0xFD, 0x1A, 0x0A, 0x00}));
    EXPECT_EQ(IdentifyRates(), std::vector<int>{115200}) << "identified again at the new rate";
    EXPECT_EQ(com.RUV_DCLKShift(2, 1), 1);
}

TEST_F(Ccom, BaudChangeThatIsAcknowledgedButNotFollowedRollsBack) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 8));
    dev.SetMaster(2);
    // The module confirms the command but stays at 9600. The acknowledgement alone therefore does
    // not prove the change; the missing answer at the new rate is what sends the port back.
    dev.SetRateChange(RateChange::AckOnly);
    ASSERT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(com.PLOX_SetBaudRate(2, 8), 0);
    EXPECT_EQ(com.m_hComm.GetRate(), 9600);
    EXPECT_EQ(com.IsOpened(), 1);
    EXPECT_EQ(com.RUV_DCLKShift(2, 1), 1) << "the link works at the former rate";
}

TEST_F(Ccom, BaudChangeWithoutAcknowledgementRollsBackWithoutPinningACore) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(2, 8));
    dev.SetMaster(2);
    dev.SetRateChange(RateChange::Ignore);
    ASSERT_EQ(com.OpenCOM(kCom, 9600, out), 1);
    const auto t = std::chrono::steady_clock::now();
    // Taken right before the call, so that processor time can be set against elapsed time. A wait
    // of 10000 ms may use less than 2500 ms of processor time; a loop polling without sleeping
    // would use nearly all of it.
    const int64_t cpu = ThreadCpuMs();
    EXPECT_EQ(com.PLOX_SetBaudRate(2, 7), 0);
    const int64_t wall = MsSince(t);
    EXPECT_GE(wall, 10000) << "the wait runs to its limit";
    EXPECT_LT(ThreadCpuMs() - cpu, wall / 4) << "waiting sleeps on the port";
    EXPECT_EQ(com.m_bTimeOut, 1);
    EXPECT_EQ(com.m_hComm.GetRate(), 9600);
    EXPECT_EQ(com.RUV_DCLKShift(2, 1), 1);
    EXPECT_EQ(com.m_bTimeOut, 0) << "the next send clears the time-out";
}

TEST_F(Ccom, BaudChangeForAModuleBehindTheBoardKeepsThePortRate) {
    OpenWith({{2, 8}, {5, 141}, {6, 13}});
    // No detection ran, so the connected module is named by hand. With 2 as the board, the change
    // for ID 5 is sent through it and the port stays at 9600.
    com.m_ConnectToPcID = 2;
    EXPECT_EQ(com.PLOX_SetBaudRate(5, 9), 1);
    EXPECT_EQ(com.m_hComm.GetRate(), 9600);
    dev.ClearRecords();
    EXPECT_EQ(com.PLOX_SetBaudRate(6, 9), 0) << "style 13 does not change rates";
    EXPECT_TRUE(dev.Frames().empty());
}

// ---- waits and commands ----

TEST_F(Ccom, AckStatusZeroPassesCheckReturnButNotTheLongWait) {
    // The short wait is content with any acknowledgement and stores its status in m_AckStatus. The
    // long wait returns the status itself, so status 0 looks like a failure to the caller and 2
    // comes back as 2.
    OpenWith({{3, 8}});
    dev.SetAckStatus(0);
    EXPECT_EQ(com.RUV_DCLKShift(3, 5), 1);
    EXPECT_EQ(com.m_AckStatus, 0);
    EXPECT_EQ(com.PLOX_WriteTempFileToFlash(3, 1), 0);
    dev.SetAckStatus(2);
    EXPECT_EQ(com.PLOX_WriteTempFileToFlash(3, 1), 2) << "the long wait gives the status";
}

// One command call with the exact frames it must send and the value it must return. An empty frame
// list means the command is refused before anything reaches the line.
struct WireCase {
    const char* name;
    int style;
    std::function<int(CCOM&)> call;
    std::vector<Bytes> frames;
    int result;
};
// GoogleTest finds this through the parameter's namespace, so it has to stay beside WireCase.
// Failures then show the row's name.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

class CcomWire : public Ccom, public ::testing::WithParamInterface<WireCase> {};

TEST_P(CcomWire, SendsItsFrames) {
    const WireCase& c = GetParam();
    // IDs 0 and 3 both get the style because the ASIC_WriteByte row addresses module 0 and the
    // others mostly module 3. The whole record is compared, so an unexpected resend fails the row
    // too.
    OpenWith({{0, c.style}, {3, c.style}});
    EXPECT_EQ(c.call(com), c.result) << c.name;
    EXPECT_EQ(Raw(), c.frames) << c.name;
}

// The low nibble of the address is a window or a group: PLOX_Adjustment(3, 2, 5, 0x40) goes to
// 0x32, ID 3 and window 2. Register writes close with the sum of their data, 0x46 + 0x0F = 0x55,
// most other rows with 0. Words go low byte first, so 0x1234 is sent as 34 12. Fade times 0 and 11
// both give 121, and video standard 2 is sent as 0 or 12 depending on the style.
const WireCase kWireCases[] = {
    {"Tessel_Set_FullScreen",
     3,
     [](CCOM& c) { return c.Tessel_Set_FullScreen(3, 1); },
     {{0x55, 0xAA, 0x36, 0xC9, 0x02, 0xFD, 0x84, 0x01, 0x85}},
     1},
    {"ASIC_WriteByte",
     3,
     [](CCOM& c) { return c.ASIC_WriteByte(0, 0x46, 0x0F); },
     {{0x55, 0xAA, 0x04, 0xFB, 0x02, 0xFD, 0x46, 0x0F, 0x55}},
     1},
    {"PLOX_Adjustment",
     8,
     [](CCOM& c) { return c.PLOX_Adjustment(3, 2, 5, 0x40); },
     {{0x55, 0xAA, 0x32, 0xCD, 0x02, 0xFD, 0x05, 0x40, 0x00}},
     1},
    {"PLOX_Ali_FadeTime 0 s",
     9,
     [](CCOM& c) { return c.PLOX_Ali_FadeTime(3, 0); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x02, 0xFD, 0x05, 121, 0x00}},
     1},
    {"PLOX_Ali_FadeTime 11 s",
     9,
     [](CCOM& c) { return c.PLOX_Ali_FadeTime(3, 11); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x02, 0xFD, 0x05, 121, 0x00}},
     1},
    {"PLOX_Ali_FadeTime 1 s",
     11,
     [](CCOM& c) { return c.PLOX_Ali_FadeTime(3, 1); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x02, 0xFD, 0x05, 44, 0x00}},
     1},
    {"ZOL_SetVideoStandard PLOX",
     8,
     [](CCOM& c) { return c.ZOL_SetVideoStandard(3, 2); },
     {{0x55, 0xAA, 0x36, 0xC9, 0x02, 0xFD, 0x89, 0x00, 0x00}},
     1},
    {"ZOL_SetVideoStandard family 10",
     10,
     [](CCOM& c) { return c.ZOL_SetVideoStandard(3, 2); },
     {{0x55, 0xAA, 0x36, 0xC9, 0x02, 0xFD, 0x89, 12, 0x00}},
     1},
    {"ZOL_SetVideoStandard PLOX out of range",
     8,
     [](CCOM& c) { return c.ZOL_SetVideoStandard(3, 3); },
     {},
     0},
    {"RUV_FrameMemByPass bypass out",
     13,
     [](CCOM& c) { return c.RUV_FrameMemByPass(3, 2); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x03, 0xFC, 0x67, 0x01, 0x01, 0x00}},
     1},
    {"RUV_FrameMemByPass mode 3", 13, [](CCOM& c) { return c.RUV_FrameMemByPass(3, 3); }, {}, 0},
    {"RUV_FrameLock",
     13,
     [](CCOM& c) { return c.RUV_FrameLock(3, 1, 0x1234); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x05, 0xFA, 0x79, 0x00, 0x01, 0x34, 0x12, 0x00}},
     1},
    {"RUV_Is24p",
     13,
     [](CCOM& c) { return c.RUV_Is24p(3, 1); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x03, 0xFC, 0x79, 0x01, 0x01, 0x00}},
     1},
    {"RUV_IsCekReturn",
     13,
     [](CCOM& c) { return c.RUV_IsCekReturn(3, 1); },
     {{0x55, 0xAA, 0x35, 0xCA, 0x02, 0xFD, 0x00, 0x01, 0x00}},
     1},
    {"SAA7114WriteByte",
     3,
     [](CCOM& c) { return c.SAA7114WriteByte(3, 2, 0xB4, 1); },
     {{0x55, 0xAA, 0x32, 0xCD, 0x02, 0xFD, 0xB4, 0x01, 0x00}},
     1},
    {"RUVHD_Adjustment acknowledged",
     13,
     [](CCOM& c) { return c.RUVHD_Adjustment(3, 1, 0x20, 7); },
     {{0x55, 0xAA, 0x31, 0xCE, 0x02, 0xFD, 0x20, 0x07, 0x00}},
     1},
    {"PLOX_ResetZol",
     8,
     [](CCOM& c) { return c.PLOX_ResetZol(3); },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x01, 0xFE, 0x11, 0x00}},
     1},
    {"Chip_Gm5020",
     3,
     [](CCOM& c) { return c.Chip_Gm5020(3, 0x10, 0x20); },
     {{0x55, 0xAA, 0x36, 0xC9, 0x03, 0xFC, 0x88, 0x10, 0x20, 0x00}},
     1},
    {"RUV_Adj_Underscan",
     13,
     [](CCOM& c) { return c.RUV_Adj_Underscan(3, 1, 1, 2, 3, 4, 1) && c.m_InsideVals[3][1]; },
     {{0x55, 0xAA, 0x3F, 0xC0, 0x07, 0xF8, 0x7A, 0x01, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00}},
     1},
    {"PLOX_AutoGainImageAdjustment",
     8,
     [](CCOM& c) {
         c.m_BoardClass[3] = 1; // no settling pause
         return c.PLOX_AutoGainImageAdjustment(3, 2, 1);
     },
     {{0x55, 0xAA, 0x3C, 0xC3, 0x02, 0xFD, 0x02, 0x12, 0x00}},
     1},
    {"PLOX_AutoGainImageAdjustment odd window",
     8,
     [](CCOM& c) { return c.PLOX_AutoGainImageAdjustment(3, 1, 0); },
     {},
     0},
    // Gates: nothing is sent.
    {"PLOX gate", 13, [](CCOM& c) { return c.PLOX_Adjustment(3, 0, 0, 1); }, {}, 0},
    {"PLOX window range", 8, [](CCOM& c) { return c.PLOX_Open_Close_Image(3, 4, 1); }, {}, 0},
    {"family 13 only", 8, [](CCOM& c) { return c.RUV_Monitor_AutoScan(3, 1); }, {}, 0},
    {"families 13 and 14 only", 10, [](CCOM& c) { return c.RUV_SetEEPROM_SetDefault(3); }, {}, 0},
    {"ID above 15", 13, [](CCOM& c) { return c.RUV_DCLKShift(16, 1); }, {}, 0},
    {"Mcto only", 8, [](CCOM& c) { return c.PLOX_Mcto_VGASelectSource(3, 0, 1); }, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Commands, CcomWire, ::testing::ValuesIn(kWireCases),
                         [](const ::testing::TestParamInfo<WireCase>& p) {
                             std::string n = p.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "PLOX_Ali_FadeTime 0 s" becomes PLOX_Ali_FadeTime_0_s. Row names
                             // must still differ after the replacement, or the suite cannot
                             // register them.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(Ccom, MctoSourceSwitchesThePloxSourceTwiceOnTheFirstBoardClass) {
    OpenWith({{3, 11}});
    EXPECT_EQ(com.PLOX_Mcto_VGASelectSource(3, 2, 5), 1);
    const auto frames = Raw();
    // Fatal, because the lines below index all four frames. The two middle ones go to window 2 and
    // close with their data sum: 02 + 01 = 03, then 02 + 00 = 02.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], (Bytes{0x55, 0xAA, 0x3F, 0xC0, 0x03, 0xFC, 0x0D, 0x01, 0x05, 0x00}));
    EXPECT_EQ(frames[1], (Bytes{0x55, 0xAA, 0x32, 0xCD, 0x02, 0xFD, 0x02, 0x01, 0x03})); // source 1
    EXPECT_EQ(frames[2], (Bytes{0x55, 0xAA, 0x32, 0xCD, 0x02, 0xFD, 0x02, 0x00, 0x02})); // source 0 ...
    EXPECT_EQ(frames[3], (Bytes{0x55, 0xAA, 0x3F, 0xC0, 0x03, 0xFC, 0x0E, 0x00, 0x01, 0x00}));
    dev.ClearRecords();
    // Only the board class changes between the two calls, so the drop from four frames to one is
    // due to it alone.
    com.m_BoardClass[3] = 2;
    EXPECT_EQ(com.PLOX_Mcto_VGASelectSource(3, 2, 5), 1);
    EXPECT_EQ(Raw().size(), 1u);
}

TEST_F(Ccom, ACommandThatIsNotAcknowledgedIsSentOnceMore) {
    OpenWith({{3, 8}});
    std::atomic<int> seen{0};
    dev.SetHandler([&](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> {
        // An empty Reply means silence, while nullopt leaves the answer to the emulator's own
        // behaviour. The first frame thus goes unanswered and the identical second one is
        // acknowledged, which makes the command return 1.
        if (seen++ == 0) return zolemu::Reply{}; // the first try gets no answer
        return std::nullopt;
    });
    EXPECT_EQ(com.PLOX_Ali_FadeLevel(3, 32), 1);
    const auto frames = Raw();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(Ccom, SafeAreaOutOfRangeIsRefused) {
    struct Boxes {
        static std::vector<std::string>& Get() {
            static std::vector<std::string> b;
            return b;
        }
    };
    // The list is static and outlives a single test run, so entries from an earlier repetition
    // have to go first.
    Boxes::Get().clear();
    // Starts from the hooks already installed and replaces the message box alone, so the rest of
    // the host recording keeps working.
    ctrl_zol::HostHooks hooks = ctrl_zol::GetHostHooks();
    hooks.messageBox = [](const std::string& caption, const std::string& text, UINT flags) {
        Boxes::Get().push_back(caption + "|" + text + "|" + std::to_string(flags));
    };
    ctrl_zol::SetHostHooks(hooks);
    OpenWith({{3, 13}});
    // The limit lies between the two calls: 101 is refused with one message box and no frame, 100
    // is accepted and sent.
    EXPECT_EQ(com.RUV_SetSafeArea(3, 0, 101, 50, 1), 0);
    EXPECT_TRUE(dev.Frames().empty());
    EXPECT_EQ(Boxes::Get(), std::vector<std::string>{"Error|Error|16"});
    EXPECT_EQ(com.RUV_SetSafeArea(3, 1, 100, 90, 1), 1);
    EXPECT_EQ(Raw(),
              (std::vector<Bytes>{{0x55, 0xAA, 0x3F, 0xC0, 0x05, 0xFA, 0x6A, 0x01, 100, 90, 0x01, 0x00}}));
}

TEST_F(Ccom, CloseAllOsdToEveryModuleReadsNothing) {
    OpenWith({{3, 13}});
    const auto t = std::chrono::steady_clock::now();
    // ID 15 turns into address 0xFF, which all modules hear, so no single acknowledgement can be
    // expected. The command pauses for at least 500 ms instead, and staying under 5000 ms shows
    // that it did not sit through a reply time-out.
    EXPECT_EQ(com.RUV_CloseAllOSD(15, 1), 1);
    EXPECT_GE(MsSince(t), 500);
    EXPECT_LT(MsSince(t), 5000);
    EXPECT_EQ(Raw(), (std::vector<Bytes>{{0x55, 0xAA, 0xFF, 0x00, 0x02, 0xFD, 0x71, 0x01, 0x00}}));
}

TEST_F(Ccom, CommandsTraceTheirPrefixWithThePort) {
    OpenWith({{3, 13}});
    com.SetTrace_m_hWnd(kWnd);
    // 0x0102 has different low and high bytes, so the trace text reveals a swap: low byte 2, high
    // byte 1.
    com.RUV_FrameLock(3, 1, 0x0102);
    const auto lines = HostRecord::Get().Texts(ctrl_zol::kMsgComTraceLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "COM:7 ID: 3 ---islock-1--LByte 2 HByte 1---RUV_FrameLock");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "COM:7 -----------Check_Return"), lines.end());
    EXPECT_TRUE(HostRecord::Get().Texts(ctrl_zol::kMsgNetTraceLine).empty());
}

TEST_F(Ccom, CloseSendsTheDisconnectToTheFirstModuleThatIsNotStyle20) {
    // ID 1 comes first but is passed over for its style, so the disconnect goes to 4, not 6. In
    // the second half only the style 20 module is given; silence there also requires that the
    // entries for 4 and 6 are gone from the table.
    OpenWith({{1, 20}, {4, 8}, {6, 9}});
    com.CloseCOM();
    EXPECT_EQ(Raw(), (std::vector<Bytes>{{0x55, 0xAA, 0x4F, 0xB0, 0x01, 0xFE, 0x17, 0x00}}));
    EXPECT_EQ(com.IsOpened(), 0);
    dev.ClearRecords();
    OpenWith({{1, 20}});
    com.CloseCOM();
    EXPECT_TRUE(Raw().empty());
}

TEST_F(Ccom, ProbesOfTheLineDevices) {
    ASSERT_EQ(com.OpenCOM_IPConverter(kCom, 9600), 1);
    // The same open port is tried against one kind of line device after another. A loopback
    // returns what was sent, and ZOL_Checkdevice takes such an echo as 0.
    dev.SetRole(zolemu::LineRole::Loopback);
    EXPECT_EQ(com.ZOL_Checkdevice(), 0) << "the echo came back";
    dev.SetRole(zolemu::LineRole::Modules);
    EXPECT_EQ(com.ZOL_Checkdevice(), 1);
    dev.SetRole(zolemu::LineRole::DviSwitcher);
    dev.SetBoxAddress(2);
    EXPECT_EQ(com.DVISwitcher_device(2), 1);
    EXPECT_EQ(com.DVISwitcher_device(3), 0);
    dev.SetRole(zolemu::LineRole::Rs485Switcher);
    EXPECT_EQ(com.RS485Switcher_device(2), 1);
    dev.SetRole(zolemu::LineRole::RgbhvSwitcher);
    dev.ClearRecords();
    // This switcher speaks plain text instead of frames. The arguments 12, 3 and '!' are written
    // as the characters 12*3!, and the 15-character answer counts as success.
    dev.QueueText(Bytes(15, 'x'));
    char reply[32] = {};
    EXPECT_EQ(com.RGBHV_Switcher(12, 3, '!', reply), 1);
    EXPECT_EQ(dev.Received(), (Bytes{'1', '2', '*', '3', '!'}));
    // An answer starting with E is an error: the call returns 0 and the buffer keeps the first
    // three characters, "E1 ", without the z.
    dev.QueueText({'E', '1', ' ', 'z'});
    EXPECT_EQ(com.RGBHV_Switcher(1, 2, '!', reply), 0);
    EXPECT_STREQ(reply, "E1 ");
    EXPECT_EQ(com.RGBHV_Switcher(1, 2, '!', reply), 0) << "no answer";
}

} // namespace
} // namespace serial_test::ccom_tests
