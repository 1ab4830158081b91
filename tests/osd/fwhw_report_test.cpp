// The hardware and firmware report against emulated modules: the group walk over every family it
// describes, the link walk, the identity blocks with checksums made by crcmod, the serial rate of a
// type-20 MCU read, and the command from the menu and from the BIOS version list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <termios.h>

#include "../controlwnd/control_wnd_fixture.h"
#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "common/temp_dir.h"
#include "ctrl_zol/port/serial_port.h"
#include "engineering/display_bios_version.h"
#include "moduledb/hardware_version_text.h"
#include "osd/fwhw_report.h"
#include "osd/module_version_readouts.h"
#include "platform/clock.h"
#include "platform/os_version.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"
#include "zolemu/status_answers.h"

namespace fwhw_report_tests {
namespace {

using controlwnd_test::ControlWndTest;
using Bytes = std::vector<uint8_t>;

// Both links of the fixture pass this same limit to ConnectDataLink in SetUp.
constexpr int kWaitMs = 3000;

// CRC-16/ARC of `bytes` as Python's crcmod computes it ("crc-16").
int CrcmodCrc16(const Bytes& bytes) {
    // Each byte becomes exactly two digits, so 0x0A gives "0a"; the third char of the buffer holds
    // the NUL that snprintf writes.
    std::string hex;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // The sum comes from a separate implementation, so the blocks do not depend on the program's
    // own checksum code. The bytes travel as one argument of hex digits, which the shell passes
    // through unquoted; empty input becomes '' so that sys.argv[1] still exists.
    const std::string command = "/usr/bin/python3 -c \"import crcmod.predefined,sys; "
                                "print(crcmod.predefined.mkCrcFun('crc-16')(bytes.fromhex(sys.argv[1])))\" " +
                                (hex.empty() ? std::string("''") : hex);
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char out[32] = {};
    const bool read = std::fgets(out, sizeof out, p) != nullptr;
    // The pipe is closed before the result is judged, so the child is reaped even when it printed
    // nothing. A missing shell tool, no output or a non-zero exit status all end in -1, which no
    // 16-bit checksum can equal.
    const int status = ::pclose(p);
    return read && status == 0 ? std::atoi(out) : -1;
}

// Overwrites in place without growing the buffer or adding a NUL. The caller must size `b` so that
// `at` plus the text length fits; the zero-filled buffers used here supply the terminator.
void Put(Bytes& b, size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// The defaults appear word for word in the expected reports. IdentityBlock places serial, name,
// alias and asset 32 bytes apart, leaves 50 for the description and 52 for the hardware text in a
// 240-byte block; a longer text would run into the next field.
struct IdentityFields {
    std::string serial = "SN-0042", name = "Wall Left", alias = "Studio A", asset = "AS-7",
                description = "Top row";
    std::string hardware = "CB:1.0 MB:2.0 UB:3.0";
};

// An identity block of `length` bytes; the checksum (low byte first) at `crcAt` over `from`..length-1.
Bytes IdentityBlock(const IdentityFields& f, int length, int crcAt, int from, bool exDataTag) {
    Bytes b(static_cast<size_t>(length), 0);
    // The length is stored low byte first: 240 becomes F0 00.
    b[0] = static_cast<uint8_t>(length & 0xFF);
    b[1] = static_cast<uint8_t>(length >> 8);
    if (exDataTag) Put(b, 2, "ExData");
    Put(b, 10, f.serial);
    Put(b, 42, f.name);
    Put(b, 74, f.alias);
    Put(b, 106, f.asset);
    Put(b, 138, f.description);
    Put(b, 188, f.hardware);
    // The sum is taken once all texts are in place. In both layouts below the two checksum bytes
    // lie just before `from`, so storing them afterwards does not change the range they cover.
    const int crc = CrcmodCrc16(Bytes(b.begin() + from, b.end()));
    // This check does not stop the test: with crcmod absent the block is still built, with FF FF
    // as its checksum, and the message names the package to install.
    EXPECT_GE(crc, 0) << "python3-crcmod";
    b[static_cast<size_t>(crcAt)] = static_cast<uint8_t>(crc & 0xFF);
    b[static_cast<size_t>(crcAt) + 1] = static_cast<uint8_t>(crc >> 8);
    return b;
}

// Tag at 2 to 7, checksum at 8 and 9, checked range 10 to 239.
Bytes Family15ExData(const IdentityFields& f = {}) {
    return IdentityBlock(f, 240, 8, 10, true);
}
// There is no tag here: the checksum sits at 2 and 3 and the range starts at 4, so the zero bytes
// 4 to 9 in front of the serial number are part of the sum.
Bytes Type18ExData(const IdentityFields& f = {}) {
    return IdentityBlock(f, 240, 2, 4, false);
}

// Version text entries of 20 bytes: each text and its NUL padding.
std::string Entries(std::initializer_list<std::string> texts) {
    std::string out;
    for (const std::string& t : texts) {
        std::string e = t;
        // A text such as "N5.01.00 01/01/2009" has 19 characters and gets one NUL. Anything longer
        // than 20 would be cut, which keeps the following entries at multiples of 20.
        e.resize(20, '\0');
        out += e;
    }
    return out;
}

// A block with texts at the given offsets.
Bytes BlockWith(size_t size, std::initializer_list<std::pair<size_t, std::string>> texts) {
    // `size` must reach past the end of the farthest text, because Put writes without a bounds
    // check.
    Bytes b(size, 0);
    for (const auto& [at, text] : texts)
        Put(b, at, text);
    return b;
}

// One 46-byte window timing record.
Bytes TimingRecord(const std::string& name, int hFreq, int vFreq, int vTotal, int hTotal, int hStart,
                   int vStart, int flags) {
    // The name takes bytes 0 to 31 and seven 16-bit words, low byte first, fill 32 to 45.
    // Frequencies are in tenths: 337 is stored as 51 01 and the report prints 33.7. The vertical
    // total comes before the horizontal one here, while the report prints them the other way
    // round.
    Bytes r(46, 0);
    Put(r, 0, name);
    const int words[7] = {hFreq, vFreq, vTotal, hTotal, hStart, vStart, flags};
    for (int i = 0; i < 7; ++i) {
        r[static_cast<size_t>(32 + 2 * i)] = static_cast<uint8_t>(words[i] & 0xFF);
        r[static_cast<size_t>(33 + 2 * i)] = static_cast<uint8_t>(words[i] >> 8);
    }
    return r;
}

// One board on its own loopback link: module model, flash files, status answers, and frames a test
// answers itself (first) or leaves silent.
struct Board {
    // The order of these members matters: the model is built on `emu`, and the flash store on
    // both, so they must be declared, and thus constructed, after what they refer to.
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore flash{emu, model};
    zolemu::StatusAnswers status;
    // Returning nullopt passes the frame on to the next responder. An empty Reply counts as
    // handled, and this is how a test makes a module stay silent.
    std::function<std::optional<zolemu::Reply>(const zolemu::ReceivedFrame&)> first;
    void Install() {
        // The lambda keeps a pointer to this board, so the board must stay where it is while the
        // emulator runs. `first` is looked up for each frame, so a test can set or replace it
        // after Install.
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (first)
                if (auto r = first(f)) return r;
            if (auto r = status.Answer(f)) return r;
            return flash.Answer(f);
        });
    }
    // Parameter-block reads of chip `chip` that module `id` received.
    int Reads(int id, uint8_t chip) {
        // The size is checked before the three bytes are read, so short frames are skipped.
        // Requests that got no answer count too, which is what lets the group walk test expect
        // three window reads although one stays silent.
        int n = 0;
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == id && f.data.size() >= 3 && f.data[0] == 0x83 && f.data[1] == 'R' &&
                f.data[2] == chip)
                ++n;
        return n;
    }
};

