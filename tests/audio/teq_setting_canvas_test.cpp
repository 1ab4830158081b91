// The TEQ Setting dialog's canvas: meter bars, zones, numbers and markers by firmware class, the
// legend and scale strips recoloured (against ImageMagick), the mouse selection, and screenshots.
#include <cstdio>

#include "common/temp_dir.h"
#include "platform/dialog_template.h"
#include "teq_setting_fixture.h"

namespace teq_setting_canvas_tests {
namespace {

using namespace teq_setting_test;

constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kGreen = RGB(0, 255, 0),
                   kWhite = RGB(255, 255, 255), kBlue = RGB(60, 60, 255), kGrey = RGB(128, 128, 128);

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Whether a colour lies in the box x0..x1, y0..y1 (inclusive) of the canvas.
bool Has(const D_TEQSetting& d, int x0, int x1, int y0, int y1, COLORREF c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (TEQSetting::CanvasPixel(d, x, y) == c) return true;
    return false;
}

// Whether a pixel of the box is nearly white (the digits are drawn smoothed).
bool HasWhite(const D_TEQSetting& d, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const COLORREF c = TEQSetting::CanvasPixel(d, x, y);
            if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 230) return true;
        }
    return false;
}

class TEQSettingCanvas : public TEQSetting {};

// New firmware: slot s's bar spans x 16s + 2 to 16s + 14 over the whole height, red and yellow 38 lines
// each at ZVU 635; the legend shows beside it; one digit per line from y 20.
TEST_F(TEQSettingCanvas, NewFirmwareBarsZonesAndNumbers) {
    Group(0, 0, Levels(11, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        for (const int s : {1, 2, 10}) {
            SCOPED_TRACE(s);
            const int x = 16 * s;
            EXPECT_EQ(CanvasPixel(d, x + 2, 0), kRed);
            EXPECT_EQ(CanvasPixel(d, x + 13, 37), kRed);
            EXPECT_EQ(CanvasPixel(d, x + 13, 38), kYellow);
            EXPECT_EQ(CanvasPixel(d, x + 13, 75), kYellow);
            EXPECT_EQ(CanvasPixel(d, x + 13, 76), kGreen);
            EXPECT_EQ(CanvasPixel(d, x + 13, 209), kGreen);
            EXPECT_NE(CanvasPixel(d, x + 1, 100), kGreen);
            EXPECT_NE(CanvasPixel(d, x + 14, 100), kGreen);
            // Number at x = bar left + (pitch 12 - 6) / 2, white on blue.
            EXPECT_TRUE(Has(d, x + 5, x + 12, 20, 31, kBlue));
            EXPECT_TRUE(HasWhite(d, x + 5, x + 12, 20, 31));
            EXPECT_FALSE(Has(d, x + 2, x + 13, 0, 19, kBlue));
            EXPECT_EQ(Has(d, x + 5, x + 12, 32, 43, kBlue), s == 10); // "11": two lines
            EXPECT_FALSE(Has(d, x + 2, x + 13, 44, 60, kBlue));
        }
        // The legend's background colour (BackColor 10, 20, 30) between the bars.
        EXPECT_EQ(CanvasPixel(d, 16 + 14, 100), RGB(10, 20, 30));
        // The marker around slot 0: two white frames.
        for (const auto& [x, y] : {std::pair{2, 0}, {13, 100}, {3, 1}, {12, 208}, {2, 209}})
            EXPECT_EQ(CanvasPixel(d, x, y), kWhite) << x << "," << y;
        EXPECT_NE(CanvasPixel(d, 4, 100), kWhite);
    });
}

