// The panel caption and the status line: the link state, the circular mode of the current group,
// and whether the current module is its link's master, with its model name.
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "optionpanel/option_panel.h"

std::string PanelCaption() {
    const bool ipLink = G_CommMode == 1 || G_CommMode == 2;
    std::string state;
    if (G_SimulationMode != 0)
        state = "Simulation";
    else if (ipLink)
        state = G_ZOLNet[G_V.G_nCom].IsOnline() ? "Online" : "Offline";
    std::string caption = " Option ";
    if (ipLink)
        caption += "- " + state;
    else if (G_SimulationMode != 0)
        caption += "- Simulation";
    const int group = G_CurGroup.current;
    if (group < kMaxGroups && (G_GroupCircular[group] & 1)) caption += "- Circular Mode";
    return caption;
}

std::string StatusLineText() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    std::string text;
    if (m.I_Style == 17 && (m.B_SubType & 0x10))
        text = "Style : ";
    else if (id == G_MasterID[link])
        text = "Style : Master - ";
    else
        text = "Style : Slave - ";
    GetModelName(id, G_V.G_nSID, &text);
    if (m.I_Style == 17 && m.B_SubType < 8 && m.AudioStateBit7 == 1) text += " (HYD) ";
    return text;
}

void D_Option::UpdateTitle() {
    SetWindowText(PanelCaption());
    SetDlgItemText(kStatusLine, StatusLineText());
}
