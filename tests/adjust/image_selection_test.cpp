// The change of image: pair stacking of the four-window families, raising, labels and button colours.
#include <cstring>

#include "adjustment_fixture.h"
#include "imagewnd/paint/image_colours.h"

namespace adjust_test::image_selection_tests {
namespace {

// Adds a view of the stacking to the fixture, so that a test can compare what is in front on the
// canvas with the pair arrays in the module's record and the commands sent to the board.
class Selection : public AdjustmentTest {
  protected:
    // Walks the canvas's windows from the front and turns each image window into its index; other
    // child windows match nothing and are skipped. front() is therefore the raised image.
    std::vector<int> CanvasOrder() {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < kImagesPerOutput; ++i)
                if (w == G_pImageWnd[kLink][kID][0][i]) out.push_back(i);
        return out;
    }
};

TEST_F(Selection, PairsOfTheFourWindowFamilies) {
    tmodule& m = Module({8});
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 2);
        // Images 0 and 1 form one pair, 2 and 3 the other. The chosen image moves to the end of
        // its pair, and its pair to the end of B_SlaveSeries: choosing 2 gives {3, 2} and {0, 1},
        // with fade level 0. Choosing 0 below gives {1, 0} and {1, 0}, with level 32.
        EXPECT_EQ(std::vector<int>(m.B_WndSeries_Slave2, m.B_WndSeries_Slave2 + 2), (std::vector<int>{3, 2}));
        EXPECT_EQ(std::vector<int>(m.B_SlaveSeries, m.B_SlaveSeries + 2), (std::vector<int>{0, 1}));
        EXPECT_EQ(m.I_FadeLevel, 0);
        EXPECT_EQ(CanvasOrder().front(), 2);
        EXPECT_EQ(FramesOfKind([&](CZOL_Net& t) { t.ZOL_BringToTop(kID, code, 2, 0); }).size(), 1u);
        guikit::Click(&d, D::IDC_FIRST_IMAGE_BUTTON + 0);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_FIRST_IMAGE_RADIO), BST_CHECKED)
            << "the button checks its radio";
        EXPECT_EQ(std::vector<int>(m.B_WndSeries_Slave1, m.B_WndSeries_Slave1 + 2), (std::vector<int>{1, 0}));
        EXPECT_EQ(std::vector<int>(m.B_SlaveSeries, m.B_SlaveSeries + 2), (std::vector<int>{1, 0}));
        EXPECT_EQ(m.I_FadeLevel, 32);
        EXPECT_EQ(CanvasOrder().front(), 0);
        guikit::Click(&d, IDOK);
    });
}

TEST_F(Selection, WithAnImageToBackNothingIsRaised) {
    tmodule& m = Module({9});
    // The flag sits on image 3 while image 2 is chosen, so one flagged image anywhere in the
    // output is enough to stop the raise.
    m.B_Image[0][3].I_ToBack = 1;
    Run([&](D& d) {
        // Read inside the dialog, after its opening, so that the comparison covers the click
        // alone.
        const std::vector<int> before = CanvasOrder();
        const int series[2] = {m.B_SlaveSeries[0], m.B_SlaveSeries[1]};
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 2);
        EXPECT_EQ(CanvasOrder(), before);
        EXPECT_EQ(m.B_SlaveSeries[0], series[0]);
        EXPECT_EQ(m.B_SlaveSeries[1], series[1]);
        EXPECT_TRUE(FramesOfKind([&](CZOL_Net& t) { t.ZOL_BringToTop(kID, code, 2, 0); }).empty());
        guikit::Click(&d, IDOK);
    });
}

// Type 17: the image the layer list keeps in front is raised on the canvas only, others on the
// module too.
TEST_F(Selection, Type17LayerFrontImageIsRaisedWithoutTheModule) {
    tmodule& m = Module({17});
    m.B_LayerOrder[4] = 2;
    Run([&](D& d) {
        EXPECT_EQ(d.m_SelImage, 2) << "the layer list's front image is selected at opening";
        // Image 2 is already selected at opening; going to 1 first makes the later click on 2 a
        // real change.
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 1);
        const auto other = Raw(emu);
        EXPECT_FALSE(other.empty()) << "flag 1 tells the module";
        EXPECT_EQ(CanvasOrder().front(), 1);
        // Drops the frames of the first click, which would otherwise count against the empty
        // expectation below.
        ClearFrames();
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 2);
        ExpectFrames([](CZOL_Net&) {}); // flag 0: the canvas only
        guikit::Click(&d, IDOK);
    });
}

TEST_F(Selection, Utf16LabelsShowTheStaticAnsiLabelsTheBox) {
    tmodule& m = Module({15, 0, 1, 0x20061201});
    timage& wide = m.B_Image[0][0];
    wide.I_Flags = 3;
    const char16_t cam[] = u"Cam1";
    // Copied by size, 10 bytes with the terminator: UTF-16 text holds zero bytes, at which a
    // string copy would stop.
    std::memcpy(wide.I_LabelText, cam, sizeof cam);
    std::strcpy(reinterpret_cast<char*>(m.B_Image[0][1].I_LabelText), "A&B");
    Run([&](D& d) {
        LabelStaticState s;
        ASSERT_TRUE(GetLabelStaticState(D::kLabelSlot, &s));
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.text, "Cam1");
        EXPECT_FALSE(Enabled(d, D::IDC_LABEL));
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 1);
        ASSERT_TRUE(GetLabelStaticState(D::kLabelSlot, &s));
        EXPECT_FALSE(s.visible);
        EXPECT_TRUE(Enabled(d, D::IDC_LABEL));
        // The ampersand comes back doubled, the Windows way of showing a literal & instead of
        // underlining the next letter.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LABEL), "A&&B");
        guikit::Click(&d, IDOK);
    });
    LabelStaticState gone;
    EXPECT_FALSE(GetLabelStaticState(D::kLabelSlot, &gone)) << "OK removes the static";
}

TEST_F(Selection, ImageButtonColours) {
    Module({18, 0, 0, 0x20120101, 5});
    Run([&](D& d) {
        const W_3DButton& five = d.m_ImageButton[4];
        ASSERT_EQ(five.GetColorCount(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(five.GetColor(k), RGB(255, 255, 0));
        EXPECT_EQ(d.m_ImageButton[0].GetColorCount(), 6);
        guikit::Click(&d, IDOK);
    });
    // Frees the first module's image windows before Module sets up the second. The loop takes each
    // pointer by reference, so the null lands in the global table and no dangling pointer stays
    // there.
    for (auto& w : G_pImageWnd[kLink][kID][0]) {
        delete w;
        w = nullptr;
    }
    tmodule& m = Module({11});
    m.B_Image[0][0].I_VgaInput = 9;
    m.B_Image[0][2].I_VgaInput = 42; // out of the table: the button keeps its colours
    Run([&](D& d) {
        // I_VgaInput indexes the colour table directly: input 9 gives entry 9.
        EXPECT_EQ(d.m_ImageButton[0].GetColor(0), G_VgaInputColour[9]);
        EXPECT_EQ(d.m_ImageButton[1].GetColor(0), RGB(0, 255, 0));
        EXPECT_EQ(d.m_ImageButton[3].GetColor(0), RGB(255, 255, 0));
        guikit::Click(&d, IDOK);
    });
}

} // namespace
} // namespace adjust_test::image_selection_tests
