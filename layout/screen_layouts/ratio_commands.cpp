// "Set Aspect Ratio (4:3)", "(16:9)" and "Lock Aspect Ratio" On / Off: every image window of the
// group of the current module output, re-fitted and sent where it is open.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

// The packed date holds year, month and day as hex digits from left to right, so a plain >=
// compares two of them in calendar order. The boundary day itself counts as new enough.
constexpr DWORD kAutoAspectDate = 0x20140212;

enum class AspectCommand { Ratio4x3, Ratio16x9, LockOn, LockOff };

// The image step on the record; true when the open image is re-fitted and sent.
bool ApplyImageStep(timage& im, AspectCommand c) {
    // Bit 0x80 is the lock and outlives a ratio change, while the other mode bits are rewritten. A
    // mode of 0xA1 becomes 0x80 after 4:3 and 0x81 after 16:9.
    switch (c) {
    case AspectCommand::Ratio4x3:
        im.I_AspectX = 4, im.I_AspectY = 3;
        im.I_AspectMode &= 0x80;
        return true;
    case AspectCommand::Ratio16x9:
        im.I_AspectX = 16, im.I_AspectY = 9;
        im.I_AspectMode = static_cast<BYTE>((im.I_AspectMode & 0x80) | 0x01);
        return true;
    case AspectCommand::LockOn:
        im.I_AspectMode |= 0x80;
        return true;
    case AspectCommand::LockOff:
        // Clears the whole upper half of the mode, not just the lock: 0xA1 becomes 0x01. With 0x20
        // gone, a later ratio command no longer skips the image as automatic.
        im.I_AspectMode &= 0x0F;
        return false;
    }
    return false;
}

void RefitAndSend(W_ControlWnd& wnd, int link, int id, int n, int i) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[n][i];
    RECT client;
    wnd.GetClientRect(&client);
    FitImageToAspect(link, id, i, im.I_AspectX, im.I_AspectY, client.left, client.top, client.right,
                     client.bottom, n);
    W_ImageWnd* w = G_pImageWnd[link][id][n][i];
    // The fit above has already run on the module's record, so an open image without a window
    // skips just the window and sending steps.
    if (!w) return;
    w->ApplyGeometry(link, id, i, 1, n, 0);
    w->RaiseOutputImages(link, id, i, 0);
    RECT px;
    // The goal rates are fractions of the output, so they are turned into pixels with the size of
    // output n, the member's own, before the OSD position is sent.
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[n].width, m.B_OutputSize[n].height, &px);
    w->SendOSDPosition(px);
    w->UpdateOutputWindows(link, id);
    const int family = m.I_Style & 0x7F;
    // The mask drops the top style bit, so style 145 counts as family 17 here and gets no commit.
    if (family != 17 && family != 18) w->CommitOutputGeometry();
}

void RunAspectCommand(W_ControlWnd& wnd, AspectCommand c) {
    ShowWaitCursor();
    const int current = G_V.G_nCom;
    // The range of the link is tested before it indexes G_LinkInUse; the order of the conditions
    // matters.
    if (G_IsSystem_agi != 1 || current < 0 || current >= kLinkSlots || G_LinkInUse[current] != 1) return;
    const int sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    const int g = G_Module[current][G_V.G_nID].B_GroupIndex[sid];
    // The bound comes first because g indexes the flag table next. A group in full screen is left
    // as it is.
    if (g >= kMaxGroups || G_GroupFullScreen[g]) return;
    const bool ratio = c == AspectCommand::Ratio4x3 || c == AspectCommand::Ratio16x9;
    // Each member on its own link.
    ForEachGroupMember(g, [&](int link, int id, int n) {
        tmodule& m = G_Module[link][id];
        // This return leaves the lambda for one member; the walk goes on with the next.
        if ((m.I_Style & 0x7F) == 19 || m.I_Style == 20) return;
        const bool autoAspect = G_ProductMode == 2 && ModuleBIOSDate(link, id) >= kAutoAspectDate;
        const int count = std::clamp<int>(m.B_ImageCount[n], 0, kImagesPerOutput);
        for (int i = 0; i < count; ++i) {
            timage& im = m.B_Image[n][i];
            if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && i == 4) continue;
            // Automatic images refuse a new ratio but still take the lock commands, as the test
            // needs ratio to be true.
            if (ratio && autoAspect && (im.I_AspectMode & 0x20)) continue;
            const bool refit = ApplyImageStep(im, c);
            // The record has been changed by now, so a closed image keeps the new ratio or lock
            // without any window work.
            if (!im.I_IsOpen) continue;
            if (refit)
                RefitAndSend(wnd, link, id, n, i);
            else if (W_ImageWnd* w = G_pImageWnd[link][id][n][i])
                w->Redraw();
        }
        // Unlocking leaves the geometry alone, so the window order is raised only for the other
        // three commands.
        if (c != AspectCommand::LockOff) {
            const int top = std::clamp(m.B_WndTop_ZOL4x[n], 0, kImagesPerOutput - 1);
            if (W_ImageWnd* w = G_pImageWnd[link][id][n][top]) w->BringToTop(m.I_Style == 17 ? 0 : 1);
        }
        if (m.I_Style == 17) WriteLatestOfSubID(link, id, 0);
    });
}

} // namespace

void W_ControlWnd::OnSetAspectRatio4x3() {
    RunAspectCommand(*this, AspectCommand::Ratio4x3);
}

void W_ControlWnd::OnSetAspectRatio16x9() {
    RunAspectCommand(*this, AspectCommand::Ratio16x9);
}

void W_ControlWnd::OnLockAspectRatioOn() {
    RunAspectCommand(*this, AspectCommand::LockOn);
}

void W_ControlWnd::OnLockAspectRatioOff() {
    RunAspectCommand(*this, AspectCommand::LockOff);
}
