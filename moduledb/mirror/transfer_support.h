// Shared steps of the mirror transfers: module file operations on a link, mirror files on the PC,
// progress through an optional window, and the texts that name a module.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"
#include "moduledb/mirror/transfer_progress.h"

namespace transfer {

// Forms the mirror folder of (type, id, sid) as seen on link.
std::string ModuleFolder(int link, int type, int id, int sid);

// Module file operations on G_ZOLNet[link]; true on success.
bool ReadModuleFile(int link, int id, const std::string& name, int sid, std::vector<BYTE>* out);
bool WriteModuleFile(int link, int id, const std::string& name, const std::vector<BYTE>& data, int sid);
bool DeleteModuleFile(int link, int id, const std::string& name, int sid);

// Reads at most max bytes of a PC file; false when it cannot be opened.
bool LoadPcFile(const std::string& path, std::size_t max, std::vector<BYTE>* out);
// Replaces the PC file with at most max bytes of data, through a temporary file, so a failed write
// leaves the old copy as it was.
bool SavePcFile(const std::string& path, const std::vector<BYTE>& data, std::size_t max);

// printf into a string.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Null-safe progress calls.
class Progress {
  public:
    explicit Progress(TransferProgress* window) : w_(window) {}
    void Status(const std::string& text) const;
    void File(const std::string& text) const;
    void Range(int high) const;
    void Pos(int pos) const;
    void Repaint() const;
    void Error(const std::string& text, bool hand) const;

  private:
    TransferProgress* w_;
};

// " / ID:%d " and the other module texts of the progress lines.
bool NetworkMode();

} // namespace transfer
