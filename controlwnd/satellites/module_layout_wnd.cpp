// The module layout window: creation, grid, link, Layout menu, clicks and paint.
#include "controlwnd/module_layout_wnd.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// Draws the modules found on one link as a grid of cells and lets a click choose one. Layout code
// and direction, kept per link, give ComputeGrid the columns and rows; CellOf then places the k-th
// found module for both drawing and hit testing. Drawing goes into a memory bitmap that OnPaint
// copies to the screen, so a change shows only after Invalidate. A menu command changes the layout
// and runs SetLink, which repeats the cycle of compute, resize, clear and redraw.
constexpr DWORD kClipChildren = 0x02000000;
// The eight command IDs form four pairs, one pair per layout code: the odd ID fills the grid
// across, the even one from top to bottom.
constexpr UINT kLayoutFirst = 32907, kLayoutLast = 32914;

// A link out of range counts as having no modules, and the stored count is held to 0..kModuleIDs,
// so loops over G_FoundID can use the result as their bound.
int FoundCount(int link) {
    return link >= 0 && link < kLinkSlots ? std::clamp(G_FoundCount[link], 0, kModuleIDs) : 0;
}

} // namespace

W_ModuleLayoutWnd::W_ModuleLayoutWnd(CWnd* parent, int link) {
    // 1.
    m_nCom = std::clamp(link, 0, kLinkSlots - 1);
    // Every link gets its starting layout here, not just the one shown, because SetLink may switch
    // later without setting a code. Two modules start with code 2; none, or more than three, start
    // with code 4.
    for (int i = 0; i < kLinkSlots; ++i) {
        const int n = FoundCount(i);
        m_LayoutCode[i] = n >= 1 && n <= 3 ? n : 4;
        m_IsTopToBottom[i] = 0;
    }
    // 2, 3.
    ComputeGrid(m_nCom);
    m_Menu.LoadMenu(298);
    m_pLayoutMenu = m_Menu.GetSubMenu(0);
    const monitorinfo& mi = G_monitorinfo;
    // The grid size is the wanted client area, so the frame, caption and menu sizes are added to
    // get the outer window size.
    const RECT r{0, 0, m_GridWidth[m_nCom] + mi.framewidth + 2,
                 m_GridHeight[m_nCom] + mi.menuheight + mi.captionheight + mi.frameheight + 2};
    Create(" Module Layout ", WS_CAPTION | kClipChildren, r, parent, 0);
    SetMenu(&m_Menu);
    ShowWindow(SW_SHOW);
    // 4. The Layout sub-menus for the module count.
    if (m_pLayoutMenu) {
        const int n = FoundCount(m_nCom);
        for (UINT pos = 0; pos < 3; ++pos)
            m_pLayoutMenu->EnableMenuItem(pos, MF_BYPOSITION | MF_GRAYED);
        // With fewer than two modules all three entries stay grey. Five modules enable positions 1
        // and 2 but not 0; sixteen or more enable none.
        if (n >= 2) {
            if (n <= 4) m_pLayoutMenu->EnableMenuItem(0, MF_BYPOSITION | MF_ENABLED);
            if (n <= 9) m_pLayoutMenu->EnableMenuItem(1, MF_BYPOSITION | MF_ENABLED);
            if (n <= 15) m_pLayoutMenu->EnableMenuItem(2, MF_BYPOSITION | MF_ENABLED);
        }
    }
    // 5.
    RECT client;
    GetClientRect(&client);
    // From here on the grid size is the client area really obtained, which may differ from the
    // computed one. Painting and hit testing both use it.
    m_GridWidth[m_nCom] = client.right;
    m_GridHeight[m_nCom] = client.bottom;
    // 6.
    m_MemDC.CreateCompatibleDC(nullptr);
    // The bitmap has one fixed size for all layouts, so a change of link or layout clears and
    // redraws it instead of creating a new one.
    m_Bitmap.CreateBitmap(kBitmapWidth, kBitmapHeight);
    m_MemDC.SelectObject(&m_Bitmap);
    m_MemDC.SelectObject(&m_GrayBrush);
    m_MemDC.FillRect(RECT{0, 0, kBitmapWidth, kBitmapHeight}, &m_GrayBrush);
    DrawGridLines();
    DrawAllCells();
    Invalidate(TRUE);
}

