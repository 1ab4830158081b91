// Label text files: the walk, the file texts, the line reader, the check and the line rules.
#include "osd/label_text_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/ansi_text.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "osd/label_font.h"

namespace {

// Turns the labels of the groups into a text file and back. LabelGroups lists groups, members and
// windows; BuildLabelFile writes a line for each of them in that order. On import SplitLabelFile
// cuts the lines, CheckLabelFile compares them with the same kind of list, and ApplyLabelLine
// stores one line in one window. Nothing but its position ties a line to its window, so the groups
// must have the same layout at import as at export.
constexpr size_t kAnsiLineLimit = 1447, kUnicodeLineLimit = 1024;
constexpr DWORD kZBmpLabelDate = 0x20080204, kRuvBmpLabelDate = 0x20060101;
constexpr WORD kBmpLabelMark = 0x6730;
constexpr int kTEQTextAt = 16, kTEQTextSize = 33;
constexpr int kLabelTextSize = 34; // the part of I_LabelText the files use

tmodule& Mod(const LabelMember& m) {
    return G_Module[m.link][m.id];
}
timage& Img(const LabelMember& m, int image) {
    return Mod(m).B_Image[m.sid][image];
}

// The export writes this text and the check compares it exactly, so a changed character makes
// existing files fail. Group 0 is written as 1.
std::string GroupHeader(int g) {
    char text[64];
    std::snprintf(text, sizeof text, "///== [ Group %d ] ==========", g + 1);
    return text;
}

bool ZBmpLabels(const tmodule& m, int link, int id) {
    return m.I_Style == 17 && ModuleBIOSDate(link, id) >= kZBmpLabelDate && m.B_BoardCode == kBmpLabelMark;
}

// The image shows a bitmap label: a RUV-8004 with any of bits 1-7, a ZOL-8000 with bit 1.
bool HasBmpLabel(const tmodule& m, const timage& im) {
    if ((m.I_Style & 0x7F) == 15) return (im.I_Flags & 0xFE) != 0;
    return m.I_Style == 17 && (im.I_Flags & 2);
}

// The stored zero-terminated text of a field of `size` bytes.
std::string FieldText(const BYTE* field, size_t size) {
    // A field without a zero gives all size bytes; the search does not go past it.
    const BYTE* end = std::find(field, field + size, BYTE(0));
    return std::string(reinterpret_cast<const char*>(field), size_t(end - field));
}

// The unsigned type matters: byte 0xE9 becomes 0x00E9 and is not sign-extended to 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s)
        out.push_back(char16_t(c));
    return out;
}

// Units are stored low byte first, so 0x41 0x00 is 'A'. Reading stops at a zero unit or after
// maxUnits.
std::u16string StoredUnits(const BYTE* field, size_t maxUnits) {
    std::u16string out;
    for (size_t k = 0; k < maxUnits; ++k) {
        const char16_t u = char16_t(field[2 * k] | field[2 * k + 1] << 8);
        if (u == 0) break;
        out.push_back(u);
    }
    return out;
}

// Low byte first, as the FF FE mark at the start of the file announces.
void PutUnits(std::string& out, const std::u16string& units) {
    for (char16_t u : units) {
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    }
}

std::string TEQText(const AnalogMeterWindow& w) {
    return FieldText(w.m_LabelInfo.data() + kTEQTextAt, kTEQTextSize);
}

// The face comes from the INI only if asked for, and Arial fills in when there is none. The low
// four bits of the size pick the height: 0x23 takes entry 3, while 5 and above give height 0.
LOGFONT LabelFont(const tmodule& m, const timage& im, bool fromIni) {
    LOGFONT lf = fromIni && !G_InitialDataIni.empty() ? ReadLabelFont(G_InitialDataIni) : LOGFONT{};
    if (!lf.lfFaceName[0]) std::strcpy(lf.lfFaceName, "Arial");
    const int size = im.I_LabelSize & 15;
    const int* table = m.I_Style == 17 ? G_LabelFontHeight : G_WindowTextHeightTable;
    lf.lfHeight = size < 5 ? table[size] : 0;
    return lf;
}

D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

} // namespace

