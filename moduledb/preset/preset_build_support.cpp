/*
 * Answers the questions about one output that the preset builders share, and writes their common
 * fields in either byte order. Builders check the target first, because the resolution and clock
 * functions index G_Module directly. Finish comes last, since its CRC covers bytes that must
 * already be in place. PresetImageLength reads back the length word that Finish puts at offset 0.
 */
#include "preset_build_support.h"

#include <algorithm>

#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace preset_build {

namespace {}

bool ValidTarget(int link, int id, int sid) {
    return ValidPresetTarget(link, id, sid);
}

tsize OutputResolution(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const int index = std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1);
    const int code = G_OutputModeCode[index];
    // Codes 58 to 67 become entries 0 to 9, so code 60 asks for entry 2.
    if (m.I_Style == 17 && code >= 58 && code <= 67) return ManualVModeSize(id, code - 58);
    return G_OutputModeSize[index];
}

int ClockLabelHeight(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[sid];
    if (!(c.ClockLabelFlags & 1)) return 0;
    const bool newTable = ModuleOSDDate(link, id) >= 0x20070723u ||
                          (m.I_Style == 17 && ModuleBIOSDate(link, id) == 0x20070808u);
    return LabelHeight(newTable ? G_LabelFontHeight : G_ClockLabelHeightOld, c.ClockLabelSize);
}

void PutClockRect(int link, int id, int sid, int width, int height, BYTE* at) {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[sid];
    auto edge = [&](double rate) {
        auto v = static_cast<WORD>(static_cast<int>(width * rate));
        if ((m.I_Style & 0x7F) >= 13) RoundWndSize(&v);
        return static_cast<int>(v);
    };
    // With font 0 a height of 1080 scales the vertical rates by 1076, with other fonts by 1078.
    const int v = m.B_ClockFont == 0 ? 2 : 0;
    const int h = height - v - 2;
    PutWord(at, edge(c.ClockRate[0]), false);
    PutWord(at + 2, static_cast<int>(h * c.ClockRate[1]), false);
    PutWord(at + 4, edge(c.ClockRate[2]), false);
    PutWord(at + 6, static_cast<int>(h * c.ClockRate[3]) - ClockLabelHeight(link, id, sid), false);
}

void PutWord(BYTE* at, int value, bool little) {
    SetPresetWord(at, value, little);
}

void Finish(BYTE* image, int length, bool little) {
    PutWord(image, length, little);
    // An image of 4 bytes or fewer has nothing to sum and gets a CRC of 0.
    PutWord(image + 2, length > 4 ? CRC16(image + 4, length - 4) : 0, little);
}

int WindowCount(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

int Rounded(int size, double rate) {
    return static_cast<int>(size * rate + 0.5);
}

int RoundedWnd(int size, double rate) {
    auto v = static_cast<WORD>(Rounded(size, rate));
    return RoundWndSize(&v);
}

int GroupOf(const tmodule& m, int sid) {
    return OutputGroup(m, sid);
}

} // namespace preset_build

int PresetImageLength(int type, const BYTE* image) {
    // Bytes 01 2C give 300, but types 18 and 20 read them as 0x2C01, 11265.
    const bool little = type == 18 || type == 20;
    return little ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1];
}
