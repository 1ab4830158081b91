// The clock window over an emulated link: construction, drag and resize, placement, menu and paint;
// every clock command is decoded as the module received it.
#include <QFontInfo>

#include <cstdio>
#include <fstream>

#include "clock_fixture.h"
#include "common/temp_dir.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "osd/setting_clock.h"
#include "platform/tagwright.h"
#include "trace_capture.h"

namespace controlwnd_test::clock_wnd_tests {
namespace {

// A rate out of range makes the constructor replace the whole box: the 1.5 put in ClockRate[2]
// gives 0, 0, 0.25, 0.25 in all three cases. The frame goes when B_ClockFont is set and bit 0x40
// is off, so the capable screen logo keeps it.
TEST_F(ClockWndTest, ConstructionResetsRatesAndDropsTheFrameOfAnAnalogClock) {
    struct Case {
        const char* name;
        BYTE capable;
        DWORD flags;
        bool frame;
    } cases[] = {
        {"clock", 0, 0, true}, {"analog clock", 1, 0, false}, {"capable screen logo", 1, 0x40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base SetUp and TearDown run by hand around the body, so a case starts with a fresh
        // control window and no clock left from the case before.
        ControlWndTest::SetUp();
        tmodule& m = ClockModule();
        m.B_ClockFont = c.capable;
        m.B_Clock[0].ClockFlags = c.flags;
        // Anything above 1 would lie outside the output, since the rates are fractions of its
        // size.
        m.B_Clock[0].ClockRate[2] = 1.5;
        W_ClockWnd& w = MakeClock();
        EXPECT_EQ((w.GetStyle() & WS_THICKFRAME) != 0, c.frame);
        EXPECT_TRUE(w.GetStyle() & WS_CHILD);
        const double* r = m.B_Clock[0].ClockRate;
        EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{0, 0, 0.25, 0.25}));
        ControlWndTest::TearDown();
    }
}

// The INI file comes from Python's configparser, so the window has to read that writer's layout,
// such as spaces around the equals sign. The rows fix three rules: a full section is taken over, a
// missing lfFaceName falls back to Arial while the weight is still read, and at 0x20060101 the
// section is ignored, giving Arial with weight 0.
TEST_F(ClockWndTest, BmpLabelFontFromTheProgramIniWrittenByConfigparser) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* keys;
        // 0x20060101 is the last value that ignores the section; 0x20060102 already reads it.
        DWORD bios;
        const char* face;
        LONG weight;
        BYTE italic;
    } cases[] = {
        {"face and two keys",
         "cfg['Label'] = {'lfFaceName': 'Liberation Serif', 'lfWeight': '700', 'lfItalic': '1'}", 0x20060102,
         "Liberation Serif", 700, 1},
        {"no face key", "cfg['Label'] = {'lfWeight': '400'}", 0x20060102, "Arial", 400, 0},
        {"firmware of 0x20060101", "cfg['Label'] = {'lfFaceName': 'Liberation Serif', 'lfWeight': '700'}",
         0x20060101, "Arial", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        const std::string ini = dir.file("program.ini");
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before Python starts. Setting optionxform to str keeps the case of the keys;
        // configparser would otherwise write lffacename for lfFaceName.
        std::ofstream(dir.file("w.py"))
            << "import configparser\ncfg = configparser.ConfigParser()\n"
               "cfg.optionxform = str\n"
            << c.keys << "\nwith open('" << ini << "', 'w') as f:\n    cfg.write(f)\n";
        ASSERT_EQ(std::system((std::string(DEBIAN_PYTHON) + " " + dir.file("w.py")).c_str()), 0);
        // The path has to be set before MakeClock, because the label font is checked straight
        // after construction with no further call.
        G_InitialDataIni = ini;
        tmodule& m = ClockModule(15, c.bios);
        m.B_Clock[0].ClockLabelFlags = 0x0B;
        m.B_Clock[0].ClockLabelSize = 2;
        W_ClockWnd& w = MakeClock();
        EXPECT_STREQ(w.m_LabelFont.lfFaceName, c.face);
        EXPECT_EQ(w.m_LabelFont.lfWeight, c.weight);
        EXPECT_EQ(w.m_LabelFont.lfItalic, c.italic);
        EXPECT_EQ(w.m_LabelFont.lfCharSet, 0);
        EXPECT_EQ(w.m_LabelFont.lfQuality, 0);
        EXPECT_EQ(w.m_LabelFont.lfHeight, 43); // the older font height of size 2
        ControlWndTest::TearDown();
    }
    // The path is a global and the temporary directory is removed when the test ends, so it must
    // not stay behind for later tests.
    G_InitialDataIni.clear();
}

