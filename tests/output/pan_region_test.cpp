// "Pan Region-of-Interest" over an emulated type-17 module: the preview's grid and the translucent
// overlay by their pixels, drags by real mouse input (kept inside the preview, never below the
// smallest size, the crop following while dragging or only on release), the step buttons' table,
// the keying block of product mode 3, Cancel, the window's own image, and one command in flight.
#include <chrono>
#include <thread>

#include "crop_dialog_fixture.h"
#include "ctrl_zol/host_hooks.h"
#include "guikit/mouse.h"
#include "output/pan_region_of_interest.h"
#include "platform/timer_state.h"

#include <QGraphicsEffect>

namespace output_dialogs::pan_region_tests {
namespace {

using D = D_PanRegionOfInterest;
constexpr int kId = 1;

// One crop command as the module decoded it: the image, the four values as the module takes them
// (left, top, right, bottom; outside product mode 3 sent as left, top, width, height) and the flags.
struct CropFrame {
    int image;
    std::array<int, 4> ltrb;
    int flags;
};

int U16(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8;
}

class PanRegion : public OutputDialogs {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        Module({17, 0, 0x20120101}, kId);
        Windows(kId);
    }
    void Brennic(bool keying) {
        G_ProductMode = 3;
        tmodule& m = G_Module[kLink][kId];
        m.B_SubType = 0x79;
        G_ZOLNet[kLink].m_BoardState[kId] = 0x79;
        for (int i = 0; i < 4; ++i)
            Crop(m.B_Image[0][i], 0, 0, 10000, 10000);
        troi& key = m.B_Image[0][0].I_ROI;
        key.on = keying ? 1 : 0;
        const WORD words[4] = {1000, 2000, 6000, 7000};
        for (int k = 0; k < 4; ++k)
            key.SetWord(k, words[k]);
    }
    static timage& Im(int image) { return G_Module[kLink][kId].B_Image[0][image]; }
    INT_PTR Open(int image, const std::function<void(D&)>& script) {
        D dialog(Wnd(image, kId));
        return Run<D>(dialog, [&](D& d) {
            guikit::ProcessEvents(20);
            script(d);
        });
    }
    // The crops the module took; `settle`: after the window's queued messages ran (without it, only
    // what the acknowledged sends so far gave, and no timer runs meanwhile).
    static std::vector<CropFrame> Crops(bool settle = true) {
        std::vector<CropFrame> out;
        const bool brennic = G_ProductMode == 3;
        std::vector<zolemu::ReceivedFrame> frames = settle ? Frames() : link.emu->Frames();
        for (const auto& f : frames) {
            if (!f.valid || f.rawData) continue;
            const auto& d = f.data;
            if (d.size() != 11 || d[0] != 0x00 || f.raw.size() != 18) continue;
            if (brennic)
                out.push_back({d[1], {U16(d, 7), U16(d, 9), U16(d, 3), U16(d, 5)}, d[2]});
            else
                out.push_back(
                    {d[1], {U16(d, 2), U16(d, 4), U16(d, 2) + U16(d, 6), U16(d, 4) + U16(d, 8)}, d[10]});
        }
        return out;
    }
    static std::vector<std::vector<uint8_t>> KeyBlocks() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Frames())
            if (f.data.size() == 21 && f.data[0] == 0x82 && f.data[1] == 38)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }
    // The overlay in preview pixels.
    static RECT Overlay(D& d) {
        RECT r{};
        d.m_pOverlay->GetWindowRect(&r);
        d.m_Preview.ScreenToClient(&r);
        return r;
    }
    // A preview point on the screen.
    static QPoint At(D& d, int x, int y) {
        POINT p{x, y};
        d.m_Preview.ClientToScreen(&p);
        return {p.x, p.y};
    }
    // A press at a preview point, moves through the points, then the release at the last.
    static void Drag(D& d, POINT from, const std::vector<POINT>& through) {
        guikit::MouseMove(&d, At(d, from.x, from.y));
        guikit::MousePress(&d, At(d, from.x, from.y));
        for (const POINT& p : through) {
            guikit::MouseMove(&d, At(d, p.x, p.y));
            guikit::ProcessEvents();
        }
        const POINT last = through.empty() ? from : through.back();
        guikit::MouseRelease(&d, At(d, last.x, last.y));
        guikit::ProcessEvents();
    }
};

