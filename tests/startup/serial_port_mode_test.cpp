// Set Serial Port Communication Mode against emulated modules: a network link over loopback TCP and a
// serial link on a pseudo-terminal, asserting on the frames the modules received.
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/serial_line.h"
#include "ctrl_zol/command_frame.h"
#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "startup/detection_state.h"
#include "startup/serial_port_mode.h"
#include "startup/tsl_address_table.h"
#include "zolemu/emulator.h"
#include "zolemu/serial_module.h"

namespace serial_port_mode_tests {

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// Link numbers index both G_ZOLNet and G_Module. The two differ so that a serial test can open and
// close its own link while the suite's network connection on link 2 stays up.
constexpr int kNetLink = 2;
constexpr int kComLink = 3;
constexpr uint8_t kSerialComA = 0x14;
constexpr uint8_t kAny = 0x82;
constexpr uint8_t kTextAddress = 0xF8;
// Control IDs of the three interface radio buttons. They are consecutive, and the first and last
// serve as the range given to GetCheckedRadioButton.
constexpr int kRS232 = 1315, kRS422 = 1316, kRS485 = 1317;
constexpr int kBaudList = 1350, kModeList = 1637, kSlaveList = 1638, kKeypad = 1729;

// Both notices are compared whole with the message box text, so a change of wording, line break or
// leading space in the dialog fails the tests that use them.
const std::string kCloseNotice = "Please Close Quillon-G and Save Latest Preset file!!";
const std::string kRestartNotice =
    "Please\n 1.Close Quillon-G and Save Latest Preset file.\n 2.Restart Module!!";

// Test names of the case tables.
struct CaseName {
    // GoogleTest appends the returned string to the test name, so each name must be unique within
    // its table and made of letters, digits or underscores.
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

// Reads the rows in list order. The position of a string in the result is the row number that
// guikit::PickRow takes in the tests below.
std::vector<std::string> Items(CDialog& d, int id) {
    std::vector<std::string> items;
    auto* list = d.Control<CComboBox>(id);
    for (int i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetLBText(i));
    return items;
}

// A list without a selection gives a negative index, reported here as an empty string. The case
// tables use "" to expect that no row is selected, as with a rate the list does not offer.
std::string Selected(CDialog& d, int id) {
    auto* list = d.Control<CComboBox>(id);
    return list->GetCurSel() < 0 ? "" : list->GetLBText(list->GetCurSel());
}

// What the modules of a link received: the COM A interface commands, the TSL set-ups and the texts.
struct Received {
    // Kept in order of arrival. The filters below preserve that order, so ElementsAre on their
    // results also checks the sequence of sending.
    std::vector<zolemu::ReceivedFrame> frames;
    // (module ID, interface code) of each PLOX_Set_SerialComA.
    std::vector<std::pair<int, int>> Interfaces() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& f : frames)
            if (f.group == ctrl_zol::kGroupExtended && f.data.size() == 2 && f.data[0] == kSerialComA)
                out.emplace_back(f.id, f.data[1]);
        return out;
    }
    // The payload of each RUV_ANY type 12 (after the sub-command and type bytes).
    std::vector<Bytes> TSLSetups() const {
        std::vector<Bytes> out;
        // Two bytes are enough to match, so a set-up with nothing after its type byte still
        // appears, as an empty payload, and is not silently lost.
        for (const auto& f : frames)
            if (f.group == ctrl_zol::kGroupExtended && f.data.size() >= 2 && f.data[0] == kAny &&
                f.data[1] == 12)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        // The first data byte is not part of the text and is skipped below. A frame holding just
        // that byte is ignored.
        for (const auto& f : frames)
            if (f.address == kTextAddress && f.data.size() > 1) {
                std::string text(f.data.begin() + 1, f.data.end());
                // Trailing zero bytes are padding as far as the comparison goes. A body of 'z',
                // 't', 0, 0 becomes "zt", while a zero inside the text would be kept.
                while (!text.empty() && text.back() == '\0')
                    text.pop_back();
                out.push_back(text);
            }
        return out;
    }
};

