// The Group Parameter commands against an emulated board: refusals, the uniform-group text, the
// member-by-member sends with their waits, the per-member switches, Frame Memory Status and TSL.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_window_title.h"
#include "module_params_fixture.h"
#include "moduledb/tables/module_sys.h"
#include "osd/label_dialog.h"
#include "osd/setting_clock.h"
#include "osd/setting_osd.h"
#include "output/set_border.h"
#include "output/setting_crop_size.h"
#include "output/underscan.h"
#include "panel_bracket_probe.h"
#include "teq_alarm_answer.h"
#include "tsl_answer.h"

namespace controlwnd_test::group_params_tests {
namespace {

// The one group these tests fill: Mem appends to its member table, GroupWindow makes it current,
// and the tests that set B_GroupIndex put the outputs into the same number.
constexpr int kGroup = 2;

// Adds group members to the module fixture. A member exists in several places at once (both link
// objects, both emulated boards, the module record and the group table), and Mem fills them
// together, because the expected frames are made on the twin and must come from the same module
// data.
class GroupParams : public ModuleParams {
  protected:
    // A module of the link that is member k of the current group (sub-ID sid).
    tmodule& Mem(int id, int type, DWORD bios, int subType = 0, int sid = 0) {
        // Style and firmware versions go to both links alike; a difference between them could make
        // the same library call produce another frame on the twin.
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type);
        m.B_SubType = static_cast<BYTE>(subType);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = twin.m_MBDBIOSver[id] = bios;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(subType);
        // The setup is kept so that Setup can later change single fields without losing the style
        // and board state given here.
        setups[id] = s;
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        // The entry goes in at the current count, which is raised once the entry is filled, so the
        // order of the Mem calls is the member order the commands walk through. The first call
        // makes member 0.
        const int k = G_GroupHeader.memberCount[kGroup];
        tgroupmember& e = G_GroupMember[kGroup][k];
        // The group table counts links from 0, one below the index used for G_ZOLNet and G_Module.
        e.linkIndex = kLink - 1;
        e.id = static_cast<BYTE>(id);
        e.sid = static_cast<BYTE>(sid);
        e.type = static_cast<BYTE>(type);
        e.subType = static_cast<BYTE>(subType);
        G_GroupHeader.memberCount[kGroup] = static_cast<signed char>(k + 1);
        return m;
    }
    // Changes the board behaviour of a module that Mem has already added, and hands the same setup
    // to both emulated boards so that they keep answering alike.
    void Setup(int id, const std::function<void(zolemu::ModuleSetup&)>& change) {
        change(setups[id]);
        model.SetModule(id, setups[id]);
        twinModel.SetModule(id, setups[id]);
    }
    // Selects the group after the window is made, so the selection holds whatever the construction
    // did with the current group. Tests need this call before Command.
    W_ControlWnd& GroupWindow() {
        W_ControlWnd& w = Window();
        G_CurGroup.current = kGroup;
        return w;
    }
    zolemu::ModuleSetup setups[kModuleIDs];
};

// Makes the expected frame for one output's timing byte, which RUV_ANY carries under number 1; sid
// selects the output and defaults to the first.
void Timing(CZOL_Net& t, int id, int v, int sid = 0) {
    unsigned char b = static_cast<unsigned char>(v);
    t.RUV_ANY(id, 1, &b, static_cast<unsigned char>(sid));
}

// Makes the frames of a wait as a number of module probes: a wait that ends on its first hit is n
// = 1, one that needs two hits in a row without a miss is n = 2.
void Probes(CZOL_Net& t, int id, int n, int timeout) {
    for (int k = 0; k < n; ++k) {
        unsigned char a = 0;
        t.NewCheckZOL8000Module(id, &a, 0, timeout);
    }
}

// One refused command: the type and firmware of the member that fails the check, and the warning
// text expected for it.
struct Refusal {
    const char* name;
    UINT command;
    int type;
    DWORD bios;
    const char* message;
};

class GroupTimingRefusal : public GroupParams, public ::testing::WithParamInterface<Refusal> {};

// The capable member comes first in the group. If the command changed members while it was still
// checking, that member's timing byte would already differ when the second one refuses, so both
// bytes, the frames and the texts are checked.
TEST_P(GroupTimingRefusal, ChangesNothingAndLeavesThePanel) {
    const Refusal& c = GetParam();
    tmodule& ok = Mem(0, 17, 0x20120101);
    tmodule& refusing = Mem(1, c.type, c.bios);
    GroupWindow();
    ok.B_OutputTiming[0] = refusing.B_OutputTiming[0] = 0x21;
    Command(c.command);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("WARNING: ") + c.message});
    EXPECT_EQ(ok.B_OutputTiming[0], 0x21);
    EXPECT_EQ(refusing.B_OutputTiming[0], 0x21);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(store.Texts().empty());
}

