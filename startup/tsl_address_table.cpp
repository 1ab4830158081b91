// TSL addresses: the system table rebuilt from the records, and the connected module's set-up.
#include "startup/tsl_address_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/module_sys.h"
#include "startup/detection_state.h"

namespace {

constexpr int kTSLAddresses = 127;
constexpr int kTSLImages = 4;
constexpr DWORD kTSLTableDate = 0x20061124;

bool HasTSL(const tmodule& m) {
    return (m.I_Style & 0x7F) == 15 || m.I_Style == 18;
}

bool UsesAddress(const tmodule& m, int address) {
    for (int k = 0; k < kTSLImages; ++k)
        if ((m.B_Image[0][k].I_TSLAddress & 0x7F) == address) return true;
    return false;
}

bool AddressInUse(int address) {
    const int last = std::min(G_LinkScanCount, kLinkSlots - 1);
    for (int link = 1; link <= last; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        bool used = false;
        ForEachFoundModule(link, [&](int id) {
            const tmodule& m = G_Module[link][id];
            used = used || (HasTSL(m) && UsesAddress(m, address));
        });
        if (used) return true;
    }
    return false;
}

} // namespace

void RebuildSystemTSLAddressIndex() {
    for (int n = 0; n < kTSLAddresses; ++n) {
        const BYTE bit = static_cast<BYTE>(1 << (n % 8));
        if (AddressInUse(n))
            G_SystemUsedTSLAddressIndex[n / 8] |= bit;
        else
            G_SystemUsedTSLAddressIndex[n / 8] &= static_cast<BYTE>(~bit);
    }
}

int SendTSLAddressSetup(int link) {
    if (link < 1 || link >= kLinkSlots) return 0;
    const int id = G_ConnectToPcID[link];
    if (id < 0 || id >= kModuleIDs) return 0;
    const tmodule& m = G_Module[link][id];
    unsigned char data[2 * kTSLImages + sizeof G_SystemUsedTSLAddressIndex] = {};
    for (int k = 0; k < kTSLImages; ++k) {
        data[2 * k] = m.B_Image[0][k].I_TSLAddress;
        data[2 * k + 1] = m.B_Image[0][k].I_TSLMode;
    }
    if (ModuleBIOSDate(link, id) >= kTSLTableDate) {
        // Family 15 puts the table after the pairs of the images it has; at most four pairs are sent.
        const int at =
            (m.I_Style & 0x7F) == 15 ? 2 * std::clamp<int>(m.B_ImageCount[0], 0, kTSLImages) : 2 * kTSLImages;
        std::memcpy(data + at, G_SystemUsedTSLAddressIndex, sizeof G_SystemUsedTSLAddressIndex);
    }
    return G_ZOLNet[link].RUV_ANY(id, 12, data, 0);
}

void ResetTSLTallies(int link) {
    for (int kind = 1; kind <= 3; ++kind) {
        char text[28] = {};
        std::snprintf(text, sizeof text, "zt 000000 %d 0", kind);
        G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
}