// QFontInfo reports the font that was really matched, not the one asked for. Label widths and
// positions measured in pixels depend on this substitution.
TEST_F(ClockWndTest, ArialOfTheLabelIsLiberationSans) {
    ClockModule();
    W_ClockWnd& w = MakeClock();
    CFont font;
    font.CreateFontIndirect(&w.m_LabelFont);
    EXPECT_EQ(QFontInfo(font.GetQFont()).family().toStdString(), "Liberation Sans");
}

// One row of the drag table: the clock record and firmware to start with, the part of the frame
// that is dragged, and the box expected afterwards. Canvas pixels count double on the wire, so a
// left edge at 200 is sent as 400.
struct DragCase {
    const char* name;
    DWORD flags;
    BYTE labelFlags, capable, border;
    DWORD bios;
    UINT hit;
    RECT canvas;      // where the drag leaves the window
    RECT wire;        // left, top, width, height on the wire
    // The stored bottom includes the label band, which the height on the wire leaves out. In the
    // label row 240 is 200 + 17 + 23, while the wire height is 17.
    int storedBottom; // output pixels
};

class ClockDrag : public ClockWndTest, public ::testing::WithParamInterface<DragCase> {};

// Follows one drag through three places that must agree: the decoded command, the rates stored in
// the module record and the window's position on the canvas. The text, colours and extend value
// are those set up by the fixture, so the check also shows that a drag leaves them alone.
TEST_P(ClockDrag, OneCommandPerReleaseWithTheLimitedBox) {
    const DragCase& c = GetParam();
    tmodule& m = ClockModule(15, c.bios);
    m.B_Clock[0].ClockFlags = c.flags;
    m.B_Clock[0].ClockLabelFlags = c.labelFlags;
    m.B_Clock[0].ClockBorder = c.border;
    m.B_ClockFont = c.capable;
    W_ClockWnd& w = MakeClock();
    Drag(w, c.hit, c.canvas);
    const auto frames = ClockFrames();
    // An exact count, because a command sent during the movement as well as on release would show
    // up here as an extra frame. It is an ASSERT since frames[0] is read next.
    ASSERT_EQ(frames.size(), 1u);
    const ClockFrame& f = frames[0];
    // The wire RECT is used as four plain numbers: its right member holds the width and its bottom
    // member the height.
    EXPECT_EQ((std::vector<int>{f.left, f.top, f.width, f.height}),
              (std::vector<int>{int(c.wire.left), int(c.wire.top), int(c.wire.right), int(c.wire.bottom)}));
    EXPECT_EQ(f.text, "Studio A");
    EXPECT_EQ(f.extend, 5);
    EXPECT_EQ(f.textFlags, c.labelFlags);
    EXPECT_EQ(f.colours, (std::vector<uint8_t>{0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0x44, 0, 0}));
    const tclock& clock = m.B_Clock[0];
    // The rates are fractions of the output height in use. A screen logo on a capable module later
    // than 0x20060313 is measured against 1080 lines, other clocks against 1076.
    const int outH = (c.flags & 0x40) && c.capable && c.bios > 0x20060313u ? 1080 : 1076;
    // Adding 0.5 before the cut to int rounds to the nearest pixel, so a product that lands just
    // under 300 still counts as 300.
    EXPECT_EQ(int(clock.ClockRate[3] * outH + 0.5), c.storedBottom);
    // The window stands at the stored box on the 960 x 538 canvas.
    RECT r;
    w.GetWindowRect(&r);
    G_pControlWnd->ScreenToClient(&r);
    // 960 is the canvas width, so a stored left of 400 / 1920 puts the window at 200.
    EXPECT_EQ(r.left, int(clock.ClockRate[0] * 960 + 0.5));
}

