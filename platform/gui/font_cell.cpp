// Fonts at fractional pixel sizes: Qt sizes a QFont in whole pixels, so a cell height between two
// sizes' cells is met by the face's raw font at the size in between.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

#include <cmath>

#include "fonts.h"

namespace {

int CellOf(const QRawFont& raw) {
    return int(std::lround(raw.ascent()) + std::lround(raw.descent()));
}

} // namespace

std::unique_ptr<QRawFont> MakeCellFont(const QFont& font, int cell) {
    const QFontMetrics fm(font);
    if (cell <= 0 || fm.ascent() + fm.descent() == cell) return nullptr;
    auto raw = std::make_unique<QRawFont>(QRawFont::fromFont(font));
    if (!raw->isValid() || raw->ascent() + raw->descent() <= 0) return nullptr;
    // The cell grows with the size: the largest size whose cell does not pass `cell`.
    double low = 0.5 * cell * raw->pixelSize() / (raw->ascent() + raw->descent()), high = 2 * low;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        raw->setPixelSize(mid);
        (CellOf(*raw) <= cell ? low : high) = mid;
    }
    raw->setPixelSize(low);
    return raw;
}

bool CellFontCovers(const QRawFont& raw, const QString& text) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != text.size()) return false; // one glyph a unit: no surrogate pairs
    for (const quint32 glyph : glyphs)
        if (glyph == 0) return false;
    return true;
}

SIZE CellFontExtent(const QRawFont& raw, const QString& text, std::vector<int>* prefixes) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    double x = 0;
    if (prefixes) prefixes->clear();
    for (const QPointF& a : advances) {
        x += a.x();
        if (prefixes) prefixes->push_back(int(std::lround(x)));
    }
    return {int(std::lround(x)), CellOf(raw)};
}

int CellFontAscent(const QRawFont& raw) {
    return int(std::lround(raw.ascent()));
}

void CellFontDraw(QPainter& painter, const QRawFont& raw, int x, int baseline, const QString& text) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    QPointF at(0, 0);
    for (const QPointF& a : advances) {
        positions.push_back(at);
        at += a;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(x, baseline), run);
}
