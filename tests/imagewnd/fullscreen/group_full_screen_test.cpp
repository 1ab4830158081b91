// Full screen on the control window: the group view across members, the module waits on the test
// clock, the stored state brought back after re-creation and presets, and "Full Screen (To Back)".
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../image_wnd_fixture.h"
#include "common/serial_line.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/layout_cell_stamps.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/module_params_fixture.h"
#include "ctrl_zol/command_frame.h"
#include "group_full_screen_fixture.h"
#include "imagewnd/fullscreen/full_screen_group.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/name_tables.h"

namespace imagewnd_test::group_full_screen_tests {
namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// Each test builds modules with Member or Module, opens the control window with GroupView or
// Window, and toggles full screen through an image window. It then checks three things: the module
// records, the windows on the canvas, and the frames that reached the emulator. Expected frames
// are written as library calls, which FramesOf or ExpectSameFrames turns into bytes to compare.
// Records are usually cleared just before a toggle, so that setup traffic does not count. Tests
// that change G_ProductMode put it back to 0 themselves, because the product mode 0 test relies on
// that value without setting it.
class GroupFullScreen : public GroupFullScreenFixture {
  protected:
    // Every expected frame was received, in this order (others may come between).
    ::testing::AssertionResult ReceivedInOrder(const std::function<void(CZOL_Net&)>& calls) {
        const Frames expected = FramesOf(calls), got = Settled(emu);
        // This cursor is shared by all expected frames and moves only forward, which is what
        // enforces the order. With A, B expected, A, X, B passes because X is skipped. B, A fails:
        // A matches at index 1, and nothing is left for B, so frame 1 is reported.
        size_t at = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            while (at < got.size() && got[at] != expected[k])
                ++at;
            if (at == got.size())
                return ::testing::AssertionFailure()
                       << "frame " << k << " of " << expected.size() << " not received in order ("
                       << got.size() << " frames)";
            // Stepping past the match uses that frame up, so two equal expected frames need two
            // received ones.
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    // Compares just the first frame the call produces. A call that produces no frame gives -1
    // instead of 0, so an expectation of 0 cannot pass merely because there was nothing to look
    // for.
    int Count(const std::function<void(CZOL_Net&)>& call) {
        const Frames one = FramesOf(call), got = Settled(emu);
        return one.empty() ? -1 : static_cast<int>(std::count(got.begin(), got.end(), one.front()));
    }
    // The pauses recorded on the test clock so far. The list grows through the whole test, so a
    // test interested in one toggle notes the size first and looks from there on.
    std::vector<DWORD> Sleeps() const { return clock->Sleeps(); }
    // Compares sizes and not positions, because GetClientRect is relative to the canvas while
    // GetWindowRect is in screen coordinates. The sizing border must be off as well, so a normal
    // window that happens to be as large as the canvas does not pass.
    static bool CoversCanvas(CWnd* w) {
        RECT c{}, r{};
        G_pControlWnd->GetClientRect(&c);
        w->GetWindowRect(&r);
        return r.right - r.left == c.right - c.left && r.bottom - r.top == c.bottom - c.top &&
               !(w->GetStyle() & WS_THICKFRAME);
    }
};

// Member 0 goes from 0x81 to 0x82 on entering: bit 7 stays, bit 0 is dropped and bit 1 is set.
// Member 1 goes from 0x80 to 0x83. The differing start values show that the low bits are replaced
// rather than added to.
TEST_F(GroupFullScreen, TwoMembersEnterAndLeaveWithTheirOverlayModes) {
    tmodule& a = Member(0, 15);
    tmodule& b = Member(1, 13);
    a.B_OutputState[0] = 0x81;
    b.B_OutputState[0] = 0x80;
    GroupView();
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "full_screen_group_before");
    RECT before{};
    Wnd(0, 1)->GetWindowRect(&before);
    emu.ClearRecords();
    Wnd(0, 1)->OnFullScreen();
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "full_screen_group_during");
    EXPECT_EQ(G_GroupFullScreen[kGroup], 1);
    EXPECT_EQ(a.B_FullScreen[0], 1);
    EXPECT_EQ(a.B_FullScreenImage[0], 1);
    EXPECT_EQ(a.B_OutputState[0], 0x82) << "this module: bit 7 kept, bit 1 for family 15";
    EXPECT_EQ(b.B_OutputState[0], 0x83) << "the other member: bits 0 and 1";
    EXPECT_TRUE(CoversCanvas(Wnd(0, 1)));
    EXPECT_FALSE(Wnd(1, 0)->IsWindowVisible()) << "the other member's windows hidden";
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); }));
    // Without a layout window the expression yields 1 and the check passes.
    // LayoutWindowLockAndMarksAndTheRelayoutOnLeaving asserts that the window exists before it
    // looks at the lock.
    EXPECT_EQ(G_pControlWnd->m_pModuleLayoutWnd ? G_pControlWnd->m_pModuleLayoutWnd->m_IsFullScreenLock : 1,
              1);

    emu.ClearRecords();
    // The same command on the same image leaves full screen again, since the group is now in it.
    Wnd(0, 1)->OnFullScreen();
    EXPECT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_EQ(a.B_FullScreen[0], 0);
    EXPECT_EQ(a.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(a.B_OutputState[0], 0x82);
    // Traced from the value on entering: 0x83 & 0x82 is 0x82, and setting bit 1 changes nothing
    // more. The 0x80 this member started with is therefore not brought back.
    EXPECT_EQ(b.B_OutputState[0], 0x82) << "(mode & 0x82) | 2";
    // The members walked from the last: member 1's mode, then this output's device off and its mode.
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        t.Overlay(1, 0x82);
        t.Tessel_Set_FullScreen(0, 255, 0);
        t.Overlay(0, 0x82);
    }));
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "full_screen_group_after");
    RECT after{};
    Wnd(0, 1)->GetWindowRect(&after);
    // All four edges are compared with the rectangle taken before entering, so the window must
    // return to its place as well as to its size.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(Wnd(1, 0)->IsWindowVisible());
    EXPECT_NE(Wnd(0, 1)->GetStyle() & WS_THICKFRAME, 0u);
    // Family 15 gives the module a second after the device's full-screen off.
    const std::vector<DWORD> sleeps = Sleeps();
    // The list covers both toggles and may hold other pauses, so this looks for the value anywhere
    // in it and says nothing about its position.
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 1000u), sleeps.end());
}

