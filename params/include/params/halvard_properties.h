// "Halvard Properties" / "HYD Properties" (dialog 449): the setting block of the HYD modules (the active
// window border and its six line colours, the mouse buttons, full-screen and host-mode behaviour, the
// pop-up background colour, label and audio options) edited on a copy of the current module's block,
// and in the Halvard product modes the current module's two audio status colours. OK writes the block
// into every HYD module of every group and sends it.
#pragma once

#include "platform/dc.h"
#include "platform/dialog.h"

class D_HalvardProperties : public CDialog {
  public:
    static constexpr UINT IDD = 449;
    // The eight colour schemes of the six lines.
    static const BYTE kSchemes[8][18];

    explicit D_HalvardProperties(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    COLORREF LineColour(int line) const;
    RECT ItemRect(int id) const;
    // The outer and inner selection rectangles of strip index k.
    RECT SelectionRect(int k, bool inner) const;

    int m_nLink, m_nID;
    DWORD m_Date = 0;
    BYTE m_Block[24] = {};
    int m_Border = 0, m_AllLines = 0, m_Line = 0;
    int m_OnIndex = 0, m_OffIndex = 0, m_Edited = 0, m_Picked = 0, m_Selected = 0;

  private:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSelectLineColor();
    void OnAllLines();
    void OnSelectPopupColor();
    void OnAudioStatus(UINT id);
    void OnLine(UINT id);
    void OnScheme(UINT id);
    void OnBorder();
    void OnMouseButtons();

    void EnableLineControls(bool enable);
    void Frames(CDC& dc, int id, const BYTE* colours) const;

    CBitmap m_Mouse[2]; // 465 the left button marked, 466 the right one
};
