// The module preset dialog's file strip: the memory bitmap with its grid, paging, painting and the
// choice of a file by a click on its cell.
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"
#include "open_save_file_support.h"
#include "presets/module/open_save_file.h"

namespace {

constexpr COLORREF kGridColour = RGB(255, 255, 255);
constexpr COLORREF kSelectionColour = RGB(255, 255, 0);

// The frame rectangle less 3 pixels left and right, 2 at the top and 3 at the bottom.
RECT Inner(const RECT& r) {
    return {r.left + 3, r.top + 2, r.right - 3, r.bottom - 3};
}

} // namespace

// Turns the control's screen rectangle into the dialog's own coordinates, which painting and mouse
// clicks use. A missing control gives an all-zero rectangle.
RECT D_OpenSaveFile::FrameRect(int id) const {
    RECT r{};
    if (CWnd* frame = GetDlgItem(id)) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

// The device context goes first, because GDI can't delete a bitmap that is still selected into
// one. The flag makes a second call do nothing.
void D_OpenSaveFile::ReleaseStrip() {
    if (m_bGdiFreed) return;
    m_MemDC.reset();
    m_StripBitmap.reset();
    m_bGdiFreed = 1;
}

// Makes one bitmap that holds all pages side by side, so paging only moves the copied part. Run it
// again whenever the file list changes.
void D_OpenSaveFile::BuildStrip(int width, int height) {
    ReleaseStrip();
    m_nStripWidth = width;
    m_nStripHeight = height;
    const int n = m_nFileCount;
    // An odd count rounds up to a whole column: 11 files in a strip 400 wide need 6 columns of
    // 100, so 600. Up to 8 files use just the strip's width.
    m_nStripBitmapWidth = n <= 8 ? width : (n + 1) / 2 * (width / 4);
    CClientDC windowDC(GetDlgItem(IDC_STRIP));
    m_MemDC = std::make_unique<CDC>();
    m_MemDC->CreateCompatibleDC(&windowDC);
    m_StripBitmap = std::make_unique<CBitmap>();
    m_StripBitmap->CreateCompatibleBitmap(&windowDC, m_nStripBitmapWidth, height);
    m_MemDC->SelectObject(m_StripBitmap.get());
    m_MemDC->SelectObject(&m_GrayBrush);
    m_MemDC->PatBlt(0, 0, m_nStripBitmapWidth, height, PATCOPY);
    // Has to be cleared before the next two calls, as both the grid and the thumbnails return at
    // once while it is set.
    m_bGdiFreed = 0;
    DrawStripGrid();
    DrawAllThumbnails();
    Invalidate(FALSE);
}

// Also used to erase a selection frame, since the frame lies on these lines; the thumbnails need
// no new drawing.
void D_OpenSaveFile::DrawStripGrid() {
    if (m_bGdiFreed) return;
    CDC& dc = *m_MemDC;
    const int W = m_nStripWidth, H = m_nStripHeight, B = m_nStripBitmapWidth, n = m_nFileCount;
    // With 11 files this is 6, one line at the left of each column; the right border is drawn
    // separately.
    const int lines = n > 8 ? n / 2 + 1 : 4;
    for (int c = 0; c < lines; ++c)
        dc.FillSolidRect(c * (W / 4), 4, 2, H - 4, kGridColour);
    dc.FillSolidRect(4, H / 2, B - 8, 2, kGridColour);
    dc.FillSolidRect(3, 4, 2, H - 4, kGridColour);
    dc.FillSolidRect(4, 3, B - 8, 2, kGridColour);
    dc.FillSolidRect(4, H - 4, B - 8, 2, kGridColour);
    dc.FillSolidRect(B - 5, 4, 2, H - 4, kGridColour);
}

void D_OpenSaveFile::DrawAllThumbnails() {
    for (int i = 0; i < m_nFileCount; ++i)
        DrawFileThumbnail(ListedName(i), ListedPath(i), i, m_nFileCount, m_nStripWidth, m_nStripHeight);
}

void D_OpenSaveFile::InvalidateFrame(int id) {
    const RECT inner = Inner(FrameRect(id));
    InvalidateRect(&inner, FALSE);
}

// Copies only the page that starts at m_nScrollX. The copy is skipped while no bitmap exists, but
// the preview is still drawn.
void D_OpenSaveFile::OnPaint() {
    CPaintDC dc(this);
    if (!m_bGdiFreed) {
        const RECT r = FrameRect(IDC_STRIP);
        dc.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, m_MemDC.get(), m_nScrollX, 0, SRCCOPY);
    }
    DrawPreview(&dc, m_strSelectedPath);
}

