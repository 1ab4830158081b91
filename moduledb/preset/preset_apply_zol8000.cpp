// ZOL-8000 presets: a 100-byte header and one 112-byte window record per image, big-endian.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Applies a preset in an order that matters, because the steps communicate through the header
// bytes. The output mode comes first, as window and clock positions are scaled by the output size.
// The full-screen step may then change the full-screen bytes in the header, and the layer order
// and window records use the result. The clock comes last, reading the same header.
constexpr int kFullScreenLayoutKind = 0x84;

bool Reapplying() {
    // Without control window services the answer is false, so the values guarded by this are then
    // written.
    return G_pControlWndServices != nullptr && G_pControlWndServices->IsReapplyingResolution();
}

// Step 1: output mode, with the custom modes 58..67 sized from the module ID's manual mode table.
void ApplyOutputMode(tmodule& m, int id, int sid, int code) {
    SetOutputModeByIndex(m, sid, PresetOutputModeIndex(code));
    // Code 60 reads entry 2 of the manual mode table; codes outside the range keep what the index
    // gave.
    if (code < 58 || code > 67) return;
    const tsize size = ManualVModeSize(id, code - 58);
    m.B_OutputSize[sid] = size;
    const int g = std::gcd(size.width, size.height);
    // 1920 by 1080 has the divisor 120 and gives 16:9. A size of zero by zero gives a divisor of 0
    // and leaves the aspect alone.
    if (g > 0) m.B_OutputAspect[sid] = {size.width / g, size.height / g};
}

// Step 7: the full-screen image comes forward among the first four entries of the layer order.
void BringForward(BYTE* order, int image) {
    const auto* at = std::find(order, order + 4, image);
    // An image outside the first four entries leaves the order unchanged.
    if (at == order + 4) return;
    const auto pos = static_cast<int>(at - order);
    if (G_ProductMode == 1) {
        // The four entries are treated as two pairs. For image 3 in 0, 1, 2, 3 the first swap
        // gives 0, 1, 3, 2 and the pair swap then gives 3, 2, 0, 1.
        if (pos % 2 == 1) std::swap(order[pos - 1], order[pos]);
        if (pos >= 2) {
            std::swap(order[0], order[2]);
            std::swap(order[1], order[3]);
        }
    } else if (G_ProductMode == 2) {
        // Moves the image to the front and keeps the others in sequence: image 2 in 0, 1, 2, 3
        // gives 2, 0, 1, 3.
        std::rotate(order, order + pos, order + pos + 1);
    }
}

// Kind 0x84: the module full-screen layout.
void ApplyFullScreenLayout(tmodule& m, int sid, BYTE* h, int fullScreen) {
    m.B_FullScreenLayout = 1;
    const bool reapplying = Reapplying();
    // While a resolution is being reapplied, the existing value is kept instead of the preset's;
    // the saved rates below follow the same rule.
    if (!reapplying) m.B_FullScreenToBack[sid] = h[10] & 3;
    const bool groupMode = G_ProductMode == 1 || G_ProductMode == 2;
    const int g0 = OutputGroup(m, 0);
    const int gs = OutputGroup(m, sid);
    if (G_ProductMode == 0 || (groupMode && h[9] == 1)) {
        if (g0 >= 0) G_GroupLayoutFullScreen[g0] = 1;
        if (gs >= 0) G_GroupFullScreen[gs] = 1;
        m.B_FullScreenImage[sid] = fullScreen;
        for (timage& image : m.B_Image[sid])
            image.I_ToBack = 0;
        m.B_SizeLimit[1] = 1;
    }
    if ((fullScreen != kNoFullScreenImage && G_ProductMode == 0) || (groupMode && h[9] == 1)) {
        m.B_FullScreenLayout = 1;
        m.B_FullScreen[sid] = 1;
        // Written back so that the caller, which tests h[4] after this returns, sees full screen
        // as on and keeps h[5].
        h[4] = 1;
        if (gs >= 0) ++G_GroupFullScreenCount[gs];
        if (fullScreen != kNoFullScreenImage) {
            timage& image = m.B_Image[sid][fullScreen];
            image.I_ToBack = 1;
            if (!reapplying) {
                // Images are paired as 0 with 1 and 2 with 3, so image 3 has image 2 as its
                // partner.
                timage& partner = m.B_Image[sid][fullScreen % 2 == 0 ? fullScreen + 1 : fullScreen - 1];
                for (timage* t : {&image, &partner}) {
                    t->I_SavedRate[0] = 0;
                    t->I_SavedRate[1] = 0;
                    t->I_SavedRate[2] = 0.25;
                    t->I_SavedRate[3] = 0.25;
                }
                partner.I_RouterArea[2] = 0;
            }
        }
    }
    // In the group modes a zero in header byte 9 switches the group's layout flag off.
    if (groupMode && h[9] == 0 && g0 >= 0) G_GroupLayoutFullScreen[g0] = 0;
}

