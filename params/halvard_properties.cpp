// The Halvard Properties dialog: opening by product mode and firmware, the controls, OK.
#include "params/halvard_properties.h"

#include <algorithm>
#include <cstring>

#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "platform/user_dialogs.h"

namespace {

// The handlers subtract the first id of a range to get an index, so the line ids, the scheme ids
// and the pair kOn, kOff must stay consecutive. Control 1376 is line index 2, since 1376 - 1374 =
// 2.
constexpr int kMouseButtons = 2137, kBorder = 2138, kFirstLine = 1374, kLastLine = 1379, kAllLines = 1579,
              kSelectLineColour = 1400, kPreview = 1164, kFirstScheme = 1539, kLastScheme = 1546,
              kTransfer = 2157, kRemain = 2158, kReturn = 2159, kSwap = 2160, kFullScreenText = 2161,
              kHostModeText = 2162, kRemoteText = 2163, kSourceText = 2166, kDisableLabel = 2210,
              kWithAudio = 2255, kHideEnter = 2211, kPriority = 2212, kSelectPopupColour = 2165,
              kPopupSwatch = 2164, kOn = 2201, kOff = 2202, kOnSwatch = 2167, kOffSwatch = 2169,
              kIndicators = 2208, kActiveAudio = 2209;
// The hex digits read as year, month and day, so comparing the numbers orders the firmware by age.
// Each constant gates one group of controls, both when the dialog opens and when OK writes.
constexpr DWORD kBorderDate = 0x20090315, kHostDate = 0x20090901, kIndicatorDate = 0x20110425,
                kDisableLabelDate = 0x20110620, kActiveAudioDate = 0x20110908, kHideEnterDate = 0x20121114,
                kPriorityDate = 0x20130610, kWithAudioDate = 0x20130917;
constexpr int kTypeBlock = 24;
} // namespace

// Red, green, blue of lines 1 to 6.
const BYTE D_HalvardProperties::kSchemes[8][18] = {
    {255, 255, 255, 204, 204, 204, 170, 170, 170, 136, 136, 136, 102, 102, 102, 51, 51, 51},
    {255, 255, 255, 255, 204, 204, 255, 170, 170, 255, 136, 136, 255, 102, 102, 255, 51, 51},
    {255, 255, 255, 204, 221, 221, 170, 187, 187, 136, 153, 153, 102, 119, 119, 51, 68, 68},
    {255, 255, 255, 204, 204, 255, 170, 170, 255, 136, 136, 255, 102, 102, 255, 51, 51, 255},
    {64, 240, 255, 64, 192, 204, 64, 160, 170, 64, 128, 136, 64, 96, 102, 64, 48, 51},
    {255, 255, 240, 204, 204, 192, 204, 170, 160, 204, 136, 128, 204, 102, 96, 204, 51, 48},
    {255, 255, 255, 221, 221, 204, 187, 187, 170, 153, 153, 136, 119, 119, 102, 68, 68, 51},
    {255, 255, 255, 221, 221, 136, 187, 187, 102, 153, 153, 68, 119, 119, 34, 68, 68, 0},
};

namespace {

// In every other product mode the audio status colours are disabled and the dialog is titled "HYD
// Properties".
bool HalvardMode() {
    return G_ProductMode == 1 || G_ProductMode == 2;
}

// Changes the one bit and leaves the rest of the byte alone; the cast is needed because the
// operators work on int.
void SetBit(BYTE& b, BYTE bit, bool on) {
    b = static_cast<BYTE>(on ? b | bit : b & ~bit);
}

} // namespace

// Link and module are taken once, at opening, so all later reads and writes use this pair even if
// G_V moves on to another module.
D_HalvardProperties::D_HalvardProperties(CWnd* parent)
    : CDialog(IDD, parent), m_nLink(G_V.G_nCom), m_nID(G_V.G_nID) {}

const MessageMap* D_HalvardProperties::GetMessageMap() const {
    // Built at the first call and kept. Boxes without an entry here, such as kTransfer, kSwap or
    // kPriority, need no handler: OnOK reads their state directly.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_HalvardProperties::OnPaint>(),
                                    OnMessage<WM_LBUTTONDOWN, &D_HalvardProperties::OnLButtonDown>(),
                                    OnCommand<&D_HalvardProperties::OnSelectLineColor>(kSelectLineColour),
                                    OnCommand<&D_HalvardProperties::OnAllLines>(kAllLines),
                                    OnCommand<&D_HalvardProperties::OnSelectPopupColor>(kSelectPopupColour),
                                    OnCommandRange<&D_HalvardProperties::OnAudioStatus>(kOn, kOff),
                                    OnCommandRange<&D_HalvardProperties::OnLine>(kFirstLine, kLastLine),
                                    OnCommandRange<&D_HalvardProperties::OnScheme>(kFirstScheme, kLastScheme),
                                    OnCommand<&D_HalvardProperties::OnBorder>(kBorder),
                                    OnCommand<&D_HalvardProperties::OnMouseButtons>(kMouseButtons),
                                }};
    return &map;
}

