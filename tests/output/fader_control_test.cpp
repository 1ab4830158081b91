// "Fader Control" over an emulated family-9 module: the speed and level frames (the speed byte as
// Python's int(255 * log10(s))), the slaves' top images in the full-screen layout, OK and Cancel, and
// family 11's swatches.
#include <cstdio>
#include <string>
#include <vector>

#include "controlwnd/shared_bitmaps.h"
#include "crop_dialog_fixture.h"
#include "moduledb/tables/module_panel_fields.h"
#include "output/fader_control.h"

namespace output_dialogs::fader_control_tests {
namespace {

using D = D_FaderControl;
using Bytes = std::vector<uint8_t>;
constexpr int kID = 3;

class FaderControl : public OutputDialogs {
  protected:
    static void SetUpTestSuite() {
        OutputDialogs::SetUpTestSuite();
        for (int i = 0; i < 10; ++i)
            if (!G_ImageButtonBitmaps[i]) {
                G_ImageButtonBitmaps[i] = std::make_unique<CBitmap>();
                G_ImageButtonBitmaps[i]->LoadBitmap(229 + UINT(i));
            }
    }
    // The module of that family, speed and level; in the full-screen layout when `layout`.
    tmodule& Fader(int family, int speed, int level, bool layout = false, int top = 5) {
        tmodule& m = Module({family, 0, 0x20050101}, kID);
        m.B_FadeTime = speed;
        m.I_FadeLevel = static_cast<BYTE>(level);
        m.I_IsFullScreenLayout() = layout ? 1 : 0;
        m.I_FullScreenLayoutImage = top;
        m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
        m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
        G_V.G_nID = kID;
        return m;
    }
    INT_PTR Open(const std::function<void(D&)>& script) {
        D dialog;
        return Run<D>(dialog, script);
    }
    static Bytes Frame(uint8_t address, std::vector<uint8_t> data, uint8_t trailing = 0) {
        Bytes out{0x55, 0xAA, address, uint8_t(~address), uint8_t(data.size()), uint8_t(~data.size())};
        for (uint8_t b : data)
            out.push_back(b);
        out.push_back(trailing);
        return out;
    }
    static Bytes Speed(int v) { return Frame(kID << 4 | 0x0F, {0x05, uint8_t(v)}); }
    static Bytes Level(int v) { return Frame(kID << 4 | 0x0F, {0x13, uint8_t(v)}); }
    static Bytes Raise(int image) {
        const uint8_t b = uint8_t(0x40 + image);
        return Frame(kID << 4 | 0x04, {0x45, b}, uint8_t(0x45 + b));
    }
    static std::vector<Bytes> FaderFrames() {
        std::vector<Bytes> out;
        for (const auto& f : Frames())
            if (f.data.size() == 2 && (f.data[0] == 0x05 || f.data[0] == 0x13 || f.data[0] == 0x45))
                out.push_back(f.raw);
        return out;
    }
    // Python's int(255 * log10(s)) for s = 1.5, 2 .. 10.
    static std::vector<int> PythonSpeeds() {
        const std::string cmd =
            std::string(DEBIAN_PYTHON) +
            " -c \"import math; print(' '.join(str(int(255 * math.log10(s))) for s in [1.5] + "
            "list(range(2, 11))))\"";
        std::vector<int> out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            int v = 0;
            while (std::fscanf(p, "%d", &v) == 1)
                out.push_back(v);
            pclose(p);
        }
        return out;
    }
    static bool Enabled(D& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
};

// Each speed 1-10 sends its byte; the level bar sends 02 FD 13 level.
TEST_F(FaderControl, SpeedsAndLevelGoOutAtOnce) {
    tmodule& m = Fader(9, 3, 7, true, 0);
    const std::vector<int> want = PythonSpeeds();
    ASSERT_EQ(want.size(), 10u);
    EXPECT_EQ(want, (std::vector<int>{44, 76, 121, 153, 178, 198, 215, 230, 243, 255}));
    Open([&](D& d) {
        EXPECT_EQ(d.m_Speed.GetPos(), 3);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SPEED_TEXT), "3");
        EXPECT_EQ(d.m_LevelBar.GetScrollPos(), 7);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LEVEL_TEXT), "7");
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "fader_control");
        for (int s = 1; s <= 10; ++s) {
            if (s == 3) continue;
            link.emu->ClearRecords();
            DragSlider(d, D::IDC_SPEED, {s});
            const auto frames = FaderFrames();
            ASSERT_FALSE(frames.empty()) << s;
            EXPECT_EQ(frames.back(), Speed(want[s - 1])) << s;
            EXPECT_EQ(m.B_FadeTime, s);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SPEED_TEXT), std::to_string(s));
        }
        link.emu->ClearRecords();
        DropThumb(d, D::IDC_LEVEL_BAR, 20);
        const auto frames = FaderFrames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), Level(20));
        EXPECT_EQ(m.I_FadeLevel, 20);
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_LEVEL_BAR, QStyle::SC_ScrollBarSubPage);
        EXPECT_EQ(FaderFrames(), std::vector<Bytes>{Level(15)});
        guikit::Click(&d, IDOK);
    });
}