// Argument 1 leaves full screen on the canvas and in the records, but sends neither the device's
// off command nor a probe. The records are cleared after entering because entering a family-18
// module sends probes of its own, which would spoil the zero counts.
TEST_F(GroupFullScreen, LeavingWithKeepDeviceSendsNoOffAndDoesNotWait) {
    tmodule& a = Member(0, 18, 0x40, 0x40);
    Member(1, 15);
    GroupView();
    Wnd(0, 0)->ToggleFullScreen(0);
    ASSERT_EQ(a.B_FullScreen[0], 1);
    emu.ClearRecords();
    const size_t sleepsBefore = Sleeps().size();
    Wnd(0, 0)->ToggleFullScreen(1);
    EXPECT_EQ(a.B_FullScreen[0], 0);
    EXPECT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_NE(Wnd(0, 1)->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(Wnd(0, 0)->GetStyle() & WS_THICKFRAME, 0u) << "family 18 without sub-type bit 7 keeps it off";
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 255, 0); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  unsigned char k = 0;
                  t.NewCheckZOL8000Module(0, &k, 0, 1200);
              }),
              0);
    // Comparing the sizes covers pauses of every length, not just the 500 ms ones of the family-18
    // wait.
    EXPECT_EQ(Sleeps().size(), sleepsBefore);
}

// One course of the wait. subType selects the probe timeout, and state is what the emulated board
// reports; an answer that does not fit the sub-type is a miss. probes counts the rounds of the
// wait, not the frames on the line, and sleeps lists the 500 ms pauses expected.
struct WaitCase {
    const char* name;
    int subType;
    int state; // answered to the board state query
    bool silent;
    int probes;
    std::vector<DWORD> sleeps;
};

// Joins the fixture's helpers with the WaitCase parameter, so that Count and Sleeps can be used in
// every case.
class Family18Wait : public GroupFullScreen, public ::testing::WithParamInterface<WaitCase> {};

// After the device full screen a family-18 member is probed: two counted answers end the wait, a
// miss sleeps 500 ms, three probes at most.
TEST_P(Family18Wait, ProbesUntilTwoCountedAnswers) {
    const WaitCase& c = GetParam();
    Member(0, 18, c.subType, c.state);
    Member(1, 15);
    GroupView();
    if (c.silent)
        emu.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            // An empty Reply takes the place of the board's answer, so the probe gets none.
            // Returning nullopt leaves a frame to the normal handling, and the rest of the toggle
            // runs as usual.
            if (!f.data.empty() && f.data[0] == 0x6D) return zolemu::Reply{};
            return std::nullopt;
        });
    emu.ClearRecords();
    const size_t before = Sleeps().size();
    Wnd(0, 0)->ToggleFullScreen(0);
    // Sub-type bit 0x40 selects the long timeout: 0x40 and 0x41 give 1200, 0x02 gives 50. The
    // expected probe has to be built with the same value as the one sent.
    const int timeout = (c.subType & 0x40) ? 1200 : 50;
    EXPECT_EQ(Count([&](CZOL_Net& t) {
                  unsigned char k = 0;
                  t.NewCheckZOL8000Module(0, &k, 0, timeout);
              }),
              c.silent ? 2 * c.probes : c.probes); // the library asks twice when no answer comes
    const std::vector<DWORD> all = Sleeps();
    std::vector<DWORD> sleeps(all.begin() + static_cast<long>(before), all.end());
    // Drops every pause that is not 500 ms, because the toggle may also sleep for reasons outside
    // this wait.
    sleeps.erase(std::remove_if(sleeps.begin(), sleeps.end(), [](DWORD s) { return s != 500; }),
                 sleeps.end());
    EXPECT_EQ(sleeps, c.sleeps);
}

// Two good answers need two probes and no pause, as the first alone does not end the wait. In
// WrongKindThreeMisses the board answers 0x05 to a module of sub-type 0x41, which never counts.
// All three probes miss and a pause follows each, the last included, hence three entries of 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, Family18Wait,
    ::testing::Values(WaitCase{"AnswersAtOnce1200", 0x40, 0x40, false, 2, {}},
                      WaitCase{"AnswersAtOnce50", 0x02, 0x02, false, 2, {}},
                      WaitCase{"WrongKindThreeMisses", 0x41, 0x05, false, 3, {500, 500, 500}},
                      WaitCase{"Silent", 0x02, 0x02, true, 3, {500, 500, 500}}),
    [](const ::testing::TestParamInfo<WaitCase>& p) { return std::string(p.param.name); });

