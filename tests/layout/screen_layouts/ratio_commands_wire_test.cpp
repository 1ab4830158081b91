// The aspect commands on the group of the current output, on a real control window against an
// emulated board: the aspect byte and pair of every image, the re-fit of the open ones.
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::ratio_commands_wire_tests {
namespace {

constexpr UINT k4x3 = 33235, k16x9 = 33236, kLockOn = 33238, kLockOff = 33239;

class AspectCommands : public SpecialLayouts {
  protected:
    void SetUp() override {
        SpecialLayouts::SetUp();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        for (const auto& [id, type] : {std::pair{0, 16}, {1, 19}, {2, 20}, {3, 17}}) {
            tmodule& m = Plain(id, type);
            m.B_GroupIndex[0] = 0;
            Member(0, id);
            for (timage& im : m.B_Image[0])
                im.I_AspectMode = 0x31;
        }
        G_Module[kLink][0].B_Image[0][3].I_IsOpen = 0;
    }
    void TearDown() override {
        G_IsSystem_agi = 0;
        SpecialLayouts::TearDown();
    }
    static BYTE AspectOf(int id, int i) { return G_Module[kLink][id].B_Image[0][i].I_AspectMode; }
};

TEST_F(AspectCommands, RatioCommandsKeepOnlyTheLock) {
    Window();
    G_Module[kLink][0].B_Image[0][0].I_AspectMode = 0xB0;
    Command(k16x9);
    EXPECT_EQ(AspectOf(0, 0), 0x81);
    EXPECT_EQ(AspectOf(0, 1), 0x01);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][1].I_AspectX, 16);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][1].I_AspectY, 9);
    Command(k4x3);
    EXPECT_EQ(AspectOf(0, 0), 0x80) << "4:3 after 16:9 clears bit 0 and keeps the lock";
    EXPECT_EQ(AspectOf(0, 1), 0x00);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][1].I_AspectX, 4);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][1].I_AspectY, 3);
    // The closed image has the pair and the byte too.
    EXPECT_EQ(AspectOf(0, 3), 0x00);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][3].I_AspectX, 4);
}

TEST_F(AspectCommands, LockOnSetsOnlyTheLockAndLockOffClearsBits4To7) {
    Window();
    Command(kLockOn);
    EXPECT_EQ(AspectOf(0, 0), 0xB1);
    Command(kLockOff);
    EXPECT_EQ(AspectOf(0, 0), 0x01);
}

// The open images are fitted and sent; the closed one is not, nor are the TEQ and type-20 members.
TEST_F(AspectCommands, OpenImagesAreRefittedAndSent) {
    Window();
    Command(k4x3);
    std::vector<int> placed;
    for (const auto& f : FramesOfGroup(ctrl_zol::kGroupWindowPosition))
        if (f.id == 0 && f.data.size() >= 9 && f.data[0] < 8) placed.push_back(f.data[0]);
    for (const int i : {0, 1, 2})
        EXPECT_NE(std::find(placed.begin(), placed.end(), i), placed.end()) << i;
    EXPECT_EQ(std::find(placed.begin(), placed.end(), 3), placed.end()) << "closed image re-fitted";
    // The OSD position refresh of each re-fitted image placed its label.
    for (const int i : {0, 1, 2})
        EXPECT_EQ(G_Module[kLink][0].B_Image[0][i].I_LabelDirty, 1) << i;
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][3].I_LabelDirty, 0);
    for (const int id : {1, 2})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(AspectOf(id, i), 0x31) << id;
    for (const auto& f : emu.Frames())
        EXPECT_TRUE(f.id != 1 && f.id != 2) << "frame to member " << int(f.id);
}

