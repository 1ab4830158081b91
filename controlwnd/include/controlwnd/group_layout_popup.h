// The canvas group-layout popup: which N x N layouts fit the current output.
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"

// What the scan of the current output's group found.
struct GroupLayoutScan {
    int kind = 0;           // 0 none, 1 family 15, 2 type 17, 3 type 18 / family 13, 4 type 18 without bit 7
    int w = 0;              // kind 2: largest label height plus borders
    int g = 0;              // kind 3: largest label height
    bool cascade = false;   // kind 3: the cascade window counts
    int f = 0;              // kind 1: largest label height
    bool labelFlag = false; // kind 1: flag L
    bool hd = false;        // kind 1: flag H
    int meterK = 0, meterM = 0; // kind 2, product mode 2: meter width and border minimum
};

struct GroupLayoutOutput {
    int width = 0, height = 0; // current sub-ID's output
    int width0 = 0;            // first output's width
    int productMode = 0;
    bool currentType18Bit6 = false; // kind 4: grey position 0
    bool currentType18Bit7Clear = false;
};

// Command ids of the N x N layouts (2x2 items excluded) greyed for these inputs, and whether
// position 0 of the popup is greyed by kind 4.
std::vector<UINT> GroupLayoutGreys(const GroupLayoutScan& scan, const GroupLayoutOutput& out,
                                   bool* greyPosition0);

struct tmodule;

// Product mode 2: K, the largest meter width of images 0 to 3 of the module's first output whose
// meter is on, and M, the largest border allowance of those images when a type-17 module draws its
// own OSD. Each image's meter width is its own (no carry from the image before).
void GroupLayoutMeters(const tmodule& m, int* meterK, int* meterM);

// Label height by the low nibble of the label size; indexes above 4 take the height of size 4.
int GroupLabelHeight(int labelSize);

// The N x N layout ids in list order: 3x3, 3x4, 4x3, 4x4, 5x5, 6x6, 7x7, 8x8, 10x10.
constexpr UINT kLayout3x3 = 33104, kLayout3x4 = 33102, kLayout4x3 = 33103, kLayout4x4 = 33036,
               kLayout5x5 = 33308, kLayout6x6 = 33145, kLayout7x7 = 33309, kLayout8x8 = 33037,
               kLayout10x10 = 33085;
constexpr UINT kTEQLayout = 33142;