// The wait ends early when the module's family changes while it waits: one probe.
TEST_F(GroupFullScreen, Family18WaitStopsWhenTheFamilyChanges) {
    tmodule& a = Member(0, 18, 0x41, 0x05); // answers a kind that does not count
    Member(1, 15);
    GroupView();
    emu.ClearRecords();
    // Atomic, so that the emulator's handler may set it on another thread than the one reading it
    // in the sleep callback.
    std::atomic<bool> probed{false};
    emu.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (!f.data.empty() && f.data[0] == 0x6D) probed = true;
        return std::nullopt;
    });
    // Changes the family from inside the pause, which is the moment between two probes. The probed
    // flag keeps an earlier 500 ms pause from triggering it, and the test for family 18 makes the
    // change happen once.
    clock->OnSleep([&](DWORD ms) { // the first pause after a probe
        if (ms == 500 && probed && a.I_Style == 18) a.I_Style = 15;
    });
    Wnd(0, 0)->ToggleFullScreen(0);
    // The callback holds references to locals of this test, so it is removed before they go out of
    // scope.
    clock->OnSleep(nullptr);
    EXPECT_EQ(a.I_Style, 15) << "changed in the wait";
    // The same sub-type and answer cost three probes in WrongKindThreeMisses. The single probe
    // counted below is therefore due to the family change and not to a good answer.
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  unsigned char k = 0;
                  t.NewCheckZOL8000Module(0, &k, 0, 1200);
              }),
              1);
}

// A TEQ member with firmware before 0x20080101 in a group full screen: its meters and labels hidden
// on entering (label bit 7 kept in bit 4) and shown again on leaving, each kind in one block.
TEST_F(GroupFullScreen, OlderTEQMembersHideAndShowTheirOverlays) {
    Member(0, 15);
    tmodule& teq = Member(2, 19, 0, -1, 0x20071201);
    teq.B_TEQInNSid[0] = 0;
    GroupView();
    auto* wnd = new CountingMeter;
    // The slot takes ownership of the window; wnd is just a borrowed pointer for the checks and is
    // invalid once the slot is reset at the end.
    G_pTEQMeterWnd[kLink][2][0][0].reset(wnd);
    wnd->m_PresetHeader[10] = 1; // one window
    wnd->m_PresetHeader[14] = 2; // of two meters
    // Hiding clears bit 7 and leaves the other bits: 0xC0 becomes 0x40 and then 0xC0 again, while
    // the second meter goes from 0x80 to 0x00 and back. The second meter's record starts
    // kTEQMeterSize bytes after the first in the same array.
    wnd->m_MeterInfo[0] = 0xC0;
    wnd->m_MeterInfo[1] = 1;
    wnd->m_MeterInfo[kTEQMeterSize] = 0x80;
    wnd->m_MeterInfo[kTEQMeterSize + 1] = 2;
    wnd->m_LabelInfo[0] = 0x80;
    std::memcpy(wnd->m_LabelInfo.data() + 16, "TEQ", 4);
    emu.ClearRecords();
    Wnd(0, 1)->OnFullScreen();
    EXPECT_EQ(wnd->m_MeterInfo[0], 0x40);
    EXPECT_EQ(wnd->m_MeterInfo[kTEQMeterSize], 0x00);
    EXPECT_EQ(wnd->m_LabelInfo[0], 0x10) << "shown kept in bit 4";
    // Copied after entering, so the expected blocks carry the hidden flags. Both meters go in one
    // call with a count of 2, which is why two records are taken.
    std::vector<BYTE> meters(wnd->m_MeterInfo.begin(), wnd->m_MeterInfo.begin() + 2 * kTEQMeterSize);
    std::vector<BYTE> label(wnd->m_LabelInfo.begin(), wnd->m_LabelInfo.end());
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.TEQ_SetMeter_8000(2, 0, 2, kTEQMeterSize, meters.data(), 0);
        t.TEQ_SetLabel_8000(2, 0, 1, kTEQLabelSize, label.data(), 0);
    }));

    emu.ClearRecords();
    Wnd(0, 1)->OnFullScreen();
    ASSERT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_EQ(wnd->m_MeterInfo[0], 0xC0);
    EXPECT_EQ(wnd->m_MeterInfo[kTEQMeterSize], 0x80);
    // The remembered bit 4 stays set after showing: 0x80 became 0x10 and now 0x90, so the label
    // does not return to its exact starting value.
    EXPECT_EQ(wnd->m_LabelInfo[0], 0x90) << "bit 7 back from bit 4";
    // The buffers are filled again because the flags have changed since entering; the expected
    // frames must carry the shown state.
    meters.assign(wnd->m_MeterInfo.begin(), wnd->m_MeterInfo.begin() + 2 * kTEQMeterSize);
    label.assign(wnd->m_LabelInfo.begin(), wnd->m_LabelInfo.end());
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.TEQ_SetMeter_8000(2, 0, 2, kTEQMeterSize, meters.data(), 0);
        t.TEQ_SetLabel_8000(2, 0, 1, kTEQLabelSize, label.data(), 0);
    }));
    G_pTEQMeterWnd[kLink][2][0][0].reset();
}