// Each firmware is one day below the gate in the case name, such as 0x20080211 against 20080212.
// The versions are dates written in hex digits, so comparing them as numbers follows the calendar.
INSTANTIATE_TEST_SUITE_P(Gates, GroupTimingRefusal,
                         ::testing::Values(Refusal{"NormalType18Before20080212", 33093, 18, 0x20080211,
                                                   "Some modules don't support Normal mode."},
                                           Refusal{"VESAFamily15Before20061130", 33151, 15, 0x20061129,
                                                   "Some modules don't support VESA mode."},
                                           Refusal{"VESAType19Before20061204", 33151, 19, 0x20061203,
                                                   "Some modules don't support VESA mode."}),
                         [](const ::testing::TestParamInfo<Refusal>& p) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits or underscores.
                             return std::string(p.param.name);
                         });

// A uniform group is served by one text for all members instead of a timing frame for each. The
// records are still updated member by member, and a wait follows when there is a type-17 member.
TEST_F(GroupParams, UniformGroupGetsOneTextAndTheType17Waits) {
    tmodule& a = Mem(0, 15, 0x20120101);
    tmodule& b = Mem(1, 17, 0x20080305, 3);
    Mem(2, 17, 0x20080305, 3);
    Setup(1, [](zolemu::ModuleSetup& s) {
        // With this setup the wait's first probe of module 1 misses and the second hits, which
        // gives the two probes expected below. Module 2 is never probed, as the wait is over with
        // the first type-17 member.
        s.probesBeforeState = 1;
        s.earlyBoardState = 1;
    });
    GroupWindow();
    a.B_OutputTiming[0] = 0x21;
    b.B_OutputTiming[0] = 0x21;
    Command(33093);
    // The high nibble is kept and the low one becomes 8: 0x21 turns into 0x28.
    EXPECT_EQ(a.B_OutputTiming[0], 0x28);
    EXPECT_EQ(b.B_OutputTiming[0], 0x28);
    EXPECT_EQ(store.Texts(), std::vector<std::string>{"zm 030000 255"});
    ExpectSameFrames([](CZOL_Net& t) {
        char text[30] = "zm 030000 255";
        // 13 is the length of the text without its terminating null.
        t.RUV_ASCIICOMM(text, 13);
        Probes(t, 1, 2, 1500); // the first type-17 member hits on its second probe: the command ends
    });
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(G_pControlWnd->m_bPanelLocked, 0);
}

// Without a type-17 member there is nothing to wait for, so no probe follows the text. An empty
// group counts as uniform too and still gets its text.
TEST_F(GroupParams, UniformVESAAndAnEmptyGroupSendOnlyTheText) {
    Mem(0, 15, 0x20120101);
    GroupWindow();
    Command(33151);
    EXPECT_EQ(store.Texts(), std::vector<std::string>{"zm 030000 252"});
    G_GroupHeader.memberCount[kGroup] = 0;
    Command(33093);
    // The recorded texts add up over both commands, so the first one is still in the list; the two
    // frames below are these two texts and nothing else.
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zm 030000 252", "zm 030000 255"}));
    EXPECT_EQ(emu.Frames().size(), 2u);
}