// One network link to an emulated board for the whole suite (closing a link takes two seconds), and
// the program state that detection would have left, reset for every test.
class SerialPortMode : public ::testing::Test {
  protected:
    // The handler is installed before the emulator starts, and the emulator must be running before
    // the link connects. If either assertion fails, GoogleTest reports it for the suite as a
    // whole.
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        // Broadcast texts are never answered; every other frame gets the acknowledgement.
        emu->SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (f.address == kTextAddress) return zolemu::Reply{};
            return std::nullopt;
        });
        ASSERT_TRUE(emu->Start());
        ASSERT_TRUE(ConnectToEmulator(*emu, kNetLink));
    }
    // The link is closed while the emulator still exists; only then is the emulator destroyed.
    static void TearDownTestSuite() {
        DisconnectFromEmulator(kNetLink, 0);
        emu.reset();
    }

    // Tests share the global tables and one connection, so each starts by wiping what an earlier
    // one may have left: found modules, groups, TSL addresses and recorded frames. The network
    // link is then selected, which makes it the default for Module, Current and Connected.
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        std::memset(G_FoundID, 0, sizeof G_FoundID);
        std::memset(G_LinkInUse, 0, sizeof G_LinkInUse);
        std::memset(G_SystemUsedTSLAddressIndex, 0, sizeof G_SystemUsedTSLAddressIndex);
        // 99 is the ID of no module in these tests, so no module counts as the connected one until
        // a test calls Connected.
        for (int& id : G_ConnectToPcID)
            id = 99;
        G_CurGroup = tcurgroup{};
        // The default is wide enough to include both test links. The address table test lowers it
        // to 5.
        G_LinkScanCount = 10;
        G_CommMode = 1;
        UseLink(kNetLink);
        // Frames recorded earlier, by connecting or by the previous test, would otherwise be
        // counted as this test's traffic.
        emu->ClearRecords();
    }
    void TearDown() override {
        // Set only if the test called UseSerialLink. The network link is left open here because
        // the whole suite shares it.
        if (serial) {
            CZOL_Net& com = G_ZOLNet[kComLink];
            com.m_hComm.Close(); // without the disconnect and its pause
            com.m_bComOpen = 0;
            com.m_IsOnline = 0;
            serial->Stop();
            // The COM link's variable is pointed at a path that does not exist, so it no longer
            // names the pseudo-terminal that was just stopped.
            setenv(("QUILLON_COM" + std::to_string(kComLink)).c_str(), "/nonexistent/quillon-com", 1);
            serial.reset();
        }
        G_CommMode = 0;
    }

    // Selects the link and forgets its per-module data, such as style and firmware date. It must
    // run before Module, which writes to the selected link; calling it afterwards would erase the
    // style and date that Module had stored there.
    void UseLink(int link) {
        G_V = tselection{link, 0, 0};
        CZOL_Net& net = G_ZOLNet[link];
        std::memset(net.m_Style, 0, sizeof net.m_Style);
        std::memset(net.m_BoardClass, 0, sizeof net.m_BoardClass);
        std::memset(net.m_BIOSver, 0, sizeof net.m_BIOSver);
        std::memset(net.m_AudioBit6, 0, sizeof net.m_AudioBit6);
    }
    // The serial connection mode on a chain of modules behind a pseudo-terminal mapped to the COM link.
    void UseSerialLink(const std::vector<std::pair<int, int>>& modules) {
        // The chain describes what answers on the line, while Module fills the program's own
        // records. A serial test therefore names its modules twice, with matching IDs and types.
        serial = std::make_unique<zolemu::SerialModule>();
        for (auto [id, style] : modules) {
            zolemu::ChainModule m;
            m.id = static_cast<uint8_t>(id);
            m.style = static_cast<uint8_t>(style);
            serial->AddModule(m);
        }
        // The pseudo-terminal has to be plugged in before the port can be opened on it.
        ASSERT_TRUE(PlugSerialLine(*serial, kComLink));
        ASSERT_EQ(G_ZOLNet[kComLink].OpenCOM_IPConverter(kComLink, 9600), 1);
        // Mode 0 is the serial connection, where SetUp chose 1 for the network. Selecting the COM
        // link last makes the Module calls that follow land on link 3.
        G_CommMode = 0;
        UseLink(kComLink);
    }
    // A found module of the link selected by UseLink, a member of group 0.
    tmodule& Module(int id, int type, BYTE subType = 0, DWORD date = 0x20080101) {
        const int link = G_V.G_nCom;
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        m.B_SubType = subType;
        m.B_SubIdCount = 1;
        m.B_GroupIndex[0] = 0;
        m.B_BaudRateIndex = 6;
        // The type is held in two places, the record and the link's style table, and both are
        // filled so that they agree.
        G_ZOLNet[link].m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[link].m_BIOSver[id] = date;
        // Appends the ID to the link's found list and raises the count in one step. Modules 0, 13
        // and 5 would fill entries 0, 1 and 2. Calling this twice for one ID on a link would list
        // it twice.
        G_FoundID[link][G_FoundCount[link]++] = id;
        return m;
    }
    void Current(int id) { G_V.G_nID = id; }
    // Like Module, this applies to the selected link, so it has to follow UseLink or
    // UseSerialLink.
    void Connected(int id) { G_ConnectToPcID[G_V.G_nCom] = id; }
    // Selects group 0, the group Module puts its modules in, and marks the link as used. The
    // dialog must also be constructed with TRUE before it acts on the whole group.
    void GroupMode() {
        G_CurGroup.current = 0;
        G_LinkInUse[G_V.G_nCom] = 1;
    }

    // Opens the dialog, lets `script` act on it, then presses `button` (0: the script ends it).
    INT_PTR Run(BOOL group, const std::function<void(CDialog&)>& script, int button = IDOK,
                bool* leftOpen = nullptr) {
        // Every call builds a new dialog, so nothing carries over from one run to the next except
        // the global records. That is how a test checks that a stored value is shown again.
        D_SetSerialPortMode d(nullptr, group);
        return guikit::RunModal(
            d,
            [&](CDialog& dlg) {
                if (script) script(dlg);
                // The button is pressed after the script, so the choices made in the script are in
                // place when OK is handled. When OK does not close the dialog, leftOpen reports
                // it.
                if (button) guikit::Click(&dlg, button);
            },
            leftOpen);
    }
    // Once a test has a serial link, the frames come from that chain and the network emulator is
    // not consulted. The result is a snapshot; a later run needs a new call.
    Received Frames() const {
        Received r;
        if (serial)
            for (const auto& f : serial->Frames())
                r.frames.push_back(f);
        else
            r.frames = emu->Frames();
        return r;
    }
    // One "caption: text" string for each message box, in the order shown. The list grows over all
    // the runs of a test, so a test with two runs expects the boxes of both.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& a : answers.Asked())
            out.push_back(a.caption + ": " + a.text);
        return out;
    }

    // Static because the connection outlives the fixture objects, which GoogleTest creates anew
    // for each test.
    static std::unique_ptr<zolemu::Emulator> emu;
    std::unique_ptr<zolemu::SerialModule> serial;
    guikit::DialogAnswers answers;
};

