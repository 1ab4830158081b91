// "Set Audio Source" (dialog 301): the style (the board's AES or AD input, or SDI) and SDI group of up
// to six audio sources of the current module, the monitored source and, for an SDI source, its
// channel. UpDate and OK first switch the monitor off on the other modules of the group (or link),
// then send the module's own; Cancel puts back what the dialog found and, after an UpDate, sends it.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_SetAudioSource : public CDialog {
  public:
    static constexpr UINT IDD = 301;
    enum : UINT {
        IDC_STYLE1 = 1365,
        IDC_STYLE2 = 1361,
        IDC_STYLE3 = 1362,
        IDC_STYLE4 = 1363,
        IDC_GROUP1 = 1366, // .. 1371
        IDC_CHECK = 1414,
        IDC_SOURCE = 1357,
        IDC_CHANNEL = 1373,
        IDC_UPDATE = 1423,
    };
    static constexpr UINT kStyleIds[4] = {IDC_STYLE1, IDC_STYLE2, IDC_STYLE3, IDC_STYLE4};

    explicit D_SetAudioSource(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnGroup(UINT id);
    void OnStyle(UINT id);
    void OnCheck();
    void OnSource();
    void OnChannel();
    void OnUpdate();

    // The board state byte as the dialog reads it.
    static bool HasAES(BYTE state) { return state & 0x10; }
    static bool HasAD(BYTE state) { return !(state & 0x10) && (state & 0x20); }
    bool HasSDI(BYTE state) const;
    static bool NoSources56(BYTE state) { return state & 0x04; }

    int m_nCom = 0, m_nID = 0;
    bool m_StyleAESAD = false, m_StyleSDI = false;
    bool m_Sent = false;
    BYTE m_SavedGroups[6] = {}, m_SavedStyles[6] = {}, m_SavedChannels[6] = {};
    BYTE m_SavedSource = 0, m_SavedCheck = 0;

  private:
    tmodule& Module() const;
    CComboBox& List(UINT id);
    void ShowChannel();
    void Send();
};
