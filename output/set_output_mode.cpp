// The Set Output Mode dialog: its controls, the class of the module, opening, rate and mode changes.
#include "output/set_output_mode.h"

#include <algorithm>
#include <cstring>

#include "controlwnd/group_walk.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"

// Firmware dates are hexadecimal digits read as YYYYMMDD, so comparing the numbers compares the
// dates. The test is strict: with bit 0x40 set, 0x20090910 fails and 0x20090911 passes.
// OnInitDialog uses this gate to decide whether offsets are offered at all.
bool OstrellOffsetGate(int type, int subType, DWORD fw) {
    if (type != 18) return false;
    return (subType & 0x40) ? fw > 0x20090910u : fw > 0x20090600u;
}

// Differs from OstrellOffsetGate only without bit 0x40, and there by one day: 0x20090601 passes
// the other gate but not this one. This is the gate for touching a module's offsets, in the group
// walks as well as in RefreshActiveStart.
bool OstrellMemberGate(int type, int subType, DWORD fw) {
    if (type != 18) return false;
    return (subType & 0x40) ? fw > 0x20090910u : fw > 0x20090601u;
}

// Link and ID are clamped and fixed here for the life of the dialog, so Module() stays within
// G_Module and keeps meaning the same module even if G_V changes meanwhile.
D_SetOutputMode::D_SetOutputMode(CWnd* parent)
    : CDialog(IDD, parent), m_nLink(std::clamp(G_V.G_nCom, 0, kLinkSlots - 1)),
      m_nID(std::clamp(G_V.G_nID, 0, kModuleIDs - 1)) {}

void D_SetOutputMode::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ALL_DEFAULT, m_AllDefault);
    DDX_Control(pDX, IDC_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_Y_TEXT, m_YText);
    DDX_Control(pDX, IDC_X_BAR, m_XBar);
    DDX_Control(pDX, IDC_X_TEXT, m_XText);
    DDX_Control(pDX, IDC_Y_BAR, m_YBar);
    DDX_Control(pDX, IDC_RATE50, m_Rate);
    DDX_Control(pDX, IDC_MODE, m_ModeList);
}

const MessageMap* D_SetOutputMode::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetOutputMode::OnSelchangeMode>(IDC_MODE, CBN_SELCHANGE),
                                    OnMessage<WM_HSCROLL, &D_SetOutputMode::OnHScroll>(),
                                    OnCommand<&D_SetOutputMode::OnDefault>(IDC_DEFAULT),
                                    OnCommand<&D_SetOutputMode::OnAllDefault>(IDC_ALL_DEFAULT),
                                }};
    return &map;
}

tmodule& D_SetOutputMode::Module() const {
    return G_Module[m_nLink][m_nID];
}

// Unlike link and ID, the output is read from G_V again at each call, so only the clamp protects
// the array indexes built from it.
int D_SetOutputMode::Sid() const {
    return std::clamp(G_V.G_nSID, 0, kOutputs - 1);
}

DWORD D_SetOutputMode::Firmware() const {
    return ModuleBIOSDate(m_nLink, m_nID);
}

OutputModeFacts D_SetOutputMode::Facts(bool refill) const {
    const tmodule& m = Module();
    return {m.I_Style, m.B_SubType, Firmware(), G_ProductMode, refill};
}

// Some member of the current group is neither type 18 nor type 17 after 0x20080528. Members are
// looked up on their own links, here and in the checks and writes of OK.
bool D_SetOutputMode::GroupLacks75Hz() const {
    bool lacks = false;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
        const int type = G_Module[link][id].I_Style;
        // The bound is strict: type 17 dated 0x20080528 counts as lacking, 0x20080529 does not.
        // Type 20 counts as lacking whatever its date. A group without members gives false.
        if (!(type == 18 || (type == 17 && ModuleBIOSDate(link, id) > 0x20080528u))) lacks = true;
    });
    return lacks;
}

// The class picks the mode list and the rates that OnInitDialog offers. Types 17 to 20 are
// compared whole, while families 13 and 15 ignore bit 7, so type 0x8D (141) is treated as family
// 13. Whatever matches no branch gets class 0.
int D_SetOutputMode::ListClassOfModule() const {
    const tmodule& m = Module();
    const int type = m.I_Style, family = type & 0x7F;
    int listClass = 0;
    if (type == 17) {
        listClass = 3;
    } else if (type == 18 || type == 19 || type == 20) {
        listClass = 2;
    } else if ((family == 13 || family == 15) && m.B_BoardClass != 1 && G_SimulationMode == 0) {
        // Only the date separates classes 1 and 0 here: 0x20050719 gives 1, 0x20050720 gives 0.
        listClass = Firmware() < 0x20050720u ? 1 : 0;
    }
    if (family == 13 || family == 15 || type == 18 || type == 19 || type == 20)
        TraceDataEx(0, CFormat("data %x old %d", static_cast<unsigned>(Firmware()), listClass).c_str(), 0,
                    nullptr, 0);
    return listClass;
}

