// The default group grid: the densest grid whose row height on the current output still holds the
// minimum window height that the group's labels ask for.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "group_grid_run.h"
#include "layout/default_group_grid.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Only the low four bits are the size code; the strip test below reads bit 7 of the same value as
// a flag, so it must be masked off here.
int Height(int labelSize) {
    return LabelHeight(G_LabelFontHeight, labelSize & 0x0F);
}

} // namespace

// One walk over the members collects the tallest label per kind of module (A, C, D) and the widest
// border (B), plus flags for the kinds seen. The returns at the end then pick one formula by
// precedence. The link is used as an index unchecked, so the caller must pass a valid one.
int DefaultGridMinimumHeight(int link, int group, int Wc) {
    int A = 0, B = 0, C = 0, D = 0;
    bool zol = false, ostrell = false, strip = false, widthRule = false, unlisted18 = false;
    // A group outside the table counts as empty, which falls through to the last return and gives
    // 124.
    const int count = group >= 0 && group < kMaxGroups
                          ? std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers)
                          : 0;
    for (int k = 0; k < count; ++k) {
        const tgroupmember& e = G_GroupMember[group][k];
        if (e.id >= kModuleIDs || e.sid >= kOutputs) continue;
        const tmodule& m = G_Module[link][e.id];
        const int family = m.I_Style & 0x7F;
        const int images = std::clamp<int>(m.B_ImageCount[e.sid], 0, kImagesPerOutput);
        const auto each = [&](auto f) {
            for (int i = 0; i < images; ++i)
                f(m.B_Image[e.sid][i]);
        };
        if (m.I_Style == 17) {
            zol = true;
            if (m.I_ModuleOSDOn == 1)
                each([&](const timage& im) {
                    if (im.I_Flags & 1) A = std::max(A, Height(im.I_LabelSize));
                    // The low four bits of the border count twice, for the top and bottom edges: 3
                    // adds 6.
                    if (im.I_Border != 0) B = std::max(B, (im.I_Border & 0x0F) * 2);
                });
        }
        if (m.I_Style == 18) {
            ostrell = true;
            each([&](const timage& im) {
                if (im.I_Flags & 1) C = std::max(C, Height(im.I_LabelSize));
            });
            if (!(m.B_DVIFullScreen & 1)) widthRule = true;
            if (!(m.B_SubType & 0x80)) unlisted18 = true;
        }
        const bool stripMember =
            ((family == 13 || family == 15 || family == 16) && m.B_AudioChannel[0][3] == 1) ||
            (family == 15 && m.BoardVariant == 1);
        strip |= stripMember;
        if (stripMember || family == 15)
            each([&](const timage& im) {
                if ((im.I_LabelSize & 0x80) && (im.I_Flags & 1)) D = std::max(D, Height(im.I_LabelSize));
            });
    }
    // The order of these tests decides mixed groups: one type 18 member without sub-type bit 7
    // gives D + 124 even when a strip member is present, and a strip outranks type 17.
    if (unlisted18) return D + 124;
    if (strip) return D + 160;
    if (zol) return A + B + 128;
    if (ostrell) {
        if (!widthRule) return C + 120;
        // Wider outputs need taller windows: 1280 gives C + 184, 1920 gives C + 264.
        return C + (Wc <= 1120 ? 160 : Wc <= 1328 ? 184 : Wc <= 1600 ? 220 : 264);
    }
    return D + 124;
}

// Each test asks whether the next denser grid's rows are too low. With Hc 1080 and m 160, seven
// rows of 154 fail but six of 180 fit, so the result is 6. There is no 9: an m that fits eight
// rows but not ten gets 8.
int DefaultGridSize(int m, int Hc) {
    if (m > Hc / 4) return 3;
    if (m > Hc / 5) return 4;
    if (m > Hc / 6) return 5;
    if (m > Hc / 7) return 6;
    if (m > Hc / 8) return 7;
    if (m > Hc / 10) return 8;
    return 10;
}

void W_ControlWnd::ApplyDefaultGroupGrid() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& cur = G_Module[link][id];
    const tsize size = cur.B_OutputSize[sid];
    // An output without a size has height 0, which every minimum height exceeds, so it ends up
    // with 3x3.
    switch (DefaultGridSize(DefaultGridMinimumHeight(link, cur.B_GroupIndex[sid], size.width), size.height)) {
    case 3:
        return OnGroupLayout3x3();
    case 4:
        return OnGroupLayout4x4();
    case 5:
        return OnGroupLayout5x5();
    case 6:
        return OnGroupLayout6x6();
    case 7:
        return OnGroupLayout7x7();
    case 8:
        return OnGroupLayout8x8();
    default:
        return OnGroupLayout10x10();
    }
}
