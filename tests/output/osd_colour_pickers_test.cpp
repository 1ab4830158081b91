// The OSD colour pickers: the painted grid against the palette table, the selection frames, clicks
// by real input and what OK and Cancel write back to either kind of owner.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <functional>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/osd_colour_pickers.h"

namespace output_dialogs::osd_colour_pickers_tests {
namespace {

constexpr int kLink = 2, kID = 3;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kYellow = RGB(255, 255, 0);

// The grid colours in index order, 8 columns by 5 rows, and the three filter cells.
constexpr BYTE kGrid[40][3] = {
    {0, 0, 0},       {144, 47, 0},    {48, 48, 0},     {0, 48, 0},      {0, 47, 96},     {0, 0, 127},
    {48, 48, 144},   {47, 47, 47},    {127, 0, 0},     {255, 95, 0},    {127, 127, 0},   {0, 127, 0},
    {0, 127, 127},   {0, 0, 255},     {96, 96, 144},   {127, 127, 127}, {255, 0, 0},     {255, 159, 0},
    {144, 207, 0},   {48, 144, 96},   {48, 207, 207},  {48, 96, 255},   {127, 0, 127},   {144, 144, 144},
    {255, 0, 255},   {255, 192, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 192, 255},
    {144, 47, 96},   {191, 191, 191}, {255, 144, 207}, {255, 192, 144}, {255, 255, 144}, {207, 255, 207},
    {192, 255, 255}, {144, 207, 255}, {192, 144, 255}, {255, 255, 255}};
constexpr BYTE kFilter[3][3] = {{212, 208, 200}, {0, 0, 0}, {0, 0, 127}};

COLORREF Rgb(const BYTE* c) {
    return RGB(c[0], c[1], c[2]);
}

// An owner dialog's window with the two colour fields.
struct Owner : CWnd, OSDColourOwner {};

class OSDColourPickers : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        G_V.G_nCom = kLink;
        G_V.G_nID = kID;
        owner.Create("Owner", 0, RECT{0, 0, 200, 100}, nullptr);
        Module().B_Image[0][1].I_Flags = 1;
        Module().B_RouterOSDExtra[4] = 1;
    }
    void TearDown() override {
        owner.DestroyWindow();
        G_V = {};
        ClearModuleTable();
    }
    static tmodule& Module() { return G_Module[kLink][kID]; }

