/*
 * Holds the small steps that the preset apply functions share: target checks, output mode lookup,
 * group flags, firmware dates and the label name. The group helpers write global arrays indexed by
 * group, so modules of one group affect the same entries.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

// Links count from 1 here, so link 0 is refused.
bool ValidPresetTarget(int link, int id, int sid) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
}

int PresetOutputModeIndex(int code) {
    const int index = OutputModeIndexOfCode(code);
    // An unknown code becomes index 0, so the result is never negative.
    return index < 0 ? 0 : index;
}

// The index is used unchecked on both tables; the caller must pass one that lies inside them.
void SetOutputModeByIndex(tmodule& m, int sid, int index) {
    m.B_OutputMode[sid] = index;
    m.B_OutputSize[sid] = G_OutputModeSize[index];
    m.B_OutputAspect[sid] = G_OutputModeAspect[index];
}

double PixelToRate(int pixels, int size) {
    // 480 of 1920 pixels gives 0.25; a size of 0 or less gives 0 instead of a division by zero.
    return size > 0 ? static_cast<double>(pixels) / size : 0.0;
}

void SetAspectFromMode(timage& image, BYTE mode) {
    switch (mode & 0x0F) {
    case 0:
        image.I_AspectX = 4;
        image.I_AspectY = 3;
        break;
    case 1:
        image.I_AspectX = 16;
        image.I_AspectY = 9;
        break;
    default:
        break;
    }
}

int PresetFullScreenImage(int value) {
    return value >= 0 && value < kImagesPerOutput ? value : kNoFullScreenImage;
}

int OutputGroup(const tmodule& m, int sid) {
    const int group = m.B_GroupIndex[sid];
    return group < kMaxGroups ? group : -1;
}

void ApplyGroupFullScreen(const tmodule& m, int sid, int moduleFullScreen, int groupFullScreen) {
    const int g = OutputGroup(m, sid);
    if (g < 0 || moduleFullScreen != 1) return;
    G_GroupFullScreen[g] = groupFullScreen == 1 ? 1 : 0;
    // The count goes up with every call that gets here with full screen on; nothing in this
    // function lowers it.
    if (groupFullScreen == 1) ++G_GroupFullScreenCount[g];
}

void ApplyGroupLayoutFlags(const tmodule& m, bool kindBitSet) {
    const int g = OutputGroup(m, 0);
    if (g < 0) return;
    // One module without the kind bit settles the group: it marks the group as seen and clears bit
    // 0, and later modules then clear it too, even with their bit set. The flag stays 1 only while
    // every module so far had the bit.
    if (!kindBitSet || G_GroupLayoutSeen[g]) {
        G_GroupLayoutSeen[g] = 1;
        G_GroupLayoutFlags[g] &= static_cast<BYTE>(~1);
    } else {
        G_GroupLayoutFlags[g] = 1;
    }
}

int LabelHeight(const int (&table)[5], int index) {
    return table[index >= 0 && index < 5 ? index : 0];
}

DWORD ModuleBIOSDate(int link, int id) {
    unsigned long date = 0;
    if (link >= 0 && link < 15) G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

DWORD ModuleOSDDate(int link, int id) {
    unsigned long date = 0;
    if (link >= 0 && link < 15) G_ZOLNet[link].GetOSDBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

void SetPresetLabelName(timage& image, const BYTE* name, int size, int keep) {
    std::memset(image.I_LabelText, 0, sizeof image.I_LabelText);
    // Copies size bytes whatever they hold, so name must have that many and I_LabelText must have
    // room for them. The string form stops at the first zero or after keep characters.
    std::memcpy(image.I_LabelText, name, static_cast<size_t>(size));
    const auto* text = reinterpret_cast<const char*>(name);
    image.OSDString[0] = std::string(text, strnlen(text, static_cast<size_t>(std::min(size, keep))));
}
