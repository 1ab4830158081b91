// The Add Process dialog of the Briefing.
#include "params/add_process.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "presets/module/open_save_file.h"

namespace {

constexpr int kName = 1250, kHour = 1257, kMinute = 1105, kSecond = 1106, kFile = 1252, kBrowse = 1035;
constexpr int kEntries = 100;
constexpr UINT kNameLimit = 255;

} // namespace

// The count is the number of entries in use and the index the slot to write; an index equal to the
// count appends.
D_AddProcess::D_AddProcess(CWnd* parent, int count, int index, int mode)
    : CDialog(IDD, parent), m_nCount(count), m_nIndex(index), m_nMode(mode) {}

const MessageMap* D_AddProcess::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_AddProcess::OnChangeHour>(kHour, EN_CHANGE),
                                    OnCommand<&D_AddProcess::OnChangeMinute>(kMinute, EN_CHANGE),
                                    OnCommand<&D_AddProcess::OnChangeSecond>(kSecond, EN_CHANGE),
                                    OnCommand<&D_AddProcess::OnBrowse>(kBrowse),
                                }};
    return &map;
}

// Only the name and path are exchanged; the times are kept current by the change handlers.
void D_AddProcess::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kName, m_strProcessName);
    DDX_Text(pDX, kFile, m_strLoadFile);
}

BOOL D_AddProcess::OnInitDialog() {
    // The members are filled before the base class call, which moves the name and path into their
    // fields through DoDataExchange. An alteration with an index outside the table starts blank.
    if (m_nMode == kAlteration && m_nIndex >= 0 && m_nIndex < kEntries) {
        const tbriefprocess& e = G_BriefProcess[m_nIndex];
        m_h = e.hours;
        m_m = e.minutes;
        m_s = e.seconds;
        m_strProcessName = e.name;
        m_strLoadFile = e.path;
    } else {
        m_h = m_m = m_s = 0;
        m_strProcessName.clear();
        m_strLoadFile.clear();
    }
    CDialog::OnInitDialog();
    static_cast<CEdit*>(GetDlgItem(kName))->SetLimitText(kNameLimit);
    SetDlgItemText(kHour, std::to_string(m_h));
    SetDlgItemText(kMinute, std::to_string(m_m));
    SetDlgItemText(kSecond, std::to_string(m_s));
    if (m_nMode == kAlteration) SetWindowText("Alteration");
    if (m_nMode == kInsert) SetWindowText("Insert Process");
    return TRUE;
}

// A value out of range is not stored directly. Rewriting the field raises EN_CHANGE again, and
// that second call stores it: 75 minutes becomes "59" and then 59. Empty or non-numeric text reads
// as 0 and the field is left as typed.
void D_AddProcess::TakeTime(int id, int high, int& value) {
    const long v = std::strtol(GetDlgItemText(id).c_str(), nullptr, 10);
    if (v > high) {
        SetDlgItemText(id, std::to_string(high));
    } else if (v < 0) {
        SetDlgItemText(id, "0");
    } else {
        value = static_cast<int>(v);
    }
}

void D_AddProcess::OnChangeHour() {
    // 24 itself is accepted, not just 0 to 23.
    TakeTime(kHour, 24, m_h);
}

void D_AddProcess::OnChangeMinute() {
    TakeTime(kMinute, 59, m_m);
}

void D_AddProcess::OnChangeSecond() {
    TakeTime(kSecond, 59, m_s);
}

void D_AddProcess::OnBrowse() {
    std::string path;
    // A link in use picks from the group files; otherwise the choice is a file for the current
    // module's style.
    if (G_LinkInUse[G_V.G_nCom] == 1) {
        D_OpenSaveGroupFile dlg(this, 2);
        if (dlg.DoModal() != IDOK) return;
        path = dlg.m_strResultPath;
    } else {
        D_OpenSaveFile dlg(this, 0, G_Module[G_V.G_nCom][G_V.G_nID].I_Style);
        if (dlg.DoModal() != IDOK) return;
        path = dlg.m_strSelectedPath;
    }
    if (path.empty()) return;
    // Opening the file is the test that it exists. On failure the field keeps its earlier path.
    if (std::ifstream(path))
        SetDlgItemText(kFile, path);
    else
        MessageBox(nullptr, path + "\nFile not found.", "Error", MB_ICONEXCLAMATION);
}

void D_AddProcess::OnOK() {
    // Brings in the name and path, including one set by OnBrowse; the times are already in the
    // members.
    UpdateData(TRUE);
    const tbriefprocess entry{m_strProcessName, m_strLoadFile, m_h, m_m, m_s};
    // An index outside the table writes nothing, yet the dialog still closes with OK.
    if (m_nIndex < 0 || m_nIndex >= kEntries) {
        // no slot to write
    } else if (m_nIndex == m_nCount || m_nMode == kAlteration) {
        G_BriefProcess[m_nIndex] = entry;
    } else if (m_nIndex < m_nCount) {
        // Moves entries up from the end so that none is overwritten before it is copied. With 5
        // entries and index 2, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2. In a full table
        // the last entry drops out. The global count is not changed here.
        for (int i = std::min(m_nCount, kEntries - 1); i > m_nIndex; --i)
            G_BriefProcess[i] = G_BriefProcess[i - 1];
        G_BriefProcess[m_nIndex] = entry;
    }
    CDialog::OnOK();
}
