// The Setting OSD dialog driven by real input over an emulated link: its set-up by family, the live
// editing rules, the bitmap-label switch and its sender, with screenshots of each look.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "osd/bmp_label_send.h"
#include "osd/label_fields.h"
#include "osd/setting_osd.h"
#include "platform/tagwright.h"
#include "startup/detection_state.h"

namespace setting_osd_tests {

namespace {

using D = D_SettingOSD;
// Per-link tables such as G_Module and G_ZOLNet are indexed with this number as it stands, while a
// group member's linkIndex holds one less; see SoleMemberOf.
constexpr int kLink = 7;
constexpr int kVideo = 4;

class SettingOSD : public ::testing::Test {
  protected:
    // The link is started once for a whole test suite and not per test, so its recorded frames and
    // stored labels outlive a test. Module() empties both. The parameterized suites derived from
    // this fixture run the same pair again around their own tests.
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    // Run passes the dialog an image, a group and a zero but no link or module number, so the
    // module under test is named in G_V before a dialog opens. G_ProductMode is global too, and a
    // test that needs another mode sets it after this.
    void SetUp() override {
        ClearModuleTable();
        G_V.G_nCom = kLink;
        G_V.G_nID = kVideo;
        G_V.G_nSID = 0;
        G_ProductMode = 0;
    }
    // The globals are put back even if an assertion ended the test early. Events still queued are
    // processed last, so that they do not run in the middle of the next test.
    void TearDown() override {
        G_V = {};
        G_ProductMode = 0;
        ClearModuleTable();
        guikit::ProcessEvents();
    }
    // The module of that type with its dates; image `image` of output 0 shows the label `text`.
    tmodule& Module(int type, DWORD bios, DWORD osd = 0x20080101, int image = 0, const char* text = "Cam") {
        // The type is given twice, to the emulated module and to the table entry, so that both
        // ends of the link agree. A second call in the same test reuses the same entry: fields not
        // assigned below keep what the test put there.
        link.Module(kVideo, type);
        tmodule& m = G_Module[kLink][kVideo];
        m.I_Style = type;
        // Two outputs, with one mask bit for each: binary 11 is 3.
        m.B_SubIdCount = 2;
        m.B_SubIdMask = 3;
        for (int o = 0; o < 2; ++o) {
            m.B_ImageCount[o] = 4;
            m.B_OutputSize[o] = {1920, 1080};
        }
        // Both versions are dates written as hex digits, 0x20090101 for 1 January 2009, so a plain
        // integer comparison orders them by date.
        G_ZOLNet[kLink].m_BIOSver[kVideo] = bios;
        G_ZOLNet[kLink].m_OSDBIOSver[kVideo] = osd;
        // Just this one image of output 0 is filled in. Its goal rates are fractions that run from
        // 0.1 to 0.5 across and 0.1 to 0.6 down, which gives it a non-empty area.
        timage& im = m.B_Image[0][image];
        im.I_Flags = 1;
        im.I_IsOpen = 1;
        im.I_CropGoalLeftRate = 0.1;
        im.I_CropGoalTopRate = 0.1;
        im.I_CropGoalRightRate = 0.5;
        im.I_CropGoalBottomRate = 0.6;
        // The text goes to the record's raw bytes and to the first display line. strcpy writes up
        // to the terminator and leaves the bytes behind it alone, so tests that put UTF-16 into
        // the record either clear the field first or copy a terminator of their own.
        std::strcpy(reinterpret_cast<char*>(im.I_LabelText), text);
        im.OSDString[0] = text;
        const BYTE fore[3] = {255, 255, 0}, back[3] = {0, 0, 128};
        std::memcpy(label_fields::FontRGB(im), fore, 3);
        std::memcpy(label_fields::BackRGB(im), back, 3);
        // The colours exist as RGB bytes and as palette indexes. The older families' pickers are
        // expected to open on these indexes, 39 for the font and 5 for the background.
        im.I_LabelFontColor() = 39;
        im.I_LabelBackColor() = 5;
        // Clearing comes last, after the module has been set up, so that whatever a test finds in
        // the records was caused by the test itself.
        link.emu->ClearRecords();
        link.store->ClearBmpLabels();
        return m;
    }
    // The script runs while the dialog is modal and has to end with a click on OK or Cancel, since
    // that is what lets RunModal return. The result is the closing button's id. The cast holds
    // because the dialog handed to the script is the D built here.
    INT_PTR Run(int image, int group, const std::function<void(D&)>& script, bool* leftOpen = nullptr) {
        D d(nullptr, image, group, 0);
        return guikit::RunModal(
            d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); }, leftOpen);
    }
    // Keeps the intact command frames whose first data byte is the sub-command `sub`. The
    // emptiness test stands before data[0] is read. The frames are copied, so the result stays
    // usable after the records are cleared.
    static std::vector<zolemu::ReceivedFrame> Frames(uint8_t sub) {
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : link.emu->Frames())
            if (f.valid && !f.rawData && !f.data.empty() && f.data[0] == sub) out.push_back(f);
        return out;
    }
    static LOGFONT Arial24() {
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, "Arial");
        lf.lfHeight = 24;
        return lf;
    }
    static bool Enabled(D& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The module's output 0 the only member of group g.
    static void SoleMemberOf(int g, tmodule& m) {
        // Membership is recorded in two places that must agree: the group table lists the module,
        // and the module's B_GroupIndex names the group. TearDown does not reset the group table,
        // so tests that call this do it themselves at their end.
        ResetGroupTable();
        G_GroupHeader.memberCount[g] = 1;
        G_GroupMember[g][0].linkIndex = kLink - 1;
        G_GroupMember[g][0].id = kVideo;
        G_GroupMember[g][0].sid = 0;
        m.B_GroupIndex[0] = g;
    }
    // A mouse message carries client coordinates in one value, y in the high word and x in the low
    // one. The mask keeps a negative x from spilling into y.
    static void ClickAt(D& d, int x, int y) {
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM((y << 16) | (x & 0xFFFF)));
    }

    static inline emulated_link::Link link;
    // Supplies the replies to message boxes and records what was asked. GoogleTest builds a new
    // fixture for each test, so neither replies nor questions carry over.
    guikit::DialogAnswers answers;
};

} // namespace

