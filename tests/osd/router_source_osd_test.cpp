// The Setting Router Source OSD dialog of a Marcato module driven by real input: the start-up
// defaults, the line rules, the grid, source switching with OK and Cancel, the refresh that OK asks
// of the image windows on an emulated link, and the swatches of a screenshot read with Pillow.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "common/python_script.h"
#include "controlwnd/shared_bitmaps.h"
#include "guikit/gui_kit.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/emulated_link.h"
#include "moduledb/tables/globals.h"
#include "osd/router_source_osd.h"

namespace router_source_osd_tests {

namespace {

using D = D_RouterSourceOSD;
constexpr int kLink = 6;
constexpr int kMarcato = 2;

class RouterSourceOSD : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        // The source bitmaps, as the control window loads them at its creation.
        for (int s = 0; s < 10; ++s) {
            G_ImageButtonBitmaps[s] = std::make_unique<CBitmap>();
            G_ImageButtonBitmaps[s]->LoadBitmap(UINT(229 + s));
        }
        ClearModuleTable();
        G_V = {kLink, kMarcato, 0};
        link.Module(kMarcato, 11);
        tmodule& m = G_Module[kLink][kMarcato];
        m.I_Style = 11;
        m.B_SubIdCount = 1;
        m.B_ImageCount[0] = 4;
        m.B_OutputSize[0] = {1920, 1080};
        // As start-up leaves a family-11 module without a "Latest".
        for (int s = 0; s < D::kSources; ++s) {
            m.RouterOSDx[s] = m.RouterOSDy[s] = 0;
            m.RouterOSDSize[s] = 3;
            m.RouterOSDFontColor[s] = 39;
            m.RouterOSDFontBackGroundColor[s] = 50;
            m.RouterOSDnChar[s] = s < 8 ? 5 : 7;
            m.RouterSourceOSD[s][0] =
                s < 8 ? "Vga " + std::to_string(s + 1) : "Video " + std::to_string(s - 7);
            m.B_RouterOSDExtra[s] = 1;
        }
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_IsOpen = 1;
            im.I_Flags = i % 2; // images 1 and 3 show their labels
            im.I_LabelDirty = 1;
            im.I_CropGoalLeftRate = 0.1 + 0.2 * i;
            im.I_CropGoalTopRate = 0.1;
            im.I_CropGoalRightRate = 0.25 + 0.2 * i;
            im.I_CropGoalBottomRate = 0.6;
            im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
            im.I_VgaInput = i;
        }
        m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
        m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
    }
    void TearDown() override {
        for (W_ImageWnd*& w : G_pImageWnd[kLink][kMarcato][0]) {
            delete w;
            w = nullptr;
        }
        canvas.reset();
        guikit::ProcessEvents();
        G_V = {};
        ClearModuleTable();
        DeleteSharedBitmaps();
    }
    tmodule& M() { return G_Module[kLink][kMarcato]; }
    void Windows() {
        canvas = std::make_unique<CWnd>();
        ASSERT_TRUE(canvas->Create("canvas", WS_POPUP | WS_VISIBLE, RECT{0, 0, 816, 465}, nullptr));
        for (int i = 0; i < 4; ++i)
            new W_ImageWnd(canvas.get(), kLink, kMarcato, 0, i);
        guikit::ProcessEvents(20);
    }
    INT_PTR Run(int source, const std::function<void(D&)>& script) {
        D d(nullptr, source);
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); });
    }
    static void Click(D& d, int x, int y) {
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM((y << 16) | (x & 0xFFFF)));
    }
    static RECT Rect(D& d, int id) {
        RECT r{};
        d.GetDlgItem(id)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        return r;
    }
    static void Source(D& d, int s) { guikit::Click(&d, int(D::IDC_SOURCE_FIRST) + s); }

    static inline emulated_link::Link link;
    std::unique_ptr<CWnd> canvas;
};

} // namespace

