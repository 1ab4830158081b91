// The Import to dialog: the .erom file, the modules and ports it goes to, and the writing.
#include "adjust/import_eeprom_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "adjust/computer_port.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// Fills a module list and a port list, takes a file that starts with the six bytes "EEPROM", and
// writes what follows that header to the chosen ports. OnInitDialog records the id behind each
// listed module in m_IDList, and OnOK turns the list selections back into ids through it, so the
// two must stay in the same order. OnBrowse checks only the header and stores the path in the ini
// file for the next opening; OnOK reads and checks the whole file again before any write.
constexpr UINT kBusyCursor = 186;
// Both bounds are exclusive. Firmware above the first but not above the second is listed, yet
// skipped when writing.
constexpr DWORD kListDate = 0x20081201, kWriteDate = 0x20090624;
constexpr DWORD kReadOnlyFlag = 0x1;
// The maximum includes the header, so at most 10240 - 6 = 10234 bytes go to a module.
constexpr int kFileMax = 10240, kHeader = 6;

bool HasHeader(const std::vector<char>& bytes) {
    // The size test comes first so that memcmp never reads past a shorter buffer.
    return bytes.size() >= kHeader && std::memcmp(bytes.data(), "EEPROM", kHeader) == 0;
}

// Up to `limit` bytes of the file; false when it cannot be opened.
bool ReadFile(const std::string& path, size_t limit, std::vector<char>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(limit, 0);
    in.read(out->data(), std::streamsize(limit));
    // Shrinks the buffer to what was read; a short or empty file still returns true, and callers
    // must check the size.
    out->resize(size_t(in.gcount()));
    return true;
}

DWORD Firmware(int link, int id) {
    // Starts at 0 so that a call that stores nothing gives a version that fails both date tests.
    unsigned long word = 0;
    G_ZOLNet[link].GetBIOSver(id, &word);
    return DWORD(word);
}

} // namespace

const char* EEPROMFileName() {
    if (G_ProductMode == 1) return "KV-HYD2x2v-EEPROM";
    if (G_ProductMode == 2) return "KV-Halvard-4H-EEPROM";
    return "KV-ZOL8000-EEPROM";
}

D_ImportEEPROMFile::D_ImportEEPROMFile(CWnd* parent) : CDialog(IDD, parent), m_Link(G_V.G_nCom) {}

const MessageMap* D_ImportEEPROMFile::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {OnCommand<&D_ImportEEPROMFile::OnBrowse>(IDC_BROWSE)}};
    return &map;
}

BOOL D_ImportEEPROMFile::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* modules = Control<CComboBox>(IDC_MODULE);
    // The entry for all modules takes index 0, so the module at m_IDList[k] is item k + 1.
    modules->AddString(G_ProductMode == 1   ? "Halvard-2x2V"
                       : G_ProductMode == 2 ? "Halvard-4H"
                                            : "All ZOL8000 / Ostrell2x2v");
    m_IDCount = 0;
    const int found = std::clamp(G_FoundCount[m_Link], 0, kModuleIDs);
    for (int k = 0; k < found && m_IDCount < int(std::size(m_IDList)); ++k) {
        const int id = G_FoundID[m_Link][k];
        // The range test must stay ahead of the G_Module lookup, and the module is asked for its
        // firmware only once its style matches.
        if (id < 0 || id >= kModuleIDs || G_Module[m_Link][id].I_Style != 17 ||
            Firmware(m_Link, id) <= kListDate)
            continue;
        modules->AddString(std::to_string(id + 1));
        m_IDList[m_IDCount++] = BYTE(id);
    }
    if (G_ProductMode == 1 || G_ProductMode == 2) EnableDlgItem(IDC_MODULE, FALSE);
    auto* ports = Control<CComboBox>(IDC_PORT);
    ports->AddString("All Computer Port");
    // The port list is narrowed only when exactly one module is listed; otherwise it offers four,
    // and OnOK skips a port the module lacks.
    const int sub = m_IDCount == 1 ? G_Module[m_Link][m_IDList[0]].B_SubType : -1;
    const int n = sub == 16 || sub == 18 || sub == 20 ? 2 : 4;
    for (int p = 1; p <= n; ++p)
        ports->AddString(std::to_string(p));
    modules->SetCurSel(0);
    ports->SetCurSel(0);
    char path[1024] = {};
    GetPrivateProfileString("Firmware", "EEPROMpathname", "", path, sizeof path, G_InitialDataIni.c_str());
    if (path[0]) {
        m_PathName = path;
        SetDlgItemText(IDC_PATH, m_PathName);
    }
    return TRUE;
}

