// The link events of the panel and the watchdog against an emulated board on loopback: the data link
// dropped, the watchdog armed, the ping and reconnect with their traces and the group reset after it;
// the reconnect count with its 60 s span; ten failures; the master's board class, wParam 3, the manual
// reconnect; the link that posted and the board that answered.
#include <cstdio>

#include "common/twin_link.h"
#include "ctrl_zol/link_event_tag.h"
#include "ctrl_zol/private_messages.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_file_io.h"
#include "params/connection_lost.h"
#include "platform/clock.h"
#include "platform/console_hooks.h"
#include "selection_fixture.h"
#include "startup/detection_state.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace optionpanel_test::link_watchdog_tests {
namespace {

constexpr UINT_PTR kWatchdogTimer = 3773;

// The preset loads of the group reset's Module Reset, recorded instead of run.
class NoLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string&, int) override {}
};

class LinkWatchdog : public SelectionTest, public TwinLinks {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
        Add(0, 17);
        G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = 17;
        G_MasterID[kLink] = 0;
        G_ZOLNet[kLink].m_BoardClass[0] = 2;
        model.SetBoard(0, 17); // the identification a reconnect reads
        store.SetStyle(0, 17);
        zolemu::ModuleSetup s;
        s.style = 17;
        model.SetModule(0, s);
        twinModel.SetModule(0, s);
        G_LinkAddressText[kLink] = emu.Address();
        unsigned a[4] = {};
        std::sscanf(emu.Address().c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]);
        G_LinkIP[kLink] = (a[0] << 24) | (a[1] << 16) | (a[2] << 8) | a[3];
        Make();
        G_pPresetFileHost = &loads;
        emu.ClearRecords();
        // Each notice is read (caption and text) and closed with OK.
        CDialog::SetModalObserver([this](CDialog& d) {
            if (!dynamic_cast<D_ConnectionLost*>(&d)) return;
            notices.push_back(d.GetWindowText() + ": " + d.GetDlgItemText(1320) +
                              (d.GetParent() ? " (with a parent)" : ""));
            if (notices.size() == 1) guikit::SaveScreenshot(&d, "connection_lost_notice");
            guikit::Click(&d, IDOK);
        });
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        G_pPresetFileHost = nullptr;
        ctrl_zol::SetLinkEventTag(G_ZOLNet[kLink], 0);
        G_ZOLNet[kLink].m_BoardClass[0] = 0;
        G_MasterID[kLink] = 0;
        CloseTwinLinks(G_ZOLNet[kLink]);
        SelectionTest::TearDown();
    }
    void LinkEvent(WPARAM w, LPARAM l = kLink) { Panel().SendMessage(ctrl_zol::kMsgLinkEvent, w, l); }
    void Pass() { Panel().SendMessage(WM_TIMER, kWatchdogTimer, 0); }
    // Group resets so far: Module Reset of the current type-17 module (no System.agi groups) sends its
    // output setting once per found module.
    int Resets() {
        BYTE timing = G_Module[kLink][0].B_OutputTiming[0];
        const auto one = FramesOf([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); });
        const auto got = Settled(emu);
        return one.empty() ? -1 : static_cast<int>(std::count(got.begin(), got.end(), one.front()));
    }
    const std::vector<std::string>& Notices() const { return notices; }
    // Drops the data link and tells the panel so, as the link's thread does (with its tag).
    void ArmByDrop() {
        emu.DropDataLink(false);
        guikit::ProcessEvents(50);
        LinkEvent(2, ctrl_zol::LinkEventTag(G_ZOLNet[kLink]));
    }
    // Drops the data link and reconnects it through the watchdog.
    void LoseAndReconnect() {
        ArmByDrop();
        ASSERT_EQ(Panel().m_Watchdog[kLink].armed, 1);
        Pass();
        ASSERT_EQ(Panel().m_Watchdog[kLink].armed, 0) << "back after one pass";
    }

    zolemu::ModuleModel model{emu}, twinModel{twinEmu};
    zolemu::FlashStore store{emu, model}; // the reset's "Latest" saves are answered
    NoLoads loads;
    std::vector<std::string> notices; // "caption: text" of each notice shown
};

constexpr const char* kIPLost = "WARNING: IP connection terminated, please try again.";
// The notice of a link at `address`: the text, then the address on its own line.
std::string IPLostAt(const std::string& address) {
    return std::string(kIPLost) + "\n" + address;
}

