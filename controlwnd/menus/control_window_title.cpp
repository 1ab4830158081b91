/*
 * Builds the control window's title for the current link, module and output from a prefix, the
 * output mode name and, outside communication modes 1 and 2, the baud rate.
 */
#include "controlwnd/control_window_title.h"

#include <algorithm>

#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

std::string ControlWindowTitle(bool blankAfterPrefix) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const tmodule& m = G_Module[link][id];
    std::string mode;
    GetOutputModeName(&mode);
    std::string title = G_TitlePrefix + (blankAfterPrefix ? " " : "") + mode;
    unsigned long bios = 0;
    G_ZOLNet[link].GetBIOSver(id, &bios);
    // Drops the last six characters; a title of six or fewer becomes empty instead of wrapping the
    // unsigned size.
    if (m.I_Style == 20 && bios < 0x20080101ul) title.resize(title.size() > 6 ? title.size() - 6 : 0);
    const int index = std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1);
    if (G_OutputModeCode[index] == 16) return title;
    title += " ";
    if (G_CommMode != 1 && G_CommMode != 2) title += " - Baud: " + BaudRateNameOfCode(G_LinkBaudIndex[link]);
    return title;
}
