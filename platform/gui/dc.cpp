// The GDI-shaped device context over QPainter.
#include "platform/dc.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts.h"
#include "platform/dialog_template.h"
#include "platform/wnd.h"

namespace {

// Draws GDI-style calls through a QPainter and turns GDI font, pen, brush and bitmap requests into
// Qt objects. A device context either borrows a painter through Begin or owns one, made for a
// selected bitmap or for a window's client widget. Selected objects are held by plain pointer and
// looked up when drawing, so they must outlive their selection. Without a painter the drawing
// calls do nothing, though LineTo still moves the position and text can still be measured. End
// releases the painter and must run before its target goes away.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF FromQColor(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Windows faces onto the metric-compatible Liberation faces (fonts-liberation), so text widths do
// not depend on what else a machine has.
QStringList FamiliesFor(const char* face) {
    const QString f = QString::fromLocal8Bit(face);
    static const QString sans = "Liberation Sans", serif = "Liberation Serif", mono = "Liberation Mono";
    if (f.isEmpty() || f.contains("Sans Serif", Qt::CaseInsensitive) || f.startsWith("MS Shell Dlg") ||
        f == "Tahoma" || f == "Arial" || f == "System" || f == "Verdana" || f.startsWith("Segoe"))
        return {sans};
    if (f == "Times New Roman" || f == "MS Serif" || f == "Times") return {serif};
    if (f == "Courier New" || f == "Courier" || f == "Fixedsys" || f == "Terminal" || f == "Lucida Console")
        return {mono};
    // An unknown face is tried under its own name first. The comparisons with == are
    // case-sensitive, so "arial" also ends up here, with the sans face as its fallback.
    return {f, sans};
}

} // namespace

QFont MakeQFont(const LOGFONT& lf) {
    QFont font;
    font.setFamilies(FamiliesFor(lf.lfFaceName));
    font.setStyleHint(QFont::SansSerif);
    // A negative height is the character (em) height; a positive one the cell, ascent + descent:
    // the largest whole pixel size whose cell does not pass it. A cell between two sizes' cells is
    // met exactly by the font's cell font (MakeCellFont), which the device context's text uses.
    if (lf.lfHeight < 0) font.setPixelSize(-lf.lfHeight);
    if (lf.lfHeight > 0) {
        // Each probe changes the pixel size of the font itself, which is why the chosen size has
        // to be set again after the search.
        const auto cellOf = [&font](int size) {
            font.setPixelSize(size);
            const QFontMetrics fm(font);
            return fm.ascent() + fm.descent();
        };
        const int cell = cellOf(int(lf.lfHeight));
        // First guess by proportion: if height 16 gives a cell of 18, start at 16 * 16 / 18 = 14.
        // The loops below then step down while the cell is too tall and up while the next size
        // still fits.
        int size = cell > 0 ? std::max(1, int(lf.lfHeight * lf.lfHeight / cell)) : int(lf.lfHeight);
        while (size > 1 && cellOf(size) > lf.lfHeight)
            --size;
        // The limit of four times the height ends the search even for a font whose cell does not
        // grow with its size.
        while (size < 4 * lf.lfHeight && cellOf(size + 1) <= lf.lfHeight)
            ++size;
        font.setPixelSize(size);
    }
    // The Windows weights (FW_THIN 100 .. FW_HEAVY 900) are Qt's; 0 is the normal weight.
    font.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

// MakeQFont serves here for the face; the size is then set in points, with 8 standing in for zero
// or a negative value.
QFont DialogFont(const std::string& face, int points) {
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    QFont font = MakeQFont(lf);
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    m_style = style;
    // Widths of zero or less become one pixel, so the drawing code can count on at least 1.
    m_width = width < 1 ? 1 : width;
    m_colour = colour;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    m_colour = colour;
    m_null = false;
    m_created = true;
    return TRUE;
}

CFont::CFont() = default;
CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return FALSE;
    m_lf = *lf;
    m_font = std::make_unique<QFont>(MakeQFont(*lf));
    // Only a positive height asks for a cell, so only then is there a cell font. Otherwise null
    // sends TextOut and GetTextExtent down the plain QFont path.
    m_cellFont = lf->lfHeight > 0 ? MakeCellFont(*m_font, int(lf->lfHeight)) : nullptr;
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* face) {
    m_lf = LOGFONT{};
    std::strncpy(m_lf.lfFaceName, face ? face : "", sizeof m_lf.lfFaceName - 1);
    m_font = std::make_unique<QFont>(MakeQFont(m_lf));
    m_cellFont.reset();
    // The size comes in tenths of a point: 85 gives 8.5. It is set after MakeQFont, which picks no
    // size while lfHeight is 0.
    m_font->setPointSizeF(pointSizeTenths / 10.0);
    m_lf.lfHeight = -QFontMetrics(*m_font).height();
    return TRUE;
}

