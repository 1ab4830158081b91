// Board files over the module link, at the emulator: the module-side names, the bytes, the three
// roads and their progress windows; the name checks and the board checks of the members.
#include "ctrl_zol/private_messages.h"
#include "upload_fixture.h"

namespace firmware_test::board_uploads_tests {
namespace {

using WithFile = BOOL (D_UpdataBIOS::*)(std::string, std::string, std::string);

struct UploadCase {
    const char* label;
    Road road;
    int style;
    FirmwareKind kind; // the registry kind the member reads (or the dispatcher passes)
    WithFile withFile; // null: the member reads its kind itself
    BOOL (D_UpdataBIOS::*own)();
    const char* file;
    const char* stored; // the module-side name
    size_t skipped;     // leading bytes of the file not sent
    size_t packet;      // packet size of the upload
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.label;
}

class Uploads : public UploadTest, public ::testing::WithParamInterface<UploadCase> {};

// Each member sends the file, behind its 32-bit count, under the module-side name of the flash name
// table, and reports success in G_UpdateSucceeded.
TEST_P(Uploads, TheFileArrivesUnderItsModuleName) {
    const UploadCase& c = GetParam();
    Prepare(c.road);
    const Bytes data = Data(3000);
    const FirmwareFile file = Chosen(c.file, data);
    const Bytes sent = Block(Bytes(data.begin() + static_cast<std::ptrdiff_t>(c.skipped), data.end()));
    store.ExpectPackets(sent.size(), c.packet);
    guikit::DialogAnswers boxes;
    const BOOL ok = Member(c.style, [&](D_UpdataBIOS& d) {
        d.m_Files[c.kind] = file;
        return c.withFile ? (d.*c.withFile)(file.path, file.name, file.ext) : (d.*c.own)();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.Asked().empty()) << boxes.Asked()[0].text;
    EXPECT_EQ(store.File(kId, c.stored), sent);
    ASSERT_FALSE(store.UploadPackets().empty());
    EXPECT_EQ(store.UploadPackets()[0], std::min(c.packet, sent.size()));
    EXPECT_EQ(G_UpdateSucceeded, 1);
    if (c.road != Road::Attached) {
        EXPECT_FALSE(G_ZOLNet[1].IsOnline()) << "the scratch link is closed";
        EXPECT_FALSE(G_ZOLNet[1].m_hComm.IsOpen());
    }
}

const UploadCase kUploads[] = {
    {"OSDFontAttached", Road::Attached, 0, kOSD, nullptr, &D_UpdataBIOS::UpdateOSDFont,
     "KV-RUV8000-DATA-V2.osd", "KV-RUV-FLASH-15", 0, 65536},
    {"ScreenLogoNetwork", Road::Network, 0, kScreenLOGO, nullptr, &D_UpdataBIOS::UpdateScreenLogo,
     "KV-RUVLOGO-SCREEN-1.osd", "KV-RUV-FLASH-56", 0, 65536},
    {"AnalogMBNetwork", Road::Network, 0, kRUVMB2, &D_UpdataBIOS::UpdateCPLD, nullptr,
     "KV-RUV-8004MB-A-3.rbf", "KV-RUV-FLASH-65", 0, 65536},
    {"BrennicUBNetwork", Road::Network, 7, kMirrowUB, &D_UpdataBIOS::UpdateUBFPGA, nullptr,
     "KV-Brennic-C-A-FPGA-2.pof", "KV-Brennic-C-A-FPGA.pof", 20, 65536},
    {"HalvardLogoNetwork", Road::Network, 6, kHalvard4HLOGO, nullptr, &D_UpdataBIOS::UpdateBootLogo,
     "KV-Halvard-4H-LOGO-1.osd", "KV-Halvard-4H-LOGO.osd", 0, 1280},
    {"ZOLMBSerial", Road::Serial, 1, kZOLMB, &D_UpdataBIOS::UpdateMBFPGA, nullptr, "KV-ZOL-8000MB-4.rbf",
     "KV-ZOL-8000MB.rbf", 0, 65536},
    {"HalvardBackgroundAttached", Road::Attached, 6, kHalvard4HBKBMP, nullptr,
     &D_UpdataBIOS::UpdateScreenLogo, "KV-Halvard-4H-BACKGROUND-1.osd", "KV-Halvard-4H-BACKGROUND.osd", 0,
     1280},
};

INSTANTIATE_TEST_SUITE_P(MemberRoadStyle, Uploads, ::testing::ValuesIn(kUploads),
                         [](const ::testing::TestParamInfo<UploadCase>& p) {
                             return std::string(p.param.label);
                         });

// The progress window shows the member's caption while the library reports; the Halvard-4H CPLD's
// window carries the dip-switch note.
TEST_F(UploadTest, TheProgressWindowShowsTheMembersCaption) {
    Prepare(Road::Attached);
    struct Case {
        int style;
        WithFile member;
        const char* name;
        const char* lines;
    } cases[] = {
        {0, &D_UpdataBIOS::UpdateMBFPGA, "KV-RUV-8004MB-D-1.rbf", "Update FPGA MB Digital Clock!! | "},
        {6, &D_UpdataBIOS::UpdateCPLD, "KV-Halvard-4H-CPLD-1.jbc",
         "Updating Halvard-4H CPLD!! | Be sure the number 2 and 3 dip switches have been pushed downward to "
         "the ON "
         "position. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareFile file = Chosen(c.name, Data(3000));
        store.ExpectPackets(3004, 65536);
        std::vector<std::string> lines;
        guikit::DialogAnswers boxes;
        EXPECT_TRUE(Member(
            c.style, [&](D_UpdataBIOS& d) { return (d.*c.member)(file.path, file.name, file.ext); }, &lines));
        for (const auto& a : boxes.Asked())
            ADD_FAILURE() << a.text;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.lines);
    }
}

// On the serial road a RUV-8004 takes its files in the slave-board form (mode 2) into the name's flash
// slot; the status lines name the module and its rate.
TEST_F(UploadTest, SerialRoadOfStyle0UsesTheSlaveBoardFormAndNamesTheModule) {
    Board(15, 0);
    Prepare(Road::Serial);
    const FirmwareFile file = Chosen("KV-RUVLOGO-7.osd", Data(5000));
    std::vector<std::string> lines;
    const BOOL ok = Member(
        0,
        [&](D_UpdataBIOS& d) {
            d.m_Files[kLOGO] = file;
            return d.UpdateBootLogo();
        },
        &lines);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Update Boot Logo!! | ID: 3 / Baudrate: 2400 bps");
    std::vector<int> banks;
    for (const auto& b : store.BankCommands())
        banks.push_back(b.bank);
    ASSERT_FALSE(banks.empty());
    EXPECT_EQ(banks.front(), 47);
    EXPECT_TRUE(store.UploadPackets().empty()) << "no packet upload";
    EXPECT_FALSE(G_ZOLNet[1].m_hComm.IsOpen());
    EXPECT_EQ(G_UpdateSucceeded, 1);
}

// The progress windows of the MB digital clock, the Halvard-4H CPLD (with its dip-switch note) and the
// Brennic EPF burn, as the members open them.
TEST_F(UploadTest, ProgressWindowsOfTheUploads) {
    for (int caption : {7, 34, 37}) {
        D_Progress window(nullptr, caption);
        ASSERT_TRUE(window.Create());
        window.ShowWindow(SW_SHOW);
        window.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_EQ(window.m_Status->GetWindowText(), ProgressCaption(caption));
        EXPECT_EQ(window.m_Third->IsWindowVisible() != 0, caption == 34);
        guikit::SaveScreenshot(&window, "upload_progress_caption" + std::to_string(caption));
        window.DestroyWindow();
    }
}

// Two boxes in a row: each member connects and closes again.
TEST_F(UploadTest, EachMemberMakesItsOwnConnection) {
    Prepare(Road::Network);
    const FirmwareFile logo = Chosen("KV-RUVLOGO-1.osd", Data(100));
    const FirmwareFile clock = Chosen("KV-RUV-Clock-1.osd", Data(120));
    Member(0, [&](D_UpdataBIOS& d) {
        d.m_Files[kLOGO] = logo;
        d.m_Files[kClock] = clock;
        store.ExpectPackets(104, 65536);
        EXPECT_TRUE(d.UpdateBootLogo());
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
        store.ExpectPackets(124, 65536);
        EXPECT_TRUE(d.UpdateClockBackground());
        return TRUE;
    });
    EXPECT_EQ(emu.DataConnectionCount(), 2);
    EXPECT_TRUE(store.File(kId, "KV-RUV-FLASH-47"));
    EXPECT_TRUE(store.File(kId, "KV-RUV-FLASH-22"));
}

// A name must begin with the kind's prefix (exact case unless the style compares in any case), the
// path must be there and the extension exact; a refused name opens nothing and sends nothing.
TEST_F(UploadTest, NameChecksCompareThePrefixThePathAndTheExtension) {
    Prepare(Road::Network);
    struct Case {
        int style;
        WithFile withFile;
        BOOL (D_UpdataBIOS::*own)();
        FirmwareKind kind;
        const char* name;
        const char* ext;
        bool passes;
    } cases[] = {
        {0, nullptr, &D_UpdataBIOS::UpdateOSDFont, kOSD, "KV-RUV8000-DATA-V2.osd", "osd", true},
        {0, nullptr, &D_UpdataBIOS::UpdateOSDFont, kOSD, "kv-ruv8000-data.osd", "osd", false},
        {0, nullptr, &D_UpdataBIOS::UpdateOSDFont, kOSD, "KV-RUV8000-DATA.Osd", "Osd", false},
        {0, nullptr, &D_UpdataBIOS::UpdateOSDFont, kOSD, "KV-RUV8000-DATA.OSD", "OSD", true},
        {6, &D_UpdataBIOS::UpdateUBFPGA, nullptr, kHYD4HUB, "kv-halvard-4h-ub-fpga.rbf", "rbf", true},
        {6, &D_UpdataBIOS::UpdateUBFPGA, nullptr, kHYD4HUB, "KV-Halvard-4H-UB-FPGA.RBF", "RBF", false},
        {1, &D_UpdataBIOS::UpdateMBFPGA, nullptr, kZOLMB, "kv-zol-8000mb.rbf", "rbf", false},
        {6, nullptr, &D_UpdataBIOS::UpdateBootLogo, kHalvard4HLOGO, "KV-Halvard-4H-LOGO.osd", "osd", true},
        {6, nullptr, &D_UpdataBIOS::UpdateBootLogo, kHalvard4HLOGO, "KV-RUVLOGO.osd", "osd", false},
        {2, nullptr, &D_UpdataBIOS::UpdateMeterBackground, kTEQMeter, "KV-TEQ8000-Meter.osd", "osd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareFile file = Chosen(c.name, Data(64));
        guikit::DialogAnswers boxes;
        const int before = emu.DataConnectionCount();
        store.ExpectPackets(68, 65536);
        const BOOL ok = Member(c.style, [&](D_UpdataBIOS& d) {
            d.m_Files[c.kind] = {file.path, file.name, c.ext};
            return c.withFile ? (d.*c.withFile)(file.path, file.name, c.ext) : (d.*c.own)();
        });
        EXPECT_EQ(ok != 0, c.passes);
        if (!c.passes) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].text, "Check firmware file again...");
            EXPECT_EQ(boxes.Asked()[0].caption, "Error");
            EXPECT_EQ(boxes.Asked()[0].flags, UINT(MB_ICONHAND));
            EXPECT_EQ(emu.DataConnectionCount(), before) << "no link touched";
        }
    }
}

// An empty path is refused where the style checks the name; styles 3 and 4 send the OSD font kind
// unchecked, and the empty path then fails in the upload ("Update Error...").
TEST_F(UploadTest, AnEmptyPathFailsInTheCheckOrInTheUpload) {
    Prepare(Road::Network);
    for (int style : {0, 3}) {
        SCOPED_TRACE(style);
        guikit::DialogAnswers boxes;
        const BOOL ok = Member(style, [&](D_UpdataBIOS& d) {
            d.m_Files[kOSD] = {"", "KV-RUV8000-DATA.osd", "osd"};
            return d.UpdateOSDFont();
        });
        EXPECT_FALSE(ok);
        ASSERT_FALSE(boxes.Asked().empty());
        EXPECT_EQ(boxes.Asked().back().text, style == 0 ? "Check firmware file again..." : "Update Error...");
    }
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
}

// The board checks once the link is up; each failure closes the link. A garbled board-state answer
// fails the query.
TEST_F(UploadTest, BoardChecksOfTheUpperBoardTheCPLDAndTheOSDData) {
    struct Case {
        const char* label;
        uint8_t boardState;
        bool garbled;
        const char* version;
        int style;
        WithFile withFile;
        BOOL (D_UpdataBIOS::*own)();
        FirmwareKind kind;
        const char* name;
        bool ok;
        const char* box; // "": none
    } cases[] = {
        {"C-SHS board, C-SHS file", 0xF8, false, kVersion, 7, &D_UpdataBIOS::UpdateUBFPGA, nullptr, kMirrowUB,
         "KV-Brennic-C-SHS-FPGA-1.pof", true, ""},
        {"C-SHS board, C-HSS file", 0xF8, false, kVersion, 7, &D_UpdataBIOS::UpdateUBFPGA, nullptr, kMirrowUB,
         "KV-Brennic-C-HSS-FPGA-1.pof", false, "Check FPGA firmware file again..."},
        {"board query fails, UB FPGA", 0xF8, true, kVersion, 7, &D_UpdataBIOS::UpdateUBFPGA, nullptr,
         kMirrowUB, "KV-Brennic-C-SHS-FPGA-1.pof", false, "Check module style error..."},
        {"board query fails, CPLD", 0, true, kVersion, 4, &D_UpdataBIOS::UpdateCPLD, nullptr, kOstrell4UCPLD,
         "KV-Ostrell4U1v-CPLD-1.jbc", false, "Check Module Style Error..."},
        {"old OSD data firmware", 0, false, "N5.00.01 05/13/2007 ", 1, nullptr, &D_UpdataBIOS::UpdateOSDData,
         kZOLOSD, "KV-ZOL8000-DATA-1.osd", false, ""},
        {"OSD data firmware of the day", 0, false, "N5.00.01 05/14/2007 ", 1, nullptr,
         &D_UpdataBIOS::UpdateOSDData, kZOLOSD, "KV-ZOL8000-DATA-1.osd", true, ""},
    };
    Prepare(Road::Network);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Board(17, c.boardState, c.version);
        if (c.garbled) {
            zolemu::ModuleSetup s;
            s.boardState = c.boardState;
            s.versionText = c.version;
            s.garbledBoardState = true;
            model.SetModule(kId, s);
        }
        const FirmwareFile file = Chosen(c.name, Data(40));
        store.ForgetFiles(kId);
        store.ExpectPackets(44, 65536);
        guikit::DialogAnswers boxes;
        const BOOL ok = Member(c.style, [&](D_UpdataBIOS& d) {
            d.m_Files[c.kind] = file;
            return c.withFile ? (d.*c.withFile)(file.path, file.name, file.ext) : (d.*c.own)();
        });
        EXPECT_EQ(ok != 0, c.ok);
        EXPECT_EQ(boxes.Asked().empty() ? "" : boxes.Asked()[0].text, std::string(c.box));
        EXPECT_EQ(store.FileNames(kId).empty(), !c.ok);
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
    }
}

