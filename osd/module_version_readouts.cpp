/*
 * Builds the text of a module report by querying a module over its link and formatting the
 * answers: identity, board versions, signal format, window timings and the HYD list. The public
 * functions check link and id, take the module's type from G_Module and pass the work to the
 * helper for that type. Helpers read into cleared buffers and cut text out at fixed offsets, with
 * the firmware date choosing which reads and labels apply. Type17Versions also writes the sub-type
 * back to G_Module, where the timing and HYD functions test it, so their output can depend on
 * whether it ran before them.
 */
#include "osd/module_version_readouts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "controlwnd/bios_version_line.h"
#include "controlwnd/mcu_rate_guard.h"
#include "controlwnd/signal_type_text.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/hardware_version_text.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/clock.h"

namespace {

// Size of the identity buffer and also the highest length word ChecksumHolds accepts for it.
constexpr int kExDataSize = 322;
constexpr int kFileBufferSize = kReplyBufSize + 64; // a file read may fill the link's whole reply buffer
constexpr int kListSize = 512;                      // count byte and the 21-byte records
// A 32-byte name and seven 16-bit words: 32 + 14 = 46, the last word starting at byte 44.
constexpr int kTimingRecord = 46;

// The text at `offset` of a buffer of `size` bytes, up to its NUL and at most `width` bytes.
std::string Text(const char* buffer, int size, int offset, int width) {
    // Rejecting the offset first keeps `room` positive, so strnlen never gets a negative length
    // turned into a huge unsigned one.
    if (offset < 0 || offset >= size) return {};
    const int room = std::min(width, size - offset);
    return std::string(buffer + offset, strnlen(buffer + offset, static_cast<size_t>(room)));
}

// The 19-character field from byte `offset`.
std::string Field(const char* buffer, int size, int offset) {
    return BIOSVersionSlot(reinterpret_cast<const unsigned char*>(buffer), size, offset);
}

// No bounds check here: the index is taken as it comes, so the public functions must have checked
// the link first.
CZOL_Net& Net(int link) {
    return G_ZOLNet[link];
}

// The date starts at 0, so a query that leaves it untouched ranks below every threshold and takes
// the oldest firmware's path. The thresholds hold year, month and day in their hex digits, which
// makes plain integer comparison follow the calendar.
uint32_t Date(int link, int id) {
    unsigned long date = 0;
    Net(link).GetBIOSver(id, &date);
    return static_cast<uint32_t>(date);
}

// Decides two things below: Type20Versions sets up its rate guard when this is false, and
// WriteHYDVersions runs only when it is true.
bool NetworkConnection() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// A parameter-block read of `length` bytes into a cleared buffer of `size` bytes.
struct Block {
    std::vector<char> bytes;
    bool ok = false;
    // The bound is the allocated size, not the length requested, so a field past a short read
    // comes from cleared bytes instead of from outside the buffer.
    std::string FieldAt(int offset) const {
        return Field(bytes.data(), static_cast<int>(bytes.size()), offset);
    }
};

Block Read(int link, int id, int bank, int chip, unsigned address, unsigned length, size_t size = 0) {
    Block b;
    // At least one zero byte follows the requested range: length 20 with size 20 allocates 21
    // bytes, while length 15 with size 512 allocates 512. A larger `size` lets a caller use the
    // same offsets for short and long reads.
    b.bytes.assign(std::max<size_t>(size, length + 1), 0);
    // Only a return of 1 counts as success. The bytes are not cleared again on failure, so callers
    // test `ok` before using them.
    b.ok = Net(link).RUV_8000_Parameter(id, bank, 1, static_cast<char>(chip), address, length, b.bytes.data(),
                                        0) == 1;
    return b;
}

// The version text T of sub-ID `sid` (read of the module's own board for 255); empty without an answer.
struct VersionText {
    unsigned char bytes[BIOSVersionReads::kReplySize] = {};
    bool ok = false;
    std::string Head() const {
        const auto* c = reinterpret_cast<const char*>(bytes);
        // The search stops one byte before the end of the array, so a reply without a NUL still
        // gives a bounded string.
        return std::string(c, strnlen(c, sizeof bytes - 1));
    }
    // Fields lie 20 bytes apart: k = 1 starts at byte 20 and k = 3 at byte 60. Field 0 is normally
    // taken through Head instead.
    std::string FieldAt(int k) const { return BIOSVersionSlot(bytes, sizeof bytes, 20 * k); }
};

VersionText ReadVersion(int link, int id, int sid) {
    VersionText t;
    t.ok = Net(link).PLOX_Get_BIOSVersion(id, sid, t.bytes) != 0;
    // Wipes whatever a failed read left behind, so that Head returns an empty string, which
    // FormatBoardVersions takes as no answer.
    if (!t.ok) std::memset(t.bytes, 0, sizeof t.bytes);
    return t;
}

// The identity block's text fields and its hardware version text.
struct Identity {
    std::string name, serial, alias, asset, description, hardware;
};

Identity IdentityOf(const char* block, int size) {
    // The values follow the member order of Identity, not the order in the block, where the serial
    // (byte 10) comes before the name (byte 42). Reordering the struct would silently swap fields.
    // The hardware text has no width of its own and runs from byte 188 to its NUL or the end of
    // the buffer.
    return {Text(block, size, 42, 32),  Text(block, size, 10, 32),  Text(block, size, 74, 32),
            Text(block, size, 106, 32), Text(block, size, 138, 32), Text(block, size, 188, size)};
}

// The checksum (low byte first) at `at` over bytes `from` .. length - 1; the length word must lie
// between `from` and `limit`.
bool ChecksumHolds(const char* block, int limit, int at, int from) {
    // Unsigned bytes prevent sign extension: 0x42 followed by 0x01 must give 0x142 = 322, and a
    // plain char of 0x80 or more would spoil such a sum.
    const auto* b = reinterpret_cast<const BYTE*>(block);
    const int length = b[0] | (b[1] << 8);
    // This check must come before the CRC, since the length comes from the module and decides how
    // many bytes are read. With `from` = 10 and a length of 322, the CRC covers 312 bytes.
    if (length < from || length > limit) return false;
    const int stored = b[at] | (b[at + 1] << 8);
    return ctrl_zol::CRC16(b + from, length - from) == stored;
}

void WriteIdentityLine(const Identity& i, std::string* out) {
    *out += FillVersionFormat(
        "\r\n**Module Information**\tModule Name[%s]  SerialNum[%s]  Alias[%s]  AssetID[%s]  "
        "Description[%s]\r\n",
        {i.name, i.serial, i.alias, i.asset, i.description});
}

// Returns true once the identity line is written, even when the hardware text is empty.
// Type18Information differs: it returns true only if the hardware text was found too.
bool Family15Information(int link, int id, ReportWalk walk, std::string* out) {
    // The threshold date itself still counts as too old, and so does a date of 0 from an
    // unanswered query.
    if (Date(link, id) <= 0x20051130) {
        *out += "\r\n**Read Data Error**\t\tModule Information not found!! Firmware too old or not support!!";
        return false;
    }
    char block[kExDataSize] = {};
    if (!Net(link).RUV_8000_GetExDATA(id, block, kExDataSize)) {
        *out += "\r\n**Read Data Error**\t\tModule Information not found!!";
        return false;
    }
    // The checksum sits at bytes 8 and 9 and covers the data from byte 10. The two walks differ
    // only in the capital letter of the error text.
    if (!ChecksumHolds(block, kExDataSize, 8, 10)) {
        *out += walk == ReportWalk::Link ? "\r\n**Read Data Error**\t\tModule Information CRC16 error!!"
                                         : "\r\n**Read Data Error**\t\tModule Information CRC16 Error!!";
        return false;
    }
    const Identity i = IdentityOf(block, kExDataSize);
    WriteIdentityLine(i, out);
    if (i.hardware.empty()) {
        // The link walk leaves the missing hardware text unmentioned; the result is true in both
        // walks.
        if (walk == ReportWalk::Group) *out += "**Hardware Version**\t Not found";
    } else {
        const HardwareVersionParts p = SplitHardwareVersionText(i.hardware);
        *out += FillVersionFormat("**Hardware Version**\tCB[%s]  MB[%s]  UB[%s]", {p.cb, p.mb, p.ub});
    }
    return true;
}

bool Type18Information(int link, int id, std::string* out) {
    const tmodule& m = G_Module[link][id];
    std::vector<char> file(kFileBufferSize, 0);
    char name[] = "KV-Ostrell-EXDATA";
    int length = 0;
    bool found = false;
    // Needs both a return of 1 and a positive length, because the length goes on to bound the
    // checksum and the text fields.
    if (Net(link).PLOX_ReadWriteFile(id, 1, name, file.data(), &length, 0) != 1 || length <= 0) {
        *out += "\r\n**Read Data Error**\t\tModule Information not found!!";
    } else if (!ChecksumHolds(file.data(), std::min(length, kFileBufferSize), 2, 4)) {
        *out += "\r\n**Read Data Error**\t\tModule Information CRC16 Error!!";
    } else {
        // The reported length is capped at the buffer size here, as it was for the checksum, so a
        // larger value cannot lead the text reads outside the vector. The field offsets are those
        // of family 15, although the checksum here is at byte 2 and its data starts at byte 4.
        const Identity i = IdentityOf(file.data(), std::min(length, kFileBufferSize));
        WriteIdentityLine(i, out);
        if (i.hardware.empty()) {
            *out += "**Hardware Version**\t Not found";
        } else {
            const HardwareVersionParts p = SplitHardwareVersionText(i.hardware);
            // Bit 0x40 of the sub-type decides whether a CB part is printed. With the bit set, UB
            // appears only if the slot board option is on; with it clear, MB and UB are printed.
            if (!(m.B_SubType & 0x40))
                *out += FillVersionFormat("**Hardware Version**\tMB[%s]  UB[%s]", {p.mb, p.ub});
            else if (m.BoardOptions(0)[kSlotBoard])
                *out += FillVersionFormat("**Hardware Version**\tCB[%s]  MB[%s]  UB[%s]", {p.cb, p.mb, p.ub});
            else
                *out += FillVersionFormat("**Hardware Version**\tCB[%s]  MB[%s]", {p.cb, p.mb});
            found = true;
        }
    }
    // Reached on success and on failure alike, so each call for this type takes at least 300 ms.
    Sleep(300);
    return found;
}

bool HasUB(const tmodule& m) {
    return m.BoardOptions(0)[kSlotBoard] == 1;
}

std::string Family15Versions(int link, int id, const VersionText& t, const tmodule& m, ReportWalk walk) {
    // The first text is the CB version, followed by MB, OSD and UB in fields 1 to 3. UB is printed
    // only when the board option says it is fitted.
    const std::string T = t.Head(), F1 = t.FieldAt(1), F2 = t.FieldAt(2), F3 = t.FieldAt(3);
    const bool ub = HasUB(m);
    if (Date(link, id) > 0x20060322) {
        // Newer firmware is asked separately for the MB-A version. If that read fails, the code
        // falls through to the formats with a single MB entry instead of giving up the line.
        const Block a = Read(link, id, 65, 6, 4, 20, 21);
        if (a.ok) {
            const std::string mba = Text(a.bytes.data(), 20, 0, 20);
            if (ub)
                return FillVersionFormat("CB[%s]  MB-D[%s]  MB-A[%s]  OSD[%s]  UB[%s]", {T, F1, mba, F2, F3});
            return FillVersionFormat("CB[%s]  MB-D[%s]  MB-A[%s]OSD[%s]", {T, F1, mba, F2});
        }
        if (ub) return FillVersionFormat("CB[%s]  MB[%s]  OSD[%s]  UB[%s]", {T, F1, F2, F3});
        // The group walk has a space before OSD and the link walk has none; the two texts are kept
        // apart for that reason.
        return FillVersionFormat(
            walk == ReportWalk::Group ? "CB[%s]  MB[%s] OSD[%s]" : "CB[%s]  MB[%s]OSD[%s]", {T, F1, F2});
    }
    if (ub) return FillVersionFormat("CB[%s]  MB[%s]  OSD[%s]  UB[%s]", {T, F1, F2, F3});
    return FillVersionFormat("CB[%s]  MB[%s]  OSD[%s]", {T, F1, F2});
}

// The first HYD controller's version text (bytes 2 to 21 of the list), empty without an answer.
std::string FirstHYDText(int link, int id) {
    const Block h = Read(link, id, 0, 0xFB, 0, 15, kListSize);
    return h.ok ? Text(h.bytes.data(), kListSize, 2, 20) : std::string();
}

std::string Type17Versions(int link, int id, const VersionText& t, tmodule& m) {
    unsigned char state = 0;
    // Refreshes the sub-type in the shared table before `s` is taken from it. Bit 7 is masked off,
    // so a state of 0xC0 becomes 64. If the query fails, the earlier sub-type stays in use.
    if (Net(link).RUV_GetAudioBoardState(id, &state, 0)) m.B_SubType = state & 0x7F;
    const int s = m.B_SubType;
    const uint32_t date = Date(link, id);
    // The length decides how many 20-byte slots are filled: 100 bytes reach V4 at offset 80, 120
    // add V5, and 160 add V6 and V7. The buffer is sized for 160 in each case, so the later
    // offsets stay inside it.
    unsigned n = 100;
    if ((G_ProductMode == 1 || G_ProductMode == 2) && date >= 0x20110805) n = 120;
    if (G_ProductMode == 0 && date >= 0x20110922) n = 160;
    const Block v = Read(link, id, 0, 0xFF, 0, n, 160);
    // Without this block the whole line is dropped, including the CB version already read.
    if (!v.ok) return {};
    const std::string T = t.Head(), V1 = v.FieldAt(20), V2 = v.FieldAt(40), V3 = v.FieldAt(60),
                      V4 = v.FieldAt(80), V5 = v.FieldAt(100), V6 = v.FieldAt(120), V7 = v.FieldAt(140);
    if (s < 8) {
        if (date >= 0x20070831 && m.MBStyle == 122) {
            if (G_ProductMode == 0 && date >= 0x20110922) {
                // These sub-types list four UB-1601 versions, the others in this branch two. V3,
                // the OSD text, is printed last although its slot lies between V2 and V4.
                if (s == 1 || s == 5 || s == 6 || s == 7)
                    return FillVersionFormat(
                        "CB[%s]  MB[%s] UB-FPGA[%s] UB-1601-1[%s] UB-1601-2[%s] UB-1601-3[%s] "
                        "UB-1601-4[%s] OSD[%s]",
                        {T, V1, V2, V4, V5, V6, V7, V3});
                return FillVersionFormat("CB[%s]  MB[%s] UB-FPGA[%s] UB-1601-1[%s] UB-1601-2[%s] OSD[%s]",
                                         {T, V1, V2, V4, V5, V3});
            }
            return FillVersionFormat("CB[%s]  MB[%s] UB-FPGA[%s] UB-1601[%s] OSD[%s]", {T, V1, V2, V4, V3});
        }
        return FillVersionFormat("CB[%s]  MB[%s] UB-FPGA[%s] UB-1601[%s]", {T, V1, V2, V4});
    }
    const bool later = date >= 0x20110805;
    // These sub-types have no MB entry: slot V1 is printed as CPLD, and the HYD text comes from a
    // second read.
    if (s == 16 || s == 18 || s == 20) {
        const std::string Y = FirstHYDText(link, id);
        if (later)
            return FillVersionFormat("CB[%s]  UB-FPGA[%s] UB-1601-1[%s] UB-1601-2[%s] CPLD[%s] HYD[%s]",
                                     {T, V2, V4, V5, V1, Y});
        return FillVersionFormat("CB[%s]  UB-FPGA[%s] UB-1601[%s] CPLD[%s] HYD[%s]", {T, V2, V4, V1, Y});
    }
    // The same slots as in the previous case, but the UB chips are labelled 8028 and V3 is shown
    // as the OSD BIOS.
    if (s == 64 || s == 65) {
        const std::string Y = FirstHYDText(link, id);
        if (later)
            return FillVersionFormat(
                "CB[%s]  UB-FPGA[%s] UB-8028-1[%s] UB-8028-2[%s] OSD BIOS:[%s] CPLD[%s] HYD[%s]",
                {T, V2, V4, V5, V3, V1, Y});
        return FillVersionFormat("CB[%s]  UB-FPGA[%s] UB-8028[%s] OSD BIOS:[%s] CPLD[%s] HYD[%s]",
                                 {T, V2, V4, V3, V1, Y});
    }
    if (s == 120 || s == 121 || s == 122)
        return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-8028:%s", {T, V2, V4});
    // Sub-types from 8 up that match none of the cases above, such as 17, end here.
    return FillVersionFormat("CB[%s]  UB-FPGA[%s] UB-1601[%s]", {T, V2, V4});
}

std::string Type18Versions(int link, int id, const VersionText& t, const tmodule& m) {
    const std::string T = t.Head();
    const bool ub = m.BoardOptions(0)[kSlotBoard] != 0;
    // With bit 0x40 set the first text is labelled CB; without it the same text is labelled MB.
    if (m.B_SubType & 0x40) {
        const bool eighty = Date(link, id) > 0x20090731;
        const Block v = Read(link, id, 0, 0xFF, 0, eighty ? 80 : 60, 80);
        // A failed read still leaves the CB version to report, unlike the last case of this
        // function, which returns an empty string.
        if (!v.ok) return FillVersionFormat("CB BIOS:%s", {T});
        const std::string W1 = v.FieldAt(20), W2 = v.FieldAt(40), W3 = v.FieldAt(60);
        // Matches when 0x40 is the only bit set below bit 7, and then prints UB and CPLD without
        // asking the board option. A sub-type of 0x41 goes on to the test of `ub`.
        if (eighty && (m.B_SubType & 0x7F) == 0x40)
            return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB BIOS:%s--CPLD:%s", {T, W1, W2, W3});
        if (ub) return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB BIOS:%s", {T, W1, W2});
        return FillVersionFormat("CB BIOS:%s--MB BIOS:%s", {T, W1});
    }
    if (!ub) return FillVersionFormat("MB BIOS:%s", {T});
    const Block v = Read(link, id, 0, 0xFF, 0, 40, 40);
    return v.ok ? FillVersionFormat("MB BIOS:%s--UB BIOS:%s", {T, v.FieldAt(20)}) : std::string();
}

std::string Type19Versions(int link, int id, const VersionText& t) {
    const uint32_t date = Date(link, id);
    std::string text = FillVersionFormat("CB[%s]  ", {t.Head()});
    if (date >= 0x20070921) {
        const Block v = Read(link, id, 0, 0xFF, 0, 100, 100);
        if (!v.ok) return text;
        // The sizes 40, 60 and 80 end each text at its own 20-byte slot, and the start skips the
        // slot's first byte: MB is bytes 21 to 39, OSD 41 to 59.
        const std::string M = Text(v.bytes.data(), 40, 21, 19), O = Text(v.bytes.data(), 60, 41, 19),
                          K = Text(v.bytes.data(), 80, 61, 19);
        if (date >= 0x20080519)
            return text + FillVersionFormat("-- MB BIOS:%s -- OSD BIOS:%s -- MeterBK BIOS:%s", {M, O, K});
        return text + FillVersionFormat("-- MB BIOS:%s -- OSD BIOS:%s", {M, O});
    }
    // Older firmware is asked for each board in a read of its own, so one can fail and the other
    // still be listed.
    const Block mb = Read(link, id, 1, 6, 4, 20, 20);
    if (mb.ok) text += FillVersionFormat("MB[%s]\t", {Text(mb.bytes.data(), 20, 0, 20)});
    const Block osd = Read(link, id, 15, 6, 4, 20, 20);
    if (osd.ok) text += FillVersionFormat("OSD[%s]", {Text(osd.bytes.data(), 20, 0, 20)});
    return text;
}

std::string Type20Versions(int link, int id, int sid, const VersionText& t) {
    std::string text = "Subid" + std::to_string(sid + 1) + " BIOS:" + t.Head();
    if (Date(link, id) <= 0x20080420) return text;
    // The optional keeps the guard alive until the function returns, so it covers the MCU read
    // below. Declaring it inside the `if` would end it before that read.
    std::optional<MCURateGuard> rate;
    if (!NetworkConnection()) rate.emplace(link);
    const VersionText mcu = ReadVersion(link, id, 255);
    // The MCU version goes in front of the text already built; without an answer that text is
    // returned unchanged.
    if (mcu.ok) text = FillVersionFormat("MCU BIOS: %s -- ", {mcu.Head()}) + text;
    return text;
}

} // namespace

