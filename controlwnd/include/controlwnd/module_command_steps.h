// Steps shared by the module, group and system parameter commands: the wait cursor, the panel
// bracket, the "Latest" rewrite, the module probe waits and the TEQ timing walk.
#pragma once

#include <functional>

#include "ctrl_zol/win_types.h"

// The program's wait cursor (resource 186).
void ShowWaitCursor();

// D_Option::DisablePanel of the main window's panel on construction, RefreshPanel on destruction
// (so every early return refreshes it).
class PanelBracket {
  public:
    PanelBracket();
    ~PanelBracket();
    PanelBracket(const PanelBracket&) = delete;
    PanelBracket& operator=(const PanelBracket&) = delete;
};

// Writes the module's preset image of output sid to it as "Latest" (PLOX_ReadWriteFile op 0). An
// image whose length says more than the 10240-byte buffer holds is not written (traced; result 0).
int WriteLatestOfSubID(int link, int id, int sid);
// The big-endian length at the start of a preset image into *length; whether it fits `size` bytes.
bool LatestImageFits(const BYTE* image, int size, int* length);

// Probe waits on NewCheckZOL8000Module. A probe hits when it answers and, unless simulating, the
// answer (bit 7 cleared when clearBit7) equals the module's sub-type; each miss sleeps 500 ms.
// True when the hits came before the probes ran out. onMiss, when given, runs before each miss's sleep.
// With stopOnFamilyChange the probes end, false, once the module record's family differs from the
// one the wait began with.
bool ProbeWait(int link, int id, int maxProbes, int timeout, int hitsNeeded, bool clearBit7,
               const std::function<void()>& onMiss = nullptr, bool stopOnFamilyChange = false);
// At most 20 probes of 1500 ms up to the first hit (answer bit 7 cleared); worst 40 s.
bool Type17Wait(int link, int id);
// At most 20 probes of 1200 ms up to the first hit; worst 34 s.
bool Type18PreWait(int link, int id);
// At most n probes of 1200 ms (sub-type bit 6) or 50 ms up to the second hit; worst n x 1.7 s.
bool TwoHitWait(int link, int id, int n);
// The full-screen wait of a family-18 module: TwoHitWait of 3 probes that ends early when the
// module's family changes.
bool FullScreenModuleWait(int link, int id);

// TEQ timing walk of a type-19 module: `change` is applied to the timing byte of each sub-ID of
// the current group (the walk stops at the first missing sub-ID); then the timing byte of the
// TEQ board of the last one is sent with byte 141 of its meter header. False when nothing matched.
bool TEQTimingWalk(int link, int id, const std::function<BYTE(BYTE)>& change);

// The three TSL tally texts "zt %.2d%.2d00 n 0" of member k (0-based) of group g, to every module of
// the link. A group or member number above 99 would address another target: nothing is sent.
void SendMemberTallyTexts(int link, int g, int k);
// The three texts "zt %.2d0000 n 0" of the whole group g, with the same bound.
void SendGroupTallyTexts(int link, int g);

// Sets (on) or clears bit 6, the alarm indication, of every meter item of the TEQ meter windows of
// sub-ID sid and sends each window's items with TEQ_SetMeter_8000 (also with no items). The window
// count comes from the meter header of window 0 (at most 64), each window's meter count from the
// same header (at most the items a window holds).
void SetTEQMeterAlarms(int link, int id, int sid, bool on);

// Product mode 2 from BIOS 0x20140212 on (exclusive): each aspect-detecting image of the first output
// (its bit in the aspect-detect byte and bit 5 of its aspect byte, the output not in full screen)
// reads back the active area the module found (chip 130): the two aspect bytes go to its window,
// and a known aspect makes the area, kept inside the output, the image's rectangle.
void ReadBackActiveAreas(int link, int id);

class CWnd;
class W_ImageWnd;
// The cascade-in image (4) of an Ostrell module takes the whole output: the module is sent the
// output's full rectangle, and its window covers the canvas of `owner`, unframed and hidden.
void CoverOutputWithCascadeImage(CWnd& owner, int link, int id, int sid, W_ImageWnd* wnd);

// Whether the module's firmware takes its safe areas through the Setting Crop Size dialog: family 15
// from BIOS 0x20071030 with UB firmware 0x20071029, type 20 from BIOS 0x20080220 (false off the tables).
bool SafeAreaDialogFirmware(int link, int id);
