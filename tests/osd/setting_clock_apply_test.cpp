// The Setting Clock dialog's sending against an emulated module: the clock box rule, "Update", the
// time buttons, the bitmap label and OK with its Module.sys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "clock_dialog_fixture.h"

namespace clock_dialog::setting_clock_apply_tests {
namespace {

// The box rule: the stored box (output pixels on 1920 x H') and the box the frame carries.
struct BoxCase {
    // Becomes the test's name, so it must be unique and without spaces or punctuation.
    const char* name;
    int type;
    Firmware fw;
    // These go into the module's clock font and the clock's flags, label flags, label size and
    // border before the dialog opens.
    BYTE analog, flags, labelFlags, labelSize, border;
    RECT box;    // as stored before, on 1920 x 1076
    RECT stored; // after, on 1920 x 1076 (unchanged when the kind stores nothing)
    // The right and bottom members hold the width and height here: {388, 200, 112, 100} is the box
    // from (388, 200) to (500, 300).
    RECT frame;  // left, top, width, height
};

// The fixture is already a gtest class, so the parameter comes in through WithParamInterface
// instead of TestWithParam, which would bring a second Test base.
class ClockBoxRule : public ClockDialog, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ClockBoxRule, StoresTheBoxSendsItWithoutTheLabelAndMovesTheWindow) {
    const BoxCase& k = GetParam();
    tmodule& m = Module(k.type, k.fw);
    m.B_ClockFont = k.analog;
    tclock& c = m.B_Clock[0];
    c.ClockFlags = k.flags;
    c.ClockLabelFlags = k.labelFlags;
    c.ClockLabelSize = k.labelSize;
    c.ClockBorder = k.border;
    W_ClockWnd& wnd = ClockWindow();
    // A clock with the logo flag on a BIOS value above 0x20060313 may use the full output height;
    // the others lose four lines. The analog logo case shows it: a box 100 high reaching below the
    // output is sent at top 980 = 1080 - 100, where the four lines would have made it 976.
    const int usable = (k.flags & kClockLogo) && k.fw.bios > 0x20060313 ? kOutH : kOutH - 4;
    // The box is kept as rates of the usable height, so it has to be written and read back with
    // the same height; another one would shift top and bottom.
    SetBox(c, k.box.left, k.box.top, k.box.right, k.box.bottom, usable);
    std::vector<ClockFrame> frames;
    RECT stored{}, window{};
    // Frames, stored box and window are all read before Cancel, so nothing Cancel restores or
    // sends can mix with the result of "Update".
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_UPDATE);
        frames = Frames();
        stored = StoredBox(c, usable);
        wnd.GetWindowRect(&window);
        guikit::Click(&d, IDCANCEL);
    });
    // An assertion, because the next line indexes the first frame.
    ASSERT_EQ(frames.size(), 1u);
    const ClockFrame& f = frames[0];
    EXPECT_EQ(f.left, k.frame.left);
    EXPECT_EQ(f.top, k.frame.top);
    EXPECT_EQ(f.width, k.frame.right);
    EXPECT_EQ(f.height, k.frame.bottom);
    EXPECT_EQ(stored.left, k.stored.left);
    EXPECT_EQ(stored.top, k.stored.top);
    EXPECT_EQ(stored.right, k.stored.right);
    EXPECT_EQ(stored.bottom, k.stored.bottom);
    // The clock window on the canvas box of the stored rates.
    EXPECT_NEAR(window.left, stored.left * kCanvasW / kOutW, 1);
    EXPECT_NEAR(window.right, stored.right * kCanvasW / kOutW, 1);
    EXPECT_NEAR(window.top, stored.top * kCanvasH / usable, 1);
}

constexpr Firmware kOld{0x20050101};
// The same first value as kOld; only the third differs, so a changed result must come from that
// one.
constexpr Firmware kNewOsd{0x20050101, 0, 0x20070723};
constexpr Firmware kExactBios{0x20070808};
// Later than 0x20060313, so the logo case with this firmware gets the full output height.
constexpr Firmware kAnalogFw{0x20060401};