// A mixed group gets a timing frame per member, and the waits differ by type: the type 18 is
// probed before and after its byte, the type 17 only after it. The type-13 member stays in the
// group but gets no frame at all.
TEST_F(GroupParams, MixedGroupSendsMemberByMemberWithTheirWaits) {
    tmodule& ostrell = Mem(0, 18, 0x20080212, 5);
    tmodule& old17 = Mem(1, 17, 0x20080304, 3);
    Mem(2, 13, 0x20120101); // not in the send list
    GroupWindow();
    Command(33093);
    EXPECT_EQ(ostrell.B_OutputTiming[0], 0x08);
    EXPECT_EQ(old17.B_OutputTiming[0], 0x08);
    ExpectSameFrames([](CZOL_Net& t) {
        Probes(t, 0, 1, 1200);
        Timing(t, 0, 0x08);
        Probes(t, 0, 2, 50); // two-hit wait of 3 probes
        Timing(t, 1, 0x08);
        Probes(t, 1, 1, 1500);
        // This read belongs to the refresh after the command, not to the timing change; it is
        // listed because the comparison covers the frames of the whole command.
        char word[2] = {};
        t.RUV_8000_Parameter(0, 4, 1, 7, 0x32C0, 2, word, 0); // the panel refresh of the Ostrell
    });
    EXPECT_TRUE(store.Texts().empty());
    EXPECT_TRUE(boxes.empty());
}

// A member that fails gets its old timing byte back, and the command goes on with the next one, so
// both members report. The bytes start at different values, 0x33 and 0x44, so that a restore from
// the wrong member or output would show.
TEST_F(GroupParams, MixedGroupRefusalRestoresTheByteWithTheMemberMessage) {
    tmodule& ostrell = Mem(0, 18, 0x20080212, 5);
    tmodule& type20 = Mem(1, 20, 0x20080501, 0, 1);
    // Status 0 makes the board's answers fail the command's check for both members.
    Setup(0, [](zolemu::ModuleSetup& s) { s.status = 0; });
    Setup(1, [](zolemu::ModuleSetup& s) { s.status = 0; });
    GroupWindow();
    ostrell.B_OutputTiming[0] = 0x33;
    type20.B_OutputTiming[1] = 0x44;
    Command(33093);
    EXPECT_EQ(ostrell.B_OutputTiming[0], 0x33);
    EXPECT_EQ(type20.B_OutputTiming[1], 0x44);
    // The messages count from 1: module 0 is ID:1, and module 1 with sub-ID 1 is "ID:2 Subid:2".
    // Normal mode adds a general failure box after each member's own.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Error: ID:1  set timing failure!!", "Error: Set Timing Failure!!",
                           "Error: ID:2 Subid:2 set timing failure!!", "Error: Set Timing Failure!!"}));
    boxes.clear();
    Command(33151); // VESA: the member message only
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: ID:1  set timing failure!!",
                                                 "Error: ID:2 Subid:2 set timing failure!!"}));
}

// The gate is firmware 0x20090818, so module 1, one day older, refuses for the whole group until
// its version is raised.
TEST_F(GroupParams, ColorGraphicCardNeedsHDSDIFamily15) {
    tmodule& a = Mem(0, 15, 0x20090818);
    a.B_OutputMode[0] = 12;
    tmodule& b = Mem(1, 15, 0x20090817);
    b.B_OutputMode[0] = 12;
    GroupWindow();
    Command(33094);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"WARNING: Some modules don't support HD-SDI mode."});
    // Both links get the new version, as the command reads the one and the expected frames are
    // made on the other.
    G_ZOLNet[kLink].m_BIOSver[1] = twin.m_BIOSver[1] = 0x20090818;
    boxes.clear();
    // The command clears the low nibble and keeps the high one: 0xEC is sent as 0xE0. No probes
    // are expected around the sends to these family-15 members.
    a.B_OutputTiming[0] = 0xEC;
    b.B_OutputTiming[0] = 0xEC;
    Command(33094);
    EXPECT_TRUE(boxes.empty());
    ExpectSameFrames([](CZOL_Net& t) {
        Timing(t, 0, 0xE0);
        Timing(t, 1, 0xE0);
    });
    // A type-17 member makes the command refuse on type, with another message than the firmware
    // refusal above.
    Mem(2, 17, 0x20120101);
    Command(33094);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"WARNING: Some modules don't support Color graphic card mode."});
}

