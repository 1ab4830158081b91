// "Check Audio Source" (dialog 346): what a module's audio monitor plays (process, meter pair and
// channel or input source), its delay, volume, sound mode, fade-in and, for HD-SDI sources, which of
// two frame rates. One template serves the TEQ, Ostrell, ZOL-8000 (Halvard) and family-15 modules and
// product mode 3; the opening enables, fills and relabels it by family, sub-type and firmware.
// "Update" sends the shown values, OK stores and sends them, Cancel after an Update sends the stored
// values again. On families 15, 18 and 19 a monitor switched on switches off the others of its
// speaker (the group table in group mode, else the link).
#pragma once

#include <string>

#include "audio/check_audio_source_ids.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_CheckAudioSource : public CDialog, public CheckAudioSourceIds {
  public:
    static constexpr UINT IDD = 346;
    enum : UINT {
        IDC_METER_LABEL = 1872,
        IDC_METER_PAIR = 1358,
        IDC_CHANNEL_LABEL = 1955,
        IDC_CHANNEL = 1373,
        IDC_RATE_FIRST = 1663,
        IDC_RATE_SECOND = 1664,
    };

    D_CheckAudioSource(CWnd* parent, int link, int id, int sid);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnChannelChange();
    void OnMeterPairChange();
    void OnProcessChange();
    void OnSoundChange();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnUpdate();

    // The family-15 delay in milliseconds of a delay value 0..16376, as "%.3f" shows it.
    static double Family15Delay(int v);
    // A family-17 delay step in milliseconds (rounded).
    static int StepDelay(int step);

    int m_nCom, m_nID;
    int m_nProcess = 0;
    int m_nSID;
    BYTE m_Monitor = 0; // 1 on; bit 1 the fractional frame rate
    BYTE m_nRate = 0;
    BYTE m_nMeterPair = 0;
    BYTE m_nChannel = 0;
    BYTE m_Sound = 0;
    BYTE m_Switches = 0;
    BYTE m_Volume = 0;
    int m_nRateFamily = 0;
    BYTE m_bHDMIAudio = 0; // set by the opener before DoModal
    BYTE m_MonitorSaved = 0;
    int m_nProcessSaved = 0;
    int m_bUpdated = 0;
    int m_bFixedChannel = 0;
    WORD m_nDelayShown = 0, m_nVolumeShown = 0;
    std::string m_strText;
    DWORD m_FirmwareDate = 0, m_UBFirmwareDate = 0;
    BYTE m_Delay[16] = {};
    BYTE m_DelaySaved[16] = {};
    BYTE m_SwitchesSaved = 0, m_VolumeSaved = 0;
    WORD m_FadeIn = 0, m_FadeInSaved = 0;

    CButton m_Mute;
    CScrollBar m_VolumeBar;
    CRichEditCtrl m_VolumeText;
    CStatic m_SoundLabel;
    CComboBox m_SoundCombo;
    CScrollBar m_DelayBar;
    CRichEditCtrl m_DelayText;
    CStatic m_ChannelLabel, m_ProcessLabel, m_MeterLabel;
    CComboBox m_ProcessCombo;
    CButton m_Check;
    CComboBox m_MeterPairCombo, m_ChannelCombo;
    CButton m_Update;

  private:
    tmodule& Module() const;
    int Type() const;
    bool Brennic() const;
    bool Halvard4H2U() const;    // sub-type 0x40 or 0x41
    bool Halvard2Series() const; // sub-type 16, 18 or 20 on firmware from 2011-05-31
    bool FullScreenFollows() const;
    bool FixedChannelModel() const;
    bool AnalogOptionModel() const;
    bool SoundFirmware() const; // family 15 with the upper board from 2007-12-20
    bool CurrentSubType0x40() const;
    bool GroupFullScreen() const;
    bool Meters34FromAES() const;
    WORD DelayWord(int i) const;
    void SetDelayWord(int i, WORD w);

    void Enable(std::initializer_list<int> ids, bool on);
    void FillSound();
    void FillMasterChannels();
    void SelectFamily15Sound(BYTE sound);
    void ShowDelay(int position, const std::string& text);
    void ShowStepDelay(bool times17);
    void ShowVolume(int level);
    void ShowFadeIn(WORD word);
    bool RateRadioUpdate(bool controls, bool opening = false);

    void OpenTEQ();
    void OpenOstrell();
    void OpenBrennic();
    void OpenZOL8000();
    void OpenFamily15();
    void Halvard2SeriesOutput();

    void DisableMonitorControls();
    void CheckTEQ(bool on);
    void CheckOstrell(bool on);
    void CheckBrennic(bool on);
    void CheckZOL8000(bool on);
    void CheckFamily15(bool on);

    void SendBrennic(bool ok);
    void CancelBrennic();
    void SendZOL8000(bool ok);
    void CancelZOL8000();
    void SendProcessFamilies(bool ok);
    void CancelProcessFamilies();
    void SpeakerWalk(bool ok);
    void SendModuleSetting();
};
