// The PC-driven apply of a preset: one run's state and the steps its branches share.
#pragma once

#include <string>

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace pc_apply {

constexpr int kNone = 9; // no full-screen image of the four-window families

struct Run {
    D_Option& o;
    int link, id, sid;
    tmodule& m;
    int type, family;
    CZOL_Net& net;
    bool pairs;        // families 8, 9 and 11: image pairs, fade and colour key
    bool held[8] = {}; // held in full screen before the load
    int fullScreen = kNone;
    // Saved before the reload.
    int mode = 0, standard = 0, slave1 = 0, slave2 = 0, series = 0, layout = 0;

    int Images() const;
    timage& Image(int k) const { return m.B_Image[sid][k]; }
    W_ImageWnd* Window(int k) const;
    int ModeCode() const;
    bool AnyHeld() const;
};

// Source and picture adjustment of image k of the four-window families, then its window.
void SendPairImage(Run& r, int k);
// Open image k: the window follows the record (placement, label settings, front, output windows).
void ImageWindowSteps(Run& r, int k, bool place);
// Full-screen marks of the windows after the load, then every window shown or hidden.
void FullScreenWindows(Run& r);

void PairsBranch(Run& r);
void OtherBranch(Run& r);

} // namespace pc_apply