std::unique_ptr<zolemu::Emulator> SerialPortMode::emu;

// ---- interface ----

struct InterfaceCase {
    // The same choice has three numbers: the control ID clicked, the index stored in B_SerialAMode
    // and the code sent to the module. For RS-422 these are 1316, 1 and 0, so index and code must
    // not be mixed up.
    int radio;
    int index;
    int code;
};

class InterfaceCode : public SerialPortMode, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(InterfaceCode, TheChosenInterfaceGoesToTheModuleAtOnce) {
    const InterfaceCase c = GetParam();
    tmodule& m = Module(4, 13);
    // Starting from another value proves that the dialog wrote the index. A case with index 0
    // starts at 2, the others start at 0.
    m.B_SerialAMode = c.index == 0 ? 2 : 0; // a different interface than the one chosen
    Current(4);
    ASSERT_EQ(Run(FALSE, [&](CDialog& d) { guikit::Click(&d, c.radio); }), IDOK);
    EXPECT_THAT(Frames().Interfaces(), ElementsAre(std::pair{4, c.code}));
    EXPECT_EQ(m.B_SerialAMode, c.index);
    EXPECT_TRUE(Boxes().empty()) << "a family-13 module is not told to save";
}

INSTANTIATE_TEST_SUITE_P(Radios, InterfaceCode,
                         ::testing::Values(InterfaceCase{kRS232, 0, 3}, InterfaceCase{kRS422, 1, 0},
                                           InterfaceCase{kRS485, 2, 1}));

// Index 2 in the record must come up as the third radio button, RS-485.
TEST_F(SerialPortMode, TheRecordsInterfaceIsShownAndBoardClassesTwoAndThreeCannotChangeIt) {
    tmodule& m = Module(4, 18, 0x40);
    m.B_SerialAMode = 2;
    Current(4);
    Run(
        FALSE,
        [&](CDialog& d) {
            EXPECT_EQ(d.GetCheckedRadioButton(kRS232, kRS485), kRS485);
            EXPECT_TRUE(d.GetDlgItem(kRS232)->IsWindowEnabled());
        },
        IDCANCEL);
    // The class is changed between two runs because the second run opens a new dialog, which then
    // shows all three buttons disabled.
    G_ZOLNet[kNetLink].m_BoardClass[4] = 3;
    Run(
        FALSE,
        [&](CDialog& d) {
            for (int id : {kRS232, kRS422, kRS485})
                EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        },
        IDCANCEL);
}

