// "Alarm" (dialog 345): the signal alarms of one image of an output (mode 0), or of every member of the
// current group (mode 1): module and process switches, the four alarm kinds with their reactions and
// response times, the No Motion and Video Black detectors, the signal type display and its colours,
// and the alarm locks. The dialog edits a working copy; OK writes the records and sends the settings.
#pragma once

#include <initializer_list>

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;
struct timage;

class D_Alarm : public CDialog {
  public:
    static constexpr UINT IDD = 345;

    D_Alarm(CWnd* parent, int link, int id, int mode, int image, int sid);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;

    int m_nCom, m_nID, m_nSID, m_nImage, m_nMode;
    DWORD m_FirmwareDate = 0;
    BYTE m_ModuleSwitch = 0, m_ProcessSwitch = 0;
    BYTE m_KindSwitch[4]{};
    BYTE m_SignalTypeSwitch = 0;
    BYTE m_FontIndex = 0, m_BackIndex = 0;
    BYTE m_BorderRed[4]{}, m_BorderFlash[4]{}, m_GPO[4]{};
    BYTE m_NoMotionOff = 0;
    BYTE m_ReactionTime[4]{};
    BYTE m_SignalInTime = 0, m_NoMotionTime = 0, m_VideoBlackTime = 0;
    BYTE m_VideoBlackOn = 0;
    float m_Threshold = 0;
    BYTE m_Area = 0;
    int m_SignalTypeReady = 0;
    BYTE m_PaletteCell[2]{};
    BYTE m_ColorTarget = 0;
    BYTE m_FontColor[3]{}, m_BackColor[3]{};
    BYTE m_LockState[3]{}; // video, close caption, audio

    // The 16 colours of the standard signal-type palette and the 8 of product mode 3 (indexes 1-8).
    static COLORREF StandardColour(int index);
    static COLORREF ProductMode3Colour(int index);

  private:
    tmodule& Module() const;
    int Type() const;
    int Family() const { return Type() & 0x7F; }
    bool Type17New() const { return Type() == 17 && m_FirmwareDate > 0x20090600; }
    // The image indexes the per-output bytes: 0-3, family 17 0-7.
    bool ImageInRange() const;
    bool VideoBlackCapable() const;
    bool SeparateVideoBlackTime() const;
    bool SeparateNoMotionTime() const;
    BYTE AudioPresent() const;
    BYTE InputKind0() const;

    void En(std::initializer_list<int> ids, bool on);
    void Chk(std::initializer_list<int> ids, bool on);
    void DisableReactions();
    void EnableReactions();
    void EnableVideoBlack(DWORD bound);
    void ShowDetector();
    void CloseCaptionRule();
    void NoAudioRule();
    void Family17AudioRule();
    void KindRowRefresh();
    void CheckFromWorkingCopy();
    void Tail();
    void SetBar(int bar, int lower, int upper, int pos);
    void ShowTime(int edit, int steps);

    void OnModuleSwitch();
    void OnProcessSwitch();
    void OnKind(UINT id);
    void OnReaction(UINT id);
    void OnLock(UINT id);
    void OnTarget(UINT id);
    void OnVideoBlack();
    void OnSignalType();
    void OnNoMotion();
    void OnFontColor();
    void OnBackColor();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);

    RECT ItemRect(int id) const;
    void ApplyImage();
    void ApplyGroup();
};
