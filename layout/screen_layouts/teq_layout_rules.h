// The tables and rules of the TEQ meter layouts: label heights by firmware, meter heights by their
// height code, the spacing of a meter pair.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/name_tables.h"

class W_AnalogMeterWnd;

namespace teq_layout {

constexpr DWORD kRuleDate = 0x20080101; // older rule before it, newer after it
constexpr int kMeterSpacing = G_TEQMeterPitch;
constexpr int kMeterMargin = G_TEQMeterTop;

// Meter height of a height code (bounded to 0..12).
int MeterHeight(int code);
// Spacing of a meter pair by the label's height code; codes above 4 take the last entry.
int PairSpacing(int code);
// Label height by FontSize (bounded to 0..4) from the table the label firmware date chooses.
int LabelHeight(DWORD labelDate, int fontSize);

// The label's height code, the low four bits of its box byte.
int LabelCode(const W_AnalogMeterWnd& w);
void SetLabelCode(W_AnalogMeterWnd& w, int code);
// The kind of the window's first meter.
int FirstMeterKind(const W_AnalogMeterWnd& w);
// Moves every meter of the window by dx lines to the right.
void ShiftMeters(W_AnalogMeterWnd& w, int dx);

} // namespace teq_layout