// A member without windows is still listed, because it has a header line in the file.
std::vector<std::vector<LabelMember>> LabelGroups() {
    std::vector<std::vector<LabelMember>> groups;
    const int count = std::clamp<int>(G_GroupHeader.groupCount, 0, kMaxGroups);
    for (int g = 0; g < count; ++g) {
        std::vector<LabelMember>& members = groups.emplace_back();
        ForEachGroupMember(g, [&](int link, int id, int sid) {
            LabelMember member{link, id, sid, {}};
            const tmodule& m = G_Module[link][id];
            if (m.I_Style == 19) {
                const AnalogMeterWindow* first = G_pTEQMeterWnd[link][id][sid][0].get();
                // The count is held high byte first, so bytes 0 and 3 mean 3. The loop stops at
                // kTEQMaxWindows even if the header says more.
                const int n = first ? (first->m_PresetHeader[9] << 8 | first->m_PresetHeader[10]) : 0;
                for (int w = 0; w < std::min(n, kTEQMaxWindows); ++w)
                    member.windows.push_back({-1, w});
            } else {
                const int n = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
                // The fifth image of style 18 gets no line, either in the export or in the import.
                for (int i = 0; i < n; ++i)
                    if (!(m.I_Style == 18 && i == 4)) member.windows.push_back({i, -1});
            }
            members.push_back(member);
        });
    }
    return groups;
}

std::string MemberModelName(const LabelMember& member) {
    std::string name;
    AppendModelName(ModelFieldsOf(Mod(member)), member.sid, &name);
    return name;
}

std::string BuildLabelFile(const std::vector<std::vector<LabelMember>>& groups, LabelFileKind kind) {
    const bool unicode = kind == LabelFileKind::Unicode;
    std::string out;
    const auto line = [&](const std::string& ansi) {
        if (unicode) {
            PutUnits(out, Widen(ansi));
            // The length is given because the literal contains zero bytes, where a plain append
            // would stop.
            out.append("\r\0\n\0", 4);
        } else {
            out += ansi + "\r\n";
        }
    };
    if (unicode) out += "\xFF\xFE";
    for (size_t g = 0; g < groups.size(); ++g) {
        line(GroupHeader(int(g)));
        for (size_t k = 0; k < groups[g].size(); ++k) {
            const LabelMember& mb = groups[g][k];
            const tmodule& m = Mod(mb);
            char head[160];
            // The import counts member headers but does not compare their text, so the wording may
            // differ between the formats.
            if (unicode)
                std::snprintf(head, sizeof head, "///== [ Module: %d ][ COMPORT: %d ][ ID: %d ] - ",
                              int(k) + 1, mb.link, mb.id + 1);
            else if (m.I_Style == 20)
                std::snprintf(head, sizeof head,
                              "///== [ Module: %d ][ COM Port: %d ][ ID: %d ][ SubID: %d ] - ", int(k) + 1,
                              mb.link, mb.id + 1, mb.sid + 1);
            else
                std::snprintf(head, sizeof head, "///== [ Module: %d ][ COM Port: %d ][ ID: %d ] - ",
                              int(k) + 1, mb.link, mb.id + 1);
            line(head + MemberModelName(mb));
            for (const LabelWindow& w : mb.windows) {
                if (w.meter >= 0) {
                    const AnalogMeterWindow* meter = G_pTEQMeterWnd[mb.link][mb.id][mb.sid][w.meter].get();
                    const std::string text = meter ? TEQText(*meter) : "";
                    // The Unicode form keeps 16 characters, the same number that ApplyLabelLine
                    // reads back.
                    line(unicode ? text.substr(0, 16) : text);
                    continue;
                }
                const timage& im = Img(mb, w.image);
                if (!unicode) {
                    line(FieldText(im.I_LabelText, kLabelTextSize));
                } else if (HasBmpLabel(m, im)) {
                    // A bitmap label is already stored as UTF-16, so its units are written as they
                    // are; widening its bytes would split each character in two.
                    PutUnits(out, StoredUnits(im.I_LabelText, 16));
                    out.append("\r\0\n\0", 4);
                } else {
                    line(FieldText(im.I_LabelText, kLabelTextSize).substr(0, m.I_Style == 17 ? 15 : 16));
                }
            }
        }
    }
    return out;
}

