/*
 * Turns signal values reported by a module into display text. A fixed table maps a numeric value
 * to a name and a format group. ReadSignalTypeText queries numeric types and names them through
 * that table, while ReadZOL8000SignalText takes finished text from the module, image by image
 * below one BIOS version and in a single request from it on. On the single-request path some
 * images also have their rectangle read back, so asking for the text can change stored crop rates
 * and window geometry.
 */
#include "controlwnd/signal_type_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"

namespace {

struct SignalName {
    int value;
    const char* name;
    int group; // the Y delay's format group: 0 NTSC/SDI, 1 PAL/SDI, 2 HD; -1 none
};

// Searched from the front by exact value. 48 and 129 share one name, so a name can't be turned
// back into a unique value.
constexpr SignalName kSignalNames[] = {
    {0, "No_Signal", -1},          {1, "SD_SDI_NTSC", 0},        {2, "SD_SDI_PAL", 1},
    {4, "1080i_60Hz/59.94Hz", 2},  {8, "1080i_50Hz", 2},         {12, "1080i_24sF/23.97sF", 2},
    {16, "1080p_30Hz/29.97Hz", 2}, {20, "1080p_25Hz", 2},        {24, "1080p_24Hz/23.97Hz", 2},
    {28, "720P_60Hz/59.94Hz", 2},  {32, "720P_50Hz", 2},         {36, "720P_30Hz/29.97Hz", 2},
    {40, "720P_25Hz", 2},          {44, "720P_24Hz/23.97Hz", 2}, {64, "Composite_NTSC", 0},
    {128, "Composite_PAL", 1},     {48, "1035i_60Hz", -1},       {129, "1035i_60Hz", -1},
};

// Bytes per image in a text reply. In the combined reply image j starts at j * 46, so the third
// image starts at byte 92.
constexpr int kEntrySize = 46;

DWORD BiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// A text of at most `size` bytes, whether or not it ends with a zero.
std::string Bounded(const char* p, size_t size) {
    return std::string(p, strnlen(p, size));
}

std::string WindowLine(int number, const std::string& text) {
    return "Window " + std::to_string(number) + " " + text + "\r\n";
}

// Each char goes through BYTE first, because a signed char of 0x80 or more would otherwise extend
// its sign over the high byte. Bytes 0x07 0x80 give 1920.
WORD BigEndianWord(const char* p) {
    return static_cast<WORD>((static_cast<BYTE>(p[0]) << 8) | static_cast<BYTE>(p[1]));
}

// Chip 130 of a window the module sizes itself: the aspect bytes to its window and, when both are
// set, the window rectangle (x, y, w, h, clamped to the output) as its rates.
void ReadBackWindow(int link, int id, int j) {
    tmodule& m = G_Module[link][id];
    char reply[10] = {};
    if (G_ZOLNet[link].RUV_8000_Parameter(id, j, 1, static_cast<char>(130), 0, 10, reply, 0) != 1) return;
    W_ImageWnd* w = G_pImageWnd[link][id][0][j];
    if (w) {
        w->m_DetectedAspectX = static_cast<BYTE>(reply[8]);
        w->m_DetectedAspectY = static_cast<BYTE>(reply[9]);
    }
    // A zero aspect byte keeps the old rates, though the window has already taken both aspect
    // bytes.
    if (reply[8] == 0 || reply[9] == 0) return;
    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    if (W <= 0 || H <= 0) return;
    const int x = std::min<int>(BigEndianWord(reply), W - 1),
              y = std::min<int>(BigEndianWord(reply + 2), H - 1);
    // x is at most W - 1, so W - x is at least 1 and the clamp range stays valid. With W 1920, x
    // 1900 and a reported width of 100, cw becomes 20 and the right rate 1.0.
    const int cw = std::clamp<int>(BigEndianWord(reply + 4), 1, W - x);
    const int ch = std::clamp<int>(BigEndianWord(reply + 6), 1, H - y);
    timage& im = m.B_Image[0][j];
    im.I_CropGoalLeftRate = double(x) / W;
    im.I_CropGoalTopRate = double(y) / H;
    im.I_CropGoalRightRate = double(x + cw) / W;
    im.I_CropGoalBottomRate = double(y + ch) / H;
    if (w) w->ApplyGeometry(link, id, j, 0, 0, 0);
}

} // namespace

const char* SignalTypeName(int value) {
    for (const SignalName& s : kSignalNames)
        if (s.value == value) return s.name;
    return "Null";
}

// -1 covers both a value missing from the table and a listed value without a format group, so
// callers can't tell the two apart.
int SignalTypeGroup(int value) {
    for (const SignalName& s : kSignalNames)
        if (s.value == value) return s.group;
    return -1;
}

bool ReadSignalTypeText(int link, int id, std::string* text) {
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style, family = type & 0x7F;
    if (type < 0 || type > 254) return false;
    // The mask drops bit 7, so styles 13 and 141 both pass; 20 is compared unmasked, so 148 does
    // not. On any false return *text is left as it was.
    if (family != 13 && family != 15 && family != 18 && type != 20) return false;
    unsigned char types[8] = {};
    if (!G_ZOLNet[link].RUV_Check_SignalType(id, types, 0)) return false;
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, 4);
    const char* names[4];
    // Slots past the image count read "Null", the same word an unknown value gets.
    for (int i = 0; i < 4; ++i)
        names[i] = i < count ? SignalTypeName(types[i]) : "Null";
    char out[256];
    std::snprintf(out, sizeof out, "Image 1: %s\nImage 2: %s\nImage 3: %s\nImage 4: %s", names[0], names[1],
                  names[2], names[3]);
    *text = out;
    return true;
}

std::string ReadZOL8000SignalText(int link, int id) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    std::string text;
    // An image whose request fails is left out, and the others keep their own numbers.
    if (BiosOf(link, id) < 0x20100505u) {
        for (int i = 0; i < count; ++i) {
            char reply[kEntrySize + 1] = {};
            if (net.RUV_8000_Parameter(id, i, 1, static_cast<char>(128), 0, kEntrySize, reply, 0) == 1)
                text += WindowLine(i + 1, Bounded(reply, kEntrySize));
        }
        return text;
    }
    char reply[kImagesPerOutput * kEntrySize + 1] = {};
    // 255 stands in place of an image index, and the reply has room for one entry per possible
    // image. A failure here returns an empty text.
    if (net.RUV_8000_Parameter(id, 255, 1, static_cast<char>(128), 0, kImagesPerOutput * kEntrySize, reply,
                               0) != 1)
        return text;
    const bool named = m.B_SubType == 64 || m.B_SubType == 65;
    for (int j = 0; j < count; ++j) {
        const std::string entry = Bounded(reply + j * kEntrySize, kEntrySize);
        if (named) {
            const timage& im = m.B_Image[0][j];
            text += Bounded(reinterpret_cast<const char*>(im.I_LabelText), sizeof im.I_LabelText) + " " +
                    entry + "\r\n";
            if (im.I_AspectMode & 0x20) ReadBackWindow(link, id, j);
        } else {
            text += WindowLine(j + 1, entry);
        }
    }
    return text;
}
