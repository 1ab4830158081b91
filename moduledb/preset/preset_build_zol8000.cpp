// The family-17 preset: a header of up to 100 bytes and one record of up to 112 bytes per window,
// big-endian; the header and records also go to the family-17 work area.
#include <algorithm>
#include <cstring>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_build_support.h"

using namespace preset_build;

namespace {

constexpr int kCropMinWidth = 96;
constexpr int kCropMinHeight = 80;

// A module length of 0 means the full header; a larger one is cut to kZOL8000HeaderSize, because
// the local array the caller copies from is no longer than that.
int HeaderLength(const tmodule& m) {
    return m.PresetHeaderLength == 0 ? kZOL8000HeaderSize
                                     : std::min<int>(m.PresetHeaderLength, kZOL8000HeaderSize);
}
int RecordLength(const tmodule& m) {
    return m.PresetWindowLength == 0 ? kWindowRecordSize
                                     : std::min<int>(m.PresetWindowLength, kWindowRecordSize);
}

// Fills the header at full size even when the module takes a shorter one; the caller does the
// cutting. Bytes 19, 70 to 77 and 79 to 87 are not written here, so h must arrive zeroed.
void BuildHeader(int link, int id, int sid, const tsize out, BYTE* h) {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[sid];
    const int g0 = GroupOf(m, 0), gs = GroupOf(m, sid);
    const bool groupMode = G_ProductMode == 1 || G_ProductMode == 2;
    int kind = 4;
    if (groupMode && m.B_FullScreenLayout == 1) kind |= 0x80;
    // The layout is judged by the group of output 0, not of sid. It replaces the kind built so
    // far, while bit 0x40 is added afterwards, so both together give 0xC4.
    const bool windowMode = g0 >= 0 && G_GroupLayoutFullScreen[g0] == 1;
    if (windowMode) kind = 0x84;
    if (g0 >= 0 && (G_GroupLayoutFlags[g0] & 1)) kind |= 0x40;
    // Outside product modes 1 and 2 a full-screen group layout forces bytes 4 and 9 to 0, whatever
    // the output's own full-screen entries say.
    const bool cleared = windowMode && !groupMode;
    PutWord(h, HeaderLength(m), false);
    h[2] = Low(kind);
    h[3] = Low(G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)]);
    h[4] = cleared ? 0 : Low(m.B_FullScreen[sid]);
    h[5] = Low(m.B_FullScreenImage[sid]);
    h[6] = m.B_SizeLimit[0];
    h[7] = Low(m.B_FadeTime);
    h[8] = Low(m.B_WndTop_ZOL4x[sid]);
    h[9] = cleared || gs < 0 ? 0 : G_GroupFullScreen[gs];
    h[10] = m.B_OutputState[sid] & 3;
    std::memcpy(h + 11, m.B_LayerOrder, 8);
    PutClockRect(link, id, sid, out.width, out.height, h + 20);
    h[28] = G_ProductMode == 2 ? 0 : Low(static_cast<int>(c.ClockFlags));
    h[29] = c.ClockCount;
    std::memcpy(h + 30, c.ClockFontColor, 3);
    std::memcpy(h + 33, c.ClockBackColor, 3);
    h[36] = c.ClockLabelFlags;
    h[37] = c.ClockLabelSize;
    std::memcpy(h + 38, c.ClockText, 32);
    h[78] = m.B_Flip;
    std::memcpy(h + 88, c.ClockLabelFore, 3);
    std::memcpy(h + 91, c.ClockLabelBack, 3);
    h[94] = c.ClockBorder;
    h[95] = m.B_ClockSetting;
    h[96] = m.B_DVISwitch;
    h[97] = m.B_PresetHeaderByte97;
    h[98] = m.B_PresetOutputByte[sid];
    h[99] = m.B_MeterTransparency[sid];
}

// The crop box at least 96 x 80; a box at the output's edge moves inside it, rates and record alike.
void CropMinimum(double& leftRate, double& rightRate, int size, int minimum, BYTE* start, BYTE* extent) {
    // With size 1920 and minimum 96, a box from 1000 to 1050 keeps its start and ends at 1096. A
    // box starting at 1900 would end at 1996, so it moves to 1824 and its right rate becomes 1.
    const int c = (start[0] << 8) | start[1];
    if (Rounded(size, rightRate) - c >= minimum) return;
    PutWord(extent, minimum, false);
    // Without a size there is nothing to divide by, so only the extent in the record is raised.
    if (size <= 0) return;
    if (c + minimum < size) {
        rightRate = static_cast<double>(c + minimum) / size;
    } else {
        leftRate = static_cast<double>(size - minimum) / size;
        rightRate = 1;
        PutWord(start, size - minimum, false);
    }
}

