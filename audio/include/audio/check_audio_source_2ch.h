// "Check Audio Source" of a Halvard 2H2U (dialog 493): the monitor of one output on or off, the
// process whose audio is heard, per process its input kind, source channel, sound mode and delay, and
// for the module its output, volume, mute and, in product mode 2, the fade-in. Update sends without
// keeping, OK keeps and sends, Cancel after an Update puts the module back as it was.
#pragma once

#include "audio/check_audio_source_ids.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_CheckAudioSource2Ch : public CDialog, public CheckAudioSourceIds {
  public:
    static constexpr UINT IDD = 493;
    enum : UINT {
        IDC_INPUT_LABEL = 1872,
        IDC_INPUT = 1358,
        IDC_OUTPUT_LABEL = 1955,
        IDC_OUTPUT = 1373,
        IDC_CHANNEL_LABEL = 1957,
        IDC_CHANNEL = 1375,
    };

    D_CheckAudioSource2Ch(CWnd* parent, int link, int id, int sid);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnProcess();
    void OnInput();
    void OnOutput();
    void OnChannel();
    void OnSound();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnUpdate();

    // The source byte of a process: channel in bits 0-1, sound mode in bits 2-3.
    static BYTE SourceByte(int channel, int mode) {
        return static_cast<BYTE>((channel & 3) | ((mode & 3) << 2));
    }

    int m_nCom, m_nID, m_nSID;
    DWORD m_Firmware = 0;
    BYTE m_Check = 0;
    int m_Process = 0;
    BYTE m_Channel[4] = {}, m_Mode[4] = {}, m_OpeningSources[4] = {};
    BYTE m_Flags = 0, m_Volume = 0;
    BYTE m_Delays[16] = {};
    WORD m_Fade = 0;
    BYTE m_SavedDelays[16] = {};
    BYTE m_SavedFlags = 0, m_SavedVolume = 0, m_SavedProcess = 0, m_SavedCheck = 0;
    WORD m_SavedFade = 0;
    bool m_Sent = false;

  private:
    tmodule& Module() const;
    CComboBox& List(UINT id);
    CScrollBar& Bar(UINT id);
    void Enable(std::initializer_list<int> ids, bool on);
    WORD Delay(int p) const;
    void ShowDelay();
    void ShowVolume();
    void MonitorOn();
    void MonitorOff();
    void Send(int process, BYTE check, BYTE flags, BYTE volume, const BYTE* delays, const BYTE* sources);
};