void D_HalvardProperties::EnableLineControls(bool enable) {
    for (int id : {kSelectLineColour, kAllLines})
        EnableDlgItem(id, enable);
    for (int id = kFirstLine; id <= kLastLine; ++id)
        EnableDlgItem(id, enable);
    for (int id = kFirstScheme; id <= kLastScheme; ++id)
        EnableDlgItem(id, enable);
}

// Fills the controls from a copy of the module's 24-byte block. The handlers edit only m_Block and
// the two colour indexes, so closing without OK leaves the module table as it was.
BOOL D_HalvardProperties::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_nLink][m_nID];
    // 1.-2.
    m_Date = ModuleBIOSDate(m_nLink, m_nID);
    CheckDlgButton(kFirstLine, 1);
    m_AllLines = m_Line = 0;
    m_Mouse[0].LoadBitmap(465);
    m_Mouse[1].LoadBitmap(466);
    // 3.
    std::memcpy(m_Block, m.B_ExtOutput, sizeof m_Block);
    // The bit means border off, so it is inverted here. A byte 5 of 0x80 gives a border and
    // switched mouse buttons; 0x40 gives neither.
    m_Border = (m_Block[5] & 0x40) == 0;
    // 4.
    EnableDlgItem(kSourceText, FALSE);
    // Greyed first, then enabled again in step 10 only where product mode and firmware allow it.
    // Step 8 does the same for the indicators and the active audio box.
    EnableDlgItem(kDisableLabel, FALSE);
    // 5.
    if (m_Date > kBorderDate) {
        // This gate is strict: firmware dated exactly kBorderDate still counts as old, while the
        // other gates let their own date through.
        CheckDlgButton(kMouseButtons, (m_Block[5] & 0x80) != 0);
        CheckDlgButton(kBorder, m_Border);
        if (!m_Border) EnableLineControls(false);
    } else {
        EnableDlgItem(kMouseButtons, FALSE);
        EnableDlgItem(kBorder, FALSE);
    }
    // 6.
    const struct {
        int id;
        DWORD date;
        BYTE bit;
    } gated[] = {{kHideEnter, kHideEnterDate, 0x20},
                 {kPriority, kPriorityDate, 0x40},
                 {kWithAudio, kWithAudioDate, 0x80}};
    // The three options share byte 4, one bit each. A byte of 0x60 checks kHideEnter and kPriority
    // and leaves kWithAudio unchecked.
    for (const auto& g : gated) {
        if (m_Date < g.date)
            EnableDlgItem(g.id, FALSE);
        else
            CheckDlgButton(g.id, (m_Block[4] & g.bit) != 0);
    }
    // 7.
    if (m_Date >= kHostDate) {
        // Bit 0 is the transfer box, bit 1 picks one of the two radio buttons and bit 2 is
        // inverted for the swap box. A byte 3 of 0x05 therefore checks kTransfer and kRemain and
        // leaves kSwap unchecked.
        CheckDlgButton(kTransfer, m_Block[3] & 0x01);
        CheckDlgButton((m_Block[3] & 0x02) ? kReturn : kRemain, 1);
        CheckDlgButton(kSwap, (m_Block[3] & 0x04) == 0);
    } else {
        for (int id : {kFullScreenText, kHostModeText, kRemoteText, kTransfer, kRemain, kReturn, kSwap})
            EnableDlgItem(id, FALSE);
    }
    // 8.
    EnableDlgItem(kIndicators, FALSE);
    EnableDlgItem(kActiveAudio, FALSE);
    // 9.
    if (!HalvardMode()) {
        for (int id : {kOn, kOff, kOnSwatch, kOffSwatch, kPreview})
            EnableDlgItem(id, FALSE);
        SetWindowText("HYD Properties");
    } else {
        // The palette has eight colours, so only the low three bits count: 0x0B becomes index 3,
        // and OK writes back the plain index.
        m_OnIndex = m.B_TallyColor[0][0] & 7;
        m_OffIndex = m.B_TallyColor[0][1] & 7;
        m_Selected = m_Picked = m_OnIndex;
        CheckDlgButton(kOn, 1);
        // 0 means that a click on the strip changes the On colour; it has to agree with the kOn
        // button checked just above.
        m_Edited = 0;
    }
    // 10.
    if ((G_ProductMode == 1 && m_Date >= kIndicatorDate) || G_ProductMode == 2) {
        // Mode 2 has the indicators with any firmware, mode 1 only from kIndicatorDate on.
        EnableDlgItem(kIndicators, TRUE);
        CheckDlgButton(kIndicators, m_Block[4] & 0x01);
        if (m_Date >= kDisableLabelDate) {
            EnableDlgItem(kSourceText, TRUE);
            EnableDlgItem(kDisableLabel, TRUE);
            CheckDlgButton(kDisableLabel, (m_Block[4] & 0x04) != 0);
        }
    }
    // 11.
    if (m_Date >= kActiveAudioDate && HalvardMode()) {
        EnableDlgItem(kActiveAudio, TRUE);
        // The stored bit switches the function off, so a clear bit shows as a checked box; OnOK
        // inverts it again.
        CheckDlgButton(kActiveAudio, (m_Block[4] & 0x08) == 0);
    }
    return TRUE;
}

