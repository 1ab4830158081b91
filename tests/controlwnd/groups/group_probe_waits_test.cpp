// The module waits of the group and module commands on a serial link whose member is switched off
// behind its live board: each state query waits the command's time-out in milliseconds, and the
// rounds of queries and pauses add up to what the command allows.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "common/probe_waits.h"
#include "common/serial_line.h"
#include "control_wnd_fixture.h"
#include "controlwnd/module_command_steps.h"
#include "moduledb/groups/group_table.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace controlwnd_test::group_probe_waits_tests {
namespace {

constexpr int kCom = 4;
constexpr UINT kGroupReset = 33105;
constexpr int k1280x1024 = 1;

class SilentMember : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        ASSERT_TRUE(PlugSerialLine(emu, kCom));
        ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
        net.m_ComPort = kCom;
        net.m_IsOnline = 1;
        G_CommMode = 0;
    }
    void TearDown() override {
        net.CloseCOM();
        net.m_IsOnline = 0;
        G_IsSystem_agi = 0;
        unsetenv(("QUILLON_COM" + std::to_string(kCom)).c_str());
        ControlWndTest::TearDown();
    }
    // Member k of group 0: a type-17 module whose state query goes unanswered.
    tmodule& Member(int k, int id, int subType) {
        tmodule& m = Add(id, 17, 4);
        net.m_Style[id] = 17;
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_GroupIndex[0] = 0;
        m.B_OutputMode[0] = k1280x1024;
        zolemu::ModuleSetup s;
        s.style = 17;
        s.boardState = static_cast<uint8_t>(subType);
        s.silentBoardState = true;
        model.SetModule(id, s);
        store.SetStyle(id, 17);
        tgroupmember& e = G_GroupMember[0][k];
        e.linkKind = 0;
        e.linkIndex = kLink - 1;
        e.group = 0;
        e.id = static_cast<BYTE>(id);
        e.sid = 0;
        e.type = 17;
        e.subType = static_cast<BYTE>(subType);
        G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
        G_GroupHeader.groupCount = 1;
        return m;
    }
    W_ControlWnd& MakeGroup(int master) {
        W_ControlWnd& w = Make();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        G_CurGroup.current = 0;
        G_MasterID[kLink] = master;
        return w;
    }

    CZOL_Net& net = G_ZOLNet[kLink];
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    guikit::DialogAnswers answers;
    FakeClock console;
};

// Group Reset of a current ZOL-8000 group: after the group reload the member is awaited in 80 rounds of a
// 1500 ms query and 500 ms; nothing else waits for it (its firmware needs no output-mode pass).
TEST_F(SilentMember, GroupResetWaitsItsRoundsOfFifteenHundredMilliseconds) {
    Member(0, 0, 3);
    W_ControlWnd& w = MakeGroup(0);
    ProbeWaits waits(net, console);
    w.SendMessage(WM_COMMAND, kGroupReset, 0);
    guikit::ProcessEvents();
    const ProbeRound round{1500, 500};
    const std::vector<ProbeRound> rounds = waits.Rounds();
    EXPECT_EQ(rounds.size(), 80u);
    EXPECT_EQ(std::count(rounds.begin(), rounds.end(), round), static_cast<long>(rounds.size()));
    EXPECT_EQ(waits.Unpaused(), 0);
    const int queries = 2 * static_cast<int>(rounds.size());
    EXPECT_EQ(QueriesReached([&] { return model.BoardStateQueries(0); }, queries), queries)
        << "each query asked again once";
}

// The named waits of the module commands, each with its probe count and time-out: the type-17 wait (20
// of 1500 ms), the type-18 pre-wait (20 of 1200 ms) and the two-hit wait of n probes (1200 ms with
// sub-type bit 6, else 50 ms, which the 10 ms polls of a read make 40).
TEST_F(SilentMember, EachNamedWaitQueriesForItsTimeOut) {
    struct Case {
        const char* name;
        int subType;
        std::function<bool()> wait;
        size_t rounds;
        long probedMs;
    };
    const Case cases[] = {
        {"type-17 wait", 3, [] { return Type17Wait(kLink, 0); }, 20, 1500},
        {"type-18 pre-wait", 3, [] { return Type18PreWait(kLink, 0); }, 20, 1200},
        {"two-hit wait, bit 6", 0x43, [] { return TwoHitWait(kLink, 0, 3); }, 3, 1200},
        {"two-hit wait", 3, [] { return TwoHitWait(kLink, 0, 3); }, 3, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member(0, 0, c.subType);
        ProbeWaits waits(net, console);
        EXPECT_FALSE(c.wait());
        EXPECT_EQ(waits.Rounds(), std::vector<ProbeRound>(c.rounds, ProbeRound{c.probedMs, 500}));
    }
}

} // namespace
} // namespace controlwnd_test::group_probe_waits_tests
