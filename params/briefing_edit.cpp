// The Briefing's list editing and its list files: Add, Insert, Alteration, Remove, Clear, Load, Save.
#include <algorithm>
#include <fstream>

#include "moduledb/tables/globals.h"
#include "params/add_process.h"
#include "params/brief_list.h"
#include "params/briefing.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kEntries = 100;
// Open: read-only box checked, the file must exist; save: explorer style, the path must exist, ask
// before overwriting.
constexpr DWORD kOpenFlags = 0x1001, kSaveFlags = 0x80802;

bool Full(int count) {
    if (count < kEntries) return false;
    MessageBox(nullptr, "Can't Add Process (Max = 100).", "Warning", MB_ICONEXCLAMATION);
    return true;
}

} // namespace

void D_Briefing::OnAdd() {
    if (Full(m_nCount)) return;
    ScrollToRow(m_nCount);
    D_AddProcess dlg(this, m_nCount, m_nCount, D_AddProcess::kAdd);
    if (dlg.DoModal() != IDOK) return;
    InsertRow(m_nCount);
    m_nCurrent = m_nCount;
    ++m_nCount;
    SelectRow(m_nCurrent);
    SetTitle(true);
    m_bModified = 1;
}

void D_Briefing::OnInsert() {
    // A full table has no slot for the entry the insert would push off its end.
    if (Full(m_nCount)) return;
    ScrollToRow(m_nCurrent);
    if (m_nCurrent == -1) m_nCurrent = 0;
    D_AddProcess dlg(this, m_nCount, m_nCurrent, D_AddProcess::kInsert);
    if (dlg.DoModal() != IDOK) return;
    CListCtrl& list = PlayList();
    while (list.GetItemCount() > m_nCurrent)
        list.DeleteItem(m_nCurrent);
    for (int i = m_nCurrent; i <= m_nCount; ++i)
        InsertRow(i);
    SetTitle(true);
    SelectRow(m_nCurrent);
    m_bModified = 1;
    ++m_nCount;
}

void D_Briefing::OnAlteration() {
    if (m_nCurrent == -1) m_nCurrent = 0;
    ScrollToRow(m_nCurrent);
    D_AddProcess dlg(this, m_nCount, m_nCurrent, D_AddProcess::kAlteration);
    if (dlg.DoModal() != IDOK) return;
    WriteRowText(m_nCurrent);
    SetTitle(true);
    m_bModified = 1;
}

void D_Briefing::OnRemove() {
    // 1-3.
    if (m_nCurrent == -1) return;
    ScrollToRow(m_nCurrent);
    SetTitle(true);
    m_bModified = 1;
    if (m_nCurrent >= m_nCount) return;
    // 4.
    for (int i = m_nCurrent; i < m_nCount - 1; ++i) {
        G_BriefProcess[i] = G_BriefProcess[i + 1];
        WriteRowText(i);
    }
    --m_nCount;
    PlayList().DeleteItem(m_nCount);
    NumberRows();
    // 5.
    m_nCurrent = std::min(m_nCurrent, m_nCount - 1);
    SelectRow(m_nCurrent);
}

bool D_Briefing::SaveFirst() {
    if (MessageBox(this, "Save changes to the file?", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return true;
    return OnSave() == 1;
}

void D_Briefing::OnClear() {
    if (m_nCount > 0 && !SaveFirst()) return;
    PlayList().DeleteAllItems();
    for (tbriefprocess& e : G_BriefProcess)
        e = {};
    m_nCount = 0;
    m_nCurrent = -1;
    SetTitle(true);
    m_bModified = 1;
}

void D_Briefing::OnLoad() {
    // 1.
    if (m_bModified == 1 && m_nCount > 0 && !SaveFirst()) return;
    // 2.
    const BriefListKind kind = CurrentBriefListKind(BriefCodeForm::LoadSave);
    CFileDialog dlg(TRUE, kind.extension.c_str(), nullptr, kOpenFlags, kind.filter.c_str(), this);
    if (dlg.DoModal() != IDOK) return;
    // 3. The path and the clean state are taken only once the file opens, so that a failed Load
    // leaves the list as it was, unsaved changes included.
    const std::string path = dlg.GetPathName();
    if (!std::ifstream(path)) {
        MessageBox(nullptr, path + "\nFile not found.", "Error", MB_ICONEXCLAMATION);
        return;
    }
    m_strFilePath = path;
    m_bModified = 0;
    // 4.
    SetTitle(false);
    PlayList().DeleteAllItems();
    ReadList(m_strFilePath);
    m_nCurrent = 0;
    if (m_nCount > 0) SelectRow(m_nCurrent);
}

int D_Briefing::OnSave() {
    const BriefListKind kind = CurrentBriefListKind(BriefCodeForm::LoadSave);
    CFileDialog dlg(FALSE, kind.extension.c_str(), nullptr, kSaveFlags, kind.filter.c_str(), this);
    if (dlg.DoModal() != IDOK) return 0;
    m_bModified = 0;
    m_strFilePath = dlg.GetPathName();
    SetTitle(false);
    WriteBriefListFile(m_strFilePath, m_nCount);
    return 1;
}

void D_Briefing::OnDblClkList(NMHDR*, LRESULT* result) {
    SelectRow(m_nCurrent);
    if (result) *result = 0;
}
