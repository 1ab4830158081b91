// "Manual Resolution": the timing of one manual video mode, worked out from the panel size and
// refresh rate (standard CRT timing or reduced blanking) or set field by field, tried on the
// ZOL-8000 modules of the current group and kept in the list dialog's image.
#pragma once

#include "moduledb/preset/preset_work_areas.h"
#include "platform/dialog.h"

class D_CustomResolution;

class D_ManualResolution : public CDialog {
  public:
    static constexpr UINT IDD = 454;
    enum : UINT {
        IDC_HPOLARITY = 2176,
        IDC_VPOLARITY = 2177,
        IDC_WIDTH = 2178,
        IDC_HTOTAL = 2179,
        IDC_HSYNC = 2180,
        IDC_HBACKPORCH = 2181,
        IDC_HEIGHT = 2182,
        IDC_VTOTAL = 2183,
        IDC_VSYNC = 2184,
        IDC_VBACKPORCH = 2185,
        IDC_CLOCK = 2186,
        IDC_HFREQUENCY = 2187,
        IDC_TEST = 2188,
        IDC_REFRESH = 2189,
        IDC_OK = 2190,
        IDC_ACTUAL_REFRESH = 2191,
        IDC_UPDATE_BASIC = 2192,
        IDC_UPDATE_ADVANCED = 2193,
        IDC_CRT = 2196,
        IDC_REDUCED = 2197
    };
    static constexpr DWORD kClockLimitKHz = 165000;

    // `list` is the list dialog whose selected entry is edited; `defined`: the entry holds a timing.
    D_ManualResolution(D_CustomResolution* list, bool defined);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override {}
    void OnCancel() override;
    void OnOkButton();
    void OnTest();
    void OnUpdateBasic();
    void OnUpdateAdvanced();
    void OnBasicChange();
    void OnAdvancedChange();
    void OnDestroy();

    BYTE m_bTested = 0;

  private:
    void RecalcFromBasic();
    void CalcCvtTiming();
    void CalcFromAdvanced();
    bool LoadStandardTiming(int width, int height, int hz);
    void ShowEntry();
    void ReadControls();
    void EnableAdvanced(bool on);
    void BackupLatest();
    VModeEntry Entry() const;
    void PutEntry(const VModeEntry& e);
    bool ReducedBlanking() const;
    int FieldInt(int id) const;
    void SetField(int id, int value);

    D_CustomResolution* m_pList;
    bool m_bDefined;
    int m_nWidth = 0, m_nHeight = 0, m_nRefresh = 0;
    VModeEntry m_Work, m_Backup;
    int m_nEntry = 0;
    BYTE m_bInit = 0;
    bool m_bShowing = false; // fields being set by the dialog itself, not typed
    int m_nKindButton = IDC_CRT;
};
