// "Position Fine Adjustment": one image of one output moved in exact output-pixel steps or placed at
// typed X, Y, W, H, every change sent to the module at once; Cancel puts every moved image back.
#pragma once

#include "adjust/fine_geometry.h"
#include "moduledb/tables/module_table.h"
#include "platform/dialog.h"
#include "w_3dbutton.h"

class D_PositionFineAdjustment : public CDialog {
  public:
    static constexpr UINT IDD = 139;
    enum : UINT {
        IDC_FIRST_IMAGE_RADIO = 1064,
        IDC_FIRST_IMAGE_BUTTON = 1147,
        IDC_X = 1305,
        IDC_Y = 1306,
        IDC_W = 1307,
        IDC_H = 1308,
        IDC_TOP = 1032,
        IDC_LEFT = 1033,
        IDC_RIGHT = 1034,
        IDC_BOTTOM = 1035,
        IDC_UPDATE = 1349,
    };

    D_PositionFineAdjustment(CWnd* parent, int link, int moduleID, int output);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

    void OnArrow(UINT id);
    void OnImageButton(UINT id);
    virtual void OnUpdate();
    void SelectImage(int idOrIndex);
    virtual void ApplyRect(RECT r);
    void ShowRect(RECT r);

    const int m_Link, m_ModuleID, m_Output;
    const FineDialog m_Dialog;
    int m_SelImage = 0;
    int m_NoImage = 1;
    int m_Step = 16;
    RECT m_OrigRect[kImagesPerOutput] = {};
    RECT m_CurRect[kImagesPerOutput] = {};
    int m_Modified = 0;
    int m_MaxHeight = 600, m_MaxWidth = 816, m_MinHeight = 0, m_MinWidth = 0;
    W_3DButton m_ImageButton[kImagesPerOutput];

  protected:
    // The Size dialog: its own template.
    D_PositionFineAdjustment(UINT templateId, FineDialog dialog, CWnd* parent, int link, int moduleID,
                             int output);

    // What the Size dialog does its own way: the step, the limits at a change of image, the height's
    // controls.
    virtual void InitStep();
    virtual void OnImageSelected() {}
    virtual void EnableHeightBox();

    tmodule& Module() const;
    timage& Image(int i) const;
    int Family() const;
    FineTarget Target(int image) const;
    bool PloxFamily() const;
    bool ModuleHeldWindow(int image) const;
    void ComputeSizeLimits();
    RECT EvenRect(int image) const;
    void RaiseImage(bool opening);
    void ReadModuleWindow();
    // X and Y of the boxes, held to the output (X on the 16-pixel grid outside product modes 2 and 3).
    POINT TypedPosition();
    void ApplyTyped(POINT at, int width, int height);
    FineSizeLimits DialogLimits() const;
    void ClosingRaise();
};
