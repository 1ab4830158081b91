// Reading a module output's "Latest" and preset file list back after its link was restored.
#include "controlwnd/control_wnd.h"
#include "moduledb/mirror/mirror_download.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"

void W_ControlWnd::ReadModuleFileList(int id, int subID) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return;
    // What the PC changed goes to the module first.
    SyncModuleFileList(id, subID);
    // A list the module has not taken yet stays as the PC has it: reading back would overwrite it.
    if (G_FileListDirty[link][id][subID] != 0) return;
    const int type = G_Module[link][id].I_Style;
    int count = 0;
    if (GetModulePresetInfo(link, id, subID, type, nullptr, &count) != 1) return;
    // The TEQ-8000 and RUV-8001 counts are set per output by the download itself.
    if (type != 19 && type != 20) Imbeded_nFile[link][id][subID] = count;
}