bool ReadModuleInformation(int link, int id, ReportWalk walk, std::string* out) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || !out) return false;
    const int type = G_Module[link][id].I_Style;
    // The mask ignores bit 7, so types 15 and 143 both match. Type 18 below is compared unmasked
    // and is served in the group walk only. For other types the result is false and nothing is
    // appended.
    if ((type & 0x7F) == 15) return Family15Information(link, id, walk, out);
    if (type == 18 && walk == ReportWalk::Group) return Type18Information(link, id, out);
    return false;
}

std::string FormatBoardVersions(int link, int id, int sid, ReportWalk walk) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return {};
    tmodule& m = G_Module[link][id];
    const VersionText t = ReadVersion(link, id, 0);
    const std::string T = t.Head();
    const int type = m.I_Style, family = type & 0x7F;
    // An unanswered first read ends here, which spares the further queries of the type helpers.
    if (T.empty()) return T;
    // The link walk prints short forms: types 17, 19 and 20 get just the first text, without the
    // extra reads of the group walk.
    if (walk == ReportWalk::Link) {
        if (family == 15) return Family15Versions(link, id, t, m, walk);
        if (family == 18) return FillVersionFormat("MB[%s]", {T});
        if (family == 13 || family == 14) return FillVersionFormat("CB[%s]  MB[%s]", {T, t.FieldAt(1)});
        return T;
    }
    if (family == 13 || family == 14) return FillVersionFormat("CB[%s]  MB[%s]", {T, t.FieldAt(1)});
    if (family == 15) return Family15Versions(link, id, t, m, walk);
    // From here the full type is compared, so a type with bit 7 set falls through to the plain
    // text.
    if (type == 17) return Type17Versions(link, id, t, m);
    if (type == 18) return Type18Versions(link, id, t, m);
    if (type == 19) return Type19Versions(link, id, t);
    if (type == 20) return Type20Versions(link, id, sid, t);
    return T;
}