void D_OpenSaveFile::OnPageLeft() {
    const int W = m_nStripWidth;
    if (m_nFileCount > 8) EnableDlgItem(IDC_PAGE_RIGHT, TRUE);
    m_nScrollX -= W;
    if (m_nScrollX < 1) {
        m_nScrollX = 0;
        EnableDlgItem(IDC_PAGE_LEFT, FALSE);
    }
    InvalidateFrame(IDC_STRIP);
}

// Moves by a full strip but stops where the last page is still full: with 11 files and a width of
// 400 the bitmap is 600 wide, so the first press goes to 200, not 400. With fewer than 9 files the
// position stays 0.
void D_OpenSaveFile::OnPageRight() {
    const int W = m_nStripWidth, n = m_nFileCount;
    int B = W;
    if (n >= 9) {
        B = (n + 1) / 2 * (W / 4);
        EnableDlgItem(IDC_PAGE_LEFT, TRUE);
    }
    m_nScrollX += W;
    if (m_nScrollX >= B - W) {
        m_nScrollX = B - W;
        EnableDlgItem(IDC_PAGE_RIGHT, FALSE);
    }
    InvalidateFrame(IDC_STRIP);
}

void D_OpenSaveFile::OnLButtonDown(UINT flags, CPoint point) {
    const RECT r = FrameRect(IDC_STRIP);
    const bool inside = point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom;
    const int cw = m_nStripWidth / 4;
    // The flags must match exactly, so a click with Shift or Ctrl held selects nothing.
    if (flags != MK_LBUTTON || !inside || cw <= 0 || m_bGdiFreed) {
        Default();
        return;
    }
    // With cells 100 wide and a scroll of 200, a click 150 pixels into the strip is in column 3;
    // in the lower half that is file 7. An index past the last file is an empty cell and leaves
    // the selection alone.
    const int column = (point.x + m_nScrollX - r.left) / cw;
    const int row = point.y < r.top + m_nStripHeight / 2 ? 0 : 1;
    const int index = column * 2 + row;
    if (index >= m_nFileCount) {
        Default();
        return;
    }
    DrawStripGrid();
    // Two one-pixel frames on the cell's grid lines, so the next grid drawing clears them.
    const int H = m_nStripHeight, x0 = column * cw;
    const int left = x0 < 3 ? 3 : x0,
              right = x0 + cw + 2 > m_nStripBitmapWidth - 3 ? m_nStripBitmapWidth - 3 : x0 + cw + 2;
    const int top = row == 0 ? 3 : H / 2, bottom = row == 0 ? H / 2 + 2 : H - 2;
    m_MemDC->Draw3dRect({left, top, right, bottom}, kSelectionColour, kSelectionColour);
    m_MemDC->Draw3dRect({left + 1, top + 1, right - 1, bottom - 1}, kSelectionColour, kSelectionColour);
    InvalidateFrame(IDC_STRIP);

    // Only the module's table needs the row number, which OnDeleteFile uses; PC files are handled
    // by path.
    m_nSelected = m_isUseFtp ? index : m_nSelected;
    m_strSelectedPath = ListedPath(index);
    const std::string title = ListedTitle(index);
    m_strFileName = title;
    SetDlgItemText(IDC_FILE_NAME, title);
    InvalidateFrame(IDC_PREVIEW);
    InvalidateFrame(IDC_ORDER);
    // A listed file replaces the "Latest" choice, so its box is cleared.
    CheckDlgButton(IDC_LOAD_LATEST, BST_UNCHECKED);
    Default();
}