// Old firmware: bars p x s + 1 to p x (s + 1) from y 1 to 181, red and yellow 33 lines each, grey
// frames around all 512 slots, numbers from y 10; a click draws the white frame.
TEST_F(TEQSettingCanvas, OldFirmwareBarsFramesAndMarker) {
    Date(kOld);
    std::vector<M> meters;
    for (int i = 0; i < 3; ++i)
        meters.push_back({0, i, 100 + 10 * i, 6});
    Group(0, 0, meters, 1);
    Open(0, [&](D_TEQSetting& d) {
        for (const int s : {0, 1, 2}) {
            SCOPED_TRACE(s);
            const int x = 10 * s;
            EXPECT_EQ(CanvasPixel(d, x + 1, 1), kRed);
            EXPECT_EQ(CanvasPixel(d, x + 9, 33), kRed);
            EXPECT_EQ(CanvasPixel(d, x + 9, 34), kYellow);
            EXPECT_EQ(CanvasPixel(d, x + 9, 66), kYellow);
            EXPECT_EQ(CanvasPixel(d, x + 9, 67), kGreen);
            EXPECT_EQ(CanvasPixel(d, x + 9, 180), kGreen);
            EXPECT_EQ(CanvasPixel(d, x + 9, 181), kGrey);
            EXPECT_EQ(CanvasPixel(d, x + 10, 100), kGrey);
            EXPECT_TRUE(Has(d, x + 3, x + 9, 10, 21, kBlue));
            EXPECT_FALSE(Has(d, x + 1, x + 9, 0, 9, kBlue));
            EXPECT_FALSE(Has(d, x + 1, x + 9, 22, 40, kBlue));
        }
        EXPECT_EQ(CanvasPixel(d, 0, 100), kGrey);
        EXPECT_EQ(CanvasPixel(d, 5110, 100), kGrey); // slot 511's frame
        EXPECT_EQ(CanvasPixel(d, 5000 + 5, 100), RGB(0, 0, 0));
        const RECT f = ItemRect(d, 1827);
        ClickAt(d, f.left + 25, f.top + 50);
        EXPECT_EQ(d.m_CurSlot, 2);
        EXPECT_EQ(CanvasPixel(d, 20, 100), kWhite);
        EXPECT_EQ(CanvasPixel(d, 30, 100), kWhite);
        EXPECT_EQ(CanvasPixel(d, 25, 0), kWhite);
        EXPECT_EQ(CanvasPixel(d, 25, 181), kWhite);
        ClickAt(d, f.left + 5, f.top + 50); // the grid is drawn again: slot 2's frame is grey
        EXPECT_EQ(CanvasPixel(d, 30, 100), kGrey);
    });
}

// The legend and the strips against ImageMagick's replacement of the key colours; a red/blue swap of
// the text colour differs.
TEST_F(TEQSettingCanvas, LegendAndStripsRecolouredAsImageMagickDoes) {
    Group(0, 0, Levels(2, 0), 1);
    TempDir dir;
    Open(0, [&](D_TEQSetting& d) {
        const struct {
            UINT number;
            const CBitmap& bitmap;
            std::string from[2], to[2];
        } images[] = {
            {462,
             d.LegendBitmap(),
             {"rgb(0,0,0)", "rgb(255,255,255)"},
             {"rgb(10,20,30)", "rgb(200,210,220)"}},
            {463, d.StripBitmap(0), {"rgb(4,4,4)", "rgb(255,242,0)"}, {"rgb(10,20,30)", "rgb(90,100,110)"}},
            {464, d.StripBitmap(1), {"rgb(4,4,4)", "rgb(255,242,0)"}, {"rgb(10,20,30)", "rgb(90,100,110)"}},
            {468, d.StripBitmap(2), {"rgb(4,4,4)", "rgb(255,242,0)"}, {"rgb(10,20,30)", "rgb(90,100,110)"}},
        };
        for (const auto& image : images) {
            SCOPED_TRACE(image.number);
            const std::string n = std::to_string(image.number);
            ASSERT_TRUE(QImage(QString::fromStdString(BitmapResourcePath(image.number)))
                            .save(QString::fromStdString(dir.file(n + ".bmp")), "BMP"));
            ASSERT_TRUE(image.bitmap.Image()
                            .convertToFormat(QImage::Format_RGB888)
                            .save(QString::fromStdString(dir.file(n + "_dialog.png"))));
            const auto ref = [&](const std::string& name, const std::string& text) {
                Shell("convert " + dir.file(n + ".bmp") + " -fill '" + image.to[0] + "' -opaque '" +
                      image.from[0] + "' -fill '" + text + "' -opaque '" + image.from[1] + "' " +
                      dir.file(name));
                return Shell("compare -metric AE " + dir.file(n + "_dialog.png") + " " + dir.file(name) +
                             " null: 2>&1");
            };
            EXPECT_EQ(ref(n + "_ref.png", image.to[1]), "0");
            if (image.number != 462) {
                EXPECT_NE(ref(n + "_swapped.png", "rgb(110,100,90)"), "0");
            }
        }
    });
}