// The older families: five sizes (stored value - 2 selected), four lines, the 10 x 10 grid.
TEST_F(SettingOSD, OlderFamilyShowsFiveSizesFourLinesAndTheGrid) {
    tmodule& m = Module(9, 0x20050101);
    timage& im = m.B_Image[0][0];
    im.I_LabelSize = 4;
    label_fields::Column(im) = 3;
    label_fields::Row(im) = 7;
    im.OSDString[1] = "Two";
    Run(0, 0, [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Label Properties - Process");
        EXPECT_EQ(d.m_SizeList.GetCount(), 5);
        EXPECT_EQ(d.m_SizeList.GetCurSel(), 2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CAPTION), "Total Characters: 39 /");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), "( 3 : 7 )");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE2), "Two");
        // The count runs over the lines together: "Cam" and "Two" give 3 + 3 = 6.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "6");
        EXPECT_FALSE(Enabled(d, D::IDC_ALIGN_LEFT));
        guikit::SaveScreenshot(&d, "setting_osd_older_grid");
        // Lines 2 to 4 of 10 leave line 1 nine characters of 20.
        for (int id : {D::IDC_LINE2, D::IDC_LINE3, D::IDC_LINE4})
            guikit::TypeText(&d, id, "abcdefghij");
        guikit::TypeText(&d, D::IDC_LINE1, std::string(20, 'x'));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), std::string(9, 'x'));
        // Size "3" gives the window label height 59.
        guikit::PickRow(&d, D::IDC_SIZE, 2);
        EXPECT_EQ(d.m_LabelFont.lfHeight, 59);
        guikit::Click(&d, IDCANCEL);
    });
}

// Family 15 with the offset 240: 32 characters, the pixel text, a click in the top row 240 and in
// the bottom row 0.
TEST_F(SettingOSD, Family15PositionRunsInPixelsFromTheBottom) {
    tmodule& m = Module(15, 0x20090101);
    label_fields::Offset(m.B_Image[0][0]) = 240;
    Run(0, 0, [&](D& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CAPTION), "Total Characters: 32 /");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), " 240 Pixel from Bottom");
        guikit::SaveScreenshot(&d, "setting_osd_family15_marker");
        RECT box;
        // GetWindowRect answers in screen coordinates, while ClickAt sends client ones, hence the
        // conversion.
        d.GetDlgItem(D::IDC_POSITION_BOX)->GetWindowRect(&box);
        d.ScreenToClient(&box);
        // The bottom edge of a RECT lies just outside it, so the click goes two pixels above it,
        // and the later one goes one pixel below the top. Both ends of the range are reached from
        // inside the box.
        ClickAt(d, (box.left + box.right) / 2, box.bottom - 2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), " 0 Pixel from Bottom");
        ClickAt(d, (box.left + box.right) / 2, box.top + 1);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_POSITION_TEXT), " 240 Pixel from Bottom");
        // A click on the position box counts as an edit, so the unchanged mark is gone.
        EXPECT_EQ(d.m_Unchanged, 0);
        guikit::Click(&d, IDCANCEL);
    });
}

// One row of the set-up table: the module to build, then what the dialog must show for it. `name`
// becomes the test's suffix, so it has to be unique and made of letters and digits.
struct SetupCase {
    const char* name;
    int type, outputMode, productMode;
    DWORD bios;
    int sizes;
    const char* caption;
    bool transparency;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingOSDSetup : public SettingOSD, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SettingOSDSetup, SizesCaptionAndTransparencyByModule) {
    const SetupCase& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    // The output mode and the product mode must be in place before Run, because the checked
    // controls are filled while the dialog opens.
    m.B_OutputMode[0] = c.outputMode;
    G_ProductMode = c.productMode;
    Run(0, 0, [&](D& d) {
        EXPECT_EQ(d.m_SizeList.GetCount(), c.sizes);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CAPTION), c.caption);
        EXPECT_EQ(Enabled(d, D::IDC_TRANSPARENCY), c.transparency);
        guikit::Click(&d, IDCANCEL);
    });
}

