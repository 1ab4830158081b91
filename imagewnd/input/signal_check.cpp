// "Check Signal": what signal an image receives, read from the module and reported in a message box;
// the product-mode-2 window read-back that follows it on a type-17 module.
#include <cstring>

#include "controlwnd/signal_type_text.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/input/input_support.h"
#include "imagewnd/module_window_read.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"

namespace {

constexpr char kChipSignalBlock = static_cast<char>(128);
constexpr int kSignalNameBytes = 32;
constexpr BYTE kModuleSizesWindowBit = 0x20;

int WordLE(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

} // namespace

std::string SignalReport(const unsigned char (&block)[46]) {
    // A name that fills its 32 bytes ends there, not in the frequency bytes after it.
    const std::string name(reinterpret_cast<const char*>(block),
                           strnlen(reinterpret_cast<const char*>(block), kSignalNameBytes));
    // The frequencies keep their decimal point in any locale.
    return CFormat(
        "%s\t\t\r\n\nDetailed description:\r\n\nH.frequency \t%.1f\tkHz\r\nV.frequency \t%.1f\tHz\r\n"
        "H.total \t\t%d\tPixel\r\nV.total \t\t%d\tLine\r\nH.start \t\t%d\tPixel\r\nV.start \t\t%d\tLine\r\n"
        "Timing Flag \t0x%x",
        name.c_str(), WordLE(block + 32) * 0.1, WordLE(block + 34) * 0.1, WordLE(block + 38),
        WordLE(block + 36), WordLE(block + 40), WordLE(block + 42), WordLE(block + 44));
}

// The window the module found for the image (chip 130): the two aspect bytes kept, and, outside full
// screen, a rectangle inside the window's output becomes the image's goal and is sent.
void W_ImageWnd::ReadBackWindow(bool takeRates) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    const ModuleWindowRect r = ReadModuleWindowRect(m_Link, m_ModuleID, m_Image, W, H);
    m_DetectedAspectX = r.aspectX;
    m_DetectedAspectY = r.aspectY;
    if (im.I_IsFullScreen || !takeRates) return;
    if (!r.inside) return TraceUnusedModuleWindow(r, m_Image);
    SetGoalRatesFromModuleWindow(im, r, W, H);
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
}

void W_ImageWnd::OnCheckSignal() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int type = m.I_Style, family = type & 0x7F;
    if (type < 0 || type > 254 || family == 8 || family == 9 || family == 11 || NoDeviceIO()) return;
    CZOL_Net& net = G_ZOLNet[m_Link];
    if (type == 17) {
        unsigned char block[46 + 1] = {};
        if (net.RUV_8000_Parameter(m_ModuleID, m_Image, 1, kChipSignalBlock, 0, 46,
                                   reinterpret_cast<char*>(block), 0) != 1)
            return;
        const std::string report = SignalReport(reinterpret_cast<const unsigned char(&)[46]>(block));
        const timage& im = m.B_Image[m_Output][m_Image];
        if (G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) >= kPositionReadBackDate &&
            (im.I_AspectMode & kModuleSizesWindowBit) && (m.B_ParamBlock[m_Output] >> m_Image & 1))
            ReadBackWindow();
        MessageBox(this, report, "Signal Type", MB_OK);
        return;
    }
    if (family == 13 || family == 15 || type == 18 || type == 20) {
        unsigned char codes[kImagesPerOutput * 2] = {};
        if (net.RUV_Check_SignalType(m_ModuleID, codes, static_cast<unsigned char>(m_Output)) == 0) return;
        // Every image starts as "Null"; type 18 maps only its first four.
        const int mapped = type == 18 ? 4 : kImagesPerOutput;
        const char* name = m_Image < mapped ? SignalTypeName(codes[m_Image]) : "Null";
        MessageBox(this, name, "Signal Type", MB_OK);
        return;
    }
    const int signal = net.Tessel_Check_Signal(m_ModuleID, m_Image, 0);
    MessageBox(this, signal ? "Have Signal!" : "No Signal!", "Check", MB_OK);
}
