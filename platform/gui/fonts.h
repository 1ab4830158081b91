// Windows font descriptions onto Qt fonts.
#pragma once

#include <QFont>
#include <QRawFont>

#include <memory>
#include <vector>

#include "platform/win_gui_types.h"

QFont MakeQFont(const LOGFONT& lf);
// A template's font: face and size in points.
QFont DialogFont(const std::string& face, int points);

// The face of `font` at the fractional pixel size whose cell (ascent + descent, each rounded) is
// `cell`, when no whole pixel size gives it; null when `font` already has that cell.
std::unique_ptr<QRawFont> MakeCellFont(const QFont& font, int cell);
// Text in a cell font: false when a character has no glyph in the face (callers then use the
// whole-size font, which falls back to other faces).
bool CellFontCovers(const QRawFont& raw, const QString& text);
// The advance of the text (and after each character, when `prefixes` is given) and the cell height.
SIZE CellFontExtent(const QRawFont& raw, const QString& text, std::vector<int>* prefixes = nullptr);
int CellFontAscent(const QRawFont& raw);
void CellFontDraw(QPainter& painter, const QRawFont& raw, int x, int baseline, const QString& text);
