// The "Latest" file of a TEQ-8000 module: a two-byte big-endian payload length, then the preset files of
// its sub-IDs one after another. W_ControlWnd::WriteLatestPreset builds and writes it;
// W_ControlWnd::SaveLatestToModule and D_Option::SaveLatestPreset choose the writer for every module.
#pragma once

#include "ctrl_zol/win_types.h"

// Kinds of W_ControlWnd::WriteLatestPreset.
enum LatestKind : int {
    kLatestAllMeterOutputs = 0, // every sub-ID with meter windows, PC files rebuilt first
    kLatestOneOutput = 1,       // sub-ID `index` alone, rebuilt first
    kLatestOneOutputLoad = 2,   // as 1, then the Option panel loads the payload
    kLatestOwnOutputs = 5,      // every sub-ID that answers for itself, PC files as they are
    kLatestRebuildOnly = 6,     // as 1 without sending
};

constexpr int kLatestContainerSize = 65536;
constexpr int kLatestPayloadMax = 65534;
constexpr int kLatestJoinedFileMax = 20480; // per sub-ID when several are joined
constexpr int kLatestSingleFileMax = 10240;

// Firmware dates of the TEQ-8000 "Latest" rules.
constexpr DWORD kLatestPerOutputAfter = 0x20080101; // after it: one container per sub-ID, named "Latest"
constexpr DWORD kLatestGP1Below = 0x20061030;       // below it: sent as "Latest.GP1"

// The kind and index SaveLatestToModule uses for a TEQ-8000 output dated `date`.
struct LatestChoice {
    int kind;
    int index;
};
LatestChoice TEQLatestChoice(DWORD date, int subID);

// True when the module's sub-ID has meter windows (its first slot of G_pTEQMeterWnd holds one).
bool HasMeterWindows(int link, int id, int subID);
