// The TEQ alarm dialog: its palette drawn and hit, the four colour slots, the all-meters choice, OK
// and Cancel on the record, and the caption of each mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/teq_alarm_dialog.h"
#include "dialog_points.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/module_table.h"

namespace teq_alarm_dialog_tests {
namespace {

using audio_dialog_points::ClickAt;
using audio_dialog_points::ItemRect;
using audio_dialog_points::Near;

constexpr int kLink = 2, kID = 3;
constexpr int kPalette = 1859, kFirstSwatch = 1855;

class TEQAlarmDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        tmodule& m = G_Module[kLink][kID];
        m.I_Style = 19;
        std::memcpy(m.B_TEQAlarm, "\x01\x04\x10\x15\x99", 5);
    }
    void TearDown() override { std::memset(G_Module[kLink][kID].B_TEQAlarm, 0, 5); }
    static const BYTE* Record() { return G_Module[kLink][kID].B_TEQAlarm; }

    static COLORREF SwatchColour(CDialog& d, int slot) {
        const RECT r = ItemRect(d, kFirstSwatch + slot);
        return guikit::PixelAt(guikit::Grab(&d), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

// Every red, green and blue level at its cell: column (g AND 1) x 4 + b, row r x 2 + (g >> 1), each
// level L drawn L x 64 + 63.
TEST_F(TEQAlarmDialog, PaletteDrawsEveryLevelAtItsCell) {
    D_TEQAlarm d(nullptr, kLink, kID, 0, 0);
    guikit::RunModal(d, [&](CDialog&) {
        guikit::ProcessEvents(20);
        const QImage shot = guikit::Grab(&d);
        const RECT p = ItemRect(d, kPalette);
        const int w = (p.right - p.left) / 8, h = (p.bottom - p.top) / 8;
        for (int r = 0; r < 4; ++r)
            for (int g = 0; g < 4; ++g)
                for (int b = 0; b < 4; ++b) {
                    const int column = (g & 1) * 4 + b, row = r * 2 + (g >> 1);
                    SCOPED_TRACE(std::to_string(r) + std::to_string(g) + std::to_string(b));
                    EXPECT_TRUE(
                        Near(guikit::PixelAt(shot, p.left + column * w + w / 2, p.top + row * h + h / 2),
                             RGB(r * 64 + 63, g * 64 + 63, b * 64 + 63)));
                }
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_TRUE(Near(SwatchColour(d, slot), D_TEQAlarm::ColourOfCode(Record()[slot])));
        guikit::SaveScreenshot(&d, "teq_alarm_module");
        guikit::Click(&d, IDCANCEL);
    });
}

// With "Audio High" selected, clicks change only the third swatch and byte 2; the corners give codes
// 0 and 0x3F, and the bottom edge stays in row 7. OK writes bytes 0-3 and leaves the level byte.
TEST_F(TEQAlarmDialog, AudioHighClicksSetOnlyByteTwo) {
    D_TEQAlarm d(nullptr, kLink, kID, 0, 0);
    const INT_PTR result = guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, 1853);
        EXPECT_EQ(d.m_ColorSlot, 2);
        const RECT p = ItemRect(d, kPalette);
        ClickAt(d, p.left, p.top);
        EXPECT_EQ(d.m_Colors[2], 0x00);
        EXPECT_TRUE(Near(SwatchColour(d, 2), RGB(63, 63, 63)));
        ClickAt(d, p.right - 1, p.bottom - 1);
        EXPECT_EQ(d.m_Colors[2], 0x3F);
        EXPECT_TRUE(Near(SwatchColour(d, 2), RGB(255, 255, 255)));
        ClickAt(d, p.left + (p.right - p.left) / 2, p.bottom); // the bottom edge: row 7, column 4
        EXPECT_EQ(d.m_Colors[2], D_TEQAlarm::CodeOfCell(4, 7));
        ClickAt(d, p.right, p.top); // right of the palette: ignored
        EXPECT_EQ(d.m_Colors[2], D_TEQAlarm::CodeOfCell(4, 7));
        for (int slot : {0, 1, 3})
            EXPECT_TRUE(Near(SwatchColour(d, slot), D_TEQAlarm::ColourOfCode(Record()[slot])));
        EXPECT_EQ(Record()[2], 0x10); // nothing written before OK
        guikit::SaveScreenshot(&d, "teq_alarm_audio_high");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const BYTE expected[5] = {0x01, 0x04, D_TEQAlarm::CodeOfCell(4, 7), 0x15, 0x99};
    EXPECT_EQ(std::memcmp(Record(), expected, 5), 0);
}

TEST_F(TEQAlarmDialog, CodesOfCells) {
    EXPECT_EQ(D_TEQAlarm::CodeOfCell(0, 0), 0x00);
    EXPECT_EQ(D_TEQAlarm::CodeOfCell(7, 7), 0x3F);
    EXPECT_EQ(D_TEQAlarm::CodeOfCell(5, 2), 0x01 | 0x04 | 0x10); // r 1, g 1, b 1
    EXPECT_EQ(D_TEQAlarm::CodeOfCell(8, 8), 0x3F);               // past the last cell: clamped
    EXPECT_EQ(D_TEQAlarm::ColourOfCode(0x3F), RGB(255, 255, 255));
    EXPECT_EQ(D_TEQAlarm::ColourOfCode(0x06), RGB(191, 127, 63));
}

struct ChoiceCase {
    const char* name;
    std::vector<int> clicks;
    int choice;
    bool enable, disable;
};

class TEQAlarmChoice : public TEQAlarmDialog, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TEQAlarmChoice, FollowsTheBoxes) {
    D_TEQAlarm d(nullptr, kLink, kID, 0, 1);
    guikit::RunModal(d, [&](CDialog&) {
        EXPECT_EQ(d.m_GroupChoice, 255);
        for (int id : GetParam().clicks)
            guikit::Click(&d, id);
        EXPECT_EQ(d.m_GroupChoice, GetParam().choice);
        EXPECT_EQ(d.IsDlgButtonChecked(1991) != 0, GetParam().enable);
        EXPECT_EQ(d.IsDlgButtonChecked(1992) != 0, GetParam().disable);
        guikit::Click(&d, IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(Boxes, TEQAlarmChoice,
                         ::testing::Values(ChoiceCase{"EnableThenDisable", {1991, 1992}, 0, false, true},
                                           ChoiceCase{"EnableOnThenOff", {1991, 1991}, 1, false, false},
                                           ChoiceCase{"DisableThenEnable", {1992, 1991}, 1, true, false},
                                           ChoiceCase{"None", {}, 255, false, false}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& c) {
                             return std::string(c.param.name);
                         });

// Cancel after clicks writes nothing; the caption follows the mode; the level row stays disabled.
TEST_F(TEQAlarmDialog, CancelWritesNothingAndCaptionFollowsTheMode) {
    for (int mode : {0, 1}) {
        D_TEQAlarm d(nullptr, kLink, kID, 0, mode);
        std::string caption;
        const INT_PTR result = guikit::RunModal(d, [&](CDialog&) {
            caption = d.GetWindowText();
            EXPECT_FALSE(d.GetDlgItem(1863)->IsWindowEnabled());
            EXPECT_FALSE(d.GetDlgItem(1864)->IsWindowEnabled());
            const RECT p = ItemRect(d, kPalette);
            ClickAt(d, p.right - 1, p.bottom - 1);
            EXPECT_EQ(d.m_Colors[0], 0x3F);
            if (mode == 1) guikit::SaveScreenshot(&d, "teq_alarm_group");
            guikit::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(caption, mode ? "Alarm Properties - Group" : "Alarm Properties - Module");
        EXPECT_EQ(std::memcmp(Record(), "\x01\x04\x10\x15\x99", 5), 0);
    }
}

} // namespace
} // namespace teq_alarm_dialog_tests