class FWHWReport : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_CommMode = 1;
        for (int link : {1, 2}) {
            // The program's link tables are indexed from 1, the boards from 0; the helpers below
            // make the same shift.
            Board& b = boards[link - 1];
            ASSERT_TRUE(b.emu.Start());
            // The handler goes in before the link connects, so the first frame already has
            // something to answer it.
            b.Install();
            ASSERT_TRUE(ConnectDataLink(G_ZOLNet[link], b.emu, kWaitMs));
        }
        G_LinkIP[1] = 0xC0A8000A; // 192.168.0.10
        G_LinkIP[2] = 0xC0A8000B;
        // The report names a member "Master" when its id equals this value on its link. With 5 on
        // link 2, module 0 there is reported as a slave although the same id is the master on link
        // 1.
        G_MasterID[1] = 0;
        G_MasterID[2] = 5;
        G_LinkScanCount = 2;
    }
    void TearDown() override {
        for (int link : {1, 2}) {
            // The program's side is disconnected before its emulator stops, and the base fixture
            // is torn down last, the reverse of SetUp.
            DisconnectDataLink(G_ZOLNet[link]);
            boards[link - 1].emu.Stop();
            // These tables are globals that outlive the test. A date left behind would steer the
            // next test onto another read path, since the readouts are chosen by firmware date.
            for (int id = 0; id < kModuleIDs; ++id)
                G_ZOLNet[link].m_BIOSver[id] = 0;
        }
        G_LinkScanCount = 0;
        G_MasterID[1] = G_MasterID[2] = 0;
        ControlWndTest::TearDown();
    }
    // A module of link `link` with its version text (the date of its first entry is the firmware date).
    tmodule& Module(int link, int id, int type, const std::string& versionText, uint8_t boardState = 0) {
        // A module has to be described twice, in the program's tables and in the emulator, and the
        // two must agree on type and firmware. The returned reference lets a test adjust the
        // program's side only, for instance to give it an outdated sub-type. `id` counts from 0
        // and is printed one higher.
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        m.B_SubIdCount = 1;
        m.B_ImageCount[0] = 4;
        G_ZOLNet[link].m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[link].m_BIOSver[id] = DateOf(versionText);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.versionText = versionText;
        s.boardState = boardState;
        boards[link - 1].model.SetModule(id, s);
        boards[link - 1].flash.SetStyle(id, static_cast<uint8_t>(type));
        return m;
    }
    // The date becomes hex digits in year, month, day order: "N5.01.00 01/01/2009" gives
    // 0x20090101. With the year on top, plain number comparison follows the calendar. A text under
    // 19 characters holds no complete date and gives 0.
    static DWORD DateOf(const std::string& text) {
        if (text.size() < 19) return 0;
        const std::string d = text.substr(9, 10); // MM/DD/YYYY
        return static_cast<DWORD>(std::stoul(d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2), nullptr, 16));
    }
    void Signals(int link, int id, int type, Bytes codes) {
        zolemu::StatusModule s;
        s.style = static_cast<uint8_t>(type);
        // A type-20 module answers shorter behind the board the PC reaches when that is an RUV-8004.
        const CZOL_Net& net = G_ZOLNet[link];
        // An id outside the table leaves the board type at its default instead of indexing past
        // m_Style. The type is read at this moment, so the module the PC connects to must already
        // be set up with Module.
        if (net.m_ConnectToPcID >= 0 && net.m_ConnectToPcID < kModuleIDs)
            s.boardStyle = net.m_Style[net.m_ConnectToPcID];
        s.signal = std::move(codes);
        boards[link - 1].status.SetModule(id, s);
    }
    void Memory(int link, int id, uint8_t chip, uint8_t page, uint32_t address, const Bytes& bytes) {
        boards[link - 1].model.SetMemory(id, chip, page, address, bytes);
    }
    // Appends to group `g` in walk order, which is also the module number in the report. The link
    // is stored counting from 0, so link 2 becomes index 1. The group count only grows, and the
    // flag set here is left alone by the tests that fill the link walk with Found.
    void Member(int g, int link, int id, int sid) {
        const int k = G_GroupHeader.memberCount[g]++;
        G_GroupMember[g][k].linkIndex = static_cast<BYTE>(link - 1);
        G_GroupMember[g][k].id = static_cast<BYTE>(id);
        G_GroupMember[g][k].sid = static_cast<BYTE>(sid);
        G_GroupHeader.groupCount = std::max<BYTE>(G_GroupHeader.groupCount, static_cast<BYTE>(g + 1));
        G_IsSystem_agi = 1;
    }
    // The link walk's counterpart of Member: ids are listed in the order they should be reported,
    // with no sub-id or group.
    void Found(int link, int id) { G_FoundID[link][G_FoundCount[link]++] = id; }
    // The report after its two header lines.
    std::string Body() {
        // The fixed date makes the end of the header predictable. The searched text is 27
        // characters long including its line end, hence the offset below. If it is missing, the
        // whole report is returned so that the failing comparison shows what was built.
        const std::string r = BuildFWHWReport(2026, 12, 19);
        const size_t at = r.find("(FWHWInfo) 2026 / 12 / 19\r\n");
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? r : r.substr(at + 27);
    }
    Board boards[2];
};

