// Version labels of the "Others" rows: the text at the head of each chosen file.
#include <cstdio>
#include <cstring>

#include "firmware/module_info_tables.h"
#include "firmware/update_bios.h"

namespace {

constexpr int kHeadBytes = 20;

// The file's first 19 bytes, up to the first zero (a short file gives what it has); false when it
// cannot be opened.
bool ReadHead(const std::string& path, char (&head)[kHeadBytes]) {
    std::memset(head, 0, sizeof head);
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, kHeadBytes - 1, f);
    std::fclose(f);
    head[got] = 0;
    return true;
}

} // namespace

void D_UpdataBIOS::ShowHeadVersion(UINT label, const std::string& path) {
    char head[kHeadBytes];
    if (ReadHead(path, head)) SetText(label, std::string("Version : ") + head);
}

void D_UpdataBIOS::ShowRUVMBVersion(UINT label, const std::string& path) {
    char head[kHeadBytes];
    if (!ReadHead(path, head)) return;
    SetText(label,
            std::string("Version : ") + head + (head[7] == '1' ? "   Digital Clock" : "   Analog Clock"));
}

void D_UpdataBIOS::ShowRUVUBVersion(UINT label, const std::string& path) {
    char head[kHeadBytes];
    if (!ReadHead(path, head)) return;
    const std::string caption = head[6] == '0' ? UpperBoardCaption(head[7]) : std::string();
    SetText(label, caption.empty() ? std::string() : std::string("Version : ") + head + caption);
}