// Firmware from 0x20080101 shows its own overlays: nothing is switched or sent.
TEST_F(GroupFullScreen, LaterTEQFirmwareKeepsItsOverlays) {
    Member(0, 15);
    // Exactly the boundary value, so the check also shows that the first of the later versions
    // already counts as later.
    tmodule& teq = Member(2, 19, 0, -1, 0x20080101);
    teq.B_TEQInNSid[0] = 0;
    GroupView();
    auto* wnd = new CountingMeter;
    G_pTEQMeterWnd[kLink][2][0][0].reset(wnd);
    wnd->m_PresetHeader[10] = 1;
    wnd->m_PresetHeader[14] = 1;
    wnd->m_MeterInfo[0] = 0xC0;
    wnd->m_LabelInfo[0] = 0x80;
    emu.ClearRecords();
    Wnd(0, 1)->OnFullScreen();
    EXPECT_EQ(wnd->m_MeterInfo[0], 0xC0);
    EXPECT_EQ(wnd->m_LabelInfo[0], 0x80);
    // The flags were left alone, so a block sent by mistake would carry these bytes, and that is
    // the block counted here.
    std::vector<BYTE> meters(wnd->m_MeterInfo.begin(), wnd->m_MeterInfo.begin() + kTEQMeterSize);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.TEQ_SetMeter_8000(2, 0, 1, kTEQMeterSize, meters.data(), 0); }), 0);
    G_pTEQMeterWnd[kLink][2][0][0].reset();
}

// A serial link reads a file past the 10240-byte buffer (a TCP read stops short of it): such a file
// reads as missing, all zeros; one of exactly 10240 bytes is taken whole.
TEST_F(GroupFullScreen, ModuleFilesPastTheBufferReadAsMissing) {
    constexpr int kSerialLink = 2, kCom = 7;
    Member(0, 17);
    ASSERT_TRUE(PlugSerialLine(emu, kCom));
    CZOL_Net& serial = G_ZOLNet[kSerialLink];
    // Remembered so that the link can be given its earlier mode back once the line is closed; the
    // link table is global and outlives this test.
    const BYTE mode = serial.m_LinkMode;
    ASSERT_TRUE(OpenSerialLine(serial, kCom, 115200));
    // Member filled in the family and firmware for the fixture's own link. The serial link has
    // entries of its own, which are set here for the same module.
    serial.m_Style[0] = 17;
    serial.m_BIOSver[0] = 0x20120101;
    std::vector<uint8_t> fits(10240, 0);
    // The file begins with its length, high byte first: 0x28 followed by 0x00 is 0x2800, or 10240,
    // the full size of the buffer.
    fits[0] = 0x28;
    for (int k = 0; k < 8; ++k)
        fits[11 + k] = static_cast<uint8_t>(k + 1);
    store.SetFile(0, "Latest", fits);
    EXPECT_EQ(ReadFullScreenFile(kSerialLink, 0, 0, "Latest"), std::vector<BYTE>(fits.begin(), fits.end()));
    // One byte too many. The expected result is 10240 zeros and not the first 10240 sevens, so an
    // oversized file is discarded as a whole and not cut short.
    store.SetFile(0, "Latest", std::vector<uint8_t>(10241, 7));
    EXPECT_EQ(ReadFullScreenFile(kSerialLink, 0, 0, "Latest"), std::vector<BYTE>(10240, 0));
    serial.m_hComm.Close();
    serial.m_bComOpen = 0;
    serial.m_LinkMode = mode;
    unsetenv("QUILLON_COM7");
}