TEST_F(SerialPortMode, CancelSendsNothingAndChangesNoRecord) {
    tmodule& m = Module(0, 18, 0x40);
    m.B_SerialMode = 0x04;
    // The edits below are ones that OK would act on: the module is the connected one, and leaving
    // TSL mode with OK sends texts and a set-up. An empty frame list therefore shows that Cancel
    // holds all of it back.
    m.B_SerialAMode = 0;
    Current(0);
    Connected(0);
    ASSERT_EQ(Run(
                  FALSE,
                  [&](CDialog& d) {
                      guikit::Click(&d, kRS485);
                      guikit::PickRow(&d, kModeList, 0);
                      guikit::PickRow(&d, kBaudList, 2);
                  },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_TRUE(Frames().frames.empty());
    EXPECT_EQ(m.B_SerialMode, 0x04);
    EXPECT_EQ(m.B_SerialAMode, 0);
    EXPECT_EQ(m.B_BaudRateIndex, 6);
    EXPECT_TRUE(Boxes().empty());
}

// ---- baud list ----

struct BaudCase {
    const char* name;
    // Mode 0 runs the case on the serial link; the other cases stay on the network link that SetUp
    // selected.
    int commMode;
    int type;
    BYTE subType;
    DWORD date;
    // Rate code put in the record. Codes do not follow the order of the list: 6 is 9600, 0 is
    // 14400, 7 is 19200, 9 is 57600 and 10 is 115200.
    int code;
    std::vector<std::string> items;
    // May differ from the rate of the code. Code 4 on an Ostrell with sub-type 0x40, for example,
    // is shown as 38400 bps without a warning.
    std::string selected;
    bool enabled;
    bool warns;
};
// GoogleTest finds this overload by argument lookup and prints the case name in messages, in place
// of a dump of the struct's bytes.
void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.name;
}

// The two lists differ in the last row alone, 115200 bps. A type-17 module with code 10 gets the
// shorter one, so nothing is selected and the warning appears.
const std::vector<std::string> kFive = {"9600 bps", "14400 bps", "19200 bps", "38400 bps", "57600 bps"};
const std::vector<std::string> kSix = {"9600 bps",  "14400 bps", "19200 bps",
                                       "38400 bps", "57600 bps", "115200 bps"};

class BaudList : public SerialPortMode, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(BaudList, ItemsAndSelectionFollowTheModuleKind) {
    const BaudCase c = GetParam();
    // The serial link has to be set up first: it changes the selected link, and Module writes the
    // record to whichever link is selected.
    if (c.commMode == 0) UseSerialLink({{1, c.type}});
    tmodule& m = Module(1, c.type, c.subType, c.date);
    m.B_BaudRateIndex = c.code;
    Current(1);
    Run(
        FALSE,
        [&](CDialog& d) {
            EXPECT_EQ(Items(d, kBaudList), c.items);
            EXPECT_EQ(Selected(d, kBaudList), c.selected);
            EXPECT_EQ(d.GetDlgItem(kBaudList)->IsWindowEnabled() != FALSE, c.enabled);
        },
        IDCANCEL);
    if (c.warns)
        EXPECT_THAT(Boxes(),
                    ElementsAre("WARNING: BaudRate: " + BaudRateNameOfCode(c.code) + " Not Support!!"));
    else
        EXPECT_TRUE(Boxes().empty());
}

// An empty item list goes with a disabled control. The opposite does not hold: SerialOldOstrell
// has six rows, one of them selected, and is still disabled. The warning comes when the module has
// a list but its rate is neither in it nor replaced by another.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BaudList,
    ::testing::Values(
        BaudCase{"Type17At9600", 1, 17, 0, 0x20080101, 6, kFive, "9600 bps", true, false},
        BaudCase{"Type17At14400", 1, 17, 0, 0x20080101, 0, kFive, "14400 bps", true, false},
        BaudCase{"Type17At115200", 1, 17, 0, 0x20080101, 10, kFive, "", true, true},
        BaudCase{"OstrellBAt2400", 1, 18, 0x40, 0x20080101, 4, kFive, "38400 bps", true, false},
        BaudCase{"NetworkOstrellA", 1, 18, 0, 0x20080101, 6, {}, "", false, false},
        BaudCase{"Family13", 1, 13, 0, 0x20080101, 6, {}, "", false, false},
        BaudCase{"Family15BoardAt57600", 2, 0x8F, 0, 0x20080101, 9, kFive, "57600 bps", true, false},
        // An old Ostrell shows its rate but cannot change it.
        BaudCase{"SerialOldOstrell", 0, 18, 0, 0x20070101, 10, kSix, "115200 bps", false, false},
        BaudCase{"SerialOldOstrellB", 0, 18, 0x40, 0x2007082F, 7, kFive, "19200 bps", true, false},
        BaudCase{"SerialNewOstrell", 0, 18, 0, 0x20080101, 6, {}, "", false, false},
        BaudCase{"SerialType20At1200", 0, 20, 0, 0x20080101, 3, kSix, "38400 bps", true, false},
        BaudCase{"SerialType17At1200", 0, 17, 0, 0x20080101, 3, kFive, "", true, true}),
    CaseName());

TEST_F(SerialPortMode, TheChosenBaudRateIsStoredAndTheUserToldToSave) {
    tmodule& m = Module(1, 17, 0, 0x20080101);
    Current(1);
    // Row 4 is 57600 bps, which is stored as code 9, not as the row number.
    ASSERT_EQ(Run(FALSE, [&](CDialog& d) { guikit::PickRow(&d, kBaudList, 4); }), IDOK);
    EXPECT_EQ(m.B_BaudRateIndex, 9);
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: " + kCloseNotice));
}

// Any mode but Normal disables the baud list; Normal enables it again.
TEST_F(SerialPortMode, OnlyTheNormalModeLetsTheBaudRateChange) {
    tmodule& m = Module(1, 17, 0, 0x20080101);
    // The low four bits select the mode, here 2 for Load File. In a type-17 list, row 0 is Normal
    // and row 1 is Load File.
    m.B_SerialMode = 0x02;
    Current(1);
    Run(
        FALSE,
        [&](CDialog& d) {
            EXPECT_FALSE(d.GetDlgItem(kBaudList)->IsWindowEnabled());
            guikit::PickRow(&d, kModeList, 0);
            EXPECT_TRUE(d.GetDlgItem(kBaudList)->IsWindowEnabled());
            guikit::PickRow(&d, kModeList, 1);
            EXPECT_FALSE(d.GetDlgItem(kBaudList)->IsWindowEnabled());
        },
        IDCANCEL);
}

// ---- mode list ----

struct ModeCase {
    const char* name;
    int type;
    BYTE subType;
    DWORD date;
    // The whole mode byte. The low four bits are the mode: 0 Normal, 1 AVR, 2 Load File, 3
    // Display, 4 TSL. Higher bits are flags, so 0x24 is TSL with the slow slave detection bit set.
    BYTE mode;
    std::vector<std::string> items;
    std::string selected;
    bool warns;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ModeList : public SerialPortMode, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeList, ItemsAndSelectionFollowTheModuleAndItsFirmware) {
    const ModeCase c = GetParam();
    tmodule& m = Module(1, c.type, c.subType, c.date);
    m.B_SerialMode = c.mode;
    Current(1);
    Run(
        FALSE,
        [&](CDialog& d) {
            EXPECT_EQ(Items(d, kModeList), c.items);
            EXPECT_EQ(Selected(d, kModeList), c.selected);
        },
        IDCANCEL);
    if (c.warns) {
        EXPECT_THAT(Boxes(), ElementsAre("WARNING: Keypad doesn't support Display mode. It Will be set "
                                         "\"Load File\" mode."));
        // The high bits survive the change: 0x83 becomes 0x80 | 2 = 0x82. The run ended with
        // Cancel, so this replacement does not depend on OK.
        EXPECT_EQ(m.B_SerialMode, (c.mode & 0xF0) | 2) << "the record is set to Load File";
    } else {
        EXPECT_TRUE(Boxes().empty());
    }
}

