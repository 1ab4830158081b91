// "Alarm " (dialog 372): the four alarm colours of a TEQ audio module (Normal, No Audio, Audio High,
// Audio Low), each a colour code of 2-bit red, green and blue levels picked from an 8 x 8 palette,
// and an "Enable" / "Disable" choice for all meters that the opener carries out. OK writes the four
// codes into the record's B_TEQAlarm; the level byte after them is never changed.
#pragma once

#include "platform/dialog.h"

class D_TEQAlarm : public CDialog {
  public:
    static constexpr UINT IDD = 372;
    static constexpr BYTE kNoChoice = 255;

    D_TEQAlarm(CWnd* parent, int link, int id, int sid, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    // The colour code of palette cell (column, row), both 0..7.
    static BYTE CodeOfCell(int column, int row);
    // The screen colour of a colour code: each level L drawn as L x 64 + 63.
    static COLORREF ColourOfCode(BYTE code);

    int m_nCom, m_nID, m_nSID, m_nMode;
    BYTE m_Colors[4];
    int m_ColorSlot = 0;
    BYTE m_GroupChoice = kNoChoice; // 1 Enable, 0 Disable; read by the opener after IDOK

  private:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSlot(UINT id);
    void OnEnable();
    void OnDisable();
    RECT PaletteRect() const; // dialog client coordinates
};
