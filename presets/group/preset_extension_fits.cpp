// The group preset loader's test of a member file's extension against its module.
#include <string>

#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

// Returns 1 when the end of path is an extension the module's type accepts, otherwise 0, also for
// a link or id out of range.
int D_Option::PresetExtensionFits(int id, const std::string& path) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return 0;
    const tmodule& m = G_Module[link][id];
    const int boardClass = LinkBoardClass(link);
    const bool grouped = boardClass == 2 || boardClass == 3;
    // The stored index counts from 0, so 0 gives GP1 and 9 gives GP10.
    const std::string tag = "GP" + std::to_string(m.B_GroupIndex[0] + 1);
    // GP10 has four characters, so a fixed tail of three would never match it.
    const std::size_t length = grouped ? tag.size() : 3;
    const std::string tail = path.size() > length ? path.substr(path.size() - length) : path;

    const int type = m.I_Style;
    const int family = type & 0x7F;
    switch (family) {
    case 8:
    case 9:
    case 11:
        if (grouped && tail == tag) return 1;
        return tail == (family == 8 ? "N08" : family == 9 ? "N09" : "N0B") ? 1 : 0;
    default:
        break;
    }
    // The modules that keep their group presets as ".GP%d" files.
    const bool byGroup = type == 17 || type == 19 || ((family == 13 || family == 15) && (type & 0x80) != 0);
    if (byGroup) return tail == tag ? 1 : 0;
    const std::string model = GetModelPresetExtension(link, id);
    if (model.empty()) return 0;
    // Families 13 and 18 compare the model's own extension; the types left after them only need it
    // to exist and then take N04.
    if (family == 13 || family == 18) return tail == model ? 1 : 0;
    return tail == "N04" ? 1 : 0;
}