// Rows depend on type, sub-type and firmware date, so the same mode can sit on different rows:
// Load File is row 1 for type 17 and row 2 for family 15. A mode without a row leaves the
// selection empty, as in Type17TSL, or falls back to Normal, as in Type17SubType10; neither warns.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ModeList,
    ::testing::Values(
        ModeCase{"Type17Display", 17, 0, 0x20080101, 0x83, {"Normal", "Load File"}, "Load File", true},
        ModeCase{"Type17TSL", 17, 0, 0x20080101, 0x04, {"Normal", "Load File"}, "", false},
        ModeCase{"Type17SubType10", 17, 0x10, 0x20080101, 0x22, {"Normal"}, "Normal", false},
        ModeCase{"Family15Display",
                 15,
                 0,
                 0x20080101,
                 0x03,
                 {"Normal", "AVR", "Load File", "TSL V3.1"},
                 "Load File",
                 true},
        ModeCase{"Family15TSL",
                 15,
                 0,
                 0x20080101,
                 0x24,
                 {"Normal", "AVR", "Load File", "TSL V3.1"},
                 "TSL V3.1",
                 false},
        ModeCase{"Family16BeforeTSL", 16, 0, 0x20060101, 0x01, {"Normal", "AVR", "Load File"}, "AVR", false},
        ModeCase{"OstrellLoadFile",
                 18,
                 0x40,
                 0x20080101,
                 0x02,
                 {"Normal", "TSL", "Load File"},
                 "Load File",
                 false},
        ModeCase{"OldOstrellB", 18, 0x40, 0x20071204, 0x04, {"Normal", "TSL"}, "TSL", false},
        ModeCase{"NetworkOstrellA", 18, 0, 0x20080101, 0x00, {"Normal", "TSL"}, "Normal", false},
        ModeCase{"TEQ", 19, 0, 0x20080101, 0x00, {"Normal"}, "Normal", false}),
    CaseName());

TEST_F(SerialPortMode, TheChosenModeIsStoredWithTheKeypadBitOnlyForLoadFile) {
    tmodule& m = Module(1, 18, 0x40, 0x20080101);
    m.B_SerialMode = 0x82; // Load File with keypad time
    Current(1);
    ASSERT_EQ(Run(FALSE,
                  [&](CDialog& d) {
                      // The keypad box is disabled and unchecked although bit 0x80 is set in the
                      // record, so the box cannot be taken as the source of the bit. The stored
                      // value must come through OK unchanged.
                      EXPECT_FALSE(d.GetDlgItem(kKeypad)->IsWindowEnabled());
                      EXPECT_EQ(d.IsDlgButtonChecked(kKeypad), 0u);
                  }),
              IDOK);
    EXPECT_EQ(m.B_SerialMode, 0x82) << "Load File keeps the keypad bit";
    // Row 1 is TSL for this module. The new byte is 0x04, not 0x84, because the keypad bit goes
    // with Load File.
    ASSERT_EQ(Run(FALSE, [&](CDialog& d) { guikit::PickRow(&d, kModeList, 1); }), IDOK);
    EXPECT_EQ(m.B_SerialMode, 0x04) << "TSL drops it";
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: " + kRestartNotice, "WARNING: " + kRestartNotice));
}

// ---- detect slave module mode ----

TEST_F(SerialPortMode, TheConnectedModuleTakesTheDetectSlaveModeFromItsList) {
    tmodule& m = Module(0, 17, 0, 0x20090420);
    // Two modules of the same type and firmware date, so that being the connected one is the
    // difference that decides whether the list can be used.
    tmodule& other = Module(1, 17, 0, 0x20090420);
    m.B_SerialMode = 0x00;
    other.B_SerialMode = 0x20;
    Connected(0);
    Current(0);
    Run(FALSE, [&](CDialog& d) {
        EXPECT_THAT(Items(d, kSlaveList), ElementsAre("Fast  (Default)", "Slow (Ostrell4x1v_RS232...)"));
        EXPECT_TRUE(d.GetDlgItem(kSlaveList)->IsWindowEnabled());
        EXPECT_EQ(Selected(d, kSlaveList), "Fast  (Default)");
        // Row 1, Slow, is stored as bit 0x20 of the mode byte. With Normal mode, 0x00 becomes
        // 0x20.
        guikit::PickRow(&d, kSlaveList, 1);
    });
    EXPECT_EQ(m.B_SerialMode, 0x20);

    Current(1); // not the connected module: shown, not settable, kept
    Run(FALSE, [&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(kSlaveList)->IsWindowEnabled());
        EXPECT_EQ(Selected(d, kSlaveList), "Slow (Ostrell4x1v_RS232...)");
    });
    EXPECT_EQ(other.B_SerialMode, 0x20);
}

// ---- TSL ----

