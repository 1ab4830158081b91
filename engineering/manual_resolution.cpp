// The timing editor's fields: the entry worked out from the basic fields or corrected from the
// advanced ones, shown with its read-outs, the limits kept.
#include "engineering/manual_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engineering/builtin_timings.h"
#include "engineering/custom_resolution.h"
#include "engineering/resolution_timing.h"
#include "manual_mode_members.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kAdvancedEdits[] = {D_ManualResolution::IDC_HTOTAL,     D_ManualResolution::IDC_HSYNC,
                                  D_ManualResolution::IDC_HBACKPORCH, D_ManualResolution::IDC_VTOTAL,
                                  D_ManualResolution::IDC_VSYNC,      D_ManualResolution::IDC_VBACKPORCH};
constexpr int kReadOuts[] = {D_ManualResolution::IDC_HFREQUENCY, D_ManualResolution::IDC_ACTUAL_REFRESH,
                             D_ManualResolution::IDC_CLOCK};
constexpr const char* kHFrequency = "Horizontal frequency (KHz):";
constexpr const char* kClock = "Pixel clock (MHz):";

// Refresh rate of an output-mode name index: 75, 50 or 60 Hz, or 0 when the name gives none.
int RefreshOfName(int name) {
    // The names without a rate must be sorted out first, because whatever passes the later tests
    // counts as 60 Hz. Name 4 gives 75, name 20 gives 50 and name 0 gives 60.
    if (name == 6 || name == 7 || name == 34 || name == 35 || name > 48 || name < 0) return 0;
    if (name == 4 || name == 5 || name == 9 || name == 11 || (name >= 38 && name <= 44)) return 75;
    if ((name >= 18 && name <= 24) || name == 27 || name == 29 || name == 30 || name == 32 || name == 33 ||
        name == 37 || name == 46)
        return 50;
    return 60;
}

int Int(double v) {
    return static_cast<int>(std::floor(v));
}

} // namespace

D_ManualResolution::D_ManualResolution(D_CustomResolution* list, bool defined)
    : CDialog(IDD, nullptr), m_pList(list), m_bDefined(defined) {}

const MessageMap* D_ManualResolution::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_ManualResolution::OnOkButton>(IDC_OK),
            OnCommand<&D_ManualResolution::OnTest>(IDC_TEST),
            OnCommand<&D_ManualResolution::OnUpdateBasic>(IDC_UPDATE_BASIC),
            OnCommand<&D_ManualResolution::OnUpdateAdvanced>(IDC_UPDATE_ADVANCED),
            OnCommand<&D_ManualResolution::OnBasicChange>(IDC_WIDTH, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnBasicChange>(IDC_HEIGHT, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnBasicChange>(IDC_REFRESH, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_HTOTAL, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_HSYNC, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_HBACKPORCH, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_VTOTAL, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_VSYNC, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_VBACKPORCH, EN_CHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_HPOLARITY, CBN_SELCHANGE),
            OnCommand<&D_ManualResolution::OnAdvancedChange>(IDC_VPOLARITY, CBN_SELCHANGE),
            OnMessage<WM_DESTROY, &D_ManualResolution::OnDestroy>(),
        }};
    return &map;
}

// The entry being edited: the list dialog's selection, within its ten.
VModeEntry D_ManualResolution::Entry() const {
    // Returned by value, so a change to the result has no effect until PutEntry writes it back to
    // the list dialog's image.
    return VModeEntryOf(m_pList->m_Image, m_nEntry);
}

void D_ManualResolution::PutEntry(const VModeEntry& e) {
    PutVModeEntry(m_pList->m_Image, m_nEntry, e);
}

bool D_ManualResolution::ReducedBlanking() const {
    return IsDlgButtonChecked(IDC_REDUCED) == BST_CHECKED;
}

int D_ManualResolution::FieldInt(int id) const {
    // An empty field or plain text reads as 0, so callers apply their own lower limits.
    return std::atoi(GetDlgItemText(id).c_str());
}

// Setting the text raises EN_CHANGE, and m_bShowing makes OnCmdMsg swallow it, so it does not
// count as typing. The flag is cleared at the end, so do not call this inside a block that has set
// it itself.
void D_ManualResolution::SetField(int id, int value) {
    m_bShowing = true;
    SetDlgItemInt(id, value);
    m_bShowing = false;
}