void CFont::DeleteObject() {
    m_font.reset();
    m_cellFont.reset();
}

BOOL CFont::GetLogFont(LOGFONT* lf) const {
    // m_font marks whether the font exists; after DeleteObject this fails although m_lf still
    // holds the old values.
    if (!m_font || !lf) return FALSE;
    *lf = m_lf;
    return TRUE;
}

const QFont& CFont::GetQFont() const {
    static const QFont fallback;
    return m_font ? *m_font : fallback;
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
    return CreateBitmap(width, height);
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    // A refused size leaves the previous image in place.
    if (width <= 0 || height <= 0) return FALSE;
    m_image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything reads it.
    m_image->fill(Qt::black);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    return LoadFromFile(BitmapResourcePath(resourceId));
}

BOOL CBitmap::LoadFromFile(const std::string& path) {
    QImage image(QString::fromLocal8Bit(path.c_str()));
    if (image.isNull()) return FALSE;
    // RGB32 has no alpha, so loaded pictures are opaque like those from CreateBitmap. An
    // unreadable file returns earlier and keeps the old image.
    m_image = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
    return TRUE;
}

void CBitmap::DeleteObject() {
    m_image.reset();
}

SIZE CBitmap::GetSize() const {
    return m_image ? SIZE{m_image->width(), m_image->height()} : SIZE{};
}

// Creates an empty image on demand so that there is something to refer to; IsNull still reports
// true for it.
QImage& CBitmap::Image() {
    if (!m_image) m_image = std::make_shared<QImage>();
    return *m_image;
}

const QImage& CBitmap::Image() const {
    static const QImage empty;
    return m_image ? *m_image : empty;
}

bool CBitmap::IsNull() const {
    return !m_image || m_image->isNull();
}

CDC::CDC() = default;
CDC::CDC(QPainter* painter) {
    Begin(painter);
}
CDC::~CDC() {
    End();
}

// The painter is borrowed: the caller keeps it alive until End. Antialiasing is turned off so that
// shapes get hard pixel edges, and a font selected before there was a painter is applied now.
void CDC::Begin(QPainter* painter) {
    m_painter = painter;
    if (m_painter) m_painter->setRenderHint(QPainter::Antialiasing, false);
    ApplyFont();
}

void CDC::End() {
    // Order matters: a QPainter must not outlive the image it paints on, so it is ended and
    // destroyed before m_target lets go of the image. A borrowed painter is only forgotten, not
    // ended.
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
    m_ownPainter.reset();
    m_painter = nullptr;
    m_target.reset();
}

void CDC::ApplyFont() {
    if (m_painter && m_font) m_painter->setFont(m_font->GetQFont());
}

const QRawFont* CDC::CellFont() const {
    return m_font ? m_font->GetCellFont() : nullptr;
}

