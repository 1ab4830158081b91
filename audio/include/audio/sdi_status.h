// "Status" (dialog 343): the SDI audio capture test of the current module. Start shows input 0 in
// image 1, monitors source 1 on group 1, then takes 290 samples of the SDI audio signals (through
// register 2 of the OSD top board and the state query) into "File G0_n.TBL" in the current directory,
// n counting the Starts of this dialog. The capture runs inline: its one-second waits keep the windows
// painted and the input going, Start and OK are off meanwhile, and Cancel stops it at the next sample.
#pragma once

#include "platform/dialog.h"

class D_SDIStatus : public CDialog {
  public:
    static constexpr UINT IDD = 343;
    enum : UINT { IDC_START = 1560, IDC_GROUP_LINE = 1561, IDC_PROGRESS_LINE = 1562 };

    explicit D_SDIStatus(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    void OnStart();

    int m_nCapture = 0; // the number of the next table file

  private:
    bool m_bRunning = false;
    bool m_bStop = false;          // Cancel during a capture: stop at the next sample
    bool m_bCloseAfterRun = false; // and close once it has stopped
};