void ApplyWindowRecord(tmodule& m, int sid, int i, BYTE* r, const BYTE* h, DWORD date, int fullScreen) {
    timage& image = m.B_Image[sid][i];
    const tsize out = m.B_OutputSize[sid];
    PresetFields f(r, false);
    if (h[6] == 1 && G_ProductMode != 2) {
        // The limit is written into the record itself, so the work area holds the reduced size as
        // well.
        if (f.U16(6) > 1280) SetPresetWord(r + 6, 1280, false);
        if (f.U16(8) > 900) SetPresetWord(r + 8, 900, false);
    }
    const int left = f.U16(2), top = f.U16(4), width = f.U16(6), height = f.U16(8);
    // Newer BIOS versions mark a closed window with bit 1 of byte 24; for older ones both sides
    // must exceed 10.
    image.I_IsOpen = date > 0x20130610u ? (r[24] & 2) == 0 : width > 10 && height > 10;
    image.I_Source = r[23];
    image.I_IsFullScreen = i == fullScreen;
    if (h[2] != kFullScreenLayoutKind) image.I_ToBack = 0;

    image.I_IsCrop = r[89];
    image.I_CropGoalLeftRate = PixelToRate(left, out.width);
    image.I_CropGoalTopRate = PixelToRate(top, out.height);
    image.I_CropGoalRightRate = PixelToRate(left + width, out.width);
    image.I_CropGoalBottomRate = PixelToRate(top + height, out.height);
    if (image.I_IsCrop == 0) {
        image.I_CropSourceLeftRate = 0;
        image.I_CropSourceTopRate = 0;
        image.I_CropSourceRightRate = 1;
        image.I_CropSourceBottomRate = 1;
    } else {
        image.I_CropSourceLeftRate = PixelToRate(f.U16(10), out.width);
        image.I_CropSourceTopRate = PixelToRate(f.U16(12), out.height);
        // Like the goal window, the source is stored as position and size, so the far edges are
        // sums.
        image.I_CropSourceRightRate = PixelToRate(f.U16(10) + f.U16(14), out.width);
        image.I_CropSourceBottomRate = PixelToRate(f.U16(12) + f.U16(16), out.height);
    }
    // The full-screen image must not stay closed, so it is opened with edges at a quarter of the
    // output.
    if (!image.I_IsOpen && i == fullScreen) {
        image.I_IsOpen = 1;
        image.I_CropGoalLeftRate = 0;
        image.I_CropGoalTopRate = 0;
        image.I_CropGoalRightRate = 0.25;
        image.I_CropGoalBottomRate = 0.25;
    }

    image.I_Adjust[0] = r[18];
    image.I_Adjust[2] = r[19];
    image.I_Adjust[1] = r[20];
    image.I_Adjust[6] = r[21];
    image.I_Adjust[7] = r[22];
    if (m.B_SubType == 64 || m.B_SubType == 65) {
        // These subtypes take 16-bit values from later in the record, which overwrite the single
        // bytes set above.
        image.I_Adjust[1] = f.U16(93);
        image.I_Adjust[2] = f.U16(95);
        image.I_Adjust[6] = f.S16(97);
    }

    const bool labelCode = m.B_BoardCode == 0x6730;
    image.I_Flags = r[44];
    // With this board code, the listed subtypes get bit 6 added and others keep the byte whole;
    // other boards keep bit 0 only.
    if (labelCode && (m.B_SubType == 0 || m.B_SubType == 1 || m.B_SubType == 8))
        image.I_Flags |= 0x40;
    else if (!labelCode)
        image.I_Flags &= 1;
    image.I_LabelDirty = r[44] & 1;
    image.I_LabelValues[0] = 0;
    image.I_LabelValues[1] = 0;
    if (i == fullScreen) m.B_FullScreenImage[sid] = i;

    image.I_Border = static_cast<BYTE>(r[25] | ((r[24] & 1) ? 0 : 0x80));
    // Tested after the full-screen image may have been forced open, so that image does not get
    // this bit.
    if (date > 0x20130610u && !image.I_IsOpen) image.I_Border |= 0x02;
    std::memcpy(image.I_BorderColor, r + 26, 18);

    image.I_LabelSize = f.S8(45);
    BYTE name[32];
    std::memcpy(name, r + 46, sizeof name);
    // Ends the name so it can be traced as a C string, which leaves at most 31 characters.
    name[31] = 0;
    TraceDataEx(0, reinterpret_cast<const char*>(name), 0, nullptr, 0);
    SetPresetLabelName(image, name, 32, 31);

    std::memcpy(image.I_LabelColor, r + 78, 3);
    std::memcpy(image.I_LabelColor + 4, r + 81, 3);
    for (int k = 0; k < 4; ++k)
        image.I_InputArea[k] = r[84 + k];
    image.I_AspectMode = r[88];
    const int nibble = r[88] & 0x0F;
    image.I_AspectX = nibble == 1 ? 16 : 4;
    image.I_AspectY = nibble == 1 ? 9 : 3;
    // An older BIOS gets mode 0 for values above 1; the 4:3 set above already fits that.
    if (nibble > 1 && date < 0x20140212u) image.I_AspectMode = 0;
    image.I_CropKey.LineLock() = r[90];
    image.I_AspectDetect[0] = r[91];
    image.I_AspectDetect[1] = r[92];

    // Meter bits and bytes.
    image.I_MeterWordB = ((r[99] & 1) ? 0x80 : 0) | ((r[99] & 2) ? 0 : 0x40);
    // Three small fields share one value, and byte 102 is split across two. A 6 there puts 2 into
    // the top bits here, giving 0x80, and its third bit becomes bit 0 of I_MeterWordB.
    image.I_MeterWordA = (r[100] & 7) | ((r[101] & 7) << 3) | ((r[102] & 3) << 6);
    image.I_MeterWordB |= ((r[103] & 7) << 1) | ((r[102] >> 2) & 1);
    for (int k = 0; k < 6; ++k)
        image.I_Meter.Bytes[k] = r[104 + k];
    image.I_MeterExtra[0] = r[110];
    if (i < 4) {
        // Images 0 to 3 own bits 4 to 7 of the shared flags, so image 2 changes only 0x40.
        const auto bit = static_cast<BYTE>(1 << (4 + i));
        if (r[111] == 1)
            m.B_ImageFlags |= bit;
        else
            m.B_ImageFlags &= static_cast<BYTE>(~bit);
    }
}

