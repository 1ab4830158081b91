// The DCLK shift dialog: bar 1396 and edit 1395 show the shift of output 0's present mode.
#include "engineering/dclk_shift.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "firmware/module_info_record.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "scroll_step.h"

namespace {

constexpr int kForAll = 1474, kModeName = 1162, kShiftBar = 1396, kShiftEdit = 1395, kStartSetup = 1560,
              kStop = 1263, kDefault = 1397;
// The shift table takes bytes 322 to 421 of the record, one byte per mode code.
constexpr int kTableSize = 100, kTableAt = 322, kDefaultShift = 19;
constexpr const char* kRecordFile = "KV-Ostrell-EXDATA";

std::string ModeName(int modeIndex) {
    return modeIndex >= 0 && modeIndex < kOutputModeCount ? G_ResolutionName[G_ModeNameIndex[modeIndex]]
                                                          : std::string();
}

// The -1 for an index outside the mode list makes ShiftOf and SetShift treat it as a mode without
// a table entry.
int CodeOf(int modeIndex) {
    return modeIndex >= 0 && modeIndex < kOutputModeCount ? G_OutputModeCode[modeIndex] : -1;
}

// The number the digits at [from, from + count) of the text give; a character that is no digit, or
// lies past the text's end, counts as 0.
int DigitsAt(const char* text, size_t length, size_t from, size_t count) {
    int v = 0;
    // Each bad character still takes up a decimal place: "20/5" gives 2005, and a text that is too
    // short gives 0 for the missing digits.
    for (size_t i = from; i < from + count; ++i)
        v = v * 10 + (i < length && std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : 0);
    return v;
}

} // namespace

// Takes a mode code, not a mode index; OnForAllResolution converts with CodeOf first. Code 9 gives
// 22, and a code not listed gives 19.
int DefaultDCLKShift(int code) {
    switch (code) {
    case 9:
        return 22;
    case 10:
        return 21;
    case 15:
        return 25;
    case 22:
        return 16;
    case 26:
        return 18;
    case 28:
        return 20;
    case 31:
        return 21;
    case 32:
        return 14;
    case 33:
        return 23;
    case 34:
        return 16;
    case 35:
        return 18;
    case 39:
        return 26;
    default:
        return kDefaultShift;
    }
}

D_DCLKShift::D_DCLKShift(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_DCLKShift::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_DCLKShift::OnHScroll>(),
                                    OnCommand<&D_DCLKShift::OnDefault>(kDefault),
                                    OnCommand<&D_DCLKShift::OnForAllResolution>(kForAll),
                                    OnCommand<&D_DCLKShift::OnStartSetup>(kStartSetup),
                                    OnCommand<&D_DCLKShift::OnStop>(kStop),
                                }};
    return &map;
}

// The selection is looked up again on each call and not range-checked, so it must name a module
// record for as long as the dialog is open.
tmodule& D_DCLKShift::Module() const {
    return G_Module[G_V.G_nCom][G_V.G_nID];
}

bool D_DCLKShift::Ostrell() const {
    return Module().I_Style == 18;
}

// Bit 7 of the sub-type selects ten modes from each of the 60 Hz and 50 Hz lists instead of seven,
// so a full setup has 20 or 14 steps.
int D_DCLKShift::ModesPerList() const {
    return (Module().B_SubType & 0x80) ? 10 : 7;
}

// The table is indexed by mode code; codes of 100 and above have no entry.
int D_DCLKShift::ShiftOf(int modeIndex) const {
    const int code = CodeOf(modeIndex);
    return code >= 0 && code < kTableSize ? Module().B_DCLKShift[code] : 0;
}

// A mode without a table entry is skipped silently, so a shift sent for it is not remembered here.
void D_DCLKShift::SetShift(int modeIndex, int shift) {
    const int code = CodeOf(modeIndex);
    if (code >= 0 && code < kTableSize) Module().B_DCLKShift[code] = static_cast<BYTE>(shift);
}

// The key is the mode's name, so a later shift for the same name replaces the earlier one.
void D_DCLKShift::NoteShift(int modeIndex, int shift) {
    const std::string path = G_DataRoot + G_DataFolder + "/DLCK.set";
    WritePrivateProfileString("DCLK Info", ModeName(modeIndex).c_str(), std::to_string(shift).c_str(),
                              path.c_str());
}

// The mode's name and shift shown, and the shift taken as the one last sent, so that the next step
// away from it goes out.
void D_DCLKShift::ShowMode(int modeIndex) {
    const int shift = ShiftOf(modeIndex);
    SetDlgItemText(kModeName, ModeName(modeIndex));
    Control<CScrollBar>(kShiftBar)->SetScrollPos(shift);
    m_strShift = std::to_string(shift);
    SetDlgItemText(kShiftEdit, m_strShift);
    m_nLastShift = shift;
}