// Source 0 of a module that started without a "Latest": "Vga 1", size "2", white on the first
// filter colour, cell ( 0 : 0 ), five characters.
TEST_F(RouterSourceOSD, OpensWithTheStartUpDefaults) {
    Run(0, [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Setting Router Source OSD");
        EXPECT_EQ(d.GetCheckedRadioButton(D::IDC_SOURCE_FIRST, D::IDC_SOURCE_LAST), int(D::IDC_SOURCE_FIRST));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Vga 1");
        EXPECT_EQ(d.m_SizeList.GetCount(), 5);
        EXPECT_EQ(d.m_SizeList.GetLBText(d.m_SizeList.GetCurSel()), "2");
        EXPECT_EQ(d.m_FontColor, 39);
        EXPECT_EQ(d.m_BackColor, 50);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), "( 0 : 0 )");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "5");
        EXPECT_EQ(d.m_LogFont.lfHeight, 48);
        EXPECT_STREQ(d.m_LogFont.lfFaceName, "Arial");
        EXPECT_EQ(d.m_LogFont.lfWeight, 500);
        guikit::Click(&d, IDCANCEL);
    });
}

// Record values the tables cannot take read as the defaults; a source outside 0-9 opens source 0.
TEST_F(RouterSourceOSD, OutOfRangeRecordValuesReadAsTheDefaults) {
    M().RouterOSDSize[0] = 9;
    M().RouterOSDFontColor[0] = 77;
    M().RouterOSDFontBackGroundColor[0] = -1;
    Run(12, [&](D& d) {
        EXPECT_EQ(d.m_Source, 0);
        EXPECT_EQ(d.m_SizeList.GetCurSel(), 1);
        EXPECT_EQ(d.m_FontColor, 39);
        EXPECT_EQ(d.m_BackColor, 50);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(M().RouterOSDSize[0], 9) << "Cancel leaves the record as it was";
}

// The line rules, with size "5" (the font's default height, narrow enough for 25 dots): a 26th
// character cuts to 25; 30 in lines 1-3 leave line 4 nine; "{", "|", "}" go at the end only.
TEST_F(RouterSourceOSD, LinesKeepTheirLimits) {
    Run(3, [&](D& d) {
        guikit::PickRow(&d, D::IDC_SIZE, 4);
        EXPECT_EQ(d.m_LogFont.lfHeight, 0) << "size 5: the default height";
        EXPECT_EQ(M().RouterOSDSize[3], 6) << "stored at once";
        guikit::TypeText(&d, D::IDC_LINE1, std::string(26, '.'));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1).size(), 25u);
        d.SetDlgItemText(D::IDC_LINE1, std::string(10, '.'));
        d.SetDlgItemText(D::IDC_LINE2, std::string(10, '.'));
        d.SetDlgItemText(D::IDC_LINE3, std::string(10, '.'));
        guikit::TypeText(&d, D::IDC_LINE4, std::string(12, '.'));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE4).size(), 9u);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "39");
        d.SetDlgItemText(D::IDC_LINE4, "");
        for (const char* c : {"{", "|", "}"}) {
            guikit::TypeText(&d, D::IDC_LINE2, std::string("ab") + c);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE2), "ab") << c;
            d.SetDlgItemText(D::IDC_LINE2, std::string("a") + c + "b");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE2), std::string("a") + c + "b") << "kept in the middle";
        }
        guikit::TypeText(&d, D::IDC_LINE3, std::string(10, '.') + "~");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE3), std::string(10, '.') + "~");
        guikit::Click(&d, IDCANCEL);
    });
}

// A size whose font is wider trims each line to 178 pixels at once; a line too wide for the preview
// loses the character typed.
TEST_F(RouterSourceOSD, TheWidthBoundsEachLine) {
    Run(1, [&](D& d) {
        guikit::PickRow(&d, D::IDC_SIZE, 4);
        d.SetDlgItemText(D::IDC_LINE1, "WWWWWWWWWWWW");
        guikit::PickRow(&d, D::IDC_SIZE, 2); // 59 pixels high
        const std::string cut = d.GetDlgItemText(D::IDC_LINE1);
        EXPECT_LT(cut.size(), 12u);
        EXPECT_FALSE(cut.empty());
        guikit::TypeText(&d, D::IDC_LINE1, cut + "W");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), cut) << "no room for one more";
        guikit::Click(&d, IDCANCEL);
    });
}