W_ModuleLayoutWnd::~W_ModuleLayoutWnd() {
    m_MemDC.DeleteDC();
    m_Menu.DestroyMenu();
}

const MessageMap* W_ModuleLayoutWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_LBUTTONDOWN, &W_ModuleLayoutWnd::OnLButtonDown>(),
                                    OnMessage<WM_PAINT, &W_ModuleLayoutWnd::OnPaint>(),
                                    OnMessage<WM_MOUSEMOVE, &W_ModuleLayoutWnd::OnMouseMove>(),
                                }};
    return &map;
}

// Code 1 gives a single cell whatever the count. Otherwise the code fixes one side and the count
// is divided over it, rounded up: 5 modules with code 2 give (5 - 1) / 2 + 1 = 3, so 2 columns by
// 3 rows, or 3 columns by 2 rows from top to bottom.
void W_ModuleLayoutWnd::ComputeGrid(int link) {
    if (link < 0 || link >= kLinkSlots) return;
    const int n = FoundCount(link);
    const int code = m_LayoutCode[link];
    if (code < 1 || code > 4) return;
    int columns = 1, rows = 1;
    if (code > 1) {
        const int across = (std::max(n, 1) - 1) / code + 1;
        if (m_IsTopToBottom[link]) {
            rows = code;
            columns = across;
        } else {
            columns = code;
            rows = across;
        }
    }
    m_Columns[link] = columns;
    m_Rows[link] = rows;
    m_GridWidth[link] = columns * kCellWidth;
    m_GridHeight[link] = rows * kCellHeight;
}

// Inverse of the hit test in OnLButtonDown. In a grid of 2 columns, k = 4 lands in column 0, row
// 2; filled from top to bottom with 2 rows, it lands in column 2, row 0. The lower bound of 1
// avoids a division by zero.
POINT W_ModuleLayoutWnd::CellOf(int k) const {
    const int columns = std::max(m_Columns[m_nCom], 1), rows = std::max(m_Rows[m_nCom], 1);
    if (m_IsTopToBottom[m_nCom]) return POINT{k / rows, k % rows};
    return POINT{k % columns, k / columns};
}

// Keeps the top left corner and needs ComputeGrid to have run, since it reads the computed size
// and then replaces it with the actual client size.
void W_ModuleLayoutWnd::ResizeToGrid() {
    RECT w;
    GetWindowRect(&w);
    const monitorinfo& mi = G_monitorinfo;
    MoveWindow(w.left, w.top, m_GridWidth[m_nCom] + mi.framewidth + 2,
               m_GridHeight[m_nCom] + mi.menuheight + mi.captionheight + mi.frameheight + 2, TRUE);
    RECT client;
    GetClientRect(&client);
    m_GridWidth[m_nCom] = client.right;
    m_GridHeight[m_nCom] = client.bottom;
}

// The order matters: the grid lines are as long as the client size that ResizeToGrid stores, and
// the gray fill must come before them or the former layout would remain in the bitmap.
void W_ModuleLayoutWnd::SetLink(int link) {
    if (link < 0 || link >= kLinkSlots) return;
    m_nCom = link;
    ComputeGrid(m_nCom);
    ResizeToGrid();
    m_MemDC.FillRect(RECT{0, 0, kBitmapWidth, kBitmapHeight}, &m_GrayBrush);
    DrawGridLines();
    DrawAllCells();
    Invalidate(TRUE);
}

