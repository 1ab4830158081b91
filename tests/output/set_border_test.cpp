// "Set Border" over emulated modules: the width steps of each family and the border frames they send,
// "Enable", schemes and the colour dialog, the preview's pixels, the group and link walks and Cancel.
#include <cstring>
#include <vector>

#include "crop_dialog_fixture.h"
#include "output/set_border.h"
#include "startup/detection_state.h"

namespace output_dialogs::set_border_tests {
namespace {

using D = D_SetBorder;
using Bytes = std::vector<uint8_t>;
// First data byte of a border frame; Borders picks frames by it.
constexpr uint8_t kBorderCommand = 0x65;

// Fixture of the border dialog. WithBorder prepares a module, Open runs a script against the
// dialog, and Borders gives the border frames that the emulated modules on its link received.
class SetBorder : public OutputDialogs {
  protected:
    // The tests switch these on to let OK walk a group or a link. Left set, they would let the
    // next test's OK reach modules it didn't set up.
    void TearDown() override {
        G_IsSystem_agi = 0;
        G_LinkInUse[kLink] = 0;
        G_FoundCount[kLink] = 0;
        OutputDialogs::TearDown();
    }
    // Module `id` of that kind and board generation; image 0's border byte as given.
    tmodule& WithBorder(Kind kind, int generation, BYTE border, int id = 1) {
        // The border byte holds the width in its low bits and "off" in 0x80: 0x84 is a border of
        // width 4 that is switched off. The board class decides how many line colours the board
        // has.
        tmodule& m = Module(kind, id);
        m.B_BoardClass = static_cast<BYTE>(generation);
        m.B_Image[0][0].I_Border = border;
        return m;
    }
    INT_PTR Open(const std::function<void(D&)>& script, int group = 0, int id = 1, int image = 0) {
        D dialog(nullptr, kLink, id, image, group, 0);
        return Run<D>(dialog, script);
    }
    // The data of the border frames module `id` received (every module for -1).
    static std::vector<Bytes> Borders(int id = -1) {
        // The data comes without the module ID, so the indices in the tests are those of the frame
        // itself: [0] is the command.
        std::vector<Bytes> out;
        for (const auto& f : Frames())
            if (!f.data.empty() && f.data[0] == kBorderCommand && (id < 0 || f.id == id))
                out.push_back(f.data);
        return out;
    }
    static int Range(D& d) {
        // Only the upper end is returned; the lower one is read because the call gives both.
        int lo = 0, hi = 0;
        d.m_Width.GetScrollRange(&lo, &hi);
        return hi;
    }
};

// Arrows by 2 and even thumbs on types 17 and 20, by 1 on family 15; one frame each step, in the
// form of the style; a position equal to the width sends nothing.
struct WidthCase {
    const char* name;
    // arrow is the width after one arrow click from 0; thumb5 is the width after the thumb is
    // dropped at 5, which is 4 where widths must be even.
    int type, generation, arrow, thumb5;
    size_t length;
    int widthByte; // the data byte that carries the width
};

// One run per WidthCase, with the fixture's helpers at hand.
class BorderWidth : public SetBorder, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(BorderWidth, StepsAndFrames) {
    const WidthCase c = GetParam();
    WithBorder({c.type, 0}, c.generation, 0);
    Open([&](D& d) {
        // The range follows the board generation, while the step follows the type: type 18 is of
        // generation 3 with a range of 6, but steps by 1.
        EXPECT_EQ(Range(d), c.generation == 3 ? 6 : 16);
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(d.m_nWidth, c.arrow);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_WIDTH_TEXT), std::to_string(c.arrow));
        DropThumb(d, D::IDC_WIDTH_BAR, 5);
        EXPECT_EQ(d.m_nWidth, c.thumb5);
        // The thumb was dropped at 5. On types 17 and 20 the bar itself must move back to 4 and
        // not just the stored width, or text and thumb would disagree.
        EXPECT_EQ(d.m_Width.GetScrollPos(), c.thumb5);
        const auto frames = Borders(1);
        // One frame for the arrow and one for the whole drop of the thumb, sent at once and not
        // held back until OK. An ASSERT, because both entries are indexed below.
        ASSERT_EQ(frames.size(), 2u);
        for (const Bytes& f : frames)
            EXPECT_EQ(f.size(), c.length);
        EXPECT_EQ(frames[0][size_t(c.widthByte)], c.arrow);
        EXPECT_EQ(frames[1][size_t(c.widthByte)], c.thumb5);
        // The module's own border byte follows the bar before OK, which is why Cancel has to
        // restore it.
        EXPECT_EQ(G_Module[kLink][1].B_Image[0][0].I_Border, c.thumb5);
        link.emu->ClearRecords();
        // Uses the rounded width and not 5, so the drop lands exactly on the present position.
        DropThumb(d, D::IDC_WIDTH_BAR, c.thumb5);
        EXPECT_TRUE(Borders().empty()) << "the width unchanged";
        guikit::Click(&d, IDOK);
    });
}

