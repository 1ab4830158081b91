// The menu state refresh: product modes 1 to 3 take one table of rules, product mode 0 the module
// rules of menu 131 (menu_state_mode0.cpp).
#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "controlwnd/menu_ops.h"
#include "controlwnd/menu_state_rules.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/swap_state.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "platform/win_gui_types.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"
#include "startup/startup_state.h"

namespace {

// Brings the menu's checks and greying into line with one module's stored settings.
// RefreshMenuState checks its indexes, gathers the facts for the module and, in product mode 3,
// also asks the device for its signal text and state bytes. Modes 1 to 3 then go through
// ProductModeRules, while other mode values take the mode 0 rules. Some items are set more than
// once in a pass, so the order of the rules matters: a later call can override an earlier one.
constexpr char kChipSignalText = char(128), kChipInputState = char(248);
constexpr unsigned kSignalTextLength = 46, kInputStateLength = 3;
// DVI Loop Out is the last of B_SwitchBytes; Map Structure checks 33364 + the map byte.
constexpr int kDVILoopOutByte = 4;
constexpr UINT kDVILoopOutCmd = 33373, kMapYCbCr422Cmd = 33364;

// Product modes 1 to 3 (menus 457 to 460).
void ProductModeRules(MenuOps& m, const MenuFacts& f, const std::string& signalText, const BYTE* state) {
    using namespace menu131;
    const tmodule& mod = *f.module;
    const tmodule& cur = *f.current;
    const int mode = G_ProductMode;
    const int group = mod.B_GroupIndex[0];
    const bool groupFull = GroupFlag(G_GroupFullScreen, group);
    m.Grey(32861, groupFull);
    m.GreyAt({kSettings, 6}, mode == 2 ? 10 : 11, groupFull);
    const int fsImage = ImageSlotOf(mod, mod.B_FullScreenImage[0]);
    // ImageSlotOf can give a negative slot, so fsImage is tested before it is used as an index
    // into B_Image.
    m.Grey(33137, GroupFlag(G_GroupLayoutFullScreen, group) && mode != 2 && fsImage >= 0 &&
                      mod.B_Image[0][fsImage].I_ToBack == 1);
    m.Check(33137, cur.I_ModuleOSDOn == 1);
    for (UINT id : {33062u, 33060u, 33064u})
        m.Grey(id, cur.I_ModuleOSDOn == 0);
    // Marks from an earlier refresh are cleared first, because the branches below pick which item
    // to check according to the present mode and settings.
    m.Enable(33152), m.Enable(33086), m.Uncheck(33152), m.Uncheck(33086);
    for (UINT id : {33348u, 33347u, 33349u, 33361u, 33362u, 33364u, 33365u, 33366u})
        m.Uncheck(id);
    if (mode == 3) {
        m.Check(33086, mod.B_OutputTiming[0] == 0);
        m.Check(33152, mod.B_OutputTiming[0] == 1);
        m.Check(33348, mod.B_SwitchBytes[0] != 0);
        m.Check(33347, mod.B_SwitchBytes[1] != 0);
        m.Check(33349, mod.B_SwitchBytes[2] != 0);
        m.Check(33361, mod.I_ColorCorrect != 0);
        m.Check(33362, mod.B_ForceDVI[0] != 0);
        if (cur.B_SubType == 'x') {
            // Only a first state byte of 9 opens this item; the second byte then picks one of the
            // two checks, zero giving 33367 and anything else 33368.
            if (state[0] == 9) {
                m.EnableAt({kSettings, 6}, 9);
                m.Uncheck(33367), m.Uncheck(33368);
                m.Check(state[1] != 0 ? 33368 : 33367);
            } else {
                m.GreyAt({kSettings, 6}, 9);
            }
        }
    } else {
        // Outside mode 3 only bits 2 and 3 of the timing byte count. A value of 0x0D masks to 12
        // and checks 33152, 0x09 masks to 8 and checks 33086, and a masked 0 or 4 meets neither
        // condition.
        m.Check(33086, (mod.B_OutputTiming[0] & 12) == 8);
        m.Check(33152, (mod.B_OutputTiming[0] & 12) == 12);
    }
    if (cur.B_SubType == 'y' || cur.B_SubType == 'z') {
        m.Uncheck(kDVILoopOutCmd);
        m.Check(kDVILoopOutCmd, mod.B_SwitchBytes[kDVILoopOutByte] != 0);
        const int map = mod.B_BrennicBytes[kMapStructureByte];
        // A map byte of 1 checks 33365. Bytes outside 0 to 2 are ignored, so all three map items
        // stay unchecked as cleared above.
        if (map >= 0 && map <= 2) m.Check(kMapYCbCr422Cmd + UINT(map));
        m.Enable(32817);
        const int index = mod.B_OutputMode[0];
        // The grey condition is false only for mode indexes 4 through 21, both ends included.
        m.GreyAt({kSettings, 6}, 5, index < 4 || index > 21);
    } else {
        // The option bit is inverted: detection counts as on while 0x20 is clear.
        const bool detectOn = (mod.BrennicOptions() & 0x20) == 0;
        m.Grey(32817, detectOn);
        m.Check(33167, detectOn);
    }
    m.Check(32868, G_IsFlashWnd != 0);
    m.Grey(33215, mod.B_SubType == 16 || mod.B_SubType == 64 || mod.B_SubType == 65);
    // Label follows the label switch of the top image of the layer order; no such image greys it.
    const int top = ImageSlotOf(mod, mod.B_LayerOrder[0]);
    m.Grey(33061, top < 0 || !(mod.B_Image[0][top].I_Flags & 1));
    if (mode == 2) {
        const int width = mod.B_OutputSize[f.sid].width;
        // With a screen 1920 wide the limit is 1440, so a width of 1440 passes and 1441 greys the
        // item.
        m.Grey(33341, width > G_ScreenWidth * 3 / 4);
        m.Uncheck(33339), m.Uncheck(33340), m.Uncheck(33341);
        if (G_GUI_DisplayNx == 1) m.Check(33341);
        if (G_GUI_DisplayNx == 2) m.Check(33340);
        if (G_GUI_DisplayNx == 4) m.Check(33339);
        m.Grey(33339, width < 1024);
        m.Check(33346, cur.BackgroundPictureOn());
        m.GreyAt({kSettings, 8}, 11, f.fw >= 0x20140212);
    }
    if (mode == 2 && mod.B_SubType == 65) {
        m.Enable(33350);
        m.Check(33350, (mod.B_ExtOutput[kVideoOptionByte2] & 0x10) != 0);
    } else {
        // This comes after the on-screen display rule for 33060 and overrides it, so that rule
        // decides the item only in mode 2 with subtype 65.
        m.Grey(33060), m.Grey(33350);
    }
    // The match is exact. In modes 1 and 2 the text is always empty, so the condition holds there.
    m.Enable(33348, signalText.empty() || signalText == "NO SYNC");
}

} // namespace