TEST_F(FWHWReport, TheTwoHeaderLinesGiveTheSystemTheProgramAndTheDate) {
    G_ZOLNet[1].m_IsOnline = G_ZOLNet[2].m_IsOnline = 0;
    // The system values are asked for at run time, so the expected text fits whichever machine
    // runs the test. The date 2026 / 3 / 7 shows that month and day are not padded.
    const OSVersionInfo os = GetOSVersionInfo();
    char expected[512];
    std::snprintf(
        expected, sizeof expected,
        "\r\n/// PC OS Version -- MajorVersion %d, MinorVersion %d, BuildNumber %d, PlatformId 2, "
        "CSDVersion %s ==========\r\n/// Quillon-G Version -- Quillon-G - V1.04 - 2014 / 06 / 13 , Save "
        "Date(FWHWInfo) 2026 / 3 / 7\r\n",
        os.major, os.minor, os.build, os.csdVersion.c_str());
    // No group and no link up: the two lines alone.
    EXPECT_EQ(BuildFWHWReport(2026, 3, 7), expected);
}

// Every family the group walk describes, in one group across two links; each member is read on its own
// link.
TEST_F(FWHWReport, GroupWalkOverEveryFamily) {
    // Must exist before the report is built: it records the pauses that are counted at the end of
    // this test.
    FakeClock clock;
    // 1: family 15, the master, with its identity block, the MB-A read and an upper board.
    tmodule& m15 = Module(1, 0, 15,
                          Entries({"N5.01.00 01/01/2009", "D1.00.00 02/02/2008", "O1.00.00 03/03/2008",
                                   "U1.00.00 04/04/2008"}));
    m15.BoardOptions(0)[kSlotBoard] = 1;
    m15.B_SerialMode = 0;
    m15.B_BaudRateIndex = 10;
    // The identity block is served from chip 6, page 30, address 4, and the MB-A text from page 65
    // of the same chip.
    Memory(1, 0, 6, 30, 4, Family15ExData());
    Memory(1, 0, 6, 65, 4, BlockWith(20, {{0, "A1.00.00 05/05/2008"}}));
    // Four signal bytes, one per process. The expected line shows 48 and 129 both as 1035i_60Hz, 3
    // as Null and 0 as No_Signal.
    Memory(1, 0, 8, 255, 41, {48, 129, 3, 0});
    Member(0, 1, 0, 0);
    // 2: type 17, sub-type 3 refreshed to 5 by its state reply, one batch read of two window timings.
    tmodule& a = Module(1, 1, 17, Entries({"N6.00.00 06/01/2010"}), 5);
    a.B_SubType = 3;
    a.MBStyle = 122;
    a.B_ImageCount[0] = 2;
    // The offset decides the label: 20 is printed as MB, 40 as UB-FPGA, 60 as OSD and 80 as
    // UB-1601.
    Memory(1, 1, 0xFF, 0, 0, BlockWith(100, {{20, "MB2.00"}, {40, "FPGA3"}, {60, "OSD4"}, {80, "1601-5"}}));
    Bytes timings = TimingRecord("1080i_50Hz", 337, 500, 1125, 2640, 192, 20, 0x1a);
    const Bytes second = TimingRecord("720P_60Hz", 450, 600, 750, 1650, 260, 25, 0x3);
    // Both 46-byte records lie end to end, 92 bytes behind page 255, so a single read can fetch
    // all windows.
    timings.insert(timings.end(), second.begin(), second.end());
    Memory(1, 1, 0x80, 255, 0, timings);
    Member(0, 1, 1, 0);
    // 3: type 17, sub-type 16, the later firmware with its HYD controller; the 100-byte block has no V5.
    tmodule& b = Module(1, 2, 17, Entries({"N6.10.00 08/05/2011"}), 16);
    b.B_SubType = 16;
    // With no images, nothing follows the "Signal Format" heading of this module.
    b.B_ImageCount[0] = 0;
    // A second 1601 text would start at 100, just past the end of this block, so the report prints
    // UB-1601-2 with empty brackets. Module 4 uses 160 bytes and has its second chip text there.
    Memory(1, 2, 0xFF, 0, 0, BlockWith(100, {{20, "CPLD1"}, {40, "FPGA2"}, {80, "1601-3"}}));
    std::string hyd = "HYD-V1.00 05/06/2011";
    // A list record is one id byte followed directly by 20 characters of text, without a length or
    // terminator.
    Bytes list{4};
    list.insert(list.end(), hyd.begin(), hyd.end());
    boards[0].model.SetRecordList(2, list);
    Member(0, 1, 2, 0);
    // 4: type 17, sub-type 64 on the 160-byte block, window headings from the labels.
    tmodule& c = Module(1, 3, 17, Entries({"N6.20.00 09/22/2011"}), 64);
    c.B_SubType = 64;
    c.B_ImageCount[0] = 1;
    // A labelled window is headed by its label, here "Camera 1", where the others get "Window" and
    // their number.
    std::strcpy(reinterpret_cast<char*>(c.B_Image[0][0].I_LabelText), "Camera 1");
    Memory(1, 3, 0xFF, 0, 0,
           BlockWith(160, {{20, "CPLD6"}, {40, "FPGA7"}, {60, "OSD8"}, {80, "8028-1"}, {100, "8028-2"}}));
    Memory(1, 3, 0x80, 255, 0, TimingRecord("1080p_25Hz", 281, 250, 1125, 2640, 192, 41, 0));
    // An empty list is still an answer; the report then shows HYD with empty brackets.
    boards[0].model.SetRecordList(3, {});
    Member(0, 1, 3, 0);
    // 5: type 17, sub-type 120, older firmware: each window read alone, the second does not answer.
    tmodule& d = Module(1, 4, 17, Entries({"N6.00.00 01/01/2009"}), 120);
    d.B_SubType = 120;
    d.B_ImageCount[0] = 3;
    Memory(1, 4, 0xFF, 0, 0, BlockWith(100, {{40, "FPGA9"}, {80, "8028-9"}}));
    // In the older scheme the page is the window index, so pages 0 and 2 are windows 1 and 3.
    Memory(1, 4, 0x80, 0, 0, TimingRecord("W1", 100, 200, 300, 400, 5, 6, 7));
    Memory(1, 4, 0x80, 2, 0, TimingRecord("W3", 110, 210, 310, 410, 15, 16, 17));
    // Silences only the read of page 1 on module 4. The expected report then has no section for
    // window 2, and window 3 keeps its own number rather than moving up.
    boards[0].first = [](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.id == 4 && f.data.size() >= 4 && f.data[0] == 0x83 && f.data[2] == 0x80 && f.data[3] == 1)
            return zolemu::Reply{};
        return std::nullopt;
    };
    Member(0, 1, 4, 0);
    // 6: type 18 with bit 6 and an upper board, its identity file, the 80-byte block.
    tmodule& e = Module(1, 5, 18, Entries({"N3.00.00 08/01/2009"}));
    e.B_SubType = 0x40;
    e.BoardOptions(0)[kSlotBoard] = 1;
    IdentityFields ostrell;
    // Other hardware numbers than module 1 has, so a report that reused the first module's
    // identity would not match.
    ostrell.hardware = "CB:1.1 MB:2.1 UB:3.1";
    // This type's identity comes from a named flash file, not from a memory page as for module 1.
    boards[0].flash.SetFile(5, "KV-Ostrell-EXDATA", Type18ExData(ostrell));
    Memory(1, 5, 0xFF, 0, 0, BlockWith(80, {{20, "MB-O1"}, {40, "UB-O1"}, {60, "CPLD-O1"}}));
    Signals(1, 5, 18, {1, 2, 0, 0});
    Member(0, 1, 5, 0);
    // 7: type 18 without bit 6: no identity file.
    tmodule& f = Module(1, 6, 18, Entries({"N3.00.00 08/01/2009"}));
    f.BoardOptions(0)[kSlotBoard] = 1;
    // With two images the report shows processes 3 and 4 as Null, although their codes are 0 as
    // well; for module 6, which has four, code 0 is shown as No_Signal.
    f.B_ImageCount[0] = 2;
    Memory(1, 6, 0xFF, 0, 0, BlockWith(40, {{20, "UB-O2"}}));
    Signals(1, 6, 18, {0, 0, 0, 0});
    Member(0, 1, 6, 0);
    // 8 and 9: type 19 on both date paths.
    Module(1, 7, 19, Entries({"N4.00.00 05/19/2008"}));
    // The texts start one byte later than in the other blocks: 21, 41 and 61.
    Memory(1, 7, 0xFF, 0, 0, BlockWith(100, {{21, "MB-T 1.0"}, {41, "OSD-T 2.0"}, {61, "MBK 3.0"}}));
    Member(0, 1, 7, 0);
    Module(1, 8, 19, Entries({"N4.00.00 01/01/2007"}));
    // The older firmware has its texts on separate pages of chip 6, page 1 for MB and page 15 for
    // OSD, in place of the one block of module 8.
    Memory(1, 8, 6, 1, 4, BlockWith(20, {{0, "TMB 0.9 12/01/2006"}}));
    Memory(1, 8, 6, 15, 4, BlockWith(20, {{0, "TOSD 0.8"}}));
    Member(0, 1, 8, 0);
    // 10: type 20 with its MCU text; one image shown.
    Module(1, 9, 20, Entries({"N7.00.00 05/01/2008"}));
    Signals(1, 9, 20, {8, 28, 4, 4});
    // There is one `first` per board, so the earlier handler is copied and called from the new
    // one. Simply replacing it would end the silence of module 5's second window.
    auto silent = boards[0].first;
    boards[0].first = [silent](const zolemu::ReceivedFrame& fr) -> std::optional<zolemu::Reply> {
        if (fr.id == 9 && fr.data.size() >= 2 && fr.data[0] == 0xFF && fr.data[1] == 0xFF) {
            // The reply is 25 bytes: a 19-character text, a NUL at 19 and the five closing bytes
            // at 20 to 24.
            Bytes r(25, 0);
            Put(r, 0, "MCU1.0g2 06/01/2008");
            const Bytes ack{0x00, 0xFF, 0x5A, 0xA5, 1};
            std::copy(ack.begin(), ack.end(), r.begin() + 20);
            return zolemu::ReplyOf(r);
        }
        return silent(fr);
    };
    Member(0, 1, 9, 0);
    // 11: family 13 on the second link, a slave there.
    Module(2, 0, 13, Entries({"N2.00.00 01/01/2006", "M2.00.00 01/01/2006"}));
    Signals(2, 0, 13, {4, 0, 0, 0});
    Member(0, 2, 0, 0);

    const std::string body = Body();
    const std::string expected =
        "\r\n///== [ Group 1 ] =========="
        // 1
        "\r\n///== [ Module: 1 ][ ID: 1 Sid: 1 ] - Master IP:192.168.0.10-- RS232 Mode:Normal Baudrate:115200"
        "\r\n**Module Information**\tModule Name[Wall Left]  SerialNum[SN-0042]  Alias[Studio A]  "
        "AssetID[AS-7]  "
        "Description[Top row]\r\n**Hardware Version**\tCB[1.0]  MB[2.0]  UB[3.0]\r\n"
        "**BIOS Version**\t\tCB[N5.01.00 01/01/2009]  MB-D[D1.00.00 02/02/2008]  MB-A[A1.00.00 05/05/2008]  "
        "OSD[O1.00.00 03/03/2008]  UB[U1.00.00 04/04/2008]\r\n"
        "**Signal Format**\t\tProcess1:[1035i_60Hz] Process2:[1035i_60Hz] Process3:[Null] "
        "Process4:[No_Signal]\r\n"
        // 2
        "\r\n///== [ Module: 2 ][ ID: 2 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[ZOL-8004d]\r\n"
        "**BIOS Version**\t\tCB[N6.00.00 06/01/2010]  MB[MB2.00] UB-FPGA[FPGA3] UB-1601[1601-5] OSD[OSD4]\r\n"
        "**Signal Format**\r\n"
        "\r\nWindow 1 : 1080i_50Hz\r\nDetailed description:\r\nH.frequency \t33.7\tKHz\r\nV.frequency "
        "\t50.0\tHz\r\nH.total \t2640\tPixel\r\nV.total \t1125\tLine\r\nH.start \t192\tLine\r\nV.start "
        "\t20\tLine\r\nTiming Flag \t0x1a\r\n"
        "\r\nWindow 2 : 720P_60Hz\r\nDetailed description:\r\nH.frequency \t45.0\tKHz\r\nV.frequency "
        "\t60.0\tHz\r\nH.total \t1650\tPixel\r\nV.total \t750\tLine\r\nH.start \t260\tLine\r\nV.start "
        "\t25\tLine\r\nTiming Flag \t0x3\r\n"
        // 3
        "\r\n///== [ Module: 3 ][ ID: 3 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[Halvard 2V]\r\n"
        "**BIOS Version**\t\tCB[N6.10.00 08/05/2011]  UB-FPGA[FPGA2] UB-1601-1[1601-3] UB-1601-2[] "
        "CPLD[CPLD1] "
        "HYD[HYD-V1.00 05/06/2011]\r\n"
        "**Signal Format**\r\n"
        // 4
        "\r\n///== [ Module: 4 ][ ID: 4 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[Halvard 4H]\r\n"
        "**BIOS Version**\t\tCB[N6.20.00 09/22/2011]  UB-FPGA[FPGA7] UB-8028-1[8028-1] UB-8028-2[8028-2] OSD "
        "BIOS:[OSD8] CPLD[CPLD6] HYD[]\r\n"
        "**Signal Format**\r\n"
        "\r\nCamera 1 : 1080p_25Hz\r\nDetailed description:\r\nH.frequency \t28.1\tKHz\r\nV.frequency "
        "\t25.0\tHz\r\nH.total \t2640\tPixel\r\nV.total \t1125\tLine\r\nH.start \t192\tLine\r\nV.start "
        "\t41\tLine\r\nTiming Flag \t0x0\r\n"
        // 5
        "\r\n///== [ Module: 5 ][ ID: 5 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[Brennic RX-4K]\r\n"
        "**BIOS Version**\t\tCB BIOS:N6.00.00 01/01/2009--UB-FPGA:FPGA9--UB-8028:8028-9\r\n"
        "**Signal Format**\r\n"
        "\r\nWindow 1 : W1\r\nDetailed description:\r\nH.frequency \t10.0\tKHz\r\nV.frequency "
        "\t20.0\tHz\r\nH.total "
        "\t400\tPixel\r\nV.total \t300\tLine\r\nH.start \t5\tLine\r\nV.start \t6\tLine\r\nTiming Flag "
        "\t0x7\r\n"
        "\r\nWindow 3 : W3\r\nDetailed description:\r\nH.frequency \t11.0\tKHz\r\nV.frequency "
        "\t21.0\tHz\r\nH.total "
        "\t410\tPixel\r\nV.total \t310\tLine\r\nH.start \t15\tLine\r\nV.start \t16\tLine\r\nTiming Flag "
        "\t0x11\r\n"
        // 6
        "\r\n///== [ Module: 6 ][ ID: 6 Sid: 1] - Slave"
        "\r\n**Module Information**\tModule Name[Wall Left]  SerialNum[SN-0042]  Alias[Studio A]  "
        "AssetID[AS-7]  "
        "Description[Top row]\r\n**Hardware Version**\tCB[1.1]  MB[2.1]  UB[3.1]\r\n"
        "**BIOS Version**\t\tCB BIOS:N3.00.00 08/01/2009--MB BIOS:MB-O1--UB BIOS:UB-O1--CPLD:CPLD-O1\r\n"
        "**Signal Format**\t\tProcess1:[SD_SDI_NTSC] Process2:[SD_SDI_PAL] Process3:[No_Signal] "
        "Process4:[No_Signal]\r\n"
        // 7
        "\r\n///== [ Module: 7 ][ ID: 7 Sid: 1] - Slave"
        "\r\n**Read Data Error**\t\tModule Information not found!!"
        "\r\n**Module Basic Information**\tModule Name[Ostrell-4a]\r\n"
        "**BIOS Version**\t\tMB BIOS:N3.00.00 08/01/2009--UB BIOS:UB-O2\r\n"
        "**Signal Format**\t\tProcess1:[No_Signal] Process2:[No_Signal] Process3:[Null] Process4:[Null]\r\n"
        // 8
        "\r\n///== [ Module: 8 ][ ID: 8 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[TEQ-8032d-1]\r\n"
        "**BIOS Version**\t\tCB[N4.00.00 05/19/2008]  -- MB BIOS:MB-T 1.0 -- OSD BIOS:OSD-T 2.0 -- MeterBK "
        "BIOS:MBK 3.0\r\n"
        "**Signal Format**\r\n"
        // 9
        "\r\n///== [ Module: 9 ][ ID: 9 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[TEQ-8032d-1]\r\n"
        "**BIOS Version**\t\tCB[N4.00.00 01/01/2007]  MB[TMB 0.9 12/01/2006]\tOSD[TOSD 0.8]\r\n"
        "**Signal Format**\r\n"
        // 10
        "\r\n///== [ Module: 10 ][ ID: 10 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[RUV_8001U-1]\r\n"
        "**BIOS Version**\t\tMCU BIOS: MCU1.0g2 06/01/2008 -- Subid1 BIOS:N7.00.00 05/01/2008\r\n"
        "**Signal Format**\t\t[1080i_50Hz]\r\n"
        // 11
        "\r\n///== [ Module: 11 ][ ID: 1 Sid: 1] - Slave"
        "\r\n**Module Basic Information**\tModule Name[RUV-4V]\r\n"
        "**BIOS Version**\t\tCB[N2.00.00 01/01/2006]  MB[]\r\n"
        "**Signal Format**\t\tProcess1:[1080i_60Hz/59.94Hz] Process2:[No_Signal] Process3:[No_Signal] "
        "Process4:[No_Signal]\r\n";
    // The whole body is compared as one string, so the order of the modules, the tabs and the line
    // ends count as much as the values.
    EXPECT_EQ(body, expected);

    // The type-17 sub-type from the state reply stays in the table.
    EXPECT_EQ(a.B_SubType, 5);
    // One batch read of the timings from the dated firmware; one read per window before it.
    EXPECT_EQ(boards[0].Reads(1, 0x80), 1);
    EXPECT_EQ(boards[0].Reads(4, 0x80), 3);
    // The second link's member was asked there, not on the first link.
    EXPECT_EQ(boards[0].Reads(0, 0xFF) + boards[1].Reads(0, 0xFF), 0);
    // Any valid frame for id 0 that begins with FF is enough; the number of requests is left open.
    bool askedOnItsLink = false;
    for (const auto& fr : boards[1].emu.Frames())
        askedOnItsLink |= fr.valid && fr.id == 0 && !fr.data.empty() && fr.data[0] == 0xFF;
    EXPECT_TRUE(askedOnItsLink);
    // The Ostrell's 300 ms pause, both with and without its identity.
    const std::vector<DWORD> sleeps = clock.Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), DWORD{300}), 2);
}

