// The text command file of a preset: the member blocks of the type-17 (ZOL-8000) and family-15
// (RUV-8004) members, taken from their binary presets.
#include <algorithm>
#include <cstdarg>
#include <string>

#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/name_tables.h"
#include "presets/preset_to_ascii.h"

namespace {

constexpr int kRUV8004Windows = 4;

// One line, ended by CR LF.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Line(std::FILE* file, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputs("\r\n", file);
}

// A label text read up to its NUL inside its field; a double quote or a control character would
// break the line on replay and is written as a blank.
std::string LabelText(const BYTE* field, int size) {
    std::string text;
    bool replaced = false;
    // Stops at the first NUL or at the field's end, so a field filled to its last byte is still
    // read in bounds. Bytes from 0x80 up pass through unchanged.
    for (int i = 0; i < size && field[i]; ++i) {
        const BYTE c = field[i];
        const bool breaks = c == '"' || c < 0x20 || c == 0x7F;
        replaced |= breaks;
        text += breaks ? ' ' : char(c);
    }
    if (replaced)
        TraceDataEx(0, ("Preset to ASCII: label \"" + text + "\" written with blanks").c_str(), 0, nullptr,
                    0);
    return text;
}

// The three colour bytes at `at`, as "%.3d%.3d%.3d".
std::string Colour(const BYTE* at) {
    char text[16];
    // Each byte takes three digits, so 5, 128, 255 gives 005128255; nine digits and the NUL fit
    // the buffer.
    std::snprintf(text, sizeof text, "%.3d%.3d%.3d", at[0], at[1], at[2]);
    return text;
}

// The label line: "ZL <address> <transparency> <font colour> <background colour> "<text>"".
void LabelLine(std::FILE* file, const char* address, int transparency, const BYTE* font, const BYTE* back,
               const std::string& text) {
    Line(file, "ZL %s %d %s %s \"%s\"", address, transparency, Colour(font).c_str(), Colour(back).c_str(),
         text.c_str());
}

std::string Address(int g, int m, int w) {
    char text[16];
    // Group and member come in one-based. The modulo holds each part to two digits: 1, 12, 3 gives
    // 011203, and 100 would wrap to 00.
    std::snprintf(text, sizeof text, "%.2d%.2d%.2d", g % 100, m % 100, w % 100);
    return text;
}

// Windows the header's list rule lets through: M 0 every window; M 1 window W when F is 1.
struct WindowRule {
    int mode, fullScreen, window;
    bool Any() const { return mode == 0 || (mode == 1 && fullScreen == 1); }
    // With mode 1, fullScreen 1 and window 2 only index 2 passes; mode 1 without fullScreen 1, or
    // a mode above 1, lets nothing through, and Any() spares the loop.
    bool Admits(int k) const { return mode == 0 || (mode == 1 && fullScreen == 1 && k == window); }
};

// Loads the member's preset from its mirror folder; false for "Latest" or a preset that does not load.
bool LoadMemberPreset(int link, int id, int sid, const std::string& name) {
    if (name == "Latest") return false;
    std::string folder;
    GetModuleTempFolder(BYTE(G_Module[link][id].I_Style), BYTE(id), BYTE(sid), &folder);
    // Success leaves the preset in the shared work area of its family, which the next member's
    // load may overwrite, so the callers write out their lines before returning.
    return LoadPresetFile(link, id, 0, folder + name, 1) != 0;
}

void MemberHeader(std::FILE* file, int g, int m, int id) {
    Line(file, "////************** Group %d - Module Series %d - Module ID %d ", g, m, id + 1);
}

// Type-17 modules that carry the module label lines.
bool HasModuleLabel(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.B_SubType == 64 || m.B_SubType == 65) return true;
    const DWORD bios = ModuleBIOSDate(link, id);
    const DWORD board = G_ZOLNet[link].m_MBDBIOSver[id];
    return m.MBStyle == 122 && board >= 0x20070515u && bios >= 0x20070515u && bios >= 0x20080303u;
}

} // namespace