// Product mode 2 lifts type 17 from 30 to 31 characters. The two type 20 rows lie a day apart and
// also differ in output mode: mode 14 dated 0x20080220 gives two sizes and a live transparency
// slider, mode 0 dated 0x20080219 gives four sizes and a disabled one.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingOSDSetup,
    ::testing::Values(SetupCase{"Family13", 13, 0, 0, 0x20090101, 4, "Total Characters: 30 /", false},
                      SetupCase{"Type17", 17, 0, 0, 0x20090101, 4, "Total Characters: 30 /", false},
                      SetupCase{"Type17ProductMode2", 17, 0, 2, 0x20090101, 4, "Total Characters: 31 /",
                                false},
                      SetupCase{"Type18", 18, 0, 0, 0x20090101, 4, "Total Characters: 32 /", false},
                      SetupCase{"Type20Mode14", 20, 14, 0, 0x20080220, 2, "Total Characters: 30 /", true},
                      SetupCase{"Type20Before0220", 20, 0, 0, 0x20080219, 4, "Total Characters: 30 /", false},
                      SetupCase{"Family16", 16, 0, 0, 0x20090101, 5, "Total Characters: 32 /", true}),
    [](const ::testing::TestParamInfo<SetupCase>& c) { return std::string(c.param.name); });

// Type 17 takes 30 characters, family 16 32; a hidden label disables its controls; group mode
// disables the edits, Update, the alignment and the count.
TEST_F(SettingOSD, LineLimitsHiddenLabelAndGroupMode) {
    // The same 31 characters serve both families: one more than type 17 takes, so the last is
    // dropped, and one fewer than family 16's 32, so they all stay.
    Module(17, 0x20090101);
    Run(0, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_LINE1, std::string(31, 'a'));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), std::string(30, 'a'));
        guikit::Click(&d, IDCANCEL);
    });
    Module(16, 0x20090101);
    Run(0, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_LINE1, std::string(31, 'a'));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), std::string(31, 'a'));
        guikit::Click(&d, IDCANCEL);
    });
    tmodule& m = Module(15, 0x20090101);
    // Bit 0 of the flags says that the label is shown. The next Module() call sets it again, so
    // the group-mode run below starts from a visible label and its disabled controls come from the
    // group argument.
    m.B_Image[0][0].I_Flags = 0;
    Run(0, 0, [&](D& d) {
        for (int id : {D::IDC_LINE1, D::IDC_FONT_COLOR, D::IDC_BACK_COLOR, D::IDC_SIZE, D::IDC_BMP_LABEL})
            EXPECT_FALSE(Enabled(d, id)) << id;
        guikit::Click(&d, IDCANCEL);
    });
    Module(15, 0x20090101);
    Run(0, 1, [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Label Properties - Group");
        for (int id : {D::IDC_LINE1, D::IDC_UPDATE, D::IDC_ALIGN_LEFT, D::IDC_CENTER, D::IDC_COUNT})
            EXPECT_FALSE(Enabled(d, id)) << id;
        guikit::Click(&d, IDCANCEL);
    });
}

// Product mode 3: transparency 0 to 15 by 1, its value at 0 "6.25 ", the preset lists shown.
TEST_F(SettingOSD, ProductMode3TransparencyAndPresets) {
    tmodule& m = Module(17, 0x20090101);
    G_ProductMode = 3;
    label_fields::Transparency(m, 0) = 0;
    Run(0, 0, [&](D& d) {
        // 100 / 16 = 6.25, one share for each of the 16 positions 0 to 15; position 0 already
        // reads as one share.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TRANSPARENCY_TEXT), "6.25 ");
        int lower = 0, upper = 0;
        d.m_Transparency.GetScrollRange(&lower, &upper);
        EXPECT_EQ(upper, 15);
        // A slider reports to its parent with WM_HSCROLL and its own handle in LPARAM, so this
        // message acts like one step on the control. The new value is in the module's record at
        // once, before OK, which is why Cancel has to restore it.
        d.SendMessage(WM_HSCROLL, SB_LINEDOWN, LPARAM(d.m_Transparency.GetSafeHwnd()));
        EXPECT_EQ(label_fields::Transparency(m, 0), 1);
        EXPECT_TRUE(d.GetDlgItem(D::IDC_FONT_PRESET)->IsWindowVisible());
        EXPECT_EQ(d.m_FontPreset.GetCount(), 9);
        guikit::SaveScreenshot(&d, "setting_osd_product_mode3");
        guikit::Click(&d, IDCANCEL);
    });
    // Cancel puts the live transparency back.
    EXPECT_EQ(label_fields::Transparency(m, 0), 0);
}

// Family 15 image 2: the switch stores the three letters as UTF-16 with flags 7 and switching off
// gives the same ANSI text back.
TEST_F(SettingOSD, BitmapSwitchConvertsTheTextBothWays) {
    tmodule& m = Module(15, 0x20090101, 0x20080101, 2, "Abc");
    m.B_Image[0][2].I_Flags = 1;
    Run(2, 0, [&](D& d) {
        guikit::Click(&d, D::IDC_BMP_LABEL);
        const timage& im = m.B_Image[0][2];
        // Bit 0 is the shown bit, and the bits above it hold the label slot, which for family 15
        // is the image number plus one: image 2 gives (3 << 1) | 1 = 7. A slot of zero means a
        // plain text label.
        EXPECT_EQ(im.I_Flags, 7);
        // UTF-16 is stored low byte first, so each ASCII letter is followed by a zero byte: 'A',
        // 0, 'b', 0.
        EXPECT_EQ(im.I_LabelText[0], 'A');
        EXPECT_EQ(im.I_LabelText[1], 0);
        EXPECT_EQ(im.I_LabelText[2], 'b');
        EXPECT_EQ(LabelEditorName(D::kLabelEditor), u"Abc");
        // A bitmap label counts two for each character, so the three letters give 6.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "6");
        guikit::Click(&d, D::IDC_BMP_LABEL);
        EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "Abc");
        EXPECT_EQ(im.I_Flags, 1);
        guikit::Click(&d, IDCANCEL);
    });
}

