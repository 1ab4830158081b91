// The group preset dialog's preview: every member's windows, clocks and TEQ label boxes as outline
// frames over one black area.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "moduledb/groups/group_preset_files.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/data_root.h"
#include "platform/dc.h"
#include "presets/group/open_save_group_file.h"
#include "startup/detection_state.h"

namespace {

// Indexed by window number, for presets that are drawn without their own border colours.
constexpr COLORREF kImageColour[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
// Indexed by source number, for windows 0 and 2 of family 11.
constexpr COLORREF kSourceColour[10] = {
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(0, 0, 255),   RGB(0, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 255, 255), RGB(128, 0, 128), RGB(0, 255, 0), RGB(255, 255, 0)};
// From the outer ring to the inner one. A COLORREF holds blue in the high byte and red in the low
// one, so 0xFFCCCC is a light blue.
constexpr COLORREF kClockFrames[3] = {0xFFFFFF, 0xFFCCCC, 0xFFAAAA};
constexpr COLORREF kBrennicFrame = 0xC8C8C8;
// Red and green full, blue zero: yellow, not cyan, because of the COLORREF byte order.
constexpr COLORREF kTEQLabelFrame = 0x00FFFF;
constexpr DWORD kTEQNewLabelDate = 0x20070723;
constexpr int kOlderReadMax = 2048;
constexpr int kN1GReadMax = 500;
constexpr int kSmallest = 10; // output pixels: a window this small or smaller is not drawn
constexpr const char* kClockText = " HH:MM:SS";

// Edges as fractions of the output, 0 to 1. The third and fourth are the right and bottom edges,
// not a width and a height.
struct Rates {
    double l, t, r, b;
};

// Fractions of the output to pixel frames inside the preview area.
class PreviewArea {
  public:
    PreviewArea(CDC* dc, const RECT& r)
        : m_dc(dc), m_r(r), m_w(r.right - r.left - 6), m_h(r.bottom - r.top - 6) {}

    // Each edge is cut to a whole pixel on its own, so windows that share an edge in the preset
    // share it in the preview. With m_w = 200, a window from 0.25 to 0.75 runs from 50 to 150,
    // plus the margin of 3.
    RECT Frame(const Rates& f) const {
        const int x0 = static_cast<int>(m_w * f.l), y0 = static_cast<int>(m_h * f.t);
        const int x1 = static_cast<int>(m_w * f.r), y1 = static_cast<int>(m_h * f.b);
        const int left = m_r.left + 3 + x0, top = m_r.top + 3 + y0;
        return {left, top, left + (x1 - x0), top + (y1 - y0)};
    }
    void DrawFrame(const Rates& f, COLORREF c) const { m_dc->Draw3dRect(Frame(f), c, c); }
    void DrawFrameSet(const Rates& f, const COLORREF c[3]) const {
        const RECT r = Frame(f);
        // Draws three nested rings, each 1 pixel further in than the last, with c[0] outermost.
        for (int j = 0; j < 3; ++j)
            m_dc->Draw3dRect({r.left + j, r.top + j, r.right - j, r.bottom - j}, c[j], c[j]);
    }
    // The clock: its text centred in the box, then the three clock frames.
    void DrawClock(const Rates& f, COLORREF text, COLORREF back) const {
        const int x0 = static_cast<int>(m_w * f.l), y0 = static_cast<int>(m_h * f.t);
        const int x1 = static_cast<int>(m_w * f.r), y1 = static_cast<int>(m_h * f.b);
        // The right and bottom edges lack the 3-pixel margin, so the text box ends 3 pixels short
        // of the frame there. The frames are drawn after the text and stay on top of its opaque
        // background.
        RECT box{m_r.left + 3 + x0, m_r.top + 3 + y0, m_r.left + x1, m_r.top + y1};
        m_dc->SetTextColor(text);
        m_dc->SetBkColor(back);
        m_dc->SetBkMode(OPAQUE);
        m_dc->DrawText(kClockText, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        DrawFrameSet(f, kClockFrames);
    }
    static constexpr Rates kWhole{0, 0, 1, 1};

  private:
    CDC* m_dc;
    RECT m_r;
    int m_w, m_h;
};

COLORREF Rgb(const BYTE* p) {
    return RGB(p[0], p[1], p[2]);
}

// Takes the getter as a member pointer, so one helper serves the different version queries. If the
// getter writes nothing the result is 0, which compares as older than any limit used here.
DWORD Date(int link, int id, void (CZOL_Net::*get)(int, unsigned long*)) {
    unsigned long date = 0;
    (G_ZOLNet[link].*get)(id, &date);
    return static_cast<DWORD>(date);
}

// An unknown code falls back to entry 0, which keeps the table lookup in range.
int IndexOfCode(int code) {
    const int index = OutputModeIndexOfCode(code);
    return index < 0 ? 0 : index;
}

// The output size of a member whose newer-family preset is decoded; 0 x 0 when none.
tsize MemberOutputSize(int id, const tmodule& m) {
    // Reads the mode code from the decoded preset, so the member's file must have been loaded just
    // before. Which work area and header byte hold the code depends on the style, but product mode
    // 3 takes precedence over it.
    int code = 0;
    if (G_ProductMode == 3) {
        code = G_PresetBrennic[28];
    } else {
        switch (m.I_Style) {
        case 17:
            code = G_PresetZOL8000.header[3];
            // Codes 58 to 67 are manual modes, numbered from 0 in ManualVModeSize: code 60 asks
            // for entry 2. Their size does not come from the fixed table.
            if (code >= 58 && code <= 67) return ManualVModeSize(id, code - 58);
            break;
        case 18:
            code = G_PresetOstrell.header[3];
            break;
        case 19:
            code = G_PresetTEQ8000.header[6];
            break;
        case 20:
            code = G_PresetRUV8001.header[3];
            break;
        default:
            code = G_PresetRUV8004.header[4];
            break;
        }
    }
    return G_OutputModeSize[IndexOfCode(code)];
}

// Older layout of the decoded older-family preset: fixed colours or the windows' border colours.
void DrawOlderLayout(const PreviewArea& area, bool borderColours, bool clock) {
    const tpresetzol4& p = G_PresetZOL4;
    const int* d = p.IDData;
    const int family = d[0] & 0x7F;
    for (int v = 0; v < 4; ++v) {
        // A window's values take 30 ints. For window 2, n is 60: d[120] at zero skips the window,
        // d[121] is its source and a nonzero d[122] makes it cover the whole output.
        const int n = 30 * v;
        if (d[60 + n] == 0) continue;
        const double* s = p.ImageWndSideRate + 10 * v;
        const Rates f = d[62 + n] != 0 ? PreviewArea::kWhole : Rates{s[0], s[1], s[2], s[3]};
        if (borderColours) {
            // The border colours repeat every 51 ints, so window 1 starts at 250 + 51 + 13 = 314.
            // Nine ints follow, red, green and blue for each of the three rings.
            const int* c = d + 250 + 51 * v + 13;
            const COLORREF set[3] = {RGB(c[0] & 0xFF, c[1] & 0xFF, c[2] & 0xFF),
                                     RGB(c[3] & 0xFF, c[4] & 0xFF, c[5] & 0xFF),
                                     RGB(c[6] & 0xFF, c[7] & 0xFF, c[8] & 0xFF)};
            area.DrawFrameSet(f, set);
            continue;
        }
        COLORREF colour = kImageColour[v];
        if (family == 11 && (v == 0 || v == 2)) {
            const int source = d[61 + n];
            // A source without a colour leaves the window undrawn instead of reading past the
            // table.
            if (source < 0 || source >= static_cast<int>(std::size(kSourceColour))) continue;
            colour = kSourceColour[source];
        }
        area.DrawFrame(f, colour);
    }
    if (!clock) return;
    const int flags = d[1000], full = d[227];
    // Bit 0 turns the clock on; when a window is full screen, bit 1 must be set too. With flags =
    // 1 the clock shows for full = 0 but not for full = 1, and with flags = 3 it shows for both.
    if (!(((flags & 1) && full == 0) || ((flags & 3) == 3 && full == 1))) return;
    const double* c = p.ClockRate;
    area.DrawClock({c[0], c[1], c[2], c[3]}, RGB(d[1045] & 0xFF, d[1046] & 0xFF, d[1047] & 0xFF),
                   RGB(d[1048] & 0xFF, d[1049] & 0xFF, d[1050] & 0xFF));
}

// A clock box from edges in output pixels; the bottom grows by the clock size extra when flagged.
void DrawNewerClock(const PreviewArea& area, const PresetFields& h, int edges, int sizeFlag, int textAt,
                    tsize out) {
    // Left, top, right and bottom are 16-bit values at edges, + 2, + 4 and + 6. The byte after the
    // size flag selects the extra height, and an index outside the table means no clock is drawn.
    int bottom = h.U16(edges + 6);
    if (h.U8(sizeFlag) & 1) {
        const int index = h.U8(sizeFlag + 1);
        if (index >= static_cast<int>(std::size(G_ClockLabelHeightOld))) return;
        bottom += G_ClockLabelHeightOld[index];
    }
    // Vertical positions are scaled by the height less 2, so 1080 lines divide by 1078. The test
    // below keeps the divisor above zero.
    const double w = out.width, hh = out.height - 2;
    if (hh <= 0) return;
    area.DrawClock({h.U16(edges) / w, h.U16(edges + 2) / hh, h.U16(edges + 4) / w, bottom / hh},
                   Rgb(h.At(textAt)), Rgb(h.At(textAt + 3)));
}

void DrawTEQLabels(const PreviewArea& area, int link, int id, tsize out) {
    const tpresetteq8000& p = G_PresetTEQ8000;
    const PresetFields h(p.header, false);
    // The counts come from the preset itself and are capped to the sizes of the label and meter
    // arrays.
    const int labels = std::min(h.U16(9), kTEQMaxWindows);
    const int meters = std::min(h.U16(11), kTEQMaxMeters);
    const bool newHeights = Date(link, id, &CZOL_Net::GetOSDBIOSver) >= kTEQNewLabelDate;
    int k = 0;
    for (int m = 0; m < labels; ++m) {
        const int first = k;
        // The header holds how many meters each label has, and k adds them up to find a label's
        // first meter: counts 2 and 3 put the first three labels at meters 0, 2 and 5. It must
        // advance before any continue, or later labels would take the wrong meter.
        if (13 + 2 * m + 1 < kTEQHeaderSize) k += h.U16(13 + 2 * m);
        if (first >= meters) continue;
        const PresetFields label(p.label[m], false), meter(p.meter[first], false);
        int extra = 0;
        // Bit 7 of the first byte means the label adds its own height to the box. The height table
        // depends on the module's OSD BIOS version.
        if (label.U8(0) & 0x80) {
            const int size = label.U8(9);
            if (size >= static_cast<int>(std::size(G_LabelHeightTableOld))) continue;
            extra = newHeights ? G_LabelFontHeight[size] : G_LabelHeightTableOld[size];
        }
        // The box takes its horizontal extent from the label and its vertical extent from the
        // first meter. These are doubles, so the divisions below give fractions rather than 0 or
        // 1.
        const double x = label.U16(2), width = label.U16(6), y = meter.U16(4), height = meter.U16(8);
        area.DrawFrame(
            {x / out.width, y / out.height, (x + width) / out.width, (y + height + extra) / out.height},
            kTEQLabelFrame);
    }
}

// The windows of one record: visibility, then the family's frame set.
void DrawNewerWindows(const PreviewArea& area, int link, int id, int sid, const tmodule& m, tsize out) {
    const int type = m.I_Style;
    const DWORD bios = Date(link, id, &CZOL_Net::GetBIOSver);
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int w = 0; w < count; ++w) {
        // In product mode 3 no window record is read: each window is drawn as a grey frame round
        // the whole output.
        if (G_ProductMode == 3) {
            const COLORREF grey[3] = {kBrennicFrame, kBrennicFrame, kBrennicFrame};
            area.DrawFrameSet(PreviewArea::kWhole, grey);
            continue;
        }
        // Passed on to PresetFields for the records. The header of the same preset is read with
        // the same setting below, and the two have to agree.
        const bool little = type == 18 || type == 20;
        // Picks the record from the work area that matches the style. The last of them is used for
        // four windows; beyond that there is no record and the window is skipped.
        const BYTE* rec = type == 17   ? G_PresetZOL8000.window[w]
                          : type == 18 ? G_PresetOstrell.window[w]
                          : type == 20 ? G_PresetRUV8001.window[w]
                          : w < 4      ? G_PresetRUV8004.window[w]
                                       : nullptr;
        if (rec == nullptr) continue;
        const PresetFields r(rec, little);
        // These boards mark a hidden window in bit 1 of byte 24. The others are judged by size,
        // and a window is left out only if both values are 10 or less: 11 by 5 is still drawn.
        if (type == 17 && bios > 0x20130610 && (m.B_SubType == 0x40 || m.B_SubType == 0x41)) {
            if (r.U8(24) & 2) continue;
        } else {
            if (r.U16(6) <= kSmallest && r.U16(8) <= kSmallest) continue;
            const PresetFields hz(G_PresetZOL8000.header, false);
            if (type == 17 && G_ProductMode == 1 && (hz.U8(2) & 0x80) && hz.U8(9) == 1 && hz.U8(13) == w)
                continue;
        }
        const double ow = out.width, oh = out.height;
        if (type == 17) {
            const PresetFields h(G_PresetZOL8000.header, false);
            // A window fills the preview in two cases: the first applies to all windows of the
            // preset, the second to the single window named in header byte 5 while byte 9 is 1.
            const bool whole =
                (h.U8(2) != 0x84 && h.U8(4) == 1 && G_ProductMode == 2 && bios >= 0x20120531) ||
                (h.U8(5) == w && h.U8(9) == 1);
            // The record holds a position and a size, so the right and bottom edges are sums.
            const double x = r.U16(2) / ow, y = r.U16(4) / oh;
            const COLORREF set[3] = {Rgb(r.At(26)), Rgb(r.At(29)), Rgb(r.At(32))};
            area.DrawFrameSet(whole ? PreviewArea::kWhole : Rates{x, y, x + r.U16(6) / ow, y + r.U16(8) / oh},
                              set);
        } else if (type == 18) {
            const PresetFields h(G_PresetOstrell.header, true);
            // The fifth window is skipped on boards with bit 7 of the subtype set while header
            // byte 12 is 1. Otherwise it gets a yellow frame instead of its recorded colours.
            if (w == 4 && (m.B_SubType & 0x80) && h.U8(12) == 1) continue;
            const bool whole = h.U8(5) == w && h.U8(8) == 1;
            const double x = r.U16(2) / ow, y = r.U16(4) / oh;
            const COLORREF yellow[3] = {RGB(255, 255, 0), RGB(255, 255, 0), RGB(255, 255, 0)};
            const COLORREF set[3] = {Rgb(r.At(18)), Rgb(r.At(21)), Rgb(r.At(24))};
            area.DrawFrameSet(whole ? PreviewArea::kWhole : Rates{x, y, x + r.U16(6) / ow, y + r.U16(8) / oh},
                              w == 4 ? yellow : set);
        } else if (type == 20) {
            // This style is always drawn over the whole output; the record supplies just the frame
            // colours.
            const COLORREF set[3] = {Rgb(r.At(17)), Rgb(r.At(20)), Rgb(r.At(23))};
            area.DrawFrameSet(PreviewArea::kWhole, set);
        } else {
            const PresetFields h(G_PresetRUV8004.header, false);
            const bool whole = h.U8(7) == w && h.U8(21) == 1;
            // Here the four values are edges already, so unlike styles 17 and 18 nothing is added
            // to get the right and bottom.
            const COLORREF set[3] = {Rgb(r.At(25)), Rgb(r.At(28)), Rgb(r.At(31))};
            area.DrawFrameSet(whole ? PreviewArea::kWhole
                                    : Rates{r.U16(2) / ow, r.U16(4) / oh, r.U16(6) / ow, r.U16(8) / oh},
                              set);
        }
    }
}

// Newer layout of the decoded newer-family preset of member (id, sid).
void DrawNewerLayout(const PreviewArea& area, int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const tsize out = MemberOutputSize(id, m);
    // The drawing steps below divide by this size, so an output without one ends here.
    if (out.width <= 0 || out.height <= 0) return;
    if (m.I_Style == 19) {
        DrawTEQLabels(area, link, id, out);
        return;
    }
    DrawNewerWindows(area, link, id, sid, m, out);
    if ((m.I_Style & 0x7F) == 15) {
        const PresetFields h(G_PresetRUV8004.header, false);
        const int flags = h.U8(38), full = h.U8(21);
        // The same rule as for the older clock, with both values taken from the header. The
        // numbers passed on are header positions: edges from 30, size flag at 46, colours from 40.
        if (((flags & 1) && full == 0) || ((flags & 3) == 3 && full == 1))
            DrawNewerClock(area, h, 30, 46, 40, out);
    }
    if (m.I_Style == 17) {
        const DWORD bios = Date(link, id, &CZOL_Net::GetBIOSver),
                    mbd = Date(link, id, &CZOL_Net::GetMBDBIOSver);
        // Style 17 draws a clock only on these boards. With MBStyle 122 both the main board and
        // the module BIOS must be newer than the limit; the two subtypes need no version check.
        const bool clockBoard = (m.MBStyle == 122 && mbd > 0x20070514 && bios > 0x20070514) ||
                                m.B_SubType == 0x40 || m.B_SubType == 0x41;
        const PresetFields h(G_PresetZOL8000.header, false);
        const int flags = h.U8(28), full = h.U8(9);
        if (clockBoard && (((flags & 1) && full == 0) || ((flags & 3) == 3 && full == 1)))
            DrawNewerClock(area, h, 20, 36, 30, out);
    }
}

// Reads up to 2048 bytes of an older-family preset and decodes it for module id.
bool DecodeOlderFile(int link, int id, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // Cleared first, because a file shorter than the previous one would otherwise be decoded with
    // that file's bytes at its end.
    std::memset(G_PresetFileImage, 0, sizeof G_PresetFileImage);
    std::fread(G_PresetFileImage, 1, kOlderReadMax, file);
    std::fclose(file);
    DecodePresetZOL4(link, id);
    return true;
}

// A path named by a PC group file, as stored in its folder in any case.
std::string StoredPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    return PathInAnyCase(path.substr(0, slash + 1), path.substr(slash + 1));
}

// Callers append the file name directly, so the folder has to come back with its closing
// separator.
std::string TempFolder(int type, int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
    return folder;
}

} // namespace