// Step 10: the clock window of output sid.
void ApplyClock(tmodule& m, int link, int id, int sid, const BYTE* h, DWORD date) {
    tclock& clock = m.B_Clock[sid];
    const tsize out = m.B_OutputSize[sid];
    const PresetFields f(h, false);
    const int left = f.U16(20), top = f.U16(22);
    int right = f.U16(24), bottom = f.U16(26);
    clock.ClockRate[0] = PixelToRate(left, out.width);
    clock.ClockRate[1] = PixelToRate(top, out.height - (m.B_ClockFont == 0 ? 4 : 2));
    clock.ClockFlags = h[28];
    // The copy keeps its earlier value while a resolution is being reapplied.
    if (!Reapplying()) clock.ClockFlagsCopy = h[28];
    if (date > 0x20060321u) {
        if (h[28] & 0x40) {
            int width = 0, height = 0;
            if (G_ZOLNet[link].RUV_GetAnalogClockSize(id, &width, &height, static_cast<unsigned char>(sid))) {
                right = left + width;
                bottom = top + height;
            }
        } else {
            // A clock that is not analog is at least 112 by 17 pixels, before any label is added.
            right = std::max(right, left + 112);
            bottom = std::max(bottom, top + 17);
        }
    }
    if (h[36] & 1) {
        // One particular BIOS date uses the newer height table whatever the OSD date says.
        const bool newTable = ModuleOSDDate(link, id) >= 0x20070723u || date == 0x20070808u;
        bottom += LabelHeight(newTable ? G_LabelFontHeight : G_ClockLabelHeightOld, h[37]);
    }
    clock.ClockRate[2] = std::min(PixelToRate(right, out.width), 1.0);
    clock.ClockRate[3] = std::min(PixelToRate(bottom, out.height), 1.0);

    clock.ClockCount = h[29];
    std::memcpy(clock.ClockFontColor, h + 30, 3);
    std::memcpy(clock.ClockBackColor, h + 33, 3);
    clock.ClockLabelFlags = h[36];
    clock.ClockLabelSize = h[37];
    std::memset(clock.ClockText, 0, sizeof clock.ClockText);
    std::memcpy(clock.ClockText, h + 38, 34);
    std::memcpy(clock.ClockLabelFore, h + 88, 3);
    std::memcpy(clock.ClockLabelBack, h + 91, 3);
    clock.ClockBorder = h[94];
    m.B_Flip = h[78];
    m.B_ClockSetting = h[95];
}

} // namespace