// Three commands run over the same three members, and each must pick its own subset. The records
// are not cleared in between, so the expected frames at the end cover all three commands in their
// order.
TEST_F(GroupParams, PerMemberSwitchesHonourTheirGates) {
    tmodule& a = Mem(0, 15, 0x20110425);
    tmodule& b = Mem(1, 17, 0x20110425);
    // One day older than module 1, and so just outside the HDCP gate; its byte must stay 0.
    tmodule& c = Mem(2, 17, 0x20110424);
    // The option lets module 0 take the HD_60Hz frame lock, and the board flag below lets it take
    // the full-screen one.
    B_HDOption(a, 0) = 1;
    a.B_HDBoard() = 1;
    GroupWindow();
    Command(33344); // HDCP on: type 17 after 0x20110424
    EXPECT_EQ(b.B_ExtOutput[3], 0x08);
    EXPECT_EQ(c.B_ExtOutput[3], 0);
    Command(33096); // Frame Lock HD_60Hz: family 15 with the HD option
    EXPECT_EQ(a.B_OutputTiming[0], 0x04);
    Command(33212); // Frame Lock (Fullscreen mode) on: family 15 from 0x20080114 with an HD board
    EXPECT_EQ(a.B_FullScreenFrameLock[0], 1);
    EXPECT_EQ(b.B_FullScreenFrameLock[0], 0);
    ExpectSameFrames([&](CZOL_Net& t) {
        // The switch is one bit in byte 3, but the whole 24-byte block is sent.
        unsigned char block[24] = {0, 0, 0, 0x08};
        t.RUV_ANY(1, 24, block, 0);
        Timing(t, 0, 0x04);
        unsigned char on = 1;
        t.RUV_ANY(0, 21, &on, 0);
    });
}

// Outside group mode the command sends nothing but still refreshes the panel; with the system flag
// and the link in use, the same command switches the output on.
TEST_F(GroupParams, OutputGroupSwitchesNeedGroupMode) {
    tmodule& a = Mem(0, 17, 0x20120101);
    // Output groups are found through this index in the module record, which Mem does not set.
    a.B_GroupIndex[0] = kGroup;
    GroupWindow();
    Command(33114);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(PanelRefreshed());
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    Command(33114);
    EXPECT_EQ(a.B_OutputState[0], 1);
    ExpectSameFrames([](CZOL_Net& t) { t.Overlay(0, 1); });
    // The flag is a global, so it is put back for the tests that follow.
    G_IsSystem_agi = 0;
}

// Capable here means type 18 from 0x20081022. Module 1 is one day too old and module 0 is of
// another type, so both are listed; the ID list counts from 1.
TEST_F(GroupParams, FrameMemoryStatusListsTheIncapableMembers) {
    Mem(0, 17, 0x20120101);
    Mem(1, 18, 0x20081021);
    tmodule& capable = Mem(2, 18, 0x20081022, 4);
    GroupWindow();
    Command(33245);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "ID : 1, 2, \ndon't support \"Frame Memory Status (Frame Store)\". Press OK to continue...");
    EXPECT_EQ(boxes[0].caption, "WARNING");
    // The answerer says OK: the capable member gets the pre-wait, the bit and the two-hit wait.
    capable.B_OutputTiming[0] = 0x48;
    // The first run already sent to the capable member, so both boards are cleared to compare the
    // second run alone.
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33245);
    // Bit 6 is cleared and the rest kept: 0x48 becomes 0x08.
    EXPECT_EQ(capable.B_OutputTiming[0], 0x08);
    ExpectSameFrames([](CZOL_Net& t) {
        Probes(t, 2, 1, 1200);
        Timing(t, 2, 0x08);
        Probes(t, 2, 2, 50);
    });
    // From here on the question is answered with Cancel, which stops the command for the capable
    // member too: no frame goes out and its byte stays 0x08.
    SetUserDialogAnswerer([this](const UserDialogRequest& r) {
        boxes.push_back(r);
        UserDialogAnswer a;
        a.result = IDCANCEL;
        return a;
    });
    emu.ClearRecords();
    Command(33246);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(capable.B_OutputTiming[0], 0x08);
}

