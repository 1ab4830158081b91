// "TSL": the TSL properties of this image, then the address blocks to the module and to its link's
// system module, the TSL-off command and the member's tally texts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/tsl_properties_dialog.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "startup/tsl_address_table.h"

namespace {

constexpr int kNoSystemModule = 99;
constexpr char kTypeTSLBlock = 12, kTypeTSLOff = 17;
constexpr BYTE kTSLBothBits = 0xC0;

// The link's system module, or -1 when it has none.
int SystemModule(int link) {
    const int master = G_MasterID[link];
    return master == kNoSystemModule || master < 0 || master >= kModuleIDs ? -1 : master;
}

bool TSLOffCommand(const tmodule& m, DWORD bios) {
    const int family = m.I_Style & 0x7F;
    return (bios >= 0x20071123u && (family == 15 || m.I_Style == 20)) ||
           (m.I_Style == 18 && bios >= 0x20081022u);
}

// The three tally texts of image `image` of member k of group g; a field above 99 would address
// another target and is not sent.
void SendImageTallyTexts(int link, int g, int k, int image) {
    if (g + 1 > 99 || k + 1 > 99 || image + 1 > 99) {
        char line[64];
        std::snprintf(line, sizeof line, "zt: group %d member %d image %d not sent", g + 1, k + 1, image + 1);
        TraceDataEx(0, line, 0, nullptr, 0);
        return;
    }
    for (int kind = 1; kind <= 3; ++kind) {
        char text[30] = {};
        std::snprintf(text, sizeof text, "zt %.2d%.2d%.2d %d 0", g + 1, k + 1, image + 1, kind);
        G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
}

} // namespace

void W_ImageWnd::OnTSL() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const auto out = static_cast<unsigned char>(m_Output);
    DisableOwnPanel();
    D_TSLProperties dialog(nullptr, m_Link, m_ModuleID, m_Image, m_Output, 0);
    const bool ok = dialog.DoModal() == IDOK;
    if (ok && !NoDeviceIO()) {
        unsigned char block[kTSLBlockSize];
        BuildTSLBlock(m_Link, m_ModuleID, m_Output, TSLTableRule::ByFamily, block);
        net.RUV_ANY(m_ModuleID, kTypeTSLBlock, block, out);
        const int master = SystemModule(m_Link);
        if (master >= 0 && master != m_ModuleID) {
            BuildTSLBlock(m_Link, master, 0, TSLTableRule::ByFamily, block);
            net.RUV_ANY(master, kTypeTSLBlock, block, out);
        }
        const BYTE mode = m.B_Image[m_Output][m_Image].I_TSLMode;
        if ((mode & kTSLBothBits) == kTSLBothBits && TSLOffCommand(m, ModuleBIOSDate(m_Link, m_ModuleID))) {
            unsigned char image = static_cast<unsigned char>(m_Image);
            net.RUV_ANY(m_ModuleID, kTypeTSLOff, &image, out);
        }
        const int g = G_CurGroup.current;
        if ((mode & kTSLBothBits) && master >= 0 && G_Module[m_Link][master].SerialModeValue() == 4 &&
            g >= 0 && g < kMaxGroups) {
            const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
            for (int k = 0; k < count; ++k) {
                const tgroupmember& e = G_GroupMember[g][k];
                if (e.id == m_ModuleID && e.sid == m_Output && e.linkIndex + 1 == m_Link)
                    SendImageTallyTexts(m_Link, g, k, m_Image);
            }
        }
    }
    RefreshOwnPanel();
}
