// The meter windows that the group operations of a meter window act on, and the rounding rules that
// the moves share.
#pragma once

#include <algorithm>
#include <vector>

#include "audio/analog_meter_wnd.h"

// Which rule a group member follows: a TEQ module whose sub-ID is in use and whose main firmware is
// before 0x20080101 the old one, a TEQ module dated after it the new one; one dated exactly
// 0x20080101, and every other module, takes no part.
enum class MeterRule { None, Old, New };
MeterRule MemberMeterRule(int link, int id, int sid);

struct GroupMeter {
    W_AnalogMeterWnd* wnd;
    bool oldRule;
    int member; // the member's place in the group
};
// The selected windows of the taking-part members of the current group, member by member in group
// order, each member's by window index; every member is reached on its own link.
std::vector<GroupMeter> SelectedGroupMeters();

// The current module when it is not yet: selects the window's module in the Option panel.
void SelectInPanel(const W_AnalogMeterWnd& w, bool subIDToo);
// The current link runs in group mode.
bool CurrentLinkInGroupMode();

namespace meter_math {
// v rounded to a multiple of 16: (v + 8) / 16 * 16 above 0, else (v - 8) / 16 * 16, truncating.
inline int Round16(int v) {
    return v > 0 ? (v + 8) / 16 * 16 : (v - 8) / 16 * 16;
}
inline int DownToEven(int v) {
    return v & ~1;
}
// What an unsigned 16-bit record field may hold of a coordinate: nothing below 0.
inline int Field(int v) {
    return std::max(v, 0);
}
} // namespace meter_math