    template <class D> INT_PTR Run(D& dialog, const std::function<void(D&)>& script) {
        return guikit::RunModal(dialog, [&](CDialog& d) { script(static_cast<D&>(d)); });
    }
    // The dialog's client area as painted.
    static QImage Client(CDialog& d) {
        guikit::ProcessEvents(20);
        return d.GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static RECT StaticRect(CDialog& d, int id) {
        RECT r{};
        d.GetDlgItem(id)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        return r;
    }
    // A left click at a client point, through the window system.
    static void Click(CDialog& d, int x, int y) {
        POINT p{x, y};
        d.ClientToScreen(&p);
        guikit::MousePress(&d, QPoint(p.x, p.y));
        guikit::MouseRelease(&d, QPoint(p.x, p.y));
        guikit::ProcessEvents();
    }
    static void Centre(CDialog& d, const RECT& r) {
        Click(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Every pixel of the frame of r in one colour, each channel within `tolerance`.
    static bool Framed(const QImage& image, const RECT& r, COLORREF colour, int tolerance = 0) {
        const auto near = [&](int x, int y) {
            const COLORREF p = guikit::PixelAt(image, x, y);
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) > tolerance) return false;
            return true;
        };
        for (int x = r.left; x < r.right; ++x)
            if (!near(x, r.top) || !near(x, r.bottom - 1)) return false;
        for (int y = r.top; y < r.bottom; ++y)
            if (!near(r.left, y) || !near(r.right - 1, y)) return false;
        return true;
    }
    static bool SameRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    Owner owner;
};

// Cell k of a static of left L, top T, width w, height h: left L + (w div 8) c + 1, top T + (h div 5) r,
// w div 8 by h div 5; the cells' inner pixels carry the table's colours, the filter cells likewise.
TEST_F(OSDColourPickers, GridAndFilterCellsPaintThePaletteByTheIntegerGeometry) {
    owner.m_BackColor = 50;
    D_OSDBackGroundColor picker(&owner, 1, kSettingOSDOwner);
    Run<D_OSDBackGroundColor>(picker, [&](D_OSDBackGroundColor& d) {
        const RECT s = StaticRect(d, D_OSDColourPicker::IDC_GRID);
        const int w = s.right - s.left, h = s.bottom - s.top;
        const QImage image = Client(d);
        for (int k = 0; k < 40; ++k) {
            const RECT c = d.GridCell(k);
            EXPECT_EQ(c.left, s.left + w / 8 * (k % 8) + 1) << k;
            EXPECT_EQ(c.top, s.top + h / 5 * (k / 8)) << k;
            EXPECT_EQ(c.right - c.left, w / 8) << k;
            EXPECT_EQ(c.bottom - c.top, h / 5) << k;
            // Inside the static's frame.
            for (const auto& [x, y] : {std::pair{c.left + 2, c.top + 2},
                                       {c.right - 3, c.bottom - 3},
                                       {(c.left + c.right) / 2, (c.top + c.bottom) / 2}})
                EXPECT_EQ(guikit::PixelAt(image, x, y), Rgb(kGrid[k]))
                    << "cell " << k << " at " << x << "," << y;
        }
        const RECT f = StaticRect(d, D_OSDColourPicker::IDC_FILTER);
        for (int k = 0; k < 3; ++k) {
            const RECT c = d.FilterCell(k);
            EXPECT_EQ(c.left, f.left + (f.right - f.left) / 3 * k + 1);
            // The group box round them shades its inside by a few levels in this style.
            const COLORREF p = guikit::PixelAt(image, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(int(p >> (8 * channel) & 0xFF), kFilter[k][channel], 4) << k << " " << channel;
        }
        guikit::SaveScreenshot(&d, "osd_background_colour_picker");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(owner.m_BackColor, 50);
}

// Owner 39: the white bottom-right cell framed in black; any other cell in white.
TEST_F(OSDColourPickers, FontPickerFramesTheOwnersCell) {
    for (const auto& [index, frame] : {std::pair{39, kBlack}, {13, kWhite}}) {
        owner.m_FontColor = index;
        D_OSDFontColor picker(&owner, 1, kSettingOSDOwner);
        Run<D_OSDFontColor>(picker, [&](D_OSDFontColor& d) {
            EXPECT_TRUE(d.m_ShowGrid);
            EXPECT_TRUE(SameRect(d.m_Selection, d.GridCell(index)));
            EXPECT_TRUE(Framed(Client(d), d.GridCell(index), frame)) << index;
            if (index == 39) guikit::SaveScreenshot(&d, "osd_font_colour_picker");
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(owner.m_FontColor, index);
    }
}

// Owner 51: the middle filter cell framed yellow, held inside the static; no grid frame.
TEST_F(OSDColourPickers, BackgroundPickerFramesTheFilterCell) {
    owner.m_BackColor = 51;
    D_OSDBackGroundColor picker(&owner, 1, kSettingOSDOwner);
    Run<D_OSDBackGroundColor>(picker, [&](D_OSDBackGroundColor& d) {
        const RECT f = StaticRect(d, D_OSDColourPicker::IDC_FILTER);
        const int third = (f.right - f.left) / 3;
        EXPECT_TRUE(d.m_ShowFilter);
        EXPECT_FALSE(d.m_ShowGrid);
        const RECT want{f.left + third, f.top + 3, f.left + 2 * third + 1, f.bottom - 3};
        EXPECT_TRUE(SameRect(d.m_Selection, want));
        const QImage image = Client(d);
        EXPECT_TRUE(Framed(image, want, kYellow, 4)) << "under the group box's shade";
        // No white frame on the grid: only cell 39 is white there.
        const RECT g = StaticRect(d, D_OSDColourPicker::IDC_GRID);
        const RECT white = d.GridCell(39);
        int stray = 0;
        for (int y = g.top; y < g.bottom; ++y)
            for (int x = g.left; x < g.right; ++x)
                if (guikit::PixelAt(image, x, y) == kWhite &&
                    !(x >= white.left && x < white.right && y >= white.top && y < white.bottom))
                    ++stray;
        EXPECT_EQ(stray, 0);
        guikit::SaveScreenshot(&d, "osd_background_colour_picker_filter");
        guikit::Click(&d, IDOK);
    });
}

// x = L is the static's border: nothing; a grid cell hides the filter frame and a filter cell the
// grid frame; OK writes the last cell.
TEST_F(OSDColourPickers, ClicksSelectGridAndFilterCells) {
    owner.m_BackColor = 51;
    D_OSDBackGroundColor picker(&owner, 1, kSettingOSDOwner);
    Run<D_OSDBackGroundColor>(picker, [&](D_OSDBackGroundColor& d) {
        const RECT g = StaticRect(d, D_OSDColourPicker::IDC_GRID);
        const int cw = (g.right - g.left) / 8, ch = (g.bottom - g.top) / 5;
        Click(d, g.left, (g.top + g.bottom) / 2);
        EXPECT_EQ(d.m_CurrentIndex, 51);
        EXPECT_TRUE(d.m_ShowFilter);

        const RECT filterFrame = d.m_Selection;
        Centre(d, d.GridCell(21)); // column 5, row 2
        EXPECT_EQ(d.m_CurrentIndex, 21);
        EXPECT_TRUE(d.m_ShowGrid);
        EXPECT_FALSE(d.m_ShowFilter);
        const RECT want{g.left + cw * 5, g.top + ch * 2, g.left + cw * 6 + 1, g.top + ch * 3};
        EXPECT_TRUE(SameRect(d.m_Selection, want));
        QImage image = Client(d);
        EXPECT_TRUE(Framed(image, want, kWhite));
        EXPECT_FALSE(Framed(image, filterFrame, kYellow, 4));
        guikit::SaveScreenshot(&d, "osd_background_colour_picker_grid");

        // Cell 0 is held three pixels inside the static.
        Click(d, g.left + 2, g.top + 2);
        EXPECT_EQ(d.m_CurrentIndex, 0);
        EXPECT_TRUE(SameRect(d.m_Selection, RECT{g.left + 3, g.top + 3, g.left + cw + 1, g.top + ch}));

        Centre(d, d.FilterCell(2));
        EXPECT_EQ(d.m_CurrentIndex, 52);
        EXPECT_TRUE(d.m_ShowFilter);
        EXPECT_FALSE(d.m_ShowGrid);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(owner.m_BackColor, 52);

    owner.m_FontColor = 0;
    D_OSDFontColor font(&owner, 1, kSettingOSDOwner);
    Run<D_OSDFontColor>(font, [&](D_OSDFontColor& d) {
        const RECT g = StaticRect(d, D_OSDColourPicker::IDC_GRID);
        Click(d, g.right - 2, g.bottom - 2);
        EXPECT_EQ(d.m_CurrentIndex, 39);
        EXPECT_TRUE(SameRect(d.m_Selection, d.GridCell(39)));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(owner.m_FontColor, 39);
}

// OK takes the current index and Cancel puts back the opening one, only while the edited image's
// label (kind 0) or source's OSD (kind 1) is on.
TEST_F(OSDColourPickers, OkAndCancelWriteTheOwnerOnlyWhileItsOSDIsOn) {
    struct Case {
        int kind, index;
        bool on;
    };
    for (const Case c : {Case{kSettingOSDOwner, 1, true}, Case{kSettingOSDOwner, 0, false},
                         Case{kRouterSourceOSDOwner, 4, true}, Case{kRouterSourceOSDOwner, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        owner.m_FontColor = 3;
        D_OSDFontColor ok(&owner, c.index, c.kind);
        Run<D_OSDFontColor>(ok, [&](D_OSDFontColor& d) {
            Centre(d, d.GridCell(26));
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(owner.m_FontColor, c.on ? 26 : 3);

        // The owner changed its value while the picker was open: Cancel puts the opening one back.
        owner.m_BackColor = 50;
        D_OSDBackGroundColor cancel(&owner, c.index, c.kind);
        Run<D_OSDBackGroundColor>(cancel, [&](D_OSDBackGroundColor& d) {
            Centre(d, d.GridCell(9));
            owner.m_BackColor = 12;
            guikit::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(owner.m_BackColor, c.on ? 50 : 12);
    }
}

// An owner index that names no cell of the picker shows no selection and goes back unchanged.
TEST_F(OSDColourPickers, AnIndexOutsideThePickersCellsShowsNoSelection) {
    for (int index : {-1, 40, 49, 50, 53, 60}) {
        owner.m_FontColor = index;
        D_OSDFontColor font(&owner, 1, kSettingOSDOwner);
        Run<D_OSDFontColor>(font, [&](D_OSDFontColor& d) {
            EXPECT_FALSE(d.m_ShowGrid) << index;
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(owner.m_FontColor, index);
    }
    for (int index : {-1, 40, 49, 53, 58}) {
        owner.m_BackColor = index;
        D_OSDBackGroundColor back(&owner, 1, kSettingOSDOwner);
        Run<D_OSDBackGroundColor>(back, [&](D_OSDBackGroundColor& d) {
            EXPECT_FALSE(d.m_ShowGrid || d.m_ShowFilter) << index;
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(owner.m_BackColor, index);
    }
}

} // namespace
} // namespace output_dialogs::osd_colour_pickers_tests