// Tells the ANSI export whether a label would lose characters. A module that cannot show bitmap
// labels is passed over whatever its flags say.
bool BmpLabelsInUse(const std::vector<std::vector<LabelMember>>& groups) {
    for (const auto& members : groups)
        for (const LabelMember& mb : members) {
            const tmodule& m = Mod(mb);
            const bool ruv = (m.I_Style & 0x7F) == 15 && ModuleBIOSDate(mb.link, mb.id) > kRuvBmpLabelDate;
            const bool z = ZBmpLabels(m, mb.link, mb.id);
            if (!ruv && !z) continue;
            for (int i = 0; i < std::clamp<int>(m.B_ImageCount[mb.sid], 0, kImagesPerOutput); ++i) {
                const int flags = m.B_Image[mb.sid][i].I_Flags;
                if ((ruv && (flags & 0xFE)) || (z && (flags & 2))) return true;
            }
        }
    return false;
}

// A Unicode line that starts with a carriage return or a zero unit also counts as empty.
bool LabelLine::Empty(LabelFileKind kind) const {
    if (kind == LabelFileKind::Ansi) return bytes.empty();
    return units.empty() || units[0] == u'\r' || units[0] == 0;
}

std::vector<LabelLine> SplitLabelFile(const std::string& file, LabelFileKind kind, bool* bom) {
    std::vector<LabelLine> lines;
    if (kind == LabelFileKind::Ansi) {
        size_t at = 0;
        // A last line without a line feed is still taken, and a final line feed adds no empty
        // line: "a\r\nb" and "a\r\nb\r\n" both give two lines.
        while (at < file.size()) {
            size_t end = file.find('\n', at);
            if (end == std::string::npos) end = file.size();
            std::string l = file.substr(at, end - at);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // An overlong line is cut, not split, so the lines after it keep their positions.
            if (l.size() > kAnsiLineLimit) l.resize(kAnsiLineLimit);
            lines.push_back({l, {}});
            at = end + 1;
        }
        return lines;
    }
    size_t at = 0;
    *bom = file.size() >= 2 && BYTE(file[0]) == 0xFF && BYTE(file[1]) == 0xFE;
    // Without the mark, reading starts at byte 0, but CheckLabelFile then refuses the file.
    if (*bom) at = 2;
    // Units need two bytes, so an odd last byte is dropped.
    while (at + 1 < file.size()) {
        std::u16string l;
        while (at + 1 < file.size()) {
            const char16_t u = char16_t(BYTE(file[at]) | BYTE(file[at + 1]) << 8);
            at += 2;
            if (u == u'\n') break;
            l.push_back(u);
        }
        if (!l.empty() && l.back() == u'\r') l.pop_back();
        if (l.size() > kUnicodeLineLimit) l.resize(kUnicodeLineLimit);
        lines.push_back({{}, l});
    }
    return lines;
}

// Returns an empty string if the file fits and the message to show if not. Label texts are not
// judged here, and lines after the last group are ignored.
std::string CheckLabelFile(const std::vector<std::vector<LabelMember>>& groups,
                           const std::vector<LabelLine>& lines, LabelFileKind kind, bool bom,
                           const std::string& path) {
    const bool unicode = kind == LabelFileKind::Unicode;
    if (unicode && !bom) return path + " is not Unicode File!!";
    size_t at = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        char error[64];
        std::snprintf(error, sizeof error, "Import Group %d label Error!!", int(g) + 1);
        if (at >= lines.size()) return error;
        const LabelLine& head = lines[at++];
        // Tested before the header comparison, which would fail too but with a less helpful
        // message.
        if (!unicode && head.bytes.size() >= 2 && BYTE(head.bytes[0]) == 0xFF && BYTE(head.bytes[1]) == 0xFE)
            return path + " is not ANSI File!!";
        std::string text = head.bytes;
        if (unicode) {
            text.clear();
            // A unit above 0xFF becomes '?', which no group header contains, so the comparison
            // fails.
            for (char16_t u : head.units)
                text.push_back(u < 0x100 ? char(u) : '?');
        }
        if (text != GroupHeader(int(g))) return error;
        size_t needed = 0;
        // One header line per member plus one per window: members with 2 and 0 windows need 4
        // lines.
        for (const LabelMember& mb : groups[g])
            needed += 1 + mb.windows.size();
        // at never exceeds the number of lines here, so the unsigned subtraction cannot wrap.
        if (lines.size() - at < needed) return error;
        at += needed;
    }
    return "";
}