// The first two rows drag a box 80 output pixels wide, which is raised to 112. The edge that is
// not held stays: 480 - 112 = 368 for the left edge, 400 for the right. The logo row may go down
// to 32. Capable modules of 0x20060314 ignore the dragged size and take a fixed square, 192 for
// border 0 and 384 for border 8; border 0xFE also ends at 384. At 0x20060313 the same drag keeps
// its own 160 x 100.
INSTANTIATE_TEST_SUITE_P(Table, ClockDrag,
                         ::testing::Values(DragCase{"LeftEdgeKeepsTheRightSide",
                                                    0,
                                                    0,
                                                    0,
                                                    0,
                                                    0x20050101,
                                                    HTLEFT,
                                                    {200, 100, 240, 150},
                                                    {368, 200, 112, 100},
                                                    300},
                                           DragCase{"RightEdgeKeepsTheLeftSide",
                                                    0,
                                                    0,
                                                    0,
                                                    0,
                                                    0x20050101,
                                                    HTRIGHT,
                                                    {200, 100, 240, 150},
                                                    {400, 200, 112, 100},
                                                    300},
                                           DragCase{"ScreenLogo32Wide",
                                                    0x40,
                                                    0,
                                                    0,
                                                    0,
                                                    0x20050101,
                                                    HTRIGHT,
                                                    {200, 100, 216, 150},
                                                    {400, 200, 32, 100},
                                                    300},
                                           DragCase{"LabelBandOf23",
                                                    0,
                                                    1,
                                                    0,
                                                    0,
                                                    0x20050101,
                                                    HTBOTTOM,
                                                    {200, 100, 280, 110},
                                                    {400, 200, 160, 17},
                                                    240},
                                           DragCase{"FixedAnalog192",
                                                    0,
                                                    0,
                                                    1,
                                                    0,
                                                    0x20060314,
                                                    HTCAPTION,
                                                    {104, 100, 184, 150},
                                                    {208, 200, 192, 192},
                                                    392},
                                           DragCase{"FixedAnalog384",
                                                    0,
                                                    0,
                                                    1,
                                                    8,
                                                    0x20060314,
                                                    HTCAPTION,
                                                    {104, 100, 184, 150},
                                                    {208, 200, 384, 384},
                                                    584},
                                           DragCase{"AnalogSizeIndexBounded",
                                                    0,
                                                    0,
                                                    1,
                                                    0xFE,
                                                    0x20060314,
                                                    HTCAPTION,
                                                    {104, 100, 184, 150},
                                                    {208, 200, 384, 384},
                                                    584},
                                           DragCase{"OlderAnalogFirmwareIsDragged",
                                                    0,
                                                    0,
                                                    1,
                                                    8,
                                                    0x20060313,
                                                    HTCAPTION,
                                                    {104, 100, 184, 150},
                                                    {208, 200, 160, 100},
                                                    300}),
                         [](const auto& p) { return std::string(p.param.name); });

// What a release raises depends on m_bStartingUp. While it is 1 the clock itself comes to the
// front; once it is 0 the image named in B_WndTop_ZOL4x, here 2, is brought up instead.
TEST_F(ClockWndTest, ReleaseRaisesTheClockOrTheTopImage) {
    tmodule& m = ClockModule();
    m.B_Clock[0].ClockFlags = 1;
    m.B_WndTop_ZOL4x[0] = 2;
    W_ClockWnd& w = MakeClock();
    G_pControlWnd->m_bStartingUp = 1; // first layout: the clock itself
    // Image 0 is put on top first, so finding it still on top after the first drag proves that
    // image 2 was not raised.
    G_pImageWnd[kLink][0][0][0]->BringWindowToTop();
    Drag(w, HTRIGHT, {200, 100, 240, 150});
    const auto order = guikit::ZOrder(G_pControlWnd);
    EXPECT_EQ(order.front(), &w);
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), 0) << "no image brought up";
    G_pControlWnd->m_bStartingUp = 0; // then the output's top image
    Drag(w, HTRIGHT, {200, 100, 260, 150});
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), 2);
}

// Reposition sends the clock twice, first with the label bit cleared and then with the real flags.
// The order matters here, so both frames are compared by position and not just counted.
TEST_F(ClockWndTest, RepositionSendsTwiceTheFirstWithoutTheLabelBit) {
    tmodule& m = ClockModule();
    m.B_Clock[0].ClockLabelFlags = 1;
    W_ClockWnd& w = MakeClock();
    w.Reposition(960, 538, 1, 0, nullptr);
    // The result of the wait is not used; the ASSERT on the size reports a timeout and also guards
    // the indexing that follows.
    guikit::WaitFor([] { return ClockFrames().size() >= 2; }, kWaitMs);
    const auto f = ClockFrames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].textFlags, 0);
    EXPECT_EQ(f[1].textFlags, 1);
    EXPECT_EQ(f[1].left, 400);
    // The fixture's box is 100 output lines high, and the label band of 23 is taken off it, so 77
    // goes out.
    EXPECT_EQ(f[1].height, 100 - 23);
}