// The combo takes the shown entries of the list, none selected.
void D_SetOutputMode::Fill(int listClass, int rate, bool refill) {
    // m_EntryModes runs parallel to the combo: row n shows the text whose mode is m_EntryModes[n].
    // LookUp, OnRateChanged and OnSelchangeMode index by row, so both must be cleared and filled
    // together and in the same order.
    m_ModeList.ResetContent();
    m_EntryModes.clear();
    for (const OutputModeEntry& e : OutputModeList(listClass, rate, Facts(refill), false)) {
        m_ModeList.AddString(e.text);
        m_EntryModes.push_back(e.mode);
    }
    m_ModeList.SetCurSel(-1);
}

// Where the list of that rate recognises the mode: the rate and mode taken, the list shown.
bool D_SetOutputMode::LookUp(int listClass, int rate, int mode) {
    // The last argument asks for the recognised entries, whereas Fill asks for the shown ones. On
    // a miss the function returns before changing anything, so callers can try one rate after
    // another.
    const auto entries = OutputModeList(listClass, rate, Facts(false), true);
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const OutputModeEntry& e) { return e.mode == mode; }))
        return false;
    m_Mode = mode;
    m_ModeChosen = true;
    m_Refresh = rate;
    Fill(listClass, rate, false);
    // A mode can be recognised without being shown. Then m_Mode and the rate are still taken, but
    // the combo stays without a selection.
    const auto at = std::find(m_EntryModes.begin(), m_EntryModes.end(), mode);
    if (at != m_EntryModes.end()) m_ModeList.SetCurSel(static_cast<int>(at - m_EntryModes.begin()));
    return true;
}

BOOL D_SetOutputMode::OnInitDialog() {
    CDialog::OnInitDialog();
    tmodule& m = Module();
    const int sid = Sid();
    const DWORD fw = Firmware();
    m_OpenMode = m.B_OutputMode[sid];
    m_ListClass = 0;
    m_OffsetChanged = 0;
    m_OffsetsOffered = false;
    m_ModeChosen = false;
    m_OldBoard = OldBoardType(m.I_Style);
    // The current output's mode throughout (old boards and class 1 too).
    const int mode = m.B_OutputMode[sid];
    if (m_OldBoard) {
        // This default keeps a radio button checked when no list recognises the mode; m_ModeChosen
        // then stays false and OK will not write.
        m_Refresh = kRate60;
        for (int rate : {kRate60, kRate75, kRate85, kRate50})
            if (LookUp(kListOldBoards, rate, mode)) break;
        // The rate constants double as offsets from IDC_RATE50, here and in OnRateChanged, so the
        // control IDs must stay consecutive and in the order of those constants.
        CheckRadioButton(IDC_RATE50, IDC_RATE5994, IDC_RATE50 + m_Refresh);
        if (fw < 0x20050920u) EnableDlgItem(IDC_RATE50 + kRate50, FALSE);
    } else {
        const bool lacks75 = GroupLacks75Hz();
        m_ListClass = ListClassOfModule();
        // Mode 0 and 50 Hz stand when none of the lookups below succeeds. The three other rates
        // start disabled and are enabled again only where class, firmware and group allow it.
        m_Mode = 0;
        m_Refresh = kRate50;
        for (int rate : {kRate75, kRate85, kRate5994})
            EnableDlgItem(IDC_RATE50 + rate, FALSE);
        switch (m_ListClass) {
        case kListClass0:
            // The || chain stops at the first hit: 50 Hz is tried only when the 60 Hz list does
            // not know the mode, so a mode found in both opens at 60 Hz.
            LookUp(kListClass0, kRate60, mode) || LookUp(kListClass0, kRate50, mode);
            break;
        case kListClass1:
            LookUp(kListClass1, kRate60, mode);
            break;
        case kListClass2:
            if (LookUp(kListClass2, kRate60, mode) || LookUp(kListClass2, kRate50, mode)) {
                if (fw > 0x20070509u && m.I_Style != 19 && !lacks75)
                    EnableDlgItem(IDC_RATE50 + kRate75, TRUE);
            } else if (fw > 0x20070509u && m.I_Style != 19) {
                if (!lacks75) EnableDlgItem(IDC_RATE50 + kRate75, TRUE);
                LookUp(kListClass2, kRate75, mode);
            }
            break;
        default:
            if (fw > 0x20110920u && G_ProductMode == 2) EnableDlgItem(IDC_RATE50 + kRate5994, TRUE);
            for (int rate : {kRate60, kRate50, kRate75, kRate5994})
                if (LookUp(kListClass3, rate, mode)) break;
            break;
        }
        if (m_ListClass == kListClass1) EnableDlgItem(IDC_RATE50 + kRate50, FALSE);
        // GroupLacks75Hz counts a type 20 member as lacking, which keeps the switch above from
        // enabling the rate for a group holding this module. A type 20 board therefore gets it
        // here, by its own date alone.
        if (m_ListClass == kListClass2 && m.I_Style == 20 && fw > 0x20090812u)
            EnableDlgItem(IDC_RATE50 + kRate75, TRUE);
        if (m_ListClass == kListClass3 && fw > 0x20080528u && !lacks75)
            EnableDlgItem(IDC_RATE50 + kRate75, TRUE);
        CheckRadioButton(IDC_RATE50, IDC_RATE5994, IDC_RATE50 + m_Refresh);
    }
    // m_OrigMode is the mode as the lookups took it, while m_OpenMode is the raw table value.
    // RefreshActiveStart allows editing only while m_Mode equals m_OrigMode.
    m_OrigMode = m_Mode;
    const bool ostrell = OstrellOffsetGate(m.I_Style, m.B_SubType, fw);
    // The VESA output timing (bits 2 and 3) keeps its offsets in the second bank.
    if (ostrell) m_AltBank = (m.B_OutputTiming[sid] & 0x0C) == 0x0C ? 1 : 0;
    // m_AltBank has to be set before this call, because ActiveStartPair uses it to find the slot.
    // Null also covers modes that have no slot, and the offset controls are then disabled.
    const signed char* pair = ostrell ? ActiveStartPair(m, mode) : nullptr;
    if (!pair) {
        EnableOffsets(FALSE, FALSE);
        return TRUE;
    }
    m_OffsetsOffered = true;
    EnableOffsets(TRUE, TRUE);
    // OnHScroll makes X even, so its range ends at 126, the largest even value a signed byte
    // holds; Y may use 127.
    m_XBar.SetScrollRange(-128, 126);
    m_YBar.SetScrollRange(-128, 127);
    // The copy is taken before any handler can change the tables, and OnCancel restores from it.
    // Rows are indexed by module ID alone, which works because ForEachGatedMember stays on one
    // link.
    std::memset(m_SavedActiveStart, 0, sizeof m_SavedActiveStart);
    ForEachGatedMember([&](int id, tmodule& member) {
        std::memcpy(m_SavedActiveStart[id], member.B_CustomOutputModes, sizeof member.B_CustomOutputModes);
    });
    ShowOffsets(pair[0], pair[1]);
    return TRUE;
}