// Changes only the program's record of output 0; callers send ZOL_Setmode themselves. The index
// must be valid, as the tables are read unchecked.
void D_DCLKShift::Retime(int i) {
    tmodule& m = Module();
    m.B_OutputMode[0] = i;
    m.B_OutputAspect[0] = G_OutputModeAspect[i];
    // 9 and 31 are mode indexes here, not the mode codes DefaultDCLKShift switches on; their width
    // is fixed at 1360 instead of taken from the size table.
    m.B_OutputSize[0].width = i == 9 || i == 31 ? 1360 : G_OutputModeSize[i].width;
    m.B_OutputSize[0].height = G_OutputModeSize[i].height;
}

// The size test comes before the marker comparison, so bytes 4 to 9 are looked at only in a
// full-size record.
bool D_DCLKShift::ReadOstrellRecord(std::vector<uint8_t>* record) {
    // The table lies inside the checked bytes only when the record is whole.
    return ReadModuleOstrellExData(G_ZOLNet[G_V.G_nCom], G_V.G_nID, record) == ExDataRead::Good &&
           record->size() == size_t(kExDataOstrellSize) && std::memcmp(record->data() + 4, "ExData", 6) == 0;
}

BOOL D_DCLKShift::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bSetupRunning = 0;
    m_nSetupStep = 0;
    const int current = Module().B_OutputMode[0];
    auto setUpBar = [&] {
        auto* bar = Control<CScrollBar>(kShiftBar);
        bar->SetScrollRange(0, 255);
        bar->SetScrollPos(ShiftOf(current));
        m_strShift = std::to_string(ShiftOf(current));
        SetDlgItemText(kShiftEdit, m_strShift);
        m_nLastShift = ShiftOf(current);
    };
    if (!Ostrell()) {
        setUpBar();
        EnableDlgItem(kStartSetup, FALSE);
        EnableDlgItem(kStop, FALSE);
        return TRUE;
    }
    std::vector<uint8_t> record;
    if (!ReadOstrellRecord(&record)) {
        for (int id : {kDefault, kShiftBar, kShiftEdit, kStop})
            EnableDlgItem(id, FALSE);
        return TRUE;
    }
    // The module's own table must be in place before setUpBar runs, because the bar, the edit and
    // m_nLastShift are all filled from it through ShiftOf.
    std::memcpy(Module().B_DCLKShift, record.data() + kTableAt, kTableSize);
    setUpBar();
    SetDlgItemText(kModeName, ModeName(current));
    EnableDlgItem(kStop, FALSE);
    for (int i = 0; i < kOutputModeCount; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "Mode %.2d \t%.30s \t\t\tDCLK_Shift %d", CodeOf(i),
                      ModeName(i).c_str(), ShiftOf(i));
        TraceDataEx(0, line, 0, nullptr, 0);
    }
    return TRUE;
}

void D_DCLKShift::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetDlgCtrlID() != kShiftBar) return;
    const int v = ScrollStep(*bar, code, pos, 0, 255);
    bar->SetScrollPos(v);
    // One drag can report the same position several times; only a real change is stored, sent and
    // noted.
    if (v == m_nLastShift) return;
    m_nLastShift = v;
    m_strShift = std::to_string(v);
    SetDlgItemText(kShiftEdit, m_strShift);
    const int current = Module().B_OutputMode[0];
    SetShift(current, v);
    // The byte's bit pattern is what counts: where char is signed, 200 is passed as -56, still
    // 0xC8.
    G_ZOLNet[G_V.G_nCom].RUV_DCLKShift(G_V.G_nID, static_cast<char>(v), 0);
    NoteShift(current, v);
}

void D_DCLKShift::OnDefault() {
    const int current = Module().B_OutputMode[0];
    SetShift(current, kDefaultShift);
    Control<CScrollBar>(kShiftBar)->SetScrollPos(kDefaultShift);
    m_strShift = std::to_string(kDefaultShift);
    SetDlgItemText(kShiftEdit, m_strShift);
    // Keeps the next scroll comparison in step with the value sent here; otherwise a move back to
    // the previous position would be dropped as unchanged.
    m_nLastShift = kDefaultShift;
    G_ZOLNet[G_V.G_nCom].RUV_DCLKShift(G_V.G_nID, kDefaultShift, 0);
    NoteShift(current, kDefaultShift);
}

