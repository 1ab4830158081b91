/*
 * Moves whole files between a module on a link and the PC, and passes progress to a window that
 * may be absent. The three module file calls share PLOX_ReadWriteFile, whose second argument picks
 * the action: 1 reads, 0 writes, 2 deletes. They hand it local copies of the name and data, since
 * it takes non-const pointers. On the PC side, a save builds a ".part" file first and renames it
 * over the old one at the end.
 */
#include "transfer_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

TransferProgress* G_pStartupProgress = nullptr;
TransferProgress* G_pControlProgress = nullptr;

namespace transfer {

std::string ModuleFolder(int link, int type, int id, int sid) {
    return LinkModuleTempFolder(link, static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid));
}

bool ReadModuleFile(int link, int id, const std::string& name, int sid, std::vector<BYTE>* out) {
    std::vector<char> buffer(kReplyBufSize + 64, 0);
    std::string n = name;
    int len = 0;
    const char r = G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, n.data(), buffer.data(), &len,
                                                     static_cast<unsigned char>(sid));
    // A failed call or a length outside 0 to kReplyBufSize empties out, so bytes of an earlier
    // read never pass for this one.
    if (r != 1 || len < 0 || len > kReplyBufSize) {
        out->clear();
        return false;
    }
    out->assign(buffer.begin(), buffer.begin() + len);
    return true;
}

bool WriteModuleFile(int link, int id, const std::string& name, const std::vector<BYTE>& data, int sid) {
    std::vector<BYTE> copy = data; // the transfer may write into its buffer
    std::string n = name;
    int len = static_cast<int>(copy.size());
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, n.data(), reinterpret_cast<char*>(copy.data()), &len,
                                             static_cast<unsigned char>(sid)) == 1;
}

bool DeleteModuleFile(int link, int id, const std::string& name, int sid) {
    std::string n = name;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 2, n.data(), nullptr, nullptr,
                                             static_cast<unsigned char>(sid)) == 1;
}

bool LoadPcFile(const std::string& path, std::size_t max, std::vector<BYTE>* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    out->assign(max, 0);
    const std::size_t n = std::fread(out->data(), 1, max, file);
    std::fclose(file);
    // A file shorter than max leaves just the bytes read, and an empty file gives an empty vector
    // with true. When the open fails, out keeps its old content.
    out->resize(n);
    return true;
}

bool SavePcFile(const std::string& path, const std::vector<BYTE>& data, std::size_t max) {
    // The temporary file is a new file of this call: never an older one, never the target of a link.
    const std::string temporary = path + ".part";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporary.c_str(), flags, 0644);
    // A ".part" left by an interrupted save makes O_EXCL fail with EEXIST. It is removed and the
    // open tried once more; a second failure ends the save.
    if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0)
        fd = open(temporary.c_str(), flags, 0644);
    if (fd < 0) return false;
    const std::size_t n = std::min(max, data.size());
    std::size_t done = 0;
    // write may take fewer bytes than asked, so done moves on by what was taken. A call
    // interrupted by a signal is repeated; another error or a zero ends the loop with done below
    // n.
    while (done < n) {
        const ssize_t w = write(fd, data.data() + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    const bool closed = close(fd) == 0;
    // The rename comes after a complete write and a good close, because some file systems report a
    // write error only at close.
    if (done != n || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string Format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    // Text beyond 511 characters is cut; vsnprintf still ends it with a zero.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

void Progress::Status(const std::string& text) const {
    if (w_) w_->SetStatusText(text);
}
void Progress::File(const std::string& text) const {
    if (w_) w_->SetFileText(text);
}
void Progress::Range(int high) const {
    if (w_) w_->SetRange(0, high);
}
void Progress::Pos(int pos) const {
    if (w_) w_->SetPos(pos);
}
void Progress::Repaint() const {
    if (w_) w_->Repaint();
}
void Progress::Error(const std::string& text, bool hand) const {
    if (w_) w_->ShowError(text, hand);
}

bool NetworkMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

} // namespace transfer
