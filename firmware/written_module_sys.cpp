/*
 * Brings the program's own data in line with a Module.sys image: the module's record in G_Module
 * and the mirror copy on disk. OwnLayout first decides whether the image's offsets fit the module,
 * then Take copies the single fields.
 */
#include "written_module_sys.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace {

// Whether the module's own Module.sys has `layout`: only then do the edited offsets mean the record's
// fields.
bool OwnLayout(int style, ModuleSysLayout layout) {
    switch (style) {
    case 19:
        return layout == ModuleSysLayout::Teq121;
    case 17:
        return layout == ModuleSysLayout::Zol164 || layout == ModuleSysLayout::Brennic54;
    case 18:
        return layout == ModuleSysLayout::Ostrell331;
    default:
        // The mask drops the top bit, so style 141 counts as 13.
        return layout == ModuleSysLayout::Other263 && ((style & 0x7F) == 13 || (style & 0x7F) == 15);
    }
}

void Take(const std::vector<uint8_t>& file, int at, BYTE* to, int n) {
    // A field that does not lie wholly inside the file is skipped and its target keeps the old
    // value.
    if (at < 0 || at + n > static_cast<int>(file.size())) return;
    std::copy_n(file.begin() + at, n, to);
}

} // namespace

void KeepWrittenModuleSys(int link, int id, ModuleSysLayout layout, bool clock,
                          const std::vector<uint8_t>& file) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    if (!OwnLayout(m.I_Style, layout)) return;
    const ModuleSysNetFields& f = ModuleSysNetFieldsOf(layout);
    if (clock) {
        Take(file, f.modeByte, &m.B_SerialMode, 1);
    } else {
        Take(file, f.ip, m.B_IPAddress, 4);
        Take(file, f.mask, m.B_SubnetMask, 4);
        Take(file, f.gateway, m.B_NTP.server, 4); // the builders write this field at the gateway's bytes
        // Starts from the current value, so the index is unchanged when Take skips the field.
        BYTE rate = static_cast<BYTE>(m.B_BaudRateIndex);
        Take(file, f.rateCode, &rate, 1);
        m.B_BaudRateIndex = rate;
        Take(file, f.modeByte, &m.B_SerialMode, 1);
    }
    // The mirror copy, where the program keeps one.
    const std::string path =
        LinkModuleTempFolder(link, static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), 0) + "Module.sys";
    // Opening for reading first shows whether the copy exists; "wb" alone would create one.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
    }
}