TEST_F(SerialPortMode, LeavingTSLModeResetsTheTallyTextsOnce) {
    tmodule& m = Module(0, 18, 0x40, 0x20080101);
    m.B_SerialMode = 0x04;
    Connected(0);
    Current(0);
    ASSERT_EQ(Run(FALSE, [&](CDialog& d) { guikit::PickRow(&d, kModeList, 0); }), IDOK);
    // One text for each of the numbers 1 to 3. They go out once, when OK turns TSL into another
    // mode.
    EXPECT_THAT(Frames().Texts(), ElementsAre("zt 000000 1 0", "zt 000000 2 0", "zt 000000 3 0"));
    EXPECT_EQ(Frames().TSLSetups().size(), 1u);

    emu->ClearRecords();
    ASSERT_EQ(Run(FALSE, {}), IDOK); // Normal stays Normal
    EXPECT_TRUE(Frames().Texts().empty());
    // Written straight into the record, so the next dialog opens in TSL mode and OK stores the
    // same mode again. No change means no reset texts.
    m.B_SerialMode = 0x04;
    ASSERT_EQ(Run(FALSE, {}), IDOK); // TSL stays TSL
    EXPECT_TRUE(Frames().Texts().empty());
}

TEST_F(SerialPortMode, TheTableHoldsTheTSLAddressesOfTheOnlineFamily15AndOstrellModules) {
    // Fills the addresses of image 0 onwards in the module's first image list.
    auto addresses = [](tmodule& m, std::vector<BYTE> a) {
        for (size_t k = 0; k < a.size(); ++k)
            m.B_Image[0][k].I_TSLAddress = a[k];
    };
    tmodule& ruv = Module(0, 15);
    // The top bit is not part of the address, so 0x80 | 9 counts as 9. 126 is the highest address
    // the table accepts.
    addresses(ruv, {5, 0x80 | 9, 126, 72});
    ruv.B_Image[0][4].I_TSLAddress = 60; // only the first four images count
    // A family-13 module is online on the same link, but its address 11 must not reach the table.
    tmodule& other = Module(1, 13);
    addresses(other, {11, 11, 11, 11});

    constexpr int kSecond = 4, kOffline = 5, kBeyondScan = 6;
    for (int link : {kSecond, kBeyondScan}) {
        G_ZOLNet[link].m_IsOnline = 1;
        G_V.G_nCom = link;
        addresses(Module(2, 18), {40, 40, 40, 40});
    }
    G_V.G_nCom = kOffline;
    addresses(Module(2, 0x8F), {50, 50, 50, 50});
    G_LinkScanCount = 5;
    // Address n is bit n % 8 of byte n / 8. Bit 4 of byte 12 is 12 * 8 + 4 = 100, which no module
    // uses, so the rebuild has to clear it.
    G_SystemUsedTSLAddressIndex[12] = 0x10; // a stale address (100)
    G_SystemUsedTSLAddressIndex[15] = 0x80; // 127 is no TSL address and stays

    RebuildSystemTSLAddressIndex();
    // The online flags are not reset by SetUp, so they are cleared here, before the assertions, to
    // keep later tests from seeing links that do not exist.
    for (int link : {kSecond, kBeyondScan})
        G_ZOLNet[link].m_IsOnline = 0;

    BYTE expected[16] = {};
    // 72, for example, is bit 0 of byte 9, and 126 is bit 6 of byte 15. The address 40 occurs
    // several times but sets one bit.
    for (int n : {5, 9, 40, 72, 126})
        expected[n / 8] |= static_cast<BYTE>(1 << (n % 8));
    expected[15] |= 0x80;
    EXPECT_THAT(std::vector<BYTE>(G_SystemUsedTSLAddressIndex, G_SystemUsedTSLAddressIndex + 16),
                ::testing::ElementsAreArray(expected));
}

struct SetupCase {
    const char* name;
    int type;
    DWORD date;
    int imageCount;
    // Stored in the link's m_AudioBit6. For the Ostrell cases it decides whether the table follows
    // the pairs: 1 gives 24 bytes, 0 gives 8.
    int audioBit6;
    int tableAt; // -1: the module gets the eight TSL bytes only
    // Payload bytes after the sub-command and type, without the additional byte that type 19 gets.
    size_t length;
};
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

class TSLSetup : public SerialPortMode, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(TSLSetup, TheConnectedModuleGetsItsPairsAndTheSystemTable) {
    const SetupCase c = GetParam();
    tmodule& m = Module(3, c.type, 0x40, c.date);
    m.B_ImageCount[0] = static_cast<short>(c.imageCount);
    G_ZOLNet[kNetLink].m_AudioBit6[3] = c.audioBit6;
    // Four distinct pairs are set whatever the image count, so a pair that is missing or in the
    // wrong place shows in the comparison.
    for (int k = 0; k < 4; ++k) {
        m.B_Image[0][k].I_TSLAddress = static_cast<BYTE>(10 + k);
        m.B_Image[0][k].I_TSLMode = static_cast<BYTE>(0xA0 + k);
    }
    Connected(3);
    Current(3);
    ASSERT_EQ(Run(FALSE, {}), IDOK);