void BuildRecord(int link, int id, int sid, int i, const tsize out, int length, BYTE* r) {
    // Not const, because CropMinimum writes enlarged crop rates back into the module: building a
    // preset can change the live image settings.
    tmodule& m = G_Module[link][id];
    timage& image = m.B_Image[sid][i];
    const DWORD date = ModuleBIOSDate(link, id);
    const int W = out.width, H = out.height;
    const bool capped = m.B_SizeLimit[0] == 1 && G_ProductMode != 2;
    PutWord(r, length, false);
    // Sizes are differences of rounded edges, so windows that share a rate also share the edge. At
    // 1080 lines, rates 0.25 and 0.75 give a top of 270 and a height of 540.
    const int x = RoundedWnd(W, image.I_CropGoalLeftRate);
    const int y = Rounded(H, image.I_CropGoalTopRate);
    int width = RoundedWnd(W, image.I_CropGoalRightRate) - x;
    int height = Rounded(H, image.I_CropGoalBottomRate) - y;
    // The cap limits only the numbers in the record; the goal rates in the module stay as they
    // are.
    if (capped && width > 1280) width = 1280;
    if (capped && height > 900) height = 900;
    PutWord(r + 2, x, false);
    PutWord(r + 4, y, false);
    PutWord(r + 6, width, false);
    PutWord(r + 8, height, false);
    const int cx = Rounded(W, image.I_CropSourceLeftRate);
    const int cy = Rounded(H, image.I_CropSourceTopRate);
    PutWord(r + 10, cx, false);
    PutWord(r + 12, cy, false);
    PutWord(r + 14, Rounded(W, image.I_CropSourceRightRate) - cx, false);
    PutWord(r + 16, Rounded(H, image.I_CropSourceBottomRate) - cy, false);
    // Must follow the writes to bytes 10 to 17, since it reads the start from the record and
    // overwrites start and extent there.
    CropMinimum(image.I_CropSourceLeftRate, image.I_CropSourceRightRate, W, kCropMinWidth, r + 10, r + 14);
    CropMinimum(image.I_CropSourceTopRate, image.I_CropSourceBottomRate, H, kCropMinHeight, r + 12, r + 16);

    r[18] = Low(image.I_Adjust[0]);
    r[19] = Low(image.I_Adjust[2]);
    r[20] = Low(image.I_Adjust[1]);
    r[21] = Low(image.I_Adjust[6]);
    r[22] = Low(image.I_Adjust[7]);
    r[23] = Low(image.I_Source);
    // Bit 0 is set while border bit 0x80 is clear. Firmware dated after 0x20130610 also gets bit 1
    // when I_IsOpen is 0. Border 0x85 with I_IsOpen 0 then gives 2 here and 5 in byte 25.
    int shown = (image.I_Border & 0x80) ? 0 : 1;
    if (date > 0x20130610u) shown = image.I_IsOpen == 0 ? shown | 2 : shown & ~2;
    r[24] = Low(shown);
    r[25] = image.I_Border & 0x3F;
    std::memcpy(r + 26, image.I_BorderColor, 18);
    r[44] = m.B_BoardCode == 0x6730 ? Low(image.I_Flags) : Low(image.I_Flags & 1);
    r[45] = Low(image.I_LabelSize);
    std::memcpy(r + 46, image.I_LabelText, 30);
    std::memcpy(r + 78, image.I_LabelColor, 3);
    // Byte 3 of I_LabelColor is skipped; the second colour begins at byte 4.
    std::memcpy(r + 81, image.I_LabelColor + 4, 3);
    for (int k = 0; k < 4; ++k)
        r[84 + k] = Low(image.I_InputArea[k]);
    r[88] = image.I_AspectMode;
    r[89] = Low(image.I_IsCrop);
    r[90] = image.I_CropKey.Bytes[4];
    r[91] = Low(image.I_AspectDetect[0]);
    r[92] = Low(image.I_AspectDetect[1]);
    // These three adjustments also stand above as low bytes; the words keep what a byte loses, as
    // 300 is only 44 in byte 20.
    PutWord(r + 93, image.I_Adjust[1], false);
    PutWord(r + 95, image.I_Adjust[2], false);
    PutWord(r + 97, image.I_Adjust[6], false);
    // Repacks two bit fields into bytes 99 to 103; flag 0x40 is inverted on the way. Layout 0x95
    // with flags 0x81 gives 3, 5, 2, 6 and 0.
    const int flags = image.I_MeterWordB, layout = image.I_MeterWordA;
    r[99] = Low(((flags >> 7) & 1) | ((flags & 0x40) ? 0 : 2));
    r[100] = Low(layout & 7);
    r[101] = Low((layout >> 3) & 7);
    r[102] = Low(((layout >> 6) & 3) | ((flags & 1) << 2));
    r[103] = Low((flags >> 1) & 7);
    for (int k = 0; k < 6; ++k)
        r[104 + k] = image.I_Meter.Bytes[k];
    r[110] = image.I_MeterExtra[0];
    // Windows 0 to 3 use bits 4 to 7 of B_ImageFlags, so window 2 tests 0x40; later windows get 0.
    r[111] = i < 4 && (m.B_ImageFlags & (1 << (4 + i))) ? 1 : 0;
}

} // namespace

// The buffer must hold 4 + H + windows x R bytes, which is 1000 for eight full-size windows.
void UpdataSaveIDImageData_ZOL8000(int link, int id, int sid, BYTE* buffer) {
    // Mode 3 leaves before the target check, so the other builder receives the arguments
    // unchecked.
    if (G_ProductMode == 3) {
        UpdataSaveIDImageData_Brennic(link, id, sid, buffer);
        return;
    }
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    const tmodule& m = G_Module[link][id];
    const tsize out = OutputResolution(link, id, sid);
    const int H = HeaderLength(m), R = RecordLength(m);
    BYTE header[kZOL8000HeaderSize] = {};
    BuildHeader(link, id, sid, out, header);
    std::memcpy(buffer + 4, header, static_cast<size_t>(H));
    std::memcpy(G_PresetZOL8000.header, header, sizeof header);
    const int windows = WindowCount(m, sid);
    for (int i = 0; i < windows; ++i) {
        // Zeroed for each window, because BuildRecord leaves bytes 76 and 77 unwritten.
        BYTE record[kWindowRecordSize] = {};
        BuildRecord(link, id, sid, i, out, R, record);
        // Records are packed at the module's own length: with H 100 and R 112, window 2 starts at
        // 328. The work area keeps the uncut record.
        std::memcpy(buffer + 4 + H + i * R, record, static_cast<size_t>(R));
        std::memcpy(G_PresetZOL8000.window[i], record, sizeof record);
    }
    Finish(buffer, 4 + H + windows * R, false);
}