// Follows one OK in the TSL dialog through the whole group: a block and one frame per image for
// each TSL member, then the nine texts, then the wait on the type-17 member.
TEST_F(GroupParams, GroupTSLSendsEveryMembersBlockAndTheTexts) {
    tmodule& a = Mem(0, 15, 0x20071123, 0);
    tmodule& b = Mem(1, 18, 0x20081022, 0x40);
    Mem(2, 17, 0x20120101, 0x41); // no TSL block; above the Ostrell's sub-type, so the group wait probes it
    a.B_ImageCount[0] = 2;
    a.B_Image[0][0].I_TSLMode = 0xC0;
    // Here the mode is set in image 1 alone, and in module 0 in image 0 alone. The expected blocks
    // carry it for every image, which shows that the values come from OK and not from the old
    // records.
    b.B_Image[0][1].I_TSLMode = 0xC0;
    a.B_SerialMode = 4;
    G_MasterID[kLink] = 0;
    GroupWindow();
    // After the start-up checks, which rebuild the table from the records.
    for (int k = 0; k < 16; ++k)
        G_SystemUsedTSLAddressIndex[k] = static_cast<BYTE>(k + 1);
    // Makes module 0 the current one, which the dialog is expected to open on.
    G_V.G_nID = 0;
    G_LinkScanCount = 1;
    // Image 0 of the current module shown, TSL off: OK stores it into every image of both TSL members.
    TSLAnswer answer(IDOK);
    Command(33240);
    G_LinkScanCount = 0;
    EXPECT_EQ(answer.opened, (std::vector<std::vector<int>>{{kLink, 0, 0, 0, 1}}));
    // The block holds two bytes per image and its address table starts at byte 8, which leaves
    // room for four images.
    const int bImages = std::min<int>(b.B_ImageCount[0], 4);
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zt 030100 1 0", "zt 030100 2 0", "zt 030100 3 0",
                                                       "zt 030200 1 0", "zt 030200 2 0", "zt 030200 3 0",
                                                       "zt 030300 1 0", "zt 030300 2 0", "zt 030300 3 0"}));
    ExpectSameFrames([bImages](CZOL_Net& t) {
        // Family 15: the table after its two images; type 18 with sub-type bit 6: at byte 8. The table as
        // OK rebuilt it: address 0 only.
        unsigned char a15[24] = {0, 0xC0, 0, 0xC0, 0x01};
        // Two bytes per image, the mode in the second: bytes 0 to 3 are the two images, and byte 4
        // is the first of the address table.
        t.RUV_ANY(0, 12, a15, 0);
        for (unsigned char image : {0, 1})
            t.RUV_ANY(0, 17, &image, 0);
        unsigned char b18[24] = {};
        for (int i = 0; i < bImages; ++i)
            b18[2 * i + 1] = 0xC0;
        b18[8] = 0x01;
        t.RUV_ANY(1, 12, b18, 0);
        for (int i = 0; i < bImages; ++i) {
            unsigned char image = static_cast<unsigned char>(i);
            t.RUV_ANY(1, 17, &image, 0);
        }
        for (int i = 1; i <= 3; ++i)
            for (int kind = 1; kind <= 3; ++kind) {
                char text[30] = {};
                // The first number is padded to two digits, so i = 1 and kind = 2 give "zt 030100
                // 2 0".
                std::snprintf(text, sizeof text, "zt 03%.2d00 %d 0", i, kind);
                t.RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
            }
        Probes(t, 2, 1, 1500); // the group wait on the type-17 member
    });
    // The pause of one second is recorded by the test clock, so its length and its number can be
    // checked.
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>{1000});
}

// Group Parameter > COM A: the serial port mode dialog for the group, owned by the main window,
// then the title rebuilt whatever the dialog's result.
TEST_F(GroupParams, COMAOpensTheSerialPortModeDialogAndRebuildsTheTitle) {
    Mem(0, 15, 0x20120101);
    W_ControlWnd& w = GroupWindow();
    // A title that the rebuild has to replace; without it an untouched title could pass the check
    // below.
    w.SetWindowText("stale");
    std::string caption;
    bool ownedByMain = false;
    int busyInDialog = -1;
    // Command does not return while the modal dialog is open, so the checks and the closing run
    // from a timer that fires inside the dialog's event loop. Ticks before the dialog is up find
    // no modal widget and do nothing.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        caption = modal->windowTitle().toStdString();
        busyInDialog = w.m_pOption->m_PanelBusy;
        ownedByMain = modal->parentWidget() && modal->parentWidget()->window() == w.GetWidget()->window();
        // The dialog is closed without OK, and the title must be rebuilt all the same.
        modal->close();
    });
    poll.start(20);
    Command(33069);
    poll.stop();
    EXPECT_EQ(caption, "Set Serial Port Communication Mode");
    EXPECT_TRUE(ownedByMain);
    EXPECT_EQ(w.GetWindowText(), ControlWindowTitle(true));
    EXPECT_EQ(busyInDialog, 1); // the panel is off while the dialog runs, and back after it
    EXPECT_TRUE(PanelRefreshed());
}

