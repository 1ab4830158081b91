/*
 * Checks mode indexes against the mode tables and sends the stacking order of image pairs 0/1 and
 * 2/3.
 */
#include "controlwnd/output_mode_rules.h"

#include <algorithm>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/name_tables.h"

bool UsableOutputModeIndex(int index) {
    if (index < 0 || index >= kOutputModeCount) return false;
    return G_OutputModeSize[index].width > 0 && G_OutputModeSize[index].height > 0;
}

int OutputModeCodeOf(const tmodule& m, int output) {
    return G_OutputModeCode[std::clamp(m.B_OutputMode[output], 0, kOutputModeCount - 1)];
}

namespace {

void SendPair(CZOL_Net& net, int id, int code, int front, int low, bool backFirst) {
    // A front image outside the pair sends nothing. With low 2, front 3 and backFirst set, 2 is
    // raised and then 3.
    if (front != low && front != low + 1) return;
    if (backFirst) net.ZOL_BringToTop(id, code, front == low ? low + 1 : low, 0);
    net.ZOL_BringToTop(id, code, front, 0);
}

} // namespace

void SendPairOrder(CZOL_Net& net, int id, int modeCode, const tmodule& m, bool backFirst) {
    // The pair of the series entry that is 0 goes first, so the other pair is raised last. With
    // neither at 0 nothing is sent.
    if (m.B_SlaveSeries[0] == 0) {
        SendPair(net, id, modeCode, m.B_WndSeries_Slave1[1], 0, backFirst);
        SendPair(net, id, modeCode, m.B_WndSeries_Slave2[1], 2, backFirst);
    } else if (m.B_SlaveSeries[1] == 0) {
        SendPair(net, id, modeCode, m.B_WndSeries_Slave2[1], 2, backFirst);
        SendPair(net, id, modeCode, m.B_WndSeries_Slave1[1], 0, backFirst);
    }
}
