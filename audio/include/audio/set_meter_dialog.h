// "Set Meter" (dialog 340): the four stereo meters drawn over one image of a module's first output, in
// the normal, product-mode-2 and product-mode-3 variants. Slider and scroll-bar edits are sent at once;
// OK stores and sends for the image, or in group mode for images 0 to 3 of every member; Cancel makes
// the module show the stored meter again.
#pragma once

#include <vector>

#include "imagewnd/meter_8000_send.h"
#include "platform/dialog.h"

struct tmodule;
struct timage;
class CScrollBar;

class D_SetMeter : public CDialog {
  public:
    static constexpr UINT IDD = 340;

    // mode 0: the image (opened from its window); 1: the group (opened from the main window).
    D_SetMeter(CWnd* parent, int link, int id, int image, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    // The preview frame (static 1162) in client coordinates, and the rectangle of bar k (0..11).
    RECT PreviewRect() const;
    RECT BarRect(int k) const;

    // The send procedure: the image, or in group mode the group.
    void Send();
    void SendImage();
    void SendGroup();
    // The values the image send passes for the dialog's image.
    Meter8000Values ImageValues() const;

    int m_nLink, m_nID, m_nImage, m_nMode;
    BYTE m_OK = 0;
    int m_Changed = 0;
    int m_AESForced = 0;
    DWORD m_MainDate = 0, m_UBDate = 0;
    double m_SavedRates[4] = {};

    // Working copy.
    int m_Width = 0, m_WidthAtOpening = 0;
    int m_Transparency = 0;
    int m_Level0VU = 0;        // negative in product mode 3
    int m_High = 0, m_Low = 0; // relative to the alignment in product mode 3
    int m_PhaseHigh = 0, m_PhaseLow = 0;
    int m_M12Group = 0, m_M34Group = 0; // 4 = "AES / AA"
    int m_Gain = 0;
    BYTE m_Switch = 0, m_Switch1 = 0, m_SwitchAtOpening = 0, m_Switch1AtOpening = 0;
    BYTE m_Ballistics = 0;
    BYTE m_TestMode = 0;

  private:
    void OnPaint();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSwitch(UINT id);
    void OnAll();
    void OnTestMode();
    void OnMeterOutside();
    void OnMeterSW();
    void OnGroup12();
    void OnGroup34();
    void OnBallistics();
    void OnUpdate();

    tmodule& M() const;
    timage& Im() const;
    // The product-mode-3 ballistics code (high nibble) and the offset of stored sound levels.
    int Code3() const;
    int Offset3() const;
    bool MasterOn() const;
    // The firmware date of the audio board: the MBA's or the MBD's.
    DWORD AudioBoardDate() const;
    bool GainGate(bool withGroup) const;
    void LoadVariant();
    void LoadGroupCombos();
    void FillGroupCombo(int combo, int skip, int select);
    void ApplySwitches();
    void ApplyAESRules();
    // Meter 3 off (the "AES / AA" group): its bits cleared, its boxes unchecked and disabled.
    void SwitchMeterThreeOff();
    void EnableStepTen(bool enable);
    void ApplyBallisticsBoardRule();
    bool BallisticsGate() const;
    void Show0VUText(bool sliding);
    void ShowSoundTexts();
    void ShowPhaseTexts();
    void SetSound3Range(int range);
    void RepaintImage();
    void RepaintBar(int k);
    void RepaintPreview();
    bool MetersOneToThreeHidden() const;
    // The window re-read of image `image` of module `id` on the link.
    void ReadBackWindow(int link, int id, int image);
    // The members of the dialog module's group, each visited with (link, id).
    template <class F> void ForEachMember(F visit) const;
    // Cancel in group mode: every image the group send reached gets its stored meter again, and each
    // member its own ballistics byte.
    void ResendGroup();

    // Each member's ballistics byte before the first group send changed it.
    struct MemberBallistics {
        int link, id;
        BYTE ballistics;
    };
    std::vector<MemberBallistics> m_MemberBallistics;
    bool m_GroupSent = false;
};
