// What the start-up checks send after the comparison, on the wire of an emulated board, against the
// same library calls on a twin link: frame lock by majority, Detect Display Resolution off from the
// first mixed group on.
#include <algorithm>

#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "startup/set_ip_address.h"

namespace controlwnd_test::startup_checks_wire_tests {
namespace {

class StartupWire : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
        G_LinkIP[kLink] = 0x7F000001;
        G_MasterID[kLink] = 99;
        G_IPChanged = 0;
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        ControlWndTest::TearDown();
    }
    tmodule& Member(int group, int id, int type) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, 1, 0);
        twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
        SetGroupMember(static_cast<BYTE>(group), static_cast<BYTE>(id), 0, kLink);
        m.B_GroupIndex[0] = static_cast<BYTE>(group);
        return m;
    }
};

TEST_F(StartupWire, DetectDisplayResolutionOffFromTheFirstMixedGroupOn) {
    Member(0, 0, 17);
    Member(1, 1, 17);
    Member(1, 2, 13);
    tmodule& third = Member(2, 3, 17);
    tmodule& fixed = Member(2, 4, 17);
    fixed.BrennicOptions() = 0x20; // already off: nothing sent
    Make();
    EXPECT_EQ(G_Module[kLink][0].BrennicOptions() & 0x20, 0);
    EXPECT_EQ(G_Module[kLink][1].BrennicOptions() & 0x20, 0x20);
    EXPECT_EQ(third.BrennicOptions() & 0x20, 0x20);
    twin.RUV_ANY(1, 24, G_Module[kLink][1].B_ExtOutput, 0);
    twin.RUV_ANY(3, 24, third.B_ExtOutput, 0);
    EXPECT_EQ(Raw(emu), Raw(twinEmu));
    EXPECT_FALSE(Raw(emu).empty());
}

// Family-15 members with the firmware and board variant vote; the others count as 0.
TEST_F(StartupWire, FrameLockTakesTheGroupsMajority) {
    const struct {
        const char* name;
        BYTE votes[3];
        DWORD thirdBios;
        BYTE expected;
    } cases[] = {
        {"two of three on", {1, 1, 0}, 0x20120101, 1},
        {"one of three on", {1, 0, 0}, 0x20120101, 0},
        {"an old third counts as off", {1, 1, 1}, 0x20080113, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int id = 0; id < 3; ++id) {
            tmodule& m = Member(0, id, 15);
            m.BoardVariant = 1;
            m.B_FullScreenFrameLock[0] = c.votes[id];
        }
        G_ZOLNet[kLink].m_BIOSver[2] = twin.m_BIOSver[2] = c.thirdBios;
        Make();
        for (int id = 0; id < 3; ++id) {
            if (id == 2 && c.thirdBios < 0x20080114) continue;
            BYTE v = c.expected;
            twin.RUV_ANY(id, 21, &v, 0);
            EXPECT_EQ(G_Module[kLink][id].B_FullScreenFrameLock[0], c.expected);
        }
        std::vector<std::vector<uint8_t>> lock;
        for (const auto& f : emu.Frames())
            if (f.data.size() >= 2 && f.data[1] == 21) lock.push_back(f.raw);
        std::vector<std::vector<uint8_t>> expected;
        for (const auto& f : twinEmu.Frames())
            expected.push_back(f.raw);
        EXPECT_EQ(lock, expected);
    }
}

// A circular group that was left in full screen: after its message, the member that shows the
// group's full screen leaves it, on the module too (its full screen off, once).
TEST_F(StartupWire, ACircularGroupLeavesFullScreenOnTheModule) {
    guikit::DialogAnswers answers;
    for (int id = 0; id < 2; ++id) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = 17;
        tmodule& m = Add(id, 17, 1, 4);
        twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        m.B_GroupIndex[0] = 0;
    }
    G_IsSystem_agi = 1;
    G_GroupCircular[0] = 1;
    G_GroupFullScreen[0] = 1;
    tmodule& full = G_Module[kLink][1];
    full.B_FullScreen[0] = 1;
    full.B_FullScreenImage[0] = 2;
    full.B_Image[0][2].I_IsFullScreen = 1;
    Make();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Group 1 : Not support Fullscreen funtion in the Circular mode.");
    EXPECT_EQ(G_GroupFullScreen[0], 0);
    EXPECT_EQ(full.B_FullScreen[0], 0);
    EXPECT_EQ(full.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(full.B_Image[0][2].I_IsFullScreen, 0);
    const auto off = FramesOf([](CZOL_Net& t) { t.Tessel_Set_FullScreen(1, 255, 0); });
    ASSERT_EQ(off.size(), 1u);
    const auto got = Settled(emu);
    EXPECT_EQ(std::count(got.begin(), got.end(), off[0]), 1);
}

} // namespace
} // namespace controlwnd_test::startup_checks_wire_tests