// Home and End on the level bar keep the fade level and send nothing.
TEST_F(FaderControl, EdgeCodesKeepTheLevel) {
    Fader(9, 3, 7, true, 0);
    Open([&](D& d) {
        ExpectEdgesKeepThePosition(d, {D::IDC_LEVEL_BAR}, *link.emu);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LEVEL_TEXT), "7");
        guikit::Click(&d, IDCANCEL);
    });
}

// A stored speed of 12 opens at 5 and stays 5, Cancel too; Cancel after 4 -> 9 sends 4 and leaves
// the level that was moved on the module.
TEST_F(FaderControl, OutOfRangeSpeedAndCancel) {
    tmodule& m = Fader(9, 12, 0);
    Open([&](D& d) {
        EXPECT_EQ(d.m_Speed.GetPos(), 5);
        EXPECT_EQ(m.B_FadeTime, 5);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(m.B_FadeTime, 5);
    EXPECT_EQ(FaderFrames(), std::vector<Bytes>{Speed(178)});

    Fader(9, 4, 0, true, 5);
    m.B_Image[0][0].I_IsOpen = 1;
    Open([&](D& d) {
        DragSlider(d, D::IDC_SPEED, {9});
        DropThumb(d, D::IDC_LEVEL_BAR, 12);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(FaderFrames(), std::vector<Bytes>{Speed(153)}) << "the module keeps the level 12";
    EXPECT_EQ(m.B_FadeTime, 4);
    EXPECT_EQ(m.I_FadeLevel, 0) << "top image 5 in the layout";
}

// Image4 with top image 0: image 3 raised (B = 0x43, then the level 0 the raise carries), the level 0,
// slave 1's list unchanged; OK raises the top image again.
TEST_F(FaderControl, TopImageOfASlaveRaisesItsWindow) {
    tmodule& m = Fader(9, 5, 32, true, 0);
    Windows(kID);
    Open([&](D& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_IMAGE1));
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_IMAGE1 + 2));
        EXPECT_TRUE(Enabled(d, D::IDC_LEVEL_BAR));
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_IMAGE1 + 3);
        EXPECT_EQ(FaderFrames(), (std::vector<Bytes>{Raise(3), Level(0)}));
        EXPECT_EQ(m.I_FullScreenLayoutImage, 3);
        EXPECT_EQ(m.I_FadeLevel, 0);
        EXPECT_EQ(d.m_LevelBar.GetScrollPos(), 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LEVEL_TEXT), "0");
        EXPECT_EQ(std::vector<int>(m.B_WndSeries_Slave1, m.B_WndSeries_Slave1 + 2), (std::vector<int>{1, 0}));
        EXPECT_EQ(std::vector<int>(m.B_WndSeries_Slave2, m.B_WndSeries_Slave2 + 2), (std::vector<int>{2, 3}));
        EXPECT_EQ(std::vector<int>(m.B_SlaveSeries, m.B_SlaveSeries + 2), (std::vector<int>{0, 1}));
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "fader_control_full_screen");
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(FaderFrames(), (std::vector<Bytes>{Raise(3), Level(0)}));
    EXPECT_EQ(m.I_FadeLevel, 0);
}

