// "Setting Router Source OSD": the on-screen text of the ten router sources of a Marcato module (VGA 1-8,
// Video 1-2): four lines, size, font and background colour and a cell of the 10 x 10 grid per source.
// It edits the current module's record; OK asks the image windows to resend their labels.
#pragma once

#include <string>

#include "output/osd_colour_pickers.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"

struct tmodule;

// Its font and background colour indexes (OSDColourOwner) are the ones the colour pickers edit.
class D_RouterSourceOSD : public CDialog, public OSDColourOwner {
  public:
    static constexpr UINT IDD = 231;
    enum : UINT {
        IDC_SOURCE_FIRST = 1176, // VGA 1; 1176 + s for source s
        IDC_SOURCE_LAST = 1185,  // Video 2
        IDC_LINE1 = 1164,
        IDC_LINE2 = 1165,
        IDC_LINE3 = 1105,
        IDC_LINE4 = 1106,
        IDC_COUNT = 1263,
        IDC_PREVIEW = 1163,
        IDC_GRID = 1160,
        IDC_POSITION_TEXT = 1168,
        IDC_FONT_COLOR = 1157,
        IDC_FONT_SWATCH = 1162,
        IDC_BACK_COLOR = 1032,
        IDC_BACK_SWATCH = 1158,
        IDC_SIZE = 1159,
    };
    static constexpr int kSources = 10;
    static constexpr int kPreviewWidth = 178; // widest line of " " + text, pixels

    // `source` 0-9 (another value opens source 0).
    D_RouterSourceOSD(CWnd* parent, int source);
    ~D_RouterSourceOSD() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnChangeLine1() { OnChangeLine(0); }
    void OnChangeLine2() { OnChangeLine(1); }
    void OnChangeLine3() { OnChangeLine(2); }
    void OnChangeLine4() { OnChangeLine(3); }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnBackGroundColor();
    void OnFontColor();
    void OnPaint();
    void OnSelchangeSize();
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);

    // The space, "!" to "z" and "~".
    static bool IsRouterOSDChar(char c);
    // Source s's record values as the dialog uses them: a size code outside 2-6 reads as 3, colour
    // indexes outside the palette as white and the first filter colour.
    static int SizeCodeOf(const tmodule& m, int s);
    static int FontColorOf(const tmodule& m, int s);
    static int BackColorOf(const tmodule& m, int s);

    int m_Link, m_ID;
    int m_Source;
    std::string m_Lines[4];
    int m_Column = 0, m_Row = 0;
    RECT m_PreviewRect{}, m_CellRect{};
    std::string m_PositionText;
    LOGFONT m_LogFont{}; // the preview font
    CComboBox m_SizeList;

  private:
    struct SourceCopy {
        int font, back, size, x, y, enabled, nChar;
        std::string lines[4];
    };

    tmodule& Module() const;
    bool Enabled() const;
    RECT ControlRect(int id) const;
    void StoreSource();
    void LoadSource();
    void MakeFont(int sizeCode);
    void PlaceCell();
    void PutBack(int k, std::size_t length);
    int LineWidth(const std::string& text);
    void ShowCount();
    void OnChangeLine(int k);
    // After a colour picker: the swatch and the preview drawn again.
    void RedrawColour(int swatch);
    void ReleasePreview();

    SourceCopy m_Snapshot[kSources];
    CFont m_Font;
    CDC m_PreviewDC;
    CBitmap m_PreviewBitmap;
    bool m_PreviewMade = false;
};