// The identity block's checks and the master lines by connection, product mode and COM A mode.
TEST_F(FWHWReport, IdentityChecksAndMasterLines) {
    tmodule& m = Module(1, 0, 15, Entries({"N5.01.00 01/01/2009", "D1", "O1"}));
    m.B_ImageCount[0] = 0;
    Bytes block = Family15ExData();
    // Flipped after the checksum was stored. Byte 50 is the last letter of "Wall Left" (42 + 8),
    // so length and tag stay intact and the checksum alone is wrong.
    block[50] ^= 0x01; // a flipped byte inside the checked range
    Memory(1, 0, 6, 30, 4, block);
    Memory(1, 0, 8, 255, 41, {0, 0, 0, 0});
    Member(0, 1, 0, 0);
    const std::string head =
        "\r\n///== [ Group 1 ] ==========\r\n///== [ Module: 1 ][ ID: 1 Sid: 1 ] - Master "
        "IP:192.168.0.10-- RS232 Mode:Normal Baudrate:14400"
        "\r\n**Read Data Error**\t\tModule Information CRC16 Error!!"
        "\r\n**Module Basic Information**\tModule Name[RUV_800-4S]\r\n";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; what follows the module name is left unchecked.
    EXPECT_EQ(Body().rfind(head, 0), 0u);

    // Too old for an identity block.
    G_ZOLNet[1].m_BIOSver[0] = 0x20051130;
    std::string out;
    EXPECT_FALSE(ReadModuleInformation(1, 0, ReportWalk::Group, &out));
    EXPECT_EQ(out,
              "\r\n**Read Data Error**\t\tModule Information not found!! Firmware too old or not support!!");

    struct Case {
        int commMode, productMode, serialMode;
        const char* line;
    };
    // Product modes 2 and 3 end the line after the address. Otherwise the serial mode picks the
    // name and the rate: Display gives 9600, TSL 38400, and AVR and unknown modes have no rate at
    // all. Connection modes 0 and 3 print the COM port instead of the address.
    const Case cases[] = {
        {1, 2, 0, "IP:192.168.0.10\r\n"},
        {1, 3, 4, "IP:192.168.0.10\r\n"},
        {1, 0, 1, "IP:192.168.0.10-- RS232 Mode:AVR \r\n"},
        {1, 0, 3, "IP:192.168.0.10-- RS232 Mode:Display Baudrate:9600\r\n"},
        {1, 0, 4, "IP:192.168.0.10-- RS232 Mode:TSL Baudrate:38400\r\n"},
        {1, 0, 9, "IP:192.168.0.10-- RS232 Mode:Unknown \r\n"},
        {0, 0, 2, "COM Port:1 Mode:Load File Baudrate:9600\r\n"},
        {3, 0, 1, "COM Port:1 Mode:AVR \r\n"},
    };
    m.I_Style = 12; // asks nothing more
    // The type is kept in two tables, and both have to change together.
    G_ZOLNet[1].m_Style[0] = 12;
    for (const Case& c : cases) {
        G_CommMode = c.commMode;
        G_ProductMode = c.productMode;
        // A higher bit is set along with the mode, so the report has to look at the low bits
        // alone: mode 4 is stored as 0x24 and must still print as TSL.
        m.B_SerialMode = static_cast<BYTE>(0x20 | c.serialMode);
        const std::string body = Body();
        const std::string modes = std::to_string(c.commMode) + "/" + std::to_string(c.productMode);
        const size_t at = body.find(" - Master ");
        ASSERT_NE(at, std::string::npos) << modes;
        // " - Master " is 10 characters long; the cut runs from there to the next section and so
        // keeps the closing line end.
        const std::string line = body.substr(at + 10, body.find("**Module Basic") - at - 10);
        const std::string noSid =
            "\r\n///== [ Group 1 ] ==========\r\n///== [ Module: 1 ][ ID: 1 ] - Master ";
        EXPECT_EQ(line, c.line) << modes << " mode " << c.serialMode;
        // Compares two truth values, so the sub-id must be missing in exactly these cases and
        // present in all the others.
        EXPECT_EQ(body.rfind(noSid, 0) == 0, c.commMode == 1 && c.productMode >= 2) << modes;
    }
    G_CommMode = 0;
    // On a serial connection the Normal mode shows the rate of the link, index 6 for 9600, where
    // the network line above showed the module's own.
    G_LinkBaudIndex[1] = 6;
    m.B_SerialMode = 0;
    EXPECT_NE(Body().find("Master COM Port:1 Mode:Normal Baudrate:9600\r\n"), std::string::npos);
    // The fixture's TearDown does not touch this global, so the test puts it back itself.
    G_LinkBaudIndex[1] = 0;
}

