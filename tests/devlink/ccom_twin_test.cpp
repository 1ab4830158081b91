// CCOM's text overlay, overlay, tally, audio monitor and decoder scaler commands on a pseudo-terminal at
// 38400 baud, each beside its CZOL_Net twin on loopback TCP: the serial frames are checked byte for byte
// and against what the twin sends for the same arguments, with the differences between the two.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "command_table.h"
#include "common/serial_line.h"
#include "ctrl_zol/ccom.h"
#include "zolemu/serial_module.h"

namespace devlink_test::ccom_twin_tests {
namespace {

constexpr int kCom = 7;
constexpr int kBaud = 38400;
// Give places its module here on both links, so the frames addressed to it carry 2 in the high
// nibble of their address byte.
constexpr int kId = 2;

// Counts the calling thread only, so the processor time of the emulators' own threads does not
// blur the measurement of a wait.
int64_t ThreadCpuMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// The frame with the trailing byte of group-4 register frames replaced by the data sum.
Bytes WithAsicSum(Bytes f) {
    // Six header bytes precede the data and one byte closes the frame, hence the minimum of 7. The
    // group is the low nibble of the address byte. Frames of other groups come back unchanged.
    if (f.size() >= 7 && (f[2] & 0x0F) == ctrl_zol::kGroupRegister) {
        uint8_t sum = 0;
        // Adds the bytes from index 6 up to the one before the last, wrapping at 256. For data 46
        // 0F the closing F4 becomes 55.
        for (size_t i = 6; i + 1 < f.size(); ++i)
            sum = static_cast<uint8_t>(sum + f[i]);
        f.back() = sum;
    }
    return f;
}

// CCOM's per-command trace lines (kMsgComTraceLine).
struct ComLines {
    // One instance for the whole process, which the trace hook and the tests reach without passing
    // it around. Lines therefore survive from one test to the next until someone takes them.
    static ComLines& Get() {
        static ComLines lines;
        return lines;
    }
    void Add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        // Hands over the lines and empties the list under one lock, so a line added at the same
        // moment lands either in this result or in the next.
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Runs the two links side by side: com and dev on the serial line, and net and emu from NetLink
// over TCP. Give prepares a module for both, and Serial and Net return the raw frames each side
// received, so one call can be compared across the links.
class CcomTwin : public NetLink {
  protected:
    void SetUp() override {
        NetLink::SetUp();
        // Throws away trace lines left by an earlier test.
        ComLines::Get().Take();
        ctrl_zol::HostHooks hooks = ctrl_zol::GetHostHooks();
        // Only the traceLine hook is exchanged in a copy of the current hooks, after the base
        // class has set up, so its other hooks stay in place. Of the trace messages, CCOM's own
        // kind is kept.
        hooks.traceLine = [](HWND, UINT msg, std::string text) {
            if (msg == ctrl_zol::kMsgComTraceLine) ComLines::Get().Add(std::move(text));
        };
        ctrl_zol::SetHostHooks(hooks);
        // The device must be at the same rate as the open below; these tests use 38400 throughout.
        dev.SetBaud(kBaud);
        ASSERT_TRUE(PlugSerialLine(dev, kCom));
        ASSERT_EQ(com.OpenCOM_IPConverter(kCom, kBaud), 1);
        com.m_ComPort = kCom;
        com.SetTrace_m_hWnd(kTraceWnd);
    }
    void TearDown() override {
        // The host closes its end before the device stops, and the base class is taken down last,
        // in the reverse order of the setup.
        com.m_hComm.Close();
        dev.Stop();
        NetLink::TearDown();
    }

    // Module kId with `style` on both links.
    void Give(int style) {
        zolemu::ChainModule m;
        m.id = kId;
        m.style = static_cast<uint8_t>(style);
        dev.AddModule(m);
        // Neither link detects the module in this fixture, so the style is written straight into
        // both tables. Without it the style checks of the commands would decide on an unknown
        // module.
        com.m_Style[kId] = static_cast<BYTE>(style);
        net.m_Style[kId] = static_cast<uint8_t>(style);
        net.m_BoardClass[kId] = 1;
    }
    std::vector<Bytes> Serial() {
        std::vector<Bytes> out;
        for (const auto& f : dev.Frames())
            out.push_back(f.raw);
        return out;
    }
    std::vector<Bytes> Net(size_t atLeast) {
        // TCP delivery runs beside the test, so the frames may not have arrived when the command
        // returns. With a count it waits for that many or for the time limit; with 0 there is
        // nothing to wait for, and a short pause gives an unwanted frame the chance to show up.
        if (atLeast > 0)
            emu.WaitFrames(atLeast, kWaitMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(40)); // nothing should come
        std::vector<Bytes> out;
        for (const auto& f : emu.Frames())
            out.push_back(f.raw);
        return out;
    }

