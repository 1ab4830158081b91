// Steps shared by Group Reset, its per-member step and the detection commands.
#pragma once

#include <functional>
#include <vector>

#include "ctrl_zol/win_types.h"
#include "moduledb/groups/group_table.h"

// Firmware date (BCD 0xYYYYMMDD) of module id on link.
DWORD ResetBiosOf(int link, int id);
DWORD ResetMbdBiosOf(int link, int id);
// 1 when every module found on link is of family 13 or 14.
bool AllFoundOfFamily1314(int link);
// PLOX_OpenCloseAllImage(id, on) for every found module marked in the module output position list.
void OpenCloseAllAtOutputPosition(int link, char on);
// The group of the current output (the current module's group for the current sub-ID); 255 none.
int GroupOfCurrentOutput();
// Calls visit(k, entry) for each member k of group g in order; entries outside the tables are
// passed over.
void ForEachMemberEntry(int g, const std::function<void(int, const tgroupmember&)>& visit);
int MemberCountOf(int g);
// True when the member is a module of link (GroupMemberLink names it).
bool MemberOnLink(const tgroupmember& e, int link);
// The entries of group g that MemberOnLink puts on link, in member order.
std::vector<tgroupmember> MembersOnLink(int g, int link);

// The display-detection rules: a type-17 module that supports detection, and the link's master
// when it is such a module from 0x20090731 on.
bool DetectCapable(int link, int id);
bool EligibleDetectMaster(int link);
// The message after a refused group detection command: the short text when the master is the
// last member or the stored System.agi CRCs of master and last member agree (with the program's
// own table, when requireOwn); else the long one.
void ShowDetectFailure(int link, int master, int last, bool requireOwn);

// The clock windows of the type-17 members of group g that have one, raised by their clock flags
// (shown; in full-screen presentation shown and kept).
void RaiseGroupClockWindows(int link, int g);

class W_ControlWnd;
// The closing steps of a module reset (Module Reset and Group Reset): with the panel's reset flag
// set, the OSD of families 13, 14 and 18 closed, the output mode applied (init as ApplyOutputMode
// takes it), labels and tallies sent; then the menu state, and the special layout, or else the
// image order and pair labels, restored and the windows of a hidden output hidden. False when a
// special layout ended the reset (the panel's flag is cleared then).
bool ResendModuleState(W_ControlWnd& wnd, int link, int id, int sid, BOOL init);
