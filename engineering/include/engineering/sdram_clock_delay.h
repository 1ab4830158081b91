// The SDRAM clock delay tool of the factory test: the delay of each of the current module's four
// processes sent live from its scroll bar, read from and saved into the module's ExData record.
#pragma once

#include "platform/dialog.h"

class D_SDRAMClockDelay : public CDialog {
  public:
    static constexpr UINT IDD = 357;
    explicit D_SDRAMClockDelay(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void OnRead();
    void OnSave();
    void OnDefault();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

    BYTE m_Delay[4] = {};
    int m_bChanged = 0;

  private:
    bool PassFirmwareGate();
    void Enable(BOOL on);
    void Send(int process, int delay);
};