TEST_F(GroupFullScreen, LayoutFlagOfTheGroupStopsTheToggle) {
    tmodule& a = Member(0, 15);
    Member(1, 15);
    GroupView();
    G_GroupLayoutFlags[kGroup] = 1;
    emu.ClearRecords();
    // Prepares the PanelRefreshed check below: the refresh it finds must come from this toggle,
    // although the toggle itself is refused.
    controlwnd_test::ControlWndTest::StalePanel();
    Wnd(0, 0)->ToggleFullScreen(0);
    EXPECT_EQ(a.B_FullScreen[0], 0);
    EXPECT_EQ(a.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_TRUE(Settled(emu).empty());
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(Wnd(0, 0)->m_IsSizeTracking, 1) << "given back on the early way out";
}

TEST_F(GroupFullScreen, MemberListsAreBoundedToTheNameTable) {
    // Gives IDs 0 to 14 with sub-ID 0, then IDs 0 to 4 with sub-ID 1, so that all twenty pairs
    // differ.
    for (int k = 0; k < 20; ++k) {
        G_GroupMember[kGroup][k].id = static_cast<BYTE>(k % 15);
        G_GroupMember[kGroup][k].sid = static_cast<BYTE>(k / 15);
    }
    G_GroupHeader.memberCount[kGroup] = 20;
    G_GroupHeader.groupCount = 70;
    G_GroupHeader.memberCount[66] = 3;
    G_GroupNameLen[1] = 0x80; // bit 7 set, no members: counts as 0 and stays
    // A filler that none of the expected entries equals. Entry 0 must become 0x00 for ID 0 and
    // sub-ID 0, which could not be told from an untouched buffer of zeros.
    std::memset(G_GroupName[kGroup], 0x55, kGroupNameSize);
    RefreshGroupMemberLists();
    // 20 members: the count is kept, 15 entries written, (sub-ID << 4) | ID; group 66 has no entry.
    EXPECT_EQ(G_GroupNameLen[kGroup], 20);
    EXPECT_EQ(static_cast<BYTE>(G_GroupName[kGroup][0]), 0x00);
    EXPECT_EQ(static_cast<BYTE>(G_GroupName[kGroup][14]), 14);
    G_GroupMember[kGroup][14].sid = 1;
    // Now the count equals the number of entries that fit, and the last one must still be written:
    // sub-ID 1 and ID 14 give (1 << 4) | 14, which is 0x1E.
    G_GroupHeader.memberCount[kGroup] = 15;
    RefreshGroupMemberLists();
    EXPECT_EQ(static_cast<BYTE>(G_GroupName[kGroup][14]), 0x1E);
    EXPECT_EQ(G_GroupNameLen[1], 0x80);
}

TEST_F(GroupFullScreen, RecreatedWindowBringsCanvasAndModuleBack) {
    tmodule& m = Module(13, 0x20120101);
    Window();
    m.B_VideoStandard[0] = 1;
    // ExpectSameFrames compares complete frames, so the twin link needs the values the real link
    // has kept, or its frames for hidden windows would differ.
    PrimeTwin();
    emu.ClearRecords();
    const size_t before = Sleeps().size();
    // The image to fill the output is the last argument, 2, and not that of the window the call is
    // made on, 3. The record checked below must therefore name image 2.
    Wnd(0, 3)->ToggleOutputFullScreen(kLink, 0, 2);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(CoversCanvas(Wnd(0, i))) << i;
    // The first pause of this toggle. Using at() makes the test fail with an exception if the
    // toggle did not sleep at all.
    EXPECT_EQ(Sleeps().at(before), 200u);
    ExpectSameFrames([&](CZOL_Net& t) {
        for (int i = 0; i < 4; ++i)
            t.ZOL_HideVideo(0, i, 1, 0);
        t.Tessel_Set_FullScreen(0, 2, 0);
        for (int i = 0; i < 4; ++i) {
            const timage& im = m.B_Image[0][i];
            t.Tessel_Set_VideoAdj(0, i, im.I_DisplayValue, 1, im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1],
                                  im.I_Adjust[6], 1, 1080, 0);
        }
    });
    // Out again under m_NoDeviceIO: records and canvas change, nothing is sent.
    emu.ClearRecords();
    twinEmu.ClearRecords();
    // Held for this one call and cleared straight after, since the flag belongs to the shared
    // control window and would silence later commands too.
    G_pControlWnd->m_NoDeviceIO = 1;
    Wnd(0, 3)->ToggleOutputFullScreen(kLink, 0, 2);
    G_pControlWnd->m_NoDeviceIO = 0;
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_NE(Wnd(0, 2)->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_TRUE(Settled(emu).empty());
}

TEST_F(GroupFullScreen, PresetStateAppliedWithTheStoredRectangle) {
    tmodule& m = Module(15, 0x20120101);
    Window();
    timage& im = m.B_Image[0][1];
    // Half the output width, so the stored rectangle cannot be confused with the whole output.
    im.I_CropGoalLeftRate = 0.25;
    im.I_CropGoalRightRate = 0.75;
    PrimeTwin();
    emu.ClearRecords();
    G_pControlWnd->m_IsApplyingPreset = 1;
    Wnd(0, 1)->ApplyFullScreenState(1);
    G_pControlWnd->m_IsApplyingPreset = 0;
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(im.I_IsFullScreen, 1);
    EXPECT_TRUE(CoversCanvas(Wnd(0, 1)));
    // Unlike the re-created window above, the images are hidden with 0 instead of 1 and just image
    // 1 gets its adjustment. Its height comes from the stored rectangle and not from the full 1080
    // lines.
    ExpectSameFrames([&](CZOL_Net& t) {
        for (int i = 0; i < 4; ++i)
            t.ZOL_HideVideo(0, i, 0, 0);
        t.Tessel_Set_FullScreen(0, 1, 0);
        RECT d{};
        ModuleRateToRect(kLink, 0, 0.25, im.I_CropGoalTopRate, 0.75, im.I_CropGoalBottomRate, 1920, 1080, &d);
        t.Tessel_Set_VideoAdj(0, 1, im.I_DisplayValue, 0, im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1],
                              im.I_Adjust[6], 1, d.bottom - d.top, 0);
    });
    EXPECT_EQ(G_pControlWnd->m_pOption->m_PanelBusy, 0);
}

TEST_F(GroupFullScreen, FourWindowEntryWhileApplyingAPresetKeepsItsSavedRectangle) {
    tmodule& m = Module(8, 0x20120101);
    Window();
    timage& im = m.B_Image[0][0];
    const double preset[4] = {0.1, 0.2, 0.3, 0.4};
    // Stands for a place that the preset has already stored. Entering must not replace it with the
    // image's present rectangle, or leaving would bring the image back to the wrong place.
    std::copy(preset, preset + 4, im.I_SavedRate);
    G_pControlWnd->m_IsApplyingPreset = 1;
    Wnd(0, 0)->OnFullScreen();
    G_pControlWnd->m_IsApplyingPreset = 0;
    EXPECT_DOUBLE_EQ(im.I_SavedRate[0], 0.1);
    EXPECT_DOUBLE_EQ(im.I_SavedRate[3], 0.4);
    EXPECT_TRUE(CoversCanvas(Wnd(0, 0)));
    // A second image enters while image 0 is still full screen; on this four-window module both
    // can be so at once.
    Wnd(0, 2)->OnFullScreen();
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 2);
    EXPECT_EQ(m.B_WndSeries_Slave2[0], 3);
    EXPECT_EQ(m.B_SlaveSeries[0], 0);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    Wnd(0, 0)->OnFullScreen();
    EXPECT_EQ(m.B_FullScreen[0], 1) << "image 2 still fills the output";
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    // Leaving copies the saved rates back: the first, 0.1, is the left edge and the last, 0.4, the
    // bottom edge.
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.4);
    EXPECT_NE(Wnd(0, 0)->GetStyle() & WS_THICKFRAME, 0u);
    const std::vector<DWORD> s = Sleeps();
    // Images 0 and 2 each entered once, which makes two; leaving adds no 100 ms pause.
    EXPECT_EQ(std::count(s.begin(), s.end(), 100u), 2) << "100 ms after each entry";
}

