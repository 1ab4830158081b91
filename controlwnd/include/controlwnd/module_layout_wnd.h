// The floating " Module Layout " window: the modules of one link as a grid of miniatures of their
// outputs; a click selects a module, the Layout menu chooses the grid.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/wnd.h"

// Label band heights of the TEQ meter labels by font-size index 0..4 (the older firmware's strips).
inline constexpr const int (&G_TEQLabelHeight)[5] = G_LabelHeightTableOld;

class W_ModuleLayoutWnd : public CWnd {
  public:
    static constexpr int kCellWidth = 96, kCellHeight = 72;
    static constexpr int kBitmapWidth = 387, kBitmapHeight = 288;

    W_ModuleLayoutWnd(CWnd* parent, int link);
    ~W_ModuleLayoutWnd() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // Redraws the module's cell; 0 when the module is not on the link.
    int SelectModule(int link, int id);
    // Shows the grid of another link.
    void SetLink(int link);
    // Enables or greys the "Layout" item of the menu bar.
    void EnableLayoutMenu(BOOL enable);

    // Grid of link L from its layout code, order and module count.
    void ComputeGrid(int link);
    // Cell (column, row) of the k-th found module of the shown link in fill order.
    POINT CellOf(int k) const;
    // The picture (for tests and paint).
    CBitmap& Picture() { return m_Bitmap; }

    CMenu m_Menu;
    CMenu* m_pLayoutMenu = nullptr;
    int m_IsFullScreenLock = 0;
    int m_nCom = 0;
    int m_GridHeight[kLinkSlots] = {};
    int m_GridWidth[kLinkSlots] = {};
    int m_LayoutCode[kLinkSlots] = {};
    int m_IsTopToBottom[kLinkSlots] = {};
    int m_Columns[kLinkSlots] = {};
    int m_Rows[kLinkSlots] = {};

  private:
    void ResizeToGrid();
    void DrawGridLines();
    void DrawAllCells();
    void DrawCell(int id, int column, int row);
    void DrawTEQ(const tmodule& m, int link, int id, RECT box);
    void DrawType20(const tmodule& m, RECT box);
    void DrawImages(const tmodule& m, RECT box);
    void DrawQuadrantNumbers(RECT box);
    void Outline(int left, int top, int width, int height, COLORREF colour);
    void Rings(int left, int top, int width, int height, const BYTE (*colours)[3]);

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

    CDC m_MemDC;
    CBitmap m_Bitmap;
    CBrush m_GrayBrush{RGB(128, 128, 128)};
};

// The cell label: the module number and the special layouts in use.
std::string ModuleLayoutLabel(const tmodule& m, int id);

// The slot order in which output j's images are drawn back to front; `count` steps.
int BackToFrontSlot(const tmodule& m, int output, int step);