// The link walk: links by their index (a link that is down leaves a gap), the shorter readouts.
TEST_F(FWHWReport, LinkWalkNumbersByLinkAndShortensTheReadouts) {
    Bytes block = Family15ExData();
    // Byte 200 lies inside the hardware text, which starts at 188; the stored checksum no longer
    // fits.
    block[200] ^= 0x10;
    tmodule& m15 = Module(1, 0, 15, Entries({"N5.01.00 01/01/2005", "D1.00.00", "O1.00.00"}));
    // Replaces the date taken from the version text, which would be too early for an identity
    // read. The printed text still says 2005, because only the table entry changes.
    G_ZOLNet[1].m_BIOSver[0] = 0x20060101;
    Memory(1, 0, 6, 30, 4, block);
    Found(1, 0);
    tmodule& o = Module(1, 3, 17, Entries({"N6.00.00 06/01/2010"}));
    o.B_SubType = 10;
    // The found ids 0, 3 and 4 are numbered 1, 2 and 3 without gaps, while the ID column shows 1,
    // 4 and 5.
    Found(1, 3);
    tmodule& h = Module(1, 4, 17, Entries({"N6.00.00 06/01/2010"}));
    h.B_SubType = 16;
    Found(1, 4);
    Module(2, 0, 20, Entries({"N7.00.00 05/01/2008"}));
    Found(2, 0);
    G_LinkScanCount = 3; // link 3 is down
    G_ZOLNet[3].m_IsOnline = 0;
    // With link 1 down as well, link 2 must still be headed "Group 2" and not move up to 1.
    G_ZOLNet[1].m_IsOnline = 0;
    std::string body = Body();
    EXPECT_EQ(body, "\r\n///== [ Group 2 ] =========="
                    "\r\n///== [ Module: 1 ][ ID: 1 ] - RUV_8001_1U"
                    "\r\n**BIOS Version**\t\tN7.00.00 05/01/2008\r\n");
    G_ZOLNet[1].m_IsOnline = 1;
    (void)m15;
    body = Body();
    // Only the part of link 1 is compared here; link 2 was covered above.
    EXPECT_EQ(body.substr(0, body.find("\r\n///== [ Group 2 ]")),
              "\r\n///== [ Group 1 ] =========="
              "\r\n///== [ Module: 1 ][ ID: 1 ] - \r\n**Read Data Error**\t\tModule Information CRC16 error!!"
              "RUV_800-4S\r\n**BIOS Version**\t\tCB[N5.01.00 01/01/2005]  MB[D1.00.00]  OSD[O1.00.00]\r\n"
              "\r\n///== [ Module: 2 ][ ID: 4 ] - Ostrell-2a2v\r\n**BIOS Version**\t\tN6.00.00 06/01/2010\r\n"
              "\r\n///== [ Module: 3 ][ ID: 5 ] - ZOL-800Halvard 2V\r\n**BIOS Version**\t\tN6.00.00 "
              "06/01/2010\r\n");
}