// The grid: a click inside picks its cell, one on the border changes nothing.
TEST_F(RouterSourceOSD, AClickOnTheGridBorderChangesNothing) {
    Run(0, [&](D& d) {
        const RECT g = Rect(d, D::IDC_GRID);
        Click(d, g.left, g.top + 5);
        Click(d, g.left + 5, g.bottom);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), "( 0 : 0 )");
        const int w = g.right - g.left, h = g.bottom - g.top;
        Click(d, g.left + w * 7 / 10 + 2, g.top + h * 4 / 10 + 2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), "( 7 : 4 )");
        EXPECT_EQ(d.m_CellRect.left, g.left + w / 10 * 7 + 1);
        EXPECT_EQ(d.m_CellRect.top, g.top + h / 10 * 4);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(M().RouterOSDx[0], 7);
    EXPECT_EQ(M().RouterOSDy[0], 4);
}

// A source not enabled takes no grid click and keeps nothing on OK.
TEST_F(RouterSourceOSD, ADisabledSourceTakesNothing) {
    M().B_RouterOSDExtra[0] = 0;
    Run(0, [&](D& d) {
        const RECT g = Rect(d, D::IDC_GRID);
        Click(d, g.left + 30, g.top + 30);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), "( 0 : 0 )");
        d.SetDlgItemText(D::IDC_LINE1, "Other");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(M().RouterSourceOSD[0][0], "Vga 1");
}

