// The module's character width table: row sums, telling entries and texts measured from the table.
#include <gtest/gtest.h>

#include <string>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"

namespace imagewnd_test::text_pixel_width_tests {
namespace {

// Measures one character at a time, so a changed width shows up in its row's sum, while two
// swapped widths would not; the entries checked in the next test can expose those.
TEST(TextPixelWidth, RowSumsOverTheTableCharacters) {
    const int sums[5] = {1036, 1168, 1250, 1412, 1514};
    ASSERT_EQ(std::string(G_WidthChars).size(), 92u);
    for (int size = 2; size <= 6; ++size) {
        int sum = 0;
        for (char c : std::string(G_WidthChars))
            sum += W_ImageWnd::TextPixelWidth(std::string(1, c), size);
        // Size codes start at 2, so size 2 reads sums[0] = 1036 and size 6 reads sums[4] = 1514.
        EXPECT_EQ(sum, sums[size - 2]) << "size code " << size;
    }
}

TEST(TextPixelWidth, TextsMeasuredFromTheTable) {
    // "0", "A", "W", "i", "m", space, "~" per size code; "Hello World" summed in Python from the table.
    const int telling[5][7] = {{12, 16, 20, 4, 16, 6, 0},
                               {14, 14, 22, 6, 22, 6, 0},
                               {14, 18, 26, 6, 22, 8, 0},
                               {16, 18, 30, 6, 26, 8, 0},
                               {18, 22, 30, 8, 26, 8, 0}};
    const int hello[5] = {108, 128, 134, 150, 157};
    // The order must match the columns of telling: k = 2 is 'W', 20 at size 2 and 30 at size 6.
    const std::string chars = "0AWim ~";
    for (int size = 2; size <= 6; ++size) {
        for (size_t k = 0; k < chars.size(); ++k)
            EXPECT_EQ(W_ImageWnd::TextPixelWidth(std::string(1, chars[k]), size), telling[size - 2][k])
                << "'" << chars[k] << "' size " << size;
        EXPECT_EQ(W_ImageWnd::TextPixelWidth("Hello World", size), hello[size - 2]) << size;
    }
}

TEST(TextPixelWidth, CharactersOutsideTheTableMeasureNothing) {
    // The NUL needs the counted constructor, since a "\0" literal would convert to an empty
    // string.
    const std::string outside[] = {
        "", "{", "|", "}", "~", "\t", "\x7F", "\x80", "\xE9", "\xFF", std::string(1, '\0')};
    for (int size = 2; size <= 6; ++size)
        for (const std::string& s : outside)
            EXPECT_EQ(W_ImageWnd::TextPixelWidth(s, size), 0) << int(s.empty() ? -1 : (unsigned char)s[0]);
    // Unknown characters add nothing but do not end the measuring: 'A' gives 16 and 'B' after the
    // brace still adds 14.
    EXPECT_EQ(W_ImageWnd::TextPixelWidth("A{B}", 2), 16 + 14);
}

TEST(TextPixelWidth, SmallSizeCodesUseRowTwoAndTheWorkBufferHoldsThirtyTwo) {
    for (int size : {0, 1})
        EXPECT_EQ(W_ImageWnd::TextPixelWidth("Hello World", size), 108) << size;
    EXPECT_EQ(W_ImageWnd::TextPixelWidth(std::string(32, 'W'), 2), 32 * 20);
    // Characters past the 32nd are not counted, so 40 of them measure 640 like 32, not 800.
    EXPECT_EQ(W_ImageWnd::TextPixelWidth(std::string(40, 'W'), 2), 32 * 20);
}

TEST(PCFontHeightA, SizeCodesPastTheTableTakeItsLastEntry) {
    // Size 4 already gives 59, and sizes 5 and 6 repeat it.
    const int expected[7] = {20, 32, 43, 48, 59, 59, 59};
    for (int s = 0; s <= 6; ++s)
        EXPECT_EQ(PloxFontHeightA(s), expected[s]) << s;
}

} // namespace
} // namespace imagewnd_test::text_pixel_width_tests