void FormatSignalFormat(int link, int id, int sid, std::string* out) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || !out) return;
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style, family = type & 0x7F;
    // Unsupported types, like a failed query below, still get the bare heading, so the report
    // keeps its line.
    if (!(family == 13 || family == 15 || family == 18 || type == 20)) {
        *out += "**Signal Format**\r\n";
        return;
    }
    unsigned char codes[64] = {};
    if (!Net(link).RUV_Check_SignalType(id, codes, static_cast<unsigned char>(sid))) {
        *out += "**Signal Format**\r\n";
        return;
    }
    std::string names[4] = {"Null", "Null", "Null", "Null"};
    // A sub-ID outside the outputs uses the count of output 0. The clamp to 4 protects `names`;
    // with two images, Process3 and Process4 stay "Null".
    const int images = std::clamp<int>(m.B_ImageCount[sid >= 0 && sid < kOutputs ? sid : 0], 0, 4);
    for (int k = 0; k < images; ++k)
        names[k] = SignalTypeName(codes[k]);
    if (type == 20)
        *out += FillVersionFormat("**Signal Format**\t\t[%s]\r\n", {names[0]});
    else
        *out += FillVersionFormat(
            "**Signal Format**\t\tProcess1:[%s] Process2:[%s] Process3:[%s] Process4:[%s]\r\n",
            {names[0], names[1], names[2], names[3]});
}