// With the clock in group 3 and that group's layout flag set, ClockFlags decides whether anything
// is sent: 0 gives no frame, and bit 2 gives the usual pair from Reposition.
TEST_F(ClockWndTest, RepositionOfAType17WindowGroupSendsOnlyWithTheFullScreenSwitch) {
    for (DWORD flags : {0u, 2u}) {
        SCOPED_TRACE(flags);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule(17, 0x20120101);
        m.MBStyle = 'z';                 // a type-17 board with a clock
        G_ZOLNet[kLink].m_Style[0] = 15; // the acknowledgement of a board without sub-IDs
        m.B_Clock[0].ClockFlags = flags;
        m.B_GroupIndex[0] = 3;
        G_GroupLayoutFullScreen[3] = 1;
        W_ClockWnd& w = MakeClock();
        w.Reposition(960, 538, 1, 0, nullptr);
        // A fixed time is used in place of a wait for frames, because one of the two cases has to
        // show that nothing arrives.
        guikit::ProcessEvents(100);
        EXPECT_EQ(ClockFrames().size(), flags ? 2u : 0u);
        ControlWndTest::TearDown();
    }
}

// ClockFlags has bit 1 set in both passes, so the option bit alone makes the difference in
// visibility.
TEST_F(ClockWndTest, OptionBit0x20HidesAShownClock) {
    for (BYTE bits : {0x00, 0x20}) {
        SCOPED_TRACE(bits);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule();
        m.B_Clock[0].ClockFlags = 1;
        // ModuleOptionBits is assigned through, so the call yields a reference into the module's
        // own data.
        m.ModuleOptionBits() = bits;
        m.B_GroupIndex[0] = 0;
        W_ClockWnd& w = MakeClock();
        w.Reposition(960, 538, 0, 0, nullptr);
        EXPECT_EQ(w.IsWindowVisible() != 0, bits == 0);
        ControlWndTest::TearDown();
    }
}

// The size query reads the logo index at 4, then the 8 size bytes at 4 * index + 5 of chip 6, page
// 0x38; a refused query leaves the box at the fixed analog size.
TEST_F(ClockWndTest, ScreenLogoTakesTheSizeTheModuleReports) {
    for (const BYTE status : {1, 0}) {
        SCOPED_TRACE(status);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule(15, 0x20060322);
        m.B_ClockFont = 1;
        m.B_Clock[0].ClockFlags = 0x40;
        m.B_Clock[0].ClockRate[1] = 200 / 1080.0; // a screen logo uses the whole output height
        m.B_Clock[0].ClockRate[3] = 300 / 1080.0;
        zolemu::ModuleSetup setup;
        setup.style = 15;
        setup.status = status;
        model->SetModule(0, setup);
        // Index 1 leads to address 4 * 1 + 5 = 9, which is where the next line puts the size
        // bytes.
        model->SetMemory(0, 6, 0x38, 4, {1});
        // Width and height are four bytes each, lowest first: 0x40 + 0x01 * 256 = 320, then 150.
        model->SetMemory(0, 6, 0x38, 9, {0x40, 0x01, 0, 0, 150, 0, 0, 0}); // 320 x 150
        W_ClockWnd& w = MakeClock();
        w.Reposition(960, 538, 1, 0, nullptr);
        guikit::WaitFor([] { return ClockFrames().size() >= 2; }, kWaitMs);
        // Address and length take two bytes each, low byte first, so {6, 0x38, 9, 0, 8, 0} is a
        // read of 8 bytes at address 9. The size test in the filter comes before the indexing,
        // which reaches data[7].
        std::vector<std::vector<uint8_t>> reads; // nIC, page, address, length of each read
        for (const auto& f : emu->Frames())
            if (f.valid && f.data.size() >= 8 && f.data[0] == 0x83 && f.data[2] == 6 && f.data[3] == 0x38)
                reads.push_back({f.data[2], f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]});
        const auto f = ClockFrames();
        ASSERT_EQ(f.size(), 2u);
        if (status == 1) {
            EXPECT_EQ(reads,
                      (std::vector<std::vector<uint8_t>>{{6, 0x38, 4, 0, 1, 0}, {6, 0x38, 9, 0, 8, 0}}));
            EXPECT_EQ((std::vector<int>{f[1].left, f[1].top, f[1].width, f[1].height}),
                      (std::vector<int>{400, 200, 320, 150}));
        } else {
            // After the refused index read there is no second one, since the address of the size
            // bytes depends on the index.
            EXPECT_EQ(reads, (std::vector<std::vector<uint8_t>>{{6, 0x38, 4, 0, 1, 0}}));
            EXPECT_EQ((std::vector<int>{f[1].left, f[1].top, f[1].width, f[1].height}),
                      (std::vector<int>{400, 200, 192, 192})); // the fixed size of border 0
        }
        // The module is set to answer again before the teardown, so the refusing setup does not
        // stay in the model.
        setup.status = 1;
        model->SetModule(0, setup);
        ControlWndTest::TearDown();
    }
}

