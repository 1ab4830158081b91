// A push button that previews colours as nested frames inside a 3D edge; it never draws its caption.
#pragma once

#include "platform/controls.h"
#include "platform/dc.h"

class W_3DButton : public CButton {
  public:
    W_3DButton();
    ~W_3DButton() override;

    // Stores `count` colours (at most six are kept) and redraws at once when the window exists.
    void SetColors(int count, const COLORREF* colours);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    const MessageMap* GetMessageMap() const override;

    int GetColorCount() const { return m_nColorCount; }
    COLORREF GetColor(int i) const { return m_Colors[i]; }

  private:
    int OnCreate(LPCREATESTRUCT create);
    void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour);
    void Frame(CDC* dc, const RECT& r, COLORREF colour);

    COLORREF m_clrFace, m_clrGrey, m_clrLight, m_clrHighlight, m_clrShadow, m_clrDarkShadow;
    int m_nColorCount = 3;
    COLORREF m_Colors[6] = {};
};