// Only marks the context as a memory one, which allows a bitmap to be selected. It has no painter
// until that happens.
BOOL CDC::CreateCompatibleDC(CDC*) {
    End();
    m_memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    End();
    m_bitmap = nullptr;
    m_memory = false;
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen) {
    // With nothing selected the default pen is returned instead of null, so callers can save the
    // result and select it back later. Brushes work the same way.
    CPen* old = m_pen ? m_pen : &m_defaultPen;
    m_pen = pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* old = m_brush ? m_brush : &m_defaultBrush;
    m_brush = brush;
    return old;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* old = m_font;
    m_font = font;
    ApplyFont();
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // A bitmap can only be selected into a memory context.
    if (!m_memory) return nullptr;
    CBitmap* old = m_bitmap;
    // The old painter must be finished before a new one starts. Pen, brush, font, colours and
    // position are not touched by End, so they carry over to the next bitmap.
    End();
    m_bitmap = bitmap;
    if (bitmap && !bitmap->IsNull()) {
        // Shares ownership of the pixels, so they survive even if the CBitmap is deleted or given
        // a new image while selected.
        m_target = bitmap->m_image;
        m_ownPainter = std::make_unique<QPainter>(m_target.get());
        Begin(m_ownPainter.get());
    }
    return old;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    return std::exchange(m_textColour, colour);
}
COLORREF CDC::SetBkColor(COLORREF colour) {
    return std::exchange(m_bkColour, colour);
}
int CDC::SetBkMode(int mode) {
    return std::exchange(m_bkMode, mode);
}

void CDC::MoveTo(int x, int y) {
    m_pos = {x, y};
}

void CDC::LineTo(int x, int y) {
    const CPen& pen = m_pen ? *m_pen : m_defaultPen;
    const POINT from = m_pos;
    // Moved before the early return, so a chain of lines keeps its place even with a null pen or
    // no painter.
    m_pos = {x, y};
    if (!m_painter || pen.m_style == PS_NULL) return;
    const QColor c = ToQColor(pen.m_colour);
    const int w = pen.m_width;
    // The end point is left out, as in GDI. From 10 to 4 the rectangle starts at 5 and is 6 wide,
    // covering 5 to 10 and not 4. A pen of width 3 covers y - 1 to y + 1.
    if (from.y == y && from.x != x) { // horizontal: [from.x, x)
        m_painter->fillRect(
            QRect(from.x <= x ? from.x : x + 1, y - (w - 1) / 2, std::abs(int(x - from.x)), w), c);
        return;
    }
    if (from.x == x && from.y != y) { // vertical: [from.y, y)
        m_painter->fillRect(
            QRect(x - (w - 1) / 2, from.y <= y ? from.y : y + 1, w, std::abs(int(y - from.y))), c);
        return;
    }
    if (from.x == x && from.y == y) return;
    // A slanted line without its end point.
    const int dx = x - from.x, dy = y - from.y;
    // The longer axis gives the number of pixel steps, and the line stops one step short: from (0,
    // 0) to (4, 2) there are 4 steps and it ends at (3, 1.5). Steps cannot be 0, since equal
    // points returned above.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const QPointF end(from.x + dx * (steps - 1) / double(steps), from.y + dy * (steps - 1) / double(steps));
    m_painter->setPen(QPen(c, w));
    m_painter->drawLine(QPointF(from.x, from.y), end);
}

void CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!m_painter || right <= left || bottom <= top) return;
    const CBrush& brush = m_brush ? *m_brush : m_defaultBrush;
    const CPen& pen = m_pen ? *m_pen : m_defaultPen;
    if (!brush.m_null)
        m_painter->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush.m_colour));
    if (pen.m_style == PS_NULL) return;
    const QColor c = ToQColor(pen.m_colour);
    // The frame lies inside the rectangle, whose right and bottom are exclusive. The width is
    // capped by the smaller side: a pen of 5 on a 10 by 3 rectangle becomes 3, so the bands do not
    // spill out.
    const int w = std::min({pen.m_width, right - left, bottom - top});
    m_painter->fillRect(QRect(left, top, right - left, w), c);
    m_painter->fillRect(QRect(left, bottom - w, right - left, w), c);
    m_painter->fillRect(QRect(left, top, w, bottom - top), c);
    m_painter->fillRect(QRect(right - w, top, w, bottom - top), c);
}