// The preview's grid, the overlay's red at alpha 128 over black, its grey frames and yellow handles.
TEST_F(PanRegion, PaintsTheGridAndTheTranslucentOverlay) {
    Crop(Im(0), 0.5, 0.5, 0.75, 0.75);
    Open(0, [&](D& d) {
        const SIZE p = d.PreviewSize();
        const RECT o = Overlay(d);
        EXPECT_EQ(o.left, static_cast<int>(p.cx * 0.5 + 0.5));
        EXPECT_EQ(o.top, static_cast<int>(p.cy * 0.5 + 0.5));
        guikit::ProcessEvents(30);
        const QImage shot = guikit::Grab(&d);
        RECT pr{};
        d.m_Preview.GetWindowRect(&pr);
        d.ScreenToClient(&pr);
        const double q = p.cx / 4.0, v = p.cy / 4.0;
        const auto x = [&](double f) { return static_cast<int>(pr.left + f * q); };
        const auto y = [&](double f) { return static_cast<int>(pr.top + f * v); };
        // The vertical middle line, the upper quarter line and the lower middle line; black between.
        EXPECT_EQ(guikit::PixelAt(shot, x(2), pr.top + 5), RGB(200, 200, 200));
        EXPECT_EQ(guikit::PixelAt(shot, x(1) + 10, y(1)), RGB(200, 200, 200));
        EXPECT_EQ(guikit::PixelAt(shot, x(1) + 10, y(2) - 2), RGB(200, 200, 200));
        EXPECT_EQ(guikit::PixelAt(shot, x(1), y(1) + 10), RGB(200, 200, 200));
        EXPECT_EQ(guikit::PixelAt(shot, x(1) + 10, y(1) + 5), RGB(0, 0, 0));
        // The overlay's own paint (without its alpha), then blended half over the black preview.
        QWidget* ow = d.m_pOverlay->GetWidget();
        ASSERT_NE(ow->graphicsEffect(), nullptr);
        ow->graphicsEffect()->setEnabled(false);
        const QImage overlay = ow->grab().toImage();
        ow->graphicsEffect()->setEnabled(true);
        const int w = o.right - o.left, h = o.bottom - o.top;
        EXPECT_EQ(guikit::PixelAt(overlay, w / 2 + 3, h / 3), RGB(128, 0, 0));
        EXPECT_EQ(guikit::PixelAt(overlay, w / 4, 0), RGB(128, 128, 128));
        EXPECT_EQ(guikit::PixelAt(overlay, w / 4, 1), RGB(128, 128, 128));
        EXPECT_EQ(guikit::PixelAt(overlay, w / 4, 2), RGB(128, 0, 0));
        for (const QPoint c :
             {QPoint(3, 3), QPoint(w - 4, h - 4), QPoint((w - 8) / 2 + 4, 3), QPoint(3, (h - 8) / 2 + 4)})
            EXPECT_EQ(guikit::PixelAt(overlay, c.x(), c.y()), RGB(255, 255, 0)) << c.x() << "," << c.y();
        const COLORREF blended = guikit::PixelAt(shot, pr.left + o.left + w / 2 + 3, pr.top + o.top + h / 3);
        EXPECT_NEAR(GetRValue(blended), 64, 2);
        EXPECT_EQ(GetGValue(blended), 0);
        guikit::SaveScreenshot(&d, "pan_region_of_interest");
        guikit::Click(&d, IDOK);
    });
}

