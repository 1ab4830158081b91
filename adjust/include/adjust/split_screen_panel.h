// "Special Screen Layout": the modeless split-screen panel of output 0 of a module of families 8, 9
// and 11. An image of the first pair fills one part of the output and an image of the second pair
// the rest, side by side (left/right) or one above the other (top/bottom), the line at 4/32 to 28/32.
// The sliders preview the line, "Apply" sends it with the image choice, the direction and the swaps
// send at once, and "Restore" (Esc) puts the module back. One panel per module, kept in its record.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;
class W_ImageWnd;

// Source and window rectangles (left, top, right, bottom, fractions) of the split's two images.
struct SplitRects {
    double aSource[4], aWindow[4], bSource[4], bWindow[4];
};
// The split of direction (top/bottom or left/right) and arrangement (0 or 1) at line `line` (x or y).
SplitRects SplitGeometry(bool topBottom, int arrangement, double line);

class D_SpecialScreenLayout : public CDialog {
  public:
    static constexpr UINT IDD = 222;
    enum : UINT {
        IDC_LEFT_RIGHT = 1188,
        IDC_TOP_BOTTOM = 1189,
        IDC_FIRST_IMAGE = 1181,
        IDC_SECOND_IMAGE = 1185,
        IDC_V_SLIDER = 1178,
        IDC_H_SLIDER = 1177,
        IDC_V_NUMBER = 1197,
        IDC_H_NUMBER = 1198,
        IDC_SWAP_LR = 1193,
        IDC_SWAP_TB = 1195,
        IDC_PREVIEW = 1196,
        IDC_APPLY = 1194,
    };
    static constexpr int kLineLeast = 4, kLineMiddle = 16, kLineMost = 28;

    D_SpecialScreenLayout(CWnd* parent, int link, int moduleId);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override {}
    void OnCancel() override;

    // The split screen chosen again: left/right, both arrangements 1, the line in the middle.
    void ResetSplitLayout();
    void OnLeftRight();
    void OnTopBottom();
    void OnFirstImage();
    void OnSecondImage();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnApply();
    void OnSwapLeftRight();
    void OnSwapTopBottom();
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);

    int m_Link, m_ModuleID;
    int m_LeftRightOn = 1, m_TopBottomOn = 0;
    int m_LeftRightArrangement = 1, m_TopBottomArrangement = 1;
    double m_X = 0.5, m_Y = 0.5;
    int m_FirstChoice = 0, m_SecondChoice = 0;

  private:
    tmodule& Module() const;
    W_ImageWnd* Window(int i) const;
    int ImageCount() const;
    bool Restoring() const;
    bool Plox() const;
    void SetGeometry(bool topBottom, int arrangement, bool recordChoice);
    void PreviewGeometry(bool topBottom);
    void ShowImage(int i);
    void HideImage(int i);
    void DirectionControls();
    void EnableControls(BOOL enable);
    void SaveImages(bool resetRates);
    void FillLists();
    void FirstRouting();
    void TakeStoredSplit();
    void Enter(bool restoring);
    void Direction(bool topBottom);
    void ShowLine(bool topBottom, int position);
    void Swap(bool topBottom);
    void OnLine(bool topBottom);
    void PlaceAll();
    RECT PreviewRect() const;
};
