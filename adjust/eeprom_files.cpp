// The Set offset dialog's "All Resolution modes": Export and Import of .erom files.
#include <cstring>
#include <fstream>
#include <vector>

#include "adjust/import_eeprom_file.h"
#include "adjust/set_offset.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

// Copies a position file between the module's EEPROM and the user's disk. Export reads the whole
// file into memory and checks its length before it opens the chosen path, so a refused export
// leaves an existing file as it was. Import leaves the work to its own dialog and afterwards
// reloads this one if the choice covered the current module and port.
constexpr DWORD kSaveFlags = 0x802; // overwrite prompt, existing folder
constexpr int kExportMax = 10240;

} // namespace

// The module may deliver more than an .erom file carries: such a file is refused, nothing written.
void D_SetOffset::OnExport() {
    CFileDialog save(FALSE, ".erom", nullptr, kSaveFlags, "Pos File(*.erom)|*.erom||", this);
    save.m_title = "Export";
    if (save.DoModal() != IDOK) return;
    char name[64];
    // strncpy adds no terminator when the source fills the space, so the last byte is set by hand.
    // Names are cut at 63 characters.
    std::strncpy(name, EEPROMFileName(), sizeof name - 1);
    name[sizeof name - 1] = 0;
    std::vector<char> buffer(kReplyBufSize, 0);
    int length = 0;
    const char got =
        G_ZOLNet[m_Link].PLOX_ReadWriteFile(G_V.G_nID, 1, name, buffer.data(), &length, m_ComputerPort);
    if (got != 1 || length <= 0) {
        MessageBox(this, "EEPROM file does not exist. Please \"Save to EEPROM\" and try again.", "Export",
                   MB_OK);
        return;
    }
    if (length > kExportMax) {
        MessageBox(this, "EEPROM file is too long to export.", "Export", MB_OK);
        return;
    }
    std::ofstream out(save.GetPathName(), std::ios::binary | std::ios::trunc);
    if (!out) {
        MessageBox(this, "Unable to export!!", "Export", MB_OK);
        return;
    }
    // The six marker bytes precede the data, so 100 bytes from the module make a 106-byte file.
    out.write("EEPROM", 6);
    out.write(buffer.data(), length);
    out.close();
    // The stream is tested after close, so a failure in the final flush is also reported.
    MessageBox(this, out ? "Successful!!" : "Unable to export!!", "Export", MB_OK);
}

void D_SetOffset::OnImport() {
    D_ImportEEPROMFile import;
    if (import.DoModal() != IDOK) return;
    const BYTE all = D_ImportEEPROMFile::kAll;
    const bool everything = import.m_ChosenID == all && import.m_ChosenPort == all;
    const bool ours = import.m_ChosenID == G_V.G_nID &&
                      (import.m_ChosenPort == all || import.m_ChosenPort == m_ComputerPort);
    if (everything || ours) {
        OnLoadFromEEPROM();
        m_IsSaved = 1;
    }
}