// Block layout: bytes 0-2 pop-up colour, 3 and 4 option bits, 5 border and mouse buttons, 6-23 six
// lines of red, green, blue. Line index 2 starts at byte 6 + 3 * 2 = 12.
COLORREF D_HalvardProperties::LineColour(int line) const {
    const BYTE* c = m_Block + 6 + 3 * line;
    return RGB(c[0], c[1], c[2]);
}

void D_HalvardProperties::OnAudioStatus(UINT id) {
    // Gives 0 for On and 1 for Off, which OnLButtonDown reads to choose the index it sets.
    m_Edited = static_cast<int>(id) - kOn;
}

void D_HalvardProperties::OnLine(UINT id) {
    m_Line = static_cast<int>(id) - kFirstLine;
}

void D_HalvardProperties::OnAllLines() {
    // Starts at 0 from OnInitDialog and flips with each click. While it is set the single line
    // buttons are greyed, as the choice of one line has no effect.
    m_AllLines = !m_AllLines;
    for (int id = kFirstLine; id <= kLastLine; ++id)
        EnableDlgItem(id, !m_AllLines);
}

void D_HalvardProperties::OnSelectLineColor() {
    // The colour dialog opens on the current line's colour, also when the result will go to all
    // six lines. Cancel leaves the block unchanged.
    CColorDialog dialog(LineColour(m_Line), CC_FULLOPEN);
    if (dialog.DoModal() != IDOK) return;
    const COLORREF c = dialog.GetColor();
    for (int line = 0; line < 6; ++line) {
        if (!m_AllLines && line != m_Line) continue;
        BYTE* p = m_Block + 6 + 3 * line;
        p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
    }
    const RECT r = ItemRect(kPreview);
    InvalidateRect(&r, FALSE);
}

void D_HalvardProperties::OnScheme(UINT id) {
    // A scheme replaces all six lines at once, whatever line is chosen. The command range limits
    // the row index to 0 to 7.
    std::memcpy(m_Block + 6, kSchemes[id - kFirstScheme], 18);
    const RECT r = ItemRect(kPreview);
    InvalidateRect(&r, FALSE);
}

void D_HalvardProperties::OnBorder() {
    m_Border = IsDlgButtonChecked(kBorder) != 0;
    // The background must be erased: OnPaint draws no frames when the border is off, so the old
    // ones would stay on screen.
    Invalidate(TRUE);
    EnableLineControls(m_Border);
}

void D_HalvardProperties::OnMouseButtons() {
    // OnPaint picks the mouse picture from the state of the box, so a repaint is all that is
    // needed.
    Invalidate(TRUE);
}

void D_HalvardProperties::OnSelectPopupColor() {
    CColorDialog dialog(RGB(m_Block[0], m_Block[1], m_Block[2]), CC_FULLOPEN);
    if (dialog.DoModal() != IDOK) return;
    const COLORREF c = dialog.GetColor();
    m_Block[0] = GetRValue(c), m_Block[1] = GetGValue(c), m_Block[2] = GetBValue(c);
    const RECT r = ItemRect(kPopupSwatch);
    InvalidateRect(&r, FALSE);
}