// New firmware: a click picks slot (x - frame left) / 16 + (scroll / 16) x 6; past the last meter, or
// in an empty group, nothing changes.
TEST_F(TEQSettingCanvas, NewFirmwareClickSelectsBySlotAndScroll) {
    Group(0, 0, Levels(12, 0), 2);
    Group(0, 1, {}, 2);
    Open(0, [&](D_TEQSetting& d) {
        const RECT f = ItemRect(d, 1827);
        ClickAt(d, f.left + 16 * 2 + 5, f.top + 100);
        EXPECT_EQ(d.m_CurSlot, 2);
        EXPECT_EQ(CanvasPixel(d, 32 + 2, 100), kWhite);
        EXPECT_EQ(CanvasPixel(d, 2, 100), kGreen) << "slot 0's marker is erased";
        EXPECT_EQ(d.m_SourceCombo.GetCurSel(), 2);
        Bar(d, 1818)->setSliderPosition(16);
        guikit::ProcessEvents(5);
        EXPECT_EQ(d.m_ScrollPos, 16);
        ClickAt(d, f.left + 16 * 1 + 5, f.top + 100);
        EXPECT_EQ(d.m_CurSlot, 7);
        ClickAt(d, f.left + 16 * 6 + 5, f.top + 100); // slot 12: past the last meter
        EXPECT_EQ(d.m_CurSlot, 7);
        ClickAt(d, f.left - 3, f.top + 100); // outside the frame
        EXPECT_EQ(d.m_CurSlot, 7);
        d.m_CurGroup = 1;
        ClickAt(d, f.left + 5, f.top + 100);
        EXPECT_EQ(d.m_CurSlot, 7);
    });
}

// Old firmware: each kind applies its column of the enabling table; beyond slot 511 the combos show no
// selection and nothing else changes.
TEST_F(TEQSettingCanvas, OldFirmwareClickAppliesTheColumnOfEachKind) {
    Date(kOld);
    Group(0, 0,
          {{0, 1, 100, 6, 635, 4}, {2, 2, 110, 6}, {0, 3, 130, 6, 635, 0x25}, {3, 4, 140, 6}, {3, 5, 150, 6}},
          1);
    const std::initializer_list<int> ids = {1820, 1831, 1822, 1825, 1630, 1631, 1821,
                                            1030, 1832, 1833, 1829, 1830, 1880};
    Open(0, [&](D_TEQSetting& d) {
        const RECT f = ItemRect(d, 1827);
        const struct {
            int slot;
            const char* states;
        } clicks[] = {{0, "1111111111111"}, {1, "1100000011111"}, {2, "1111111111111"},
                      {3, "0000000000000"}, {5, "0000000000000"}, {2, "1111111111111"}};
        for (const auto& c : clicks) {
            SCOPED_TRACE(c.slot);
            ClickAt(d, f.left + 10 * c.slot + 5, f.top + 50);
            EXPECT_EQ(d.m_CurSlot, c.slot);
            EXPECT_EQ(States(d, ids), c.states);
        }
        EXPECT_EQ(d.m_SourceCombo.GetCurSel(), 5);
        EXPECT_EQ(d.m_ChannelCombo.GetCurSel(), 1);
        Bar(d, 1818)->setSliderPosition(496);
        guikit::ProcessEvents(5);
        ClickAt(d, f.left + 10 * 20 + 5, f.top + 50); // slot 516
        EXPECT_EQ(d.m_CurSlot, 2);
        EXPECT_EQ(d.m_SourceCombo.GetCurSel(), -1);
        EXPECT_EQ(d.m_ChannelCombo.GetCurSel(), -1);
        EXPECT_EQ(States(d, ids), "1111111111111");
    });
}

