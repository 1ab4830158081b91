// "Select" (dialog 354): the integer or the 1000/1001 rate of an HD-SDI signal family, for the audio
// monitor of a meter channel. The opener reads m_nChoice after IDOK.
#pragma once

#include "platform/dialog.h"

class D_SelectFrameRate : public CDialog {
  public:
    static constexpr UINT IDD = 354;
    enum : UINT { IDC_FIRST = 1692, IDC_SECOND = 1693 };

    // choice: 0 the integer rate, 1 the fractional one (2 and 3 check neither); family 1 to 5.
    D_SelectFrameRate(CWnd* parent, BYTE choice, BYTE family);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    BYTE m_nChoice;
    BYTE m_nFamily;
};
