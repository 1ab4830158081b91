// What the Update BIOS dialog does with the clock OSD builder: its progress-window slot, and its Build
// button's handling of the builder's OK.
#pragma once

#include <string>

class CWnd;
class D_Progress;

// The clock file the firmware update sends, as the Update BIOS dialog keeps it.
struct ClockFileChoice {
    std::string path, name, ext;
};

// The Build button of the clock row: runs the builder modally over `parent`, which holds the progress
// slot. On OK *choice is the data folder's "KV-RUV-ClockBMP.OSD" (name and extension "OSD"), written as
// [Firmware] "CLOCKpathname", "CLOCKname" and "CLOCKext" of the program INI, and true is returned; on
// Cancel nothing changes.
bool BuildClockFile(CWnd* parent, D_Progress** progressSlot, ClockFileChoice* choice);