// Gathers the controls into m_Block, stores and sends the status colours of the current module,
// then spreads the block to the HYD modules of the groups. Each bit is written under the same gate
// that enabled its control; otherwise a greyed, unchecked box would overwrite the bit that was
// read.
void D_HalvardProperties::OnOK() {
    // 1.-6. The edited bits of bytes 3 and 4.
    ShowWaitCursor();
    // Cleared before the gate, so with firmware older than kHostDate these three bits go out as 0;
    // bits 3-7 are untouched.
    m_Block[3] &= static_cast<BYTE>(~0x07);
    if (m_Date >= kHostDate) {
        SetBit(m_Block[3], 0x01, IsDlgButtonChecked(kTransfer));
        SetBit(m_Block[3], 0x02, IsDlgButtonChecked(kReturn));
        SetBit(m_Block[3], 0x04, !IsDlgButtonChecked(kSwap));
    }
    if (m_Date >= kActiveAudioDate && HalvardMode())
        SetBit(m_Block[4], 0x08, !IsDlgButtonChecked(kActiveAudio));
    if ((G_ProductMode == 1 && m_Date >= kIndicatorDate) || G_ProductMode == 2)
        SetBit(m_Block[4], 0x01, IsDlgButtonChecked(kIndicators));
    // This matches the nested test at opening: kDisableLabelDate is later than kIndicatorDate, so
    // a mode 1 module that passes here passes that gate as well.
    if (m_Date >= kDisableLabelDate && HalvardMode())
        SetBit(m_Block[4], 0x04, IsDlgButtonChecked(kDisableLabel));
    if (m_Date >= kHideEnterDate) SetBit(m_Block[4], 0x20, IsDlgButtonChecked(kHideEnter));
    if (m_Date >= kPriorityDate) SetBit(m_Block[4], 0x40, IsDlgButtonChecked(kPriority));
    if (m_Date >= kWithAudioDate) SetBit(m_Block[4], 0x80, IsDlgButtonChecked(kWithAudio));
    // 7. The audio status colours of the current module.
    if (HalvardMode()) {
        tmodule& m = G_Module[m_nLink][m_nID];
        // The table is updated first because the tally call below is handed the colour array from
        // it.
        m.B_TallyColor[0][0] = static_cast<BYTE>(m_OnIndex);
        m.B_TallyColor[0][1] = static_cast<BYTE>(m_OffIndex);
        UploadModuleSys(m_nLink, m_nID, 0, kModuleSysMirrorOnly);
        G_ZOLNet[m_nLink].RUV_Tally_8000(m_nID, static_cast<unsigned char>(m.I_IsShow[0]), m.B_IsFlash[0],
                                         m.B_TallyColor[0], m.B_Tally_Table[0], m.B_GPILableColor[0],
                                         m.B_GPIBorderColor[0], m.B_SerialLableColor[0],
                                         m.B_SerialBorderColor[0], 0);
    }
    // 8. Every HYD module of every group, each on its own link; the bits this dialog does not show
    // (byte 3 bits 3-7, byte 4 bits 1 and 4) stay each module's own.
    // Below the border date of the current module its boxes are disabled: byte 5 bits 6-7 (border off,
    // buttons switched) then stay each receiver's own too.
    const bool switched = IsDlgButtonChecked(kMouseButtons) != 0, border = IsDlgButtonChecked(kBorder) != 0;
    const bool boxesShown = m_Date > kBorderDate;
    // The count is capped at kMaxGroups, so a larger number in the header cannot lead past the
    // group limit.
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g)
        ForEachGroupMember(g, [&](int link, int id, int) {
            tmodule& to = G_Module[link][id];
            // The return leaves only this member's call; the walk goes on with the next one.
            if (to.I_Style != 17 || to.AudioStateBit7 != 1) return;
            BYTE* b = to.B_ExtOutput;
            // The receiver's own bits must be saved before the copy overwrites them. With its byte
            // 3 at 0xA9 and the edited byte at 0x06, 0xA8 is kept and the result is 0xAE. In byte
            // 5 the mask 0x38 leaves bits 6 and 7 to the setters below, while 0xF8 keeps them.
            const BYTE own3 = b[3] & 0xF8, own4 = b[4] & 0x12, own5 = b[5] & (boxesShown ? 0x38 : 0xF8);
            // Bytes 0-4 and 6-23 are copied separately so that byte 5 is skipped; it is built from
            // the receiver's own value.
            std::memcpy(b, m_Block, 5);
            std::memcpy(b + 6, m_Block + 6, 18);
            b[3] = static_cast<BYTE>((b[3] & 0x07) | own3);
            b[4] = static_cast<BYTE>((b[4] & ~0x12) | own4);
            b[5] = own5;
            // The receiver's firmware is tested besides that of the current module, since a group
            // may mix both; an older receiver gets byte 5 with bits 6 and 7 clear.
            if (boxesShown && ModuleBIOSDate(link, id) > kBorderDate) {
                to.SetMouseSwitch(switched);
                to.SetBorderOff(!border);
            }
            // Sent last, when the receiver's table entry holds the merged bytes, so module and
            // table get the same block.
            G_ZOLNet[link].RUV_ANY(id, kTypeBlock, b, 0);
        });
    EndDialog(IDOK);
}