    // Comes before com so that com, which uses the line, is destroyed first.
    zolemu::SerialModule dev;
    CCOM com;
};

// How the twin's frames for the same call relate to the serial ones.
enum class Twin {
    Same,    // byte for byte
    AsicSum, // the same, but the twin closes its ASIC writes with F4 where CCOM sends the data sum
    Frames,  // the twin sends the frames given in the row
};

// One command in both forms. The frames and result describe the serial call; relation says how the
// twin's frames are derived from them, and twinFrames is read only for Twin::Frames.
struct TwinCase {
    const char* name;
    int style;
    std::function<int(CCOM&)> serial;
    std::vector<Bytes> frames; // on the serial line, in order
    int result;
    std::function<int(CZOL_Net&)> twin;
    // Rows that leave this out demand identical frames from both links.
    Twin relation = Twin::Same;
    std::vector<Bytes> twinFrames = {};
};

void PrintTo(const TwinCase& c, std::ostream* os) {
    *os << c.name;
}

class CcomTwinTable : public CcomTwin, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(CcomTwinTable, SendsTheTwinsFramesWithItsDifferences) {
    const TwinCase& c = GetParam();
    Give(c.style);
    EXPECT_EQ(c.serial(com), c.result);
    const auto serial = Serial();
    EXPECT_EQ(serial, c.frames);

