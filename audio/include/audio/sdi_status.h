// "Status" (dialog 343): the engineering test of a module's SDI audio capture. Start arms the capture
// on the OSD top-board FPGA of the current module, takes 290 samples one second apart, each once the
// state query answers the same valid block three times, and writes them as "File G0_<n>.TBL" in the
// current folder; two status lines show the progress.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_SDIStatus : public CDialog {
  public:
    static constexpr UINT IDD = 343;
    enum : UINT { IDC_GROUP_LINE = 1561, IDC_PROGRESS_LINE = 1562, IDC_START = 1560 };
    // State reads per sample before the capture gives up on a module that no longer answers alike.
    static constexpr int kReadsPerSample = 64;

    explicit D_SDIStatus(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnStart();

    int m_nCapture = 0;

  private:
    bool Sample(BYTE reference[4], BYTE out[12]);
};
