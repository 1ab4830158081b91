// The meter window's own commands: the meter box size, the label, the scales and the audio alarm.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "meter_group.h"
#include "moduledb/tables/name_tables.h"
#include "osd/label_dialog.h"
#include "platform/user_dialogs.h"

using meter_math::Field;

// The clamp to 0..12 keeps the table read in range and lets the index fit the low six bits of
// BMP_BK_Size, whose top two bits are kept.
void W_AnalogMeterWnd::SetMeterSize(int index) {
    const tsize out = OutputSize();
    index = std::clamp(index, 0, 12);
    const int a = LabelHeight2(), n = MeterCount();
    teq::tmeter& m0 = Meter(0);
    m0.H = G_TEQMeterHeights[index] - 16;
    // Moves the meters up when label height plus 20 does not fit below them, but not above 0:
    // output height 480, H 200 and label height 20 turn a Y of 300 into 240.
    if (m0.Y + m0.H + a + 20 > out.height) m0.Y = Field(out.height - m0.H - a - 20);
    // The test looks at the preceding meter, so the first kMeterAnalog one still takes the values
    // and those after it keep theirs.
    for (int i = 1; i < n && (Meter(i - 1).control & 7) != kMeterAnalog; ++i) {
        Meter(i).Y = int(m0.Y);
        Meter(i).H = int(m0.H);
    }
    teq::tlabel& lab = Label();
    lab.BMP_BK_Size = static_cast<BYTE>((lab.BMP_BK_Size & 0xC0) | index);
    lab.Y = m0.Y + m0.H + 7;
    RescaleMeterInfo(out.width, out.height, TRUE);
}

void W_AnalogMeterWnd::OnSetLabel() {
    D_Label dialog(this, m_LabelInfo.data(), 0);
    if (dialog.DoModal() != IDOK) return;
    const tsize out = OutputSize();
    const int oh = out.height;
    if (NewLayout()) {
        RescaleMeterInfo(out.width, oh, TRUE);
        MoveToMeterInfo();
        return;
    }
    teq::tmeter& m0 = Meter(0);
    teq::tlabel& lab = Label();
    lab.X = int(m0.X);
    const int l = LabelHeight(), n = MeterCount();
    if (oh < m0.Y + l + m0.H + 5) {
        // The overshoot past the output: with oh 480, Y 300, H 160 and l 30 it is 15, so meters
        // and label move up 15.
        const int w = m0.H + m0.Y + l + 5 - oh;
        if (m0.Y - w >= 0) {
            // Taken before the loop because m0 refers to Meter(0), which the first pass changes.
            const int y = m0.Y - w;
            for (int i = 0; i < n; ++i)
                Meter(i).Y = y;
            lab.Y = Field(lab.Y - w);
        } else {
            // Too little room above to move up: the meters start at 0 and shrink to leave the
            // label its height plus 5.
            for (int i = 0; i < n; ++i) {
                Meter(i).Y = 0;
                Meter(i).H = Field(oh - l - 5);
            }
            lab.Y = Field(oh - l - 5);
        }
        RescaleMeterInfo(out.width, oh, TRUE);
        return;
    }
    lab.Y = m0.Y + m0.H + 5;
    SendLabel();
    MoveToMeterInfo();
}

void W_AnalogMeterWnd::OnEnableLabel() {
    Label().control ^= 0x80;
    const tsize out = OutputSize();
    RescaleMeterInfo(out.width, out.height, TRUE);
}

// A scale is refused when the window, 16 pixels wider, would end past its output; clearing always goes.
void W_AnalogMeterWnd::ToggleScale(BYTE bit) {
    teq::tlabel& lab = Label();
    const tsize out = OutputSize();
    if (!(lab.control & bit) && lab.X + lab.W + 16 > out.width) {
        MessageBox(&m_Wnd, "TEQ window surpasses the monitor boundary!! ", "Error", MB_OK | MB_ICONSTOP);
        return;
    }
    lab.control ^= bit;
    RescaleMeterInfo(out.width, out.height, TRUE);
}

void W_AnalogMeterWnd::OnEnableAlarm() {
    // Meter 0 decides for the whole window, so mixed meters end up alike.
    const bool on = (Meter(0).control & 0x40) == 0;
    for (int i = 0; i < MeterCount(); ++i) {
        teq::tmeter& m = Meter(i);
        m.control = static_cast<BYTE>(on ? m.control | 0x40 : m.control & ~0x40);
    }
    SendMeters();
}
