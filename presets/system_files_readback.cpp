// A module folder's "Module.sys" and "Software.inf" read back into the module record and the group names.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "startup/module_sync.h"
#include "startup/module_sys_decode.h"

namespace {

constexpr size_t kReadLimit = 4096;

// At most kReadLimit bytes of a file of the mirror folder of (current link, id, subID); false when it
// cannot be opened.
bool ReadFolderFile(int id, int subID, const char* name, std::vector<BYTE>* bytes) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    // Only a bad sub-ID leaves a trace line; a bad link or id just returns false. All three are
    // checked before they serve as an index or are cut down to a byte.
    if (subID < 0 || subID >= kOutputs) {
        char text[64];
        std::snprintf(text, sizeof text, "%s ID %d: sub-ID %d not read", name, id, subID);
        TraceDataEx(0, text, 0, nullptr, 0);
        return false;
    }
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(subID), &folder);
    std::ifstream in(folder + name, std::ios::binary);
    if (!in) return false;
    bytes->resize(kReadLimit);
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(kReadLimit));
    // Shrinks the buffer to what was really read. An empty file gives an empty vector and still
    // returns true, so callers must look at the size.
    bytes->resize(static_cast<size_t>(in.gcount()));
    return true;
}

} // namespace

void W_ControlWnd::ParseModuleSys(int id, int subID) {
    std::vector<BYTE> file;
    if (!ReadFolderFile(id, subID, "Module.sys", &file)) return;
    const int link = G_V.G_nCom;
    const int type = G_Module[link][id].I_Style;
    if (type == 17 && G_ProductMode == 3) return; // the Brennic file is not read back
    const int length = FileHeadWord(file, 0, type);
    // The length stated in the file is capped by the bytes at hand: a stated 5000 with 4096 read
    // gives 4096, so the decoder is never told of more than the buffer holds.
    const int laid = std::min<int>(length, static_cast<int>(file.size()));
    // Only type 20 is decoded under its own sub-ID; other types go to output 0.
    DecodeModuleSys(link, id, type == 20 ? subID : 0, file.data(), laid, nullptr, ModuleSysReader::kFolder);
}

void W_ControlWnd::ReadSoftwareInf(int id, int subID) {
    std::vector<BYTE> file;
    if (!ReadFolderFile(id, subID, "Software.inf", &file) || file.size() < 4) return;
    const int type = G_Module[G_V.G_nCom][id].I_Style;
    // The check comes before any global is written, so a file that fails it leaves the former
    // image and group names in place.
    if (!SystemFileCheckPasses(file.data(), static_cast<int>(file.size()), type)) return;
    const size_t length = FileHeadWord(file, 0, type);
    // Clearing first keeps the tail of a longer, earlier image from surviving behind a shorter
    // file.
    std::memset(G_SoftwareInfImage, 0, sizeof G_SoftwareInfImage);
    std::memcpy(G_SoftwareInfImage, file.data(), std::min({length, file.size(), sizeof G_SoftwareInfImage}));
    // The names start after the first four bytes. They are taken from the cleared image, not from
    // the file buffer, so a short file yields zeros instead of a read past its end.
    std::memcpy(G_GroupNameTable, G_SoftwareInfImage + 4, kGroupNameTableSize);
    UnpackGroupNames();
}