// Product mode 1: the module keeps the image behind; the layer list follows on the canvas.
TEST_F(GroupFullScreen, ToBackInProductMode1RotatesTheLayerList) {
    G_ProductMode = 1;
    tmodule& m = Member(0, 17, 0, -1, 0x20111025);
    Member(1, 17, 0, -1, 0x20111025);
    GroupView();
    const BYTE start[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::copy(start, start + 8, m.B_LayerOrder);
    // Set directly, so that the command finds a group already in full screen. With 0 here it would
    // act as a plain full-screen command.
    G_GroupFullScreen[kGroup] = 1;
    emu.ClearRecords();
    Wnd(0, 0)->OnFullScreenToBack();
    // The image sent behind goes to the end: 0, 1, 2, 3 becomes 2, 3, 1, 0, so the first pair
    // moves behind the second and is turned round. The second command below restores the first
    // order.
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 4), (std::vector<BYTE>{2, 3, 1, 0}));
    EXPECT_EQ(G_GroupLayoutFullScreen[kGroup], 1);
    EXPECT_EQ(m.B_Image[0][0].I_ToBack, 1);
    EXPECT_FALSE(Wnd(0, 1)->IsWindowVisible()) << "the old second entry hidden";
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        unsigned char on = 1;
        t.RUV_ANY(0, 36, &on, 0);
    }));
    emu.ClearRecords();
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 4), (std::vector<BYTE>{0, 1, 2, 3}));
    EXPECT_EQ(G_GroupLayoutFullScreen[kGroup], 0);
    EXPECT_EQ(m.B_Image[0][0].I_ToBack, 0);
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        unsigned char off = 0;
        t.RUV_ANY(0, 36, &off, 0);
    }));
    G_ProductMode = 0;
}

TEST_F(GroupFullScreen, ToBackBeforeTheFirmwareDateDoesNothing) {
    G_ProductMode = 1;
    // One below the lowest firmware value that the other tests use for this command, with the
    // group in full screen and the mode set, so that the firmware is what stops it.
    tmodule& m = Member(0, 17, 0, -1, 0x20111024);
    GroupView();
    G_GroupFullScreen[kGroup] = 1;
    emu.ClearRecords();
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(m.B_FullScreenToBack[0], 0);
    EXPECT_TRUE(Settled(emu).empty());
    G_ProductMode = 0;
}

TEST_F(GroupFullScreen, ToBackInProductMode2ReadsTheLayerListFromLatest) {
    G_ProductMode = 2;
    tmodule& m = Member(0, 17, 0, -1, 0x20111025);
    GroupView();
    G_GroupFullScreen[kGroup] = 1;
    // Neither list expected below contains a 5, so each one proves that the whole record was
    // overwritten.
    std::fill(std::begin(m.B_LayerOrder), std::end(m.B_LayerOrder), 5);
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 8), std::vector<BYTE>(8, 0))
        << "no Latest on the module: zeros";
    std::vector<uint8_t> latest(40, 0);
    // The big-endian length in the first two bytes: 0x00 and 40 for a file of 40 bytes. The layer
    // list follows at bytes 11 to 18, here 7 down to 0.
    latest[1] = 40;
    for (int k = 0; k < 8; ++k)
        latest[11 + k] = static_cast<uint8_t>(7 - k);
    store.SetFile(0, "Latest", latest);
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 8),
              (std::vector<BYTE>{7, 6, 5, 4, 3, 2, 1, 0}));
    G_ProductMode = 0;
}

