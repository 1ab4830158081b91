// Default window sizes and the largest image sizes by the signal each input carries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "controlwnd/control_wnd.h"
#include "controlwnd/signal_type_text.h"
#include "imagewnd/image_wnd.h"
#include "layout/image_size_limits.h"
#include "layout/module_windows.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

namespace {

// The signal check fills four codes, so images past the fourth have none and are left out of the
// signal loop.
constexpr int kSignalInputs = 4;

// The group operation names an unknown code like the table's last entry; the single-module one
// "Null".
const char* SignalName(int code, bool group) {
    const char* name = SignalTypeName(code);
    return group && std::strcmp(name, "Null") == 0 ? "1035i_60Hz" : name;
}

bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

void SetDefaultSize(int link, int id, int output, int image, int w, int h) {
    // An image without a window is skipped quietly; its size limits live in the module table and
    // are still set by the caller.
    if (W_ImageWnd* wnd = ModuleImageWnd(link, id, output, image)) {
        wnd->m_DefaultWidth = w;
        wnd->m_DefaultHeight = h;
    }
}

// Steps 1 to 6 for output `o` of module `id`; group tells the group operation from the single one.
void SizeModuleBySignal(int link, int id, int o, const RECT& canvas, int oddW, int oddH, bool group) {
    tmodule& m = G_Module[link][id];
    const int W = m.B_OutputSize[o].width, H = m.B_OutputSize[o].height;
    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    // Image 4 of output 0 gets the whole output size. This comes before the signal check, so it
    // holds even when the module does not answer.
    if (type == 18 && (sub & 0x80)) SetDefaultSize(link, id, 0, 4, W, H);

    unsigned char codes[kSignalInputs] = {};
    // Simulation mode short-circuits the call, so the codes stay 0 and each input is sized as one
    // without a signal.
    const bool answered = G_SimulationMode != 0 || G_ZOLNet[link].RUV_Check_SignalType(id, codes, 0) != 0;
    if (answered && OneOf(family, {13, 15, 18, 20}) && m.BoardVariant == 0) {
        char line[160];
        std::snprintf(line, sizeof line, "Input source : %s  %s  %s  %s", SignalName(codes[0], group),
                      SignalName(codes[1], group), SignalName(codes[2], group), SignalName(codes[3], group));
        TraceDataEx(0, line, 0, nullptr, 0);

        const tcanvasscale c = CanvasScale(canvas, oddW, oddH, W, H);
        const int count = std::clamp<int>(m.B_ImageCount[o], 0, kSignalInputs);
        for (int i = 0; i < count; ++i) {
            const int code = codes[i];
            BYTE& flag = m.B_GeometryFlags[o * kImagesPerOutput + i];
            // Half the output is the starting size. The cases below overwrite one another, so
            // their order is their precedence: PAL-like over NTSC-like, high definition over both.
            int dw = W / 2, dh = H / 2;
            double Ws = 408, Hs = 232.5;
            const int halfOr816 = W == 1680 || W == 1920 ? 816 : W / 2;
            // Code 0 follows G_NoSignalSizeReferto: 0 sizes it like NTSC, 1 like PAL. With another
            // value it keeps half the output unless a type 18 rule applies.
            if (NTSCLike(code) || (code == 0 && G_NoSignalSizeReferto == 0)) {
                dw = halfOr816;
                dh = OneOf(H, {1024, 1050, 1080, 1200}) ? 465 : H / 2;
                flag = 0;
                Hs = type == 18 ? 230 : 232.5;
            }
            // Type 18 without subtype bit 0x80 takes this size for whatever code arrives,
            // replacing what the case above set.
            if (PALLike(code) || (code == 0 && G_NoSignalSizeReferto == 1) || (type == 18 && !(sub & 0x80))) {
                dw = halfOr816;
                dh = OneOf(H, {1080, 1200}) ? 560 : H / 2;
                flag = 1;
                Hs = 280;
            }
            // This assignment must stay after the 0 and 1 above and before the bits added below,
            // or it would wipe them out.
            if (!group && code == 0) flag = 2;
            // The mask lets both subtypes 64 and 0xC0 in: the first gets 960 x 600, the second 960
            // x 540. Bit 0x80 is added to the flag, and PlaceQuadAroundCentre reads it when
            // choosing the 32-pixel grid.
            if (type == 18 && (sub & 0x7F) == 64 && (HighDefinition(code) || code == 0)) {
                dw = 960;
                dh = sub == 64 ? 600 : 540;
                flag |= 0x80;
                Ws = 480;
                Hs = sub == 64 ? 300 : 270;
            }
            if (!group && type == 18 && (code == 1 || code == 2)) flag |= 0x40;
            SetDefaultSize(link, id, o, i, dw, dh);
            SetSignalSizeLimits(m.B_Image[o][i].I_InputSize, W, H, c, c.Rw, Ws, Hs);
        }
    }
    // The fixed sizes below belong to the group operation and do not depend on the signal check.
    // They run last, so they win over sizes set from a signal, and they reach past the fourth
    // image.
    if (!group) return;
    const int images = std::clamp<int>(m.B_ImageCount[o], 0, kImagesPerOutput);
    for (int i = 0; i < images; ++i) {
        if (family == 15 && m.BoardVariant == 1) SetDefaultSize(link, id, o, i, 1024, 768);
        if (type == 17) SetDefaultSize(link, id, o, i, 1280, 900);
    }
}

} // namespace

// The canvas and its odd-pixel corrections come from the current module and are shared by the
// group's members, while output size and signal codes are each member's own.
void W_ControlWnd::RefreshCanvasAndInputStatus(int group) {
    if (group < 0 || group >= kMaxGroups) return;
    const int link = G_V.G_nCom, cur = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || cur < 0 || cur >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const RECT canvas = SnappedClientRect(this, link, cur);
    const tmodule& current = G_Module[link][cur];
    const int oddW = current.B_CanvasOddWidth[sid], oddH = current.B_CanvasOddHeight[sid];
    const int count = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& g = G_GroupMember[group][k];
        // Style 255 and out-of-range indexes are skipped before the member is used to index the
        // tables.
        if (g.id >= kModuleIDs || g.sid >= kOutputs || G_Module[link][g.id].I_Style == 255) continue;
        SizeModuleBySignal(link, g.id, g.sid, canvas, oddW, oddH, true);
    }
}

// Works on output 0 with the module's own odd-pixel corrections, but the canvas is snapped at the
// aspect of the current module, falling back to this module when the current index is out of
// range.
void W_ControlWnd::RefreshInputStatusForImageAdjust(int module) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs) return;
    const int cur = G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs ? G_V.G_nID : module;
    const RECT canvas = SnappedClientRect(this, link, cur);
    const tmodule& m = G_Module[link][module];
    SizeModuleBySignal(link, module, 0, canvas, m.B_CanvasOddWidth[0], m.B_CanvasOddHeight[0], false);
}