// A BMP label's UTF-16 text goes to the label editor before it is drawn: the 40 bytes hold at most 20
// code units, with no terminator needed.
TEST_F(ClockWndTest, BmpLabelTextGoesToTheLabelEditorAtMost20Units) {
    struct Case {
        const char* name;
        std::u16string text; // written as UTF-16LE, the rest of the 40 bytes 0
        std::u16string named;
    } cases[] = {{"short", u"Studio \u00C5", u"Studio \u00C5"},
                 {"full", std::u16string(20, u'W'), std::u16string(20, u'W')},
                 {"surrogates", u"\U0001F3A5 Cam 2", u"\U0001F3A5 Cam 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule(15, 0x20060322);
        m.B_Clock[0].ClockFlags = 1;
        m.B_Clock[0].ClockLabelFlags = 0x0B; // shown, BMP label
        std::memset(m.B_Clock[0].ClockText, 0, 40);
        // The bound 2 * i + 1 < 40 keeps the high byte inside the field and lets exactly 20 units
        // in. Each unit is split low byte first: U+00C5 becomes C5 00, and the camera sign is two
        // units, D83C DFA5, stored as 3C D8 A5 DF.
        for (size_t i = 0; i < c.text.size() && 2 * i + 1 < 40; ++i) {
            m.B_Clock[0].ClockText[2 * i] = static_cast<BYTE>(c.text[i] & 0xFF);
            m.B_Clock[0].ClockText[2 * i + 1] = static_cast<BYTE>(c.text[i] >> 8);
        }
        // The editor's name is emptied first, so a name left by the case before cannot pass for
        // this one.
        JRP_SetLabelName(u"", 0, 0);
        W_ClockWnd& w = MakeClock();
        w.MoveWindow(40, 40, 160, 90);
        w.ShowWindow(SW_SHOW);
        // The text reaches the editor as part of painting, so the window has to be visible and
        // invalid when the events are processed.
        w.Invalidate();
        guikit::ProcessEvents(50);
        EXPECT_EQ(LabelEditorName(0), c.named);
        ControlWndTest::TearDown();
    }
}

// The left edge is stored as 960 of 1920, one half. Mode 0 sends it unchanged; modes 9 and 31
// scale it to a width of 1360, and half of that is 680.
TEST_F(ClockWndTest, ShowClockUses1360ForTheNarrowModesOfType15) {
    for (int mode : {0, 9, 31}) {
        SCOPED_TRACE(mode);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule();
        m.B_OutputMode[0] = mode;
        SetBox(m.B_Clock[0], 960, 200, 1120, 300);
        W_ClockWnd& w = MakeClock();
        w.ShowClock(1);
        guikit::WaitFor([] { return !ClockFrames().empty(); }, kWaitMs);
        const auto f = ClockFrames();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].left, mode ? 680 : 960);
        EXPECT_EQ(f[0].show & 1, 1);
        EXPECT_TRUE(w.IsWindowVisible());
        ControlWndTest::TearDown();
    }
}

// One row of the menu table: the module's abilities, the clock type, the state of its group, and
// then the expected state of the items in the order given below.
struct MenuCase {
    const char* name;
    BYTE capable;
    DWORD bios;
    bool logo, master;
    BYTE fullScreen, windowMode;
    // Type, Update, Download, Restore, Bring to top enabled; Analog, Logo checked.
    bool type, update, download, restore, bring, analogCheck, logoCheck;
};

class ClockMenu : public ClockWndTest, public ::testing::WithParamInterface<MenuCase> {};

