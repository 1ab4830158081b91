/*
 * Checks how image, clock and canvas rectangles are scaled, limited, snapped and fitted to an
 * aspect ratio. Positions are stored as rates, fractions of the output size, and the tests turn
 * them back into pixels to compare them. Many limits depend on the module's type, its firmware
 * date and the product mode, which live in globals, so the fixture resets those around each test.
 * Some functions take a link and an id, while others go by the current module in G_V, which the
 * fixture points at the module under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace image_geometry_tests {

namespace {

constexpr int kLink = 1;
constexpr int kId = 2;

// Resets the module table, the group layout and the globals both before and after a test, so that
// neither an earlier nor a later suite is affected. The current module is set to the one M()
// returns.
class GeometryTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ClearModuleTable();
        ResetGroupLayoutState();
        G_V = {};
        G_V.G_nCom = kLink;
        G_V.G_nID = kId;
        G_ProductMode = 0;
        G_SimulationMode = 0;
        G_HorzMargin = G_VertMargin = 0;
        // Firmware dates are kept apart from the module table and are cleared on their own. A date
        // of 0 compares as older than the dates tested here.
        for (auto& net : G_ZOLNet)
            for (auto& date : net.m_BIOSver)
                date = 0;
    }
    static tmodule& M() { return G_Module[kLink][kId]; }
    static void SetDate(DWORD date) { G_ZOLNet[kLink].m_BIOSver[kId] = date; }
    static void SetOutput(int sid, int w, int h) { M().B_OutputSize[sid] = {w, h}; }
};

// Turns a rectangle into text, so that a case table can hold the expected result as a string and a
// failure prints the four edges together.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Half of 1025 is 512.5, which rounds up to 513.
TEST_F(GeometryTest, RatesToPixelsRoundHalfUp) {
    RECT r;
    RateToRect(0.5, 0.0, 1.0, 0.25, 1025, 768, &r);
    EXPECT_EQ(Show(r), "513,0,1025,192");

    // Pixels are divided by the output size: 256 / 1024 = 0.25 and 576 / 768 = 0.75. The last
    // argument picks the output and the third the image.
    SetImageRates(kLink, kId, 3, 256, 192, 768, 576, 1024, 768, 2);
    const timage& im = M().B_Image[2][3];
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.25);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.75);
    // Only the left and right rates are replaced. The 5 and 6 in the rectangle are ignored, and
    // the top rate keeps its 192 / 768.
    SetImageRatesX(kLink, kId, 3, RECT{0, 5, 512, 6}, 1024, 2);
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 0.5);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0.25);

    // A 0 x 0 output mode is no scale: the rates stay as they were.
    SetImageRates(kLink, kId, 3, 1, 1, 2, 2, 0, 0, 2);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0.25);
    SetModuleRates(kLink, kId, 1, 0, 0, 512, 384, 1024, 768);
    EXPECT_DOUBLE_EQ(M().B_Clock[1].ClockRate[2], 0.5);
    SetModuleRates(kLink, kId, 4, 0, 0, 512, 384, 1024, 768); // no such clock entry: ignored
}

TEST_F(GeometryTest, ScreenRectangleToCanvas) {
    // The window position and the frame offsets are both taken off: 200 - 100 - 4 = 96 across and
    // 200 - 50 - 30 = 120 down.
    G_LeftOffset = 4;
    G_RightOffset = 4;
    G_TopOffset = 30;
    RECT out;
    RectMinusOffset(&out, POINT{100, 50}, RECT{200, 200, 300, 260});
    EXPECT_EQ(Show(out), "96,120,196,180");
    // Reset does not cover these offsets, so the test clears them itself.
    G_LeftOffset = G_RightOffset = G_TopOffset = 0;
}

// A rectangle that sticks out is moved, not cut: 1000 to 1100 goes left by 76 to end at 1024, and
// 760 to 800 goes up by 32 to end at 768.
TEST_F(GeometryTest, KeepInsideKeepsTheSize) {
    RECT r{-10, 5, 90, 55};
    KeepRectInside(&r, 1024, 768);
    EXPECT_EQ(Show(r), "0,5,100,55");
    r = {1000, 760, 1100, 800};
    KeepRectInside(&r, 1024, 768);
    EXPECT_EQ(Show(r), "924,728,1024,768");
}

// A window 700 wide that ends at 1200 shows the two outcomes. Under the right-half rule its left
// edge goes to the middle, 512, and the width is lost. Otherwise it moves left whole, to 1024 -
// 700 = 324. For type 15 the change comes with firmware 0x20050819, or earlier in simulation mode
// or with a board variant of 1.
TEST_F(GeometryTest, ClampImageRectByFamilyAndFirmware) {
    struct Case {
        int style;
        BYTE variant;
        DWORD date;
        int simulation;
        RECT in;
        const char* out;
        int changed;
    };
    const Case cases[] = {
        // The right-half rule and its exceptions.
        {0, 0, 0x20100101, 0, {500, 100, 1200, 200}, "512,100,1024,200", 1},
        {15, 0, 0x20050819, 0, {500, 100, 1200, 200}, "324,100,1024,200", 1},
        {15, 0, 0x20050818, 0, {500, 100, 1200, 200}, "512,100,1024,200", 1},
        {15, 0, 0x20050818, 1, {500, 100, 1200, 200}, "324,100,1024,200", 1},
        {15, 1, 0x20100101, 0, {500, 100, 1200, 200}, "324,100,1024,200", 1},
        {0x88, 0, 0x20100101, 0, {500, 100, 1600, 200}, "0,100,1024,200", 1},
        {0x88, 0, 0x20100101, 0, {500, 100, 1200, 200}, "324,100,1024,200", 1},
        {255, 0, 0x20100101, 0, {500, 100, 1200, 200}, "324,100,1024,200", 1},
        // Bottom edge: the newer families keep the height even on old firmware.
        {17, 0, 0x20100101, 0, {0, 400, 100, 900}, "0,268,100,768", 1},
        {17, 0, 0x20040101, 0, {0, 400, 100, 900}, "0,268,100,768", 1},
        {0, 0, 0x20100101, 0, {0, 400, 100, 900}, "0,384,100,768", 1},
        // Minimum width and height.
        {0, 0, 0x20100101, 0, {100, 100, 120, 200}, "100,100,132,200", 1},
        {0, 0, 0x20100101, 0, {100, 100, 200, 110}, "100,100,200,112", 1},
        {0, 0, 0x20100101, 0, {1010, 100, 1020, 200}, "1014,100,1024,200", 1},
        {0, 0, 0x20100101, 0, {-10, 100, 90, 200}, "0,100,100,200", 1},
        {0, 0, 0x20100101, 0, {10, 10, 500, 500}, "10,10,500,500", 0},
    };
    for (const Case& c : cases) {
        // The clamp gets neither link nor id, so type, variant and date are set on the current
        // module that Reset chose.
        M().I_Style = c.style;
        M().BoardVariant = c.variant;
        SetDate(c.date);
        G_SimulationMode = c.simulation;
        RECT r = c.in;
        // The return value tells whether the rectangle was changed, and the last case, already
        // inside the limits, gives 0.
        EXPECT_EQ(ClampImageRect(&r, 1024, 768), c.changed) << c.style << " " << c.out;
        EXPECT_EQ(Show(r), c.out) << "style " << c.style << " date " << std::hex << c.date;
    }
}

TEST_F(GeometryTest, ClockLimitsScaleOnOldFirmware) {
    // The limits are in output pixels, so the output size is needed to scale them to the 512 x 384
    // canvas, here by one half.
    SetOutput(0, 1024, 768);
    RECT r{0, 0, 500, 600};
    SetDate(0x20060426);
    LimitClockRect(kLink, kId, &r, 512, 384);
    EXPECT_EQ(Show(r), "0,0,480,517"); // 960 x 1024 output pixels on a half-size canvas, height less 8
    r = {0, 0, 500, 600};
    // From this date on the width of 500 is kept, and the height is held to the canvas.
    SetDate(0x20060427);
    LimitClockRect(kLink, kId, &r, 512, 384);
    EXPECT_EQ(Show(r), "0,0,500,384");
    r = {10, 10, 12, 12};
    LimitClockRect(kLink, kId, &r, 512, 384);
    EXPECT_EQ(Show(r), "10,10,26,20"); // 32 x 20 output pixels
    // An output of 0 x 0 gives no scale, so even the minimum size is not applied.
    SetOutput(0, 0, 0);
    r = {10, 10, 12, 12};
    LimitClockRect(kLink, kId, &r, 512, 384);
    EXPECT_EQ(Show(r), "10,10,12,12");
}

// The limit is half the output, 512 x 384. The dragged corner moves while the opposite one stays:
// dragging the bottom right gives 100 + 512 = 612, and dragging the top left gives 800 - 512 =
// 288. Without a handle nothing is limited.
TEST_F(GeometryTest, HalfLimitMovesTheDraggedEdges) {
    RECT r{100, 100, 800, 600};
    LimitRectToHalf(kHandleBottomRight, 1024, 768, &r);
    EXPECT_EQ(Show(r), "100,100,612,484");
    r = {100, 100, 800, 600};
    LimitRectToHalf(kHandleTopLeft, 1024, 768, &r);
    EXPECT_EQ(Show(r), "288,216,800,600");
    r = {100, 100, 800, 600};
    LimitRectToHalf(kHandleNone, 1024, 768, &r);
    EXPECT_EQ(Show(r), "100,100,800,600");
}

TEST_F(GeometryTest, GridSnapAndAspectByHandle) {
    struct Case {
        int width;
        int snapped;
    };
    // The grid is a thirtieth of the output, 1024 / 30 = 34 pixels. A width exactly halfway goes
    // down, so 51 gives 34 and 52 gives 68.
    for (const Case c :
         {Case{50, 34}, Case{51, 34}, Case{52, 68}, Case{34, 34}, Case{16, 0}, Case{17, 0}, Case{18, 34}}) {
        RECT r{10, 10, 10 + c.width, 100};
        SnapRectToGrid30(kHandleNone, 4, 3, &r, 1024, 768);
        EXPECT_EQ(r.right - r.left, c.snapped) << c.width;
    }
    RECT r{10, 10, 78, 100}; // 68 wide, 90 high (grid 25: 100)
    SnapRectToGrid30(kHandleRight, 4, 3, &r, 1024, 768);
    // Dragging a side sets the height from the width: 68 * 3 / 4 = 51, so the bottom is 10 + 51.
    EXPECT_EQ(Show(r), "10,10,78,61");
    r = {10, 10, 78, 100};
    SnapRectToGrid30(kHandleLeft, 5, 3, &r, 1024, 768);
    // The width must also be a multiple of the aspect's 5. The two added pixels go to the dragged
    // left edge, and the height becomes 70 * 3 / 5 = 42.
    EXPECT_EQ(Show(r), "8,10,78,52"); // width 68 up to 70
    r = {10, 10, 78, 100};
    SnapRectToGrid30(kHandleBottom, 4, 3, &r, 1024, 768);
    // Here the height leads: 90 snaps to 100, grows to 102 to be a multiple of 3, and gives a
    // width of 102 * 4 / 3 = 136.
    EXPECT_EQ(Show(r), "10,10,146,112"); // height 100 up to 102
    r = {10, 10, 78, 100};
    SnapRectToGrid30(kHandleTop, 4, 7, &r, 1024, 768);
    // The snap to 100 first puts the bottom at 110. The five pixels up to a multiple of 7 then
    // raise the top, and the width is 105 * 4 / 7 = 60.
    EXPECT_EQ(Show(r), "10,5,70,110"); // height 100 up to 105
    // An output narrower than the grid, or an aspect of 0, leaves those steps out.
    r = {10, 10, 61, 100};
    // With 20 / 30 the grid is 0, and dividing by it or by the aspect must not happen.
    SnapRectToGrid30(kHandleRight, 0, 0, &r, 20, 20);
    EXPECT_EQ(Show(r), "10,10,61,100");
}

// The new right edge is the aligned left edge plus the aligned width. In mode 0, left 24 and width
// 105 become 16 and 112, so right is 128. Ties go down: width 104 is 6.5 steps of 16 and becomes
// 96, which after left 32 ends at 128 too. In mode 2 an odd width of 101 grows to 102 inside the
// output and shrinks to 100 when the rectangle ends past 1024. Mode 3 leaves the rectangle as it
// is.
TEST_F(GeometryTest, HardwareAlignmentByProductMode) {
    struct Case {
        int mode;
        RECT in;
        int w, h, kind;
        BYTE flags;
        const char* out;
    };
    SetOutput(0, 1024, 768);
    const Case cases[] = {
        {0, {24, 0, 0, 0}, 105, 100, 0, 0, "16,0,128,0"},
        {0, {25, 0, 0, 0}, 104, 100, 0, 0, "32,0,128,0"},
        {0, {0, 0, 0, 0}, 830, 100, 1, 0x80, "0,0,832,0"},  // wide window of an Ostrell 0xC0 board
        {0, {0, 0, 0, 0}, 816, 100, 1, 0x80, "0,0,816,0"},  // not big: 16-pixel grid
        {0, {0, 0, 0, 0}, 400, 470, 1, 0x80, "0,0,384,0"},  // big by height, 400 % 32 = 16 rounds down
        {0, {0, 0, 0, 0}, 400, 470, 1, 0x81, "0,0,400,0"},  // taller limit: not big
        {0, {0, 0, 0, 0}, 830, 100, 0, 0x80, "0,0,832,0"},  // kind 0: 16-pixel grid
        {2, {25, 0, 500, 0}, 101, 100, 0, 0, "26,0,128,0"}, // odd width inside the output
        {2, {25, 0, 1030, 0}, 101, 100, 0, 0, "26,0,126,0"},
        {2, {0, 0, 0, 0}, 829, 100, 1, 0x80, "0,0,832,0"},
        {3, {25, 1, 2, 3}, 101, 100, 1, 0x80, "25,1,2,3"},
    };
    for (const Case& c : cases) {
        G_ProductMode = c.mode;
        RECT r = c.in;
        AlignRectToHardware(&r, c.w, c.h, c.kind, c.flags);
        EXPECT_EQ(Show(r), c.out) << "mode " << c.mode << " w " << c.w;
    }
}

TEST_F(GeometryTest, LabelHeightsByFamily) {
    struct Case {
        int style;
        int flags;
        int size;
        BYTE border;
        int height;
    };
    const Case cases[] = {
        {13, 1, 2, 0, 55}, {0x8E, 1, 4, 0, 86},  {18, 1, 0, 0, 24}, {0x92, 1, 0, 0, 0}, {13, 0, 2, 0, 0},
        {15, 1, 2, 0, 0},  {15, 1, 0x81, 3, 39}, {13, 1, 7, 0, 24}, // size index outside 0..4 reads entry 0
    };
    for (const Case& c : cases) {
        M().I_Style = c.style;
        // Image index 10 below means output 1, image 2, since there are eight images per output: 1
        // * 8 + 2.
        timage& im = M().B_Image[1][2];
        im.I_Flags = c.flags;
        im.I_LabelSize = c.size;
        im.I_Border = c.border;
        // Starting from -1 shows that the function writes its result even when there is no label
        // and the height is 0.
        int out = -1;
        GetLabelHeight(kId, 10, &out);
        EXPECT_EQ(out, c.height) << c.style << " " << c.size;
    }
    int out = -1;
    // With eight images on each of four outputs the last index is 31, so 32 gives 0.
    GetLabelHeight(kId, 32, &out);
    EXPECT_EQ(out, 0);
}

// Only the first 32 characters count: a 0x7F at index 31 is found and one at index 32 is not.
// Bytes from 0x80 up must be caught whether char is signed or not, and a null pointer counts as
// printable text.
TEST_F(GeometryTest, NonPrintableWithinThirtyTwoCharacters) {
    EXPECT_EQ(HasNonPrintable(std::string(40, 'a').c_str()), 0);
    EXPECT_EQ(HasNonPrintable((std::string(31, 'a') + "\x7F").c_str()), 1);
    EXPECT_EQ(HasNonPrintable((std::string(32, 'a') + "\x7F").c_str()), 0);
    EXPECT_EQ(HasNonPrintable("abc\x80"), 1);
    EXPECT_EQ(HasNonPrintable("tab\there"), 1);
    EXPECT_EQ(HasNonPrintable(""), 0);
    EXPECT_EQ(HasNonPrintable(nullptr), 0);
}

// Prepares a 1024 x 768 output with recent firmware and the same input size for the images, so
// that a test changes just the condition it is about. Fit works on image 0 of output 0 with a 512
// x 384 canvas, half the output.
class AspectFitTest : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        SetOutput(0, 1024, 768);
        SetDate(0x20100101);
        for (auto& row : M().B_Image)
            for (timage& im : row)
                im.I_InputSize = {512, 384, 32, 24, 0};
    }
    static timage& Image() { return M().B_Image[0][0]; }
    static void SetRates(double l, double t, double r, double b) {
        Image().I_CropGoalLeftRate = l;
        Image().I_CropGoalTopRate = t;
        Image().I_CropGoalRightRate = r;
        Image().I_CropGoalBottomRate = b;
    }
    // The image's rates as output pixels.
    static std::string Pixels() {
        // Reading the rates back as whole output pixels hides fractions below a pixel, so tests
        // that need the exact rate compare it directly.
        const timage& im = Image();
        RECT r;
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, 1024, 768, &r);
        return Show(r);
    }
    static void Fit(int a, int b) { FitImageToAspect(kLink, kId, 0, a, b, 0, 0, 512, 384, 0); }
};

TEST_F(AspectFitTest, PlainWindowTakesTheAspectHeight) {
    SetRates(0.1, 0.1, 0.5, 0.5);
    Fit(4, 3);
    // The rates give left 102, top 77 and right 512, so the width is 410. The aspect height 307.5
    // loses its fraction, and 77 + 307 = 384.
    EXPECT_EQ(Pixels(), "102,77,512,384");
    // The fit stores rates of whole pixels, so the 0.1 that went in comes back as 102 / 1024.
    EXPECT_DOUBLE_EQ(Image().I_CropGoalLeftRate, 102.0 / 1024);
    SetRates(0.0, 0.0, 1.0, 1.0); // full output: the height rule keeps 1024 x 768
    Fit(4, 3);
    EXPECT_EQ(Pixels(), "0,0,1024,768");
}

TEST_F(AspectFitTest, Type17LeavesLabelRoomAndBorderOffset) {
    M().I_Style = 17;
    M().B_SizeLimit[0] = 1; // label mode 1
    Image().I_Flags = 1;
    Image().I_LabelSize = 0;
    Image().I_Border = 3;
    SetRates(0.0, 0.0, 0.5, 0.5);
    Fit(4, 3);
    // The border of 3 on both sides is taken off before the aspect is applied and added again
    // after it, and 24 is the label height.
    EXPECT_EQ(Pixels(), "0,0,512,409"); // (512 - 6) x 3/4 + 6 + 24
    // In product mode 1 a window-group mode group takes neither.
    G_ProductMode = 1;
    // The output must be in group 4, because the full-screen flag is looked up by the output's
    // group. The height is then the plain 512 * 3 / 4 = 384.
    M().B_GroupIndex[0] = 4;
    G_GroupLayoutFullScreen[4] = 1;
    SetRates(0.0, 0.0, 0.5, 0.5);
    Fit(4, 3);
    EXPECT_EQ(Pixels(), "0,0,512,384");
}

TEST_F(AspectFitTest, MeterRoomStaysBesideTheWindow) {
    Image().I_MeterWordB = 0x81;
    Image().I_Meter.Bytes[1] = 2; // meter size: 4n + 40 and 2n + 28
    SetRates(0.0, 0.0, 0.5, 0.5);
    Fit(4, 3);
    // For n = 2 the two meter parts are 4 * 2 + 40 = 48 and 2 * 2 + 28 = 32, together 80. The
    // picture keeps 432 of the 512 columns, and 432 * 3 / 4 = 324 sets the height.
    EXPECT_EQ(Pixels(), "0,0,512,324"); // 432 x 324 for the picture, 80 for the meters
    // With this older date no room is kept for meters, so the full width of 512 sets the height.
    SetDate(0x20060419);
    SetRates(0.0, 0.0, 0.5, 0.5);
    Fit(4, 3);
    EXPECT_EQ(Pixels(), "0,0,512,384");
}

TEST_F(AspectFitTest, OlderFamiliesTakeASixthAtLeast) {
    M().I_Style = 0x88;
    SetRates(0.0, 0.0, 0.1, 0.1);
    Fit(4, 3);
    // A tenth of the output would be 102 wide. The minimum is 1024 / 6 = 170, and 170 * 3 / 4
    // gives 127 with the fraction dropped.
    EXPECT_EQ(Pixels(), "0,0,170,127");
}

TEST_F(AspectFitTest, InvalidModeOrAspectChangesNothing) {
    SetRates(0.1, 0.1, 0.2, 0.2);
    Fit(0, 0);
    EXPECT_EQ(Pixels(), "102,77,205,154");
    SetOutput(0, 0, 0);
    Fit(4, 3);
    // Both forms of the fit must leave the rates alone when the output size is 0 x 0.
    FitImageToAspectScaled(kLink, kId, 0, 4, 3, 0, 0, 512, 384, 0);
    EXPECT_DOUBLE_EQ(Image().I_CropGoalRightRate, 0.2);
}

// The box is kept on the output by the rules of the module fitted, not of the current module (here
// a Tessel board, which would halve the output): family 15 takes its box up by its own height.
TEST_F(AspectFitTest, TheClampFollowsTheFittedModule) {
    M().I_Style = 15;
    Image().I_InputSize = {1024, 768, 32, 24, 0};
    // The current module is moved to the neighbour on purpose, so a clamp that went by G_V would
    // apply the wrong type.
    G_V.G_nID = kId + 1;
    G_Module[kLink][kId + 1].I_Style = 3;
    G_ZOLNet[kLink].m_BIOSver[kId + 1] = 0x20100101;
    SetRates(0.5, 0.6, 1.0, 1.0);
    Fit(1, 1);
    // The box is 512 wide and so 512 high. From top 461 it would end at 973, so it moves up until
    // it ends at 768, which puts the top at 256.
    EXPECT_EQ(Pixels(), "512,256,1024,768");
    SetRates(0.5, 0.6, 1.0, 1.0);
    FitImageToAspectScaled(kLink, kId, 0, 1, 1, 0, 0, 1024, 768, 0);
    EXPECT_EQ(Pixels(), "512,256,1024,768");
}

TEST_F(AspectFitTest, ScaledFitWorksInCanvasPixels) {
    SetRates(0.0, 0.0, 0.5, 0.5);
    FitImageToAspectScaled(kLink, kId, 0, 16, 9, 0, 0, 512, 384, 0);
    const timage& im = Image();
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 0.5);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 144.0 / 384); // 256 x 9/16
    // A window taller than the limit is cut to I_HD2 and narrowed.
    SetRates(0.0, 0.0, 1.0, 1.0);
    // Full size would be 384 canvas pixels high. The limit of 300 cuts that, and the width follows
    // as 300 * 4 / 3 = 400.
    Image().I_InputSize.I_HD2 = 300;
    FitImageToAspectScaled(kLink, kId, 0, 4, 3, 0, 0, 512, 384, 0);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 400.0 / 512);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 300.0 / 384);
}

TEST_F(GeometryTest, CanvasFitWithinTheModuleLimits) {
    // The module limits include the margins, so these come off first: 1034 - 10 = 1024 and 818 -
    // 50 = 768 at most. The least width, 290 - 10 = 280, goes down to 256 on the 64-pixel step,
    // and the least height is 242 - 50 = 192.
    G_HorzMargin = 10;
    G_VertMargin = 50;
    M().CanvasMaxWidth = 1034; // 1024 on a 64-pixel step
    M().CanvasMaxHeight = 818;
    M().CanvasMinWidth = 290; // 256
    M().CanvasMinHeight = 242;
    struct Case {
        RECT in;
        const char* out;
    };
    // A canvas inside the limits stays as it is, even when it is not 4:3, as 800 x 500 shows. One
    // that is too small grows from its top left corner: 5 + 256 = 261 and 5 + 192 = 197.
    const Case cases[] = {
        {{0, 0, 1100, 700}, "0,0,1024,768"}, {{5, 5, 105, 80}, "5,5,261,197"},
        {{0, 0, 800, 900}, "0,0,1024,768"},  {{0, 0, 800, 500}, "0,0,800,500"},
        {{0, 0, 600, 1100}, "0,0,1024,768"},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        FitCanvasToAspect(kLink, kId, 4.0f, 3.0f, &r, 1920);
        EXPECT_EQ(Show(r), c.out) << Show(c.in);
    }
    RECT r{0, 0, 100, 100};
    // Neither an aspect of 0 nor a last argument as small as 20 leaves a usable size, so both
    // calls must keep the rectangle.
    FitCanvasToAspect(kLink, kId, 0.0f, 0.0f, &r, 1920);
    FitCanvasToAspect(kLink, kId, 4.0f, 3.0f, &r, 20);
    EXPECT_EQ(Show(r), "0,0,100,100");
}

} // namespace

} // namespace image_geometry_tests
