// The clock window: a child of the control-window canvas that stands for a module's on-screen clock
// or screen logo; dragged and resized by the operator, it stores the box and sends it to the module.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h" // G_AnalogClockSize
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/wnd.h"

// Clock label font heights by label size 0..4: older OSD firmware takes G_WindowTextHeightTable
// (moduledb/tables/name_tables.h), the newer firmware these; the fifth size takes 69, the same share (about
// 0.8) of its band height 86 as the four others.
extern const int G_ClockLabelFontHeightNew[5];

class W_ClockWnd : public CWnd {
  public:
    // A hidden child of the control window for clock `index` of the module.
    W_ClockWnd(CWnd* parent, int link, int id, int index);
    ~W_ClockWnd() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // Re-places the window on a canvas of that size from the entry; send 1 also sends the clock.
    // Time mode 0: no time, 1: `time` (hour, minute, second), 2: the PC's local time.
    void Reposition(int canvasWidth, int canvasHeight, BYTE send, BYTE timeMode, const BYTE* time);
    // Switches the clock on or off, shows or hides the window, stores and (unless send is 0) sends
    // the box.
    void ShowClock(BYTE on, BYTE send = 1);
    // The label font; unless keepCurrent, lf becomes it. A label that is not a BMP label uses Arial.
    void SetLabelFont(LOGFONT lf, BYTE keepCurrent);
    // Width of the text in Arial of the older label font height of that size.
    int LabelTextWidth(const std::string& text, int sizeIndex);

    // Screen logo: "Update Screen Logo" (33106) and "Download Screen Logo" (33112).
    void OnUpdateScreenLogo();
    void OnDownloadScreenLogo();
    // Renders the picture file stretched to width x height on the conversion surface and passes it on to
    // SaveTrueColorBmp; FALSE when the file cannot be read or decoded or its conversion fails.
    BOOL RenderPictureFile(int width, int height, const std::string& path);
    // Writes "Screenlogo_24b.bmp" from the DC's top-left width x height pixels, then ReduceTo256Colors.
    BOOL SaveTrueColorBmp(int width, int height, CDC* dc);
    // Reduces "Screenlogo_24b.bmp" to "Screenlogo_8b.bmp"; FALSE when the 24-bit file does not load or
    // the 8-bit file cannot be written.
    BOOL ReduceTo256Colors();
    // The worker's body: the colour reduction, then the escape flag as its done flag.
    static void ReduceThreadProc(W_ClockWnd* wnd);
    // The detail line, the size check and the upload of an encoded image (with its four trailing bytes);
    // TRUE when the module took it.
    BOOL SendScreenLogo(const std::vector<BYTE>& image);

    static constexpr UINT_PTR kDragTimer = 3073;

    int m_nLink, m_nID, m_nIndex;
    COLORREF m_RingColour[8] = {0xFFFFFF, 0xFFCCCC, 0xFFAAAA, 0xFF8888, 0xFF6666, 0xFF3333, 0, 0};
    int m_bSizing = 0;
    CMenu* m_pPopup = nullptr;
    int m_nSizeEdge = 0xFF;
    LOGFONT m_LabelFont;
    BYTE m_bCreated = 0;

    // Entry terms.
    tmodule& Module() const { return G_Module[m_nLink][m_nID]; }
    tclock& Clock() const { return Module().B_Clock[m_nIndex]; }
    bool IsLogo() const { return (Clock().ClockFlags & 0x40) != 0; }
    bool LabelOn() const { return (Clock().ClockLabelFlags & 1) != 0; }
    bool IsBmpLabel() const { return (Clock().ClockLabelFlags & 0xFE) != 0; }
    bool Capable() const { return Module().B_ClockFont != 0; }
    int LabelSize() const { return Clock().ClockLabelSize > 4 ? 4 : Clock().ClockLabelSize; }
    int AnalogSize() const;
    DWORD Bios() const;
    bool NewerOSD() const;
    // Type 15, main BIOS after 0x20060313, the clock-type capability.
    bool NewType15() const;
    SIZE OutputSize() const;
    int LabelHeight() const;
    int LabelFontHeight() const;
    // The label text bounded to its 40 bytes: ANSI, or UTF-16 of at most 20 code units.
    std::string AnsiText() const;
    std::u16string WideText() const;

  private:
    void SelectOwnModule();
    // RUV_Clock with the box of the rates scaled to the output size.
    void Send(BYTE timeMode, const BYTE* time, BYTE labelFlags, SIZE size);
    void ApplyDrag();
    void RaiseForFullScreen();
    void RepositionFromStoredRect();
    void Paint(CDC& dc);

    int OnCreate(LPCREATESTRUCT cs);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnSetting();
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcPaint();
    void OnTypeScreenLogo();
    void OnTypeAnalogClock();
    void OnRestoreScreenLogoSize();
    void OnBringFullScreenUIToTop();

    // Steps of "Update Screen Logo".
    void BuildScreenLogo(const std::string& path);
    void EndScreenLogo();
    void SetProgressLines(const std::string& step, const std::string& detail);
    void SetProgressBar(int range, int pos);

    std::unique_ptr<CFont> m_pLabelCFont;
    // Working state of a screen-logo conversion: the picture, the 1920 x 1200 conversion surface, the
    // palette (red, green, blue), the encoded image, the reduction's image and palette, the logo size.
    std::unique_ptr<CBitmap> m_pLogoPicture;
    std::unique_ptr<CDC> m_pLogoDC;
    std::unique_ptr<CBitmap> m_pLogoBitmap;
    BYTE m_LogoPalette[768] = {};
    std::vector<BYTE> m_LogoImage;
    std::unique_ptr<CBmpImage> m_pReduceImage;
    RGBQUAD m_ReducePalette[256] = {};
    int m_nLogoWidth = 0, m_nLogoHeight = 0;
};

// Clock windows by link, module ID and clock index; start-up creates entry 0 of each module with a clock.
extern W_ClockWnd* G_pClockWnd[kLinkSlots][kModuleIDs][kOutputs];