BOOL D_ManualResolution::OnInitDialog() {
    CDialog::OnInitDialog();
    // While this is 0, the change handlers and the question about the blanking kind do nothing, so
    // filling the controls below has no side effects. It is set to 1 as the last step.
    m_bInit = 0;
    m_bTested = 0;
    ShowDlgItem(IDOK, SW_HIDE);
    m_Work = m_Backup = VModeEntry{};
    // The order matters: CalcFromAdvanced and ShowEntry take index 1 as negative, while
    // ReadControls compares the text "-".
    for (int id : {IDC_HPOLARITY, IDC_VPOLARITY}) {
        auto* list = Control<CComboBox>(id);
        list->AddString("+");
        list->AddString("-");
    }
    BackupLatest();
    // A list without a selection gives -1, which is raised to entry 0.
    m_nEntry = std::clamp(m_pList->Control<CListBox>(D_CustomResolution::IDC_LIST)->GetCurSel(), 0,
                          kManualVModeEntries - 1);
    CheckRadioButton(IDC_CRT, IDC_REDUCED, IDC_CRT);
    if (m_bDefined) {
        ShowEntry();
    } else {
        const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
        // The module table is read only when link and ID are within its bounds. Otherwise the
        // dialog starts from 1024x768 and mode 0.
        const bool known = link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
        const tsize size = known ? G_Module[link][id].B_OutputSize[sid] : tsize{1024, 768};
        const int mode = known ? G_Module[link][id].B_OutputMode[sid] : 0;
        const int hz = mode >= 0 && mode < kOutputModeCount ? RefreshOfName(G_ModeNameIndex[mode]) : 0;
        if (hz == 0) {
            // A custom current mode starts from its own entry, when the module's copy holds one.
            if (known && IsCustomMode(mode) && ManualVModeDefined(id, mode - kFirstCustomMode))
                PutEntry(VModeEntryOf(G_ManualVModeImage[id], mode - kFirstCustomMode));
            ShowEntry();
        } else {
            m_bShowing = true;
            SetDlgItemInt(IDC_WIDTH, size.width);
            SetDlgItemInt(IDC_HEIGHT, size.height);
            SetDlgItemInt(IDC_REFRESH, hz);
            m_bShowing = false;
            // A matching table row sets the blanking kind and the size fields. RecalcFromBasic
            // then works from those controls and writes its own timing over the row's.
            LoadStandardTiming(size.width, size.height, hz);
            RecalcFromBasic();
        }
    }
    // Taken once the entry has its starting values, so the backup holds what the dialog first
    // showed.
    m_Backup = Entry();
    ReadControls();
    // Remembers the accepted kind, so that a refused change can be marked back.
    m_nKindButton = ReducedBlanking() ? IDC_REDUCED : IDC_CRT;
    m_bInit = 1;
    return TRUE;
}

bool D_ManualResolution::LoadStandardTiming(int width, int height, int hz) {
    for (const VModeEntry& row : G_BuiltInTimings) {
        // A width also matches when the row's width rounded down to a multiple of 16 equals it, so
        // 1360 finds a row of 1366. The refresh is in tenths and rounds up: 599 gives 60.89 and so
        // 60. The first match wins.
        if ((row.width != width && row.width / 16 * 16 != width) || row.height != height ||
            Int(row.refresh * 0.1 + 0.99) != hz)
            continue;
        CheckRadioButton(IDC_CRT, IDC_REDUCED, row.kind == kVModeReducedBlanking ? IDC_REDUCED : IDC_CRT);
        PutEntry(row);
        ShowEntry();
        return true;
    }
    return false;
}

void D_ManualResolution::RecalcFromBasic() {
    // The width is cut to a multiple of 8, so 1366 becomes 1360. The minimum of 240 is such a
    // multiple itself and keeps the rule.
    int width = FieldInt(IDC_WIDTH) / 8 * 8;
    int height = FieldInt(IDC_HEIGHT);
    width = std::max(width, 240);
    height = std::max(height, 200);
    SetField(IDC_WIDTH, width);
    SetField(IDC_HEIGHT, height);
    // 1920 * 1200 is 2304000, so exactly that area still passes. On a refusal the fields return to
    // the last accepted size, and the entry stays as it was.
    if (width * height >= 2304001) {
        MessageBox(this, "Panel display area exceeds the limit (1920x1200).", "WARNING", MB_ICONEXCLAMATION);
        SetField(IDC_WIDTH, m_nWidth);
        SetField(IDC_HEIGHT, m_nHeight);
        return;
    }
    m_nWidth = width;
    m_nHeight = height;
    // An empty refresh field reads as 0 and becomes 20, which also keeps a zero out of the
    // divisions.
    m_nRefresh = std::clamp(FieldInt(IDC_REFRESH), 20, 999);
    SetField(IDC_REFRESH, m_nRefresh);
    CalcCvtTiming();
}

