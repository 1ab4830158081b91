// Shared steps of the group preset loads: the mode a decoded or raw preset carries, the fallback that
// switches a member to the group's resolution, and the windows after a member walk.
#pragma once

#include <string>

class CDialog;
class D_Option;
struct tmodule;

namespace group_load {

constexpr int kNoResolution = 99; // no group resolution could be read

// A group resolution the output mode table holds; anything else counts as none.
bool ValidResolution(int mode);

// The output mode index of the preset LoadPresetFile decoded last for module m. Types from 15 up that
// have no work area of their own give 0 when `newerUnlistedZero`, else the family-15 area's mode.
int DecodedModeIndex(const tmodule& m, bool newerUnlistedZero);

// Byte 37 of the first 2048 bytes of a module preset file; 99 when the file cannot be opened or is
// shorter.
int RawModeByte(const std::string& path);

struct Fallback {
    int link = 0, id = 0, sid = 0, output = 0;
    int resolution = kNoResolution;
    bool memberWalk = false;
    bool message = false; // the not-found message
    std::string fileName; // for the broadcast load of a family-15 first member
    // The group preset dialog's variant: its own message owner, the later broadcast date, images 0 to 3
    // and, in its member walk, families 13 and 15 to 20 flagged as changing mode.
    CDialog* dialog = nullptr;
};
// Switches the output to the group's resolution (a resolution outside the table keeps the output's
// mode) and brings windows, labels and stacking in line.
void FallBack(D_Option& panel, const Fallback& f);

// The group's windows after the panel's member walk of group g on link `link`.
void ShowWindowsAfterMemberWalk(D_Option& panel, int link, int g);
// The same after the group preset dialog's member walk, and after its link walk (which ends with
// module `noted` selected again).
void ShowWindowsAfterDialogMemberWalk(D_Option& panel, int link, int g);
void ShowWindowsAfterDialogLinkWalk(D_Option& panel, int link, int noted);

} // namespace group_load
