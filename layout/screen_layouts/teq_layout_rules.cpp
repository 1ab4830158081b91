// The tables and rules of the TEQ meter layouts.
#include "teq_layout_rules.h"

#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "moduledb/tables/name_tables.h"

namespace teq_layout {

namespace {

constexpr int kPairSpacing[5] = {160, 192, 256, 320, 384};
constexpr DWORD kNewLabelDate = 0x20070723;

} // namespace

int MeterHeight(int code) {
    // A label code has four bits and can reach 15, past the table; 13 to 15 take the last height.
    return G_TEQMeterHeights[std::clamp(code, 0, 12)];
}

int PairSpacing(int code) {
    return kPairSpacing[std::clamp(code, 0, 4)];
}

int LabelHeight(DWORD labelDate, int fontSize) {
    const int k = std::clamp(fontSize, 0, 4);
    // The boundary day already uses the new table.
    return labelDate >= kNewLabelDate ? G_LabelFontHeight[k] : G_LabelHeightTableOld[k];
}

int LabelCode(const W_AnalogMeterWnd& w) {
    return w.Label().BMP_BK_Size & 0x0F;
}

void SetLabelCode(W_AnalogMeterWnd& w, int code) {
    BYTE& b = w.Label().BMP_BK_Size;
    // The upper half of the byte is kept: 0x53 with code 9 becomes 0x59. Bits of the code above
    // the fourth are dropped.
    b = static_cast<BYTE>((b & 0xF0) | (code & 0x0F));
}

int FirstMeterKind(const W_AnalogMeterWnd& w) {
    return w.Meter(0).control & 7;
}

void ShiftMeters(W_AnalogMeterWnd& w, int dx) {
    // A negative dx moves the meters left.
    for (int k = 0; k < w.MeterCount(); ++k)
        w.Meter(k).X = w.Meter(k).X + dx;
}

} // namespace teq_layout
