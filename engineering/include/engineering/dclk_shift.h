// The DCLK shift tool of the factory test: the output pixel clock shift of each output mode of the
// current module, sent live, set to defaults for lists of modes, stepped through on an Ostrell and
// saved in its record "KV-Ostrell-EXDATA".
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

struct tmodule;

class D_DCLKShift : public CDialog {
  public:
    static constexpr UINT IDD = 315;
    explicit D_DCLKShift(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();
    void OnForAllResolution();
    void OnStartSetup();
    void OnStop();

    std::string m_strShift;
    int m_nLastShift = 0;
    BYTE m_bSetupRunning = 0;
    BYTE m_nSetupStep = 0;
    int m_nSavedModeIndex = 0;

  private:
    tmodule& Module() const;
    bool Ostrell() const;
    // The module's Ostrell record when it is sound: 422 bytes at least read, its CRC and tag right.
    bool ReadOstrellRecord(std::vector<uint8_t>* record);
    int ShiftOf(int modeIndex) const;
    void SetShift(int modeIndex, int shift);
    void ShowMode(int modeIndex);
    void Retime(int modeIndex);
    void NoteShift(int modeIndex, int shift);
    int ModesPerList() const;
};

// The default DCLK shift of an output-mode code.
int DefaultDCLKShift(int code);