    Bytes table(16, 0); // a TEQ module's addresses are not in the table
    // Addresses 10 to 13 are bits 2 to 5 of byte 1, so that byte is 0x3C and the others are zero.
    for (int n = 10; n < 14 && c.type != 19; ++n)
        table[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
    Bytes expected = {10, 0xA0, 11, 0xA1, 12, 0xA2, 13, 0xA3};
    if (c.tableAt >= 0) {
        // The table takes 16 bytes from tableAt. At 8 it fills bytes 8 to 23, behind four pairs.
        // With two images it starts at 4 and overwrites the last two pairs, leaving bytes 20 to 23
        // zero.
        expected.resize(24, 0);
        std::copy(table.begin(), table.end(), expected.begin() + c.tableAt);
    }
    // Cuts the payload down to the pairs where the length is 8, even though the table was copied
    // in above.
    expected.resize(c.length, 0);
    if (c.type == 19) expected.push_back(0); // the sub-ID byte of type 19
    EXPECT_THAT(Frames().TSLSetups(), ElementsAre(expected));
    EXPECT_THAT(std::vector<BYTE>(G_SystemUsedTSLAddressIndex, G_SystemUsedTSLAddressIndex + 16),
                ::testing::ElementsAreArray(table));
}

// Family15 and Family15Before are one day apart: 0x20061124 is the first of the two dates to get
// the table. With eight images the payload still has four pairs.
INSTANTIATE_TEST_SUITE_P(Kinds, TSLSetup,
                         ::testing::Values(SetupCase{"Family15", 15, 0x20061124, 4, 0, 8, 24},
                                           SetupCase{"Family15TwoImages", 15, 0x20070101, 2, 0, 4, 24},
                                           SetupCase{"Family15EightImages", 15, 0x20070101, 8, 0, 8, 24},
                                           SetupCase{"Family15Before", 15, 0x20061123, 4, 0, -1, 8},
                                           SetupCase{"OstrellWithTable", 18, 0x20080101, 4, 1, 8, 24},
                                           SetupCase{"OstrellPairsOnly", 18, 0x20080101, 4, 0, 8, 8},
                                           SetupCase{"TEQ", 19, 0x20080101, 4, 0, 8, 8}),
                         CaseName());

TEST_F(SerialPortMode, AModuleThatIsNotTheConnectedOneSendsNoTSLSetup) {
    // Module 0 is the connected one and module 1 is edited. Both are of a kind that takes set-ups,
    // so the missing frame is due to the connection alone.
    Module(0, 15);
    Module(1, 15);
    Connected(0);
    Current(1);
    ASSERT_EQ(Run(FALSE, {}), IDOK);
    EXPECT_TRUE(Frames().TSLSetups().empty());
}

// ---- groups ----

struct GroupCase {
    const char* name;
    int currentType;
    // Expected (module ID, interface code) pairs in sending order; code 1 is RS-485.
    std::vector<std::pair<int, int>> interfaces;
    std::string notice;
};
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class NetworkGroup : public SerialPortMode, public ::testing::WithParamInterface<GroupCase> {};

// The current module 0, an Ostrell 1 and a family-13 module 2 in group 0; module 5 in group 1.
TEST_P(NetworkGroup, EveryMemberGetsTheInterfaceUnlessItIsLeftOut) {
    const GroupCase c = GetParam();
    tmodule& current = Module(0, c.currentType);
    tmodule& ostrell = Module(1, 18, 0x40);
    tmodule& plox = Module(2, 13);
    tmodule& outside = Module(5, 13);
    outside.B_GroupIndex[0] = 1;
    // Ostrell values that differ from the current module's, so that both being left out and being
    // changed can be seen.
    ostrell.B_SerialMode = 0x04;
    ostrell.B_BaudRateIndex = 8;
    current.B_BaudRateIndex = 7;
    Current(0);
    GroupMode();
    ASSERT_EQ(Run(TRUE, [&](CDialog& d) { guikit::Click(&d, kRS485); }), IDOK);
    EXPECT_EQ(Frames().Interfaces(), c.interfaces);
    EXPECT_EQ(plox.B_SerialAMode, 2);
    // The rate was not touched in the dialog. Code 7 comes from the current module's record and
    // replaces the default 6 of the member.
    EXPECT_EQ(plox.B_BaudRateIndex, 7);
    EXPECT_EQ(outside.B_SerialAMode, 0);
    // With a family-15 module current, the Ostrell keeps interface, rate and mode. With a
    // family-13 module current, it takes the interface and the rate like the others.
    if (c.currentType == 15) {
        EXPECT_EQ(ostrell.B_SerialAMode, 0);
        EXPECT_EQ(ostrell.B_BaudRateIndex, 8);
        EXPECT_EQ(ostrell.B_SerialMode, 0x04);
    } else {
        EXPECT_EQ(ostrell.B_SerialAMode, 2);
        EXPECT_EQ(ostrell.B_BaudRateIndex, 7);
    }
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: " + c.notice));
}

// The family-15 module sends no interface command for itself, so just module 2 appears. In the
// other case all three members do, and the notice asks for a restart too.
INSTANTIATE_TEST_SUITE_P(Currents, NetworkGroup,
                         ::testing::Values(GroupCase{"Family15", 15, {{2, 1}}, kCloseNotice},
                                           GroupCase{
                                               "Family13", 13, {{0, 1}, {1, 1}, {2, 1}}, kRestartNotice}),
                         CaseName());

TEST_F(SerialPortMode, WithoutTheGroupFlagOnlyTheCurrentModuleIsSet) {
    Module(0, 13);
    Module(2, 13);
    Current(0);
    // A group is selected in the program state, yet the FALSE passed to Run limits the change to
    // module 0. In the pair {0, 0} the second zero is the code for RS-422.
    GroupMode();
    ASSERT_EQ(Run(FALSE, [&](CDialog& d) { guikit::Click(&d, kRS422); }), IDOK);
    EXPECT_THAT(Frames().Interfaces(), ElementsAre(std::pair{0, 0}));
}

// On a serial link a type-20 module sets the whole link's rate after a confirmation; nothing goes out.
TEST_F(SerialPortMode, ASerialGroupOfAType20ModuleAsksThenSetsEveryModulesRate) {
    UseSerialLink({{0, 20}, {1, 13}, {2, 18}});
    tmodule& current = Module(0, 20);
    tmodule& plox = Module(1, 13);
    tmodule& ostrell = Module(2, 18);
    // Membership does not matter here: the rate is set for the link, so this module has to follow
    // even from group 4.
    ostrell.B_GroupIndex[0] = 4; // not in the group, on the link
    plox.B_SerialAMode = 1;
    ostrell.B_SerialMode = 0x04;
    Current(0);
    GroupMode();

    bool leftOpen = false;
    // Answers the confirmation that OK brings up. The same list records both runs, which is why
    // the confirmation is expected twice at the end.
    answers.Push(IDCANCEL);
    Run(
        TRUE, [&](CDialog& d) { guikit::PickRow(&d, kBaudList, 5); }, IDOK, &leftOpen);
    EXPECT_TRUE(leftOpen) << "Cancel ends the handling, the dialog stays";
    EXPECT_EQ(plox.B_BaudRateIndex, 6);

    answers.Push(IDOK);
    ASSERT_EQ(Run(TRUE,
                  [&](CDialog& d) {
                      EXPECT_FALSE(d.GetDlgItem(kRS232)->IsWindowEnabled());
                      // Row 5 is 115200 bps, stored as code 10 in all three records. The mode of
                      // the Ostrell also returns from TSL to Normal.
                      guikit::PickRow(&d, kBaudList, 5);
                  }),
              IDOK);
    for (const tmodule* m : {&current, &plox, &ostrell})
        EXPECT_EQ(m->B_BaudRateIndex, 10);
    EXPECT_EQ(plox.B_SerialAMode, 1) << "the interface is not chosen on a serial link";
    EXPECT_EQ(ostrell.B_SerialMode, 0x00);
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: All modules will be set the same baudrate.",
                                     "WARNING: All modules will be set the same baudrate.",
                                     "WARNING: " + kCloseNotice));
    EXPECT_EQ(answers.Asked()[0].flags & MB_OKCANCEL, MB_OKCANCEL);
    EXPECT_TRUE(Frames().frames.empty());
}