// False means that a Unicode text has a character the window cannot show and that its stored label
// is unchanged. An empty line switches the label off; other texts switch it on unless a bitmap
// label is impossible or its conversion fails.
bool ApplyLabelLine(const LabelMember& mb, const LabelWindow& w, const LabelLine& line, LabelFileKind kind) {
    const bool unicode = kind == LabelFileKind::Unicode;
    const bool empty = line.Empty(kind);
    if (w.meter >= 0) {
        AnalogMeterWindow* meter = G_pTEQMeterWnd[mb.link][mb.id][mb.sid][w.meter].get();
        // A window that does not exist counts as done, so the user gets no warning about it.
        if (!meter) return true;
        BYTE* info = meter->m_LabelInfo.data();
        if (empty) {
            info[0] &= 0x7F;
            meter->EnableLabel(FALSE);
            return true;
        }
        std::string text;
        if (unicode) {
            const std::u16string& u = line.units;
            // Only the 16 units that would be kept are tested, so a foreign character further on
            // does not refuse the line.
            for (size_t k = 0; k < std::min<size_t>(u.size(), 16); ++k)
                if (u[k] >= 0x7F) return false;
            for (size_t k = 0; k < std::min<size_t>(u.size(), 16); ++k)
                text.push_back(u[k] < 0x20 ? '?' : char(u[k]));
        } else {
            text = line.bytes.substr(0, 34);
            for (char& c : text)
                if (BYTE(c) > 0x7E) c = '?';
            text.resize(std::min<size_t>(text.size(), 31));
        }
        info[0] |= 0x80;
        // At most 32 of the 33 cleared bytes are filled, which leaves a terminating zero.
        std::memset(info + kTEQTextAt, 0, kTEQTextSize);
        std::memcpy(info + kTEQTextAt, text.data(), std::min<size_t>(text.size(), kTEQTextSize - 1));
        meter->EnableLabel(TRUE);
        return true;
    }
    tmodule& m = Mod(mb);
    timage& im = Img(mb, w.image);
    W_ImageWnd* wnd = G_pImageWnd[mb.link][mb.id][mb.sid][w.image];
    const bool z = m.I_Style == 17, ruv = (m.I_Style & 0x7F) == 15;
    // Even and above 0, so bit 0, the on switch, is not touched: image 0 of output 0 gives 2, and
    // image 1 of output 1 gives 16.
    const int slotBits = 2 * (w.image + 6 * mb.sid + 1);
    const auto refresh = [&] {
        if (wnd) wnd->RefreshLabelPlacement(0);
    };
    const auto sendBmp = [&] {
        if (D_Option* panel = Panel()) panel->SendBmpLabel(mb.link, mb.id, mb.sid, w.image);
    };
    if (empty) {
        // Hides the label; bits 1-7 and the stored text stay.
        im.I_Flags &= 0xFE;
        refresh();
        return true;
    }
    if (unicode) {
        if (wnd) wnd->SetLabelFont(LabelFont(m, im, true), 0);
        const std::u16string& u = line.units;
        // A style 17 image with bit 7 set takes the plain path below, where only ASCII is
        // accepted.
        if (ruv || (ZBmpLabels(m, mb.link, mb.id) && !(im.I_Flags & 0x80))) {
            im.I_Flags |= 1;
            im.I_Flags |= z ? 2 : slotBits;
            const size_t units = std::min<size_t>(u.size(), z ? 15 : 16);
            std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
            for (size_t k = 0; k < units; ++k)
                im.I_LabelText[2 * k] = BYTE(u[k] & 0xFF), im.I_LabelText[2 * k + 1] = BYTE(u[k] >> 8);
            BYTE ansi[40] = {};
            // If the conversion fails, each unit from 0x80 up becomes '?' in the ANSI copy; the
            // UTF-16 text in I_LabelText stays exact.
            if (!Utf16FieldToAnsi(im.I_LabelText, 2 * int(units), ansi, z ? 31 : 33)) {
                for (size_t k = 0; k < units && k < 32; ++k)
                    ansi[k] = u[k] < 0x80 ? BYTE(u[k]) : BYTE('?');
            }
            im.OSDString[0] = FieldText(ansi, z ? 30 : 32);
            // SendBmpLabel receives only indexes, so text and flags have to be stored before the
            // call.
            sendBmp();
            return true;
        }
        const size_t n = std::min<size_t>(u.size(), 15);
        for (size_t k = 0; k < n; ++k)
            if (u[k] >= 0x7F) return false;
        im.I_Flags |= 1;
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        for (size_t k = 0; k < n; ++k)
            im.I_LabelText[k] = u[k] < 0x20 ? BYTE('?') : BYTE(u[k]);
        im.OSDString[0] = FieldText(im.I_LabelText, 16);
        refresh();
        return true;
    }
    // ANSI.
    const std::string& b = line.bytes;
    im.I_Flags |= 1;
    if (wnd) wnd->SetLabelFont(LabelFont(m, im, false), 0);
    // The test ends at the first zero byte, the end of the text or the limit, whichever comes
    // first.
    const size_t checked = std::min<size_t>(std::min(b.find('\0'), b.size()), z ? 30 : 34);
    const bool plain = std::all_of(b.begin(), b.begin() + long(checked),
                                   [](char c) { return BYTE(c) >= 0x20 && BYTE(c) <= 0x7E; });
    const bool takesBmp = ruv || (ZBmpLabels(m, mb.link, mb.id) && G_ProductMode != 2);
    if (plain) {
        // Plain text ends bitmap use. Style 17 keeps bits 0, 6 and 7 outside product mode 2, so
        // 0xC3 becomes 0xC1; otherwise only bit 0 stays.
        im.I_Flags &= (z && G_ProductMode != 2) ? 0xC1 : 0x01;
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        std::memcpy(im.I_LabelText, b.data(), std::min<size_t>(b.size(), 31));
    } else if (takesBmp) {
        // Bit 7 without bit 6 is the kind for which D_Label::BMPLabelLimit returns 0 on style 17,
        // so the label is switched off and no bitmap is sent.
        if (z && (im.I_Flags & 0x80) && !(im.I_Flags & 0x40)) {
            im.I_Flags &= ~1;
        } else {
            BYTE units[80] = {};
            const std::string part = b.substr(0, z ? 30 : 34);
            // Converted into a separate buffer first, so a failure switches the label off but
            // leaves the stored text alone.
            if (!AnsiToUtf16Field(reinterpret_cast<const BYTE*>(part.data()), int(part.size()), units,
                                  sizeof units)) {
                im.I_Flags &= ~1;
            } else {
                im.I_Flags |= z ? 2 : slotBits;
                const size_t max = z ? 14 : 16;
                std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
                // The buffer started as zeros, so a short text is padded; at most 14 or 16 units
                // are copied.
                std::memcpy(im.I_LabelText, units, 2 * max);
                sendBmp();
            }
        }
    } else {
        // Without bitmap labels the bytes outside 0x20-0x7E become '?', so text and label string agree.
        std::string text = b.substr(0, 31);
        for (char& c : text)
            if (BYTE(c) < 0x20 || BYTE(c) > 0x7E) c = '?';
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        std::memcpy(im.I_LabelText, text.data(), text.size());
        im.OSDString[0] = text;
        refresh();
        return true;
    }
    im.OSDString[0] = b.substr(0, z ? 31 : 32);
    // Here ruv with bit 0 and a higher bit set means that the bitmap was just sent, and only that
    // case skips the refresh.
    if (!(ruv && (im.I_Flags & 1) && (im.I_Flags & 0xFE))) refresh();
    return true;
}
