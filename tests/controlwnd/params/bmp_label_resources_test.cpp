// "BMP Label Resources" (33217) over an emulated type-17 module: the boxes and captions of each
// sub-type class, the pairs' 50 / 50 rule, what OK stores, product mode 1, and the labels a qualifying
// module switches off or uploads again.
#include <cstring>
#include <string>
#include <vector>

#include "module_params_fixture.h"
#include "output/bmp_label_resources.h"

namespace controlwnd_test::bmp_label_resources_tests {
namespace {

using D = D_BMPLabelResources;
constexpr BYTE kShares[8] = {0x40, 0x80, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00}; // 100 0 50 50 0 100 50 50

class BMPLabelResources : public ModuleParams {
  protected:
    // Module 0: type 17 of that sub-type with eight images of those label flags.
    tmodule& Labels(int subType, const BYTE* flags = kShares, DWORD bios = 0x20120101, WORD board = 0x6730) {
        tmodule& m = Module(17, bios, 8);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_BoardCode = board;
        for (int i = 0; i < 8; ++i)
            m.B_Image[0][i].I_Flags = flags[i];
        return m;
    }
    // The command run with `script` on the open dialog; whether it opened inside the panel bracket.
    void Run(const std::function<void(D&)>& script) {
        bool opened = false;
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            auto* dialog = dynamic_cast<D*>(&d);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_EQ(G_pControlWnd->m_pOption->m_PanelBusy, 1);
            script(*dialog);
            if (d.IsWindowVisible()) d.EndDialog(IDCANCEL);
        });
        Command(33217);
        CDialog::SetModalObserver(nullptr);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(PanelRefreshed());
    }
    static std::vector<std::string> Captions(D& d) {
        std::vector<std::string> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(d.m_Box[i].GetWindowText());
        return out;
    }
    static std::string Pattern(D& d, bool enabled) {
        std::string out;
        for (int i = 0; i < 8; ++i)
            out +=
                (enabled ? d.m_Box[i].IsWindowEnabled() : d.m_Box[i].GetCheck() == BST_CHECKED) ? '1' : '0';
        return out;
    }
    static std::vector<int> ShareBits(const tmodule& m) {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(m.B_Image[0][i].I_Flags >> 6 & 3);
        return out;
    }
};

const std::vector<std::string> kTemplate = {"Computer 1", "Video 1", "Computer 2", "Video 2",
                                            "Computer 3", "Video 3", "Computer 4", "Video 4"};

struct ClassCase {
    const char* name;
    int subType;
    const char* enabled;
    std::vector<std::string> captions;
};

class SubTypeClasses : public BMPLabelResources, public ::testing::WithParamInterface<ClassCase> {};

// Boxes checked where bit 7 is clear; enabled and captioned by the sub-type's class.
TEST_P(SubTypeClasses, EnabledBoxesAndCaptions) {
    const ClassCase& c = GetParam();
    Labels(c.subType);
    Window();
    Run([&](D& d) {
        EXPECT_EQ(Pattern(d, false), "10110111");
        EXPECT_EQ(Pattern(d, true), c.enabled);
        EXPECT_EQ(Captions(d), c.captions);
        if (c.subType == 5) {
            guikit::ProcessEvents(30);
            guikit::SaveScreenshot(&d, "bmp_label_resources");
        }
    });
}

std::vector<std::string> With(std::vector<std::string> captions) {
    for (size_t i = captions.size(); i < kTemplate.size(); ++i)
        captions.push_back(kTemplate[i]);
    return captions;
}

INSTANTIATE_TEST_SUITE_P(
    Classes, SubTypeClasses,
    ::testing::Values(
        ClassCase{"A", 0, "11000000", With({"Computer 1 (100%)", "Computer 2 (100%)"})},
        ClassCase{"B", 1, "11110000",
                  With({"Computer 1 (100%)", "Computer 2 (100%)", "Computer 3 (100%)", "Computer 4 (100%)"})},
        ClassCase{"C", 2, "11110000",
                  With({"Computer 1 (100%)", "Video 1 (0%)", "Computer 2 (50%)", "Video 2 (50%)"})},
        ClassCase{"D",
                  5,
                  "11111111",
                  {"Computer 1 (100%)", "Video 1 (0%)", "Computer 2 (50%)", "Video 2 (50%)",
                   "Computer 3 (0%)", "Video 3 (100%)", "Computer 4 (50%)", "Video 4 (50%)"}},
        ClassCase{"E", 10, "11110000", kTemplate}, ClassCase{"F", 8, "11000000", kTemplate},
        ClassCase{"None", 30, "11111111", kTemplate}),
    [](const auto& p) { return std::string(p.param.name); });