void UpdataLoadIDImageData_ZOL8000(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    // Product mode 3 hands the whole job to another routine, and nothing below runs.
    if (G_ProductMode == 3) {
        UpdataLoadIDImageData_Brennic(link, id, sid);
        return;
    }
    tmodule& m = G_Module[link][id];
    BYTE* h = G_PresetZOL8000.header;
    const DWORD date = ModuleBIOSDate(link, id);

    ApplyOutputMode(m, id, sid, h[3]);
    const int fullScreen = PresetFullScreenImage(h[5]);
    m.B_FullScreen[sid] = h[4];
    if (h[4] == 0) m.B_FullScreenImage[sid] = kNoFullScreenImage;
    m.B_WndTop_ZOL4x[sid] = h[8];
    m.B_FadeTime = h[7];
    m.B_SizeLimit[0] = h[6];
    m.B_OutputState[sid] = h[10] & 3;
    m.B_DVISwitch = 3;
    // Reset here so that only the full-screen layout kind below turns it on again.
    m.B_FullScreenLayout = 0;

    const int g0 = OutputGroup(m, 0);
    if (h[2] == kFullScreenLayoutKind) {
        ApplyFullScreenLayout(m, sid, h, fullScreen);
    } else {
        m.B_FullScreenToBack[sid] = h[10] & 3;
        if (g0 >= 0) G_GroupLayoutFullScreen[g0] = 0;
        ApplyGroupFullScreen(m, sid, h[4], h[9]);
    }
    // Must follow the full-screen step, which can turn h[4] on; the index is read again below for
    // the same reason.
    if (h[4] == 0) h[5] = kNoFullScreenImage;
    // This layout uses bit 6 of the kind byte, which is clear in 0x84.
    ApplyGroupLayoutFlags(m, (h[2] & 0x40) != 0);

    if (date >= 0x20071001u) m.B_DVISwitch = h[96];
    // 0xFF stands in when the BIOS is too old for this header byte.
    m.B_PresetHeaderByte97 = date >= 0x20071212u ? h[97] : 0xFF;

    const int shown = PresetFullScreenImage(h[5]);
    if ((g0 < 0 || G_GroupLayoutFullScreen[g0] == 0) && h[4] == 1 && shown != kNoFullScreenImage &&
        h[11] != shown)
        BringForward(h + 11, shown);
    std::memcpy(m.B_LayerOrder, h + 11, 8);
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    // Two equal leading entries cannot form an order, so the images are then layered by index: 0,
    // 1, 2 and so on.
    if (m.B_LayerOrder[0] == m.B_LayerOrder[1])
        for (int i = 0; i < count; ++i)
            m.B_LayerOrder[i] = static_cast<BYTE>(i);
    m.B_PresetOutputByte[sid] = h[98];
    m.B_MeterTransparency[sid] = h[99];
    // Clears the clock flags before ApplyClock reads them from the header.
    if (G_ProductMode == 2) h[28] = 0;

    for (int i = 0; i < count; ++i)
        ApplyWindowRecord(m, sid, i, G_PresetZOL8000.window[i], h, date, shown);
    ApplyClock(m, link, id, sid, h, date);
}
