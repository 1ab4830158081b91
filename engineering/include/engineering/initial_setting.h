// "Initial Settings": the output resolution and video standard of one module, or one resolution per
// module kind and one standard for all modules. Nothing opens this dialog.
#pragma once

#include "platform/dialog.h"

class D_InitialSetting : public CDialog {
  public:
    static constexpr UINT IDD = 134;
    enum : UINT {
        IDC_COM = 1008,
        IDC_ID = 1016,
        IDC_RESOLUTION = 1103,
        IDC_STANDARD = 1104,
        IDC_ALL_RESOLUTION = 1087,
        IDC_LUMBO_ALL = 1099,
        IDC_PLOX_ALL = 1100,
        IDC_ALL_STANDARD = 1088,
        IDC_NTSC = 1009,
        IDC_PAL = 1010,
        IDC_USE_SAVED = 1132,
    };

    explicit D_InitialSetting(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    void OnComPortChange();
    void OnIdChange();
    void OnResolutionChange();
    void OnStandardChange();
    void OnAllResolution();
    void OnAllStandard();
    void OnLumboAllChange();
    void OnPloxAllChange();
    void OnUseSavedData();

    int m_nLink = -1, m_nID = -1;
    int m_bAllResolution = 0, m_bAllStandard = 0, m_bUseSaved = 0;
    int m_nLumboChoice = 0; // an output-mode list index, from G_OutputResolutionChoice
    int m_nPloxChoice = 0;  // an output-mode list index, from G_NameToModeIndex

  private:
    bool PloxKind() const;
    void ModuleChanged();
    void FillResolutions();
    void ApplyModes();
    void Enable(UINT id, bool on);
    int Selected(UINT id);
};
