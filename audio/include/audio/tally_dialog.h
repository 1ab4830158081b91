// "Tally" (dialog 341): show, flash, the colours of the serial tallies and the LED, label and border
// actions of each GPI and serial tally event of one output, or of the current group. Update sends
// without storing; OK stores, writes Module.sys and sends; Cancel after Update sends the stored values.
#pragma once

#include "audio/tally.h"
#include "platform/dialog.h"

class D_Tally : public CDialog {
  public:
    static constexpr UINT IDD = 341;

    D_Tally(CWnd* parent, int link, int id, int mode, int sid);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    // The colour strip (static 1498) in dialog client coordinates, and swatch i of it.
    RECT StripRect() const;
    RECT SwatchRect(int i) const;

    int m_nLink, m_nID, m_nMode, m_sid;
    TallyEdit m_Edit;
    int m_CurrentTally = 0;    // 0-2
    BYTE m_TallyIndex[3] = {}; // palette index of each tally
    int m_Highlight = 0;       // the swatch the highlight frames
    bool m_Sent = false;       // Update has sent

  private:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnShow();
    void OnFlash();
    void OnTallyRadio(WPARAM wParam, LPARAM lParam);
    void OnLED(WPARAM wParam, LPARAM lParam);
    void OnLabelBorder(WPARAM wParam, LPARAM lParam);
    void OnUpdate();

    bool Is8000() const;
    int Type() const;
    // The type restrictions: tally 3 for types 17, 18 and 20, tally 2 as well for type 17.
    void ApplyTypeRestrictions();
    // Enables the radios, Flash and (8000-series) the event boxes, or disables them.
    void EnableTallyControls(bool enable);
    void CheckEventBoxes();
    bool Independent() const;
};
