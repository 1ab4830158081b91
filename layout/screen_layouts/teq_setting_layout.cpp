// "Setting Layout" (dialog 374): the meter windows of the current TEQ output in one row of the chosen
// quarter of the output height, by the older or the newer rule of the module's firmware.
#include "layout/teq_setting_layout.h"

#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "teq_layout_rules.h"

namespace {

constexpr UINT kTemplate = 374;
// The four button ids have to stay consecutive, because the row is the id minus the first one.
constexpr UINT kFirstRow = 1325, kLastRow = 1328;

using namespace teq_layout;

W_AnalogMeterWnd* MeterWnd(int link, int id, int s, int i) {
    // Checks the output and window number before they index the table; an empty slot or another
    // window class gives null as well.
    if (s < 0 || s >= kOutputs || i < 0 || i >= kTEQMaxWindows) return nullptr;
    return dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][s][i].get());
}

int WindowCountOf(int link, int id, int s) {
    const W_AnalogMeterWnd* first = MeterWnd(link, id, s, 0);
    return first ? std::clamp<int>(first->Header().WindowCount, 0, kTEQMaxWindows) : 0;
}

int NextLabelW(int link, int id, int s, int i, int count) {
    // Returns -1 both after the last window and when the next slot has no meter window, and
    // callers then leave x alone.
    const W_AnalogMeterWnd* next = i + 1 < count ? MeterWnd(link, id, s, i + 1) : nullptr;
    return next ? next->LabelW() : -1;
}

// Older rule: the windows of output s, each label under its meters; x restarts in the same row.
void OlderRow(int link, int id, int s, int row, DWORD labelDate) {
    const tsize out = G_Module[link][id].B_OutputSize[s];
    // The row is fixed for the whole loop. Row 2 at a height of 1080 starts at 540.
    const int rowH = out.height / 4, y = row * rowH;
    int x = 0;
    const int count = WindowCountOf(link, id, s);
    for (int i = 0; i < count; ++i) {
        W_AnalogMeterWnd* w = MeterWnd(link, id, s, i);
        if (!w) continue;
        const int fontH = LabelHeight(labelDate, w->FontSize());
        w->Label().X = x;
        // The label starts where the meters end. With y 270, a row of 270 and a font height of 30,
        // both the label and the meter bottom are at 505.
        w->Label().Y = y + rowH - fontH - 5;
        // Shifting by the offset of the first meter keeps the distances inside the window.
        ShiftMeters(*w, x - w->MeterX(0));
        for (int k = 0; k < w->MeterCount(); ++k) {
            w->Meter(k).Y = y;
            w->Meter(k).H = rowH - fontH - 5;
        }
        x += w->LabelW() + 8;
        const int nextW = NextLabelW(link, id, s, i, count);
        // Looks ahead with >=, so a next window that would just touch the right edge also
        // restarts. At a width of 1024, x 904 and a next label of 120 give 1024, and x becomes 0.
        if (nextW >= 0 && x + nextW >= out.width) x = 0;
        w->RescaleMeterInfo(out.width, out.height, TRUE);
    }
}

