// "Aspect Auto Detect" (dialog 453) of a type-17 image: detection on or off, the aspects the module
// assumes for SD-SDI or composite, HD-SDI and computer inputs, and on newer Halvard firmware the sync
// type and "Fit window size". Update applies at once; Cancel after an Update puts everything back.
// After OK with `m_Modified` set the opener applies the stored settings.
#pragma once

#include <string>

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct timage;
struct tmodule;
class W_ImageWnd;

class D_ZOL8000AspectAutoDetect : public CDialog {
  public:
    static constexpr UINT IDD = 453;
    enum : UINT {
        IDC_ENABLE = 1785,
        IDC_FIT = 2256,
        IDC_SYNC_BOX = 2205,
        IDC_AUTO_DETECT = 2259,
        IDC_CUSTOM_DEFAULT = 2258,
        IDC_SD_4_3 = 1931,
        IDC_SD_16_9 = 1932,
        IDC_HD_4_3 = 1935,
        IDC_HD_16_9 = 1934,
        IDC_COMPUTER_BOX = 2204,
        IDC_PC_4_3 = 2170,
        IDC_PC_5_4 = 2171,
        IDC_PC_16_9 = 2172,
        IDC_PC_16_10 = 2173,
        IDC_PC_CUSTOM = 2174,
        IDC_CUSTOM_W = 2175,
        IDC_CUSTOM_H = 2176,
        IDC_UPDATE = 1349,
    };
    static constexpr DWORD kSyncDate = 0x20140212;
    static constexpr BYTE kSyncAutoBit = 0x10, kFitBit = 0x20; // of the image's aspect flags
    static constexpr POINT kWide{16, 9}, kNarrow{4, 3};

    D_ZOL8000AspectAutoDetect(CWnd* parent, int link, int moduleID, int output, int unused, int image);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnEnable();
    void OnCustomChange();
    void OnUpdate();
    void OnComputerAspect(UINT id);

    // The input kind of an image by the module's sub-type and the product mode.
    static bool IsComputerInput(int subType, int image, int productMode);
    static bool HasHDRadios(int subType);

    int m_Modified = 0; // a change since the last apply; the opener reads it after OK
    int m_Applied = 0;  // Update was used
    int m_Signal = 0;
    DWORD m_Date = 0;

  private:
    tmodule& Module() const;
    timage& Image() const;
    W_ImageWnd* Window() const;
    bool SyncControls() const; // product mode 2 with the sync firmware
    // Reads the image's signal text: false when the read failed; *present says whether a signal is.
    bool ReadSignal(bool* present);
    void EnableAspectControls(BOOL enable);
    void EnableSyncControls(BOOL enable);
    void ShowComputerAspect();
    void ShowVideoAspects();
    void NormaliseVideoAspects();
    void SaveUndo();
    void Store();
    void Apply(bool readBackRates);
    void CheckMinimumSize(bool update);

    int m_nLink, m_nID, m_nOutput, m_nImage;
    bool m_Computer = false, m_HDRadios = false;
    std::string m_SignalText;
    POINT m_UndoSD{}, m_UndoHD{}, m_UndoPC{};
    double m_UndoRates[4] = {};
    BYTE m_UndoAuto = 0, m_UndoFlags = 0;
    CButton m_Enable, m_Fit, m_SD43, m_SD169, m_HD43, m_HD169;
    CComboBox m_CustomW, m_CustomH;
};

// The computer aspects with a radio of their own.
struct ZOL8000ComputerAspect {
    UINT id;
    POINT aspect;
};
inline constexpr ZOL8000ComputerAspect kZOL8000ComputerAspects[] = {
    {D_ZOL8000AspectAutoDetect::IDC_PC_4_3, {4, 3}},
    {D_ZOL8000AspectAutoDetect::IDC_PC_5_4, {5, 4}},
    {D_ZOL8000AspectAutoDetect::IDC_PC_16_9, {16, 9}},
    {D_ZOL8000AspectAutoDetect::IDC_PC_16_10, {16, 10}},
};