void W_ModuleLayoutWnd::EnableLayoutMenu(BOOL enable) {
    m_Menu.EnableMenuItem(0, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    // Changing the state of a menu bar item does not repaint the bar, so it is redrawn here.
    DrawMenuBar();
}

BOOL W_ModuleLayoutWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (id >= kLayoutFirst && id <= kLayoutLast) {
        m_IsTopToBottom[m_nCom] = (id % 2 == 0) ? 1 : 0;
        // For example 32910 is even and gives 3 / 2 + 1 = 2: layout code 2, filled from top to
        // bottom.
        m_LayoutCode[m_nCom] = static_cast<int>((id - kLayoutFirst) / 2 + 1);
        SetLink(m_nCom);
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// Redraws the cell of one module and returns 1, or returns 0 when the ID is not among those found
// on the shown link.
int W_ModuleLayoutWnd::SelectModule(int link, int id) {
    DrawGridLines();
    if (link != m_nCom) return 0; // another link's modules are not in this grid
    const int n = FoundCount(link);
    for (int k = 0; k < n; ++k) {
        if (G_FoundID[link][k] != id) continue;
        const POINT cell = CellOf(k);
        // A single-cell layout clears the whole bitmap. Otherwise the fill starts 2 pixels inside
        // the cell, which spares the grid lines.
        if (m_LayoutCode[m_nCom] == 1)
            m_MemDC.FillRect(RECT{0, 0, kBitmapWidth, kBitmapHeight}, &m_GrayBrush);
        else
            m_MemDC.FillRect(RECT{kCellWidth * cell.x + 2, kCellHeight * cell.y + 2, kCellWidth * cell.x + 94,
                                  kCellHeight * cell.y + 70},
                             &m_GrayBrush);
        DrawCell(id, cell.x, cell.y);
        Invalidate(FALSE);
        return 1;
    }
    return 0;
}

// Counting starts at 1, so only the borders between cells are drawn and a single cell gets no
// line.
void W_ModuleLayoutWnd::DrawGridLines() {
    const int gw = m_GridWidth[m_nCom], gh = m_GridHeight[m_nCom];
    for (int i = 1; i < m_Columns[m_nCom]; ++i)
        m_MemDC.FillSolidRect(kCellWidth * i, 0, 2, gh, RGB(255, 255, 255));
    for (int i = 1; i < m_Rows[m_nCom]; ++i)
        m_MemDC.FillSolidRect(0, kCellHeight * i, gw, 2, RGB(255, 255, 255));
}

void W_ModuleLayoutWnd::DrawAllCells() {
    const int n = FoundCount(m_nCom);
    for (int k = 0; k < n; ++k) {
        const POINT cell = CellOf(k);
        DrawCell(G_FoundID[m_nCom][k], cell.x, cell.y);
    }
}

void W_ModuleLayoutWnd::OnLButtonDown(UINT, CPoint point) {
    // 1.
    if (G_IsSystem_agi != 0) return;
    // 2.
    const int link = G_V.G_nCom;
    // The count is tested first because G_FoundID[link][0] means something only when a module was
    // found; it also screens out a link outside the table.
    const bool special = FoundCount(link) > 0 && (G_Module[link][G_FoundID[link][0]].I_IsDualMonitor() ||
                                                  G_Module[link][G_FoundID[link][0]].I_IsBriefingLayout());
    D_Option* option = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    if (special || (option && option->m_bLoadingPreset) || m_IsFullScreenLock) {
        Default();
        return;
    }
    // 3.
    const int cw = m_GridWidth[m_nCom] / std::max(m_Columns[m_nCom], 1);
    // The cell size comes from the client area, not from kCellHeight, so the hit test follows the
    // window as it really is.
    const int ch = m_GridHeight[m_nCom] / std::max(m_Rows[m_nCom], 1);
    if (cw > 0 && ch > 0) {
        const int column = point.x / cw, row = point.y / ch;
        const int n = FoundCount(m_nCom);
        for (int k = 0; k < n; ++k) {
            const POINT cell = CellOf(k);
            // A click on a cell without a module, or on the rest left by the division, matches no
            // k and selects nothing.
            if (cell.x != column || cell.y != row) continue;
            // SelectModuleID is given the found ID plus one.
            if (option) option->SelectModuleID(G_FoundID[m_nCom][k] + 1);
            break;
        }
    }
    // 4.
    Default();
}

void W_ModuleLayoutWnd::OnMouseMove(UINT, CPoint) {
    SetCursor(LoadAppCursor(390));
    Default();
}

void W_ModuleLayoutWnd::OnPaint() {
    CPaintDC dc(this);
    dc.BitBlt(0, 0, m_GridWidth[m_nCom], m_GridHeight[m_nCom], &m_MemDC, 0, 0, SRCCOPY);
}