// Class C: clearing a pair's only checked box checks both at 50 / 50; OK stores the shares, the other
// bits kept. A module outside the type-17 gate only stores them.
TEST_F(BMPLabelResources, SharedPairsFollowTheBoxesAndOkStoresThem) {
    const BYTE flags[8] = {0x41, 0x81, 0x05, 0x01, 0, 0, 0, 0};
    tmodule& m = Labels(2, flags, 0x20080101);
    Window();
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_COMPUTER1);
        EXPECT_EQ(Pattern(d, false).substr(0, 4), "1111");
        EXPECT_EQ(Captions(d)[0], "Computer 1 (50%)");
        EXPECT_EQ(Captions(d)[1], "Video 1 (50%)");
        guikit::Click(&d, D::IDC_COMPUTER1 + 3); // video 2 off: computer 2 takes it all
        EXPECT_EQ(Captions(d)[2], "Computer 2 (100%)");
        EXPECT_EQ(Captions(d)[3], "Video 2 (0%)");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(ShareBits(m), (std::vector<int>{0, 0, 1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(m.B_Image[0][2].I_Flags & 0x3F, 0x05);
    EXPECT_TRUE(store.BmpLabels().empty());

    // Cancel leaves the records.
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_COMPUTER1 + 2);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(ShareBits(m), (std::vector<int>{0, 0, 1, 2, 0, 0, 0, 0}));
}

// Classes A and B: the boxes toggle, OK stores nothing new.
TEST_F(BMPLabelResources, ClassesAAndBChangeNothingOnOk) {
    for (int sub : {0, 1}) {
        tmodule& m = Labels(sub, kShares, 0x20080101);
        Window();
        Run([&](D& d) {
            guikit::Click(&d, D::IDC_COMPUTER1);
            guikit::Click(&d, D::IDC_COMPUTER1 + 1);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(ShareBits(m), (std::vector<int>{1, 2, 0, 0, 2, 1, 0, 0})) << sub;
        delete G_pControlWnd;
        guikit::ProcessEvents();
    }
}

// Product mode 1: pairs 3 and 4 hidden, the dialog 60 pixels shorter, OK and Cancel 60 higher.
TEST_F(BMPLabelResources, ProductMode1ShowsTwoPairs) {
    Labels(5);
    Window();
    RECT full{}, fullOk{};
    Run([&](D& d) {
        d.GetWindowRect(&full);
        d.GetDlgItem(IDOK)->GetWindowRect(&fullOk);
    });
    G_ProductMode = 1;
    Run([&](D& d) {
        RECT r{}, ok{};
        d.GetWindowRect(&r);
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        EXPECT_EQ(r.bottom - r.top, full.bottom - full.top - 60);
        EXPECT_EQ(ok.top - r.top, fullOk.top - full.top - 60);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(d.m_Box[i].IsWindowVisible(), i < 4) << i;
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "bmp_label_resources_product_mode1");
    });
}

// A qualifying type 17 (0x20080204 on, board 0x6730): pair 1 to video only with image 0's bitmap label
// on at 50 % switches it off as "Computer 1" in Arial; the labels on at 100 % upload again.
TEST_F(BMPLabelResources, QualifyingModuleSwitchesOffAndResendsLabels) {
    const BYTE flags[8] = {0x03, 0x01, 0x43, 0x83, 0, 0, 0, 0};
    tmodule& m = Labels(2, flags);
    for (int i = 0; i < 4; ++i) {
        const char16_t text[] = u"Cam";
        std::memcpy(m.B_Image[0][i].I_LabelText, text, sizeof text);
        m.B_Image[0][i].I_LabelSize = 2;
        m.B_Image[0][i].I_IsOpen = 1;
    }
    Window();
    store.ClearBmpLabels();
    Run([&](D& d) {
        EXPECT_EQ(Captions(d)[0], "Computer 1 (50%)");
        guikit::Click(&d, D::IDC_COMPUTER1); // computer off: video only
        EXPECT_EQ(Captions(d)[0], "Computer 1 (0%)");
        EXPECT_EQ(Captions(d)[1], "Video 1 (100%)");
        guikit::Click(&d, IDOK);
    });
    const timage& im = m.B_Image[0][0];
    EXPECT_EQ(im.I_Flags, 0x81) << "bit 1 off, 0 %";
    EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "Computer 1");
    ASSERT_NE(G_pImageWnd[kLink][0][0][0], nullptr);
    EXPECT_STREQ(G_pImageWnd[kLink][0][0][0]->m_LabelLogFont.lfFaceName, "Arial");
    EXPECT_EQ(m.B_Image[0][1].I_Flags, 0x41) << "a text label keeps its flags but the share";
    const auto uploads = store.BmpLabels();
    ASSERT_EQ(uploads.size(), 1u) << "image 2, on at 100 %";
    EXPECT_EQ(uploads[0].chip, 0xFD) << "type 17 takes its labels as glyph tables";
    EXPECT_EQ(uploads[0].page, 2);
}

// Outside the gate (firmware before 0x20080204, or another board code) nothing is switched or sent.
TEST_F(BMPLabelResources, OutsideTheGateOnlyTheSharesChange) {
    const BYTE flags[8] = {0x03, 0x01, 0x43, 0x83, 0, 0, 0, 0};
    for (const auto& [bios, board] : {std::pair<DWORD, WORD>{0x20080203, 0x6730}, {0x20120101, 0x6731}}) {
        tmodule& m = Labels(2, flags, bios, board);
        Window();
        store.ClearBmpLabels();
        Run([&](D& d) {
            guikit::Click(&d, D::IDC_COMPUTER1);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(m.B_Image[0][0].I_Flags, 0x83);
        EXPECT_TRUE(store.BmpLabels().empty());
        delete G_pControlWnd;
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace controlwnd_test::bmp_label_resources_tests
