// Applying a loaded preset (a family's work area) to the module record of one link, module ID and output.
// The functions send nothing to the module but the analog clock size queries of the ZOL-8000 and RUV-8004
// clocks and the RUV-8004 default safe area.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

void UpdataLoadIDImageData_ZOL8000(int link, int id, int sid); // Brennic block in product mode 3
void UpdataLoadIDImageData_Brennic(int link, int id, int sid);
void UpdataLoadIDImageData_Ostrell(int link, int id, int sid);
void UpdataLoadIDImageData_RUV8001(int link, int id, int sid);
void UpdataLoadIDImageData_TEQ8000(int link, int id, int sid);

// The older families (type codes whose low 7 bits are below 15): the decoded work area G_PresetZOL4
// to output 0 and its images 0..3.
void UpdataLoadIDImageData_ZOL4(int link, int id);

// RUV-8004, RUV-8016 and every type code without its own function: G_PresetRUV8004. A window
// record that asks for the default safe area sends RUV_SetSafeArea for that window.
void UpdataLoadIDImageData_FileStruct(int link, int id, int sid);

// Rules shared by the families.

// Link 1..10, module ID 0..14 and sub-ID 0..3; the applying functions do nothing for any other.
bool ValidPresetTarget(int link, int id, int sid);

// List index of an output-mode code; a code that is not in the table gives index 0.
int PresetOutputModeIndex(int code);
// Output sid takes the list index, size and aspect of the mode tables.
void SetOutputModeByIndex(tmodule& m, int sid, int index);
// Pixels to a rate of the output size; an output without a size gives 0.
double PixelToRate(int pixels, int size);
// Source aspect from the low nibble of an aspect mode byte: 0 is 4:3, 1 is 16:9, others leave it.
void SetAspectFromMode(timage& image, BYTE mode);
// A full-screen image index read from a preset: 99 or an image slot; anything else reads as 99.
int PresetFullScreenImage(int value);
// Group index of an output, or -1 when the output has none (or one beyond the group table).
int OutputGroup(const tmodule& m, int sid);
// Module full screen on: the group shows full screen when the group switch is 1 (counted each time).
void ApplyGroupFullScreen(const tmodule& m, int sid, int moduleFullScreen, int groupFullScreen);
// The group layout flags of output 0's group from the preset kind bit.
void ApplyGroupLayoutFlags(const tmodule& m, bool kindBitSet);
// Label height of a size index in one of the label height tables; an index outside 0..4 reads as 0.
int LabelHeight(const int (&table)[5], int index);
// The same bounded lookup in a table of another length.
template <int N> int LabelHeight(const int (&table)[N], int index) {
    return index >= 0 && index < N ? table[index] : table[0];
}
// Firmware date words of the module on its link object (0 when unknown).
DWORD ModuleBIOSDate(int link, int id);
DWORD ModuleOSDDate(int link, int id);
// Copies a preset label name: `size` bytes into I_LabelText (rest cleared), and OSDString[0] cut to `keep`.
void SetPresetLabelName(timage& image, const BYTE* name, int size, int keep);
