// "Setting Layout" (dialogs 295 and 296): output 0 of the current module re-tiled into a fixed layout
// picked from a row of pictures: four equal windows in a row or column of a 4 x 4 grid (295), or one
// large window beside a column of three (296). OK writes the rectangles, opens every image, takes
// the output out of full screen (and crop mode on families 8, 9 and 11), places and sends them.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

// The rectangles (left, top, right, bottom, fractions of the output) of images 0 to n-1 of module m.
// The 16:9 form: image s large on the left, the others stacked on the right in index order.
void LayoutRects16x9(int s, int n, double (*rects)[4]);
// Layouts 0-3 are rows 0-3 of the grid, 4-7 columns 0-3, with the corrections of m's output mode; a
// type-18 module keeps image 4's rectangle (its entry is left as it is).
void LayoutRectsGrid(const tmodule& m, int s, int n, double (*rects)[4]);

class D_SettingLayoutBase : public CDialog {
  protected:
    D_SettingLayoutBase(UINT idd, CWnd* parent, UINT firstRadio, UINT lastRadio);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The apply sequence with the rectangles written; `grid` says the 8-choice dialog.
    void Apply(bool grid);

  public:
    int m_nLayout = 0;
    CButton m_First;

  private:
    UINT m_FirstRadio, m_LastRadio;
};

class D_SettingLayout16x9 : public D_SettingLayoutBase {
  public:
    static constexpr UINT IDD = 296;
    explicit D_SettingLayout16x9(CWnd* parent);
    void OnOK() override;
};

class D_SettingLayout : public D_SettingLayoutBase {
  public:
    static constexpr UINT IDD = 295;
    explicit D_SettingLayout(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int m_bApply = 1;
};
