// The dialogs a new user opens on each shipped wall, and the clicks that open them: the one list that
// emulator/wall/README.md's table names and tests/app/wall_console_test.cpp opens.
#pragma once

#include <vector>

namespace wall_dialog_table {

struct WallDialog {
    const char* wall;
    const char* name; // as the README's table names it
    // The script lines that open it, one a line, each headed "main" (the control window) or "panel"
    // (the Option panel): menu commands, panel clicks and picks, image window menus ("at X Y command").
    const char* opener;
    unsigned dialog; // its template
    unsigned send;   // its OK or Update, whose frames reach the module
    int board;       // the board of the module (0: the wall's first, 1: its second)
    // Whether its OK sends with nothing changed: then a frame the Cancel did not send reaches the
    // board. Dialogs that send only what the user changed are opened and pictured only.
    bool sends;
};

// The first image window of the current module lies under this point of the control window.
#define FIRST_IMAGE "main at 100 60 command "

inline const std::vector<WallDialog>& WallDialogs() {
    static const std::vector<WallDialog> rows = {
        // Board 2's family-9 module of group 1, beside board 1's after the 3x3 group grid.
        {"default", "Setting OSD (board 2)", "main command 33104\nmain at 200 180 command 32838", 202, 1, 1,
         false},
        {"default", "Setting Crop Size (board 2)", "main command 33104\nmain at 200 180 command 32887", 294,
         1, 1, false},
        {"default", "Set Output Mode", "main command 32817", 188, 1, 0, true},
        {"older", "Setting OSD", FIRST_IMAGE "32838", 202, 1, 0, false},
        {"older", "Setting Crop Size", FIRST_IMAGE "32887", 294, 1, 0, false},
        {"older", "Set Output Mode", "main command 32817", 188, 1, 0, true},
        {"ruv", "Setting OSD", FIRST_IMAGE "32838", 202, 1, 0, false},
        {"ruv", "Set Meter", FIRST_IMAGE "32920", 340, 1, 0, false},
        {"ruv", "Set Border", FIRST_IMAGE "32921", 302, 1, 0, true},
        {"ruv", "Alarm", FIRST_IMAGE "33054", 345, 1, 0, true},
        {"ruv", "TSL Properties", FIRST_IMAGE "33135", 373, 1, 0, true},
        {"ruv", "Aspect Auto Detect", FIRST_IMAGE "33101", 367, 1, 0, false},
        {"ruv", "Set Output Mode", "main command 32817", 188, 1, 0, true},
        {"ruv", "Tally & Alarm", "main command 32954", 314, 1, 0, true},
        {"ruv", "GPI Definitions", "main command 33127", 366, 1, 0, true},
        {"ruv", "Preset Time", "main command 33128", 368, 1, 0, true},
        {"ruv", "Setup All Module Speaker ID", "main command 33175", 420, 1, 0, false},
        {"ruv", "Group Parameter > Underscan (board 2)", "panel pick 1019 2\nmain command 33068", 338, 1, 1,
         false},
        {"ruv", "Set Output Mode (board 2)", "panel pick 1019 2\nmain command 32817", 188, 1, 1, true},
        {"ruv", "Set Border (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "32921", 302, 1, 1, true},
        {"zol8000", "Setting OSD", FIRST_IMAGE "32838", 202, 1, 0, false},
        {"zol8000", "Aspect Auto Detect", FIRST_IMAGE "33101", 453, 1, 0, false},
        {"zol8000", "Setting Crop Size", FIRST_IMAGE "32887", 294, 1, 0, false},
        {"zol8000", "Halvard Properties", "main command 33314", 449, 1, 0, true},
        {"zol8000", "Flip Image", "main command 33374", 497, 1, 0, true},
        {"zol8000", "Group Parameter > Alarm", "main command 33064", 345, 1, 0, true},
        {"zol8000", "GPI Definitions", "main command 33127", 366, 1, 0, true},
        {"zol8000", "Preset Time", "main command 33128", 368, 1, 0, true},
        {"mode1", "Briefing", "main command 32862", 235, 1, 0, false},
        {"mode1", "Aspect Auto Detect", FIRST_IMAGE "33101", 453, 1, 0, false},
        {"mode1", "Group Parameter > Meter", "main command 33060", 300, 1, 0, false},
        {"mode1", "Halvard Properties", "main command 33314", 449, 1, 0, true},
        {"mode1", "Flip Image", "main command 33374", 497, 1, 0, true},
        {"mode1", "Set BMP Label Resources", "main command 33217", 426, 1, 0, true},
        {"mode1", "Tally", "main command 32954", 341, 1, 0, true},
        {"mode1", "Update BIOS", "main command 32874", 283, 1, 0, false},
        {"mode1", "Setup Group", "main command 33244", 448, 1, 0, false},
        {"mode1", "Setup All Module Speaker ID", "main command 33175", 420, 1, 0, false},
        {"mode2", "Background Picture", "main command 33346", 485, 1, 0, true},
        {"mode2", "Aspect Auto Detect", FIRST_IMAGE "33101", 453, 1, 0, false},
        {"mode2", "Setting Crop Size", FIRST_IMAGE "32887", 294, 1, 0, false},
        {"mode3", "Set Output Mode", "main command 32817", 188, 1, 0, false},
        {"mode3", "Aspect Auto Detect", FIRST_IMAGE "33101", 486, 1, 0, false},
        {"mode3", "Setting Crop Size", FIRST_IMAGE "32887", 294, 1, 0, false},
        {"mode3", "Group Parameter > Alarm", "main command 33064", 345, 1, 0, false},
        {"ostrell", "Set Meter", FIRST_IMAGE "32920", 380, 1, 0, false},
        {"ostrell", "Set Border", FIRST_IMAGE "32921", 302, 1, 0, false},
        {"ostrell", "TSL Properties", FIRST_IMAGE "33135", 373, 1, 0, true},
        {"ostrell", "Aspect Auto Detect", FIRST_IMAGE "33101", 367, 1, 0, false},
        {"ostrell", "Set Output Mode", "main command 32817", 188, 1, 0, true},
        {"ostrell", "Line Lock", "main command 33215", 424, 1, 0, true},
        {"ostrell", "Tally", "main command 32954", 341, 1, 0, true},
        {"ostrell", "Check Audio Source", "panel click 1366", 346, 1, 0, true},
        {"audio", "TEQ Setting", "main command 33129", 369, 1, 0, true},
        {"audio", "TEQ Alarm", "main command 33132", 372, 1, 0, true},
        {"audio", "Check Audio Source", "panel click 1366", 346, 1, 0, true},
        {"audio", "Group Parameter > Label", "main command 33061", 370, 1, 0, false},
        {"audio", "Set Meter (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "32920", 300, 1, 1, false},
        {"audio", "Set Border (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "32921", 302, 1, 1, true},
        {"audio", "Underscan (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "33040", 338, 1, 1, false},
        {"audio", "Tally & Alarm (board 2)", "panel pick 1019 2\nmain command 32954", 314, 1, 1, true},
        {"engineering", "Update BIOS", "main command 32874", 283, 1, 0, false},
        {"engineering", "Set Border", FIRST_IMAGE "32921", 302, 1, 0, false},
        {"engineering", "Alarm", FIRST_IMAGE "33054", 345, 1, 0, true},
        {"engineering", "Set Output Mode", "main command 32817", 188, 1, 0, true},
        {"engineering", "Tally", "main command 32954", 341, 1, 0, true},
        {"engineering", "Set Meter (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "32920", 340, 1, 1, false},
        {"engineering", "Setting OSD (board 2)", "panel pick 1019 2\n" FIRST_IMAGE "32838", 202, 1, 1, false},
        {"engineering", "GPI Definitions (board 2)", "panel pick 1019 2\nmain command 33127", 366, 1, 1,
         true},
    };
    return rows;
}

#undef FIRST_IMAGE

} // namespace wall_dialog_table
