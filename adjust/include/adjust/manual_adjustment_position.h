// "Manual Adjustment Position": four signed adjustments (-150 to 150) of the source window one image
// shows, each bar movement stored in the image record and sent at once.
#pragma once

#include "platform/dialog.h"

class W_ImageWnd;

class D_ManualAdjustmentPosition : public CDialog {
  public:
    static constexpr UINT IDD = 371;
    enum : UINT {
        IDC_LEFT_BAR = 1044,
        IDC_TOP_BAR = 1045,
        IDC_WIDTH_BAR = 1046,
        IDC_HEIGHT_BAR = 1838,
        IDC_TOP_BOX = 1201,
        IDC_HEIGHT_BOX = 1839,
        IDC_LEFT_BOX = 1203,
        IDC_WIDTH_BOX = 1004,
        IDC_DEFAULT = 1837,
    };
    static constexpr int kRange = 150;

    explicit D_ManualAdjustmentPosition(W_ImageWnd* parent);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();

  private:
    int* Values() const; // the record's four values: top, height, left, width
    void Send();
    void ShowValues();

    W_ImageWnd* const m_pImageWnd;
    int m_Saved[4] = {};
    bool m_Sent = false;
};