// Images 2 and 3 closed: the level controls off, the slider still sends; outside the layout the
// radios are off too.
TEST_F(FaderControl, ClosedImagesAndNoLayoutDisableTheirControls) {
    tmodule& m = Fader(9, 2, 10, true, 0);
    m.B_Image[0][2].I_IsOpen = m.B_Image[0][3].I_IsOpen = 0;
    Open([&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_LEVEL_BAR));
        EXPECT_FALSE(Enabled(d, D::IDC_LEVEL_TEXT));
        EXPECT_FALSE(Enabled(d, D::IDC_IMAGE1 + 2));
        EXPECT_TRUE(Enabled(d, D::IDC_IMAGE1 + 1));
        EXPECT_TRUE(Enabled(d, D::IDC_SPEED));
        DragSlider(d, D::IDC_SPEED, {6});
        ASSERT_FALSE(FaderFrames().empty());
        EXPECT_EQ(FaderFrames().back(), Speed(198));
        guikit::Click(&d, IDCANCEL);
    });
    Fader(9, 2, 10, false);
    Open([&](D& d) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(Enabled(d, D::IDC_IMAGE1 + i)) << i;
        EXPECT_FALSE(Enabled(d, D::IDC_LEVEL_BAR));
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(FaderFrames().empty());
    EXPECT_EQ(m.I_FadeLevel, 10) << "outside the layout OK changes nothing";
}

// OK in the layout with top image 5: nothing sent, the level 0.
TEST_F(FaderControl, OkWithoutATopImageSendsNothing) {
    tmodule& m = Fader(9, 2, 20, true, 5);
    Open([&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(FaderFrames().empty());
    EXPECT_EQ(m.I_FadeLevel, 0);
}

// Family 11: Image1 and Image3 show images 0 and 2's frame colours; an index beyond 0-7 keeps the
// button's own swatch.
TEST_F(FaderControl, Family11SwatchesFollowTheFrameColours) {
    Fader(11, 2, 0, true, 0);
    auto& colours = G_ModulePanelFields[kLink][kID].I_ColorIndex[0];
    colours[0] = 1; // magenta
    colours[2] = 9; // beyond the swatches
    colours[1] = 6; // image 1 keeps lime green
    const auto swatchColour = [](UINT resource) {
        const QImage& i = G_ImageButtonBitmaps[resource - 229]->Image();
        return i.pixel(i.width() / 2, i.height() / 2) & 0xFFFFFF;
    };
    Open([&](D& d) {
        for (const auto& [button, resource] : {std::pair{0, 230u}, {1, 237u}, {2, 231u}, {3, 238u}}) {
            QWidget* w = d.GetDlgItem(D::IDC_IMAGE1 + button)->GetWidget();
            const QImage shot = w->grab().toImage();
            bool found = false;
            for (int y = 0; y < shot.height() && !found; ++y)
                for (int x = 0; x < shot.width() && !found; ++x)
                    found = (shot.pixel(x, y) & 0xFFFFFF) == swatchColour(resource);
            EXPECT_TRUE(found) << "button " << button << " swatch " << resource;
        }
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "fader_control_family11");
        guikit::Click(&d, IDCANCEL);
    });
    colours[0] = colours[1] = colours[2] = 0;
}

} // namespace
} // namespace output_dialogs::fader_control_tests