// On types 17, 18 and 20 the width is in byte 3, since byte 2 carries the on/off state there, as
// the test of "Enable" checks on a type 17. Families 14 and 15 have the width in byte 2.
INSTANTIATE_TEST_SUITE_P(Types, BorderWidth,
                         ::testing::Values(WidthCase{"Type17", 17, 3, 2, 4, 22, 3},
                                           WidthCase{"Type20", 20, 3, 2, 4, 23, 3},
                                           WidthCase{"Type18", 18, 3, 1, 5, 22, 3},
                                           WidthCase{"Family15", 15, 1, 1, 5, 22, 2},
                                           WidthCase{"Family14", 14, 1, 1, 5, 12, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SetBorder, GenerationDecidesLinesRangeAndPreview) {
    tmodule& m = WithBorder({17, 0}, 3, 3);
    // A reference into the module, so the memcpy below sets the colours that the dialog will read.
    BYTE(&c)[6][3] = m.B_Image[0][0].I_BorderColor;
    // Six different colours, so that a sampled pixel names the line it came from.
    const BYTE lines[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                              {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::memcpy(c, lines, sizeof lines);
    Open([&](D& d) {
        EXPECT_EQ(d.m_nLines, 6);
        EXPECT_EQ(d.GetWindowText(), "Border Properties - Process");
        for (UINT id = D::IDC_LINE1; id <= D::IDC_LINE6; ++id)
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        // Gives the dialog time to paint before the picture is taken.
        guikit::ProcessEvents(30);
        const QImage shot = guikit::Grab(&d);
        // The control's rectangle comes in screen coordinates and is turned into the dialog's,
        // which are those of the grabbed picture. Sampling at half height meets only the left
        // sides of the nested frames.
        RECT f{};
        d.GetDlgItem(D::IDC_PREVIEW)->GetWindowRect(&f);
        d.ScreenToClient(&f);
        // Frames inset i + 2 in line i + 1's colour, width 3: three of them.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(guikit::PixelAt(shot, f.left + i + 2, (f.top + f.bottom) / 2),
                      RGB(lines[i][0], lines[i][1], lines[i][2]))
                << "line " << i + 1;
        EXPECT_NE(guikit::PixelAt(shot, f.left + 5, (f.top + f.bottom) / 2), RGB(255, 255, 0))
            << "beyond width";
        // Scheme 5's swatch: line 1 of it at inset 2, line 6 at inset 7.
        RECT s{};
        // The swatches have consecutive IDs, so + 4 is scheme 5.
        d.GetDlgItem(D::IDC_SWATCH1 + 4)->GetWindowRect(&s);
        d.ScreenToClient(&s);
        EXPECT_EQ(guikit::PixelAt(shot, s.left + 2, (s.top + s.bottom) / 2), RGB(64, 240, 255));
        EXPECT_EQ(guikit::PixelAt(shot, s.left + 7, (s.top + s.bottom) / 2), RGB(64, 48, 51));
        guikit::SaveScreenshot(&d, "set_border_generation3");
        guikit::Click(&d, IDOK);
    });
    // Generation 1: three lines, nine frames, three per line colour, whatever the width.
    m.B_BoardClass = 1;
    // The same module is turned into another kind in place: style 14, three lines and a width of
    // 1. The colours stay, and the first three of them are looked for below.
    m.I_Style = 14;
    m.B_Image[0][0].I_Border = 1;
    Open(
        [&](D& d) {
            EXPECT_EQ(d.m_nLines, 3);
            EXPECT_EQ(Range(d), 16);
            EXPECT_EQ(d.GetWindowText(), "Border Properties - Group");
            for (UINT id = D::IDC_LINE1 + 3; id <= D::IDC_LINE6; ++id)
                EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
            for (UINT id = D::IDC_SCHEME1; id <= D::IDC_SCHEME8; ++id)
                EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
            guikit::ProcessEvents(30);
            const QImage shot = guikit::Grab(&d);
            RECT f{};
            d.GetDlgItem(D::IDC_PREVIEW)->GetWindowRect(&f);
            d.ScreenToClient(&f);
            const int y = (f.top + f.bottom) / 2;
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(guikit::PixelAt(shot, f.left + k + 2, y),
                          RGB(lines[k / 3][0], lines[k / 3][1], lines[k / 3][2]))
                    << "inset " << k + 2;
            guikit::SaveScreenshot(&d, "set_border_generation1");
        },
        1);
}

// Family 15 after 2005-12-20 and types 17, 18 and 20 may switch the border; family 16 never.
TEST_F(SetBorder, EnableGatesAndAnOffBorder) {
    // A module kind, and whether its "Enable" box may be used.
    struct Gate {
        Kind kind;
        bool usable;
    };
    for (const Gate& g : {Gate{{15, 0, 0x20051220}, false}, Gate{{15, 0, 0x20051221}, true},
                          Gate{{16, 0, 0x20120101}, false}, Gate{{17, 0}, true}}) {
        // Border 2 has 0x80 clear, so the border is on for all four kinds. Where the box isn't
        // usable it must still open unchecked, whatever the byte says.
        WithBorder(g.kind, 1, 2);
        Open([&](D& d) {
            EXPECT_EQ(d.GetDlgItem(D::IDC_ENABLE)->IsWindowEnabled(), g.usable)
                << g.kind.type << " " << std::hex << g.kind.bios;
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ENABLE) != 0, g.usable);
        });
    }
    // Off, with width 4 kept underneath. The width must survive the switching: OK is expected to
    // leave 4 and not 0.
    tmodule& m = WithBorder({17, 0}, 3, 0x84);
    Open([&](D& d) {
        EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_ENABLE));
        for (UINT id : {UINT(D::IDC_SELECT_COLOR), UINT(D::IDC_WIDTH_TEXT), UINT(D::IDC_ALL_LINES),
                        UINT(D::IDC_WIDTH_BAR), UINT(D::IDC_LINE1), UINT(D::IDC_LINE6), UINT(D::IDC_SCHEME1),
                        UINT(D::IDC_SCHEME8)})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_ENABLE);
        EXPECT_TRUE(d.GetDlgItem(D::IDC_WIDTH_BAR)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(D::IDC_LINE6)->IsWindowEnabled());
        // Switching on waits for OK, unlike a step of the width bar, which sends at once.
        EXPECT_TRUE(Borders().empty()) << "nothing until OK";
        guikit::Click(&d, IDOK);
    });
    // The 0x80 is gone and the width has stayed.
    EXPECT_EQ(m.B_Image[0][0].I_Border, 4);
    const auto frames = Borders(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], 1) << "on";
    EXPECT_EQ(frames[0][3], 4);
}

