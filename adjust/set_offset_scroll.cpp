// The Set offset dialog's scroll bars and radios: limits with their messages, and each distinct value
// written to the module at once.
#include <algorithm>
#include <cstdio>

#include "adjust/set_offset.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

// Turns the dialog's scroll and radio notifications into timing, size and gain values for the
// module. Outside mode 0, a bar's notification becomes a position inside its range, a timing row
// is then limited against the other values in m_Value, and a changed value goes through Commit,
// which stores it, puts it in the signal block and writes the block. The bars, boxes and fields of
// the rows share one index, so kBar, kBox and this table must keep the same order. A value that
// comes out unchanged stops before the write.
constexpr SignalField kRowField[D_SetOffset::kRows] = {kHStart, kVStart, kWidth, kHeight, kHTotal};

// Text longer than 79 characters is cut by snprintf, never written past the buffer.
std::string Text(const char* format, int value) {
    char out[80];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

// A total below the start leaves no room: the size stays at its bar's lowest value, never below.
int AtLeastTheBarsLowest(CScrollBar* bar, int v) {
    int lower = 0, upper = 0;
    bar->GetScrollRange(&lower, &upper);
    return std::max(v, lower);
}

} // namespace

// A box shown in the middle of a thumb drag would let the drag's next moves re-enter this handler:
// the drag ends first.
void D_SetOffset::Error(CScrollBar* bar, const std::string& text) {
    bar->EndTrack();
    MessageBox(this, text, "Error", MB_ICONHAND);
}

// Returns the value the row may take, with the other four values read from m_Value as last
// committed. A message appears only where a limit is broken, and the caller shows and stores the
// result.
int D_SetOffset::LimitRow(int row, int v) {
    CScrollBar* bar = Control<CScrollBar>(int(kBar[row]));
    const int hStart = m_Value[kHStart], vStart = m_Value[kVStart], width = m_Value[kWidth];
    const int height = m_Value[kHeight], hTotal = m_Value[kHTotal];
    switch (row) {
    case kRowHStart:
        // With a width of 720, a start of 10 gives 730, so the start falls back to 724 - 720 = 4.
        if (G_ProductMode == 3 && IsCvbs() && v + width > 724) {
            Error(bar, "H_Start+Width > 724");
            v = 724 - width;
        } else if (v + width > hTotal) {
            Error(bar, "H_Start+Width > H_Total");
            v = hTotal - width;
        }
        // A width larger than the total makes the difference negative; the start then stops at 0.
        return std::max(v, 0);
    case kRowVStart:
        if (v + height > m_VTotal) {
            Error(bar, Text("V_Start+Height > V_Total( %d )", m_VTotal));
            v = m_VTotal - height;
        }
        return std::max(v, 0);
    case kRowWidth: {
        // The box shows the requested width before any message opens; the caller overwrites it
        // with the limited one.
        SetDlgItemInt(int(kBox[kRowWidth]), v);
        // For a total of 2600 the limit is 2500. A request of 2550 with a start of 50 becomes
        // 2500; with a start of 150 the total is the tighter bound, so it becomes 2600 - 150 =
        // 2450.
        const int limit = hTotal * 25 / 26;
        if (v > limit) {
            if (hStart + limit > hTotal) {
                Error(bar, "H_Start+Width > H_Total");
                v = hTotal - hStart;
            } else {
                Error(bar, Text("Width > %d(limit : H_Total*25/26)", limit));
                v = limit;
            }
        }
        if (hStart + v > hTotal) {
            Error(bar, "H_Start+Width > H_Total");
            v = hTotal - hStart;
        } else if (v > 4095) {
            Error(bar, "H_Start+Width > 4095(limit)");
            v = 4095 - hStart;
        }
        return AtLeastTheBarsLowest(bar, v);
    }
    case kRowHeight:
        if (vStart + v > m_VTotal) {
            Error(bar, Text("V_Start+Height > V_Total( %d )", m_VTotal));
            v = m_VTotal - vStart;
        } else if (v > 4095) {
            Error(bar, "V_Start+Height > 4095(limit)");
            v = 4095 - vStart;
        }
        return AtLeastTheBarsLowest(bar, v);
    default: {
        TraceDataEx(0, Text("hscrol %d ", v).c_str(), 0, nullptr, 0);
        // The counterpart of the width row's 25/26 rule: a width of 2500 needs a total of at least
        // 2600.
        const int least = width * 26 / 25;
        if (v < least) {
            Error(bar, Text("Width > %d(limit : Width*26/25)", least));
            v = least;
        }
        if (v < hStart + width) {
            Error(bar, "H_Start+Width > H_Total");
            v = hStart + width;
        } else {
            // The cap at 4095 is applied without a message.
            v = std::min(v, 4095);
        }
        return v;
    }
    }
}