// Group Parameter > Clock opens the Setting Clock dialog for the group, always on the clock of the
// first output, modally over the main window inside the panel bracket; Cancel sends nothing.
TEST_F(GroupParams, ClockOpensTheGroupSettingClockDialogOfTheFirstOutput) {
    Mem(0, 15, 0x20120101);
    // Two outputs, mask bits 0 and 1, with the second one made current below. The dialog must
    // still open on clock 0, so it does not follow the current output.
    G_Module[kLink][0].B_SubIdCount = 2;
    G_Module[kLink][0].B_SubIdMask = 3;
    W_ControlWnd& w = GroupWindow();
    G_V.G_nSID = 1;
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* clock = dynamic_cast<D_SettingClock*>(&d);
        ASSERT_NE(clock, nullptr);
        opened = true;
        EXPECT_EQ(d.GetParent(), &w);
        EXPECT_EQ(clock->m_nLink, kLink);
        EXPECT_EQ(clock->m_nID, 0);
        EXPECT_EQ(clock->m_nClock, 0);
        EXPECT_EQ(clock->m_bGroup, 1);
        EXPECT_EQ(d.GetWindowText(), "Clock Properties - Group");
        EXPECT_EQ(w.m_pOption->m_PanelBusy, 1); // the panel is off while the dialog runs
        guikit::SaveScreenshot(&d, "group_clock_from_control_window");
        guikit::Click(&d, IDCANCEL);
    });
    Command(33065);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(store.Texts().empty());
}

TEST_F(GroupParams, LabelOpensTheGroupLabelDialogOnTheFirstMeterWindowOfATeqModule) {
    Mem(0, 19, 0x20090101);
    W_ControlWnd& w = GroupWindow();
    auto& slot = G_pTEQMeterWnd[kLink][0][0][0];
    // The slot owns the meter window and the pointer below only borrows it. The window must exist
    // before the command runs, as the dialog is expected to work on its labels and to have it as
    // parent.
    slot = std::make_unique<W_AnalogMeterWnd>(&w, kLink, 0, 0, 0);
    auto* meters = static_cast<W_AnalogMeterWnd*>(slot.get());
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* label = dynamic_cast<D_Label*>(&d);
        ASSERT_NE(label, nullptr);
        opened = true;
        EXPECT_EQ(label->m_pWnd, meters);
        EXPECT_EQ(label->m_pLabel, meters->m_LabelInfo.data());
        EXPECT_EQ(label->m_bGroup, 1);
        EXPECT_EQ(d.GetParent(), &meters->m_Wnd);
        EXPECT_EQ(d.GetWindowText(), "Label");
        guikit::Click(&d, IDCANCEL);
    });
    Command(33061);
    CDialog::SetModalObserver(nullptr);
    // Frees the meter window while the main window it was made with still exists; the borrowed
    // pointer is not used after this.
    slot.reset();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(PanelRefreshed());
}