void D_DCLKShift::OnForAllResolution() {
    CZOL_Net& link = G_ZOLNet[G_V.G_nCom];
    const int id = G_V.G_nID;
    const int current = Module().B_OutputMode[0];
    unsigned char text[256] = {};
    link.PLOX_Get_BIOSVersion(id, 0, text);
    const char* t = reinterpret_cast<const char*>(text);
    const size_t length = strnlen(t, sizeof text);
    int count = 23;
    if (Module().B_BoardClass == 1) {
        count = 8;
    } else {
        // In version text made of 20-character entries with the date at offset 9, class 0 takes
        // its date from the second entry (month at 29, year at 35) and other classes from the
        // first (9 and 15).
        const bool classZero = Module().B_BoardClass == 0;
        const int year = DigitsAt(t, length, classZero ? 35 : 15, 4);
        const int month = DigitsAt(t, length, classZero ? 29 : 9, 2);
        // A date of 04/30/2005 gives 9 modes and 05/01/2005 gives 23. Text without digits reads as
        // year 0 and so gets the shorter list.
        count = year < 2005 || (year == 2005 && month < 5) ? 9 : 23;
    }
    // Returns the default even when the mode's code has no table entry, so the caller sends it all
    // the same.
    auto applyDefault = [&](int modeIndex) {
        const int shift = DefaultDCLKShift(CodeOf(modeIndex));
        SetShift(modeIndex, shift);
        return shift;
    };
    if (Ostrell()) {
        const int n = ModesPerList();
        for (const int* list : {G_ModeList60Hz, G_ModeList50Hz})
            for (int k = 0; k < n; ++k)
                link.RUV_DCLKShift(id, static_cast<char>(applyDefault(list[k])), 0);
    } else {
        for (int k = 0; k < count && k < kOutputResolutionChoices; ++k) {
            const int shift = applyDefault(G_OutputResolutionChoice[k]);
            // The shift command carries no mode, so the mode it is meant for is selected first.
            link.ZOL_Setmode(id, CodeOf(G_OutputResolutionChoice[k]), 0);
            link.RUV_DCLKShift(id, static_cast<char>(shift), 0);
        }
    }
    // The loop above leaves the module on the last mode it selected; this returns it to the one it
    // had at the start.
    link.ZOL_Setmode(id, CodeOf(current), 0);
    if (!Ostrell()) return;
    Retime(current);
    link.ZOL_Setmode(id, CodeOf(current), 0);
    ShowMode(current);
    if (G_pControlWnd) G_pControlWnd->OnGroupLayout2x2();
}

// Each press shows one mode: the 60 Hz list first, then the 50 Hz list. With n = 7, step 7 is the
// first 50 Hz mode and the fifteenth press ends the run through OnStop.
void D_DCLKShift::OnStartSetup() {
    // Saved on the first press only, since Retime overwrites output 0's mode at each step and a
    // later save would lose the mode to return to.
    if (!m_bSetupRunning) m_nSavedModeIndex = Module().B_OutputMode[0];
    m_bSetupRunning = 1;
    const int n = ModesPerList(), s = m_nSetupStep;
    if (s >= 2 * n) {
        OnStop();
        return;
    }
    const int mode = s < n ? G_ModeList60Hz[s] : G_ModeList50Hz[s - n];
    CZOL_Net& link = G_ZOLNet[G_V.G_nCom];
    link.ZOL_Setmode(G_V.G_nID, CodeOf(mode), 0);
    // The record gets the new mode and size before the layout call below, so the layout runs with
    // them already in place.
    Retime(mode);
    if (G_pControlWnd) G_pControlWnd->OnGroupLayout2x2();
    link.RUV_DCLKShift(G_V.G_nID, static_cast<char>(ShiftOf(mode)), 0);
    ShowMode(mode);
    SetDlgItemText(kStartSetup, "Next");
    EnableDlgItem(kStop, TRUE);
    ++m_nSetupStep;
}

// Needs the mode index saved by OnStartSetup, which is why the Stop button stays disabled until a
// step has run. Shifts changed during the run stay in the table.
void D_DCLKShift::OnStop() {
    m_bSetupRunning = 0;
    m_nSetupStep = 0;
    SetDlgItemText(kStartSetup, "Start Setup");
    EnableDlgItem(kStop, FALSE);
    Retime(m_nSavedModeIndex);
    G_ZOLNet[G_V.G_nCom].ZOL_Setmode(G_V.G_nID, CodeOf(m_nSavedModeIndex), 0);
    ShowMode(m_nSavedModeIndex);
    if (G_pControlWnd) G_pControlWnd->OnGroupLayout2x2();
}

void D_DCLKShift::OnOK() {
    if (Ostrell()) {
        std::vector<uint8_t> record;
        // The record is read afresh and only its 100 table bytes are replaced, so its other
        // settings go back as the module holds them.
        if (ReadOstrellRecord(&record)) {
            std::memcpy(record.data() + kTableAt, Module().B_DCLKShift, kTableSize);
            // Sealing comes after the table is copied in, so that the seal covers the bytes
            // actually written.
            SealExData(record, ExDataForm::Ostrell);
            std::string name = kRecordFile;
            int length = kExDataOstrellSize;
            if (G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(
                    G_V.G_nID, 0, name.data(), reinterpret_cast<char*>(record.data()), &length, 0) == 1)
                MessageBox(this, "Save KV-Ostrell-EXDATA Succeed!!", "WARNING", MB_ICONEXCLAMATION);
        }
        // Closing in the middle of a setup puts the saved mode back first, so the module is not
        // left on a setup mode.
        if (m_bSetupRunning) OnStop();
    }
    CDialog::OnOK();
}