// Newer rule: the windows of output sid, meters above their label; a kind-3 pair side by side.
void NewerRow(int link, int id, int sid, int rowH, int y, DWORD labelDate) {
    const tsize out = G_Module[link][id].B_OutputSize[sid];
    const int W = out.width, H = out.height;
    int x = 0;
    const int count = WindowCountOf(link, id, sid);
    for (int i = 0; i < count; ++i) {
        W_AnalogMeterWnd* w = MeterWnd(link, id, sid, i);
        if (!w) continue;
        const int fontH = LabelHeight(labelDate, w->FontSize());
        const bool pair = FirstMeterKind(*w) == kMeterAnalog;
        // Done before the widths are compared, so that the wrap test sees the label with its new
        // code. A pair keeps the code it has.
        if (!pair) SetLabelCode(*w, MeterWidthCode(H / 4 - fontH - 18));
        // The look-ahead at the end of the loop already restarts x in the same row. This step down
        // is for a window that still does not fit, such as one wider than the output.
        if (x + w->LabelW() > W) {
            y += rowH, x = 0;
            if (y + rowH > H) y = 0;
        }
        teq::tmeter& first = w->Meter(0);
        if (pair) {
            // A pair is aligned to 16 and other windows to 8: x 45 becomes 32 here and 40 below.
            w->Label().X = x / 16 * 16;
            first.X = w->LabelX();
            first.Y = y;
            if (w->MeterCount() > 1) {
                // The spacing comes from the label's own code, so code 2 puts the second meter 256
                // to the right of the first.
                w->Meter(1).X = first.X + PairSpacing(LabelCode(*w));
                w->Meter(1).Y = y;
            }
            // The label of a pair shares the top of the row with its meters, unlike the other
            // kinds.
            w->Label().Y = y;
        } else {
            w->Label().X = x / 8 * 8;
            first.X = w->LabelX() + 28;
            first.Y = y + 20;
            // Uses a separate code from the one given to the label. At a height of 1080 and a font
            // height of 30, the label code comes from 222 and this one from 238.
            first.H = MeterHeight(MeterWidthCode(H / 4 - fontH - 2)) - 16;
            for (int k = 1; k < w->MeterCount(); ++k) {
                w->Meter(k).X = first.X + kMeterSpacing * k;
                w->Meter(k).Y = first.Y;
                w->Meter(k).H = first.H;
            }
            // Placed by the height of the label code set above, not by the meter height just
            // assigned.
            w->Label().Y = first.Y + MeterHeight(LabelCode(*w)) - 18;
        }
        // The gap is 16 here against 8 in the older rule, and the look-ahead below includes it.
        x += w->LabelW() + 16;
        w->RescaleMeterInfo(W, H, TRUE);
        const int nextW = NextLabelW(link, id, sid, i, count);
        if (nextW >= 0 && x + nextW >= W) x = 0;
    }
}

} // namespace

D_TEQSettingLayout::D_TEQSettingLayout(CWnd* parent) : CDialog(kTemplate, parent) {}

D_TEQSettingLayout::~D_TEQSettingLayout() = default;

// Only the four row buttons choose a row.
BOOL D_TEQSettingLayout::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The row is noted before the base class handles the command. Id 1327 gives row 2, and other
    // ids leave the row as it was.
    if (id >= kFirstRow && id <= kLastRow) m_Row = static_cast<BYTE>(id - kFirstRow);
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_TEQSettingLayout::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFirstRow, m_Row0);
}

BOOL D_TEQSettingLayout::OnInitDialog() {
    CDialog::OnInitDialog();
    // OnOK reads this field and not the buttons, so it has to agree with the button checked below.
    m_Row = 0;
    CheckRadioButton(kFirstRow, kLastRow, kFirstRow);
    return TRUE;
}

void D_TEQSettingLayout::OnOK() {
    ShowWaitCursor();
    {
        // The inner block ends the bracket before the dialog is closed.
        PanelBracket bracket;
        const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
        const tmodule& m = G_Module[link][id];
        // The entry names the output that holds the meter windows. A value outside the outputs
        // falls back to the current one.
        const int s = m.B_TEQInNSid[sid] < kOutputs ? m.B_TEQInNSid[sid] : sid;
        const DWORD F = ModuleBIOSDate(link, id), labelDate = ModuleOSDDate(link, id);
        // A module dated exactly on the boundary takes the older rule here.
        if (F <= kRuleDate) {
            OlderRow(link, id, s, m_Row, labelDate);
        } else {
            const int rowH = m.B_OutputSize[s].height / 4;
            NewerRow(link, id, sid, rowH, m_Row * rowH, labelDate);
        }
    }
    EndDialog(IDOK);
}