namespace {

int Word(const char* r, int at) {
    // Low byte first: 0x58, 0x02 gives 0x0258 = 600. The casts stop bytes of 0x80 and above from
    // turning negative.
    return static_cast<unsigned char>(r[at]) | (static_cast<unsigned char>(r[at + 1]) << 8);
}

// One window's timing lines; `heading` is the text before " : ".
std::string TimingLines(const std::string& heading, const char* r) {
    char numbers[400];
    // The frequencies are stored in tenths, so a word of 600 prints as 60.0. H.total is at byte 38
    // and V.total at 36, hence the crossed order of the arguments. The name is appended outside
    // this buffer and takes none of its 400 bytes.
    std::snprintf(
        numbers, sizeof numbers,
        "\r\nDetailed description:\r\nH.frequency \t%.1f\tKHz\r\nV.frequency \t%.1f\tHz\r\nH.total "
        "\t%d\tPixel\r\nV.total \t%d\tLine\r\nH.start \t%d\tLine\r\nV.start \t%d\tLine\r\nTiming Flag "
        "\t0x%x",
        Word(r, 32) * 0.1, Word(r, 34) * 0.1, Word(r, 38), Word(r, 36), Word(r, 40), Word(r, 42),
        static_cast<unsigned>(Word(r, 44)));
    return "\r\n" + heading + " : " + Text(r, kTimingRecord, 0, 32) + numbers + "\r\n";
}

std::string WindowHeading(int k) {
    return "Window " + std::to_string(k + 1);
}

} // namespace