// Product mode 0: the program keeps the image behind the group with the overlay modes.
TEST_F(GroupFullScreen, ToBackInProductMode0DrivesTheOverlayModes) {
    tmodule& a = Member(0, 17, 3, 3);
    tmodule& b = Member(1, 17, 3, 3);
    // Two different modes, so that leaving must bring back each member's own. In between they are
    // 2 and 1 with bit 7 gone, and the old values cannot be worked out from those.
    a.B_OutputState[0] = 0x80;
    b.B_OutputState[0] = 0x81;
    a.B_WindowLayout[0] = 2; // images in pairs: image 1 is the partner of image 0
    a.I_ModuleOSDOn = 1;
    GroupView();
    emu.ClearRecords();
    const size_t before = Sleeps().size();
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(a.B_OutputState[0], 2);
    EXPECT_EQ(b.B_OutputState[0], 1);
    EXPECT_EQ(a.B_Image[0][0].I_ToBack, 1);
    EXPECT_EQ(G_GroupLayoutFullScreen[kGroup], 1);
    EXPECT_EQ(G_GroupFullScreen[kGroup], 1);
    EXPECT_EQ(a.B_Image[0][1].I_IsOpen, 0) << "the partner closed for the full screen";
    // The closed partner is shrunk to almost nothing: its right edge lies 2 pixels in and its
    // bottom edge 1 line down on a 1920 by 1080 output.
    EXPECT_DOUBLE_EQ(a.B_Image[0][1].I_CropGoalRightRate, 2.0 / 1920);
    EXPECT_DOUBLE_EQ(a.B_Image[0][1].I_CropGoalBottomRate, 1.0 / 1080);
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        t.ZOL_HideVideo(0, 1, 0, 0);
        t.RUV_CloseAllOSD(0, 0, 0);
        t.Overlay(0, 2);
        t.Overlay(1, 1);
        t.RUV_CloseAllOSD(1, 0, 0);
    }));
    const auto written = store.File(0, "Latest");
    ASSERT_TRUE(written.has_value());
    ASSERT_GE(written->size(), 2u);
    // The size check above makes both reads valid. The high byte is shifted first and then joined
    // with the low one, as with 0x01 and 0x04 for 260 bytes.
    EXPECT_EQ(static_cast<size_t>((*written)[0] << 8 | (*written)[1]), written->size())
        << "the file begins with its big-endian length";

    emu.ClearRecords();
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(a.B_OutputState[0], 0x80);
    EXPECT_EQ(b.B_OutputState[0], 0x81);
    EXPECT_EQ(a.B_Image[0][0].I_ToBack, 0);
    EXPECT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_EQ(a.B_Image[0][1].I_IsOpen, 1) << "the partner given back";
    EXPECT_EQ(a.I_ModuleOSDOn, 1);
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        t.Overlay(0, 0x80);
        t.RUV_CloseAllOSD(0, 1, 0);
        t.Overlay(1, 0x81);
    }));
    // The family-17 wait: its module answered at the first probe, no pause.
    const std::vector<DWORD> all = Sleeps();
    std::vector<DWORD> sleeps(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500u), 0);
}

// Behind the group, another family-17 member's open image is placed again when its label no longer
// fits above the smallest height it keeps; an image without a label stays where it was.
TEST_F(GroupFullScreen, ToBackReplacesMemberImagesWhoseLabelNoLongerFits) {
    Member(0, 17, 3, 3);
    tmodule& b = Member(1, 17, 3, 3);
    // Two images alike except for the label flag, so that any difference in how they end up comes
    // from the label.
    for (int i : {2, 3}) {
        timage& im = b.B_Image[0][i];
        im.I_IsOpen = 1;
        im.I_Flags = i == 2 ? 1 : 0;
        im.I_LabelSize = 2; // 55 output lines
        im.I_Border = 0x80;
        im.I_InputSize = {2000, 2000, 0, 80, 1.0};
        im.I_CropGoalLeftRate = 0.5;
        im.I_CropGoalRightRate = 0.7;
        im.I_CropGoalTopRate = 0.1;
        im.I_CropGoalBottomRate = 0.3;
    }
    GroupView();
    const int ch = Wnd(1, 2)->CanvasExtent().cy;
    // The label's 55 output lines scaled to the canvas. On a canvas 432 high the label takes 22,
    // and an image of 0.2 takes 86, which leaves 64, less than the smallest height of 80. The
    // image then has to grow to 80 + 22 = 102.
    const long label = std::lround(55.0 * ch / 1080);
    ASSERT_LT(std::lround(0.2 * ch) - label, 80) << "the fixture's label does not fit";
    Wnd(0, 0)->OnFullScreenToBack();
    ASSERT_EQ(G_GroupFullScreen[kGroup], 1);
    const timage& fitted = b.B_Image[0][2];
    EXPECT_NEAR((fitted.I_CropGoalBottomRate - fitted.I_CropGoalTopRate) * ch, 80 + label, 1.5)
        << "grown to the smallest height and the label";
    EXPECT_DOUBLE_EQ(b.B_Image[0][3].I_CropGoalBottomRate, 0.3);
}

// The module layout window and the canvas around a group full screen: the layout window is locked
// while the output fills the canvas, and leaving marks every member in it and lays the output out
// again on the control window.
TEST_F(GroupFullScreen, LayoutWindowLockAndMarksAndTheRelayoutOnLeaving) {
    Member(0, 13);
    Member(1, 13);
    Aspect169(kLink, 0); // an output the re-layout can fit
    GroupView();
    ASSERT_NE(G_pControlWnd->m_pModuleLayoutWnd, nullptr);
    const W_ModuleLayoutWnd& layout = *G_pControlWnd->m_pModuleLayoutWnd;
    Wnd(0, 1)->OnFullScreen();
    ASSERT_EQ(G_GroupFullScreen[kGroup], 1);
    EXPECT_EQ(layout.m_IsFullScreenLock, 1);
    // Taken between entering and leaving, like the cell stamps below, so that what RelaidOut and
    // Redrawn report is the work of the leaving toggle alone.
    MarkWindowRects();
    LayoutCellStamps stamps(*G_pControlWnd->m_pModuleLayoutWnd);
    Wnd(0, 1)->OnFullScreen();
    EXPECT_EQ(layout.m_IsFullScreenLock, 0);
    const std::vector<int> marked = stamps.Redrawn();
    for (const int member : {0, 1})
        EXPECT_NE(std::find(marked.begin(), marked.end(), member), marked.end()) << member;
    EXPECT_TRUE(RelaidOut(kLink, 0, 0)) << "the output laid out again";
}