void D_ImportEEPROMFile::OnBrowse() {
    CFileDialog open(TRUE, ".erom", nullptr, kReadOnlyFlag, "Firmware File(*.erom)|*.erom||", this);
    if (open.DoModal() != IDOK) return;
    const std::string path = open.GetPathName();
    std::vector<char> head;
    if (!ReadFile(path, kHeader, &head)) {
        MessageBox(this, "File not found.", "Error", MB_ICONHAND);
        return;
    }
    if (!HasHeader(head)) {
        MessageBox(this, "Check file again...", "Error", MB_ICONHAND);
        return;
    }
    // Reached only after both checks, so a rejected choice keeps the earlier path.
    m_PathName = path;
    WritePrivateProfileString("Firmware", "EEPROMpathname", m_PathName.c_str(), G_InitialDataIni.c_str());
    SetDlgItemText(IDC_PATH, m_PathName);
}

bool D_ImportEEPROMFile::WritePort(int id, int port, char* data, int length, const char* dots) {
    char name[64];
    std::strncpy(name, EEPROMFileName(), sizeof name - 1);
    name[sizeof name - 1] = 0;
    // The call gets the address of a local copy, so the caller's length stays the same for the
    // next port.
    int count = length;
    if (G_ZOLNet[m_Link].PLOX_ReadWriteFile(id, 0, name, data, &count, BYTE(port)) == 1) return true;
    MessageBox(this,
               "ID : " + std::to_string(id + 1) + " Computer Port : " + std::to_string(port + 1) +
                   " -- fail to write to EEPROM" + dots,
               "Error", MB_ICONHAND);
    return false;
}

// A file longer than the module data the program carries is refused rather than written cut short.
void D_ImportEEPROMFile::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    std::vector<char> file;
    // Reading one byte past the maximum exposes an oversized file: 10241 bytes come back and fail
    // the size test. The header test also guarantees at least six bytes, which the iterator
    // arithmetic below relies on.
    if (!ReadFile(m_PathName, kFileMax + 1, &file) || !HasHeader(file) || file.size() > size_t(kFileMax)) {
        MessageBox(this, "Check file again...", "Error", MB_ICONHAND);
        return;
    }
    std::vector<char> data(file.begin() + kHeader, file.end());
    data.resize(std::max<size_t>(data.size(), 1)); // a buffer even for an empty module file
    // Taken from the file and not from the padded buffer, so a file with only the header gives 0.
    const int length = int(file.size()) - kHeader;
    const int moduleItem = Control<CComboBox>(IDC_MODULE)->GetCurSel();
    const int portItem = Control<CComboBox>(IDC_PORT)->GetCurSel();
    // With ids 2 and 6 listed, item 2 gives m_IDList[1] = 6; item 0 or no selection means all.
    m_ChosenID = moduleItem <= 0 || moduleItem > m_IDCount ? kAll : m_IDList[moduleItem - 1];
    m_ChosenPort = portItem <= 0 ? kAll : BYTE(portItem - 1);

    bool ok = true;
    int written = 0;
    for (int k = 0; k < m_IDCount; ++k) {
        const int id = m_IDList[k];
        if (m_ChosenID != kAll && id != m_ChosenID) continue;
        if (G_Module[m_Link][id].I_Style != 17 || Firmware(m_Link, id) <= kWriteDate) continue;
        const int ports = ComputerPortCount(G_Module[m_Link][id].B_SubType, false);
        if (ports == 0) ok = false;
        if (m_ChosenPort == kAll) {
            for (int p = 0; p < ports; ++p) {
                // WritePort stands left of && so that the remaining ports are still written after
                // one fails.
                ok = WritePort(id, p, data.data(), length, " ...") && ok;
                ++written;
            }
        } else if (m_ChosenPort < ports) {
            ok = WritePort(id, m_ChosenPort, data.data(), length, "...") && ok;
            ++written;
        }
    }
    // A failed write has already shown its own message, so neither closing message follows it.
    if (ok && written > 0)
        MessageBox(this, "Import EEPROM file successful!!", "", MB_OK);
    else if (ok)
        MessageBox(this, "No EEPROM file was written: no listed module takes it.", "", MB_OK);
    EndDialog(IDOK);
}