// Group Parameter > Label on a video module: the OSD label dialog in group mode on the output's
// front image; OK gives every member's labels the dialog's size and colours and sends them.
TEST_F(GroupParams, LabelOpensTheOsdLabelDialogInGroupModeAndOkSendsEveryMember) {
    tmodule& a = Mem(0, 13, 0x20090101);
    tmodule& b = Mem(1, 13, 0x20090101);
    G_IsSystem_agi = 1;
    for (tmodule* m : {&a, &b}) {
        m->B_GroupIndex[0] = kGroup;
        m->B_ImageCount[0] = 2;
        // Image 1 is on top, so the dialog must open on index 1 rather than on the first image.
        m->B_WndTop_ZOL4x[0] = 1;
        for (int k = 0; k < 2; ++k) {
            m->B_Image[0][k].I_IsOpen = 1;
            m->B_Image[0][k].I_Flags = 1;
        }
    }
    GroupWindow();
    bool opened = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto* osd = dynamic_cast<D_SettingOSD*>(&d);
        // Other dialogs that may open on the way are left alone; the flag checked below tells
        // whether the right one came.
        if (!osd) return;
        opened = true;
        EXPECT_EQ(osd->m_GroupMode, 1);
        EXPECT_EQ(osd->m_ImageIndex, 1); // the open front image
        EXPECT_EQ(d.GetWindowText(), "Label Properties - Group");
        EXPECT_FALSE(d.GetDlgItem(D_SettingOSD::IDC_UPDATE)->IsWindowEnabled());
        // Entry 2 is the size that both images of both members must hold after OK, though the
        // dialog was opened on a single image.
        osd->m_SizeList.SetCurSel(2);
        guikit::SaveScreenshot(&d, "setting_osd_group_mode");
        guikit::Click(&d, IDOK);
    });
    Command(33061);
    CDialog::SetModalObserver(nullptr);
    G_IsSystem_agi = 0;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(PanelRefreshed());
    for (tmodule* m : {&a, &b})
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(m->B_Image[0][k].I_LabelSize, 2);
    // Family 13 with a shown label: the label command with empty texts, per image and module.
    int labels = 0;
    for (const auto& f : emu.Frames())
        if (f.valid && !f.data.empty() && f.data[0] == 0x64) ++labels;
    // Two modules with two images each make four; it is a lower bound, so further label frames do
    // no harm.
    EXPECT_GE(labels, 4);
}

// The failing board is used to get message boxes in the middle of the command: the answerer runs
// while each box is up and can read the lock there. Both boxes, the member's and the general one,
// must find it set, and it must be released afterwards.
TEST_F(GroupParams, PanelIsHeldWhileTheGroupTimingRuns) {
    Mem(0, 18, 0x20080212, 5);
    Setup(0, [](zolemu::ModuleSetup& s) { s.status = 0; });
    GroupWindow();
    std::vector<int> held;
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        boxes.push_back(r);
        held.push_back(G_pControlWnd->m_bPanelLocked);
        return UserDialogAnswer{};
    });
    Command(33093);
    EXPECT_EQ(held, (std::vector<int>{1, 1}));
    EXPECT_EQ(G_pControlWnd->m_bPanelLocked, 0);
}

// Runs the command one day below the gate of 0x20071029 and then exactly on it, with the same
// member. Below it there is no dialog and not even a panel refresh, unlike commands that refuse
// but still refresh.
TEST_F(GroupParams, SafeAreaDoesNothingAtAllWhenTheFirmwareFails) {
    Mem(0, 15, 0x20071030);
    GroupWindow();
    for (const DWORD ub : {0x20071028u, 0x20071029u}) {
        SCOPED_TRACE(ub);
        // The -1 values cannot come from a dialog that opened as expected, so a callback that
        // never ran is told apart from real zeros.
        int opened = 0, window = -1, mode = -1, group = -1, busy = -1;
        CDialog::SetModalObserver([&](CDialog& d) {
            auto* crop = dynamic_cast<D_SettingCropSize*>(&d);
            if (!crop) return;
            ++opened;
            window = crop->m_nWindow, mode = crop->m_nMode, group = crop->m_bGroup;
            busy = CurrentPanel() ? CurrentPanel()->m_PanelBusy : -1;
            guikit::Click(&d, IDCANCEL);
        });
        G_ZOLNet[kLink].m_UBBIOSver[0] = ub;
        Command(33232);
        CDialog::SetModalObserver(nullptr);
        if (ub < 0x20071029u) {
            EXPECT_EQ(opened, 0);
            EXPECT_FALSE(PanelRefreshed());
        } else {
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(std::vector<int>({window, mode, group}), std::vector<int>({0, 1, 1}));
            EXPECT_EQ(busy, 1);
            EXPECT_TRUE(PanelRefreshed());
        }
    }
    // The link object outlives the test, so the version is put back.
    G_ZOLNet[kLink].m_UBBIOSver[0] = 0;
}

