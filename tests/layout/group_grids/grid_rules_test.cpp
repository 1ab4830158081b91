// The tiling rules against values worked out with Python's IEEE doubles from the constants as the
// rules state them (0.25, 0.34, 0.333333, 0.3333, 0.33333 and the large grids' steps).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layout/group_grid_rules.h"
#include "moduledb/tables/globals.h"

namespace grid_rules_tests {

namespace {

// Feeds single cells to the tiling rules and compares the four edges they return, as fractions of
// the output. A row of the table holds the rule, the output it runs on, the running image number n
// and the expected rates; CellOf turns it into the rule's argument. Rules that need more than a
// cell are wrapped in small functions that fix the extra arguments, so that they all fit one
// signature. The product mode travels twice, in the cell and in a global, and the global must be
// set before the rule runs and put back afterwards.
struct RuleCase {
    const char* name;
    std::function<GridRates(const GridCell&)> rule;
    int type, W, H, modeIndex, productMode, Hc;
    int n;
    GridRates want;
};

// Copies by name because the table lists n after the output values. n counts images from 0 across
// the whole grid, so the column is n % columns and the row n / columns: in a 4x4, n = 7 is column
// 3 of row 1, and n = 16 starts again at the first cell.
GridCell CellOf(const RuleCase& c) {
    GridCell cell;
    cell.n = c.n;
    cell.W = c.W;
    cell.H = c.H;
    cell.modeIndex = c.modeIndex;
    cell.type = c.type;
    cell.productMode = c.productMode;
    cell.Hc = c.Hc;
    return cell;
}

// The product mode is a global shared with other tests in the program, so it goes back to 0 after
// each row, even when an expectation failed.
class Rules : public ::testing::TestWithParam<RuleCase> {
  protected:
    void TearDown() override { G_ProductMode = 0; }
};

TEST_P(Rules, GiveTheRates) {
    const RuleCase& c = GetParam();
    G_ProductMode = c.productMode; // the hardware rounding follows the product mode
    const GridRates g = c.rule(CellOf(c));
    // The comparison allows only 4 units in the last place, so 0.3333, 0.333333 and 1.0 / 3 count
    // as different results. Expected values therefore have to be written with the constant the
    // rule really uses. All four edges are checked even if the first is wrong.
    EXPECT_DOUBLE_EQ(g.l, c.want.l) << "left";
    EXPECT_DOUBLE_EQ(g.t, c.want.t) << "top";
    EXPECT_DOUBLE_EQ(g.r, c.want.r) << "right";
    EXPECT_DOUBLE_EQ(g.b, c.want.b) << "bottom";
}

// The four windows meet at the centre of the output. 465 * 4 / 3 = 620, and 608 is the largest
// multiple of 16 within it; its height is 608 * 3 / 4 = 456. The upper left window thus starts at
// 0.5 - 608 / 1920, about 0.183.
GridRates Aspect43(const GridCell& c) {
    return TileAspect2x2(c, 1, 816, 465, 0);
}
// Here the width is the limit: 816 * 9 / 16 = 459 fits into 465, so the lower right window ends at
// 0.5 + 816 / 1920 = 0.925.
GridRates Aspect169(const GridCell& c) {
    return TileAspect2x2(c, 2, 816, 465, 0);
}
// The label of 600 lines exceeds the 540 of half the output, so left and right coincide at 0.5 and
// only the label height remains between top and bottom.
GridRates AspectTallLabel(const GridCell& c) {
    return TileAspect2x2(c, 1, 816, 465, 600);
}
// The 2 moves the grid down two rows: n = 5 is in the first row of six, yet its top is 2 *
// 0.166666 = 0.333332. Its right edge is 6 * 0.16667 = 1.00002, slightly past the output.
GridRates Common6(const GridCell& c) {
    return TileCommon(c, 6, 0.16667, 2, 0.166666);
}
GridRates Common7(const GridCell& c) {
    return TileCommon(c, 7, 0.142857, 0, 0.125);
}
GridRates Plain10(const GridCell& c) {
    return TilePlain10x10(c, 10, 0.1);
}
// Only n reaches the rule, so the output size and modes in the row have no influence. Position 4
// lands on the first strip row, where n = 2 spans 0.5 to 0.75.
GridRates Strip(const GridCell& c) {
    return TileAudioStrip(c.n, 4);
}

// Expected rates are in the order left, top, right, bottom. Fractions such as 352.0 / 1392 show
// the snapped pixel: 348 is nearer to 352 than to 336, while 696 lies midway and goes down to 688.
// The long decimals are whole lines of the window height 517: a third is 172.33, cut to 172, and
// 172 / 517 = 0.33269; a quarter is 129, and 129 / 517 = 0.24952. The name of a row becomes part
// of the test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Grids, Rules,
    ::testing::Values(
        // 4x4, family 17, 1392 wide: 348 rounds up, 696 and 1044 (remainder 8) down; column 3 ends at 1.
        RuleCase{"Q17_1392_Col0", Tile4x4, 17, 1392, 1050, 20, 0, 0, 0, {0, 0, 352.0 / 1392, 0.25}},
        RuleCase{
            "Q17_1392_Col1", Tile4x4, 17, 1392, 1050, 20, 0, 0, 1, {352.0 / 1392, 0, 688.0 / 1392, 0.25}},
        RuleCase{
            "Q17_1392_Col2", Tile4x4, 17, 1392, 1050, 20, 0, 0, 2, {688.0 / 1392, 0, 1040.0 / 1392, 0.25}},
        RuleCase{"Q17_1392_Col3Row1", Tile4x4, 17, 1392, 1050, 20, 0, 0, 7, {1040.0 / 1392, 0.25, 1.0, 0.5}},
        RuleCase{"Q17_1392_Mode2Col1", Tile4x4, 17, 1392, 1050, 20, 2, 0, 1, {0.25, 0, 0.5, 0.25}},
        RuleCase{"Q17_1392_Mode2Col2", Tile4x4, 17, 1392, 1050, 20, 2, 0, 2, {0.5, 0, 0.75, 0.25}},
        // The 17th image wraps onto the first cell.
        RuleCase{"Q17_Image17Wraps", Tile4x4, 17, 1392, 1050, 20, 0, 0, 16, {0, 0, 352.0 / 1392, 0.25}},
        // 1360 wide, family 9: the fixed columns, the last overlapping the third.
        RuleCase{"Q9_1360_Col0", Tile4x4, 9, 1360, 768, 9, 0, 0, 0, {0, 0, 0.246875, 0.25}},
        RuleCase{"Q9_1360_Col2", Tile4x4, 9, 1360, 768, 9, 0, 0, 2, {0.49375, 0, 0.753125, 0.25}},
        RuleCase{"Q9_1360_Col3", Tile4x4, 9, 1360, 768, 9, 0, 0, 3, {0.68, 0, 1.0, 0.25}},
        RuleCase{"Q8_1360_Col1Plain", Tile4x4, 8, 1360, 768, 9, 0, 0, 1, {0.25, 0, 0.5, 0.25}},
        RuleCase{"Q8_1360_Col2Fixed", Tile4x4, 8, 1360, 768, 9, 0, 0, 2, {0.49375, 0, 0.753125, 0.25}},
        RuleCase{"Q8_1360_Col3Plain", Tile4x4, 8, 1360, 768, 9, 0, 0, 3, {0.75, 0, 1.0, 0.25}},
        RuleCase{"Q9_1024_Plain", Tile4x4, 9, 1024, 768, 0, 0, 0, 3, {0.75, 0, 1.0, 0.25}},
        // 4x3: the width alone does not select the 1360 columns of the older families.
        RuleCase{"R9_1360WidthOnly", Tile4x3, 9, 1360, 768, 0, 0, 0, 3, {0.75, 0, 1.0, 0.33333}},
        RuleCase{"R9_1360Mode31", Tile4x3, 9, 1360, 768, 31, 0, 0, 11, {0.68, 0.66666, 1.0, 0.99999}},
        RuleCase{"R17_LastRowEndsAt1", Tile4x3, 17, 1920, 1080, 4, 0, 0, 8, {0, 0.66666, 0.25, 1.0}},
        // 3x3, family 11 at 1280: edges 0, 0.3390625, 0.675, 1.0 and four rows of 0.25.
        RuleCase{"T11_1280_Col0", Tile3x3, 11, 1280, 1024, 0, 0, 0, 0, {0, 0, 0.33906250000000004, 0.25}},
        RuleCase{"T11_1280_Col1", Tile3x3, 11, 1280, 1024, 0, 0, 0, 1, {0.33906250000000004, 0, 0.675, 0.25}},
        RuleCase{"T11_1280_Col2", Tile3x3, 11, 1280, 1024, 0, 0, 0, 2, {0.675, 0, 1.0, 0.25}},
        RuleCase{"T11_1280_Row3", Tile3x3, 11, 1280, 1024, 0, 0, 0, 9, {0, 0.75, 0.33906250000000004, 1.0}},
        // 3x3 of family 17: rows from the window height in product mode 2, from 0.33333 otherwise.
        RuleCase{"T17_Mode2WindowRows",
                 Tile3x3,
                 17,
                 1920,
                 1080,
                 4,
                 2,
                 517,
                 4,
                 {1.0 / 3, 0.33268858800773693, 2.0 / 3, 0.6653771760154739}},
        RuleCase{"T17_Mode0OutputRows",
                 Tile3x3,
                 17,
                 1920,
                 1080,
                 4,
                 0,
                 517,
                 4,
                 {0.333333, 0.333333, 2.0 / 3, 0.666663}},
        RuleCase{"T17_Mode0LastColumnOn16Grid",
                 Tile3x3,
                 17,
                 1000,
                 1080,
                 4,
                 0,
                 517,
                 8,
                 {0.666666, 0.666666, 0.992, 1.0}},
        // 3x4 of family 17: window-height rows outside product mode 2, quarters in it.
        RuleCase{"F17_Mode0WindowRows",
                 Tile3x4,
                 17,
                 1920,
                 1080,
                 4,
                 0,
                 517,
                 3,
                 {0, 0.2495164410058027, 1.0 / 3, 0.4990328820116054}},
        RuleCase{"F17_Mode0LastRow",
                 Tile3x4,
                 17,
                 1920,
                 1080,
                 4,
                 0,
                 517,
                 10,
                 {0.3333, 0.7485493230174082, 2.0 / 3, 1.0}},
        RuleCase{"F17_Mode2Quarters", Tile3x4, 17, 1920, 1080, 4, 2, 517, 4, {1.0 / 3, 0.25, 2.0 / 3, 0.5}},
        RuleCase{"F9_1920ThirdColumn",
                 Tile3x4,
                 9,
                 1920,
                 1080,
                 4,
                 0,
                 0,
                 2,
                 {2 * 0.333333 + 0.00333333, 0, 3 * 0.333333 - 0.02, 0.25}},
        // Plain 2x2 and its tweaks of the right column.
        RuleCase{"P17_1680RightEndsPast1", TilePlain2x2, 17, 1680, 1050, 33, 0, 0, 1, {0.5, 0, 1.0015, 0.5}},
        RuleCase{"P17_1680LeftEndsAtHalf", TilePlain2x2, 17, 1680, 1050, 33, 0, 0, 0, {0, 0, 0.5, 0.5}},
        RuleCase{"P13_1680NoTweak", TilePlain2x2, 13, 1680, 1050, 33, 0, 0, 1, {0.5, 0, 1.0, 0.5}},
        RuleCase{"P17_1360", TilePlain2x2, 17, 1360, 768, 9, 0, 0, 3, {0.495, 0.5, 1.0, 1.0}},
        RuleCase{"P17_1360Mode2", TilePlain2x2, 17, 1360, 768, 9, 2, 0, 3, {0.5, 0.5, 1.0, 1.0}},
        // Aspect 2x2 on 1920 x 1080 with 816 x 465 windows: 4:3 a = 608, c = 456; 16:9 a = 816, Q = 459.
        RuleCase{"A43_UpperLeft",
                 Aspect43,
                 13,
                 1920,
                 1080,
                 4,
                 0,
                 0,
                 0,
                 {0.5 - 608.0 / 1920, 0.5 - 456.0 / 1080, 0.5, 0.5}},
        RuleCase{"A169_LowerRight",
                 Aspect169,
                 13,
                 1920,
                 1080,
                 4,
                 0,
                 0,
                 3,
                 {0.5, 0.5, 0.5 + 816.0 / 1920, 0.5 + 459.0 / 1080}},
        // A label taller than half the output leaves the window no width (the 16-bit wrap is gone).
        RuleCase{"A43_TallLabel",
                 AspectTallLabel,
                 17,
                 1920,
                 1080,
                 4,
                 0,
                 0,
                 0,
                 {0.5, 0.5 - 600.0 / 1080, 0.5, 0.5}},
        // Large grids: the last column ends unsnapped at Nc x Sc.
        RuleCase{"C6_LastColumn",
                 Common6,
                 17,
                 1920,
                 1080,
                 4,
                 0,
                 0,
                 5,
                 {1600.0 / 1920, 0.333332, 1.0000200000000001, 0.49999800000000005}},
        RuleCase{"C7_1024Col1", Common7, 17, 1024, 768, 0, 0, 0, 1, {0.140625, 0, 0.28125, 0.125}},
        RuleCase{"C7_1024LastColumn",
                 Common7,
                 17,
                 1024,
                 768,
                 0,
                 0,
                 0,
                 6,
                 {0.859375, 0, 0.9999990000000001, 0.125}},
        // Plain path: 1440 x 900 columns 2 and 6 are 0.135 wide; at 1360 x 768 column 2 starts at 0.2588.
        RuleCase{"E1440_Col2", TilePlain8x8, 13, 1440, 900, 38, 0, 0, 2, {0.25, 0, 0.385, 0.125}},
        RuleCase{"E1440_Col6", TilePlain8x8, 13, 1440, 900, 38, 0, 0, 6, {0.75, 0, 0.885, 0.125}},
        RuleCase{"E1360_Col1", TilePlain8x8, 13, 1360, 768, 9, 0, 0, 1, {0.125, 0, 0.25, 0.125}},
        RuleCase{"E1360_Col2", TilePlain8x8, 13, 1360, 768, 9, 0, 0, 2, {0.2588, 0, 0.375, 0.125}},
        RuleCase{"S1680_Col1",
                 TilePlain6x6,
                 13,
                 1680,
                 1050,
                 33,
                 0,
                 0,
                 1,
                 {0.16667, 0, 0.16667 + 0.16817, 0.16667}},
        RuleCase{"X1360_Col1", Plain10, 13, 1360, 768, 9, 0, 0, 1, {0.1, 0, 0.2 + 0.011713, 0.1}},
        RuleCase{"AudioStripPosition4", Strip, 15, 1920, 1080, 4, 0, 0, 2, {0.5, 0, 0.75, 0.15625}}),
    [](const ::testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

} // namespace

} // namespace grid_rules_tests
