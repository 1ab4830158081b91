// "Set Meter" (dialog 380) of an Ostrell module (type code 18): one stereo meter of an image with its
// group, channel, width, 0VU level, ballistics, location and outside flag, for the image or for the
// Ostrell members of the module's group. Width and 0VU edits are sent at once; Cancel sends the stored
// meter again.
#pragma once

#include "imagewnd/meter_8000_send.h"
#include "platform/dialog.h"

struct timage;
class CScrollBar;

class D_OstrellSetMeter : public CDialog {
  public:
    static constexpr UINT IDD = 380;

    // mode 0: the image; 1: the group.
    D_OstrellSetMeter(CWnd* parent, int link, int id, int image, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    RECT PreviewRect() const;
    // The preview bar b (0, 1) in client coordinates.
    RECT BarRect(int b) const;
    // The meter command's values: the working copy, or an image's stored fields.
    Meter8000Values Values() const;
    static Meter8000Values StoredValues(timage& im);
    void Send();

    int m_nLink, m_nID, m_nImage, m_nMode;
    DWORD m_MainDate = 0;
    BYTE m_Group = 0, m_Channel = 0, m_Level0VU = 0, m_Width = 0, m_Switch = 0, m_Ballistics = 0;

  private:
    void OnPaint();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnGroup();
    void OnChannel();
    void OnBallistics();
    void OnMeterSW();
    void OnLocation(UINT id);
    void OnMeterOutside();
    void OnUpdate();

    timage& Im() const;
    void Load(const timage& im);
    bool LocationFirmware() const; // main date from 0x20090814 with bit 6 of the sub-type
    void EnableMeterControls(bool enable);
    void EnableLocation(bool enable);
    void ShowLevel();
    // Visits (link, id) of every Ostrell member with an audio board, under the group-mode rule.
    template <class F> void ForEachMember(F visit) const;
};
