/*
 * Sends a font image to a module over one of two transfers, chosen by firmware date and by whether
 * the module is the link's master. Only the second transfer is followed by a clock refresh, which
 * recomputes the clock rectangle from its stored rates, stores the adjusted rates and sends the
 * clock twice. The result is 1 on success and 0 for bad arguments or a failed transfer.
 */
#include "moduledb/mirror/epc1_font_upload.h"

#include <cstring>
#include <vector>

#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Places the clock of output 0 again from its rates and sends it hidden, then shown.
void RefreshClock(int link, int id, DWORD date) {
    tmodule& m = G_Module[link][id];
    tclock& c = m.B_Clock[0];
    int w = m.B_OutputSize[0].width;
    // The clock area normally stops 8 lines above the bottom, so a height of 1080 gives 1072; the
    // type 15 case below can restore the full height.
    int h = m.B_OutputSize[0].height - 8;
    if ((m.I_Style & 0x7F) == 15) {
        if (date > 0x20060313u && m.B_ClockFont == 1 && (c.ClockFlags & 0x40)) h = m.B_OutputSize[0].height;
        if (m.B_OutputMode[0] == 9 || m.B_OutputMode[0] == 31) w = 1360;
    }
    RECT r{};
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], w, h, &r);
    int label = 0;
    if ((c.ClockLabelFlags & 1) && !(c.ClockFlags & 0x40))
        label = (c.ClockLabelFlags & 0xFE) ? WindowTextHeight(c.ClockLabelSize)
                                           : LabelHeight(G_ClockLabelHeightOld, c.ClockLabelSize);
    // The rectangle is moved inside before its rates are stored, so record and module agree.
    KeepRectInside(&r, w, h);
    SetModuleRates(link, id, 0, static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                   static_cast<int>(r.bottom), w, h);
    // The stored rates include the label strip; the rectangle sent does not, so this must follow
    // SetModuleRates.
    if (c.ClockLabelFlags & 1) r.bottom -= label;

    // The extra zero byte terminates a text that fills its whole field.
    char text[sizeof c.ClockText + 1] = {};
    std::memcpy(text, c.ClockText, sizeof c.ClockText);
    unsigned char time[3] = {0, 0, 0};
    // Bit 0 is the shown bit: flags 0x40 go out as 0x40, then 0x41.
    const auto flags = static_cast<unsigned char>(c.ClockFlags & 0xFF);
    for (const unsigned char shown :
         {static_cast<unsigned char>(flags & ~1), static_cast<unsigned char>(flags | 1)})
        G_ZOLNet[link].RUV_Clock(id, 0, r, c.ClockFontColor, c.ClockBackColor, 0, c.ClockCount, time, text,
                                 c.ClockLabelFore, c.ClockLabelBack, c.ClockLabelSize, shown,
                                 c.ClockLabelFlags, c.ClockBorder, 0, c.ClockExtend);
}

} // namespace

int UploadEPC1FontToModule(int link, int id, const BYTE* image, unsigned long length, HWND progress,
                           int transfer) {
    // Link numbers start at 1, so slot 0 is refused.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || image == nullptr) return 0;
    CZOL_Net& net = G_ZOLNet[link];
    const DWORD date = ModuleBIOSDate(link, id);
    // The transfers take a writable buffer.
    std::vector<char> data(image, image + length);
    // Dates are 0xYYYYMMDD, so a plain compare orders them; 0x20060410 itself still takes this
    // branch.
    if (date <= 0x20060410u || (id == G_MasterID[link] && G_CommMode != 0)) {
        char name[] = "KV-RUV-FLASH-56";
        if (net.PLOX_Upload_ScreenLogo(id, name, data.data(), length, progress) == 0) {
            TraceDataEx(0, "PLOX_Upload_EPC1_Font Error", 0, nullptr, 0);
            return 0;
        }
        return 1;
    }
    if (net.PLOX_Upload_ScreenLogo_Slave(id, data.data(), length, progress, transfer, 56, 0) == 0) return 0;
    RefreshClock(link, id, date);
    return 1;
}