// The popup is filled by calling InitPopup directly, so the item states can be read without a menu
// being opened on the screen.
TEST_P(ClockMenu, States) {
    const MenuCase& c = GetParam();
    tmodule& m = ClockModule(15, c.bios);
    m.B_ClockFont = c.capable;
    m.B_Clock[0].ClockFlags = c.logo ? 0x40 : 0;
    m.B_GroupIndex[0] = 2;
    G_GroupFullScreen[2] = c.fullScreen;
    G_GroupLayoutFullScreen[2] = c.windowMode;
    // The clock belongs to module 0, so a master ID of 0 makes it the module connected to the PC,
    // and 5 makes it another one.
    G_MasterID[kLink] = c.master ? 0 : 5;
    W_ClockWnd& w = MakeClock();
    CMenu* p = G_pControlWnd->m_ClockMenu.GetSubMenu(0);
    w.m_pPopup = p;
    p->InitPopup(&w, 0);
    // The caller says how the item is found: the Type entry goes by its position, the others by
    // their command number.
    const auto on = [&](UINT item, UINT by) { return !(p->GetMenuState(item, by) & MF_GRAYED); };
    EXPECT_EQ(on(1, MF_BYPOSITION), c.type);
    EXPECT_EQ(on(33106, MF_BYCOMMAND), c.update);
    EXPECT_EQ(on(33112, MF_BYCOMMAND), c.download);
    EXPECT_EQ(on(33111, MF_BYCOMMAND), c.restore);
    EXPECT_EQ(on(33147, MF_BYCOMMAND), c.bring);
    EXPECT_EQ((p->GetMenuState(33109, MF_BYCOMMAND) & MF_CHECKED) != 0, c.analogCheck);
    EXPECT_EQ((p->GetMenuState(33110, MF_BYCOMMAND) & MF_CHECKED) != 0, c.logoCheck);
    // The master ID is a global, so the value 5 must not remain for tests that rely on 0.
    G_MasterID[kLink] = 0;
}

// Rows sit on both sides of the date limits. Choosing a type needs the capability and a date after
// 0x20060321. Restore needs a logo as well; Update and Download further need a date after
// 0x20060428 or the module connected to the PC, as the 0x20060322 row with the master shows. Bring
// to top depends on the group: it is enabled when the group is full screen and not in window mode.
INSTANTIATE_TEST_SUITE_P(Table, ClockMenu,
                         ::testing::Values(MenuCase{"NoCapability", 0, 0x20090101, true, false, 0, 0, false,
                                                    false, false, false, false, false, false},
                                           MenuCase{"DateOf0x20060321", 1, 0x20060321, true, false, 0, 0,
                                                    false, false, false, false, false, false, false},
                                           MenuCase{"LogoAfter0x20060321", 1, 0x20060322, true, false, 0, 0,
                                                    true, false, false, true, false, false, true},
                                           MenuCase{"LogoOfThePcConnectedModule", 1, 0x20060322, true, true,
                                                    0, 0, true, true, true, true, false, false, true},
                                           MenuCase{"LogoOf0x20060428", 1, 0x20060428, true, false, 0, 0,
                                                    true, false, false, true, false, false, true},
                                           MenuCase{"LogoAfter0x20060428", 1, 0x20060429, true, false, 0, 0,
                                                    true, true, true, true, false, false, true},
                                           MenuCase{"AnalogClock", 1, 0x20060429, false, false, 0, 0, true,
                                                    false, false, false, false, true, false},
                                           MenuCase{"GroupFullScreen", 1, 0x20060429, false, false, 1, 0,
                                                    true, false, false, false, true, true, false},
                                           MenuCase{"GroupFullScreenWindowMode", 1, 0x20060429, false, false,
                                                    1, 1, true, false, false, false, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Command 33110 turns the clock into a logo and 33109 turns it back. The frame has to follow the
// bit at run time by the same rule as in the constructor: none for an analog clock on a capable
// module.
TEST_F(ClockWndTest, TypeCommandsSwitchBit6TheFrameAndTrace) {
    TraceCapture trace;
    tmodule& m = ClockModule(15, 0x20060429);
    m.B_ClockFont = 1;
    W_ClockWnd& w = MakeClock();
    ASSERT_FALSE(w.GetStyle() & WS_THICKFRAME);
    w.SendMessage(WM_COMMAND, 33110);
    EXPECT_TRUE(m.B_Clock[0].ClockFlags & 0x40);
    EXPECT_TRUE(w.GetStyle() & WS_THICKFRAME);
    // The frames of the first command are counted before the second is sent, so the two cannot be
    // mixed up.
    guikit::WaitFor([] { return ClockFrames().size() >= 2; }, kWaitMs);
    EXPECT_EQ(ClockFrames().size(), 2u);
    w.SendMessage(WM_COMMAND, 33109);
    EXPECT_FALSE(m.B_Clock[0].ClockFlags & 0x40);
    EXPECT_FALSE(w.GetStyle() & WS_THICKFRAME);
    // The wait is for the later command's entry; the earlier one must be in the trace by then and
    // is checked without waiting.
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("KWnd 33109"); }, kWaitMs));
    EXPECT_TRUE(trace.Has("KWnd 33110"));
}