// The body drags inside the preview only; a corner stops at the smallest size (39 x 38 outside
// product mode 3, preview / 10 + 2 in it).
TEST_F(PanRegion, DragsStayInsideThePreviewAndAboveTheSmallestSize) {
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 3) Brennic(false);
        Crop(Im(1), mode == 3 ? 2500 : 0.25, mode == 3 ? 2500 : 0.25, mode == 3 ? 5000 : 0.5,
             mode == 3 ? 5000 : 0.5);
        Open(1, [&](D& d) {
            const SIZE p = d.PreviewSize();
            EXPECT_EQ(d.m_MinWidth, mode == 3 ? p.cx / 10 + 2 : 39);
            EXPECT_EQ(d.m_MinHeight, mode == 3 ? p.cy / 10 + 2 : 38);
            RECT o = Overlay(d);
            const LONG w = o.right - o.left, h = o.bottom - o.top;
            Drag(d, {o.left + w / 2, o.top + h / 2},
                 {{o.left + w / 2 + 40, o.top + h / 2 + 20}, {p.cx + 8, p.cy + 8}});
            o = Overlay(d);
            EXPECT_EQ(o.right, p.cx);
            EXPECT_EQ(o.bottom, p.cy);
            EXPECT_EQ(o.right - o.left, w);
            Drag(d, {o.left + 2, o.top + 2}, {{o.right + 8, o.bottom + 8}});
            o = Overlay(d);
            EXPECT_EQ(o.right - o.left, d.m_MinWidth);
            EXPECT_EQ(o.bottom - o.top, d.m_MinHeight);
            EXPECT_EQ(o.right, p.cx);
            guikit::Click(&d, IDOK);
        });
    }
}

// Outside product mode 3 the crop follows every drag step, and the 50 ms timer armed by the last step
// sends it once more while the button is held; the release sends it again. In product mode 3 it goes
// only at the release. The crop is the window's own image's. The steps run without the event loop
// between them, and the test gives the timer its tick, so that a slow machine sees the same.
TEST_F(PanRegion, CropFollowsTheDragOutsideProductMode3AndOnReleaseInIt) {
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 3) Brennic(false);
        const double s = mode == 3 ? 10000 : 1;
        Crop(Im(2), 0.25 * s, 0.25 * s, 0.75 * s, 0.75 * s);
        Open(2, [&](D& d) {
            const RECT o = Overlay(d);
            const LONG cx = (o.left + o.right) / 2, cy = (o.top + o.bottom) / 2;
            link.emu->ClearRecords();
            guikit::MouseMove(&d, At(d, cx, cy));
            guikit::MousePress(&d, At(d, cx, cy));
            guikit::MouseMove(&d, At(d, cx - 10, cy - 6));
            guikit::MouseMove(&d, At(d, cx - 20, cy - 12));
            const size_t steps = Crops(false).size();
            const UINT armed = TimerElapse(*d.m_pOverlay, D_PanOverlay::kReleaseTimer);
            if (armed) d.m_pOverlay->SendMessage(WM_TIMER, D_PanOverlay::kReleaseTimer, 0);
            const size_t ticked = Crops(false).size();
            guikit::MouseRelease(&d, At(d, cx - 20, cy - 12));
            const auto crops = Crops();
            if (mode == 0) {
                EXPECT_EQ(steps, 2u);
                EXPECT_EQ(armed, 50u);
                EXPECT_EQ(ticked, 3u);
                EXPECT_EQ(TimerElapse(*d.m_pOverlay, D_PanOverlay::kReleaseTimer), 0u)
                    << "one tick after the last step";
                ASSERT_EQ(crops.size(), 4u);
            } else {
                EXPECT_EQ(steps, 0u);
                EXPECT_EQ(armed, 0u);
                ASSERT_EQ(crops.size(), 1u);
            }
            const SIZE p = d.PreviewSize();
            const RECT n = Overlay(d);
            EXPECT_EQ(crops.back().image, 2);
            EXPECT_EQ(crops.back().flags & 1, 1);
            if (mode == 0) {
                EXPECT_NEAR(Im(2).I_CropSourceLeftRate, double(n.left) / p.cx, 1e-9);
                EXPECT_NEAR(crops.back().ltrb[0], kOutW * n.left / double(p.cx), 2.0);
            } else {
                EXPECT_NEAR(Im(2).I_CropSourceLeftRate, double(n.left) / p.cx * 10000, 1e-6);
                EXPECT_EQ(crops.back().ltrb[0], static_cast<int>(Im(2).I_CropSourceLeftRate) & ~1);
            }
            EXPECT_EQ(Source(Im(0)), (std::vector<double>(Source(Im(3))))) << "other images untouched";
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(Im(2).I_IsCrop & 1, 1);
    }
}