void D_ManualResolution::CalcCvtTiming() {
    // The leading :: is needed to reach the free function, as the member of the same name would
    // hide it. The result replaces the whole entry, and ShowEntry then reads it back.
    PutEntry(::CalcCvtTiming(m_nWidth, m_nHeight, m_nRefresh, ReducedBlanking()));
    ShowEntry();
}

void D_ManualResolution::CalcFromAdvanced() {
    VModeEntry e = Entry();
    const bool rb = ReducedBlanking();
    e.kind = rb ? kVModeReducedBlanking : kVModeCRT;
    // The size comes from the stored entry and not from the edits, so a width typed but not yet
    // applied has no part in this calculation.
    const int width = e.width, height = e.height;
    // The refresh limited before it divides.
    const int hz = std::clamp(FieldInt(IDC_REFRESH), 20, 999);
    const double V = hz;
    // The time of one line in microseconds. With reduced blanking, 60 Hz and 1200 lines it is
    // (16666.67 - 460) / 1200, about 13.51.
    const double period =
        rb ? (1000000 / V - 460) / std::max(height, 1) : (1 / V - 0.00055) / (height + 3) * 1000000;
    int hSync = FieldInt(IDC_HSYNC);
    if (hSync == 0) hSync = 2;
    // Horizontal values are made even by dropping the lowest bit, so 33 becomes 32. The vertical
    // values below are left as typed.
    hSync &= ~1;
    const int hBack = FieldInt(IDC_HBACKPORCH) & ~1;
    // The total can never be less than its parts: with a width of 1920, sync 32 and back porch 80,
    // a typed 2000 is raised to 2032.
    int hTotal = std::max(FieldInt(IDC_HTOTAL), width + hSync + hBack) & ~1;
    int vSync = FieldInt(IDC_VSYNC);
    if (vSync == 0) vSync = 1;
    const int vBack = FieldInt(IDC_VBACKPORCH);
    const int vTotal = std::max(FieldInt(IDC_VTOTAL), height + vSync + vBack);
    const auto polarity = [&](int id) {
        return Control<CComboBox>(id)->GetCurSel() == 1 ? kVModeNegative : kVModePositive;
    };
    e.refresh = static_cast<WORD>(hz * 10);
    e.hSync = static_cast<WORD>(hSync);
    e.hBackPorch = static_cast<WORD>(hBack);
    e.hTotal = static_cast<WORD>(hTotal);
    e.vSync = static_cast<WORD>(vSync);
    e.vBackPorch = static_cast<WORD>(vBack);
    e.vTotal = static_cast<WORD>(vTotal);
    e.hPolarity = polarity(IDC_HPOLARITY);
    e.vPolarity = polarity(IDC_VPOLARITY);
    // Pixels per microsecond are MHz, and the clock is cut to steps of 250 kHz. A total of 2080
    // over 13.51 is about 154.01, times 4 floors to 616, and 616 * 250 is 154000 kHz.
    e.clockKHz = period > 0 ? static_cast<DWORD>(Int(hTotal / period * 4)) * 250 : 0;
    // Kept in tenths of a kHz: 154000 / 2080 * 10 floors to 740, which is 74.0 kHz.
    e.hFrequency = static_cast<WORD>(hTotal > 0 ? Int(double(e.clockKHz) / hTotal * 10) : 0);
    m_bShowing = true;
    SetDlgItemInt(IDC_REFRESH, hz);
    for (auto [id, v] :
         {std::pair{IDC_HSYNC, hSync}, std::pair{IDC_HBACKPORCH, hBack}, std::pair{IDC_HTOTAL, hTotal},
          std::pair{IDC_VSYNC, vSync}, std::pair{IDC_VBACKPORCH, vBack}, std::pair{IDC_VTOTAL, vTotal}})
        SetDlgItemInt(static_cast<int>(id), v);
    m_bShowing = false;
    // Stored first, because ShowEntry takes its values from the image and not from `e`.
    PutEntry(e);
    ShowEntry();
}

