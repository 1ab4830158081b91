// The Preset Time dialog.
#include "presets/preset_time.h"

#include <cstdlib>

#include "moduledb/tables/globals.h"
#include "platform/controls.h"
#include "platform/ddx.h"

namespace {

// The leading decimal number of a text; 0 without one.
long LeadingNumber(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

bool ValidLink(int link, int id) {
    return link >= 0 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

} // namespace

D_PresetTime::D_PresetTime(CWnd* parent, int link, int moduleId, int unused)
    : CDialog(IDD, parent), m_nLink(link), m_nID(moduleId), m_nUnused(unused) {}

void D_PresetTime::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kEdits; ++i) {
        DDX_Text(pDX, kFirstEdit + i, m_strTime[i]);
        DDV_MaxChars(pDX, m_strTime[i], 2);
    }
}

BOOL D_PresetTime::OnInitDialog() {
    if (ValidLink(m_nLink, m_nID)) {
        // Walks the times as one run of bytes from the first hour on, so the table must stay
        // packed bytes in the order of the edit fields.
        const BYTE* times = &G_Module[m_nLink][m_nID].B_KeypadPresetTimes[0].hour;
        for (int i = 0; i < kEdits; ++i)
            m_strTime[i] = std::to_string(times[i]);
    }
    // The texts are set first because the base call moves them into the controls.
    return CDialog::OnInitDialog();
}

void D_PresetTime::KeepInRange(int id) {
    auto* edit = Control<CEdit>(id);
    const long value = LeadingNumber(edit->GetWindowText());
    // Every third field is an hour: offsets 0 and 3 stop at 23, offset 4 at 59.
    const long limit = (id - kFirstEdit) % 3 == 0 ? 23 : 59;
    if (value < 0) {
        edit->SetWindowText("0");
    } else if (value > limit) {
        edit->SetWindowText(std::to_string(limit));
        edit->SetSel(0, 2);
    }
}

BOOL D_PresetTime::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Runs for any notification code of an edit field, and only while the control exists; the
    // message then takes its normal route.
    if (id >= UINT(kFirstEdit) && id < UINT(kFirstEdit + kEdits) && GetDlgItem(int(id))) KeepInRange(int(id));
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_PresetTime::OnOK() {
    // A failed exchange keeps the dialog open with the record untouched.
    if (!UpdateData(TRUE)) return;
    if (ValidLink(m_nLink, m_nID)) {
        BYTE* times = &G_Module[m_nLink][m_nID].B_KeypadPresetTimes[0].hour;
        for (int i = 0; i < kEdits; ++i)
            times[i] = static_cast<BYTE>(LeadingNumber(m_strTime[i]));
        // The record is written before the call, which gets a pointer into it.
        G_ZOLNet[m_nLink].RUV_ANY(m_nID, 8, times, 0);
    }
    EndDialog(IDOK);
}
