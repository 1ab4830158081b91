// The system's set of TSL addresses in use: rebuilt from the online links, and traced.
#include <algorithm>
#include <cstdio>

#include "audio/tsl_properties_dialog.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"
#include "startup/detection_state.h"

namespace {

// Keeps G_SystemUsedTSLAddressIndex, a bitmap with one bit per TSL address. The rebuild first
// collects addresses from the modules found on online links, then writes the bits, so an address
// that is no longer used loses its bit. Tracing only prints the bitmap as it stands.
constexpr int kAddresses = 127;

bool TakesTSL(const tmodule& m) {
    return (m.I_Style & 0x7F) == 15 || m.I_Style == 18 || m.I_Style == 20;
}

} // namespace

void RebuildUsedTSLAddresses() {
    bool used[kAddresses] = {};
    const int last = std::min(G_LinkScanCount, kLinkSlots - 1);
    for (int link = 1; link <= last; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        for (int k = 0; k < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++k) {
            const int id = G_FoundID[link][k];
            if (id < 0 || id >= kModuleIDs || !TakesTSL(G_Module[link][id])) continue;
            // Only the first four images of output 0 count towards the set.
            for (int i = 0; i < 4; ++i) {
                const int a = G_Module[link][id].B_Image[0][i].I_TSLAddress & 0x7F;
                // 127 stands for no address and is left out.
                if (a < kAddresses) used[a] = true;
            }
        }
    }
    for (int a = 0; a < kAddresses; ++a) {
        // Address 10, for example, is bit 2 (0x04) of byte 1.
        BYTE& byte = G_SystemUsedTSLAddressIndex[a / 8];
        const BYTE bit = static_cast<BYTE>(1 << (a % 8));
        byte = static_cast<BYTE>(used[a] ? byte | bit : byte & ~bit);
    }
}

void TraceUsedTSLAddresses() {
    for (int i = 0; i < 16; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "G_SystemUsedTSLAddressIndex[%d] %x", i,
                      G_SystemUsedTSLAddressIndex[i]);
        TraceDataEx(0, line, 0, nullptr, 0);
    }
}
