// TSL addresses: the system table rebuilt from the records, and the connected module's set-up.
#include "startup/tsl_address_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/module_sys.h"
#include "startup/detection_state.h"

namespace {

// Keeps a bitmap of the TSL addresses used by modules on online links, and packs it with one
// module's own image addresses into a block for that module. RebuildSystemTSLAddressIndex scans
// the records into G_SystemUsedTSLAddressIndex; BuildTSLBlock only copies that table, so after the
// records change a rebuild must come before SendTSLAddressSetup.
constexpr int kTSLAddresses = 127;
constexpr int kTSLImages = 4;
constexpr DWORD kTSLTableDate = 0x20061124;

// Bit 7 is masked off for family 15 only: 0x8F matches, while 18 must match exactly.
bool HasTSL(const tmodule& m) {
    return (m.I_Style & 0x7F) == 15 || m.I_Style == 18;
}

bool UsesAddress(const tmodule& m, int address) {
    // All four image slots of output 0 count, whatever the module's image count; bit 7 of an
    // address is ignored.
    for (int k = 0; k < kTSLImages; ++k)
        if ((m.B_Image[0][k].I_TSLAddress & 0x7F) == address) return true;
    return false;
}

bool AddressInUse(int address) {
    // Links start at 1, and the clamp keeps a large scan count inside the link tables.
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
        // Address 10 is bit 2 of byte 1, mask 0x04. Both branches write, so an address no longer
        // used is cleared; bit 127 is left as it was.
        const BYTE bit = static_cast<BYTE>(1 << (n % 8));
        if (AddressInUse(n))
            G_SystemUsedTSLAddressIndex[n / 8] |= bit;
        else
            G_SystemUsedTSLAddressIndex[n / 8] &= static_cast<BYTE>(~bit);
    }
}

void BuildTSLBlock(int link, int id, int sid, TSLTableRule rule, unsigned char block[kTSLBlockSize]) {
    static_assert(2 * kTSLImages + sizeof G_SystemUsedTSLAddressIndex == kTSLBlockSize);
    // Zeroed before the range check, so bad indexes give an all-zero block, not leftover bytes.
    std::memset(block, 0, kTSLBlockSize);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& m = G_Module[link][id];
    for (int k = 0; k < kTSLImages; ++k) {
        block[2 * k] = m.B_Image[sid][k].I_TSLAddress;
        block[2 * k + 1] = m.B_Image[sid][k].I_TSLMode;
    }
    const bool family15 = (m.I_Style & 0x7F) == 15;
    const bool dated = ModuleBIOSDate(link, id) >= kTSLTableDate;
    const bool type18 = m.I_Style == 18 && (rule == TSLTableRule::ByFamily || (m.B_SubType & 0x40) != 0);
    // FromDate looks at the firmware date alone; under the other rules family 15 needs that date,
    // and style 18 needs ByFamily or sub-type bit 0x40.
    const bool table = rule == TSLTableRule::FromDate ? dated : (family15 && dated) || type18;
    if (!table) return;
    // Family 15 puts the table after the pairs of the images it has; at most four pairs are sent.
    const int at = family15 ? 2 * std::clamp<int>(m.B_ImageCount[sid], 0, kTSLImages) : 2 * kTSLImages;
    // A family 15 module with two images gets the table at byte 4, over its last two pairs; the
    // furthest start, byte 8, just fits by the static_assert.
    std::memcpy(block + at, G_SystemUsedTSLAddressIndex, sizeof G_SystemUsedTSLAddressIndex);
}

int SendTSLAddressSetup(int link) {
    if (link < 1 || link >= kLinkSlots) return 0;
    const int id = G_ConnectToPcID[link];
    if (id < 0 || id >= kModuleIDs) return 0;
    unsigned char data[kTSLBlockSize];
    BuildTSLBlock(link, id, 0, TSLTableRule::FromDate, data);
    return G_ZOLNet[link].RUV_ANY(id, 12, data, 0);
}

void ResetTSLTallies(int link) {
    for (int kind = 1; kind <= 3; ++kind) {
        char text[28] = {};
        std::snprintf(text, sizeof text, "zt 000000 %d 0", kind);
        G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
}
