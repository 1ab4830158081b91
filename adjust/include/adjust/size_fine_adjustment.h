// "Size Fine Adjustment": the width and height of one image of one output changed in exact
// output-pixel steps or to typed W and H, every change sent at once; Cancel puts every image back.
// The twin of Position Fine Adjustment, with four size buttons in place of the arrows.
#pragma once

#include "adjust/position_fine_adjustment.h"

class D_SizeFineAdjustment : public D_PositionFineAdjustment {
  public:
    static constexpr UINT IDD = 150;
    enum : UINT {
        IDC_HEIGHT_PLUS = 1051,
        IDC_WIDTH_MINUS = 1052,
        IDC_WIDTH_PLUS = 1053,
        IDC_HEIGHT_MINUS = 1054,
    };

    D_SizeFineAdjustment(CWnd* parent, int link, int moduleID, int output);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    void OnHeightPlus();
    void OnHeightMinus();
    void OnWidthPlus();
    void OnWidthMinus();
    void OnUpdate() override;
    void ApplyRect(RECT r) override;

    DWORD m_OSDBiosDate = 0;

  protected:
    void InitStep() override;
    void OnImageSelected() override;
    void EnableHeightBox() override;

  private:
    // The family-18 width rule's terms: the kept aspect, its height term g and the height limit with
    // the label.
    struct WidthTerms {
        bool keep = false;
        int g = 0, limit = 0;
    };
    WidthTerms Terms() const;
    FineSizeLimits Limits() const;
    int LabelAllowance() const;
    // Product mode 2: the module window's aspect terms, read back when the module holds the window.
    bool HeldAspect(BYTE& x, BYTE& y);
};