// A window of output 1 pans its own image's record, in its own output's pixels; output 0 is untouched.
TEST_F(PanRegion, AWindowOfAnotherOutputPansItsOwnImage) {
    tmodule& m = G_Module[kLink][kId];
    m.B_ImageCount[1] = 1;
    m.B_OutputSize[1] = {1280, 720};
    m.B_CanvasRect[1] = RECT{0, 0, 640, 360};
    timage& other = m.B_Image[1][0];
    Window(other, 0, 0, 1, 1);
    Crop(other, 0.25, 0.25, 0.5, 0.5);
    other.I_IsOpen = 1;
    auto* wnd = new W_ImageWnd(canvas.get(), kLink, kId, 1, 0);
    G_pImageWnd[kLink][kId][1][0] = wnd;
    guikit::ProcessEvents();
    const std::vector<double> first = Source(Im(0));
    D dialog(wnd);
    Run<D>(dialog, [&](D& d) {
        guikit::Click(&d, D::IDC_X_PLUS);
        const auto crops = Crops();
        ASSERT_EQ(crops.size(), 1u);
        EXPECT_EQ(crops[0].image, 0);
        EXPECT_EQ(crops[0].ltrb, (std::array<int, 4>{322, 180, 642, 360}));
        guikit::Click(&d, IDOK);
    });
    EXPECT_NEAR(other.I_CropSourceLeftRate, 322 / 1280.0, 1e-9);
    EXPECT_EQ(other.I_IsCrop & 1, 1);
    EXPECT_EQ(Source(Im(0)), first);
    EXPECT_EQ(Im(0).I_IsCrop & 1, 0);
}

// The steps by the table: `from` is the region (output pixels; 0.01 % in product mode 3), `to` what
// the button makes of it, or `from` again at a limit (then nothing is sent).
struct StepCase {
    const char* name;
    int mode; // 0, 3 (crop) or 4 (product mode 3 with keying on)
    UINT button;
    std::array<int, 4> from, to;
};

class PanSteps : public PanRegion, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PanSteps, FollowTheTable) {
    const StepCase& c = GetParam();
    if (c.mode >= 3) Brennic(c.mode == 4);
    troi& key = G_Module[kLink][kId].B_Image[0][0].I_ROI;
    if (c.mode == 4)
        for (int k = 0; k < 4; ++k)
            key.SetWord(k, static_cast<WORD>(c.from[k]));
    else if (c.mode == 3)
        Crop(Im(1), c.from[0], c.from[1], c.from[2], c.from[3]);
    else
        Crop(Im(1), c.from[0] / double(kOutW), c.from[1] / double(kOutH), c.from[2] / double(kOutW),
             c.from[3] / double(kOutH));
    Open(1, [&](D& d) {
        link.emu->ClearRecords();
        d.SendMessage(WM_COMMAND, c.button, 0);
        guikit::ProcessEvents();
        std::array<int, 4> now{};
        const timage& im = Im(1);
        const double crop[4] = {im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                                im.I_CropSourceBottomRate};
        for (int k = 0; k < 4; ++k)
            now[k] = c.mode == 4   ? key.Word(k)
                     : c.mode == 3 ? static_cast<int>(crop[k])
                                   : static_cast<int>(crop[k] * (k % 2 ? kOutH : kOutW) + 0.5);
        EXPECT_EQ(now, c.to);
        const bool moved = c.to != c.from;
        if (c.mode == 4) {
            EXPECT_EQ(KeyBlocks().size(), moved ? 1u : 0u);
        } else {
            const auto crops = Crops();
            ASSERT_EQ(crops.size(), moved ? 1u : 0u);
            if (moved) {
                EXPECT_EQ(crops[0].image, 1);
            }
        }
        guikit::Click(&d, IDOK);
    });
}

