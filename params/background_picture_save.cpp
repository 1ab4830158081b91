// The Background Picture dialog's Save: the bitmap chosen, checked, converted and uploaded.
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "params/background_picture.h"
#include "params/background_picture_file.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

constexpr DWORD kSaveFlags = 0x801; // OFN_READONLY | OFN_PATHMUSTEXIST
constexpr UINT kBusyCursor = 186;
constexpr int kProgressCaption = 35;
// The bit of the extended output word that SaveFile clears and sets again after an upload.
constexpr WORD kPictureOn = 0x200;
// Replaces the chosen name when ListFirmware() is false.
const char* const kSingleName = "KV-Halvard-4H-BACKGROUND.osd";

// Accepts 0x20 to 0x7E, so spaces pass, while control characters and each byte of a UTF-8
// multibyte character fail. An empty name passes too.
bool PrintableAscii(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The width and height are the source bitmap's, with the minus sign put back on a top-down height,
// but the size is that of the converted file. Its leading four-byte count is left out: 2052 bytes
// show as 2.00.
std::string ProgressLine(const background_picture::BitmapHeader& h, std::size_t fileSize) {
    char text[256];
    std::snprintf(text, sizeof text, "Background Picture Width:%d Height:%d File Size:%.2fKbytes.. ", h.width,
                  h.topDown ? -h.height : h.height, double(fileSize - 4) / 1024.0);
    return text;
}

} // namespace

// Settles the name before SaveFile opens the bitmap: its length, its characters, and whether the
// module already holds it. A cancelled dialog, a refused replacement or a failed delete ends the
// save with nothing uploaded.
void D_BackgroundPicture::OnSave() {
    CFileDialog save(FALSE, ".bmp", nullptr, kSaveFlags, "Bitmap File(*.bmp)|*.bmp||", this);
    save.m_title = "Select File to Save to Module";
    if (save.DoModal() != IDOK || save.GetPathName().empty()) return;
    const std::string path = save.GetPathName();
    std::string name = save.GetFileName();
    if (name.size() > std::size_t(kNameLimit)) {
        MessageBox(this, "File name is too longer (limit 40 character)!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    // The name goes into the module's ASCII directory.
    if (!PrintableAscii(name)) {
        MessageBox(this, "File name must be printable ASCII characters!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    bool replaced = false;
    // Entry 0 is never compared. The bound keeps the index inside m_FileTable even if m_nfile is
    // larger than the table.
    for (int i = 1; i < std::min<int>(m_nfile, kEntries); ++i) {
        const std::string entry = EntryName(m_FileTable[i]);
        if (::strcasecmp(entry.c_str(), name.c_str()) != 0) continue;
        if (MessageBox(this, name + " already exists. \nDo you want to replace it?", "WARNING",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return;
        // The match ignores case, so the upload takes the module's own spelling: choosing logo.bmp
        // over a stored LOGO.BMP sends LOGO.BMP.
        name = entry;
        // The call takes a writable buffer, so it gets a copy and entry stays intact for the
        // failure message.
        std::string deleted = entry;
        if (!G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(m_ID, 12, deleted.data(), nullptr, nullptr, 0)) {
            MessageBox(this, entry + " file delete failure", "Error", MB_OK | MB_ICONHAND);
            return;
        }
        replaced = true;
    }
    SaveFile(path, name, replaced);
}

// Reads, checks, converts and uploads the bitmap while the progress window is open. Each way out
// after OpenProgress has to call CloseProgress, and progress must not be used after that. The name
// comes by value because it may be replaced below and is handed to the upload as a writable
// buffer. Only the last steps depend on replaced.
void D_BackgroundPicture::SaveFile(const std::string& path, std::string name, bool replaced) {
    using namespace background_picture;
    D_Progress* progress = G_pControlWnd->OpenProgress(kProgressCaption, "");
    progress->ShowWindow(SW_SHOW);
    RECT r;
    progress->GetWindowRect(&r);
    // SWP_NOSIZE makes the two zeros for the size ignored, so the window keeps its place and size
    // and only becomes topmost.
    progress->SetWindowPos(HWND_TOPMOST, r.left, r.top, 0, 0, SWP_NOSIZE);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        G_pControlWnd->CloseProgress();
        return;
    }
    SetCursor(LoadAppCursor(kBusyCursor));
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto header = ReadBitmapHeader(file);
    if (!header) {
        G_pControlWnd->CloseProgress();
        MessageBox(this, "It isn't Bitmap !!...", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    const tmodule& m = G_Module[G_V.G_nCom][m_ID];
    // Compares the source bitmap, not the converted picture, with the module's first output size.
    // Going over it is only a question to the user, and OK carries on.
    if ((header->width > m.B_OutputSize[0].width || header->height > m.B_OutputSize[0].height) &&
        MessageBox(
            this,
            "The system has detected that the size of the picture (pixel) you have selected is greater than "
            "the Halvard\u2019s output resolution. The system is unable to display the background picture. "
            "Do you wish to continue?",
            "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        G_pControlWnd->CloseProgress();
        return;
    }
    // The same test ConvertBitmapToPictureFile makes, so the text shows just when the picture goes
    // the slower way through a device context.
    if (!TakesDirectPath(*header)) progress->m_Status->SetWindowText("Stretch Bitmap...");
    auto picture = ConvertBitmapToPictureFile(file, *header);
    if (!picture) {
        G_pControlWnd->CloseProgress();
        return;
    }
    progress->m_Status->SetWindowText("Update Background Picture to Flash..");
    const std::string line = ProgressLine(*header, picture->size());
    // The clock gets the line without its seconds, along with the start tick; the window shows the
    // same line starting from zero.
    SetProgressRelayClock({line, GetTickCount()});
    progress->m_Second->SetWindowText(line + "0 seconds");
    SetCursor(LoadAppCursor(kBusyCursor));
    if (!ListFirmware()) name = kSingleName;
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    const char kind = ListFirmware() ? 3 : 1;
    const unsigned long packet = m_BiosDate < kSmallPackets ? 65536 : 1280;
    const int done = net.PLOX_Upload_EPC1_Font(m_ID, name.data(), reinterpret_cast<char*>(picture->data()),
                                               picture->size(), G_pControlWnd->GetSafeHwnd(), kind, packet);
    if (done) {
        // Needed when the upload reused a name: the single fixed one, or an entry that was just
        // replaced. The word is sent once with the bit off and once with it on, its other bits
        // unchanged, and it ends with the bit on even if it was off before. A new name in the list
        // leaves the word alone.
        if (!ListFirmware() || replaced) {
            tmodule& mm = G_Module[G_V.G_nCom][m_ID];
            mm.SetExtOutputWord(static_cast<WORD>(mm.ExtOutputWord() & ~kPictureOn));
            net.RUV_ANY(G_V.G_nID, 24, mm.B_ExtOutput, 0);
            mm.SetExtOutputWord(static_cast<WORD>(mm.ExtOutputWord() | kPictureOn));
            net.RUV_ANY(G_V.G_nID, 24, mm.B_ExtOutput, 0);
        }
        RefreshFileList();
        G_pControlWnd->CloseProgress();
        MessageBox(this, "Save File Successful!!", "", MB_OK);
    } else {
        G_pControlWnd->CloseProgress();
        MessageBox(this, "Update failure!!", "", MB_OK);
    }
}