// Family 16 opens with "BMP Label" checked and Line 1 holding the label (it takes no bitmap labels, so
// the editor stays unused): OK as it opens keeps the label and sends it; unchecking and checking again
// keep the text and ask nothing.
TEST_F(SettingOSD, Family16OkAsItOpensKeepsAndSendsTheLabel) {
    tmodule& m = Module(16, 0x20090101, 0x20080101, 0, "Cam 2");
    const timage& im = m.B_Image[0][0];
    CWnd canvas;
    canvas.Create("Canvas", 0, RECT{0, 0, 960, 540}, nullptr);
    auto window = std::make_unique<W_ImageWnd>(&canvas, kLink, kVideo, 0, 0);
    // Creating the image window may already have put frames on the link. They are dropped here so
    // that the search below sees what the dialog sent.
    link.emu->ClearRecords();
    Run(0, 0, [&](D& d) {
        // The box is checked although the record's flags are 1, with no slot in them: for this
        // family the tick does not mirror the flags.
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_BMP_LABEL), BST_CHECKED);
        EXPECT_TRUE(d.GetDlgItem(D::IDC_LINE1)->IsWindowVisible());
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Cam 2");
        LabelStaticState editor;
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &editor));
        EXPECT_FALSE(editor.visible);
        guikit::SaveScreenshot(&d, "setting_osd_family16_open");
        guikit::Click(&d, D::IDC_BMP_LABEL); // off
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Cam 2");
        EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "Cam 2");
        guikit::Click(&d, D::IDC_BMP_LABEL); // on again
        // The state is a snapshot, so it is fetched again after the clicks.
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &editor));
        EXPECT_FALSE(editor.visible);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Cam 2");
        // Still one for each character, 5 for "Cam 2". The doubling for bitmap labels does not
        // apply here, even with the box ticked.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "5");
        guikit::SaveScreenshot(&d, "setting_osd_family16_ticked_again");
        guikit::Click(&d, IDOK);
    });
    // The streamed text is evaluated only if the expectation fails. The list then has an entry, so
    // index 0 exists.
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
    EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "Cam 2");
    // Frames reach the emulated module asynchronously, so the test waits for at least one before
    // it reads the records.
    link.emu->WaitFrames(1, 3000);
    guikit::ProcessEvents(20);
    // The window table still points at the window owned by `window`. The entry is cleared before
    // the unique_ptr destroys it, so no later code follows a dangling pointer.
    G_pImageWnd[kLink][kVideo][0][0] = nullptr;
    bool sent = false;
    for (const auto& f : Frames(0x64)) {
        const std::string frame(f.data.begin(), f.data.end());
        sent = sent || frame.find("Cam 2") != std::string::npos;
    }
    EXPECT_TRUE(sent) << "the label frame carries the text";
}

