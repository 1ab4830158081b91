// The OSD colour pickers: "Setting OSD Font Color" (dialog 181) over the 40-colour grid and
// "Setting OSD BackGround Color" (dialog 203) over the grid and the three "Color Filter" cells
// (indexes 50-52). They edit one colour index of their owner: the Setting OSD dialog (kind 0, the
// index its image of output 0) or the router source OSD dialog (kind 1, its router source), and
// write it back only while that image's label or that source's OSD is on.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

// What the pickers use of their owner: its OSD font and background colour indexes.
struct OSDColourOwner {
    int m_FontColor = 0;
    int m_BackColor = 0;
};

enum OSDColourOwnerKind { kSettingOSDOwner = 0, kRouterSourceOSDOwner = 1 };

// The grid of both pickers: painting, clicks on it and the framed selection.
class D_OSDColourPicker : public CDialog {
  public:
    enum : UINT { IDC_GRID = 1107, IDC_FILTER = 1161 };
    static constexpr int kColumns = 8, kRows = 5, kGridColours = 40;
    static constexpr int kFilterFirst = 50, kFilterCells = 3;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);

    // The cells in the dialog's client coordinates.
    RECT GridCell(int index) const;
    RECT FilterCell(int k) const;

    int m_OpeningIndex = 0;
    int m_CurrentIndex = 0;
    int m_ShowGrid = 0;   // the grid selection is framed
    int m_ShowFilter = 0; // the filter selection is framed
    RECT m_Selection{};

  protected:
    D_OSDColourPicker(UINT templateId, CWnd* owner, int index, int kind, int OSDColourOwner::*member,
                      bool filter);
    RECT StaticRect(UINT id) const;
    // The selection frame of a grid cell, shown.
    virtual void SelectGrid(int column, int row) = 0;
    void SelectFilter(int k);

  private:
    // The owner's colour, when the edited image's label or source's OSD is on.
    int* OwnerColour() const;
    OSDColourOwner* m_pSettingOSD = nullptr;   // kind 0
    OSDColourOwner* m_pRouterSource = nullptr; // kind 1
    int OSDColourOwner::*m_Member;
    int m_nIndex;
    int m_nKind;
    bool m_bFilter; // the background picker's filter cells
};

class D_OSDFontColor : public D_OSDColourPicker {
  public:
    static constexpr UINT IDD = 181;
    D_OSDFontColor(CWnd* owner, int index, int kind);
    void DoDataExchange(CDataExchange* pDX) override;
    CStatic m_Grid;

  protected:
    void SelectGrid(int column, int row) override;
};

class D_OSDBackGroundColor : public D_OSDColourPicker {
  public:
    static constexpr UINT IDD = 203;
    D_OSDBackGroundColor(CWnd* owner, int index, int kind);

  protected:
    void SelectGrid(int column, int row) override;
};
