// A GDI-shaped device context over QPainter, so paint code reads like classic GDI code.
//
// Coordinates are pixels; rectangles exclude their right and bottom edges and LineTo excludes its
// end point, as in GDI. A memory context paints into the bitmap selected into it.
#pragma once

#include <memory>
#include <string>

#include "platform/win_gui_types.h"

class QPainter;
class QImage;
class QFont;
class QRawFont;
class CWnd;
class CDC;

class CPen {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    void DeleteObject() { m_created = false; }
    int m_style = PS_SOLID, m_width = 1;
    COLORREF m_colour = 0;
    bool m_created = false;
};

class CBrush {
  public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    void DeleteObject() { m_created = false; }
    COLORREF m_colour = 0;
    bool m_null = false; // the hollow brush: Rectangle draws only the outline
    bool m_created = false;
};

class CFont {
  public:
    CFont();
    ~CFont();
    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreatePointFont(int pointSizeTenths, const char* face);
    void DeleteObject();
    BOOL GetLogFont(LOGFONT* lf) const;
    const QFont& GetQFont() const;
    // A positive height that no whole pixel size gives exactly: the face at the fractional size
    // whose cell is that height, which the device context's text uses (null otherwise).
    const QRawFont* GetCellFont() const { return m_cellFont.get(); }

  private:
    std::unique_ptr<QFont> m_font;
    std::unique_ptr<QRawFont> m_cellFont;
    LOGFONT m_lf;
};

class CBitmap {
  public:
    CBitmap();
    ~CBitmap();
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height);
    BOOL LoadBitmap(UINT resourceId);           // a bitmap of the program's resources
    BOOL LoadFromFile(const std::string& path); // BMP, PNG and the other formats Qt reads
    void DeleteObject();
    SIZE GetSize() const;
    QImage& Image();
    const QImage& Image() const;
    bool IsNull() const;

  private:
    friend class CDC;
    std::shared_ptr<QImage> m_image; // shared with a context it is selected into
};

class CDC {
  public:
    CDC();
    explicit CDC(QPainter* painter); // paints through a painter owned by the caller
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL CreateCompatibleDC(CDC* dc); // a memory context; select a bitmap into it before drawing
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap); // memory contexts only

    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillRect(const RECT& r, CBrush* brush);
    void FillSolidRect(const RECT& r, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(const RECT& r, CBrush* brush);
    void Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(const RECT& r);
    void Ellipse(int left, int top, int right, int bottom);
    BOOL TextOut(int x, int y, const std::string& text);
    int DrawText(const std::string& text, RECT* r, UINT format);
    SIZE GetTextExtent(const std::string& text) const;
    // Wide (UTF-16) text.
    BOOL TextOut(int x, int y, const std::u16string& text);
    SIZE GetTextExtent(const std::u16string& text) const;
    // How many characters fit in maxExtent pixels (fit), and the extent after each character (dx).
    BOOL GetTextExtentExPoint(const std::u16string& text, int maxExtent, int* fit, int* dx, SIZE* size) const;
    // PATCOPY fills with the selected brush, PATINVERT inverts by it, BLACKNESS and WHITENESS.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const; // memory contexts; CLR_INVALID elsewhere
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop = SRCCOPY);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop = SRCCOPY);

    QPainter* GetPainter() const { return m_painter; }
    static constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

  protected:
    void Begin(QPainter* painter);
    void End();
    void ApplyFont();
    const QRawFont* CellFont() const;

    QPainter* m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    bool m_memory = false;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    CBitmap* m_bitmap = nullptr;
    std::shared_ptr<QImage> m_target; // the selected bitmap's pixels, kept while painted on
    CPen m_defaultPen{PS_SOLID, 1, RGB(0, 0, 0)};
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    POINT m_pos;
    COLORREF m_textColour = RGB(0, 0, 0), m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

BOOL TextOutW(CDC* dc, int x, int y, const char16_t* text, int count);
BOOL GetTextExtentPoint32W(CDC* dc, const char16_t* text, int count, SIZE* size);
BOOL GetTextExtentExPointW(CDC* dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size);

// The client area of a window at any time on the user-interface thread (the window DC of GetDC).
class CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

  private:
    CWnd* m_wnd;
    CDC* m_dc;
};

// The whole window, non-client area included, at any time on the user-interface thread: it draws
// into an image over the window's frame that the screen shows from the next paint on.
class CWindowDC : public CDC {
  public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

  private:
    CWnd* m_wnd;
};

// The paint context of a window; make one only in the window's WM_PAINT handler.
class CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};
