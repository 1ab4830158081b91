// The meter windows of the TEQ members of a group laid out afresh by Set Default Layout.
#pragma once

#include <vector>

class W_ControlWnd;

// Where one meter window goes: its label's corner, and the top and height of its meters.
struct TEQRowPlace {
    int labelX, labelY, meterY, meterH;
};
struct TEQRowLabel {
    int width, fontSize;
};

// The windows with these labels flow left to right from (0, 0) on a W x H output in rows H / 4 high,
// each label 8 pixels after the last and 5 above the row's foot, the meters above it; a row that
// would pass W starts the next row (and the top again once past H).
std::vector<TEQRowPlace> TEQDefaultRows(int W, int H, const std::vector<TEQRowLabel>& labels);

// Each type-19 member of group g (module records of link) whose sub-ID holds its own meter windows:
// its windows placed by TEQDefaultRows, the meters moved along with their label, every label and
// meter marked changed, and the window rescaled and sent.
void LayOutGroupTEQMeters(W_ControlWnd& wnd, int link, int g);