TEST_F(LinkWatchdog, ADroppedDataLinkIsPingedReconnectedAndItsGroupReset) {
    ASSERT_TRUE(model.ListenForRelease());
    Traces traces;
    ArmByDrop();
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 1);
    EXPECT_EQ(Panel().m_Watchdog[kLink].failures, 0);
    Pass();
    ASSERT_TRUE(model.WaitReleaseDatagrams(1, 30000)) << "the reconnect's release datagram";
    EXPECT_TRUE(G_ZOLNet[kLink].IsOnline());
    EXPECT_EQ(Resets(), 1);
    const std::string at = emu.Address() + " ";
    ASSERT_EQ(traces.Starting("Ping IP - ").size(), 1u);
    EXPECT_EQ(traces.Starting("Ping IP - ")[0].rfind("Ping IP - " + at, 0), 0u);
    ASSERT_EQ(traces.Starting("ReConnect IP - ").size(), 1u);
    EXPECT_TRUE(Notices().empty());
}

// The events the link's own thread posts: a data link the board closed (wParam 4) arms the watchdog as
// a reset one (wParam 2) does, and both come back through the same reconnect.
TEST_F(LinkWatchdog, AClosedAndAResetDataLinkAreReconnectedAlike) {
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    ctrl_zol::SetLinkEventTag(G_ZOLNet[kLink], kLink);
    G_ZOLNet[kLink].SetOption_m_hWnd(Panel().GetSafeHwnd());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000)); // the board's latest connection
    ASSERT_EQ(G_ZOLNet[kLink].Check_Return(6, 255, 3000), 1); // and its identification taken
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        emu.ClearRecords();
        emu.DropDataLink(reset);
        // The link's thread sees the end and posts the event; a bound only for a hang.
        ASSERT_TRUE(guikit::WaitFor([&] { return Panel().m_Watchdog[kLink].armed == 1; }, 60000));
        EXPECT_FALSE(G_ZOLNet[kLink].m_DataSocket.IsOpen()) << "our end closed at once";
        Pass();
        EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0);
        EXPECT_TRUE(G_ZOLNet[kLink].IsOnline());
        EXPECT_EQ(Resets(), 1);
    }
    EXPECT_TRUE(Notices().empty());
    G_ZOLNet[kLink].SetOption_m_hWnd(nullptr);
    ctrl_zol::SetHostHooks({});
    guikit::ProcessEvents(20);
}

// A board without a watchdog connection: the data link the emulator drops is told in the notice, which
// runs without a parent.
TEST_F(LinkWatchdog, ADroppedLinkOfABoardWithoutWatchdogShowsTheNotice) {
    G_ZOLNet[kLink].m_BoardClass[0] = 1;
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    ctrl_zol::SetLinkEventTag(G_ZOLNet[kLink], kLink);
    G_ZOLNet[kLink].SetOption_m_hWnd(Panel().GetSafeHwnd());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
    ASSERT_EQ(G_ZOLNet[kLink].Check_Return(6, 255, 3000), 1);
    emu.DropDataLink(false);
    EXPECT_TRUE(guikit::WaitFor([&] { return !Notices().empty(); }, 30000));
    EXPECT_EQ(Notices(), std::vector<std::string>{IPLostAt(emu.Address())});
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0);
    G_ZOLNet[kLink].SetOption_m_hWnd(nullptr);
    ctrl_zol::SetHostHooks({});
    guikit::ProcessEvents(20);
}

TEST_F(LinkWatchdog, FourReconnectsTenSecondsApartResetThreeTimesAndA61SecondGapAgain) {
    FakeClock fake;
    std::vector<int> resets;
    for (int n = 0; n < 4; ++n) {
        emu.ClearRecords();
        LoseAndReconnect();
        resets.push_back(Resets());
        fake.Advance(10000);
    }
    EXPECT_EQ(resets, (std::vector<int>{1, 1, 1, 0}));
    fake.Advance(51000); // 61 s after the fourth
    emu.ClearRecords();
    LoseAndReconnect();
    EXPECT_EQ(Resets(), 1);
}

TEST_F(LinkWatchdog, TenFailedPassesGiveUpWithTheNotice) {
    Traces traces;
    G_LinkAddressText[kLink] = "127.250.250.250"; // nothing listens there
    LinkEvent(2);
    for (int n = 0; n < 9; ++n) {
        Pass();
        EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 1) << n;
    }
    EXPECT_TRUE(Notices().empty());
    Pass();
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{IPLostAt("127.250.250.250")});
    EXPECT_EQ(traces.Starting("ReConnect Error IP - 127.250.250.250 ").size(), 1u);
    EXPECT_EQ(traces.Starting("Ping IP - ").size(), 10u);
}

