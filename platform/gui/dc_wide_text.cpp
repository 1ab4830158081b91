// Wide text and pattern fills of the device context.
#include <QFontMetrics>
#include <QPainter>

#include "fonts.h"
#include "platform/dc.h"

namespace {

// The length is passed along, so the text is not searched for a terminator.
QString Q16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

BOOL CDC::TextOut(int x, int y, const std::u16string& text) {
    if (!m_painter) return FALSE;
    const QString s = Q16(text);
    // The cell font is used only when it covers the whole string; otherwise all of it is drawn
    // with the painter's font. The measuring methods below make the same choice, so a measured
    // string takes the room it is drawn in.
    if (const QRawFont* raw = CellFont(); raw && CellFontCovers(*raw, s)) {
        const SIZE size = CellFontExtent(*raw, s);
        if (m_bkMode == OPAQUE) m_painter->fillRect(QRect(x, y, size.cx, size.cy), ToQColor(m_bkColour));
        m_painter->setPen(ToQColor(m_textColour));
        CellFontDraw(*m_painter, *raw, x, y + CellFontAscent(*raw), s);
        return TRUE;
    }
    const QFontMetrics fm(m_painter->font());
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(m_bkColour));
    m_painter->setPen(ToQColor(m_textColour));
    // Callers give the top of the text, but drawText wants the baseline, so the ascent is added: y
    // 10 with an ascent of 12 draws at 22.
    m_painter->drawText(QPoint(x, y + fm.ascent()), s);
    return TRUE;
}

SIZE CDC::GetTextExtent(const std::u16string& text) const {
    if (const QRawFont* raw = CellFont(); raw && CellFontCovers(*raw, Q16(text)))
        return CellFontExtent(*raw, Q16(text));
    // Measuring works without a painter, unlike drawing: the selected font is used then, or Qt's
    // default font when none is selected.
    const QFont font = m_painter ? m_painter->font() : (m_font ? m_font->GetQFont() : QFont());
    const QFontMetrics fm(font);
    return {fm.horizontalAdvance(Q16(text)), fm.height()};
}

// The outputs fit, dx and size may each be null. dx is filled for the whole string, not just the
// part that fits: prefix widths 7, 14 and 21 with a maxExtent of 15 give a fit of 2 and three dx
// entries.
BOOL CDC::GetTextExtentExPoint(const std::u16string& text, int maxExtent, int* fit, int* dx,
                               SIZE* size) const {
    const QString s = Q16(text);
    if (const QRawFont* raw = CellFont(); raw && CellFontCovers(*raw, s)) {
        std::vector<int> prefixes;
        const SIZE whole = CellFontExtent(*raw, s, &prefixes);
        int fitting = 0;
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            if (dx) dx[i] = prefixes[i];
            if (prefixes[i] <= maxExtent) fitting = int(i + 1);
        }
        if (fit) *fit = fitting;
        if (size) *size = whole;
        return TRUE;
    }
    const QFont font = m_painter ? m_painter->font() : (m_font ? m_font->GetQFont() : QFont());
    const QFontMetrics fm(font);
    int fitting = 0;
    for (int i = 0; i < s.size(); ++i) {
        // Every prefix is measured from the start instead of adding up single widths, so kerning
        // between characters is counted.
        const int extent = fm.horizontalAdvance(s.left(i + 1));
        if (dx) dx[i] = extent;
        if (extent <= maxExtent) fitting = i + 1;
    }
    if (fit) *fit = fitting;
    if (size) *size = {fm.horizontalAdvance(s), fm.height()};
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (!m_painter) return FALSE;
    QRect r(x, y, width, height);
    // A negative width or height reaches left or up from x, y and is turned into a positive one
    // here.
    r = r.normalized();
    const QColor brush = m_brush && !m_brush->m_null ? ToQColor(m_brush->m_colour) : QColor(Qt::white);
    switch (rop) {
    case PATCOPY:
        m_painter->fillRect(r, brush);
        return TRUE;
    case PATINVERT: {
        // The mode is put back afterwards, or later drawing would be XORed too. A second identical
        // fill restores the pixels: F0 XOR FF is 0F, and 0F XOR FF is F0 again.
        const auto mode = m_painter->compositionMode();
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_painter->fillRect(r, brush);
        m_painter->setCompositionMode(mode);
        return TRUE;
    }
    case BLACKNESS:
        m_painter->fillRect(r, Qt::black);
        return TRUE;
    case WHITENESS:
        m_painter->fillRect(r, Qt::white);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL TextOutW(CDC* dc, int x, int y, const char16_t* text, int count) {
    // A negative count gives an empty string, not the whole text: -1 does not mean "up to the
    // terminator".
    return dc && text ? dc->TextOut(x, y, std::u16string(text, size_t(std::max(0, count)))) : FALSE;
}

BOOL GetTextExtentPoint32W(CDC* dc, const char16_t* text, int count, SIZE* size) {
    if (!dc || !text || !size) return FALSE;
    *size = dc->GetTextExtent(std::u16string(text, size_t(std::max(0, count))));
    return TRUE;
}

BOOL GetTextExtentExPointW(CDC* dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size) {
    if (!dc || !text) return FALSE;
    return dc->GetTextExtentExPoint(std::u16string(text, size_t(std::max(0, count))), maxExtent, fit, dx,
                                    size);
}
