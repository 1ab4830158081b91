// COM A of a module: its rate code and its mode byte as "Module.sys" holds them, edited for the
// layout type of the file (15, 17 or 18). The dialog does no I/O.
#pragma once

#include "platform/dialog.h"

class D_COMASetup : public CDialog {
  public:
    static constexpr UINT IDD = 450;
    enum : UINT { IDC_BAUD_RATE = 1350, IDC_MODE = 1637, IDC_SLOW_DETECT = 2083 };
    // Mode byte: the mode in bits 0-3 (0 Normal, 2 Load File, 4 TSL), bit 5 slow slave detection.
    static constexpr BYTE kModeMask = 0x0F, kSlowDetect = 0x20, kKeptBits = 0xD0;
    static constexpr DWORD kSlowDetectFirmware = 0x20090401;

    D_COMASetup(CWnd* parent, BYTE type);
    ~D_COMASetup() override;

    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeMode();
    void OnSelchangeBaudRate();

    // The rate list's entry of a rate code (-1: none) and the code of an entry.
    static int EntryOfRateCode(BYTE code);
    static BYTE RateCodeOfEntry(int entry);

    BYTE m_Type;
    BYTE m_RateCode = 0;
    BYTE m_ModeByte = 0;
    BYTE m_NoSlowDetect = 0;
    BYTE m_ModuleStyle = 0;
    BYTE m_IsIPBoard = 0;
    DWORD m_FirmwareDate = 0;

    CComboBox* m_pSlowDetect;
    CComboBox* m_pMode;
    CComboBox* m_pBaudRate;

  private:
    bool SlowDetectAllowed() const;
    int m_ShownRateEntry = -1; // the entry selected on opening
    bool m_RatePicked = false; // the operator picked a rate entry, the one shown included
};