// The checks inside the observer run while the dialog is open, and the Cancel click there ends it
// so that SendMessage can return. The values copied out are compared afterwards.
TEST_F(ClockWndTest, SettingOpensTheClockDialogBetweenPanelCalls) {
    ClockModule();
    W_ClockWnd& w = MakeClock();
    std::string opened;
    // Both start at -1, so the expected zeros also prove that the observer was called.
    int clockIndex = -1, group = -1;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto& clock = static_cast<D_SettingClock&>(d);
        opened = d.GetWindowText();
        clockIndex = clock.m_nClock;
        group = clock.m_bGroup;
        EXPECT_EQ(d.GetParent(), &w);
        EXPECT_EQ(G_pControlWnd->m_pOption->m_PanelBusy, 1); // off while the dialog runs
        guikit::Click(&d, IDCANCEL);
    });
    // The flag is cleared before the command, so the 1 seen by the observer must have been set by
    // the command itself.
    StalePanel().m_PanelBusy = 0;
    w.SendMessage(WM_COMMAND, 33049);
    // The observer holds references to locals of this test, so it has to be removed before they go
    // out of scope.
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, "Clock Properties - Module");
    EXPECT_EQ(clockIndex, 0);
    EXPECT_EQ(group, 0);
    EXPECT_TRUE(PanelRefreshed());
}

// Two values from the record would run past their ends if used as they are: a label size of 200 as
// a table index, and 40 bytes of text with no zero after them.
TEST_F(ClockWndTest, LabelIndexesFromRecordsAreBounded) {
    tmodule& m = ClockModule();
    m.B_Clock[0].ClockLabelFlags = 1;
    m.B_Clock[0].ClockLabelSize = 200; // the largest band, 73
    SetBox(m.B_Clock[0], 400, 200, 560, 210);
    std::memset(m.B_Clock[0].ClockText, 'x', 40); // no terminator
    W_ClockWnd& w = MakeClock();
    w.Reposition(960, 538, 1, 0, nullptr);
    guikit::WaitFor([] { return ClockFrames().size() >= 2; }, kWaitMs);
    const auto f = ClockFrames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].height, 17);
    // The box is only 10 lines high, so the clock part is raised to 17 and the band of 73 is added
    // below it: 200 + 17 + 73 = 290.
    EXPECT_EQ(int(m.B_Clock[0].ClockRate[3] * 1076 + 0.5), 200 + 17 + 73);
    // A byte other than x would mean that the text was read beyond its 40 bytes.
    EXPECT_EQ(f[1].text.find_first_not_of('x'), std::string::npos);
}