constexpr int W = kOutW, H = kOutH;
INSTANTIATE_TEST_SUITE_P(
    Table, PanSteps,
    ::testing::Values(
        StepCase{"XMinus", 0, D::IDC_X_MINUS, {100, 100, 500, 400}, {98, 100, 498, 400}},
        StepCase{"XMinusAtTheEdge", 0, D::IDC_X_MINUS, {1, 100, 500, 400}, {1, 100, 500, 400}},
        StepCase{"XPlusAtTheEdge", 0, D::IDC_X_PLUS, {100, 100, W - 1, 400}, {100, 100, W - 1, 400}},
        StepCase{"YPlus", 0, D::IDC_Y_PLUS, {100, 100, 500, 400}, {100, 102, 500, 402}},
        StepCase{"WMinusAtTheSmallestWidth", 0, D::IDC_W_MINUS, {100, 100, 138, 400}, {100, 100, 138, 400}},
        StepCase{"WMinus", 0, D::IDC_W_MINUS, {100, 100, 139, 400}, {100, 100, 137, 400}},
        StepCase{"WPlus", 0, D::IDC_W_PLUS, {100, 100, 500, 400}, {100, 100, 502, 400}},
        StepCase{"WPlusAtTheWidthGrowsLeft", 0, D::IDC_W_PLUS, {100, 100, W, 400}, {98, 100, W, 400}},
        StepCase{"WPlusPastTheWidthSnaps", 0, D::IDC_W_PLUS, {100, 100, W + 4, 400}, {98, 100, W, 400}},
        StepCase{
            "HPlusAtHMinus1SnapsAndGrowsUp", 0, D::IDC_H_PLUS, {100, 100, 500, H - 1}, {100, 98, 500, H}},
        StepCase{"HPlusAtTheTopOnlySnaps", 0, D::IDC_H_PLUS, {100, 0, 500, H - 1}, {100, 0, 500, H}},
        StepCase{"Mode3CropXMinusAt1", 3, D::IDC_X_MINUS, {1, 0, 5000, 5000}, {1, 0, 5000, 5000}},
        StepCase{"Mode3CropXPlus", 3, D::IDC_X_PLUS, {100, 0, 5000, 5000}, {102, 0, 5002, 5000}},
        StepCase{"Mode3CropWPlusAt9999Snaps", 3, D::IDC_W_PLUS, {100, 0, 9999, 5000}, {98, 0, 10000, 5000}},
        StepCase{"Mode3CropHMinusAtTen", 3, D::IDC_H_MINUS, {0, 100, 5000, 109}, {0, 100, 5000, 109}},
        StepCase{"KeyingXPlusAt9999", 4, D::IDC_X_PLUS, {100, 100, 9999, 5000}, {100, 100, 9999, 5000}},
        StepCase{"KeyingYMinus", 4, D::IDC_Y_MINUS, {100, 100, 5000, 5000}, {100, 98, 5000, 4998}},
        StepCase{
            "KeyingHPlusAtTheBottom", 4, D::IDC_H_PLUS, {100, 100, 5000, 10000}, {100, 98, 5000, 10000}}),
    [](const ::testing::TestParamInfo<StepCase>& c) { return std::string(c.param.name); });

// The buttons enabled by where the region lies: the whole output leaves only the shrinking ones.
TEST_F(PanRegion, StepButtonsFollowTheRegion) {
    Open(0, [&](D& d) {
        const auto enabled = [&](UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; };
        Crop(Im(0), 0, 0, 1, 1);
        d.UpdateStepButtons();
        for (UINT id :
             {D::IDC_X_MINUS, D::IDC_X_PLUS, D::IDC_Y_MINUS, D::IDC_Y_PLUS, D::IDC_W_PLUS, D::IDC_H_PLUS})
            EXPECT_FALSE(enabled(id)) << id;
        EXPECT_TRUE(enabled(D::IDC_W_MINUS));
        EXPECT_TRUE(enabled(D::IDC_H_MINUS));
        Crop(Im(0), 0.5, 0, 1, 38.0 / kOutH);
        d.UpdateStepButtons();
        EXPECT_TRUE(enabled(D::IDC_X_MINUS));
        EXPECT_FALSE(enabled(D::IDC_X_PLUS));
        EXPECT_TRUE(enabled(D::IDC_W_PLUS));
        EXPECT_TRUE(enabled(D::IDC_Y_PLUS));
        EXPECT_FALSE(enabled(D::IDC_H_MINUS)) << "38 high is the smallest";
        guikit::Click(&d, IDOK);
    });
}