void D_OpenSaveGroupFile::OnPaint() {
    CPaintDC dc(this);
    DrawPreview(&dc);
}

// Fills the area black, then for each member loads the file and draws it at once. The decoded
// presets lie in shared work areas, so loading several members before drawing would leave just the
// last one. Frames of later members lie over those of earlier ones.
void D_OpenSaveGroupFile::DrawPreview(CDC* dc) {
    if (m_strSelectedName.empty()) return;
    dc->FillSolidRect(m_rcPreview, RGB(0, 0, 0));
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    const PreviewArea area(dc, m_rcPreview);
    const std::string groupFile = m_strDirectory + m_strSelectedName + m_strExt;
    const int boardClass = LinkBoardClass(link);

    if (boardClass == 2 || boardClass == 3) {
        const int g = G_CurGroup.current;
        if (g >= kMaxGroups) return;
        for (int k = 0; k < std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers); ++k) {
            const int id = G_GroupMember[g][k].id, sid = G_GroupMember[g][k].sid;
            if (id >= kModuleIDs || sid >= kOutputs) continue;
            const tmodule& m = G_Module[link][id];
            const int type = m.I_Style, family = type & 0x7F;
            // Module-side members have the file under the group's name in their own folder, while
            // PC members are looked up in the group file. A member without a path is left out and
            // the rest are still drawn.
            const std::string file = m_isUseFtp ? TempFolder(type, id, sid) + m_strSelectedName + m_strExt
                                                : StoredPath(ReadGroupMemberPath(groupFile, id));
            if (file.empty()) continue;
            // Family 13 and those above 14 go through LoadPresetFile on the module side. The rest,
            // and PC files of any family, are decoded as older presets and drawn in fixed colours
            // without a clock.
            if (m_isUseFtp && (family == 13 || family > 14)) {
                // Family 15 counts as new with or without bit 7, but 17 to 20 are compared with
                // the whole style byte. Style 0x91 is family 17 yet not new, and gets the older
                // layout with a clock.
                const bool isNew = family == 15 || (type >= 17 && type <= 20);
                if (!LoadPresetFile(link, id, sid, file, isNew ? 1 : 0)) continue;
                if (isNew)
                    DrawNewerLayout(area, link, id, sid);
                else
                    DrawOlderLayout(area, true, family >= 15);
            } else if (DecodeOlderFile(link, id, file)) {
                DrawOlderLayout(area, false, false);
            }
        }
        return;
    }

    tn1ggroupfile n1g;
    // Read once before the walk, as it serves all modules. If it fails, modules of families 13 and
    // 15 are still drawn, because their file has the group's own name.
    const bool haveN1G =
        m_isUseFtp && ReadN1GGroupFile(m_strModuleFolder + m_strSelectedName + m_strExt, kN1GReadMax, &n1g);
    ForEachFoundModule(link, [&](int id) {
        const tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        std::string file;
        if (m_isUseFtp) {
            const std::string folder = TempFolder(m.I_Style, id, 0);
            if (family == 13 || family == 15)
                file = folder + m_strSelectedName + m_strExt;
            else if (!haveN1G || !N1GMemberPath(folder, n1g.names[id], &file))
                return;
        } else {
            file = StoredPath(ReadGroupMemberPath(groupFile, id));
        }
        if (file.empty()) return;
        if (m_isUseFtp && (family == 13 || family > 14)) {
            if (LoadPresetFile(link, id, 0, file, m_bNewFamily)) DrawOlderLayout(area, true, false);
        } else if (DecodeOlderFile(link, id, file)) {
            DrawOlderLayout(area, false, false);
        }
    });
}