// A box 100 wide becomes 112 with its right edge kept: 500 - 112 = 388. A box from 1000 to 1100
// moves up by 24 to end at 1076, and one 1200 high is cut to 1076. With a label the stored box
// grows from 30 to 51 or 53 lines, depending on the firmware, while the frame carries 17 in both
// cases. The analog box is first widened to 112 and then made a square of 224 from the new left
// edge, 388 + 224 = 612.
INSTANTIATE_TEST_SUITE_P(Boxes, ClockBoxRule,
                         ::testing::Values(BoxCase{"NarrowWidenedToTheLeft",
                                                   15,
                                                   kOld,
                                                   0,
                                                   1,
                                                   0,
                                                   0,
                                                   0,
                                                   {400, 200, 500, 300},
                                                   {388, 200, 500, 300},
                                                   {388, 200, 112, 100}},
                                           BoxCase{"LabelOlderTableClockPart17",
                                                   15,
                                                   kOld,
                                                   0,
                                                   1,
                                                   1,
                                                   1,
                                                   0,
                                                   {400, 200, 600, 230},
                                                   {400, 200, 600, 251},
                                                   {400, 200, 200, 17}},
                                           BoxCase{"LabelNewerTableByOsdDate",
                                                   15,
                                                   kNewOsd,
                                                   0,
                                                   1,
                                                   1,
                                                   1,
                                                   0,
                                                   {400, 200, 600, 230},
                                                   {400, 200, 600, 253},
                                                   {400, 200, 200, 17}},
                                           BoxCase{"LabelNewerTableByBiosDateOfType17",
                                                   17,
                                                   kExactBios,
                                                   0,
                                                   1,
                                                   1,
                                                   4,
                                                   0,
                                                   {400, 200, 600, 400},
                                                   {400, 200, 600, 400},
                                                   {400, 200, 200, 114}},
                                           BoxCase{"ReachingBelowMovedUp",
                                                   15,
                                                   kOld,
                                                   0,
                                                   1,
                                                   0,
                                                   0,
                                                   0,
                                                   {400, 1000, 600, 1100},
                                                   {400, 976, 600, 1076},
                                                   {400, 976, 200, 100}},
                                           BoxCase{"TallerThanTheOutputCutToIt",
                                                   15,
                                                   kOld,
                                                   0,
                                                   1,
                                                   0,
                                                   0,
                                                   0,
                                                   {400, 0, 600, 1200},
                                                   {400, 0, 600, 1076},
                                                   {400, 0, 200, 1076}},
                                           BoxCase{"AnalogLogoFullHeightNotWidenedNotStored",
                                                   15,
                                                   kAnalogFw,
                                                   1,
                                                   0x41,
                                                   0,
                                                   0,
                                                   0,
                                                   {400, 1000, 450, 1100},
                                                   {400, 1000, 450, 1100},
                                                   {400, 980, 50, 100}},
                                           BoxCase{"AnalogSquareOfItsSize",
                                                   15,
                                                   kAnalogFw,
                                                   1,
                                                   1,
                                                   0,
                                                   0,
                                                   ClockBorderByte(false, 1),
                                                   {400, 200, 500, 300},
                                                   {388, 200, 612, 424},
                                                   {388, 200, 224, 224}}),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace clock_dialog::setting_clock_apply_tests

namespace clock_dialog::setting_clock_apply_tests {
namespace {

// The time `date` prints under TZ, "+%-H %-M".
std::pair<int, int> DateNow(const char* tz, bool utc) {
    // TZ is set for the child only, so the test's own zone stays as it is. With -u the command
    // prints UTC whatever TZ says.
    const std::string cmd = std::string("TZ=") + tz + " date " + (utc ? "-u " : "") + "'+%-H %-M'";
    FILE* p = popen(cmd.c_str(), "r");
    int h = -1, m = -1;
    if (p) {
        // If two numbers cannot be read, both become -1, which no hour or minute equals.
        if (std::fscanf(p, "%d %d", &h, &m) != 2) h = m = -1;
        pclose(p);
    }
    return {h, m};
}

// Switches the process to another time zone for one scope and puts the previous setting back at
// its end, so a failed assertion that leaves the test early cannot carry the zone into the next
// one.
class ScopedTZ {
  public:
    explicit ScopedTZ(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The text is copied because setenv may invalidate the pointer getenv returned.
        if (had_) saved_ = old;
        setenv("TZ", tz, 1);
        // The C library reads TZ in tzset; without the call, local time conversions could still
        // use the old zone.
        tzset();
    }
    ~ScopedTZ() {
        // An unset TZ is restored by removing it, since an empty value means something else to the
        // C library than none.
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool had_ = false;
    std::string saved_;
};

TEST_F(ClockDialog, UpdateRefusesAnEmptyOrNonAsciiLabelAndSendsNothing) {
    const struct {
        const char* typed;
        // The last two bytes are one accented letter in UTF-8, both above 0x7F and so outside
        // ASCII.
        const char* message;
    } cases[] = {{"", "Please input label string!! "},
                 {"Caf\xC3\xA9", "Font Error!! Please Input ASCII Character!! "}};
    for (const auto& k : cases) {
        tmodule& m = Module(15);
        // The label is switched on because this test is about the refusal of its text.
        m.B_Clock[0].ClockLabelFlags = kLabelShown;
        Run([&](D& d) {
            guikit::TypeText(&d, D::IDC_LABEL_TEXT, k.typed);
            guikit::Click(&d, D::IDC_UPDATE);
            guikit::Click(&d, IDCANCEL);
        });
        EXPECT_TRUE(Frames().empty()) << k.message;
        ASSERT_FALSE(answers.Asked().empty());
        // The answers add up over the loop, so the newest entry belongs to this case.
        EXPECT_EQ(answers.Asked().back().text, k.message);
        EXPECT_EQ(answers.Asked().back().caption, "WARNING");
        EXPECT_TRUE(answers.Asked().back().flags & MB_ICONEXCLAMATION);
    }
}

TEST_F(ClockDialog, HoursOutOfRangeAreRefusedWithNothingSent) {
    Module(15);
    // Starts as TRUE, so the FALSE expected later must have been read from the dialog.
    BOOL pending = TRUE;
    Run([&](D& d) {
        // While this flag is set the change handler ignores the field, so 25 gets in and only the
        // time button's own check can refuse it.
        d.m_bOpening = TRUE; // a value the change handler did not see
        d.SetDlgItemText(D::IDC_HOURS, "25");
        d.m_bOpening = FALSE;
        guikit::Click(&d, D::IDC_UPDATE_TIME);
        // Read before Cancel: a refused time must not stay marked for sending.
        pending = d.m_bTimeSetPending;
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_FALSE(pending);
    ASSERT_FALSE(answers.Asked().empty());
    // The refusal must be the first message, so the front entry is checked.
    EXPECT_EQ(answers.Asked().front().text, "Set Time Error!!");
    // Cancel resends nothing for this module (no label font, no bitmap label).
    EXPECT_TRUE(Frames().empty());
}

TEST_F(ClockDialog, PcGmtTimeUpdateSendsUtcWithTheLookLastApplied) {
    // These zones lie 45 and 30 minutes off a whole hour, so local minutes sent in place of UTC
    // minutes would be outside the tolerance of one.
    for (const char* zone : {"Asia/Kathmandu", "America/St_Johns"}) {
        // Declared inside the loop, so each pass restores the zone before the next one sets its
        // own.
        ScopedTZ tz(zone);
        tmodule& m = Module(15, {0x20080101});
        m.B_ClockSetting = kGreenwichZone;
        tclock& c = m.B_Clock[0];
        const BYTE font[3] = {10, 20, 30};
        // The stored colours stand for the look last applied; the first frame must still show 10
        // although the working colour is red 200 by then.
        std::memcpy(c.ClockFontColor, font, 3);
        c.ClockBorder = 1;
        std::vector<ClockFrame> frames;
        std::string hour, minute;
        Run([&](D& d) {
            UserDialogAnswer colour;
            colour.colour = RGB(200, 0, 0);
            // The answer is queued before the click, because the colour dialog opens and takes it
            // within the click.
            answers.Push(colour);
            guikit::Click(&d, D::IDC_CLOCK_FONT_COLOR); // working colour only
            guikit::Click(&d, D::IDC_BORDER);           // working border off
            // Sends the first frame at once, with the stored colour and border and not the working
            // ones changed above.
            guikit::Click(&d, D::IDC_PC_GMT_TIME);
            hour = d.GetDlgItemText(D::IDC_HOURS);
            minute = d.GetDlgItemText(D::IDC_MINUTES);
            guikit::Click(&d, D::IDC_UPDATE); // now the working look
            frames = Frames();
            guikit::Click(&d, IDCANCEL);
        });
        const auto [h, mi] = DateNow(zone, true);
        EXPECT_EQ(std::stoi(hour), h) << zone;
        // The minute may change between the click and the run of date, hence the tolerance.
        EXPECT_NEAR(std::stoi(minute), mi, 1) << zone;
        ASSERT_EQ(frames.size(), 2u) << zone;
        EXPECT_EQ(frames[0].timeSet, 1);
        EXPECT_EQ(frames[0].hour, h);
        EXPECT_EQ(frames[0].clockColours[0], 10);
        EXPECT_EQ(frames[0].border, 1);
        // The time went out with the first frame, so "Update" sends the look without setting the
        // clock again.
        EXPECT_EQ(frames[1].timeSet, 0);
        EXPECT_EQ(frames[1].clockColours[0], 200);
        EXPECT_EQ(frames[1].border, 0);
        // Greenwich (index 25) with its hour code 0, counting up, in the count byte.
        EXPECT_EQ(frames[0].count, CountTypeByte(true, 0, false));
    }
}

TEST_F(ClockDialog, AnAnalogClockWithALabelIsFirstSentWithoutIt) {
    tmodule& m = Module(15, {0x20060401});
    // Together with the label this makes one "Update" send two frames, the first without the label
    // and the second with it.
    m.B_ClockFont = 1;
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    std::vector<ClockFrame> frames;
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_UPDATE);
        frames = Frames();
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].textFlags, 0);
    EXPECT_EQ(frames[1].textFlags, kLabelShown);
    // The test sets no label text itself; this one comes from the fixture's set-up.
    EXPECT_EQ(frames[1].Ascii(), "A");
    // Both frames must give the clock the same height, so the label does not change its size
    // between the two.
    EXPECT_EQ(frames[0].height, frames[1].height);
}

TEST_F(ClockDialog, ABitmapLabelIsSentOncePerChange) {
    tmodule& m = Module(15, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const char16_t text[] = u"Uhr \u00e4";
    std::memset(c.ClockText, 0, sizeof c.ClockText);
    // sizeof counts the terminating zero as well: five characters and the zero make six units, 12
    // bytes.
    std::memcpy(c.ClockText, text, sizeof text);
    std::vector<ClockFrame> frames;
    std::vector<zolemu::BmpLabel> labels;
    Run([&](D& d) {
        guikit::ProcessEvents(50); // the preview is painted: the label counts as changed
        guikit::Click(&d, D::IDC_UPDATE);
        // Nothing changed since the first "Update", so this one must send a frame but no second
        // bitmap.
        guikit::Click(&d, D::IDC_UPDATE);
        frames = Frames();
        labels = link.store->BmpLabels();
        // Read before Cancel; after both updates the label must count as written.
        EXPECT_EQ(G_BMPLabelWritten, 1);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].id, kId);
    EXPECT_EQ(labels[0].chip, 0x08);
    EXPECT_EQ(labels[0].address, 4u * 2184u); // window 4, the clock label, on a base of 0
    EXPECT_GT(labels[0].width, 0);
    EXPECT_GT(labels[0].height, 0);
    // One bit per pixel in rows of whole bytes: a label of 96 x 24 would take 12 * 24 = 288 bytes.
    EXPECT_EQ(labels[0].bits.size(), std::size_t(labels[0].width / 8 * labels[0].height));
    ASSERT_EQ(frames.size(), 2u);
    // Both frames still name the label as a bitmap and carry its UTF-16 text, even though the
    // bitmap travelled only once.
    for (const ClockFrame& f : frames) {
        EXPECT_EQ(f.textFlags, kLabelShown | kBmpLabel);
        EXPECT_EQ(f.Utf16(), u"Uhr \u00e4");
    }
}

// A module that is neither family 15 nor type 17 sends nothing on "Update" and keeps the time
// pending: OK then writes the PC's local time and the clock window sends it.
TEST_F(ClockDialog, ModuleOkStoresTheClockRepositionsWithPcTimeAndUploadsModuleSys) {
    ScopedTZ tz("America/St_Johns"); // -03:30: local minutes differ from UTC minutes
    tmodule& m = Module(16, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown;
    // The full-screen flag is set beforehand so that its absence after OK shows the effect of the
    // "hide" click.
    c.ClockFlags = kClockShown | kClockStaysInFullScreen;
    // The window has to exist before OK, since the new time reaches the module through it.
    ClockWindow();
    bool pending = false, nothingSent = false;
    std::string hour, minute;
    ASSERT_EQ(Run([&](D& d) {
                  guikit::TypeText(&d, D::IDC_LABEL_TEXT, "NOON");
                  guikit::Click(&d, D::IDC_HIDE_CLOCK); // hide in full screen: stay visible off
                  guikit::Click(&d, D::IDC_PC_GMT_TIME);
                  // The state is captured between the time button and OK, while the time is still
                  // waiting to be sent.
                  pending = d.m_bTimeSetPending && d.m_bPCTimePending;
                  nothingSent = Frames().empty();
                  guikit::Click(&d, IDOK);
                  // After OK the strings are taken from the dialog object's members and not from
                  // its controls.
                  hour = d.m_strHour;
                  minute = d.m_strMinute;
              }),
              IDOK);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(nothingSent);
    // Local time is asked for although the GMT button was clicked, because OK replaces the time
    // with the PC's local one.
    const auto [h, mi] = DateNow("America/St_Johns", false);
    EXPECT_EQ(std::stoi(hour), h);
    EXPECT_NEAR(std::stoi(minute), mi, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.ClockText), "NOON");
    EXPECT_EQ(c.ClockFlags, DWORD(kClockShown)); // source and logo cleared, stay visible off
    EXPECT_EQ(c.ClockLabelFlags, kLabelShown);
    // Time mode 2: the window sends the PC's local time.
    const auto frames = Frames();
    // The second frame is the one examined: it must carry the time and the new label together.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].timeSet, 2);
    EXPECT_EQ(frames[1].hour, h);
    EXPECT_NEAR(frames[1].minute, mi, 1);
    EXPECT_EQ(frames[1].Ascii(), "NOON");
    EXPECT_TRUE(link.store->File(kId, "Module.sys").has_value());
    // One OK must burn the uploaded file exactly once.
    EXPECT_EQ(ModuleSysBurns(), 1);
}

TEST_F(ClockDialog, ModuleOkTakesTheBitmapLabelFromTheEditor) {
    tmodule& m = Module(15, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const char16_t text[] = u"\u6642\u8a08";
    // Filling the field with 0xEE first makes a missing terminator visible: bytes 12 and 13 would
    // still hold 0xEE after OK.
    std::memset(c.ClockText, 0xEE, sizeof c.ClockText);
    std::memcpy(c.ClockText, text, sizeof text);
    ClockWindow();
    ASSERT_EQ(Run([&](D& d) {
                  const char16_t typed[] = u"Zeit \u00fc";
                  // The count of 6 covers the characters without the zero, so OK has to add the
                  // terminator in the clock's field itself.
                  JRP_SetLabelName(typed, 6, D::kLabelEditor);
                  guikit::ProcessEvents(50); // the preview: the label counts as changed
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    // Exactly six units are compared; their end is checked separately, as bytes 2 * 6 = 12 and 13.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(c.ClockText), 6), u"Zeit \u00fc");
    EXPECT_EQ(c.ClockText[12] | c.ClockText[13], 0); // the zero word
    EXPECT_EQ(c.ClockLabelFlags, kLabelShown | kBmpLabel);
    EXPECT_EQ(link.store->BmpLabels().size(), 1u);
    EXPECT_EQ(ModuleSysBurns(), 1);
}

} // namespace
} // namespace clock_dialog::setting_clock_apply_tests

namespace clock_dialog::setting_clock_apply_tests {
namespace {

// These follow kId directly, so the members have distinct ids in the one module table. kWide is
// not in the group until a test adds it.
constexpr int kZ = kId + 1, kHalvard = kId + 2, kOther = kId + 3, kWide = kId + 4;

// Gives the group tests four members that differ in type, firmware, colours and label text, so a
// frame or a stored record can be traced to its member.
class GroupClock : public ClockDialog {
  protected:
    // Group 2: the dialog's family-15 module, a 'z' module, a Halvard 4H (type 17, sub-type 0x40),
    // a type-9 module; each with its own look.
    void SetUp() override {
        // The base fixture is set up first; the modules and the group are built on top of it.
        ClockDialog::SetUp();
        tmodule& own = Module(15, {0x20080101});
        own.B_ClockSetting = kGreenwichZone;
        Look(own.B_Clock[0], 10, "own");
        tmodule& z = Module(17, {0x20070601, 0x20070601}, kZ);
        z.MBStyle = 'z';
        Look(z.B_Clock[0], 20, "zed");
        // On top of 0x03 the member stores 0x80 and a source of its own. The state 0x03 expected
        // in the time update test shows that neither of them is sent.
        z.B_Clock[0].ClockFlags = 0x03 | 0x80 | WithClockSource(0, kSourceLTC);
        tmodule& h = Module(17, {0x20080101}, kHalvard);
        h.B_SubType = 0x40;
        Look(h.B_Clock[0], 30, "hal");
        // No firmware values and no later changes: this member is here to be passed over.
        Look(Module(9, {}, kOther).B_Clock[0], 40, "nine");
        for (const int id : {kId, kZ, kHalvard, kOther})
            SetGroupMember(2, BYTE(id), 0, kLink);
        // Makes group 2 the current one; without it the dialog would not find the members entered
        // above.
        G_CurGroup.current = 2;
    }
    // Derives a recognisable look from one number: base 20 gives clock colours 20 to 22, label
    // colours 23 to 25 and label size 20 / 10 % 5 = 2. The bases 10 to 40 used in the set-up give
    // four different sizes.
    static void Look(tclock& c, BYTE base, const char* text) {
        for (int i = 0; i < 3; ++i) {
            c.ClockFontColor[i] = BYTE(base + i);
            c.ClockLabelFore[i] = BYTE(base + 3 + i);
        }
        c.ClockLabelSize = BYTE(base / 10 % 5);
        c.ClockBorder = 1;
        c.ClockLabelFlags = kLabelShown;
        std::memset(c.ClockText, 0, sizeof c.ClockText);
        std::strcpy(reinterpret_cast<char*>(c.ClockText), text);
    }
    // Only the characters are copied, two bytes each; the cleared field provides the zero word
    // behind them, so the text must be shorter than the field.
    static void Utf16Label(tclock& c, const std::u16string& text) {
        std::memset(c.ClockText, 0, sizeof c.ClockText);
        std::memcpy(c.ClockText, text.data(), 2 * text.size());
        c.ClockLabelFlags = kLabelShown | kBmpLabel;
    }
};

// Group "Update" (1032): family 15 and 'z' members, each with its own look and the dialog's time;
// the Halvard and type-9 members are skipped.
TEST_F(GroupClock, TimeUpdateSendsEachMembersOwnClockWithTheDialogsTime) {
    std::string hour;
    Run(
        [&](D& d) {
            // Keeps the change handler out while the three fields are filled, so the time stays as
            // written until the button is clicked.
            d.m_bOpening = TRUE;
            d.SetDlgItemText(D::IDC_HOURS, "7");
            d.SetDlgItemText(D::IDC_MINUTES, "8");
            d.SetDlgItemText(D::IDC_SECONDS, "9");
            d.m_bOpening = FALSE;
            guikit::Click(&d, D::IDC_UPDATE_TIME);
            guikit::Click(&d, IDCANCEL);
        },
        1);
    std::vector<ClockFrame> frames;
    // Only frames that set the time are counted; others sent while the dialog was open or closing
    // would disturb the order checked below.
    for (const ClockFrame& f : Frames())
        if (f.timeSet == 1) frames.push_back(f);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, kId);
    EXPECT_EQ(frames[1].id, kZ);
    for (const ClockFrame& f : frames) {
        // The base given to Look in the set-up, from which the expected colours and label size
        // follow: 10 for the dialog's module, 20 for the 'z' member.
        const int base = f.id == kId ? 10 : 20;
        EXPECT_EQ(f.clockColours[0], base);
        EXPECT_EQ(f.labelColours[0], base + 3);
        EXPECT_EQ(f.size, base / 10 % 5);
        EXPECT_EQ(f.border, 1);
        EXPECT_EQ(f.Ascii(), f.id == kId ? "own" : "zed");
        EXPECT_EQ(f.hour, 7);
        EXPECT_EQ(f.minute, 8);
        EXPECT_EQ(f.second, 9);
        // The count byte is the same for both members, because it belongs to the dialog's time and
        // not to the member's look.
        EXPECT_EQ(f.count, CountTypeByte(true, 0, false));
    }
    EXPECT_EQ(frames[0].state, kClockShown);
    EXPECT_EQ(frames[1].state, 0x03); // 0x63 of the member's state, the dialog's source (Free run)
}

// Group OK without "BMP Label": an all-ASCII UTF-16 label narrowed, one with another character kept
// as a bitmap label (and sent); every label-font member (the Halvard included) stored, re-placed and
// its Module.sys uploaded and burnt.
TEST_F(GroupClock, OkNarrowsLabelsThatAreAsciiAndKeepsTheOthers) {
    Utf16Label(G_Module[kLink][kZ].B_Clock[0], u"Zulu");
    tmodule& own = G_Module[kLink][kId];
    tmodule& wide = Module(15, {0x20080101, 0x20080101}, kWide);
    // One character outside ASCII is enough to keep the whole label in UTF-16; this text has two.
    Utf16Label(wide.B_Clock[0], u"Uhr \u00e4\u6642");
    SetGroupMember(2, BYTE(kWide), 0, kLink);
    // The type-9 member gets no window, while each member that OK is to place again has one.
    for (const int id : {kId, kZ, kHalvard, kWide})
        ClockWindow(id);
    // The group in full screen: a frame-locking family-15 member before the dialog's module in the
    // cascade series has its clock hidden.
    G_GroupFullScreen[2] = 1;
    // The bytes of the group's name hold module ids in series order, so the wide member comes
    // before the dialog's module.
    G_GroupName[2][0] = char(kWide);
    G_GroupName[2][1] = char(kId);
    G_GroupHeader.memberCount[2] = 5;
    G_V.G_nID = kId;
    wide.B_FullScreenFrameLock[0] = 1;
    // Shown explicitly, so that the check after OK can only be met by hiding it.
    G_pClockWnd[kLink][kWide][0]->ShowWindow(SW_SHOW);
    ASSERT_EQ(Run([&](D& d) { guikit::Click(&d, IDOK); }, 1), IDOK);
    EXPECT_FALSE(G_pClockWnd[kLink][kWide][0]->IsWindowVisible());
    const tclock& z = G_Module[kLink][kZ].B_Clock[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(z.ClockText), "Zulu");
    // The bitmap flag must go together with the UTF-16 text, or the narrowed bytes would be read
    // as two-byte characters.
    EXPECT_EQ(z.ClockLabelFlags, kLabelShown);
    const tclock& w = wide.B_Clock[0];
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.ClockText), 6), u"Uhr \u00e4\u6642");
    EXPECT_TRUE(IsBmpLabelType(w.ClockLabelFlags));
    EXPECT_EQ(link.store->BmpLabels().size(), 1u); // the kept bitmap label, sent again
    EXPECT_EQ(link.store->BmpLabels()[0].id, kWide);
    EXPECT_EQ(ModuleSysBurns(), 4); // own, 'z', Halvard, the wide member; not the type-9 module
    // OK gives each of these members the dialog's colours, unlike the time update, which leaves
    // them their own. The 'z' member started with 20 and the Halvard with 30.
    for (const int id : {kId, kZ, kHalvard, kWide})
        EXPECT_EQ(G_Module[kLink][id].B_Clock[0].ClockFontColor[0], own.B_Clock[0].ClockFontColor[0]) << id;
    // A member may send more than one frame, so the ids are gathered in a set and only who was
    // placed is compared.
    std::set<int> placed;
    for (const ClockFrame& f : Frames())
        placed.insert(f.id);
    EXPECT_EQ(placed, (std::set<int>{kId, kZ, kHalvard, kWide}));
}

// Group OK with "BMP Label": a family-15 member's ASCII label widened into the 34-byte field, at
// most 16 characters and the zero word.
TEST_F(GroupClock, OkWithBmpLabelWidensAsciiLabelsOfFamily15) {
    tmodule& own = G_Module[kLink][kId];
    // The dialog's own bitmap label is what makes it open with "BMP Label" checked.
    Utf16Label(own.B_Clock[0], u"Eigen");
    tmodule& wide = Module(15, {0x20080101}, kWide);
    // Clears the text field, so the 32 letters written next are followed by zeros.
    Look(wide.B_Clock[0], 10, "");
    std::memset(wide.B_Clock[0].ClockText, 'Q', 32); // the longest ASCII label
    SetGroupMember(2, BYTE(kWide), 0, kLink);
    ASSERT_EQ(Run(
                  [&](D& d) {
                      EXPECT_TRUE(Checked(d, D::IDC_BMP_LABEL));
                      guikit::Click(&d, IDOK);
                  },
                  1),
              IDOK);
    const tclock& w = wide.B_Clock[0];
    // 17 units are the full 34 bytes: 16 of the 32 letters and the zero word. Widening all 32
    // would take 64 bytes and run past the field.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.ClockText), 17),
              std::u16string(16, u'Q') + u'\0');
    EXPECT_EQ(w.ClockLabelFlags, kLabelShown | kBmpLabel);
    // Byte 34 is the first one behind the field and must still be the zero that Look wrote.
    EXPECT_EQ(w.ClockText[34], 0); // the bytes behind the field untouched
    // The 'z' member keeps its ASCII label: only family 15 is widened.
    EXPECT_STREQ(reinterpret_cast<const char*>(G_Module[kLink][kZ].B_Clock[0].ClockText), "zed");
}

} // namespace
} // namespace clock_dialog::setting_clock_apply_tests
