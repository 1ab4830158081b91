// "Set Meter" (dialog 300) of the modules with positioned meters: two meters of an image placed by a
// position mode or a free horizontal position, with their vertical position, width, height, source,
// channels and 0VU level. Each edit is written to the image record and the image window sends the
// meter at once; Cancel writes the values of the opening back and sends again. In group mode OK spreads
// the meter to the family-13 modules of the group or of the link.
#pragma once

#include "platform/dialog.h"

struct timage;
class CScrollBar;

class D_SetMeter8000 : public CDialog {
  public:
    static constexpr UINT IDD = 300;

    // mode 0: the image; 1: the group. Created without a parent window.
    D_SetMeter8000(CWnd* parent, int link, int id, int image, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    RECT PreviewRect() const;
    // The height of the red and of the yellow segment of a preview h pixels high at 0VU level `level`;
    // 0 for a level outside 0..7.
    static int PreviewSegment(int h, int level);

    int m_nLink, m_nID, m_nImage, m_nMode;
    int m_Meter = 0;                                 // 0 "Meter1", 1 "Meter2"
    int m_X = 0, m_Y = 0, m_Steps = 0, m_Height = 0; // working X and Y percent, width steps, height percent
    double m_p = 0;                                  // output lines per percent of the image height

  private:
    struct Saved {
        BYTE zeroVU, source, channels[4], width, posMode;
        int heightPx, height, posY, offsetLow, meterSwitch, posX;
    };

    void OnPaint();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSource();
    void OnChannel();
    void OnMeter(UINT id);
    void OnShow();
    void OnHide();
    void OnPosition(UINT id);

    timage& Im() const;
    void Resend();
    bool SDISource() const; // the image's source is embedded SDI audio
    void SelectChannel(bool enable);
    void ShowGroup();
    void ShowLevel();
    void SetBar(int id, int lower, int upper, int pos);
    void EnableX(bool enable);
    void EnableEdits(bool enable);
    void LevelSlider();
    void ShowMeter();
    void WriteGeometry();
    template <class F> void ForEachFamily13Module(F visit) const;

    Saved m_Saved{};
};
