// RUV-8001 presets: a 20-byte header and one 112-byte window record per image, little-endian but for
// the four safe-area values, which are big-endian.
#include <algorithm>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_work_areas.h"
#include "preset_apply_little_endian.h"

// Applies a preset whose records carry picture, label and crop key settings but no window position
// that is read. The shared little-endian header step comes first and yields the full-screen index
// that the image loop compares against. Each image up to the bounded image count is then opened
// over the whole output and filled from its own record.
void UpdataLoadIDImageData_RUV8001(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    tmodule& m = G_Module[link][id];
    BYTE* h = G_PresetRUV8001.header;
    const int fullScreen = ApplyLittleEndianHeader(m, sid, h);
    m.B_PresetOutputByte[sid] = h[10];
    m.B_LabelValues[sid][0] = h[11];
    m.B_LabelValues[sid][1] = h[15];
    m.B_Alarm_SignalType[sid] = h[12];
    // The two colour bytes are stored in reverse: header byte 13 goes to entry 1 and byte 14 to
    // entry 0.
    m.B_Alarm_SignalTypeColor[sid][1] = h[13];
    m.B_Alarm_SignalTypeColor[sid][0] = h[14];

    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& image = m.B_Image[sid][i];
        const BYTE* r = G_PresetRUV8001.window[i];
        const PresetFields f(r, true);
        image.I_IsOpen = 1;
        image.I_CropGoalLeftRate = 0;
        image.I_CropGoalTopRate = 0;
        image.I_CropGoalRightRate = 1;
        image.I_CropGoalBottomRate = 1;
        image.I_IsFullScreen = i == fullScreen;

        image.I_Adjust[0] = r[10];
        image.I_Adjust[2] = r[11];
        image.I_Adjust[1] = r[12];
        image.I_Adjust[6] = r[13];
        image.I_Adjust[7] = r[14];
        image.I_Border = static_cast<BYTE>(r[16] | (r[15] != 1 ? 0x80 : 0));
        std::memcpy(image.I_BorderColor, r + 17, 18);
        image.I_Flags = r[35];
        image.I_LabelDirty = r[35] & 1;
        image.I_LabelSize = f.S8(36);
        ApplyLittleEndianLabel(image, i, r + 37);
        std::memcpy(image.I_LabelColor, r + 87, 3);
        // The two three-byte colours sit at offsets 0 and 4; byte 3 between them is not written.
        std::memcpy(image.I_LabelColor + 4, r + 90, 3);
        for (int k = 0; k < 4; ++k)
            image.I_InputArea[k] = r[93 + k];
        image.I_AspectMode = r[97];
        SetAspectFromMode(image, r[97]);
        image.I_SafeArea.I_Show43 = r[110];
        image.I_LabelValues[0] = 0;
        image.I_LabelValues[1] = 0;
        // A full-screen index at or beyond count matches no image here, so B_FullScreenImage is
        // then not updated by this loop.
        if (i == fullScreen) m.B_FullScreenImage[sid] = i;

        std::memcpy(image.I_CropKey.Bytes, r + 98, 4);
        const int values[4] = {f.U16BE(102), f.U16BE(104), f.U16BE(106), f.U16BE(108)};
        const bool given = (r[98] & 0x80) != 0;
        const bool empty = values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0;
        const int defaults[4] = {0, 4095, 0, 4095};
        // The full range 0 to 4095 replaces the values only when bit 7 of byte 98 is clear and all
        // four are zero. With byte 98 at 0x80, four zeros are taken as given.
        for (int k = 0; k < 4; ++k)
            image.I_CropKey.Values[k] = static_cast<short>(!given && empty ? defaults[k] : values[k]);
    }
}
