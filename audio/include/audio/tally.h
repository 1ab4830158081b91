// Tally settings of a module output: the working copy the Tally dialog edits, the command a module's
// board takes, and the apply procedures that store the settings, write Module.sys and send them.
#pragma once

#include "ctrl_zol/win_types.h"

struct tmodule;

// Entries of the 20-byte event table: four copies of each event.
enum TallyEvent { kTallyGPI1, kTallyGPI2, kTallySerial1, kTallySerial2, kTallySerial3 };
// Actions of an entry.
constexpr BYTE kTallyLED = 1, kTallyLabel = 2, kTallyBorder = 4;

// The four table entries of an event.
const int* TallyEventEntries(int event);
// Sets `bits` of the event's four entries (on) or clears them.
void SetTallyEventBits(BYTE table[20], int event, BYTE bits, bool on);

// Family 15 or 16, or type 17, 18 or 20: the table-based tally command.
bool IsTally8000Type(int type);
// Type 18 or 20 after 0x20080401, or family 15 after 0x20080428: the GPI and serial events' label and
// border actions are set independently, and a group apply changes only members of the same scheme.
bool TallyIndependentScheme(int type, DWORD date);

// The working copy of one output's settings.
struct TallyEdit {
    BYTE show = 0, borderFlag = 0, flash = 0;
    BYTE colour[3] = {}; // palette indexes (8000-series types) or red, green, blue
    BYTE table[20] = {};
    BYTE gpiLabel[3] = {}, gpiBorder[3] = {}, serialLabel[3] = {}, serialBorder[3] = {};
    BYTE extra = 0;
    bool clearTallyStatus = false;
    bool edited = false;
    DWORD date = 0; // firmware date of the edited module

    // The settings of sub-ID sid of a module record, the table masked to its actions.
    static TallyEdit FromRecord(const tmodule& m, int sid, DWORD date);
};

// Sends one module's tally by its board class: class 2 the older command once, an 8000-series type the
// table-based command, the others the older command four times.
void SendTally(int link, int id, int sid, const TallyEdit& values);
// The same with the values stored in the record.
void SendStoredTally(int link, int id, int sid);

// The three clear-tally texts of the module's own entry in the current group (none when the module is
// not in it), and those of the whole group.
void SendModuleClearTallyTexts(int link, int id, int sid);
void SendGroupClearTallyTexts(int link);

// OK of the Tally dialog: the settings stored, Module.sys written and sent.
void ApplyTallyToModule(int link, int id, int sid, TallyEdit& edit);
// OK in group mode: every member of the current group, each on its own link; the dialog module at
// (link, id) decides the conversions.
void ApplyTallyToGroup(int link, int id, TallyEdit& edit);