void CDC::FillRect(const RECT& r, CBrush* brush) {
    if (m_painter && brush && !brush->m_null)
        m_painter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(brush->m_colour));
}

void CDC::FillSolidRect(const RECT& r, COLORREF colour) {
    FillSolidRect(r.left, r.top, r.Width(), r.Height(), colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    if (!m_painter) return;
    // A negative size extends to the left or up from the given point: x 20 with cx -1 fills column
    // 19. The origin has to move before the sign is flipped.
    if (cx < 0) x += cx, cx = -cx;
    if (cy < 0) y += cy, cy = -cy;
    m_painter->fillRect(QRect(x, y, cx, cy), ToQColor(colour));
}

void CDC::FrameRect(const RECT& r, CBrush* brush) {
    if (!brush) return;
    FillSolidRect(r.left, r.top, r.Width(), 1, brush->m_colour);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, brush->m_colour);
    FillSolidRect(r.left, r.top, 1, r.Height(), brush->m_colour);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), brush->m_colour);
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    const int x = r.left, y = r.top, cx = r.Width(), cy = r.Height();
    // One pixel short on purpose: the top right and bottom left corners belong to the bottomRight
    // colour. With x 0 and cx 10 the top edge covers 0 to 8, and the negative width below puts the
    // right edge in column 9.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(const RECT& r) {
    if (!m_painter || r.Width() <= 0 || r.Height() <= 0) return;
    m_painter->save();
    // XOR with white inverts the pixels, so drawing the same rectangle a second time removes it.
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    for (int x = r.left; x < r.right; x += 2) {
        m_painter->fillRect(QRect(x, r.top, 1, 1), white);
        m_painter->fillRect(QRect(x, r.bottom - 1, 1, 1), white);
    }
    // Starts two below the top and stops before the bottom row, because a corner pixel inverted
    // twice would vanish. Two pixels down also continues the dotted pattern of the top row.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        m_painter->fillRect(QRect(r.left, y, 1, 1), white);
        m_painter->fillRect(QRect(r.right - 1, y, 1, 1), white);
    }
    m_painter->restore();
}

void CDC::Ellipse(int left, int top, int right, int bottom) {
    if (!m_painter) return;
    const CBrush& brush = m_brush ? *m_brush : m_defaultBrush;
    const CPen& pen = m_pen ? *m_pen : m_defaultPen;
    m_painter->save();
    m_painter->setPen(pen.m_style == PS_NULL ? QPen(Qt::NoPen) : QPen(ToQColor(pen.m_colour), pen.m_width));
    m_painter->setBrush(brush.m_null ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.m_colour)));
    // Qt's outline reaches one pixel beyond the rectangle on the right and bottom. Taking 1 off
    // keeps a one-pixel pen inside the exclusive bounds: a box 10 wide passes 9.
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    m_painter->restore();
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
    if (!m_painter) return FALSE;
    const QString s = QString::fromLocal8Bit(text.c_str());
    // The cell font is used only if it covers the whole string; otherwise all of it goes through
    // the QFont, so one string does not mix the two.
    if (const QRawFont* raw = CellFont(); raw && CellFontCovers(*raw, s)) {
        const SIZE size = CellFontExtent(*raw, s);
        if (m_bkMode == OPAQUE) m_painter->fillRect(QRect(x, y, size.cx, size.cy), ToQColor(m_bkColour));
        m_painter->setPen(ToQColor(m_textColour));
        CellFontDraw(*m_painter, *raw, x, y + CellFontAscent(*raw), s);
        return TRUE;
    }
    const QFontMetrics fm(m_painter->font());
    const QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    if (m_bkMode == OPAQUE) m_painter->fillRect(box, ToQColor(m_bkColour));
    m_painter->setPen(ToQColor(m_textColour));
    // Callers give the top of the text but Qt draws from the baseline: y 20 with an ascent of 12
    // draws at 32.
    m_painter->drawText(QPoint(x, y + fm.ascent()), s);
    return TRUE;
}