void D_SetOutputMode::EnableOffsets(BOOL enable, BOOL allDefault) {
    for (UINT id : {IDC_X_TEXT, IDC_Y_TEXT, IDC_X_BAR, IDC_Y_BAR, IDC_DEFAULT})
        EnableDlgItem(id, enable);
    EnableDlgItem(IDC_ALL_DEFAULT, allDefault);
}

// Only the display changes here; storing and sending are left to the callers.
void D_SetOutputMode::ShowOffsets(int x, int y) {
    m_XBar.SetScrollPos(x);
    m_YBar.SetScrollPos(y);
    SetDlgItemText(IDC_X_TEXT, CFormat("%d", x));
    SetDlgItemText(IDC_Y_TEXT, CFormat("%d", y));
}

BOOL D_SetOutputMode::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Rate clicks are caught by ID range before the message map, which has no entries for them,
    // and are still passed on to the base class.
    if (code == BN_CLICKED && id >= IDC_RATE50 && id <= IDC_RATE5994 && GetSafeHwnd()) OnRateChanged(id);
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_SetOutputMode::OnRateChanged(UINT id) {
    m_Refresh = static_cast<int>(id - IDC_RATE50);
    CheckRadioButton(IDC_RATE50, IDC_RATE5994, id);
    // On old boards this rate leaves list and mode as they were, while m_Refresh and the radio
    // button still change.
    if (!(m_OldBoard && m_Refresh == kRate5994)) {
        const int listClass = ListClass();
        Fill(listClass, m_Refresh, true);
        int select = 0;
        // Preselects a row: the third for class 1 at 60 Hz, "800x600" for other classes at 60 Hz,
        // otherwise the first. The search covers the whole list, and a miss falls back to row 0.
        if (m_Refresh == kRate60 && listClass == kListClass1) {
            select = 2;
        } else if (m_Refresh == kRate60) {
            const int at = m_ModeList.FindStringExact(-1, "800x600");
            select = at < 0 ? 0 : at;
        }
        // With an empty or too short list nothing is selected, and m_Mode and m_ModeChosen keep
        // their earlier values.
        if (select < static_cast<int>(m_EntryModes.size())) {
            m_ModeList.SetCurSel(select);
            m_Mode = m_EntryModes[static_cast<size_t>(select)];
            m_ModeChosen = true;
        }
    }
    RefreshActiveStart();
}

void D_SetOutputMode::OnSelchangeMode() {
    const int at = m_ModeList.GetCurSel();
    // Without a selection the index is negative, and m_Mode must not be taken from it.
    if (at < 0 || at >= static_cast<int>(m_EntryModes.size())) return;
    m_Mode = m_EntryModes[static_cast<size_t>(at)];
    // From here on OK has a mode to write, even if none was recognised at opening.
    m_ModeChosen = true;
    RefreshActiveStart();
}