// Writes one member's lines from the type-17 work area: member header, group-wide lines, windows,
// module label, then the closing lines. Nothing is written when the preset does not load. group
// and member count from 0, while the commands count from 1.
void D_PresetToASCII::ConvertZOL8000(int group, int member, int id, int sid, const std::string& name,
                                     std::FILE* file) {
    const int link = G_V.G_nCom;
    if (!LoadMemberPreset(link, id, sid, name)) return;
    const BYTE* h = G_PresetZOL8000.header;
    const PresetFields hf(h, false);
    const int g = group + 1, m = member + 1;
    const std::string own = Address(g, m, 0).substr(0, 4);
    const WindowRule rule{h[9], h[4], h[5]};

    MemberHeader(file, g, m, id);
    // The address holds the group alone, so only the first member writes this line and the next.
    if (m_bResolution && member == 0) Line(file, "ZM %.2d0000 %d NA", g, hf.S8(3));
    if (rule.mode == 0 && rule.fullScreen == 0 && member == 0) Line(file, "ZF %.2d0000 0", g);
    Line(file, "ZN %s00 o %d", own.c_str(), h[6] & 1);

    if (rule.Any()) {
        const int count = std::clamp(int(G_Module[link][id].B_ImageCount[0]), 0, kImagesPerOutput);
        for (int k = 0; k < count; ++k) {
            // The header lists window indexes from byte 11 on and the loop walks the list
            // backwards: with a count of 4 it reads bytes 14, 13, 12 and 11.
            const int index = h[10 + count - k];
            // The index comes from the preset, so it is checked before it subscripts the window
            // table; one bad entry costs only its own window.
            if (index >= kImagesPerOutput) {
                TraceDataEx(0,
                            ("Preset to ASCII: window index " + std::to_string(index) + " skipped").c_str(),
                            0, nullptr, 0);
                continue;
            }
            if (!rule.Admits(index)) continue;
            const BYTE* r = G_PresetZOL8000.window[index];
            const PresetFields rf(r, false);
            const std::string a = Address(g, m, index + 1);
            const int x = rf.U16(2), y = rf.U16(4), w = rf.U16(6), ht = rf.U16(8);
            // Both sides must exceed 10 here; the zero rectangle further down is for windows under
            // 10 in both directions and ignores the position switch. 8 by 6 gets it, 8 by 200 does
            // not.
            if (m_bPosition && w > 10 && ht > 10) Line(file, "ZW %s %d %d %d %d", a.c_str(), x, y, w, ht);
            if (m_bLabel) {
                // Bit 1 of byte 44 asks for a numbered text in place of the stored one. The stored
                // text fills bytes 46 to 77, right before the font colour at 78.
                const std::string text =
                    (r[44] & 2) ? "Window " + std::to_string(index + 1) : LabelText(r + 46, 32);
                LabelLine(file, a.c_str(), 255, r + 78, r + 81, text);
                Line(file, "ZN %s l %d", a.c_str(), r[44] & 1);
                Line(file, "ZX %s %d", a.c_str(), rf.S8(45) + 1);
            }
            if (m_bBorder) {
                // Two byte pairs decide the ndc word; if either differs, the line ends in a blank
                // after the colour.
                const bool ndc = r[26] == r[41] && r[27] == r[42];
                Line(file, "ZC %s border %s %s", a.c_str(), Colour(r + 29).c_str(), ndc ? "ndc" : "");
                Line(file, "ZN %s b %d", a.c_str(), r[24]);
            }
            if (w < 10 && ht < 10) Line(file, "ZW %s 0 0 0 0", a.c_str());
            if (r[89] == 1)
                Line(file, "ZW %s c 1 %d %d %d %d", a.c_str(), rf.U16(10), rf.U16(12), rf.U16(14),
                     rf.U16(16));
            else
                Line(file, "ZW %s c 0", a.c_str());
        }
    }

    const bool moduleLabel = HasModuleLabel(link, id);
    if (moduleLabel) {
        const char* o = own.c_str();
        if (!(h[36] & 2)) LabelLine(file, (own + "99").c_str(), 255, h + 88, h + 91, LabelText(h + 38, 50));
        Line(file, "ZN %s99 l %d", o, h[36] & 1);
        // Bits 2 to 4 hold a zero-based value: 0x0D gives 3, written as 4. Bits 0 and 1 feed the w
        // line at the end.
        Line(file, "ZI %s99 %d", o, ((h[28] >> 2) & 7) + 1);
        Line(file, "ZK %s %d", o, h[29] & 1);
        Line(file, "ZX %s99 %d", o, h[37] + 1);
        const int size = h[37] & 0x0F;
        // The height table is read for sizes 0 to 4 only; larger ones add no height.
        const int labelHeight = size <= 4 ? G_LabelFontHeight[size] : 0;
        const int left = hf.U16(20), top = hf.U16(22), right = hf.U16(24), bottom = hf.U16(26);
        // The header keeps edges, the command takes width and height. With top 100, bottom 400 and
        // a label height of 20 it writes a height of 320.
        Line(file, "ZW %s99 %d %d %d %d", o, left, top, right - left, labelHeight + bottom - top);
        Line(file, "ZC %s99 b %s", o, Colour(h + 30).c_str());
        // Byte 94 packs two settings: 0x07 gives id 4 from the upper seven bits and b 1 from bit
        // 0.
        Line(file, "ZK %s p id %d", o, (h[94] >> 1) + 1);
        Line(file, "ZN %s99 b %d", o, (h[94] & 1) ? 1 : 0);
        Line(file, "ZN %s99 l %d", o, (h[36] & 1) ? 1 : 0);
    }
    Line(file, "ZW %s", Address(g, m, h[8] + 1).c_str());
    if (rule.fullScreen == 1) Line(file, "ZF %s 1", Address(g, m, rule.window + 1).c_str());
    // Bit 0 is required; in mode 1 bit 1 is required too. 0x01 gives 1 in mode 0 but 0 in mode 1,
    // where 0x03 gives 1.
    if (moduleLabel)
        Line(file, "ZN %s99 w %d", own.c_str(), (h[28] & 1) && ((h[28] & 2) || rule.mode != 1) ? 1 : 0);
}

