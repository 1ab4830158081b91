/*
 * Draws into memory bitmaps and reads single pixels back to pin down which pixels a device context
 * paints. Shapes leave out their right and bottom edges, a line leaves out its end point, and a
 * focus rectangle drawn twice undoes itself. Text is judged by counting pixels of its colour, so
 * the check does not hang on exact glyph shapes. The last test encodes a two-pixel picture in
 * memory and checks how it is stretched onto a larger surface.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "guikit/gui_kit.h"
#include "platform/dc.h"
#include "platform/picture_file.h"

namespace dc_tests {

namespace {

struct MemoryCanvas {
    CDC dc;
    CBitmap bitmap;
    MemoryCanvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h);
        // The fill must come after this, because a memory context draws into the bitmap selected
        // into it.
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
};

} // namespace

TEST(DeviceContext, RectanglesAndLinesExcludeTheirFarEdge) {
    MemoryCanvas c(40, 30);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green(RGB(0, 255, 0));
    c.dc.SelectObject(&red);
    c.dc.SelectObject(&green);
    // With right 12 and bottom 10 left out, the border runs over x 2..11 and y 3..9, and the brush
    // fills what lies inside.
    c.dc.Rectangle(2, 3, 12, 10);
    const struct {
        int x, y;
        COLORREF expected;
    } points[] = {
        {2, 3, RGB(255, 0, 0)},       {11, 9, RGB(255, 0, 0)}, {12, 9, RGB(255, 255, 255)},
        {11, 10, RGB(255, 255, 255)}, {5, 5, RGB(0, 255, 0)},  {1, 3, RGB(255, 255, 255)},
    };
    for (const auto& p : points)
        EXPECT_EQ(c.dc.GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;

    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    c.dc.SelectObject(&blue);
    c.dc.MoveTo(20, 5);
    c.dc.LineTo(30, 5);  // 20..29
    c.dc.LineTo(30, 15); // 5..14 at x 30
    EXPECT_EQ(c.dc.GetPixel(20, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(29, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(30, 5), RGB(0, 0, 255)); // start of the second line
    EXPECT_EQ(c.dc.GetPixel(30, 14), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(30, 15), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(31, 5), RGB(255, 255, 255));
}

TEST(DeviceContext, ThreeDRectFocusRectAndBlits) {
    MemoryCanvas c(30, 20, RGB(100, 100, 100));
    // The dark right and bottom edges own the shared corners: (11, 2) and (2, 9) are black, so the
    // light top edge ends at x 10.
    c.dc.Draw3dRect({2, 2, 12, 10}, RGB(255, 255, 255), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(10, 2), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(11, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(2, 9), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(100, 100, 100));

    c.dc.DrawFocusRect({14, 2, 24, 10});
    EXPECT_EQ(c.dc.GetPixel(14, 2), RGB(155, 155, 155)); // inverted
    EXPECT_EQ(c.dc.GetPixel(15, 2), RGB(100, 100, 100)); // dotted
    c.dc.DrawFocusRect({14, 2, 24, 10});                 // twice: gone
    EXPECT_EQ(c.dc.GetPixel(14, 2), RGB(100, 100, 100));

    MemoryCanvas target(30, 20, RGB(0, 0, 0));
    // The copy shifts by 3 both ways: target (13, 11) is source (10, 8), inside the frame, and
    // target (14, 12) is source (11, 9). Column 15 lies beyond the width of 10 and keeps the
    // target's black.
    EXPECT_TRUE(target.dc.BitBlt(5, 5, 10, 8, &c.dc, 2, 2));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(target.dc.GetPixel(4, 5), RGB(0, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(13, 11), RGB(100, 100, 100));
    EXPECT_EQ(target.dc.GetPixel(14, 12), RGB(0, 0, 0)); // the source's dark bottom-right corner
    EXPECT_EQ(target.dc.GetPixel(15, 12), RGB(0, 0, 0));
    EXPECT_EQ(CDC().GetPixel(0, 0), CDC::CLR_INVALID);
}

TEST(DeviceContext, TextInTheSelectedFontAndColours) {
    MemoryCanvas c(120, 40);
    CFont font;
    LOGFONT lf;
    // A negative height asks for the character height without the internal leading, so a line's
    // extent is at least 16.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    c.dc.SelectObject(&font);
    c.dc.SetTextColor(RGB(255, 0, 0));
    c.dc.SetBkMode(TRANSPARENT);
    const SIZE size = c.dc.GetTextExtent("IIII");
    EXPECT_GT(size.cx, 4);
    EXPECT_GE(size.cy, 16);
    RECT r{0, 0, 120, 40};
    c.dc.DrawText("IIII", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            red += c.dc.GetPixel(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 20);
    EXPECT_EQ(c.dc.GetPixel(0, 0), RGB(255, 255, 255)); // centred, background left alone
}

TEST(DeviceContext, PictureDrawnOnASurfaceOfTheGivenSize) {
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(10, 20, 30));
    two.setPixel(1, 0, qRgb(200, 100, 50));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(two.save(&buffer, "PNG"));
    const std::vector<char> bytes(encoded.begin(), encoded.end());
    // The context is declared last and so destroyed first, before the bitmaps.
    std::unique_ptr<CBitmap> picture, bitmap;
    std::unique_ptr<CDC> dc;
    ASSERT_TRUE(LoadPictureIntoMemoryDC(bytes, 7, 3, &picture, &dc, &bitmap, SIZE{1920, 1200}));
    EXPECT_EQ(bitmap->GetSize().cx, 1920);
    EXPECT_EQ(bitmap->GetSize().cy, 1200);
    // Stretched by nearest pixels: only the picture's two colours, black outside.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const COLORREF c = dc->GetPixel(x, y);
            EXPECT_TRUE(c == RGB(10, 20, 30) || c == RGB(200, 100, 50)) << x << "," << y;
        }
    EXPECT_EQ(dc->GetPixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(dc->GetPixel(6, 2), RGB(200, 100, 50));
    EXPECT_EQ(dc->GetPixel(7, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc->GetPixel(1919, 1199), RGB(0, 0, 0));
    // The default surface of the splash and the About box.
    ASSERT_TRUE(LoadPictureIntoMemoryDC(bytes, 7, 3, &picture, &dc, &bitmap));
    EXPECT_EQ(bitmap->GetSize().cx, 1024);
    EXPECT_EQ(bitmap->GetSize().cy, 768);
    // Two letters of a bitmap signature are not a picture, so loading reports failure.
    EXPECT_FALSE(LoadPictureIntoMemoryDC(std::vector<char>{'B', 'M', 0, 0}, 7, 3, &picture, &dc, &bitmap));
}

} // namespace dc_tests