int W_ControlWnd::RefreshMenuState(int link, int id, int subID) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || !m_MainMenu.GetQMenu()) return 0;
    MenuFacts f = MenuFactsOf(link, id, subID);
    if (m_pModuleLayoutWnd) f.layoutValue = m_pModuleLayoutWnd->m_LayoutCode[link];
    MenuOps m(&m_MainMenu);
    // The screen size is read again on each refresh because the mode 2 width rule measures against
    // G_ScreenWidth.
    if (G_ProductMode == 2) {
        G_ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        G_ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    }
    if (G_ProductMode >= 1 && G_ProductMode <= 3) {
        // Both buffers start zeroed and the text has one spare byte, so a full 46-byte answer
        // still ends in a null. With no answer written, the rules see an empty text and zero
        // state.
        char text[kSignalTextLength + 1] = {};
        BYTE state[kInputStateLength] = {};
        if (G_ProductMode == 3) {
            if (G_ZOLNet[link].RUV_8000_Parameter(id, 0, 1, kChipSignalText, 0, kSignalTextLength, text, 0) ==
                1)
                TraceDataEx(0, text, 0, nullptr, 0);
            G_ZOLNet[link].RUV_8000_Parameter(id, 0, 1, kChipInputState, 0, kInputStateLength,
                                              reinterpret_cast<char*>(state), 0);
        }
        m_InputSignalText = text;
        std::memcpy(m_InputState, state, sizeof state);
        ProductModeRules(m, f, m_InputSignalText, state);
        return m.Last();
    }
    m_AllRUVModules = ProductModeZeroRules(m, f, m_AllRUVModules);
    return m.Last();
}