// An address of 0.0.0.0 returns false at once, without a box and without a connection.
TEST_F(UploadTest, AnEmptyAddressReturnsFalseSilently) {
    Prepare(Road::Network);
    const FirmwareFile file = Chosen("KV-RUVLOGO-1.osd", Data(10));
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Member(0, [&](D_UpdataBIOS& d) {
        d.m_Files[kLOGO] = file;
        d.m_OthersIP.SetAddress(0);
        return d.UpdateBootLogo();
    }));
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(emu.DataConnectionCount(), 0);
}

// Attached, the member's result is the upload's: a refused upload gives false and leaves
// G_UpdateSucceeded at 0.
TEST_F(UploadTest, AnAttachedUploadThatFailsReportsTheFailure) {
    Prepare(Road::Attached);
    const FirmwareFile file = Chosen("KV-RUVLOGO-1.osd", Data(10));
    store.RefuseWriteData(1); // the data, taken whole, is refused
    EXPECT_FALSE(Member(0, [&](D_UpdataBIOS& d) {
        d.m_Files[kLOGO] = file;
        return d.UpdateBootLogo();
    }));
    EXPECT_EQ(G_UpdateSucceeded, 0);
    EXPECT_TRUE(G_ZOLNet[1].IsOnline()) << "the current link stays open";
}

} // namespace
} // namespace firmware_test::board_uploads_tests