// Adding a meter repaints the group's strip: on new firmware the meters after an insertion show at
// their new slots with their new numbers and the strip ends after them; on old firmware the meters
// before the added one stay.
TEST_F(TEQSettingCanvas, MeterStripRepaintedAfterAnAdd) {
    for (const DWORD date : {kNew, kOld}) {
        SCOPED_TRACE(date);
        TearDown();
        SetUp();
        Date(date);
        Group(0, 0, Levels(3, 0, 500), 1);
        Open(0, [&](D_TEQSetting& d) {
            const RECT f = ItemRect(d, 1827);
            const int p = date == kNew ? 16 : d.m_Pitch[0];
            const int slot = date == kNew ? 0 : 5;
            ClickAt(d, f.left + p * slot + p / 2, f.top + 50);
            guikit::Click(&d, 1032);
            guikit::ProcessEvents(5);
            if (date == kNew) {
                for (int s = 0; s < 4; ++s)
                    EXPECT_EQ(CanvasPixel(d, 16 * s + 8, 200), kGreen) << s;
                EXPECT_NE(CanvasPixel(d, 16 * 4 + 8, 200), kGreen);
                EXPECT_TRUE(HasWhite(d, 16 * 3 + 5, 16 * 3 + 12, 20, 31)); // "4"
                EXPECT_FALSE(Has(d, 16 * 3 + 5, 16 * 3 + 12, 32, 43, kBlue));
            } else {
                for (const int s : {0, 1, 2, 5})
                    EXPECT_EQ(CanvasPixel(d, p * s + p / 2, 170), kGreen) << s;
                EXPECT_NE(CanvasPixel(d, p * 4 + p / 2, 170), kGreen);
            }
        });
    }
}

// The dialog on new and old firmware with a few groups, and the painted canvas and strips.
TEST_F(TEQSettingCanvas, Screenshots) {
    for (const DWORD date : {kNew, kOld}) {
        TearDown();
        SetUp();
        Date(date);
        const int w = date == kNew ? 8 : 6;
        std::vector<M> first;
        for (int i = 0; i < 14; ++i)
            first.push_back({0, i, 100 + (w + 4) * i, w, 500 + 20 * i, i / 2 | (i & 1 ? 0x20 : 0)});
        Group(0, 0, first, 3);
        Group(0, 1, Levels(4, 20), 3);
        Group(0, 2, Levels(2, 30), 3);
        teq::tlabel& label = TEQLabel(G_pTEQMeterWnd[kLink][kID][0][0]->m_LabelInfo.data());
        label.control |= 0x0C;
        Open(0, [&](D_TEQSetting& d) {
            guikit::ProcessEvents(20);
            const QImage shot = guikit::Grab(&d);
            const RECT f = ItemRect(d, 1827);
            if (date == kNew) {
                EXPECT_EQ(guikit::PixelAt(shot, f.left + 16 + 13, f.top + 100) & 0xFFFFFF, kGreen);
                EXPECT_EQ(guikit::PixelAt(shot, 31 + 13, f.top + 3) & 0xFFFFFF,
                          RGB(90, 100, 110)); // PPM mark
                EXPECT_EQ(guikit::PixelAt(shot, 490 + 8, f.top + 100) & 0xFFFFFF, RGB(10, 20, 30));
            } else {
                EXPECT_EQ(guikit::PixelAt(shot, f.left + 10 + 9, f.top + 100) & 0xFFFFFF, kGreen);
            }
            // The lower half keeps its order: each box below the one above it, the buttons last.
            const RECT group = ItemRect(d, 1530), width = ItemRect(d, 1531), reaction = ItemRect(d, 1533),
                       all = ItemRect(d, 2021), ok = ItemRect(d, IDOK), bar = ItemRect(d, 1818);
            EXPECT_GT(group.top, bar.bottom);
            EXPECT_GT(width.top, group.bottom);
            EXPECT_GT(reaction.top, width.bottom);
            EXPECT_GT(all.top, reaction.bottom);
            EXPECT_GT(ok.top, all.bottom);
            RECT client;
            d.GetClientRect(&client);
            EXPECT_LE(ok.bottom, client.bottom);
            guikit::SaveScreenshot(&d, date == kNew ? "teq_setting_new" : "teq_setting_old");
        });
    }
}

} // namespace
} // namespace teq_setting_canvas_tests