TEST_F(SetBorder, SchemesAndTheColourDialog) {
    tmodule& m = WithBorder({17, 0}, 3, 2);
    // Reads straight from the module, so each check below sees the colours as the dialog has them
    // at that moment, before OK.
    const BYTE(&c)[6][3] = m.B_Image[0][0].I_BorderColor;
    UserDialogAnswer red, green;
    red.colour = RGB(200, 10, 20);
    green.colour = RGB(1, 250, 3);
    // Answers for the colour dialog, used up in the order pushed: the first for the single line,
    // the second for all lines.
    answers.Push(red);
    answers.Push(green);
    Open([&](D& d) {
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_SCHEME1 + 4);
        // 18 bytes are six lines of three colour bytes.
        EXPECT_EQ(std::memcmp(c, D::kSchemes[4], 18), 0);
        EXPECT_EQ(Bytes(c[0], c[0] + 3), (Bytes{64, 240, 255}));
        EXPECT_EQ(d.GetCheckedRadioButton(D::IDC_SCHEME1, D::IDC_SCHEME8), int(D::IDC_SCHEME1 + 4));
        guikit::Click(&d, D::IDC_LINE1 + 2);
        EXPECT_EQ(d.m_nLine, 2);
        guikit::Click(&d, D::IDC_SELECT_COLOR);
        EXPECT_EQ(Bytes(c[2], c[2] + 3), (Bytes{200, 10, 20}));
        EXPECT_EQ(Bytes(c[1], c[1] + 3), (Bytes{64, 192, 204})) << "only the selected line";
        guikit::Click(&d, D::IDC_ALL_LINES);
        // With "all lines" set there is no line to pick, so the line buttons are greyed and the
        // next colour goes to all six.
        EXPECT_FALSE(d.GetDlgItem(D::IDC_LINE1)->IsWindowEnabled());
        guikit::Click(&d, D::IDC_SELECT_COLOR);
        for (int line = 0; line < 6; ++line)
            EXPECT_EQ(Bytes(c[line], c[line] + 3), (Bytes{1, 250, 3})) << line;
        EXPECT_TRUE(Borders().empty()) << "nothing until OK";
        guikit::Click(&d, IDOK);
    });
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Colour);
    EXPECT_EQ(answers.Asked()[0].flags, CC_FULLOPEN);
    const auto frames = Borders(1);
    ASSERT_EQ(frames.size(), 1u);
    // The first colour follows the width, in bytes 4 to 6 of the frame.
    EXPECT_EQ(Bytes(frames[0].begin() + 4, frames[0].begin() + 7), (Bytes{1, 250, 3}));
}

