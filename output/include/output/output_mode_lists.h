// The mode lists of the Set Output Mode dialog: one table per list class and refresh rate, each entry
// a mode index with its text (none: recognised, never shown) and the condition under which it is
// shown or recognised.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// The refresh rates of the dialog's radios, in their order.
constexpr int kRate50 = 0, kRate60 = 1, kRate75 = 2, kRate85 = 3, kRate5994 = 4;

// The list classes: 0 to 3 as the dialog chooses them, and the lists of the older boards.
constexpr int kListClass0 = 0, kListClass1 = 1, kListClass2 = 2, kListClass3 = 3, kListOldBoards = 4;

// What the entries' conditions look at.
struct OutputModeFacts {
    int type = 0;    // the module's type code
    int subType = 0; // its sub-type byte
    DWORD fw = 0;    // its firmware date word
    int productMode = 0;
    bool refill = false; // the list is filled by a rate change (false: looked up at opening)
};

struct OutputModeEntry {
    int mode;         // index into the output-mode tables
    std::string text; // empty: recognised, never shown
};

// The entries of the list of (class, rate) that are shown (texts only) or recognised (with the
// entries without text); empty where the class has no such list or its firmware limit is not met.
std::vector<OutputModeEntry> OutputModeList(int listClass, int rate, const OutputModeFacts& f,
                                            bool recognised);

// True for the older boards (families 8, 9 and 11, or a type code outside 0..254).
bool OldBoardType(int type);