// The hardware text cut into its three parts; a missing marker leaves its part empty.
TEST(HardwareVersionText, SplitsIntoThreeParts) {
    struct Case {
        const char *text, *cb, *mb, *ub;
    };
    // A part runs from its marker to the next one present, without the blank between them: "CB:1.0
    // UB:3.0" gives "1.0", an empty middle part and "3.0". The empty text gives three empty parts.
    const Case cases[] = {
        {"CB:1.0 MB:2.0 UB:3.0", "1.0", "2.0", "3.0"}, {"CB:1.0 MB:2.0", "1.0", "2.0", ""},
        {"CB:1.0 UB:3.0", "1.0", "", "3.0"},           {"CB:1.0", "1.0", "", ""},
        {"MB:2.0 UB:3.0", "", "2.0", "3.0"},           {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const HardwareVersionParts p = SplitHardwareVersionText(c.text);
        EXPECT_EQ(p.cb, c.cb) << c.text;
        EXPECT_EQ(p.mb, c.mb) << c.text;
        EXPECT_EQ(p.ub, c.ub) << c.text;
    }
}

// A master type-17 module with HYD controllers on a network link: the list closes the group walk.
TEST_F(FWHWReport, TheMastersHYDListClosesTheGroupWalk) {
    tmodule& m = Module(1, 0, 17, Entries({"N6.00.00 06/01/2010"}), 3);
    m.B_SubType = 3;
    m.AudioStateBit7 = 1;
    m.B_ImageCount[0] = 0;
    Bytes list;
    for (int i = 0; i < 2; ++i) {
        std::string text = "HYD-V2.0" + std::to_string(i) + " 01/02/2012";
        // The stored ids 6 and 7 are printed as 7 and 8, counted from 1 like module ids.
        list.push_back(static_cast<uint8_t>(6 + i));
        list.insert(list.end(), text.begin(), text.end());
    }
    boards[0].model.SetRecordList(0, list);
    Member(0, 1, 0, 0);
    const std::string body = Body();
    const std::string tail =
        "---------------------HYD---------------------\r\nHYD ID:7 BIOS Version : HYD-V2.00 "
        "01/02/2012 \r\nHYD ID:8 BIOS Version : HYD-V2.01 01/02/2012 \r\n";
    // Stops here if the body is too short; otherwise the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    G_CommMode = 0; // serial: no list
    EXPECT_EQ(Body().find("---HYD---"), std::string::npos);
}

// Command 33126 from the menu writes the file the save dialog names; a cancelled dialog writes nothing;
// a file that cannot be created is reported.
TEST_F(FWHWReport, TheCommandWritesTheChosenFile) {
    TempDir dir;
    // Without groups or running links the file consists of the two header lines, so the date is
    // the last thing in it.
    G_IsSystem_agi = 0;
    G_ZOLNet[1].m_IsOnline = G_ZOLNet[2].m_IsOnline = 0;
    W_ControlWnd& w = Make();
    const std::string path = dir.path() + "/report.TXT";
    {
        // Each step has its own answers object in its own scope, so no answer or recorded question
        // carries over to the next one.
        guikit::DialogAnswers answers;
        UserDialogAnswer a;
        a.path = path;
        answers.Push(a);
        w.SendMessage(WM_COMMAND, 33126);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileSave);
        EXPECT_EQ(answers.Asked()[0].caption, "Export All Information");
        EXPECT_EQ(answers.Asked()[0].text, "All_FWHWInfo");
        EXPECT_EQ(answers.Asked()[0].filter, "Text File(*.TXT)|*.TXT||");
    }
    // Binary mode leaves the carriage returns as the program wrote them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Today's date as `date` gives it, in the report's unpadded form.
    std::string date;
    if (FILE* p = ::popen("date +%Y/%m/%d", "r")) {
        char buffer[32] = {};
        if (std::fgets(buffer, sizeof buffer, p)) date = buffer;
        ::pclose(p);
    }
    ASSERT_GE(date.size(), 10u);
    // Going through a number drops the leading zero: "03" becomes 3, as in the report.
    const std::string expectedDate = std::to_string(std::stoi(date.substr(0, 4))) + " / " +
                                     std::to_string(std::stoi(date.substr(5, 2))) + " / " +
                                     std::to_string(std::stoi(date.substr(8, 2))) + "\r\n";
    EXPECT_EQ(text.str().substr(text.str().size() - expectedDate.size()), expectedDate);
    EXPECT_EQ(text.str().rfind("\r\n/// PC OS Version -- MajorVersion ", 0), 0u);

    // The file from the first step has to go, or the check after the cancelled dialog would find
    // it.
    std::filesystem::remove(path);
    {
        guikit::DialogAnswers answers;
        answers.Push(IDCANCEL);
        w.SendMessage(WM_COMMAND, 33126);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        guikit::DialogAnswers answers;
        UserDialogAnswer a;
        // The folder does not exist, so creating the file fails. Two dialogs are then expected,
        // the save dialog and after it the error box with the full path.
        a.path = dir.path() + "/no such folder/report.TXT";
        answers.Push(a);
        w.SendMessage(WM_COMMAND, 33126);
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].text, "Open " + a.path + " File Error!!");
        EXPECT_EQ(answers.Asked()[1].caption, "Error");
    }
}