// Runs the same course as ConvertZOL8000 on the family-15 work area, with its own byte offsets.
// Its windows go out in index order 0 to 3 with no order list, and the module label lines need no
// HasModuleLabel test.
void D_PresetToASCII::ConvertRUV8004(int group, int member, int id, int sid, const std::string& name,
                                     std::FILE* file) {
    const int link = G_V.G_nCom;
    if (!LoadMemberPreset(link, id, sid, name)) return;
    const BYTE* h = G_PresetRUV8004.header;
    const PresetFields hf(h, false);
    const int g = group + 1, m = member + 1;
    const std::string own = Address(g, m, 0).substr(0, 4);
    const char* o = own.c_str();
    const WindowRule rule{h[21], h[6], h[7]};
    const int transparency = h[24];

    MemberHeader(file, g, m, id);
    if (m_bResolution && member == 0) Line(file, "ZM %.2d0000 %d NA", g, hf.S8(4));
    if (rule.mode == 0 && rule.fullScreen == 0 && member == 0) Line(file, "ZF %.2d0000 0", g);

    if (rule.Any()) {
        for (int k = 0; k < kRUV8004Windows; ++k) {
            if (!rule.Admits(k)) continue;
            const BYTE* r = G_PresetRUV8004.window[k];
            const PresetFields rf(r, false);
            const std::string a = Address(g, m, k + 1);
            const int left = rf.U16(2), top = rf.U16(4);
            // Windows are stored as edges here, not as sizes: left 100 and right 740 give a width
            // of 640.
            const int dx = rf.U16(6) - left, dy = rf.U16(8) - top;
            if (m_bPosition && dx > 10 && dy > 10)
                Line(file, "ZW %s %d %d %d %d", a.c_str(), left, top, dx, dy);
            if (m_bLabel) {
                Line(file, "ZX %s %d", a.c_str(), r[35] + 1);
                // A value in the upper seven bits of byte 34 replaces the stored text, so only 0
                // and 1 use bytes 37 to 86.
                const std::string text =
                    (r[34] & 0xFE) ? "Image" + std::to_string(k + 1) : LabelText(r + 37, 50);
                LabelLine(file, a.c_str(), transparency, r + 87, r + 90, text);
                Line(file, "ZN %s l %d", a.c_str(), r[34] & 1);
            }
            if (m_bBorder) {
                const bool ndc = r[25] == r[143] && r[26] == r[144];
                Line(file, "ZC %s border %s %s", a.c_str(), Colour(r + 28).c_str(), ndc ? "ndc" : "");
                // The top bit means no border, so it is inverted for the command.
                Line(file, "ZN %s b %d", a.c_str(), (r[24] & 0x80) ? 0 : 1);
            }
            Line(file, "ZI %s %d", a.c_str(), rf.S8(23) + 1);
            if (r[151] == 16)
                Line(file, "ZO %s i %d AES 60", a.c_str(), r[150] + 1);
            else
                Line(file, "ZO %s i %d %d 60", a.c_str(), r[150] + 1, r[151] + 1);
            Line(file, "ZN %s s %d", a.c_str(), rf.S8(130));
            Line(file, "ZN %s r %d", a.c_str(), (r[152] >> 7) & 1);
            if (dx < 10 && dy < 10) Line(file, "ZN %s w %d", a.c_str(), 0);
        }
        // Two lines on a fifth window: the first with the module's option flag only.
        const std::string fifth = Address(g, m, kRUV8004Windows + 1);
        if (G_ModulePanelFields[link][id].B_OptionFlag == 1) Line(file, "ZN %s D 1", fifth.c_str());
        Line(file, "ZN %s D 1", fifth.c_str());
    }

    if (!(h[46] & 0xFE))
        LabelLine(file, (own + "99").c_str(), transparency, h + 99, h + 102, LabelText(h + 49, 50));
    Line(file, "ZI %s99 %d", o, ((h[38] >> 2) & 7) + 1);
    Line(file, "ZK %s %d", o, h[39] & 1);
    Line(file, "ZN %s99 l 0", o);
    const int left = hf.U16(30), top = hf.U16(32);
    Line(file, "ZW %s99 %d %d %d %d", o, left, top, hf.U16(34) - left, hf.U16(36) - top);
    Line(file, "ZX %s99 %d", o, h[47] + 1);
    Line(file, "ZN %s99 l %d", o, h[46] & 1);
    Line(file, "ZC %s99 b %s", o, Colour(h + 40).c_str());
    Line(file, "ZK %s p id %d", o, (h[105] >> 1) + 1);
    Line(file, "ZN %s99 b %d", o, (h[105] & 1) ? 1 : 0);
    Line(file, "ZN %s99 l %d", o, (h[46] & 1) ? 1 : 0);
    Line(file, "ZW %s", Address(g, m, h[10] + 1).c_str());
    Line(file, "ZN %s99 w %d", o, (h[38] & 1) && ((h[38] & 2) || rule.mode != 1) ? 1 : 0);
    if (h[107] & 1) {
        const int window = h[108];
        if (window < kRUV8004Windows) {
            const BYTE* r = G_PresetRUV8004.window[window];
            const std::string a = Address(g, m, window + 1);
            // Bit 1 or 2 of byte 107 selects 59.94: 0x03 gives 59.94, 0x01 gives 60.
            Line(file, "ZO %s i %d %d %s", a.c_str(), r[150] + 1, r[151] + 1, (h[107] & 6) ? "59.94" : "60");
            // The low four bits n become 2n + 1, so 0 gives 1 and 3 gives 7.
            Line(file, "ZO %s 1 %d", a.c_str(), 2 * (h[109] & 0x0F) + 1);
        } else {
            TraceDataEx(0, ("Preset to ASCII: O window " + std::to_string(window) + " skipped").c_str(), 0,
                        nullptr, 0);
        }
    } else {
        Line(file, "ZO %s00 0", o);
    }
    if (rule.fullScreen == 1) Line(file, "ZF %s 1", Address(g, m, rule.window + 1).c_str());
}