// Label OK across the link without groups, family 15: the text follows the bitmap flag. Unticked, a
// plain-ASCII bitmap label goes back to ANSI and a Cyrillic one keeps its bitmap label; ticked, an ANSI
// text becomes UTF-16 with its slot. Each frame carries the text whole.
TEST_F(SettingOSD, LinkWideOkOnFamily15ConvertsTheTextWithTheFlag) {
    const std::u16string cyrillic = u"\u041a\u0430\u043c\u0435\u0440\u0430 1", ascii = u"Image 2";
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        tmodule& m = Module(15, 0x20090101);
        m.B_ImageCount[0] = 3;
        timage* im = m.B_Image[0];
        for (int k = 0; k < 3; ++k) {
            // The images share the crop and colours that Module() gave image 0. Their text is
            // zeroed over the full field, which supplies the terminator for the UTF-16 texts
            // copied in below without one.
            im[k] = m.B_Image[0][0];
            std::memset(im[k].I_LabelText, 0, sizeof im[k].I_LabelText);
        }
        std::memcpy(im[0].I_LabelText, cyrillic.data(), 2 * cyrillic.size());
        // The starting flags follow the slot rule: image 0 as a bitmap label is (1 << 1) | 1 = 3,
        // image 2 is (3 << 1) | 1 = 7, and image 1 has no slot and so is plain text.
        im[0].I_Flags = 0x03;
        std::strcpy(reinterpret_cast<char*>(im[1].I_LabelText), "Cam");
        im[1].I_Flags = 0x01;
        std::memcpy(im[2].I_LabelText, ascii.data(), 2 * ascii.size());
        im[2].I_Flags = 0x07;
        // The link's list of found modules holds just this one, so an OK for the whole link has a
        // single module to go through. TearDown does not reset the count, so it goes back to 0
        // after the run.
        G_FoundCount[kLink] = 1;
        G_FoundID[kLink][0] = kVideo;
        CWnd canvas;
        canvas.Create("Canvas", 0, RECT{0, 0, 960, 540}, nullptr);
        // Declared after the canvas and so destroyed before it: the child windows go before their
        // parent.
        std::vector<std::unique_ptr<W_ImageWnd>> windows;
        for (int k = 0; k < 3; ++k)
            windows.push_back(std::make_unique<W_ImageWnd>(&canvas, kLink, kVideo, 0, k));
        link.emu->ClearRecords();
        Run(0, 1, [&](D& d) {
            // A click toggles the box, so it is sent only when the box is not yet in the wanted
            // state, whatever state the dialog opened with.
            if ((d.IsDlgButtonChecked(D::IDC_BMP_LABEL) == BST_CHECKED) != tick)
                guikit::Click(&d, D::IDC_BMP_LABEL);
            guikit::Click(&d, IDOK);
        });
        guikit::ProcessEvents(20);
        for (int k = 0; k < 3; ++k)
            G_pImageWnd[kLink][kVideo][0][k] = nullptr;
        G_FoundCount[kLink] = 0;
        EXPECT_EQ(std::memcmp(im[0].I_LabelText, cyrillic.data(), 2 * cyrillic.size()), 0);
        // The mask drops the shown bit; what remains is slot 1 << 1 = 2, the one that belongs to
        // image 0. Its Cyrillic text has no plain-ASCII form, so both passes must leave text and
        // slot alone.
        EXPECT_EQ(im[0].I_Flags & 0xFE, 0x02) << "kept as a bitmap label";
        if (tick) {
            const std::u16string cam = u"Cam";
            // The comparison takes in the two terminator bytes, 2 * 3 + 2 = 8, so leftovers behind
            // the converted text would be noticed. The new slot of image 1 gives (2 << 1) | 1 = 5.
            EXPECT_EQ(std::memcmp(im[1].I_LabelText, cam.data(), 2 * cam.size() + 2), 0);
            EXPECT_EQ(im[1].I_Flags, 0x05);
            EXPECT_EQ(std::memcmp(im[2].I_LabelText, ascii.data(), 2 * ascii.size()), 0);
            EXPECT_EQ(im[2].I_Flags, 0x07);
        } else {
            EXPECT_STREQ(reinterpret_cast<const char*>(im[1].I_LabelText), "Cam");
            EXPECT_EQ(im[1].I_Flags, 0x01);
            EXPECT_STREQ(reinterpret_cast<const char*>(im[2].I_LabelText), "Image 2");
            EXPECT_EQ(im[2].I_Flags, 0x01);
            // The text frames, family 15 after 0x20060101: 19.. the text; image 0 16-bit and whole.
            std::map<int, std::vector<uint8_t>> texts;
            // Texts are keyed by the window number in byte 1, and a later frame for the same
            // window replaces an earlier one. The slice leaves out 13 leading bytes and the last
            // byte, so a frame needs at least 15 bytes to hold any text.
            for (const auto& f : Frames(0x64))
                if (f.data.size() > 14)
                    texts[f.data[1]] = std::vector<uint8_t>(f.data.begin() + 13, f.data.end() - 1);
            std::vector<uint8_t> wide;
            for (char16_t c : cyrillic) {
                wide.push_back(uint8_t(c & 0xFF));
                wide.push_back(uint8_t(c >> 8));
            }
            // The slice took off one byte, but a UTF-16 terminator has two, so one zero stays
            // behind the 16 text bytes: 17 in all. The ANSI text of image 2 ends in a single zero
            // and keeps none.
            wide.push_back(0);
            EXPECT_EQ(texts[0], wide);
            EXPECT_EQ(texts[2], std::vector<uint8_t>(ascii.begin(), ascii.end()));
        }
    }
}

// Line 1 holds code-page text: "\u00dcn\u00efc\u00f8d\u00e9 3" is 9 characters and 9 bytes in the record;
// ticking "BMP Label" on family 15 gives the editor what Line 1 shows, also characters the code page
// lacks ("\u041a\u0430\u043c\u0435\u0440\u0430 1"), and unticking a plain-ASCII text asks nothing.
TEST_F(SettingOSD, Line1IsCodePageTextAndTheEditorTakesWhatItShows) {
    tmodule& m = Module(15, 0x20090101, 0x20080101, 0, "");
    const timage& im = m.B_Image[0][0];
    Run(0, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_LINE1, "\u00dcn\u00efc\u00f8d\u00e9 3");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "9");
        // The literal is split because a hex escape swallows every hex digit that follows: "\xEFc"
        // would be read as one escape. Each accented letter is one byte here, whereas the UTF-8
        // text typed above needs two for it.
        EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "\xDC"
                                                                    "n\xEF"
                                                                    "c\xF8"
                                                                    "d\xE9"
                                                                    " 3");
        guikit::SaveScreenshot(&d, "setting_osd_code_page_line");
        guikit::TypeText(&d, D::IDC_LINE1, "\u041a\u0430\u043c\u0435\u0440\u0430 1");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "8");
        guikit::Click(&d, D::IDC_BMP_LABEL);
        EXPECT_EQ(LabelEditorName(D::kLabelEditor), u"\u041a\u0430\u043c\u0435\u0440\u0430 1");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "16") << "twice the characters of a bitmap label";
        guikit::SaveScreenshot(&d, "setting_osd_cyrillic_editor");
        // Typing in the editor: the label, its count and the preview follow.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : d.GetClientWidget()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->text() == QString::fromStdU16String(LabelEditorName(D::kLabelEditor)))
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromStdU16String(u"\u041a\u0430\u043c\u0435\u0440\u0430 12"));
        // QLineEdit emits textEdited for user input and not for setText, so the signal is raised
        // by hand to make the change count as typing.
        emit editor->textEdited(editor->text());
        guikit::ProcessEvents(20);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "18");
        const std::u16string typed = u"\u041a\u0430\u043c\u0435\u0440\u0430 12";
        EXPECT_EQ(std::memcmp(im.I_LabelText, typed.data(), 2 * typed.size() + 2), 0);
        guikit::SaveScreenshot(&d, "setting_osd_cyrillic_typed");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(answers.Asked().empty());
    // This is the same table entry as `m`, set up afresh with an empty text.
    tmodule& plain = Module(15, 0x20090101, 0x20080101, 0, "");
    Run(0, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_LINE1, "Image 2");
        guikit::Click(&d, D::IDC_BMP_LABEL);
        EXPECT_EQ(LabelEditorName(D::kLabelEditor), u"Image 2");
        guikit::Click(&d, D::IDC_BMP_LABEL);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Image 2");
        EXPECT_STREQ(reinterpret_cast<const char*>(plain.B_Image[0][0].I_LabelText), "Image 2");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(answers.Asked().empty());
}