void D_ManualResolution::ShowEntry() {
    VModeEntry e = Entry();
    m_bShowing = true;
    CheckRadioButton(IDC_CRT, IDC_REDUCED, e.kind == kVModeReducedBlanking ? IDC_REDUCED : IDC_CRT);
    SetDlgItemInt(IDC_WIDTH, e.width);
    SetDlgItemInt(IDC_HEIGHT, e.height);
    SetDlgItemInt(IDC_REFRESH, Int(e.refresh * 0.1 + 0.99));
    SetDlgItemInt(IDC_HTOTAL, e.hTotal);
    SetDlgItemInt(IDC_HSYNC, e.hSync);
    SetDlgItemInt(IDC_HBACKPORCH, e.hBackPorch);
    SetDlgItemInt(IDC_VTOTAL, e.vTotal);
    SetDlgItemInt(IDC_VSYNC, e.vSync);
    SetDlgItemInt(IDC_VBACKPORCH, e.vBackPorch);
    Control<CComboBox>(IDC_HPOLARITY)->SetCurSel(e.hPolarity == kVModeNegative ? 1 : 0);
    Control<CComboBox>(IDC_VPOLARITY)->SetCurSel(e.vPolarity == kVModeNegative ? 1 : 0);
    m_bShowing = false;
    // These become the last accepted size and refresh, to which RecalcFromBasic returns after a
    // refusal.
    m_nWidth = e.width;
    m_nHeight = e.height;
    m_nRefresh = Int(e.refresh * 0.1 + 0.99);
    char text[64];
    const double hKHz = e.hFrequency * 0.1;
    std::snprintf(text, sizeof text, "%s%.2f", kHFrequency, hKHz);
    SetDlgItemText(IDC_HFREQUENCY, text);
    // No lines: no refresh to divide out.
    std::snprintf(text, sizeof text, "Actual refresh rate (Hz):%.2f",
                  e.vTotal ? hKHz * 1000 / e.vTotal : 0.0);
    SetDlgItemText(IDC_ACTUAL_REFRESH, text);
    std::snprintf(text, sizeof text, "%s%.2f", kClock, e.clockKHz * 0.001);
    SetDlgItemText(IDC_CLOCK, text);
    // The PLL values follow from the clock and are filled into the local copy, so the entry has to
    // be written back afterwards.
    CalcPixelClockPLL(static_cast<float>(e.clockKHz * 0.001), e.pll);
    PutEntry(e);
    const bool within = e.clockKHz <= kClockLimitKHz;
    if (!within)
        MessageBox(this,
                   e.kind == kVModeReducedBlanking
                       ? "Pixel clock exceeds the limit (165MHz)."
                       : "Pixel clock exceeds the limit (165MHz).\n(Suggest : Use \"Reduce blanking\")",
                   "WARNING", MB_ICONEXCLAMATION);
    // An entry over the limit stays stored and visible, but it cannot be tested or accepted until
    // a new calculation brings the clock down.
    EnableDlgItem(IDC_TEST, within);
    EnableDlgItem(IDC_OK, within);
}

// Collects the controls into m_Work and leaves the list's image alone. The refresh is stored in
// tenths, so a shown 60 becomes 600.
void D_ManualResolution::ReadControls() {
    VModeEntry& e = m_Work;
    e.kind = IsDlgButtonChecked(IDC_CRT) == BST_CHECKED ? kVModeCRT : kVModeReducedBlanking;
    e.width = static_cast<WORD>(FieldInt(IDC_WIDTH));
    e.height = static_cast<WORD>(FieldInt(IDC_HEIGHT));
    e.refresh = static_cast<WORD>(Int(std::atof(GetDlgItemText(IDC_REFRESH).c_str()) * 10));
    e.hTotal = static_cast<WORD>(FieldInt(IDC_HTOTAL));
    e.hSync = static_cast<WORD>(FieldInt(IDC_HSYNC));
    e.hBackPorch = static_cast<WORD>(FieldInt(IDC_HBACKPORCH));
    e.vTotal = static_cast<WORD>(FieldInt(IDC_VTOTAL));
    e.vSync = static_cast<WORD>(FieldInt(IDC_VSYNC));
    e.vBackPorch = static_cast<WORD>(FieldInt(IDC_VBACKPORCH));
    const auto polarity = [&](int id) {
        auto* list = Control<CComboBox>(id);
        const int sel = list->GetCurSel();
        return sel >= 0 && list->GetLBText(sel) == "-" ? kVModeNegative : kVModePositive;
    };
    e.hPolarity = polarity(IDC_HPOLARITY);
    e.vPolarity = polarity(IDC_VPOLARITY);
    // Reads the number behind the label of a read-out. The label must be the very constant
    // ShowEntry printed, as its length is what gets skipped; a text no longer than the label
    // counts as 0.
    const auto after = [&](int id, const char* label) {
        const std::string t = GetDlgItemText(id);
        const size_t n = std::string(label).size();
        return t.size() > n ? std::atof(t.c_str() + n) : 0.0;
    };
    // Rounded and not cut, since a decimal read back from text may lie just under the whole
    // number.
    e.hFrequency = static_cast<WORD>(std::lround(after(IDC_HFREQUENCY, kHFrequency) * 10));
    e.clockKHz = static_cast<DWORD>(std::lround(after(IDC_CLOCK, kClock) * 1000));
}