int CDC::DrawText(const std::string& text, RECT* r, UINT format) {
    if (!r) return 0;
    QString s = QString::fromLocal8Bit(text.c_str());
    // The painter's font comes first, as it may be the widget's own font set by CPaintDC. Without
    // a painter the selected font still allows measuring.
    const QFont font = m_painter ? m_painter->font() : (m_font ? m_font->GetQFont() : QFont());
    const QFontMetrics fm(font);
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical centring and bottom alignment count only together with DT_SINGLELINE; other text
    // starts at the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    // An ampersand marks the mnemonic, so "&File" shows as File with the F underlined, unless
    // DT_NOPREFIX is given.
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    const QRect box(r->left, r->top, r->Width(), r->Height());
    const QRect used = fm.boundingRect(box, flags, s);
    // Measuring keeps the top left corner, moves right and bottom to fit the text and draws
    // nothing, so it comes before the painter check.
    if (format & DT_CALCRECT) {
        r->right = r->left + used.width();
        r->bottom = r->top + used.height();
        return used.height();
    }
    if (!m_painter) return 0;
    if (m_bkMode == OPAQUE) m_painter->fillRect(used, ToQColor(m_bkColour));
    m_painter->setPen(ToQColor(m_textColour));
    m_painter->drawText(box, flags, s);
    return used.height();
}

SIZE CDC::GetTextExtent(const std::string& text) const {
    // Makes the same choice between cell font and QFont as TextOut, so the measured size matches
    // what gets drawn.
    if (const QRawFont* raw = CellFont(); raw && CellFontCovers(*raw, QString::fromLocal8Bit(text.c_str())))
        return CellFontExtent(*raw, QString::fromLocal8Bit(text.c_str()));
    const QFont font = m_painter ? m_painter->font() : (m_font ? m_font->GetQFont() : QFont());
    const QFontMetrics fm(font);
    return {fm.horizontalAdvance(QString::fromLocal8Bit(text.c_str())), fm.height()};
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    if (m_painter) m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(colour));
    return colour;
}

COLORREF CDC::GetPixel(int x, int y) const {
    // Reads the selected bitmap's pixels directly. A window context has no such image and gives
    // CLR_INVALID, as does a point outside the bitmap.
    if (!m_memory || !m_target) return CLR_INVALID;
    const QImage& img = *m_target;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return CLR_INVALID;
    return FromQColor(img.pixel(x, y));
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return StretchBlt(x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD rop) {
    // The source must be a memory context with a bitmap selected; m_target is set in no other
    // case.
    if (!m_painter || !src || !src->m_target) return FALSE;
    m_painter->save();
    // AND with a mask keeps the destination where the mask is white and clears it where it is
    // black; OR can then add a picture into the cleared part. Other codes draw normally, which
    // overwrites, since created and loaded bitmaps are opaque.
    switch (rop) {
    case SRCAND:
        m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case SRCPAINT:
        m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case SRCINVERT:
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    m_painter->drawImage(QRect(x, y, width, height), src->m_bitmap->Image(),
                         QRect(srcX, srcY, srcWidth, srcHeight));
    m_painter->restore();
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
    // Without a window or client widget there is no painter, and the drawing calls have no effect.
    // Qt lets a widget be painted only during its paint event, so this object belongs inside one.
    if (QWidget* w = wnd ? wnd->GetClientWidget() : nullptr) {
        m_ownPainter = std::make_unique<QPainter>(w);
        // Text uses the widget's font until a CFont is selected.
        m_ownPainter->setFont(w->font());
        Begin(m_ownPainter.get());
    }
}

CPaintDC::~CPaintDC() {
    // Ends painting on the widget; the base destructor calls End again and finds nothing left to
    // release.
    End();
}