// The value must be in the block before WriteSignalBlock sends it. Other fields already set in the
// block go out with the same write, which the joint gain change relies on.
void D_SetOffset::Commit(int field, int value) {
    m_Value[field] = value;
    SetSignalValue(Block(), SignalField(field), value);
    WriteSignalBlock();
    if (G_ProductMode != 3) EnableDlgItem(IDC_LOAD, TRUE);
    m_IsSaved = 0;
}

// Arrows move by `lineStep`, pages by 4, the thumb to its place (rounded down to even with
// `evenThumb`), within the bar's range; false for the other notifications.
bool D_SetOffset::NewPosition(UINT code, UINT pos, CScrollBar* bar, int lineStep, bool evenThumb, int* out) {
    // `out` is written only when the result is true. The clamp at the end lets a page step near
    // the end of the bar land on the end itself.
    int lo = 0, hi = 0;
    bar->GetScrollRange(&lo, &hi);
    int v = bar->GetScrollPos();
    switch (code) {
    case SB_LINELEFT:
        v -= lineStep;
        break;
    case SB_LINERIGHT:
        v += lineStep;
        break;
    case SB_PAGELEFT:
        v -= 4;
        break;
    case SB_PAGERIGHT:
        v += 4;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Clearing the lowest bit turns 7 into 6 and leaves 6 as it is.
        v = evenThumb ? int(pos) & ~1 : int(pos);
        break;
    default:
        return false;
    }
    *out = std::clamp(v, lo, hi);
    return true;
}

void D_SetOffset::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // A scroll message that comes from no control carries a null bar.
    if (!bar) return;
    if (m_Mode == 0) {
        ScrollOffset(code, pos, bar);
        return;
    }
    int v = 0;
    if (!NewPosition(code, pos, bar, 1, false, &v)) return;
    const int id = bar->GetDlgCtrlID();
    if (id == int(IDC_GAIN_BAR)) {
        // Channel 0 moves the three gains together: green and blue are placed in the block here,
        // then Commit adds red and sends all three in one write.
        if (m_GainChannel == 0) {
            if (v == m_Value[kGainRed]) return;
            m_Value[kGainGreen] = m_Value[kGainBlue] = v;
            SetSignalValue(Block(), kGainGreen, v);
            SetSignalValue(Block(), kGainBlue, v);
        } else if (v == GainOf(m_GainChannel)) {
            return;
        }
        bar->SetScrollPos(v);
        SetDlgItemInt(IDC_GAIN_BOX, v);
        Invalidate();
        // Channels count from 1 for the single gains, so channel 1 lands on kGainRed itself.
        Commit(m_GainChannel == 0 ? int(kGainRed) : int(kGainRed) + m_GainChannel - 1, v);
        Trace();
        return;
    }
    // The place of the bar in kBar is the row number for every other table; a bar that isn't
    // listed is ignored.
    const auto* row = std::find(std::begin(kBar), std::end(kBar), UINT(id));
    if (row == std::end(kBar)) return;
    const int r = int(row - std::begin(kBar));
    v = LimitRow(r, v);
    // The limit may have pulled the request back to the stored value, so the bar and the box are
    // set again although nothing is written. This also keeps the end of a drag from writing the
    // last tracked value twice.
    if (v == m_Value[kRowField[r]]) {
        bar->SetScrollPos(v);
        SetDlgItemInt(int(kBox[r]), v);
        return;
    }
    bar->SetScrollPos(v);
    SetDlgItemInt(int(kBox[r]), v);
    Invalidate();
    Commit(kRowField[r], v);
    if (r != kRowHTotal) Trace();
}

BOOL D_SetOffset::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED && m_Mode == 1) {
        if (id >= IDC_GAIN_RADIO && id < IDC_GAIN_RADIO + 4) {
            // Choosing a channel only shows its gain on the bar and in the box; the module is
            // written when the bar moves.
            m_GainChannel = int(id - IDC_GAIN_RADIO);
            CheckRadioButton(IDC_GAIN_RADIO, IDC_GAIN_RADIO + 3, int(id));
            const int v = m_GainChannel == 0 ? m_Value[kGainRed] : GainOf(m_GainChannel);
            Control<CScrollBar>(IDC_GAIN_BAR)->SetScrollPos(v);
            SetDlgItemInt(IDC_GAIN_BOX, v);
        } else if (id == IDC_RGB || id == IDC_YUV) {
            m_ColourSpace = id == IDC_YUV ? 1 : 0;
            // The colour space has a byte of its own in the block and is set directly, not through
            // Commit.
            Block().Bytes[kColourSpaceByte] = m_ColourSpace;
            m_IsSaved = 0;
            WriteSignalBlock();
        }
    }
    // The click still goes on to the base class, so ordinary handlers for the same control run
    // too.
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}