void WriteTimingDetails(int link, int id, std::string* out) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || !out) return;
    const tmodule& m = G_Module[link][id];
    // At most 8, the number of records the single read below makes room for.
    const int windows = std::clamp<int>(m.B_ImageCount[0], 0, 8);
    if (Date(link, id) >= 0x20100505) {
        // One read brings all eight records, 8 * 46 = 368 bytes, and window k starts at k * 46. If
        // it fails nothing is written; the window-by-window reads are not tried.
        const Block all = Read(link, id, 255, 0x80, 0, 8 * kTimingRecord, 8 * kTimingRecord);
        if (!all.ok) return;
        const bool labelled = m.B_SubType == 64 || m.B_SubType == 65;
        for (int k = 0; k < windows; ++k) {
            const std::string heading =
                labelled ? Text(reinterpret_cast<const char*>(m.B_Image[0][k].I_LabelText),
                                sizeof m.B_Image[0][k].I_LabelText, 0, sizeof m.B_Image[0][k].I_LabelText)
                         : WindowHeading(k);
            *out += TimingLines(heading, all.bytes.data() + k * kTimingRecord);
        }
        return;
    }
    // Older firmware gives one record per read, with the window as the bank. A window without an
    // answer is left out and the others keep their numbers.
    for (int k = 0; k < windows; ++k) {
        const Block one = Read(link, id, k, 0x80, 0, kTimingRecord, kTimingRecord);
        if (one.ok) *out += TimingLines(WindowHeading(k), one.bytes.data());
    }
}

