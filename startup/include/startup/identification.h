// What a module is: type, sub-type, sub-units, upper board and register options, read at start-up;
// the product mode the ZOL-8000 modules decide; the module's entry in the detection report.
#pragma once

#include <string>

enum IdentifyResult : int {
    kIdentifyFailed = -1, // a read identification cannot do without failed; the message is shown
    kModuleAbsent = 0,
    kModulePresent = 1,
};

// Reads module id of link into its record. On kIdentifyFailed detection must end.
int IdentifyModule(int link, int id);

// The board state byte of module id on link into its record: the ZOL-8000 state (type 17), the
// Ostrell board (type 18), the upper-board slot bytes and mode of the other families; types 19 and
// 20 take nothing from it here.
void DecodeBoardState(int link, int id, unsigned char state);

// The product-mode rule for one ZOL-8000 sub-type (state AND 0x7F); returns the sub-board flag
// the rule sets for SlotBoard[0] (0 or 1), or -1 when the rule leaves it alone.
int ApplyProductModeRule(int subType);

// " ID:%d (" + model name + ") # " for the detection report.
std::string ModuleReportText(int link, int id);

// Sets the family-presence flags for the module's type.
void NoteModuleFamily(int type);

// Shows "Read module ID%d style failure!!" (caption "ERROR", stop icon), ID plus one.
void ShowStyleFailure(int id);