// Type 17, sub-type 2, image 3: a non-ASCII bitmap label switched off with OK becomes "Video 2"; the
// preview's text is cut to 15 characters once at set-up.
TEST_F(SettingOSD, Type17BitmapLabelCutAndDefaultName) {
    tmodule& m = Module(17, 0x20090101, 0x20080101, 3);
    m.B_SubType = 2;
    m.B_BoardCode = 0x6730;
    timage& im = m.B_Image[0][3];
    im.I_Flags = 3;
    // Twenty characters, of which the preview keeps 15. The accented first letter survives that
    // cut, so the text cannot go back to ASCII and switching off has to ask.
    const std::u16string text = u"\u00e9" + std::u16string(19, u'x');
    std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
    std::memcpy(im.I_LabelText, text.data(), 2 * text.size());
    // The reply is queued before the dialog runs, because the question comes up inside the click
    // that unticks the box.
    answers.Push(IDOK);
    Run(3, 0, [&](D& d) {
        EXPECT_EQ(LabelEditorName(D::kLabelEditor).size(), 15u);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_COUNT), "30");
        LabelStaticState editor;
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &editor));
        EXPECT_TRUE(editor.visible);
        EXPECT_FALSE(d.GetDlgItem(D::IDC_LINE1)->IsWindowVisible());
        guikit::SaveScreenshot(&d, "setting_osd_type17_editor");
        guikit::Click(&d, D::IDC_BMP_LABEL);
        EXPECT_STREQ(reinterpret_cast<const char*>(im.I_LabelText), "Video 2");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LINE1), "Video 2");
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Label string error (Not Ascii Characters), press OK use default!! ");
}

// The one sender: family 15, output 1, image 2 uploads for window 8 and sends flags 19; type 17 with
// size class 2 never uploads.
TEST_F(SettingOSD, SendBmpLabelWindowsAndFlags) {
    tmodule& m = Module(15, 0x20090101);
    // The copy gives the image on output 1 the flags, colours and area of the prepared one; its
    // text is then replaced by UTF-16. sizeof includes the terminator, 8 bytes for "Cam".
    m.B_Image[1][2] = m.B_Image[0][0];
    const char16_t text[] = u"Cam";
    std::memcpy(m.B_Image[1][2].I_LabelText, text, sizeof text);
    CWnd ref;
    ref.Create("ref", WS_POPUP, RECT{0, 0, 10, 10}, nullptr);
    const LOGFONT lf = Arial24();
    EXPECT_TRUE(SendBmpLabel(&ref, kLink, kVideo, 1, 2, lf, ImageBmpLabelForm(kLink, kVideo, 1, 2)));
    EXPECT_EQ(link.store->BmpLabels().size(), 1u);
    auto settings = Frames(0x64);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].data[1], 8);
    // The slot is the window number plus one, here counted over both outputs: ((8 + 1) << 1) | 1 =
    // 19.
    EXPECT_EQ(settings[0].data[8], 19);

    tmodule& z = Module(17, 0x20090101);
    // For type 17 the size class sits in the bits from 6 up, above the low flag bits: 2 << 6 is
    // 128, plus 3 is 131.
    z.B_Image[0][0].I_Flags = (2 << 6) | 3;
    std::memcpy(z.B_Image[0][0].I_LabelText, text, sizeof text);
    EXPECT_FALSE(SendBmpLabel(&ref, kLink, kVideo, 0, 0, lf, ImageBmpLabelForm(kLink, kVideo, 0, 0)));
    // The second Module() call emptied the records of the upload above, so these checks see the
    // type 17 attempt alone: neither an image nor a label command went out.
    EXPECT_TRUE(link.store->BmpLabels().empty());
    EXPECT_TRUE(link.emu->Frames().empty());
}