// The colour of a pixel of a PNG as ImageMagick reads it.
std::string MagickPixel(const std::string& png, int x, int y) {
    const std::string cmd = "convert '" + png + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                            std::to_string(y) + "}]' info:";
    std::string out;
    // If the tool cannot be started the result stays empty, which matches no colour string, so an
    // equality check on it fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Paints the window at 160 x 90 and checks it from the outside in: the rings along the left edge,
// the identity text, then the label band. Row 45 is half way down, clear of the corners and of the
// label.
TEST_F(ClockWndTest, PaintRingsIdentityAndLabelBand) {
    struct Case {
        const char* name;
        int leftOffset;
        DWORD flags;
        const char* label;
    } cases[] = {{"rings3", 0, 1, "Studio A"},
                 {"rings8", 8, 1, "Studio A"},
                 {"logo", 0, 0x41, "Studio A"},
                 {"long_label", 0, 1, "A label far wider than"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        tmodule& m = ClockModule();
        m.B_ClockFont = 1;
        m.B_Clock[0].ClockFlags = c.flags;
        m.B_Clock[0].ClockLabelFlags = 1;
        m.B_Clock[0].ClockFontColor[0] = 255;
        std::memset(m.B_Clock[0].ClockText, 0, 40);
        std::memcpy(m.B_Clock[0].ClockText, c.label, std::strlen(c.label));
        W_ClockWnd& w = MakeClock();
        // The offset is read when painting, so it is set after construction but before the window
        // is moved and shown.
        G_LeftOffset = c.leftOffset;
        w.MoveWindow(40, 40, 160, 90);
        w.ShowWindow(SW_SHOW);
        w.Invalidate();
        guikit::ProcessEvents(50);
        const std::string png = guikit::SaveScreenshot(&w, std::string("clock_") + c.name);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(MagickPixel(png, 0, 45), "srgb(255,255,255)");
        EXPECT_EQ(MagickPixel(png, 1, 45), "srgb(204,204,255)");
        EXPECT_EQ(MagickPixel(png, 2, 45), "srgb(170,170,255)");
        // With an offset of 8 the rings run further in, up to pixel 5, and black follows from
        // pixel 6.
        if (c.leftOffset == 8) {
            EXPECT_EQ(MagickPixel(png, 5, 45), "srgb(51,51,255)");
            EXPECT_EQ(MagickPixel(png, 6, 45), "srgb(0,0,0)");
            EXPECT_EQ(MagickPixel(png, 7, 45), "srgb(0,0,0)");
        } else {
            // With no offset the rings stop after three pixels, so the colour of a fourth must not
            // appear here.
            EXPECT_NE(MagickPixel(png, 3, 45), "srgb(136,136,255)");
        }
        // The identity: text (80, 80, 220) on (10, 10, 80) from (x + 4, y + 4).
        const QImage shot = guikit::Grab(&w);
        const int x0 = c.leftOffset == 8 ? 8 : 4, y0 = c.leftOffset == 8 ? 10 : 4;
        EXPECT_EQ(guikit::PixelAt(shot, x0, y0), RGB(10, 10, 80));
        // One pixel of the text colour within 30 x 14 is enough, because the exact shape of the
        // letters depends on the font rendering.
        bool text = false;
        for (int y = y0; y < y0 + 14; ++y)
            for (int x = x0; x < x0 + 30; ++x)
                text = text || guikit::PixelAt(shot, x, y) == RGB(80, 80, 220);
        EXPECT_TRUE(text);
        // The label band: centred, or left-aligned when wider than the band.
        if (!(c.flags & 0x40)) {
            // Finds the leftmost column of the band holding the label's colour. Eight letters of
            // Studio A leave a margin above 30 pixels when centred; the 22-character label starts
            // before pixel 12.
            int first = -1;
            for (int x = 0; x < shot.width() && first < 0; ++x)
                for (int y = shot.height() - 28; y < shot.height() - 3; ++y)
                    if (guikit::PixelAt(shot, x, y) == RGB(0, 0, 0x33) && first < 0) first = x;
            if (std::strlen(c.label) > 10)
                EXPECT_LT(first, 12);
            else
                EXPECT_GT(first, 30);
        }
        // The offset is a global that other windows would paint with, so it goes back to 0.
        G_LeftOffset = 0;
        ControlWndTest::TearDown();
    }
}

} // namespace
} // namespace controlwnd_test::clock_wnd_tests

namespace controlwnd_test::clock_wnd_tests {
namespace {

// Makes a picture of the whole canvas for looking at; the check is just that a file was written.
// The box of 800 to 1200 by 600 to 800 appears at 400 to 600 by 300 to 400 on the 960 x 538
// canvas.
TEST_F(ClockWndTest, ScreenshotOfACanvasWithClockWindows) {
    tmodule& m = ClockModule();
    m.B_Clock[0].ClockFlags = 1;
    m.B_Clock[0].ClockLabelFlags = 1;
    m.B_Clock[0].ClockFontColor[0] = 255;
    m.B_Clock[0].ClockBackColor[1] = 0;
    SetBox(m.B_Clock[0], 800, 600, 1200, 800);
    W_ClockWnd& w = MakeClock();
    w.Reposition(960, 538, 0, 0, nullptr);
    w.ShowWindow(SW_SHOW);
    G_pControlWnd->Invalidate();
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(G_pControlWnd, "canvas_with_clock").empty());
}

} // namespace
} // namespace controlwnd_test::clock_wnd_tests