// Cancel brings back the width, all six line colours (a scheme wrote them all) and the window rates,
// and sends the restored border.
TEST_F(SetBorder, CancelRestoresWidthColoursAndRates) {
    tmodule& m = WithBorder({17, 0}, 1, 2);
    timage& im = m.B_Image[0][0];
    BYTE before[6][3];
    // Eighteen different values, up to 17 * 7 = 119, so a colour restored to the wrong place would
    // show.
    for (int i = 0; i < 18; ++i)
        before[i / 3][i % 3] = static_cast<BYTE>(i * 7);
    std::memcpy(im.I_BorderColor, before, sizeof before);
    // The window rates are kept here because the script changes them below through Window, as if
    // the image had been moved while the dialog was open.
    const std::vector<double> window = Goal(im);
    G_ProductMode = 1;
    Windows();
    Open([&](D& d) {
        ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarAddPage);
        guikit::Click(&d, D::IDC_SCHEME1 + 1);
        Window(im, 0.1, 0.1, 0.2, 0.2);
        // Drops the frames of the width step, leaving only what Cancel sends.
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(im.I_Border, 2);
    EXPECT_EQ(std::memcmp(im.I_BorderColor, before, sizeof before), 0) << "lines 4 to 6 too";
    EXPECT_EQ(Goal(im), window);
    const auto frames = Borders(1);
    ASSERT_EQ(frames.size(), 1u);
    // The frame has to carry the restored width, so the module's byte must be put back before the
    // frame is built.
    EXPECT_EQ(frames[0][3], 2);
    // Nothing changed: Cancel still sends.
    Open([&](D& d) { guikit::Click(&d, IDCANCEL); });
    EXPECT_EQ(Borders(1).size(), 1u);
}

// The group walk on the dialog's link: a TEQ member skipped, image 4 of a type-18 member untouched, a
// type-17 member's odd width rounded down to even.
TEST_F(SetBorder, GroupWalk) {
    tmodule& self = WithBorder({15, 0, 0x20120101}, 3, 0);
    tmodule& t17 = Module({17, 0}, 2);
    tmodule& t18 = Module({18, 0}, 3);
    tmodule& teq = Module({19, 0}, 4);
    // Six images, so that the walk goes past image 4: five frames are expected, and image 5 must
    // get its border although image 4 doesn't.
    t18.B_ImageCount[0] = 6;
    t18.B_BoardClass = 3;
    t17.B_BoardClass = 1;
    // A mark on the dialog's own module. It is looked for on the type 18 member at the end, to see
    // that OK hands the switch on.
    self.B_BorderSwitch[0] = 3;
    self.B_GroupIndex[0] = 0;
    for (int id : {1, 2, 3, 4})
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    // Switched off with width 0: a value OK won't write here, so an image that was passed over can
    // be recognised.
    for (tmodule* m : {&t17, &t18, &teq})
        for (timage& im : m->B_Image[0])
            im.I_Border = 0x80;
    Open(
        [&](D& d) {
            DropThumb(d, D::IDC_WIDTH_BAR, 5);
            guikit::Click(&d, D::IDC_SCHEME1 + 4);
            // The width step has already sent a frame to the dialog's own module; without this it
            // would add to the count of OK's frames.
            link.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        },
        1);
    EXPECT_EQ(Borders(1).size(), 4u);
    EXPECT_EQ(Borders(2).size(), 4u);
    EXPECT_EQ(Borders(3).size(), 5u) << "image 4 passed over";
    EXPECT_TRUE(Borders(4).empty()) << "TEQ";
    // The dialog's width is 5, valid on its family 15; the type 17 member takes 4.
    EXPECT_EQ(t17.B_Image[0][1].I_Border, 4);
    EXPECT_EQ(Bytes(t17.B_Image[0][1].I_BorderColor[2], t17.B_Image[0][1].I_BorderColor[2] + 3),
              (Bytes{64, 160, 170}));
    // Index 2, the third line, has scheme 5's colour, while index 3 is still 0. Generation 1 stops
    // there.
    EXPECT_EQ(t17.B_Image[0][1].I_BorderColor[3][0], 0) << "a three-line board takes three";
    EXPECT_EQ(t18.B_Image[0][5].I_Border, 5);
    EXPECT_EQ(t18.B_Image[0][4].I_Border, 0x80);
    EXPECT_EQ(t18.B_Image[0][5].I_BorderColor[5][1], 48);
    EXPECT_EQ(t18.B_BorderSwitch[0], 3);
    EXPECT_EQ(teq.B_Image[0][0].I_Border, 0x80);
}

// A group across two links whose members have one ID (as two boards' first modules): each member's
// border goes to its own board, none of them twice to the dialog's.
class SetBorderTwoLinks : public SetBorder {
  protected:
    static constexpr int kOther = kLink + 1;
    // The base starts the dialog's link first and the second one is added to it. Tear-down goes
    // the other way round.
    static void SetUpTestSuite() {
        SetBorder::SetUpTestSuite();
        other.Start(kOther);
    }
    static void TearDownTestSuite() {
        other.Stop();
        SetBorder::TearDownTestSuite();
    }
    // Static, because the second link is started once for the suite and not for each test.
    static inline emulated_link::Link other;
};

TEST_F(SetBorderTwoLinks, GroupWalkSendsEachMemberOnItsOwnLink) {
    tmodule& self = WithBorder({15, 0, 0x20120101}, 3, 0);
    self.B_GroupIndex[0] = 0;
    other.Module(1, 15);
    tmodule& far = G_Module[kOther][1];
    // The whole record is copied, group index included, so the two modules differ only in their
    // link. Telling them apart by ID alone would fail.
    far = self;
    // Set after the copy, so a border of 5 found here later must come from the walk.
    for (timage& im : far.B_Image[0])
        im.I_Border = 0x80;
    SetGroupMember(0, 1, 0, kLink);
    AppendGroupMember(0, 1, 0, kOther);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = G_LinkInUse[kOther] = 1;
    Open(
        [&](D& d) {
            DropThumb(d, D::IDC_WIDTH_BAR, 5);
            link.emu->ClearRecords();
            // Both emulators keep their own records, so both are cleared before OK.
            other.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        },
        1);
    EXPECT_EQ(Borders(1).size(), 4u) << "the dialog's link: its own member once";
    // Borders reads the frames of the dialog's link, so those of the other link are counted here
    // by the same command byte, with the module ID checked as well.
    size_t farBorders = 0;
    for (const auto& f : other.emu->Frames())
        farBorders += f.valid && !f.data.empty() && f.data[0] == kBorderCommand && f.id == 1;
    EXPECT_EQ(farBorders, 4u);
    EXPECT_EQ(far.B_Image[0][2].I_Border, 5);
    // TearDown resets only the dialog's link, so this one is put back here.
    G_LinkInUse[kOther] = 0;
}

// Without a group file: output 0 of each found module; none found closes unsent.
TEST_F(SetBorder, LinkWalk) {
    WithBorder({17, 0}, 3, 0);
    tmodule& other = Module({20, 0}, 2);
    Module({19, 0}, 3);
    // The found count is still 0, so the walk has no module to visit and OK closes without a
    // frame.
    Open([&](D& d) { guikit::Click(&d, IDOK); }, 1);
    EXPECT_TRUE(Borders().empty());
    G_FoundCount[kLink] = 3;
    // The found list is out of ID order and has the family 19 module in the middle, so the walk
    // must skip it and still go on to module 1.
    G_FoundID[kLink][0] = 2;
    G_FoundID[kLink][1] = 3;
    G_FoundID[kLink][2] = 1;
    Open(
        [&](D& d) {
            ClickScrollBar(d, D::IDC_WIDTH_BAR, QStyle::SC_ScrollBarAddLine);
            link.emu->ClearRecords();
            guikit::Click(&d, IDOK);
        },
        1);
    EXPECT_EQ(Borders(2).size(), 4u);
    EXPECT_EQ(Borders(1).size(), 4u);
    EXPECT_TRUE(Borders(3).empty()) << "family 19";
    // One arrow click on the type 17 gives width 2, and the type 20 module has it down to its
    // image 3.
    EXPECT_EQ(other.B_Image[0][3].I_Border, 2);
}

} // namespace
} // namespace output_dialogs::set_border_tests