void D_ManualResolution::EnableAdvanced(bool on) {
    for (int id : kAdvancedEdits)
        EnableDlgItem(id, on);
    for (int id : kReadOuts)
        EnableDlgItem(id, on);
    EnableDlgItem(IDC_HPOLARITY, on);
    EnableDlgItem(IDC_VPOLARITY, on);
    EnableDlgItem(IDC_UPDATE_ADVANCED, on);
    // Needs both the request and a clock below the limit, so enabling the fields does not release
    // an entry that is too fast.
    const bool send = on && Entry().clockKHz < kClockLimitKHz;
    EnableDlgItem(IDC_TEST, send);
    EnableDlgItem(IDC_OK, send);
}

BOOL D_ManualResolution::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const int control = static_cast<int>(id);
    if (code == EN_CHANGE && !m_bShowing) {
        const bool short3 = control == IDC_REFRESH;
        const bool short4 = control == IDC_WIDTH || control == IDC_HTOTAL || control == IDC_HSYNC ||
                            control == IDC_HEIGHT || control == IDC_VTOTAL || control == IDC_VSYNC;
        // The refresh may have three characters and the other fields listed four. A longer text is
        // cut and written back under m_bShowing, which stops the rewrite from starting this again,
        // and the caret goes to the end.
        const size_t most = short3 ? 3 : 4;
        if (short3 || short4) {
            std::string text = GetDlgItemText(control);
            if (text.size() > most) {
                text.resize(most);
                m_bShowing = true;
                SetDlgItemText(control, text);
                m_bShowing = false;
                Control<CEdit>(control)->SetSel(static_cast<int>(most), static_cast<int>(most));
            }
        }
    }
    // Changes made by the dialog itself end here, so the edit handlers in the map run only for
    // typing.
    if (code == EN_CHANGE && m_bShowing) return TRUE;
    if ((code == BN_CLICKED || code == 0) && (control == IDC_CRT || control == IDC_REDUCED) && m_bInit) {
        if (control != m_nKindButton) {
            if (MessageBox(this, "The Advanced Setting parameters would be reset. Press OK to continue...",
                           "WARNING", MB_OKCANCEL) == IDOK) {
                m_nKindButton = control;
                // Marked before the recalculation, because that reads the blanking kind from the
                // button.
                CheckRadioButton(IDC_CRT, IDC_REDUCED, control);
                RecalcFromBasic();
                EnableAdvanced(true);
            } else {
                // On a refusal the mark goes back to the kind the entry was calculated with.
                CheckRadioButton(IDC_CRT, IDC_REDUCED, m_nKindButton);
            }
        }
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_ManualResolution::OnBasicChange() {
    // Closes the advanced fields, Test and OK, which no longer fit the new basic values, until
    // OnUpdateBasic has recalculated.
    if (m_bInit) EnableAdvanced(false);
}

void D_ManualResolution::OnAdvancedChange() {
    // The polarity lists report CBN_SELCHANGE, which OnCmdMsg does not hold back, so m_bShowing is
    // tested here as well.
    if (!m_bInit || m_bShowing) return;
    EnableDlgItem(IDC_TEST, FALSE);
    EnableDlgItem(IDC_OK, FALSE);
}

void D_ManualResolution::OnUpdateBasic() {
    RecalcFromBasic();
    EnableAdvanced(true);
}

void D_ManualResolution::OnUpdateAdvanced() {
    // Ends in ShowEntry, which turns Test and OK on again when the clock is within the limit.
    CalcFromAdvanced();
}

void D_ManualResolution::OnDestroy() {
    m_Work = m_Backup = VModeEntry{};
}