// A member of the group on another link takes the command on its own record; the current link's module
// of the same ID, no member, keeps its own.
TEST_F(AspectCommands, AMemberOnAnotherLinkTakesTheCommandOnItsOwnRecord) {
    constexpr int kOther = kLink + 1, kId = 5;
    tmodule& other = G_Module[kOther][kId];
    other.I_Style = 16;
    other.B_ImageCount[0] = 4;
    for (timage& im : other.B_Image[0])
        im.I_AspectMode = 0x31;
    G_Module[kLink][kId].B_ImageCount[0] = 4;
    G_Module[kLink][kId].B_Image[0][0].I_AspectMode = 0x31;
    tgroupmember& e = G_GroupMember[0][G_GroupHeader.memberCount[0]++];
    e.linkIndex = kOther - 1;
    e.id = kId;
    e.sid = 0;
    Window();
    Command(k16x9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(other.B_Image[0][i].I_AspectMode, 0x01) << i;
        EXPECT_EQ(other.B_Image[0][i].I_AspectX, 16) << i;
    }
    EXPECT_EQ(G_Module[kLink][kId].B_Image[0][0].I_AspectMode, 0x31);
    other = tmodule{};
    G_Module[kLink][kId] = tmodule{};
}

// Lock off sends nothing of its own, but a type-17 member's "Latest" is written all the same.
TEST_F(AspectCommands, LockOffRewritesType17Latest) {
    Window();
    Command(kLockOff);
    EXPECT_EQ(LatestFrames(), 1);
    EXPECT_TRUE(FramesOfGroup(ctrl_zol::kGroupWindowPosition).empty());
}

TEST_F(AspectCommands, OutsideGroupModeOrInGroupFullScreenOnlyTheCursor) {
    Window();
    G_IsSystem_agi = 0;
    Command(k16x9);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 0;
    Command(kLockOn);
    G_LinkInUse[kLink] = 1;
    G_GroupFullScreen[0] = 1;
    Command(k4x3);
    G_GroupFullScreen[0] = 0;
    EXPECT_EQ(AspectOf(0, 0), 0x31);
    EXPECT_TRUE(emu.Frames().empty());
}

// In product mode 2 from firmware 0x20140212 the ratio commands leave an image in automatic aspect
// (bit 5) alone: no pair, no byte, no re-fit. The lock commands still reach it, and older firmware
// or another product mode skips nothing.
TEST_F(AspectCommands, ProductMode2RatioSkipsTheAutomaticAspectImages) {
    struct Case {
        const char* name;
        int productMode;
        DWORD bios;
        bool skipped;
    } cases[] = {
        {"product mode 2 at 0x20140212", 2, 0x20140212, true},
        {"product mode 2 at 0x20140211", 2, 0x20140211, false},
        {"product mode 0 at 0x20140212", 0, 0x20140212, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G_ProductMode = c.productMode;
        G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = c.bios;
        tmodule& m = G_Module[kLink][0];
        for (timage& im : m.B_Image[0]) {
            im.I_AspectMode = 0x11;
            im.I_AspectX = 5, im.I_AspectY = 4;
        }
        m.B_Image[0][0].I_AspectMode = 0x21; // automatic aspect on
        Window();
        emu.ClearRecords();
        Command(k4x3);
        std::vector<int> placed;
        for (const auto& f : FramesOfGroup(ctrl_zol::kGroupWindowPosition))
            if (f.id == 0 && f.data.size() >= 9 && f.data[0] < 8) placed.push_back(f.data[0]);
        const bool zeroPlaced = std::find(placed.begin(), placed.end(), 0) != placed.end();
        EXPECT_EQ(AspectOf(0, 0), c.skipped ? 0x21 : 0x00);
        EXPECT_EQ(m.B_Image[0][0].I_AspectX, c.skipped ? 5 : 4);
        EXPECT_EQ(zeroPlaced, !c.skipped) << "image 0 re-fitted";
        EXPECT_EQ(AspectOf(0, 1), 0x00) << "the other images take the ratio";
        EXPECT_NE(std::find(placed.begin(), placed.end(), 1), placed.end());
        Command(kLockOn);
        EXPECT_EQ(AspectOf(0, 0) & 0x80, 0x80) << "the lock is not skipped";
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace screen_layouts_test::ratio_commands_wire_tests