// Clock windows of family-15 members in a group full screen: bits 0 and 1 of the clock flags keep a
// clock shown over the full-screen image; bit 0 alone hides it until the group leaves full screen.
TEST_F(GroupFullScreen, ClockWindowsFollowTheirFlags) {
    tmodule& stays = Member(0, 15);
    tmodule& hides = Member(1, 15);
    Member(2, 13);
    stays.B_Clock[0].ClockFlags = 3;
    hides.B_Clock[0].ClockFlags = 1;
    GroupView();
    W_ClockWnd* kept = G_pClockWnd[kLink][0][0];
    W_ClockWnd* hidden = G_pClockWnd[kLink][1][0];
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(hidden, nullptr);
    kept->MoveWindow(40, 300, 160, 90); // boxes of their own on the canvas
    hidden->MoveWindow(240, 300, 160, 90);
    // Entered from the family-13 member, so both clocks belong to other members than the one whose
    // image fills the canvas.
    Wnd(2, 0)->OnFullScreen();
    ASSERT_EQ(G_GroupFullScreen[kGroup], 1);
    EXPECT_TRUE(kept->IsWindowVisible());
    EXPECT_FALSE(hidden->IsWindowVisible());
    const std::vector<CWnd*> order = guikit::ZOrder(G_pControlWnd);
    // The position in the stacking order, where a smaller number is nearer the front. A window
    // that is not in the list gets the list's size, so a missing clock fails the comparison.
    const auto at = [&](CWnd* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(at(kept), at(Wnd(2, 0))) << "the clock over the full-screen image";
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "full_screen_group_clock");
    Wnd(2, 0)->OnFullScreen();
    EXPECT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_TRUE(kept->IsWindowVisible());
    EXPECT_TRUE(hidden->IsWindowVisible()) << "bit 0: shown again";
}

// Leaving a single-view full screen lays the output out again on the control window and gives a
// family-15 module its shown clock back.
TEST_F(GroupFullScreen, SingleViewLeaveLaysTheOutputOutAgainWithItsClock) {
    tmodule& m = Module(15, 0x20120101);
    m.B_Clock[0].ClockFlags = 1;
    Aspect169(kLink, 0);
    Window();
    // This local hides the fixture's test clock of the same name for the rest of the test.
    W_ClockWnd* clock = G_pClockWnd[kLink][0][0];
    ASSERT_NE(clock, nullptr);
    Wnd(0, 1)->ToggleFullScreen(0);
    ASSERT_EQ(m.B_FullScreen[0], 1);
    EXPECT_FALSE(clock->IsWindowVisible()) << "bit 1 clear: hidden while the output is full screen";
    MarkWindowRects();
    Wnd(0, 1)->ToggleFullScreen(0);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_TRUE(clock->IsWindowVisible());
}

// Product mode 1 with the group not in full screen: "Full Screen (To Back)" acts as "Full Screen",
// and the output is laid out again.
TEST_F(GroupFullScreen, ToBackOutsideAGroupFullScreenActsAsFullScreen) {
    G_ProductMode = 1;
    tmodule& m = Member(0, 17, 0, -1, 0x20111025);
    Aspect169(kLink, 0);
    GroupView();
    // Marked before the command, because here the re-layout comes with entering full screen and
    // not with leaving it.
    MarkWindowRects();
    Wnd(0, 0)->OnFullScreenToBack();
    EXPECT_EQ(G_GroupFullScreen[kGroup], 1);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 0);
    EXPECT_TRUE(CoversCanvas(Wnd(0, 0)));
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    G_ProductMode = 0;
}

// That re-layout sends again the placement of every aspect-locked image beside the full-screen one,
// after the module's full-screen command; the full-screen image and a free image are not sent.
TEST_F(GroupFullScreen, ToBackOutsideAGroupFullScreenSendsTheAspectLockedPlacements) {
    G_ProductMode = 1;
    tmodule& m = Member(0, 17, 0, -1, 0x20111025);
    Aspect169(kLink, 0);
    const BYTE layers[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::copy(layers, layers + 8, m.B_LayerOrder);
    // Images 0, 1 and 2 are locked to 4:3 and image 3 stays free. Image 0 becomes the full-screen
    // one, so 1 and 2 are the ones left to be placed again.
    for (int i : {0, 1, 2}) {
        m.B_Image[0][i].I_AspectMode = 0x80;
        m.B_Image[0][i].I_AspectX = 4;
        m.B_Image[0][i].I_AspectY = 3;
    }
    GroupView();
    guikit::ProcessEvents(20);
    emu.ClearRecords();
    Wnd(0, 0)->OnFullScreenToBack();
    guikit::ProcessEvents(20);
    G_ProductMode = 0;
    // Called for the waiting alone. The loop reads emu.Frames() instead, because it needs the
    // group, module ID and validity of each frame besides its data.
    Settled(emu);
    std::vector<int> placed;
    bool fullScreenSent = false, placedBefore = false;
    for (const zolemu::ReceivedFrame& f : emu.Frames()) {
        if (!f.valid || f.id != 0 || f.data.size() < 2) continue;
        if (f.group == ctrl_zol::kGroupShortVideo && f.data[0] == 0x84 && f.data[1] == 0)
            fullScreenSent = true;
        if (f.group == ctrl_zol::kGroupWindowPosition && f.data.size() >= 9 && f.data[0] < 8) {
            placed.push_back(f.data[0]);
            // Stays true once a placement has come ahead of the full-screen command, so a later
            // frame cannot cover up the wrong order.
            placedBefore = placedBefore || !fullScreenSent;
        }
    }
    EXPECT_TRUE(fullScreenSent);
    EXPECT_FALSE(placedBefore);
    // Comparing the whole list rules out images 0 and 3, a placement sent twice, and any other
    // order.
    EXPECT_EQ(placed, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace imagewnd_test::group_full_screen_tests