// Keying on: every step and the drag's release send the module's keying block (type 38, N = 21),
// the key rectangle from the overlay in 0.01 %, taken from image 0 whichever window opened it.
TEST_F(PanRegion, KeyingOnSendsTheBlockOnEveryStepAndDrag) {
    Brennic(true);
    Open(3, [&](D& d) {
        const SIZE p = d.PreviewSize();
        RECT o = Overlay(d);
        EXPECT_EQ(o.left, p.cx / 10);
        guikit::Click(&d, D::IDC_X_PLUS);
        guikit::Click(&d, D::IDC_H_MINUS);
        EXPECT_EQ(KeyBlocks().size(), 2u);
        link.emu->ClearRecords();
        o = Overlay(d);
        Drag(d, {(o.left + o.right) / 2, (o.top + o.bottom) / 2},
             {{(o.left + o.right) / 2 + 30, (o.top + o.bottom) / 2}});
        const auto blocks = KeyBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        o = Overlay(d);
        EXPECT_EQ(U16(blocks[0], 1), static_cast<int>(double(o.left) / p.cx * 10000));
        EXPECT_EQ(blocks[0][0], 1);
        EXPECT_TRUE(Crops().empty());
        guikit::Click(&d, IDOK);
    });
}

// Cancel outside product mode 3 puts back the crop and the crop flag of the opening; OK leaves the
// image cropped. In product mode 3 Cancel sends the opening's key rectangle.
TEST_F(PanRegion, CancelRestoresTheOpeningRegion) {
    Im(1).I_IsCrop = 0x100;
    Crop(Im(1), 0.25, 0.25, 0.5, 0.5);
    Open(1, [&](D& d) {
        EXPECT_EQ(Im(1).I_IsCrop, 0x101);
        guikit::Click(&d, D::IDC_X_PLUS);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Im(1).I_IsCrop, 0x100);
    EXPECT_EQ(Source(Im(1)), (std::vector<double>{0.25, 0.25, 0.5, 0.5}));
    auto crops = Crops();
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0].ltrb, (std::array<int, 4>{480, 270, 960, 540}));
    EXPECT_EQ(crops[0].flags, 0);
    Open(1, [&](D& d) { guikit::Click(&d, IDOK); });
    EXPECT_EQ(Im(1).I_IsCrop, 0x101);

    Brennic(true);
    Open(1, [&](D& d) {
        guikit::Click(&d, D::IDC_Y_PLUS);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    const auto blocks = KeyBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(PythonOutput("import struct\nprint(struct.unpack('<B4H', bytes([" +
                           [&] {
                               std::string list;
                               for (size_t k = 0; k < 9; ++k)
                                   list += std::to_string(blocks[0][k]) + ",";
                               return list;
                           }() +
                           "])))"),
              "(1, 1000, 2000, 6000, 7000)\n");
}

// While a crop command waits for its answer, regions asked for meanwhile collapse to the latest,
// which goes once the wait has ended; no send runs inside another.
D* g_dialog = nullptr;
int g_asked = 0;
TEST_F(PanRegion, RegionsAskedDuringAWaitCollapseToTheLatest) {
    link.emu->SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.data.size() == 11 && f.data[0] == 0x00)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return link.model->Answer(f);
    });
    Open(0, [&](D& d) {
        link.emu->ClearRecords();
        g_dialog = &d;
        g_asked = 0;
        ctrl_zol::SetBlockingStepHook([] {
            if (!g_dialog || g_asked >= 2) return;
            ++g_asked;
            RECT o{};
            g_dialog->m_pOverlay->GetWindowRect(&o);
            g_dialog->m_Preview.ScreenToClient(&o);
            g_dialog->m_pOverlay->MoveWindow(o.left + 10, o.top, o.right - o.left, o.bottom - o.top);
            g_dialog->ApplyOverlayRect(true);
        });
        d.ApplyOverlayRect(true);
        ctrl_zol::SetBlockingStepHook(nullptr);
        g_dialog = nullptr;
        EXPECT_EQ(g_asked, 2);
        const auto crops = Crops();
        ASSERT_EQ(crops.size(), 2u) << "the first, then only the latest";
        const SIZE p = d.PreviewSize();
        EXPECT_NEAR(crops[1].ltrb[0], kOutW * Overlay(d).left / double(p.cx), 2.0);
        EXPECT_NEAR(crops[1].ltrb[0] - crops[0].ltrb[0], kOutW * 20.0 / p.cx, 2.0);
        guikit::Click(&d, IDOK);
    });
}

} // namespace
} // namespace output_dialogs::pan_region_tests
