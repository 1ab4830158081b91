// Reads of the current module that the panel refresh steps share.
#pragma once

#include <algorithm>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"

namespace panel_rules {

inline tmodule& Current() {
    return G_Module[G_V.G_nCom][G_V.G_nID];
}
inline tpanelfields& CurrentFields() {
    return G_ModulePanelFields[G_V.G_nCom][G_V.G_nID];
}
inline int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}
inline bool OlderFamily(const tmodule& m) {
    const int f = Family(m);
    return f == 8 || f == 9 || f == 11;
}
inline bool ValidType(const tmodule& m) {
    return m.I_Style >= 0 && m.I_Style < 255;
}
// Families 13 and 15 to 18.
inline bool NewerBoard(const tmodule& m) {
    const int f = Family(m);
    return f == 13 || (f >= 15 && f <= 18);
}
// Image count of an output; counts above 8 are taken as 8.
inline int ImageCount(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid] & 0xFF, 0, kImagesPerOutput);
}
inline int SubIDCount(const tmodule& m) {
    return std::min<int>(m.B_SubIdCount, kOutputs);
}
inline bool WindowGroup(int g) {
    return g >= 0 && g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1;
}
inline bool FullScreenGroup(int g) {
    return g >= 0 && g < kMaxGroups && G_GroupFullScreen[g] == 1;
}
inline bool CircularGroup(int g) {
    return g >= 0 && g < kMaxGroups && (G_GroupCircular[g] & 1) != 0;
}
// Family 15 from 2007-06-28 with the switch lock on: image switches and raise buttons stay off.
inline bool SwitchesLocked(const tmodule& m, DWORD fw) {
    return Family(m) == 15 && fw >= 0x20070628u && (CurrentFields().B_SwitchLock & 0x40) != 0;
}
// Type 18 with sub-type bit 0x80 whose fifth image is the DVI-I input (DVI-I byte bit 0 clear).
inline bool DviInputImage(const tmodule& m) {
    return m.I_Style == 18 && (m.B_SubType & 0x80) && !(m.B_DVIFullScreen & 1);
}

} // namespace panel_rules
