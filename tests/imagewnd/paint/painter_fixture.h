// The painter's test fixture: windows of one module drawn offscreen, their pictures grabbed, and
// texts compared with a fresh rendering in the window's text font.
#pragma once

#include <QImage>

#include <optional>
#include <string>

#include "../image_wnd_fixture.h"
#include "moduledb/desktop_scheme.h"
#include "platform/input.h"

namespace imagewnd_test {

class Painter : public ImageWndTest {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        G_LinkInUse[kLink] = 1;
        G_LeftOffset = G_TopOffset = 0;
        G_OSMajorVersion = 6;
        G_IsStyledScheme = 0;
    }
    void TearDown() override {
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        G_LinkInUse[kLink] = 0;
        G_ProductMode = 0;
        G_OSMajorVersion = 6;
        G_LeftOffset = G_TopOffset = 0;
        ImageWndTest::TearDown();
    }
    W_ImageWnd* Make(int type, int images = 4, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = Add(0, type, images, subType, bios);
        m.I_ModuleOSDOn = 1;
        Create(0);
        for (int i = 0; i < images; ++i)
            G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
        return G_pImageWnd[kLink][0][0][0];
    }
    // The window as drawn, and the client area's origin in it.
    QImage Shot(W_ImageWnd* w, POINT* client) {
        w->Redraw();
        QImage image = guikit::Grab(w);
        POINT p{0, 0};
        w->ClientToScreen(&p);
        RECT r;
        w->GetWindowRect(&r);
        *client = POINT{p.x - r.left, p.y - r.top};
        return image;
    }
    // True when the text drawn at client (x, y) in the window's text font matches a fresh
    // rendering of `text` in those colours.
    static bool TextShown(W_ImageWnd* w, const QImage& shot, POINT client, int x, int y,
                          const std::string& text, COLORREF fg, COLORREF bg) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bmp;
        bmp.CreateBitmap(400, 40);
        dc.SelectObject(&bmp);
        LOGFONT lf = w->m_LabelLogFont;
        lf.lfHeight = 14;
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetTextColor(fg);
        dc.SetBkColor(bg);
        dc.TextOut(0, 0, text);
        const SIZE size = dc.GetTextExtent(text);
        for (int j = 0; j < size.cy; ++j)
            for (int i = 0; i < size.cx; ++i) {
                const int sx = client.x + x + i, sy = client.y + y + j;
                if (sx >= shot.width() || sy >= shot.height()) continue;
                if (guikit::PixelAt(shot, sx, sy) != dc.GetPixel(i, j)) return false;
            }
        return size.cx > 0;
    }
};

} // namespace imagewnd_test