    // The twin's return value is not compared; only what it sends counts here.
    c.twin(net);
    std::vector<Bytes> expected;
    switch (c.relation) {
    case Twin::Same:
        expected = serial;
        break;
    // The twin's frames are brought to the serial form below, so the serial frames can serve as
    // the expectation.
    case Twin::AsicSum:
        expected = serial;
        break;
    case Twin::Frames:
        expected = c.twinFrames;
        break;
    }
    auto twin = Net(expected.size());
    if (c.relation == Twin::AsicSum) {
        bool anyAsic = false;
        for (Bytes& f : twin) {
            // Looks at the closing byte before the next line overwrites it. Without this flag, a
            // twin that already sent data sums would pass unnoticed, since the rewriting would
            // change nothing.
            anyAsic = anyAsic || ((f[2] & 0x0F) == ctrl_zol::kGroupRegister && f.back() == 0xF4);
            f = WithAsicSum(f);
        }
        EXPECT_TRUE(anyAsic) << "the twin closes ASIC writes with F4";
    }
    EXPECT_EQ(twin, expected);
}

char kA[] = "A";
char kEmpty[] = "";
// In the Label row the length byte carries a flag in its top bit: two characters with the fourth
// argument 1 give 0x82, with 0 they give 0x02. The text follows as 48 69.
char kHi[] = "Hi";
char kTextColour[] = {1, 2, 3};
char kBackColour[] = {4, 5, 6};
// Three rows of three bytes, sent row by row.
unsigned char kColours[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
// The twin takes eighteen bytes in one run. The first nine equal kColours, which is why its short
// border form can match the serial frame byte for byte.
unsigned char kSixColours[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
unsigned char kTallyColour[3] = {0x10, 0x20, 0x30};
// Packed as bits with the first entry lowest: 1 + 4 + 8 = 13, or 0x0D. In the AudioMonitor row
// this is the low nibble of 0x5D, while the check source and direction make up the 0x50.
unsigned char kSources[4] = {1, 0, 1, 1};
unsigned char kGroups[6] = {1, 2, 3, 4, 5, 6};
// Packed like kSources: 1 + 2 + 32 = 35, the closing data byte 0x23 of the AudioMonitor row.
unsigned char kChannels[6] = {1, 1, 0, 0, 0, 1};

// The command 0x65, the window, the style byte 0x85 unsplit, then nine colour bytes. CCOM sends
// this form for style 20 as well, where the twin switches to a longer one with all eighteen bytes.
const Bytes kBorderShort = Hex("65 01 85 01 02 03 04 05 06 07 08 09");

// clang-format off
const TwinCase kTwinCases[] = {
    {"OsdTextOnTheGrid", 8,
     [](CCOM& c) { return c.PLOX_Set_OSD(kId, 3, 100, 10, 200, 100, 0, 0, 0, 0, 5, 2, 7, 5, 50, kA, kEmpty, kEmpty, kEmpty, 0); },
     {F(kId, 0xF, Hex("03 01 CA 00 1E 00 07 B5 0A 20 41 0A 0A 0A"), 0)}, 1,
     [](CZOL_Net& n) { return n.PLOX_Set_OSD(kId, 3, 100, 10, 200, 100, 0, 0, 0, 0, 5, 2, 7, 5, 50, kA, kEmpty, kEmpty, kEmpty, 0); }},
    {"OsdTextCleared", 9,
     [](CCOM& c) { return c.PLOX_Set_OSD1(kId, 0, 10, 20, 0, 51, 52, kA, kA, kA, kA, 1); },
     {F(kId, 0xF, Hex("02 00 0C 00 14 00 00 01 02 0A 0A 0A 0A"), 0)}, 1,
     [](CZOL_Net& n) { return n.PLOX_Set_OSD1(kId, 0, 10, 20, 0, 51, 52, kA, kA, kA, kA, 1); }},
    {"OsdPosition", 11,
     [](CCOM& c) { return c.PLOX_Set_OSDPos(kId, 3, 100, 10, 200, 100, 0, 0, 0, 0, 5, 2); },
     {F(kId, 0xF, Hex("0B 01 CA 00 1E 00"), 0)}, 1,
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos(kId, 3, 100, 10, 200, 100, 0, 0, 0, 0, 5, 2); }},
    {"OsdPositionGiven", 8,
     [](CCOM& c) { return c.PLOX_Set_OSDPos1(kId, 2, 0x120, 5); },
     {F(kId, 0xF, Hex("0B 00 22 01 05 00"), 0)}, 1,
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(kId, 2, 0x120, 5); }},
    {"OsdPositionWindow4Refused", 8,
     [](CCOM& c) { return c.PLOX_Set_OSDPos1(kId, 4, 0x120, 5); }, {}, 0,
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(kId, 4, 0x120, 5); }, Twin::Frames,
     {F(kId, 0xF, Hex("0A 00 22 01 05 00"), 0)}},
    {"OsdOutsideThePloxFamilies", 13,
     [](CCOM& c) { return c.PLOX_Set_OSDPos1(kId, 0, 1, 1); }, {}, 0,
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(kId, 0, 1, 1); }},
    {"BorderShortForm", 13,
     [](CCOM& c) { return c.RUV_SetBorder(kId, 1, static_cast<char>(0x85), kColours); },
     {F(kId, 0xF, kBorderShort, 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_SetBorder(kId, 1, static_cast<char>(0x85), kSixColours, 0, 0); }},
    {"BorderShortFormOnAn8001", 20,
     [](CCOM& c) { return c.RUV_SetBorder(kId, 1, static_cast<char>(0x85), kColours); },
     {F(kId, 0xF, kBorderShort, 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_SetBorder(kId, 1, static_cast<char>(0x85), kSixColours, 0, 9); },
     Twin::Frames,
     {F(kId, 0xF, Hex("65 01 00 05 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 09"), 0)}},
    {"Label", 13,
     [](CCOM& c) { return c.RUV_SetLabel(kId, 1, kHi, 1, kTextColour, kBackColour, 2); },
     {F(kId, 0xF, Hex("64 01 01 02 03 04 05 06 82 48 69 02"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_SetLabel(kId, 1, kHi, 1, kTextColour, kBackColour, 2, 0, 0); }},
    {"LabelSize4IsSize1", 13,
     [](CCOM& c) { return c.RUV_SetLabel(kId, 1, kHi, 0, kTextColour, kBackColour, 4); },
     {F(kId, 0xF, Hex("64 01 01 02 03 04 05 06 02 48 69 01"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_SetLabel(kId, 1, kHi, 0, kTextColour, kBackColour, 4, 0, 0); },
     Twin::Frames, {F(kId, 0xF, Hex("64 01 01 02 03 04 05 06 02 48 69 04"), 0)}},
    {"Meter", 13,
     [](CCOM& c) { return c.RUV_SetMeter(kId, 1, 3, 4, 5, 6, 7, 8, 0x109, 0x10A, 11, 12, 0x20D, 14); },
     {F(kId, 0xF, Hex("66 01 0E 03 06 07 05 04 08 09 01 0A 01 0B 00 0C 00 0D 02"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_SetMeter(kId, 1, 3, 4, 5, 6, 7, 8, 0x109, 0x10A, 11, 12, 0x20D, 14); }},
    {"AudioMonitor", 13,
     [](CCOM& c) { return c.RUV_AudioMonitor(kId, 2, 1, kSources, kGroups, kChannels); },
     {F(kId, 0xF, Hex("6C 5D 01 02 03 04 05 06 23"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_AudioMonitor(kId, 2, 1, kSources, kGroups, kChannels, 0); }},
    {"Tally", 13,
     [](CCOM& c) { return c.RUV_Tally(kId, 3, 1, 2, kTallyColour); },
     {F(kId, 0xF, Hex("6B 03 01 02 10 20 30"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_Tally(kId, 3, 1, 2, kTallyColour, 9); }},
    {"TallyShortFormOnAn8004", 15,
     [](CCOM& c) { return c.RUV_Tally(kId, 3, 1, 2, kTallyColour); },
     {F(kId, 0xF, Hex("6B 03 01 02 10 20 30"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_Tally(kId, 3, 1, 2, kTallyColour, 9); }, Twin::Frames,
     {F(kId, 0xF, Hex("6B 03 01 02 10 20 30 09"), 0)}},
    {"TallyOnAZol8000", 17,
     [](CCOM& c) { return c.RUV_Tally(kId, 0, 1, 2, kTallyColour); },
     {F(kId, 0xF, Hex("6B 00 01 02 10 20 30"), 0)}, 1,
     [](CZOL_Net& n) { return n.RUV_Tally(kId, 0, 1, 2, kTallyColour, 9); }, Twin::Frames, {}},
    {"CropWorkedExample", 3,
     [](CCOM& c) {
         c.m_AudioBit7A[kId] = 1;
         // Input 704 is sent as C0 02, low byte first. The horizontal scale is 704 * 1024 / 640 =
         // 1126 after truncation, 0x466, and half of it, 563 or 0x233, goes into AC and AD. The
         // vertical scale is 288 * 1024 / 512 = 576, 0x240, written twice. The data consists of
         // register and value pairs spread over two frames.
         const int r = c.re_crop(kId, 0, 100, 704.0f, 640, 288.0f, 512, 0, 0, 1);
         // The crop also leaves its offset and input width in per-module fields, the width as a
         // whole number although it was passed as a float.
         EXPECT_EQ(c.m_CropA[kId], 100);
         EXPECT_EQ(c.m_CropC[kId], 704);
         return r;
     },
     {F(kId, 0, Hex("94 64 95 00 96 C0 97 02 A0 01 A2 00 A8 66"), 0),
      F(kId, 0, Hex("A9 04 AC 33 AD 02 98 0E 99 00 B0 40 B2 40 B1 02 B3 02 B4 00 9A F0 88 C0 88 F0"), 0),
      FSum(kId, 4, Hex("66 10")), FSum(kId, 4, Hex("74 10"))}, 1,
     [](CZOL_Net& n) {
         // Set on the twin as well, since both calls must start from the same module state for
         // their frames to be comparable.
         n.m_AudioBit7A[kId] = 1;
         return n.re_crop(kId, 0, 100, 704.0f, 640, 288.0f, 512, 0, 0, 1);
     }},
    {"ContrastAccumulating", 3,
     [](CCOM& c) {
         // Shrinking 288 to 240 lowers the contrast in proportion: 64 * 240 / 288 = 53, 0x35. The
         // call returns nothing, so the lambda supplies the 1 the table expects.
         c.SetVideo_CT(kId, 1, 1, 64, 288, 240);
         return 1;
     },
     {F(kId, 1, Hex("B4 01"), 0), F(kId, 1, Hex("A5 35"), 0)}, 1,
     [](CZOL_Net& n) {
         n.SetVideo_CT(kId, 1, 1, 64, 288, 240);
         return 1;
     }},
    {"SaturationInterpolating", 3,
     [](CCOM& c) {
         // Here 308 grows to 600, and the saturation stays at the 64 passed in, 0x40, instead of
         // being scaled up.
         c.SetVideo_SN(kId, 2, 1, 64, 308, 600);
         return 1;
     },
     {F(kId, 2, Hex("B4 00"), 0), F(kId, 2, Hex("A6 40"), 0)}, 1,
     [](CZOL_Net& n) {
         n.SetVideo_SN(kId, 2, 1, 64, 308, 600);
         return 1;
     }},
    {"FullscreenMode9Pal", 3,
     [](CCOM& c) {
         // The register 0x74 mirror is one for the process: clear the other windows' bits, sending nothing.
         c.SendState(1);
         for (int P = 1; P <= 3; ++P)
             c.FullScreenCrop(kId, P, 0, 64, 64, 0, 0, 640, 100, 0);
         // Sending has to be switched on again before the call under test, or its frame list would
         // be empty. Its scales follow the same rule as the crop: 690 * 1024 / 640 = 1104, 0x450,
         // and 308 * 1024 / 532 = 592, 0x250.
         c.SendState(0);
         return c.RUV7114_Fullscreen(kId, 0, 9, 1, 0, 0, 0, 0);
     },
     {F(kId, 0, Hex("94 00 95 00 98 00 99 00"), 0),
      FSum(kId, 4, Hex("46 0F")), FSum(kId, 4, Hex("4B 01")), FSum(kId, 4, Hex("4B 00")),
      FSum(kId, 4, Hex("24 A7")), FSum(kId, 4, Hex("25 00")), FSum(kId, 4, Hex("26 27")),
      FSum(kId, 4, Hex("27 03")), FSum(kId, 4, Hex("28 25")), FSum(kId, 4, Hex("29 00")),
      FSum(kId, 4, Hex("2A 25")), FSum(kId, 4, Hex("2B 04")), FSum(kId, 4, Hex("04 50")),
      FSum(kId, 4, Hex("74 10")), FSum(kId, 4, Hex("4B 01")), FSum(kId, 4, Hex("4B 00")),
      F(kId, 0, Hex("96 B2 97 02 9A 34 9B 01 9C 80 9D 02 9E 14 9F 02 A0 01"), 0),
      F(kId, 0, Hex("B4 00"), 0), F(kId, 0, Hex("A5 40"), 0), F(kId, 0, Hex("B4 00"), 0),
      F(kId, 0, Hex("A6 40"), 0),
      F(kId, 0, Hex("A2 00 A8 50 A9 04 AC 28 AD 02 B0 50 B1 02 B2 50 B3 02 88 C0 88 F0"), 0),
      FSum(kId, 4, Hex("44 01")), FSum(kId, 4, Hex("45 40")), FSum(kId, 4, Hex("4B 01")),
      FSum(kId, 4, Hex("4B 00")), FSum(kId, 4, Hex("46 FE")), FSum(kId, 4, Hex("4B 01")),
      FSum(kId, 4, Hex("4B 00"))}, 1,
     [](CZOL_Net& n) { return n.RUV7114_Fullscreen(kId, 0, 9, 1, 0, 0, 0, 0); }, Twin::AsicSum},
    {"FullscreenWithoutSizes", 3,
     [](CCOM& c) { return c.RUV7114_Fullscreen(kId, 0, 9, 2, 0, 0, 0, 0) + c.RUV7114_Fullscreen(kId, 0, 5, 0, 0, 0, 0, 0); },
     {}, 2,
     [](CZOL_Net& n) { return n.RUV7114_Fullscreen(kId, 0, 9, 2, 0, 0, 0, 0); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Commands, CcomTwinTable, ::testing::ValuesIn(kTwinCases),
                         [](const ::testing::TestParamInfo<TwinCase>& p) {
                             // Row names serve directly as test names, so they must be unique and
                             // consist of letters, digits and underscores.
                             return std::string(p.param.name);
                         });

// ---- resends and waits ----

TEST_F(CcomTwin, OsdTextIsSentOnceMoreAndGivesTheStatusWhereTheTwinWaitsOnce) {
    Give(8);
    std::atomic<int> seen{0};
    dev.SetHandler([&](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> {
        // The counter tells the first try from later ones. The text command treats status 0 as a
        // failure and sends the same frame again; the second status, 3, becomes its return value.
        if (seen++ == 0) return zolemu::ReplyOf(zolemu::AckBytes(0)); // status 0: the long wait fails
        return zolemu::ReplyOf(zolemu::AckBytes(3));
    });
    EXPECT_EQ(com.PLOX_Set_OSD(kId, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kA, kA, kA, kA, 0), 3);
    const auto serial = Serial();
    ASSERT_EQ(serial.size(), 2u);
    EXPECT_EQ(serial[0], serial[1]);

    dev.ClearRecords();
    // Back to 0 so that the position command also meets status 0 on its first try. It uses the
    // short wait, for which that is an acknowledgement, and one frame is enough.
    seen = 0;
    EXPECT_EQ(com.PLOX_Set_OSDPos1(kId, 1, 0, 0), 1) << "a status 0 acknowledges the short wait";
    EXPECT_EQ(Serial().size(), 1u);

    // Queued before the call, so the reply is ready when the frame arrives. The twin reports 0 and
    // does not try again.
    emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(0))); // the twin's only try fails
    EXPECT_EQ(net.PLOX_Set_OSD(kId, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kA, kA, kA, kA, 0), 0);
    EXPECT_EQ(Net(1).size(), 1u);
}

TEST_F(CcomTwin, ACropWhoseFrameIsNotAcknowledgedReportsItWithoutPinningACore) {
    Give(3);
    std::atomic<int> seen{0};
    dev.SetHandler([&](const zolemu::ReceivedFrame&) -> std::optional<zolemu::Reply> {
        // Counting from 0, this is the second frame, the one with the scale registers from A9 on.
        // The rest get the emulator's normal answer.
        if (seen++ == 1) return zolemu::Reply{}; // the second decoder frame goes unanswered
        return std::nullopt;
    });
    com.m_AudioBit7A[kId] = 1;
    const auto t = std::chrono::steady_clock::now();
    const int64_t cpu = ThreadCpuMs();
    EXPECT_EQ(com.re_crop(kId, 0, 100, 704.0f, 640, 288.0f, 512, 0, 0, 1), 0);
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    EXPECT_GE(wall, 10000) << "the wait runs to its limit";
    EXPECT_LT(ThreadCpuMs() - cpu, wall / 4) << "the wait sleeps between polls";
    // The same four frames as in CropWorkedExample: two to the decoder and two register writes.
    // The silent one is not repeated, and the failure shows only in the return value 0.
    EXPECT_EQ(Serial().size(), 4u) << "the other steps are still sent";
}

TEST_F(CcomTwin, MeterToEveryModuleWaitsForNothing) {
    Give(13);
    const auto t = std::chrono::steady_clock::now();
    // ID 15 addresses all modules at once, seen as 0xFF on the line. The command returns after a
    // short pause of at least 100 ms, far below the ten seconds a missing reply would cost.
    EXPECT_EQ(com.RUV_SetMeter(15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 1);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    EXPECT_GE(ms, 100);
    EXPECT_LT(ms, 5000);
    const auto serial = Serial();
    ASSERT_EQ(serial.size(), 1u);
    EXPECT_EQ(serial[0][2], 0xFF);
}

// ---- refusals: nothing is sent ----

TEST_F(CcomTwin, ArgumentsOutsideTheirRangesAreRefusedAndNotSent) {
    Give(8);
    char longText[35];
    // Fills 34 characters and ends the string behind them. Moving the end one place forward below
    // gives the longest text that is accepted.
    std::memset(longText, 'x', 34);
    longText[34] = 0;
    EXPECT_EQ(com.RUV_SetLabel(kId, 0, longText, 0, kTextColour, kBackColour, 1), 0) << "34 characters";
    longText[33] = 0;
    EXPECT_EQ(com.RUV_SetLabel(kId, 0, longText, 0, kTextColour, kBackColour, 1), 1) << "33 characters fit";
    ASSERT_EQ(Serial().size(), 1u);
    // Six header bytes, 43 data bytes and the closing byte. The data is the command, the window,
    // six colour bytes, the length, 33 characters and the size.
    EXPECT_EQ(Serial()[0].size(), 50u);
    dev.ClearRecords();
    // The accepted label left a frame and trace lines behind. Both records must be empty before
    // the refusals, because the test ends by checking that they still are.
    ComLines::Get().Take();

    // The limit is just above the 51 and 52 that the OsdTextCleared row uses.
    EXPECT_EQ(com.PLOX_Set_OSD1(kId, 0, 0, 0, 0, 53, 0, kA, kA, kA, kA, 0), 0) << "colour index 53";
    // Text cannot be sent to all modules: ID 15, which RUV_SetMeter accepts, is refused here.
    EXPECT_EQ(com.PLOX_Set_OSD(15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kA, kA, kA, kA, 0), 0);
    EXPECT_EQ(com.re_crop(kId, 4, 0, 8.0f, 640, 288.0f, 512, 0, 0, 0), 0) << "window 4";
    // The output width is the divisor of the horizontal scale, so 0 has to be turned away before
    // the calculation.
    EXPECT_EQ(com.re_crop(kId, 0, 0, 8.0f, 0, 288.0f, 512, 0, 0, 0), 0) << "output width 0";
    EXPECT_EQ(com.FullScreenCrop(kId, 0, 2, 64, 64, 0, 0, 640, 480, 0), 0) << "standard 2";
    EXPECT_EQ(com.RUV_SetBorder(16, 0, 1, kColours), 0);
    EXPECT_EQ(com.RUV_Tally(-1, 0, 1, 1, kTallyColour), 0);
    EXPECT_EQ(com.RUV_SetBorder(kId, 0, 1, nullptr), 0);
    EXPECT_TRUE(Serial().empty());
    EXPECT_TRUE(ComLines::Get().Take().empty()) << "refused commands leave no trace line";
    EXPECT_EQ(net.re_crop(kId, 4, 0, 8.0f, 640, 288.0f, 512, 0, 0, 0), 0) << "the twin refuses window 4 too";
    // With a count of 0 this pauses briefly before reading, so a late frame from the twin would
    // still be caught.
    EXPECT_TRUE(Net(0).empty());
}

// ---- trace lines ----

TEST_F(CcomTwin, TraceLinesNameThePort) {
    Give(13);
    com.RUV_SetBorder(kId, 1, 1, kColours);
    com.RUV_SetLabel(kId, 1, kHi, 0, kTextColour, kBackColour, 2);
    com.RUV_SetMeter(kId, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0);
    com.RUV_AudioMonitor(kId, 2, 1, kSources, kGroups, kChannels);
    com.m_AudioBit7A[kId] = 0;
    com.re_crop(kId, 0, 0, 8.0f, 640, 288.0f, 512, 0, 0, 0);
    com.PLOX_Set_OSDPos1(kId, 0, 1, 1); // not a PLOX board
    std::vector<std::string> commands;
    // The waits and register writes trace lines of their own between the commands. They are
    // filtered out, leaving one line per accepted command in call order.
    for (std::string& line : ComLines::Get().Take())
        if (line.find("Check_Return") == std::string::npos &&
            line.find("ASIC_WriteByte") == std::string::npos)
            commands.push_back(std::move(line));
    // The crop line shows computed values, not arguments: an offset of 0 and a width of 8 come out
    // as 6 and 680. The refused position command has no entry.
    const std::vector<std::string> expected = {
        "COM:7 ID: 2 P: 1---RUV_SetBorder",
        "COM:7 ID: 2 P: 1 Str:Hi size:2---RUV_SetLabel",
        "COM:7 ID: 2 ---Meter0_Channel:3 Meter1_Channel:4 M0:X 10 Y 11 M1:X 12 Y 13 W 8 H 9 "
        "---RUV_SetMeter----",
        "COM:7 ID: 2 ---CheckSource: 2,CheckAudio_In_Out: 1,t_sourcetype13,Group[0]1,Group[1]2,Group[2]3,"
        "Group[3]4,Group[4]5,Group[5]6,t_sdi_mschannel35",
        "COM:7 ID: 2 ---re_cropXin_offset:6  Xin_fp:680--",
    };
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(HookLog::Get().TraceLines().empty()) << "nothing goes to CZOL_Net's trace message";

    // Only CCOM's table changes; style 8 lets the text command pass its check, and its line must
    // come before those of the wait that follows.
    com.m_Style[kId] = 8;
    com.PLOX_Set_OSD1(kId, 0, 1, 1, 0, 0, 0, kA, kA, kA, kA, 0);
    const auto lines = ComLines::Get().Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "COM:7 ID: 2 ---PLOX_Set_OSD1");
}

} // namespace
} // namespace devlink_test::ccom_twin_tests