// The Export button of the BIOS version list runs the same command on the control window.
TEST_F(FWHWReport, TheBIOSVersionListsExportButtonWritesTheReport) {
    TempDir dir;
    G_ZOLNet[1].m_IsOnline = G_ZOLNet[2].m_IsOnline = 0;
    // The window itself is not used here, but it has to exist because the button sends its command
    // there.
    Make();
    const std::string path = dir.path() + "/list.TXT";
    guikit::DialogAnswers answers;
    UserDialogAnswer a;
    a.path = path;
    answers.Push(a);
    D_DisplayBIOSVersion d(nullptr);
    // Export is clicked while the dialog is running, and OK then ends the modal loop so that the
    // file can be checked.
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, 1784);
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(std::filesystem::exists(path));
}

// On a serial line the type-20 MCU is read at 57600 baud, 8 data bits, and the line is back at the
// link's rate afterwards, also when the MCU does not answer.
class FWHWReportSerial : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        zolemu::ChainModule m;
        m.id = 1;
        m.style = 20;
        m.biosText = "N7.00.00 05/01/2008 ";
        line.AddModule(m);
        line.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            // Anything but the MCU request is passed on, so the emulated chain answers it itself.
            if (f.data.size() < 2 || f.data[0] != 0xFF || f.data[1] != 0xFF) return std::nullopt;
            // The settings are taken from the program's own port while its request is being
            // handled, the only moment when the temporary rate can be seen.
            termios t{};
            ::tcgetattr(G_ZOLNet[1].m_hComm.Handle(), &t);
            dataBits.push_back((t.c_cflag & CSIZE) == CS8 ? 8 : 0);
            rates.push_back(line.LineBaud());
            // At any other rate the MCU stays silent, so a program that forgot to switch would get
            // no text. The rate has already been recorded by then, and a failing test can show it.
            if (line.LineBaud() != 57600 || !mcuAnswers) return zolemu::Reply{};
            Bytes r(25, 0);
            Put(r, 0, "MCU1.0g2 06/01/2008");
            const Bytes ack{0x00, 0xFF, 0x5A, 0xA5, 1};
            std::copy(ack.begin(), ack.end(), r.begin() + 20);
            return zolemu::ReplyOf(r);
        });
        path = line.OpenSerial();
        ASSERT_FALSE(path.empty());
        // The program finds the emulated line through this variable, so it is set before the port
        // is opened; the last argument replaces a value already there.
        setenv("QUILLON_COM1", path.c_str(), 1);
        ASSERT_TRUE(OpenSerialLine(G_ZOLNet[1], 1, 9600));
        G_ZOLNet[1].m_IsOnline = 1;
        G_ZOLNet[1].m_Style[1] = 20;
        // Has to match the rate the line was opened with, as this is the rate expected back after
        // the MCU read.
        G_LinkBaudIndex[1] = 6; // 9600
        G_CommMode = 0;
        Add(1, 20, 1);
        // The date of the module's version text, set by hand because this fixture does not use the
        // Module helper of the other one.
        G_ZOLNet[1].m_BIOSver[1] = 0x20080501;
    }
    void TearDown() override {
        G_ZOLNet[1].m_IsOnline = 0;
        // The port is closed before the emulated line behind it stops.
        G_ZOLNet[1].m_hComm.Close();
        G_ZOLNet[1].m_bComOpen = 0;
        line.Stop();
        G_LinkBaudIndex[1] = 0;
        ControlWndTest::TearDown();
    }
    zolemu::SerialModule line{zolemu::SerialModuleOptions{0, zolemu::LineRole::Modules}};
    std::string path;
    // One entry is added per MCU request, so comparing whole vectors also checks the number of
    // requests.
    std::vector<int> rates, dataBits;
    bool mcuAnswers = true;
};

TEST_F(FWHWReportSerial, TheMcuAt57600AndTheLinkRateAfter) {
    EXPECT_EQ(FormatBoardVersions(1, 1, 0, ReportWalk::Group),
              "MCU BIOS: MCU1.0g2 06/01/2008 -- Subid1 BIOS:N7.00.00 05/01/2008");
    // Exactly one request, made at the switched rate.
    EXPECT_EQ(rates, std::vector<int>{57600});
    EXPECT_EQ(dataBits, std::vector<int>{8});
    EXPECT_EQ(G_ZOLNet[1].m_hComm.GetRate(), 9600);

    mcuAnswers = false;
    // Without an answer the MCU part disappears together with its separator, and the module's own
    // version is still reported.
    EXPECT_EQ(FormatBoardVersions(1, 1, 0, ReportWalk::Group), "Subid1 BIOS:N7.00.00 05/01/2008");
    EXPECT_EQ(G_ZOLNet[1].m_hComm.GetRate(), 9600);
}

} // namespace
} // namespace fwhw_report_tests