// The colour buttons open the OSD colour pickers on the current source: what they pick is the
// source's colour at OK while its OSD is on; with it off they change nothing.
TEST_F(RouterSourceOSD, TheColourButtonsOpenThePickersOnTheSource) {
    const auto pick = [](D& d, int button, const std::function<void(D_OSDColourPicker&)>& inPicker) {
        CDialog::SetModalObserver([&](CDialog& p) {
            CDialog::SetModalObserver(nullptr);
            inPicker(static_cast<D_OSDColourPicker&>(p));
        });
        guikit::Click(&d, button);
        CDialog::SetModalObserver(nullptr);
    };
    const auto clickCentre = [](CDialog& p, const RECT& r) {
        p.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                      LPARAM(((r.top + r.bottom) / 2) << 16 | ((r.left + r.right) / 2)));
    };
    Run(4, [&](D& d) {
        pick(d, D::IDC_FONT_COLOR, [&](D_OSDColourPicker& p) {
            EXPECT_EQ(p.GetTemplateId(), 181u);
            EXPECT_EQ(p.m_OpeningIndex, 39);
            clickCentre(p, p.GridCell(16));
            guikit::Click(&p, IDOK);
        });
        pick(d, D::IDC_BACK_COLOR, [&](D_OSDColourPicker& p) {
            EXPECT_EQ(p.GetTemplateId(), 203u);
            EXPECT_EQ(p.m_OpeningIndex, 50);
            clickCentre(p, p.FilterCell(2));
            guikit::Click(&p, IDOK);
        });
        EXPECT_EQ(d.m_FontColor, 16);
        EXPECT_EQ(d.m_BackColor, 52);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(M().RouterOSDFontColor[4], 16);
    EXPECT_EQ(M().RouterOSDFontBackGroundColor[4], 52);

    M().B_RouterOSDExtra[4] = 0;
    Run(4, [&](D& d) {
        pick(d, D::IDC_FONT_COLOR, [&](D_OSDColourPicker& p) {
            clickCentre(p, p.GridCell(3));
            guikit::Click(&p, IDOK);
        });
        EXPECT_EQ(d.m_FontColor, 16);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(M().RouterOSDFontColor[4], 16);
}

// Switching to another source and back, then Cancel, leaves the record as it was; OK after a switch
// keeps both sources' edits.
TEST_F(RouterSourceOSD, SwitchingStoresTheSourceLeft) {
    const tmodule before = M();
    Run(0, [&](D& d) {
        d.SetDlgItemText(D::IDC_LINE1, "Desk");
        Source(d, 8);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Video 1");
        EXPECT_EQ(M().RouterSourceOSD[0][0], "Desk") << "stored on the switch";
        EXPECT_EQ(M().RouterOSDnChar[0], 4);
        guikit::PickRow(&d, D::IDC_SIZE, 0);
        Source(d, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Desk");
        guikit::Click(&d, IDCANCEL);
    });
    for (int s = 0; s < D::kSources; ++s) {
        EXPECT_EQ(M().RouterSourceOSD[s][0], before.RouterSourceOSD[s][0]) << s;
        EXPECT_EQ(M().RouterOSDSize[s], before.RouterOSDSize[s]) << s;
        EXPECT_EQ(M().RouterOSDnChar[s], before.RouterOSDnChar[s]) << s;
    }
    Run(0, [&](D& d) {
        d.SetDlgItemText(D::IDC_LINE1, "Desk");
        Source(d, 8);
        d.SetDlgItemText(D::IDC_LINE2, "Cam");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(M().RouterSourceOSD[0][0], "Desk");
    EXPECT_EQ(M().RouterSourceOSD[8][1], "Cam");
    EXPECT_EQ(M().RouterOSDnChar[8], 10);
}

// OK without a special layout asks the open images for their labels (settings for an image without
// a label, placement for a dirty one) and the front image of each pair for its OSD text, exactly as
// those calls made one by one send them; with the router layout on it refreshes nothing.
TEST_F(RouterSourceOSD, OkRefreshesTheWindowsUnlessTheRouterIsOn) {
    Windows();
    W_ImageWnd* const* w = G_pImageWnd[kLink][kMarcato][0];
    for (const bool router : {true, false}) {
        M().I_IsVgaRouterLayout() = router ? 1 : 0;
        link.emu->ClearRecords();
        Run(0, [&](D& d) { guikit::Click(&d, IDOK); });
        guikit::ProcessEvents(20);
        const auto sent = link.emu->Frames();
        if (router) {
            EXPECT_TRUE(sent.empty()) << sent.size();
            continue;
        }
        ASSERT_FALSE(sent.empty());
        link.emu->ClearRecords();
        w[0]->SendLabelSettings();
        w[1]->RefreshLabelPlacement(0);
        w[2]->SendLabelSettings();
        w[3]->RefreshLabelPlacement(0);
        w[1]->SendOSDText(kLink, kMarcato, 1);
        w[2]->SendOSDText(kLink, kMarcato, 2);
        guikit::ProcessEvents(20);
        const auto again = link.emu->Frames();
        ASSERT_EQ(sent.size(), again.size());
        for (size_t k = 0; k < sent.size(); ++k)
            EXPECT_EQ(sent[k].raw, again[k].raw) << k;
    }
}

// The swatches of a screenshot equal their palette entries, read with Pillow.
TEST_F(RouterSourceOSD, ScreenshotSwatchesShowThePalette) {
    M().RouterOSDFontColor[4] = 16;           // (255, 0, 0)
    M().RouterOSDFontBackGroundColor[4] = 52; // (0, 0, 127)
    M().RouterSourceOSD[4][1] = "Studio B";
    Run(4, [&](D& d) {
        d.Invalidate();
        guikit::ProcessEvents(20);
        const std::string path = guikit::SaveScreenshot(&d, "router_source_osd");
        ASSERT_FALSE(path.empty());
        const RECT f = Rect(d, D::IDC_FONT_SWATCH), b = Rect(d, D::IDC_BACK_SWATCH);
        char script[512];
        std::snprintf(script, sizeof script,
                      "from PIL import Image; im = Image.open(\"%s\").convert(\"RGB\"); "
                      "print(im.getpixel((%d, %d)), im.getpixel((%d, %d)))",
                      path.c_str(), int(f.left + f.right) / 2, int(f.top + f.bottom) / 2,
                      int(b.left + b.right) / 2, int(b.top + b.bottom) / 2);
        auto rgb = [](COLORREF c) {
            return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
                   std::to_string(GetBValue(c)) + ")";
        };
        EXPECT_EQ(RunPythonScript(script),
                  rgb(BoxPaletteColour(16)) + " " + rgb(BoxPaletteColour(52)) + "\n");
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace router_source_osd_tests
