// One pass over the tracked image sub-popup: the facts the rule tables read and the item operations
// they make (an item the popup lacks is passed over).
#pragma once

#include <string>

#include "imagewnd/image_wnd.h"
#include "imagewnd/menu/image_menu.h"

struct MenuPass {
    W_ImageWnd& w;
    CMenu& p;
    tmodule& m;
    timage& im;
    int link, id, out, image, type, family, sub;
    DWORD bios, mbd, ub, ub1601;
    int G0, G;               // output groups of output 0 and of the window's output
    bool anyRUV, clockShown; // group facts of the clock rule
    bool qualifies;          // this module shows a clock over a group full screen

    void Enable(UINT cmd, bool on) { p.EnableMenuItem(cmd, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
    void EnablePos(UINT pos, bool on) {
        p.EnableMenuItem(pos, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    void Check(UINT cmd, bool on) { p.CheckMenuItem(cmd, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
    void CheckPos(UINT pos, bool on) {
        p.CheckMenuItem(pos, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
    }
    // New text, the item's id, enable and check state kept.
    void Rename(UINT cmd, const char* text);
    void EnableAll(std::initializer_list<UINT> cmds, bool on) {
        for (UINT c : cmds)
            Enable(c, on);
    }
    void EnablePositions(std::initializer_list<UINT> positions, bool on) {
        for (UINT pos : positions)
            EnablePos(pos, on);
    }

    int W() const { return m.B_OutputSize[out].width; }
    int H() const { return m.B_OutputSize[out].height; }
    bool FullScreen() const { return im.I_IsFullScreen == 1; }
    bool LabelOn() const { return (im.I_Flags & 1) != 0; }
    bool CropOn() const { return (im.I_IsCrop & 1) != 0; }
    bool Locked() const { return (im.I_AspectMode & 0x80) != 0; }
    bool AspectDetect(int entry) const { return (m.B_ParamBlock[entry] >> image) & 1; }
    // Bit 0 of the current group's layout flags (full screen blocked for the group).
    bool GroupBlocked() const;
    // The lock check and the view item's enable state.
    void LockAndViewRule();
    // Signal types of the images: simulation counts every type 0; false when the query failed.
    bool QuerySignalTypes(BYTE (&types)[8]) const;
    // The label height of the image's size index when its label is on, else 0.
    int LabelHeightIfOn() const;
};

// The image's meter input kind (16: the AES / AA pair), a byte of its meter settings.
inline BYTE MeterInputKind(const timage& im) {
    return im.I_Meter.Bytes[2];
}

void RunCekmeterRules(MenuPass& x);
void RunR20(MenuPass& x);
void RunR18(MenuPass& x);
void RunR17(MenuPass& x);
void RunRA(MenuPass& x);