// Line 1 is written into the record as it is typed; Cancel puts every family's text back, and the
// product mode 3 presets with it.
TEST_F(SettingOSD, CancelPutsBackTheLiveTextAndPresets) {
    tmodule& m = Module(13, 0x20090101);
    G_ProductMode = 3;
    label_fields::ColorPreset(m) = 0x12;
    Run(0, 0, [&](D& d) {
        guikit::TypeText(&d, D::IDC_LINE1, "Studio");
        EXPECT_STREQ(reinterpret_cast<const char*>(m.B_Image[0][0].I_LabelText), "Studio");
        guikit::PickRow(&d, D::IDC_FONT_PRESET, 4);
        // The two presets share one byte. Choosing row 4 of the font list replaces the high digit
        // and keeps the low one, 0x12 to 0x42.
        EXPECT_EQ(label_fields::ColorPreset(m), 0x42);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_STREQ(reinterpret_cast<const char*>(m.B_Image[0][0].I_LabelText), "Cam");
    EXPECT_EQ(label_fields::ColorPreset(m), 0x12);
}

// A family-15 upload the board refuses: the label command is still sent, the sender says false.
TEST_F(SettingOSD, RefusedFamily15UploadStillSendsTheLabelButReportsIt) {
    tmodule& m = Module(15, 0x20090101);
    const char16_t text[] = u"Cam";
    std::memcpy(m.B_Image[0][1].I_LabelText, text, sizeof text);
    m.B_Image[0][1].I_Flags = 1;
    // The count is large so that repeated attempts are refused as well. The store is shared by the
    // whole suite, so the refusal is lifted right after the call.
    link.store->RefuseMemoryWrites(50);
    CWnd ref;
    ref.Create("ref", WS_POPUP, RECT{0, 0, 10, 10}, nullptr);
    const LOGFONT lf = Arial24();
    EXPECT_FALSE(SendBmpLabel(&ref, kLink, kVideo, 0, 1, lf, ImageBmpLabelForm(kLink, kVideo, 0, 1)));
    link.store->RefuseMemoryWrites(0);
    const auto settings = Frames(0x64);
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back().data[1], 1);
    // The slot of image 1 is 2, so the flags are 5. They name the slot even though the record held
    // 1 and the upload failed.
    EXPECT_EQ(settings.back().data[8], (2 << 1) | 1);
}

// One row for BmpLabelSizeLimit. `ub` is the scaler's version date, hex digits like the other
// dates, and `limit` the expected result.
struct LimitCase {
    const char* name;
    int type, subType, kind, productMode;
    DWORD ub;
    WORD limit;
};

class BmpLimit : public SettingOSD, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BmpLimit, ByProductModeScalerDateAndSubType) {
    const LimitCase& c = GetParam();
    tmodule& m = Module(c.type, 0x20090101);
    m.B_SubType = BYTE(c.subType);
    G_ProductMode = c.productMode;
    G_ZOLNet[kLink].m_UB1601ver[kVideo] = c.ub;
    EXPECT_EQ(BmpLabelSizeLimit(kLink, kVideo, c.kind), c.limit);
    // The scaler date is not among the fields that Module() sets, so it is put back to 0 here for
    // the tests that follow.
    G_ZOLNet[kLink].m_UB1601ver[kVideo] = 0;
}

// Product mode 2 gives 1792 even with the new scaler date. With that date and product mode 0,
// sub-type 1 gets 1536, twice the 768 of sub-type 3 with kind 0. The day before, sub-type 3 with
// kind 1 gets 1792.
INSTANTIATE_TEST_SUITE_P(Table, BmpLimit,
                         ::testing::Values(LimitCase{"ProductMode2", 17, 3, 0, 2, 0x20100120, 1792},
                                           LimitCase{"NewScalerWide", 17, 1, 0, 0, 0x20100120, 1536},
                                           LimitCase{"NewScalerKind0", 17, 3, 0, 0, 0x20100120, 768},
                                           LimitCase{"OldScalerKind1", 17, 3, 1, 0, 0x20100119, 1792},
                                           LimitCase{"Family15Kind0", 15, 0, 0, 0, 0, 896}),
                         [](const ::testing::TestParamInfo<LimitCase>& c) {
                             return std::string(c.param.name);
                         });