void WriteHYDVersions(int link, std::string* out) {
    if (link < 1 || link >= kLinkSlots || !out) return;
    const int id = G_MasterID[link];
    if (id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    // The heading and list appear only when each of these conditions holds for the link's master
    // module; otherwise `out` stays unchanged.
    if (m.I_Style != 17 || m.AudioStateBit7 != 1 || m.B_SubType >= 8 || !NetworkConnection()) return;
    const Block list = Read(link, id, 0, 0xFB, 0, 15, kListSize);
    if (!list.ok) return;
    // The count byte, bounded by the records the list can hold.
    const int count = std::min<int>(static_cast<signed char>(list.bytes[0]), (kListSize - 1) / 21);
    *out += "---------------------HYD---------------------\r\n";
    // The limit is (512 - 1) / 21 = 24 records, the last ending at byte 504. A count byte of 0x80
    // or more is negative as a signed char, so the loop does not run and just the heading remains.
    for (int i = 0; i < count; ++i) {
        const char* entry = list.bytes.data() + 1 + 21 * i;
        char line[96];
        // The stored ID counts from 0 and is shown from 1. The text follows the ID byte and may
        // fill the remaining 20 bytes of the record without a NUL.
        std::snprintf(line, sizeof line, "HYD ID:%d BIOS Version : %s \r\n",
                      static_cast<signed char>(entry[0]) + 1, Text(entry, 21, 1, 20).c_str());
        *out += line;
    }
}
