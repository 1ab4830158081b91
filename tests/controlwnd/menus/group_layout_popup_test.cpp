// The canvas group-layout popup over real groups: labels, borders, the module OSD switch, the
// cascade window, the HD board and meters of the members, each member read on its own link.
#include <memory>
#include <set>

#include "control_wnd_fixture.h"
#include "controlwnd/group_layout_popup.h"

namespace controlwnd_test::group_layout_popup_tests {
namespace {

constexpr int kOtherLink = 2;
constexpr UINT kList[] = {kLayout3x3, kLayout3x4, kLayout4x3, kLayout4x4,  kLayout5x5,
                          kLayout6x6, kLayout7x7, kLayout8x8, kLayout10x10};

class GroupPopup : public ControlWndTest {
  protected:
    // The current module: link 1, ID 0, output 0 in group 0; the board of the link's master is of
    // class 2.
    tmodule& Current(int type, int w = 1920, int h = 1080) {
        tmodule& m = Add(0, type);
        m.B_OutputSize[0] = {w, h};
        SetGroupMember(0, 0, 0, kLink);
        G_IsSystem_agi = 1;
        G_MasterID[kLink] = 0;
        G_ZOLNet[kLink].m_BoardClass[0] = 2;
        return m;
    }
    // A member on link 2 with the same module ID as the current module.
    tmodule& OtherLinkMember(int type) {
        tmodule& m = G_Module[kOtherLink][0];
        m.I_Style = type;
        m.B_ImageCount[0] = 4;
        for (int i = 0; i < kImagesPerOutput; ++i)
            m.B_Image[0][i].I_IsOpen = 1;
        SetGroupMember(0, 0, 0, kOtherLink);
        return m;
    }
    static void Label(tmodule& m, int image, int size, int border = 0x80) {
        m.B_Image[0][image].I_Flags = 1;
        m.B_Image[0][image].I_LabelSize = BYTE(size);
        m.B_Image[0][image].I_Border = BYTE(border);
    }
    // The greyed N x N layouts after a right click; empty when no popup opened.
    std::set<UINT> Greyed() {
        guikit::DialogAnswers answers; // the start-up checks may warn of a second link's member
        W_ControlWnd& w = Make();
        const size_t before = answers.Asked().size();
        w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(200, 150));
        std::set<UINT> out;
        EXPECT_EQ(answers.Asked().size(), before + 1);
        if (answers.Asked().size() > before) {
            EXPECT_EQ(answers.Asked().back().kind, UserDialogRequest::PopupMenu);
            // At the message's screen point.
            EXPECT_EQ(answers.Asked().back().point.x, 200);
            EXPECT_EQ(answers.Asked().back().point.y, 150);
        }
        CMenu* popup = w.m_GroupLayoutMenu.GetSubMenu(0);
        for (UINT id : kList)
            if (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) out.insert(id);
        for (UINT twoByTwo : {33035u, 33204u, 33205u})
            EXPECT_EQ(popup->GetMenuState(twoByTwo, MF_BYCOMMAND) & MF_GRAYED, 0u);
        return out;
    }
};

const std::set<UINT> kFrom5{kLayout5x5, kLayout6x6, kLayout7x7, kLayout8x8, kLayout10x10};

// Label 86 and border 2 x 5 of a member on link 2: w = 96, 1080 / 5 = 216 is below 224. Read on
// the current link the member would be the current module without labels (only 10x10 greyed).
TEST_F(GroupPopup, MemberOnAnotherLinkIsReadOnItsOwnLink) {
    Current(17).I_ModuleOSDOn = 1;
    tmodule& other = OtherLinkMember(17);
    other.I_ModuleOSDOn = 1;
    Label(other, 2, 4, 0x05);
    EXPECT_EQ(Greyed(), kFrom5);
}

// The labels and borders of a type-17 module count only while it draws its own OSD.
TEST_F(GroupPopup, ModuleOSDOffLeavesLabelsAndBordersOut) {
    Current(17);
    tmodule& other = OtherLinkMember(17);
    other.I_ModuleOSDOn = 0;
    Label(other, 2, 4, 0x05);
    EXPECT_EQ(Greyed(), std::set<UINT>{kLayout10x10});
}

// A border that is off (bit 7) adds nothing; a shown border of 2 x 15 on 1080 / 8 = 135 fails the
// minimum 128 + 30.
TEST_F(GroupPopup, BordersCountWhenShown) {
    tmodule& m = Current(17);
    m.I_ModuleOSDOn = 1;
    m.B_Image[0][1].I_Border = 0x8F;
    EXPECT_EQ(Greyed(), std::set<UINT>{kLayout10x10});
}
TEST_F(GroupPopup, ShownBorderRaisesTheMinimum) {
    tmodule& m = Current(17);
    m.I_ModuleOSDOn = 1;
    m.B_Image[0][1].I_Border = 0x0F;
    EXPECT_EQ(Greyed(), (std::set<UINT>{kLayout7x7, kLayout8x8, kLayout10x10}));
}

// The Ostrell cascade window (image 4 open, cascade mode bit clear) takes the base 264 on a
// 1920-wide output: 1080 / 5 = 216 fails.
TEST_F(GroupPopup, CascadeWindowRaisesTheOstrellBase) {
    tmodule& m = Current(18);
    m.B_SubType = 0x80;
    m.B_DVIFullScreen = 0;
    EXPECT_EQ(Greyed(), kFrom5);
}
TEST_F(GroupPopup, CascadeModeKeepsTheBase) {
    tmodule& m = Current(18);
    m.B_SubType = 0x80;
    m.B_DVIFullScreen = 1;
    EXPECT_EQ(Greyed(), std::set<UINT>{kLayout10x10});
}
TEST_F(GroupPopup, ClosedImage4KeepsTheBase) {
    tmodule& m = Current(18);
    m.B_SubType = 0x80;
    m.B_Image[0][4].I_IsOpen = 0;
    EXPECT_EQ(Greyed(), std::set<UINT>{kLayout10x10});
}

// Family 15 on 1024 x 768: the HD board takes the minimum 160 and the width rules; without it the
// minimum is 124 (768 / 7 = 109 fails).
TEST_F(GroupPopup, HDBoardOfAFamily15Member) {
    Current(15, 1024, 768).B_HDBoard() = 1;
    EXPECT_EQ(Greyed(), kFrom5);
}
TEST_F(GroupPopup, Family15WithoutHDBoard) {
    Current(15, 1024, 768).B_HDBoard() = 0;
    EXPECT_EQ(Greyed(), (std::set<UINT>{kLayout7x7, kLayout8x8, kLayout10x10}));
}
TEST_F(GroupPopup, HDBoardWithoutImagesSetsNoFlag) {
    tmodule& m = Current(15, 1024, 768);
    m.B_HDBoard() = 1;
    m.B_ImageCount[0] = 0;
    EXPECT_EQ(Greyed(), (std::set<UINT>{kLayout7x7, kLayout8x8, kLayout10x10}));
}

// Product mode 2: a side meter of unit 20 (bars bit 3, flags bit 0) is 154 + 154 wide, so the
// width minimum is 448 and 1920 / 5 = 384 fails.
TEST_F(GroupPopup, MetersWidenTheMinimumInProductMode2) {
    G_ProductMode = 2;
    tmodule& m = Current(17);
    timage& im = m.B_Image[0][0];
    im.I_MeterWordB = 0x81;
    im.I_MeterWordA = 0x08;
    im.I_Meter.Bytes[1] = 20;
    EXPECT_EQ(Greyed(), (std::set<UINT>{kLayout5x5, kLayout6x6, kLayout7x7, kLayout8x8, kLayout10x10}));
    G_ProductMode = 0;
}

struct MeterCase {
    const char* name;
    int flags0, bars0, flags1, bars1, unit;
    int osd, border;
    int k, m;
};

class GroupPopupMeters : public ::testing::TestWithParam<MeterCase> {};

TEST_P(GroupPopupMeters, WidthAndBorderOfImages0To3) {
    const MeterCase& c = GetParam();
    const auto record = std::make_unique<tmodule>();
    tmodule& m = *record;
    m.I_Style = 17;
    m.I_ModuleOSDOn = BYTE(c.osd);
    m.B_Image[0][0].I_MeterWordB = c.flags0, m.B_Image[0][0].I_MeterWordA = c.bars0;
    m.B_Image[0][1].I_MeterWordB = c.flags1, m.B_Image[0][1].I_MeterWordA = c.bars1;
    m.B_Image[0][3].I_Border = BYTE(c.border);
    for (int i = 0; i < kImagesPerOutput; ++i)
        m.B_Image[0][i].I_Meter.Bytes[1] = BYTE(c.unit);
    int k = -1, mm = -1;
    GroupLayoutMeters(m, &k, &mm);
    EXPECT_EQ(k, c.k);
    EXPECT_EQ(mm, c.m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupPopupMeters,
    ::testing::Values(MeterCase{"BarsHighAndSideMeter", 0x81, 0x38, 0, 0, 2, 0, 0, 92, 0},
                      MeterCase{"BarsLowAndFlagsLow", 0x82, 0x07, 0, 0, 2, 0, 0, 56, 0},
                      // The second image's width is its own: 28, not 92 + 28.
                      MeterCase{"NoCarryFromTheImageBefore", 0x81, 0x38, 0x82, 0, 2, 0, 0, 92, 0},
                      MeterCase{"SecondImageWider", 0x80, 0x01, 0x81, 0xF8, 10, 0, 0, 188, 0},
                      MeterCase{"MeterOutsideOrOffCountsNothing", 0xC1, 0x38, 0x01, 0x38, 2, 0, 0, 0, 0},
                      MeterCase{"BorderOfAnOSDModule", 0, 0, 0, 0, 2, 1, 0x07, 0, 14},
                      MeterCase{"BorderWithoutOSD", 0, 0, 0, 0, 2, 0, 0x07, 0, 0}),
    [](const ::testing::TestParamInfo<MeterCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace controlwnd_test::group_layout_popup_tests
