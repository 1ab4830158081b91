// The TEQ alarm dialog: the four colour slots, the palette and the all-meters choice.
#include "audio/teq_alarm_dialog.h"

#include <algorithm>
#include <cstring>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/dc.h"

namespace {

// Edits a module's four alarm colours as one-byte codes. The constructor copies them from G_Module
// into m_Colors, every click works on that copy, and only OnOK writes it back, so Cancel needs no
// undo. The palette has no table: CodeOfCell makes a code from a cell and ColourOfCode makes a
// screen colour from a code, and painting and clicking share the first. The slot buttons choose
// which of the four bytes the next palette click replaces.
constexpr int kEnable = 1991, kDisable = 1992;
constexpr int kNormal = 1851, kAudioLow = 1854;
constexpr int kFirstSwatch = 1855, kPalette = 1859;
constexpr int kLevelBar = 1863, kLevelText = 1864;

} // namespace

D_TEQAlarm::D_TEQAlarm(CWnd* parent, int link, int id, int sid, int mode)
    : CDialog(IDD, parent), m_nCom(link), m_nID(id), m_nSID(sid), m_nMode(mode) {
    std::memcpy(m_Colors, G_Module[m_nCom][m_nID].B_TEQAlarm, sizeof m_Colors);
}

const MessageMap* D_TEQAlarm::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_TEQAlarm::OnPaint>(),
                                    OnMessage<WM_LBUTTONDOWN, &D_TEQAlarm::OnLButtonDown>(),
                                    OnCommandRange<&D_TEQAlarm::OnSlot>(kNormal, kAudioLow),
                                    OnCommand<&D_TEQAlarm::OnEnable>(kEnable),
                                    OnCommand<&D_TEQAlarm::OnDisable>(kDisable),
                                }};
    return &map;
}

// Column 5, row 3 gives red 1, green 2 + 1 = 3 and blue 1, packed as 1 + 12 + 16 = 29. The 64
// cells yield 64 different codes.
BYTE D_TEQAlarm::CodeOfCell(int column, int row) {
    // Each row pair one red level; the halves of a row differ by the low green bit; blue rises to the
    // right within each half.
    column = std::clamp(column, 0, 7);
    row = std::clamp(row, 0, 7);
    const int red = (row / 2) & 3;
    const int green = ((row & 1) * 2 + column / 4) & 3;
    const int blue = column % 4;
    return static_cast<BYTE>(red | green << 2 | blue << 4);
}

COLORREF D_TEQAlarm::ColourOfCode(BYTE code) {
    // The two-bit levels 0 to 3 become 63, 127, 191 and 255, so code 29 shows as RGB(127, 255,
    // 127).
    const auto level = [&](int shift) { return static_cast<BYTE>((code >> shift & 3) * 64 + 63); };
    return RGB(level(0), level(2), level(4));
}

BOOL D_TEQAlarm::OnInitDialog() {
    CDialog::OnInitDialog();
    // The slot and the checked radio button must agree, because a palette click goes by
    // m_ColorSlot alone.
    m_ColorSlot = 0;
    CheckRadioButton(kNormal, kAudioLow, kNormal);
    EnableDlgItem(kLevelBar, FALSE);
    EnableDlgItem(kLevelText, FALSE);
    // Stays kNoChoice until one of the two boxes is ticked, which keeps "not asked" apart from
    // "disable".
    m_GroupChoice = kNoChoice;
    SetWindowText(m_nMode == 1 ? "Alarm Properties - Group" : "Alarm Properties - Module");
    return TRUE;
}

RECT D_TEQAlarm::PaletteRect() const {
    RECT r{};
    if (CWnd* palette = GetDlgItem(kPalette)) {
        palette->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void D_TEQAlarm::OnPaint() {
    CPaintDC dc(this);
    const RECT p = PaletteRect();
    // The division drops the remainder: a palette 100 wide has cells of 12 and leaves 4 pixels on
    // the right unpainted.
    const int w = (p.right - p.left) / 8, h = (p.bottom - p.top) / 8;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            dc.FillSolidRect(p.left + column * w, p.top + row * h, w, h,
                             ColourOfCode(CodeOfCell(column, row)));
    for (int slot = 0; slot < 4; ++slot) {
        CWnd* swatch = GetDlgItem(kFirstSwatch + slot);
        if (!swatch) continue;
        RECT r;
        swatch->GetWindowRect(&r);
        ScreenToClient(&r);
        dc.FillSolidRect(r, ColourOfCode(m_Colors[slot]));
    }
}

void D_TEQAlarm::OnLButtonDown(UINT, CPoint point) {
    const RECT p = PaletteRect();
    const int cw = (p.right - p.left) / 8, ch = (p.bottom - p.top) / 8;
    // The size tests prevent a division by zero when the palette control is absent or smaller than
    // 8 pixels.
    if (cw > 0 && ch > 0 && point.x >= p.left && point.x < p.right && point.y >= p.top &&
        point.y <= p.bottom) {
        // The bottom edge, or a height that is not a multiple of 8, falls past row 7: clamped by the cell.
        m_Colors[m_ColorSlot] = CodeOfCell((point.x - p.left) / cw, (point.y - p.top) / ch);
        Invalidate(FALSE);
    }
    // Runs for every click, including one that has just chosen a colour.
    Default();
}

void D_TEQAlarm::OnSlot(UINT id) {
    // Relies on the four radio buttons having consecutive IDs: 1853 selects slot 2.
    m_ColorSlot = static_cast<int>(id) - kNormal;
    CheckRadioButton(kNormal, kAudioLow, static_cast<int>(id));
}

void D_TEQAlarm::OnEnable() {
    // Unticking a box changes nothing, so the last choice made stays in force.
    if (!IsDlgButtonChecked(kEnable)) return;
    m_GroupChoice = 1;
    // Setting the check from code sends no click message, so OnDisable does not run in turn.
    CheckDlgButton(kDisable, 0);
}

void D_TEQAlarm::OnDisable() {
    if (!IsDlgButtonChecked(kDisable)) return;
    m_GroupChoice = 0;
    CheckDlgButton(kEnable, 0);
}

void D_TEQAlarm::OnOK() {
    std::memcpy(G_Module[m_nCom][m_nID].B_TEQAlarm, m_Colors, sizeof m_Colors);
    CDialog::OnOK();
}