TEST_F(LinkWatchdog, TheOtherEventsShowTheNoticeOrNothing) {
    G_ZOLNet[kLink].m_BoardClass[0] = 1;
    LinkEvent(2);
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0) << "a board without a watchdog connection";
    LinkEvent(1);
    G_V.G_nID = 0;
    LinkEvent(3);
    LinkEvent(0);
    EXPECT_EQ(Notices(), (std::vector<std::string>{IPLostAt(emu.Address()), IPLostAt(emu.Address()),
                                                   "WARNING: Can not Connect to COM 1 ID 1"}));
}

TEST_F(LinkWatchdog, AManualReconnectEndsTheWatchdog) {
    LinkEvent(2);
    G_pControlWnd->m_bReconnecting = 1;
    Pass();
    G_pControlWnd->m_bReconnecting = 0;
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0);
    EXPECT_EQ(Resets(), 0);
}

TEST_F(LinkWatchdog, AnotherBoardOnTheAddressIsNotReset) {
    model.SetBoard(3, 18); // another module answers the reconnect
    Traces traces;
    LoseAndReconnect();
    EXPECT_EQ(Resets(), 0);
    EXPECT_EQ(Notices(), std::vector<std::string>{IPLostAt(emu.Address())});
}

// Two lost links: each has its own ten passes, the one that gave up waits while the other goes on,
// and each notice names its link.
TEST_F(LinkWatchdog, TwoLostLinksEachHaveTheirOwnTenPassesAndNotice) {
    constexpr int kOther = kLink + 1;
    G_LinkAddressText[kLink] = "127.250.250.250"; // nothing listens at either
    G_LinkAddressText[kOther] = "127.250.250.251";
    G_MasterID[kOther] = 0;
    G_ZOLNet[kOther].m_BoardClass[0] = 2;
    LinkEvent(2, kLink);
    for (int n = 0; n < 3; ++n)
        Pass();
    LinkEvent(2, kOther);
    for (int n = 0; n < 7; ++n)
        Pass();
    EXPECT_EQ(Notices(), std::vector<std::string>{IPLostAt("127.250.250.250")});
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 0) << "given up: it waits for the operator";
    EXPECT_EQ(Panel().m_Watchdog[kOther].armed, 1);
    EXPECT_EQ(Panel().m_Watchdog[kOther].failures, 7);
    for (int n = 0; n < 3; ++n)
        Pass();
    EXPECT_EQ(Notices(),
              (std::vector<std::string>{IPLostAt("127.250.250.250"), IPLostAt("127.250.250.251")}));
    EXPECT_EQ(Panel().m_Watchdog[kOther].armed, 0);
    G_ZOLNet[kOther].m_BoardClass[0] = 0;
    G_LinkAddressText[kOther].clear();
}

// A notice asked while another is on the screen comes after it is answered: one modal box at a time.
TEST_F(LinkWatchdog, ANoticeAskedWhileOneIsOpenComesAfterIt) {
    constexpr int kOther = kLink + 1;
    G_LinkAddressText[kOther] = "127.250.250.251";
    int open = 0, most = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        if (!dynamic_cast<D_ConnectionLost*>(&d)) return;
        most = std::max(most, ++open);
        notices.push_back(d.GetDlgItemText(1320));
        if (notices.size() == 1) LinkEvent(1, kOther); // the other link's watchdog connection ends
        guikit::Click(&d, IDOK);
        --open;
    });
    LinkEvent(1, kLink);
    guikit::ProcessEvents(50);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(Notices(),
              (std::vector<std::string>{"IP connection terminated, please try again.\n" + emu.Address(),
                                        "IP connection terminated, please try again.\n127.250.250.251"}));
    G_LinkAddressText[kOther].clear();
}

// The link objects tell which link posted: the console tags them, and the events carry the tag.
TEST_F(LinkWatchdog, TheLinkEventCarriesTheLinkThatPosted) {
    ctrl_zol::SetLinkEventTag(G_ZOLNet[kLink], kLink); // as the control window tags its links
    EXPECT_EQ(ctrl_zol::LinkEventTag(twin), 0) << "an untagged client sees lParam 0";
    G_V.G_nCom = 2; // another link is current
    ArmByDrop();    // the event carries the lost link's tag
    EXPECT_EQ(Panel().m_Watchdog[kLink].armed, 1) << "armed for the link that was lost";
    EXPECT_EQ(Panel().m_Watchdog[2].armed, 0);
    G_V.G_nCom = kLink;
    Panel().KillTimer(kWatchdogTimer);
}

} // namespace
} // namespace optionpanel_test::link_watchdog_tests
