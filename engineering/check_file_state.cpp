// The check file state dialog: each button reads one chosen backup file.
#include "engineering/check_file_state.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_work_areas.h"
#include "platform/user_dialogs.h"

namespace {

constexpr DWORD kPathMustExist = 0x800 | 0x1000;
constexpr size_t kSystemAgiMax = 20240;
constexpr size_t kModuleSysMax = 10240;
constexpr size_t kPresetMax = 20480;
constexpr int kPresetDataStart = 4;
constexpr int kProcessBlocks = 4;

// The chosen file's path, empty on Cancel.
std::string ChooseFile(CWnd* owner, const char* ext, const char* filter) {
    CFileDialog open(TRUE, ext, nullptr, kPathMustExist, filter, owner);
    if (open.DoModal() != IDOK) return {};
    return open.GetPathName();
}

// At most `limit` bytes of the file; false when it cannot be opened.
bool ReadAtMost(const std::string& path, size_t limit, std::vector<BYTE>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(limit, 0);
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(limit));
    out->resize(static_cast<size_t>(in.gcount()));
    return true;
}

} // namespace

D_CheckFileState::D_CheckFileState(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_CheckFileState::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_CheckFileState::OnSystemAgi>(2061),
                                    OnCommand<&D_CheckFileState::OnModuleSys>(2062),
                                    OnCommand<&D_CheckFileState::OnPreset>(2063),
                                }};
    return &map;
}

void D_CheckFileState::OnSystemAgi() {
    const std::string path = ChooseFile(this, ".agi", "Bitmap File(*.agi)|*.agi||");
    std::vector<BYTE> image;
    if (path.empty() || !ReadAtMost(path, kSystemAgiMax, &image)) return;
    if (image.empty()) {
        MessageBox(this, "Read Backup System.agi file error!!", "Error", MB_ICONHAND);
        return;
    }
    // Parsed into tables of its own, as a module of family 15 stores it; the program's stay untouched.
    tgroupheader header{};
    std::vector<tgroupmembers> members(1);
    LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &header, members.data(), 15);
}

void D_CheckFileState::OnModuleSys() {
    const std::string path = ChooseFile(this, ".sys", "Bitmap File(*.sys)|*.sys||");
    std::vector<BYTE> file;
    if (!path.empty()) ReadAtMost(path, kModuleSysMax, &file);
}

void D_CheckFileState::OnPreset() {
    const std::string path = ChooseFile(this, nullptr, "Bitmap File(*.*)|*.*||");
    std::vector<BYTE> file;
    if (path.empty() || !ReadAtMost(path, kPresetMax, &file)) return;
    LoadRUV8004PresetImage(file.data(), static_cast<int>(file.size()));
}

void LoadRUV8004PresetImage(const BYTE* file, int size) {
    std::memset(G_PresetRUV8004.header, 0, sizeof G_PresetRUV8004.header);
    std::memset(G_PresetRUV8004.window, 0, sizeof G_PresetRUV8004.window);
    const BYTE* data = file + std::min(size, kPresetDataStart);
    const int bytes = std::max(0, size - kPresetDataStart);
    // The block at `at`: its length word, and up to `room` of its bytes that lie in the file copied.
    auto block = [&](int at, BYTE* to, int room) {
        if (at + 2 > bytes) return -1;
        const int length = (data[at] << 8) | data[at + 1];
        std::memcpy(to, data + at, static_cast<size_t>(std::clamp(std::min(length, room), 0, bytes - at)));
        return length;
    };
    int at = block(0, G_PresetRUV8004.header, kRUV8004HeaderSize);
    for (int p = 0; p < kProcessBlocks && at >= 0; ++p) {
        const int length = block(at, G_PresetRUV8004.window[p], kRUV8004RecordSize);
        at = length < 0 ? -1 : at + length;
    }
}
