// Texts and pictures a refresh gives the panel: image names, bitmap labels in the label statics,
// the label traces, and the ID pictures with those of the current chain.
#include "controlwnd/trace_capture.h"
#include "moduledb/groups/group_layout_state.h"
#include "panel_refresh_fixture.h"
#include "platform/image_list.h"

namespace optionpanel_test::panel_texts_tests {
namespace {

using D = D_Option;
using PanelTexts = PanelRefreshTest;

TEST_F(PanelTexts, NamesDoubleTheirAmpersandsAndABlankFirstNameIsNumbered) {
    tmodule& m = Board(0, 17, 3);
    std::memcpy(m.B_Image[0][0].I_LabelText, "R&D & QA", 8);
    m.B_Image[0][1].OSDString[0] = " ";
    // 40 characters without a terminator in the first 32: the caption is the first 32.
    std::memset(m.B_Image[0][2].I_LabelText, 'x', 40);
    D_Option& p = Make();
    EXPECT_EQ(p.GetDlgItemText(D::ImageNameId(1)), "R&&D && QA");
    EXPECT_EQ(p.GetDlgItemText(D::ImageNameId(2)), "Image 2");
    EXPECT_EQ(p.GetDlgItemText(D::ImageNameId(3)), std::string(32, 'x'));
}

// Family 15 from 2006-01-02: a label with any of bits 1-7 is a bitmap label: its name static
// hides and its label static shows the UTF-16 text; the others keep their name static.
TEST_F(PanelTexts, BitmapLabelsShowInTheLabelStatics) {
    tmodule& m = Board(0, 15, 3);
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20060102;
    std::vector<BYTE> text = Utf16(u"Zürich & Bern");
    text.resize(32, 0);
    std::memcpy(m.B_Image[0][0].I_LabelText, text.data(), 32);
    m.B_Image[0][0].I_Flags = 0x03;
    m.B_Image[0][1].I_Flags = 0x01;
    std::memcpy(m.B_Image[0][1].I_LabelText, "Plain", 5);
    TraceCapture traces;
    D_Option& p = Make();
    LabelStaticState s;
    ASSERT_TRUE(GetLabelStaticState(0, &s));
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.text, "Zürich && Bern");
    EXPECT_FALSE(p.GetDlgItem(D::ImageNameId(1))->IsWindowVisible());
    ASSERT_TRUE(GetLabelStaticState(1, &s));
    EXPECT_FALSE(s.visible);
    EXPECT_TRUE(p.GetDlgItem(D::ImageNameId(2))->IsWindowVisible());
    EXPECT_EQ(p.GetDlgItemText(D::ImageNameId(2)), "Plain");
    EXPECT_TRUE(traces.Has("Enable"));
    EXPECT_TRUE(traces.Has("disable1"));
}

TEST_F(PanelTexts, OtherFamiliesTraceDisable) {
    Board(0, 13, 2);
    TraceCapture traces;
    Make();
    EXPECT_TRUE(traces.Has("disable"));
    EXPECT_FALSE(traces.Has("disable1"));
    EXPECT_FALSE(traces.Has("Enable"));
}

TEST_F(PanelTexts, IDRadiosGetTheirNumbersAndTheChainItsOwn) {
    for (int id : {1, 2, 3})
        Board(id, 17, 1);
    G_Module[kLink][2].B_DVISwitch = 1; // ID 2 cascades from ID 1
    G_GroupName[0][0] = 1;
    G_GroupName[0][1] = 2;
    G_GroupName[0][2] = 3;
    G_GroupNameLen[0] = 3;
    G_GroupCircular[0] = 1;
    G_V.G_nID = 2;
    D_Option& p = Make();
    for (int k = 0; k < 15; ++k) {
        const UINT expected = k == 1 || k == 2 ? D::kFirstChainIcon + k : D::kFirstIDIcon + k;
        EXPECT_EQ(p.m_IDRadio[k].GetIcon(), LoadIcon(expected)) << k;
    }
    EXPECT_FALSE(guikit::SaveScreenshot(&p, "option_panel_chain_icons").empty());
    // A chain member of another group keeps its number.
    G_Module[kLink][1].B_GroupIndex[0] = 1;
    p.RefreshPanel();
    EXPECT_EQ(p.m_IDRadio[1].GetIcon(), LoadIcon(D::kFirstIDIcon + 1));
    EXPECT_EQ(p.m_IDRadio[2].GetIcon(), LoadIcon(D::kFirstChainIcon + 2));
}

} // namespace
} // namespace optionpanel_test::panel_texts_tests