TEST_F(SerialPortMode, ASerialGroupRefusesLoadFileWhenAModuleCannotTakeIt) {
    UseSerialLink({{0, 18}, {1, 18}, {2, 20}});
    tmodule& ostrell = Module(0, 18, 0, 0x20080101);
    // The firmware date is what makes this module refuse Load File; module 0 has the same type and
    // a later date.
    tmodule& old = Module(1, 18, 0, 0x20071204);
    Module(2, 20, 0, 0x20010101); // keeps its mode: not asked
    Current(0);
    GroupMode();
    answers.Push(IDOK);
    bool leftOpen = false;
    Run(
        TRUE, [&](CDialog& d) { guikit::PickRow(&d, kModeList, 2); }, IDOK, &leftOpen);
    EXPECT_TRUE(leftOpen);
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: All modules will be set the same baudrate.",
                                     "WARNING: Some modules don't support Load File mode."));
    // The refusal is all or nothing: module 0 could take the mode, but its record stays unchanged
    // as well.
    EXPECT_EQ(ostrell.B_SerialMode, 0);
    EXPECT_EQ(old.B_SerialMode, 0);

    old.B_SubType = 0x80; // this sub-type takes Load File whatever its firmware
    answers.Push(IDOK);
    Run(TRUE, [&](CDialog& d) { guikit::PickRow(&d, kModeList, 2); });
    EXPECT_EQ(ostrell.B_SerialMode, 0x02);
    EXPECT_EQ(old.B_SerialMode, 0x02);
}

// On a serial link a family-13 module alone is not changed; a type-17 one takes rate and mode.
TEST_F(SerialPortMode, ASerialSingleModuleSendsNoInterface) {
    UseSerialLink({{0, 13}, {1, 17}});
    tmodule& plox = Module(0, 13);
    tmodule& brennic = Module(1, 17);
    Current(0);
    ASSERT_EQ(Run(FALSE, {}), IDOK);
    EXPECT_TRUE(Boxes().empty());
    Current(1);
    ASSERT_EQ(Run(FALSE,
                  [&](CDialog& d) {
                      // Row 3 is 38400 bps, code 8, and row 1 of the type-17 mode list is Load
                      // File, stored as 0x02.
                      guikit::PickRow(&d, kBaudList, 3);
                      guikit::PickRow(&d, kModeList, 1);
                  }),
              IDOK);
    EXPECT_EQ(brennic.B_BaudRateIndex, 8);
    EXPECT_EQ(brennic.B_SerialMode, 0x02);
    EXPECT_EQ(plox.B_BaudRateIndex, 6);
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: " + kCloseNotice));
    EXPECT_TRUE(Frames().frames.empty());
}

TEST_F(SerialPortMode, Screenshot) {
    tmodule& m = Module(0, 17, 0, 0x20100101);
    m.B_SerialAMode = 1;
    m.B_BaudRateIndex = 8;
    Connected(0);
    Current(0);
    Run(
        FALSE,
        [&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Set Serial Port Communication Mode");
            // An empty result means that no picture was saved. The image content is not compared.
            EXPECT_FALSE(guikit::SaveScreenshot(&d, "serial_port_mode").empty());
        },
        IDCANCEL);
}

} // namespace

} // namespace serial_port_mode_tests