// TEQ group alarm: Enable reaches a member from 0x20080101 whose sub-ID is not its TEQ board's;
// Disable reaches only members on their own TEQ board.
TEST_F(GroupParams, TEQGroupAlarmEnableAndDisable) {
    // Both members have sub-ID 0. The first is too old for the firmware gate but sits on its own
    // TEQ board; the second is just new enough and its board belongs to sub-ID 1. Each is
    // therefore reached by Enable for a different reason.
    tmodule& own = Mem(0, 19, 0x20071231, 0, 0);
    tmodule& other = Mem(1, 19, 0x20080101, 0, 0);
    GroupWindow();
    for (tmodule* m : {&own, &other})
        m->B_GroupIndex[0] = kGroup;
    own.B_TEQInNSid[0] = 0;
    other.B_TEQInNSid[0] = 1;
    // Values that differ from the other member's zeros, so that a copy of the alarm bytes would
    // show there.
    std::memcpy(own.B_TEQAlarm, "\1\2\3\4\5", 5);
    // Puts a meter into the module's slot, which owns it, and returns a borrowed pointer for the
    // checks. It stays valid until the slots are reset at the end of the test.
    auto meterOf = [&](int id) {
        auto meter = std::make_unique<CountingMeter>();
        meter->m_PresetHeader[10] = 1;
        meter->m_PresetHeader[14] = 1;
        CountingMeter* p = meter.get();
        G_pTEQMeterWnd[kLink][id][0][0] = std::move(meter);
        return p;
    };
    CountingMeter* a = meterOf(0);
    CountingMeter* b = meterOf(1);
    {
        TEQAlarmAnswer answer(IDOK, 1);
        Command(33064);
        EXPECT_EQ(answer.opened, (std::vector<std::vector<int>>{{kLink, 0, 0, 1}}));
    }
    EXPECT_EQ(a->m_MeterInfo[0], 0x40);
    EXPECT_EQ(b->m_MeterInfo[0], 0x40);
    EXPECT_EQ(std::memcmp(other.B_TEQAlarm, "\0\0\0\0\0", 5), 0); // not on its own TEQ board: no alarm copy
    {
        // The scopes end the first answerer before the second is made, so that each command meets
        // one answer.
        TEQAlarmAnswer answer(IDOK, 0);
        Command(33064);
    }
    EXPECT_EQ(a->m_MeterInfo[0], 0x00);
    // Enable set bit 6 in both meters, but Disable clears it just in the first: the second member
    // is not on its own TEQ board and keeps 0x40.
    EXPECT_EQ(b->m_MeterInfo[0], 0x40);
    for (int id : {0, 1})
        G_pTEQMeterWnd[kLink][id][0][0].reset();
}

// Group Parameter > Underscan and > Border open the real dialogs in their group form for the output's
// current image, inside the panel bracket.
TEST_F(GroupParams, UnderscanAndBorderOpenTheirGroupDialogs) {
    struct Opener {
        UINT command, templateId;
        const char* name;
    };
    // The same steps run for both commands, and the template number tells which dialog must appear
    // for each.
    for (const Opener& o : {Opener{33068, 338, "D_Underscan"}, Opener{33062, 302, "D_SetBorder"}}) {
        Mem(0, 15, 0x20120101);
        GroupWindow();
        G_V.G_nCom = kLink;
        G_V.G_nID = 0;
        G_V.G_nSID = 0;
        int opened = 0, group = -1, image = -1;
        CDialog::SetModalObserver([&](CDialog& d) {
            ++opened;
            EXPECT_EQ(d.GetTemplateId(), o.templateId);
            // One of the two casts matches and fills the values; if neither did, both would stay
            // -1 and fail the checks below.
            if (auto* u = dynamic_cast<D_Underscan*>(&d)) group = u->m_bGroup, image = u->m_nImage;
            if (auto* s = dynamic_cast<D_SetBorder*>(&d)) group = s->m_bGroup, image = s->m_nImage;
            guikit::Click(&d, IDCANCEL);
        });
        Command(o.command);
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(opened, 1) << o.name;
        EXPECT_EQ(group, 1) << o.name;
        // The dialog must be given the output's front image, read from the module record.
        EXPECT_EQ(image, G_Module[kLink][0].B_WndTop_ZOL4x[0]) << o.name;
        EXPECT_TRUE(PanelRefreshed()) << o.name;
    }
}

} // namespace
} // namespace controlwnd_test::group_params_tests