// The older families pick their colours from the OSD pickers: a grid cell for the font, a filter cell
// for the background; OK stores both indexes. With the label hidden the picker leaves them.
TEST_F(SettingOSD, OlderFamilyColoursComeFromTheOSDPickers) {
    tmodule& m = Module(9, 0x20050101);
    // The picker runs modally inside the click, so the observer that drives it must be set first.
    // It removes itself before running the script, so it does not catch a further dialog. The
    // reset after the click covers the case where no picker opened.
    const auto pick = [](D& d, int button, const std::function<void(D_OSDColourPicker&)>& inPicker) {
        CDialog::SetModalObserver([&](CDialog& p) {
            CDialog::SetModalObserver(nullptr);
            inPicker(static_cast<D_OSDColourPicker&>(p));
        });
        guikit::Click(&d, button);
        CDialog::SetModalObserver(nullptr);
    };
    const auto clickCentre = [](CDialog& p, const RECT& r) {
        const LPARAM at = LPARAM(((r.top + r.bottom) / 2) << 16 | ((r.left + r.right) / 2));
        p.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    };
    Run(0, 0, [&](D& d) {
        pick(d, D::IDC_FONT_COLOR, [&](D_OSDColourPicker& p) {
            EXPECT_EQ(p.GetTemplateId(), 181u);
            EXPECT_EQ(p.m_OpeningIndex, 39);
            clickCentre(p, p.GridCell(26));
            guikit::Click(&p, IDOK);
        });
        EXPECT_EQ(d.m_FontColor, 26);
        pick(d, D::IDC_BACK_COLOR, [&](D_OSDColourPicker& p) {
            EXPECT_EQ(p.GetTemplateId(), 203u);
            EXPECT_EQ(p.m_OpeningIndex, 5);
            clickCentre(p, p.FilterCell(2));
            guikit::Click(&p, IDOK);
        });
        // A filter cell's number is not its colour index: cell 2 yields 52, while grid cell 26
        // yields 26.
        EXPECT_EQ(d.m_BackColor, 52);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_Image[0][0].I_LabelFontColor(), 26);
    EXPECT_EQ(m.B_Image[0][0].I_LabelBackColor(), 52);

    // The record keeps 26 and 52 from the OK above. With the shown bit off, cell 3 is picked and
    // confirmed in the picker, yet the dialog must still hold 26.
    m.B_Image[0][0].I_Flags = 0;
    Run(0, 0, [&](D& d) {
        pick(d, D::IDC_FONT_COLOR, [&](D_OSDColourPicker& p) {
            clickCentre(p, p.GridCell(3));
            guikit::Click(&p, IDOK);
        });
        EXPECT_EQ(d.m_FontColor, 26);
        guikit::Click(&d, IDCANCEL);
    });
}

// A type-17 output of a window group in full screen: Update brings the front layer (entry 4) to the
// top of the module, OK and Cancel raise the full-screen image in layer order again; outside a window
// group none of it.
TEST_F(SettingOSD, WindowGroupInFullScreenRaisesItsImagesAgain) {
    tmodule& m = Module(17, 0x20090101);
    constexpr int kGroup = 3;
    SoleMemberOf(kGroup, m);
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 0;
    // Entry 4 names image 2, so that is the image Update is expected to raise. The full-screen
    // image is 0, which keeps the two kinds of raise distinguishable.
    const BYTE layers[8] = {0, 1, 2, 3, 2, 0, 0, 0};
    std::memcpy(m.B_LayerOrder, layers, sizeof layers);
    CWnd canvas;
    canvas.Create("Canvas", 0, RECT{0, 0, 960, 540}, nullptr);
    for (int i = 0; i < 4; ++i) {
        m.B_Image[0][i].I_IsOpen = 1;
        // The constructor enters the window in G_pImageWnd, which is how the loop at the end finds
        // and deletes it.
        new W_ImageWnd(&canvas, kLink, kVideo, 0, i);
    }
    // Lists the images of the 0x45 frames in the order they were sent; the low five bits of byte 1
    // are the image. Pending events are processed first so that queued sends are included.
    const auto raises = [] {
        guikit::ProcessEvents(20);
        std::vector<int> images;
        for (const auto& f : Frames(0x45))
            images.push_back(f.data[1] & 0x1F);
        return images;
    };
    for (const bool windowGroup : {true, false}) {
        SCOPED_TRACE(windowGroup ? "window group" : "plain group");
        G_GroupLayoutFullScreen[kGroup] = windowGroup ? 1 : 0;
        Run(0, 0, [&](D& d) {
            // Cleared inside the script, because opening the dialog may send frames of its own.
            // The second clearing, before Cancel, separates the raises of closing from those of
            // Update.
            link.emu->ClearRecords();
            guikit::Click(&d, D::IDC_UPDATE);
            EXPECT_EQ(raises(), windowGroup ? std::vector<int>{2} : std::vector<int>{}) << "entry 4";
            link.emu->ClearRecords();
            guikit::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(raises().empty(), !windowGroup) << "Cancel raises the full-screen image";
        Run(0, 0, [&](D& d) {
            // The typed text gives OK a changed label to store, unlike the Cancel run before it.
            guikit::TypeText(&d, D::IDC_LINE1, "Studio");
            link.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(raises().empty(), !windowGroup) << "OK raises the full-screen image";
    }
    G_GroupLayoutFullScreen[kGroup] = 0;
    // Looping by reference lets each table entry be cleared along with its window. This happens
    // while the canvas, their parent, still exists; deleting an empty entry does nothing.
    for (auto*& w : G_pImageWnd[kLink][kVideo][0]) {
        delete w;
        w = nullptr;
    }
    ResetGroupTable();
}

// OK in a window group: a member's shown clock of family 15 comes above its image windows; outside a
// window group it stays where it was.
TEST_F(SettingOSD, WindowGroupOkRaisesTheMembersClocks) {
    tmodule& m = Module(15, 0x20090101);
    constexpr int kGroup = 4;
    SoleMemberOf(kGroup, m);
    m.B_Clock[0].ClockFlags = 1;
    CWnd canvas;
    canvas.Create("Canvas", 0, RECT{0, 0, 960, 540}, nullptr);
    auto clock = std::make_unique<W_ClockWnd>(&canvas, kLink, kVideo, 0);
    // The clock is entered in the window table by hand so that the dialog can find it, and taken
    // out again below before its owner releases it.
    G_pClockWnd[kLink][kVideo][0] = clock.get();
    for (const bool windowGroup : {false, true}) {
        G_GroupLayoutFullScreen[kGroup] = windowGroup ? 1 : 0;
        auto image = std::make_unique<W_ImageWnd>(&canvas, kLink, kVideo, 0, 0); // above the clock
        EXPECT_EQ(Run(0, 0, [&](D& d) { guikit::Click(&d, IDOK); }), IDOK);
        guikit::ProcessEvents();
        // The first window in the list is the topmost. Each pass creates a new image window over
        // the clock, so the clock can be in front only if OK raised it in that pass.
        const std::vector<CWnd*> order = guikit::ZOrder(&canvas);
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front() == clock.get(), windowGroup)
            << (windowGroup ? "window group" : "plain group");
        // The image window dies at the end of this pass, so its table entry is cleared first.
        G_pImageWnd[kLink][kVideo][0][0] = nullptr;
    }
    G_pClockWnd[kLink][kVideo][0] = nullptr;
    G_GroupLayoutFullScreen[kGroup] = 0;
    ResetGroupTable();
}

} // namespace setting_osd_tests
