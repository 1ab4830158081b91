// Composition of a module's version line by its type, sub-type and firmware date.
#include "controlwnd/bios_version_line.h"

#include <cstring>
#include <initializer_list>

namespace {

// Builds the one-line version text of a module. ComposeBIOSVersionLine takes the text at the start
// of the first reply and picks a composer by module type. Most composers fetch more blocks through
// BIOSVersionReads, cut them into texts with BIOSVersionSlot and put these into a labelled format
// with FillVersionFormat. No state is kept between calls. The order of the texts must match the
// order of the labels, since they are paired by position alone.
constexpr int kSize = BIOSVersionReads::kReplySize;

// The bytes start as zeros, so a slot that the reply does not reach reads as empty text. Check ok
// before using the slots.
struct Block {
    char bytes[kSize] = {};
    int ok = 0;
    std::string Slot(int offset) const {
        return BIOSVersionSlot(reinterpret_cast<const unsigned char*>(bytes), kSize, offset);
    }
};

// The reader receives the buffer without its size, so an implementation must write no more than
// kReplySize bytes, whatever length is asked for.
Block ReadBlock(BIOSVersionReads& reads, int bank, int chip, unsigned address, unsigned length) {
    Block b;
    b.ok = reads.Read(bank, chip, address, length, b.bytes);
    return b;
}

// The slots at 20, 40 and 60 come from the reply the caller already holds. Newer firmware needs
// one more read for the MB-A text; if it fails, the line falls back to the single MB label instead
// of being lost.
std::string Family15(const BIOSVersionModule& m, const std::string& cb, const unsigned char* r,
                     BIOSVersionReads& reads) {
    const std::string s20 = BIOSVersionSlot(r, kSize, 20), s40 = BIOSVersionSlot(r, kSize, 40),
                      s60 = BIOSVersionSlot(r, kSize, 60);
    if (m.date > 0x20060322) {
        const Block a = ReadBlock(reads, 65, 6, 4, 20);
        if (a.ok) {
            const std::string mba = a.Slot(0);
            if (m.ub)
                return FillVersionFormat("CB BIOS:%s--MB-D BIOS:%s--MB-A BIOS:%s--OSD BIOS:%s--UB BIOS:%s",
                                         {cb, s20, mba, s40, s60});
            return FillVersionFormat("CB BIOS:%s--MB-D BIOS:%s--MB-A BIOS:%s--OSD BIOS:%s",
                                     {cb, s20, mba, s40});
        }
    }
    if (m.ub)
        return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--OSD BIOS:%s--UB BIOS:%s", {cb, s20, s40, s60});
    return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--OSD BIOS:%s", {cb, s20, s40});
}

std::string Type17(const BIOSVersionModule& m, const std::string& cb, BIOSVersionReads& reads) {
    // Slots are 20 bytes apart, so 100 bytes cover offsets 0 to 80, 120 add the one at 100, and
    // 160 add those at 120 and 140.
    unsigned length = 100;
    if ((m.productMode == 1 || m.productMode == 2) && m.date >= 0x20110805) length = 120;
    if (m.productMode == 0 && m.date >= 0x20110922) length = 160;
    const Block v = ReadBlock(reads, 0, 0xFF, 0, length);
    if (!v.ok) return FillVersionFormat("CB BIOS:%s", {cb});
    // A lambda, so the extra read is made only for the sub-types that show HYD. The text starts at
    // offset 2 of 15 bytes, leaving at most 13 characters; a failed read leaves the label with no
    // text.
    const auto hyd = [&] {
        const Block h = ReadBlock(reads, 0, 0xFB, 0, 15);
        return h.ok ? BIOSVersionSlot(reinterpret_cast<const unsigned char*>(h.bytes), 15, 2) : std::string();
    };
    const int st = m.subType;
    const bool twoChips = m.date >= 0x20110805;
    if (st == 16 || st == 18 || st == 20) {
        const std::string h = hyd();
        if (twoChips)
            return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-1601-1:%s--UB-1601-2:%s--CPLD:%s--HYD:%s",
                                     {cb, v.Slot(40), v.Slot(80), v.Slot(100), v.Slot(20), h});
        return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-1601:%s--CPLD:%s--HYD:%s",
                                 {cb, v.Slot(40), v.Slot(80), v.Slot(20), h});
    }
    if (st == 64 || st == 65) {
        const std::string h = hyd();
        if (twoChips)
            return FillVersionFormat(
                "CB BIOS:%s--UB-FPGA:%s--UB-8028-1:%s--UB-8028-2:%s--OSD BIOS:%s--CPLD:%s--HYD:%s",
                {cb, v.Slot(40), v.Slot(80), v.Slot(100), v.Slot(60), v.Slot(20), h});
        return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-8028:%s--OSD BIOS:%s--CPLD:%s--HYD:%s",
                                 {cb, v.Slot(40), v.Slot(80), v.Slot(60), v.Slot(20), h});
    }
    if (st == 120 || st == 121 || st == 122)
        return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-8028:%s", {cb, v.Slot(40), v.Slot(80)});
    // Catches the remaining sub-types from 8 up. It must stay below the tests for 16, 64, 120 and
    // the others, which it would otherwise swallow.
    if (st >= 8) return FillVersionFormat("CB BIOS:%s--UB-FPGA:%s--UB-1601:%s", {cb, v.Slot(40), v.Slot(80)});
    // Only sub-types below 8 get this far.
    if (m.date >= 0x20070831 && m.mbStyle == 122) {
        if (m.productMode == 0 && m.date >= 0x20110922) {
            // These four sub-types list four UB-1601 texts, from offsets 80, 100, 120 and 140; the
            // others in this branch list the first two.
            if (st == 1 || st == 5 || st == 6 || st == 7)
                return FillVersionFormat(
                    "CB BIOS:%s--MB BIOS:%s--UB-FPGA:%s--UB-1601-1:%s--UB-1601-2:%s--UB-1601-3:%s--"
                    "UB-1601-4:%s--OSD BIOS:%s",
                    {cb, v.Slot(20), v.Slot(40), v.Slot(80), v.Slot(100), v.Slot(120), v.Slot(140),
                     v.Slot(60)});
            return FillVersionFormat(
                "CB BIOS:%s--MB BIOS:%s--UB-FPGA:%s--UB-1601-1:%s--UB-1601-2:%s--OSD BIOS:%s",
                {cb, v.Slot(20), v.Slot(40), v.Slot(80), v.Slot(100), v.Slot(60)});
        }
        return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB-FPGA:%s--UB-1601:%s--OSD BIOS:%s",
                                 {cb, v.Slot(20), v.Slot(40), v.Slot(80), v.Slot(60)});
    }
    return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB-FPGA:%s--UB-1601:%s",
                             {cb, v.Slot(20), v.Slot(40), v.Slot(80)});
}

std::string Type18(const BIOSVersionModule& m, const std::string& cb, BIOSVersionReads& reads) {
    if (m.subType & 0x40) {
        Block v;
        if (m.date > 0x20090731) {
            // Up to three tries. A reply counts only if the MB slot at offset 20 begins with 'V';
            // otherwise ok is cleared, so three bad replies end in the line with CB BIOS alone.
            for (int i = 0; i < 3; ++i) {
                v = ReadBlock(reads, 0, 0xFF, 0, 80);
                if (v.ok && v.bytes[20] == 'V') break;
                v.ok = 0;
            }
            // The top bit is ignored but the rest must be exactly 0x40: 0xC0 passes, while 0x41
            // goes on to the shorter lines below.
            if (v.ok && (m.subType & 0x7F) == 0x40)
                return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB BIOS:%s--CPLD:%s",
                                         {cb, v.Slot(20), v.Slot(40), v.Slot(60)});
        } else {
            v = ReadBlock(reads, 0, 0xFF, 0, 60);
        }
        if (!v.ok) return FillVersionFormat("CB BIOS:%s", {cb});
        if (m.ub)
            return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--UB BIOS:%s", {cb, v.Slot(20), v.Slot(40)});
        return FillVersionFormat("CB BIOS:%s--MB BIOS:%s", {cb, v.Slot(20)});
    }
    // Without bit 0x40 the first reply's text is labelled MB BIOS, and no further read is needed
    // unless there is a UB.
    if (!m.ub) return FillVersionFormat("MB BIOS:%s", {cb});
    const Block v = ReadBlock(reads, 0, 0xFF, 0, 40);
    // A failed read gives an empty line here, not a shortened one.
    return v.ok ? FillVersionFormat("MB BIOS:%s--UB BIOS:%s", {cb, v.Slot(20)}) : std::string();
}

std::string Type19(const BIOSVersionModule& m, const std::string& cb, BIOSVersionReads& reads) {
    // Older firmware is read in two independent steps, so a failure of either drops just its own
    // part of the line.
    if (m.date < 0x20070921) {
        const Block mb = ReadBlock(reads, 1, 6, 4, 20);
        std::string line = mb.ok ? FillVersionFormat("CB BIOS:%s--MB BIOS:%s", {cb, mb.Slot(0)})
                                 : FillVersionFormat("CB BIOS:%s", {cb});
        const Block osd = ReadBlock(reads, 15, 6, 4, 20);
        if (osd.ok) line += FillVersionFormat("--OSD BIOS:%s", {osd.Slot(0)});
        return line;
    }
    const Block v = ReadBlock(reads, 0, 0xFF, 0, 100);
    if (!v.ok) return std::string();
    // The slots in this block start at 17 and then run 20 apart: 17, 37, 57.
    if (m.date >= 0x20080519)
        return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--OSD BIOS:%s--MeterBK BIOS:%s",
                                 {cb, v.Slot(17), v.Slot(37), v.Slot(57)});
    return FillVersionFormat("CB BIOS:%s--MB BIOS:%s--OSD BIOS:%s", {cb, v.Slot(17), v.Slot(37)});
}

std::string Type20(const BIOSVersionModule& m, const std::string& cb, BIOSVersionReads& reads) {
    std::string line = "Subid1 BIOS:" + cb;
    // Sub-ID 0 is the text already in hand, so the loop starts at 1. Labels count from 1: index 1
    // prints as Subid2. A reply that stays zeroed leaves its label with no text.
    for (int i = 1; i < m.subIds; ++i) {
        unsigned char reply[kSize] = {};
        reads.Version(i, reply);
        line += " -- Subid" + std::to_string(i + 1) + " BIOS:" + BIOSVersionSlot(reply, kSize, 0);
    }
    if (m.date > 0x20080420) {
        // On a serial link the MCU rate must be on around the query to sub-ID 255. It is switched
        // back below whether or not the reply is accepted.
        if (m.serial) reads.MCURate(true);
        unsigned char reply[kSize] = {};
        // The MCU text is put in front only if bytes 6 and 7 read 'g2'; any other reply leaves the
        // line as it was.
        if (reads.Version(255, reply) && reply[6] == 'g' && reply[7] == '2') {
            const std::string mcu(reinterpret_cast<const char*>(reply),
                                  strnlen(reinterpret_cast<const char*>(reply), kSize - 1));
            line = "MCU BIOS: " + mcu + " -- " + line;
        }
        if (m.serial) reads.MCURate(false);
    }
    return line;
}

} // namespace

// Replaces each %s in turn by plain copying, so a percent sign inside a device's text is not taken
// as a format. With too few texts the marker stays: "A:%s--B:%s" with one text "1" gives
// "A:1--B:%s". Surplus texts are dropped.
std::string FillVersionFormat(const char* format, std::initializer_list<std::string> texts) {
    std::string out;
    auto next = texts.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != texts.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Returns at most 19 characters from the offset and stops at the first zero byte or the buffer's
// end. Size 15 with offset 2 leaves room for 13; an offset outside the buffer gives empty text.
std::string BIOSVersionSlot(const unsigned char* buffer, int size, int offset) {
    if (offset < 0 || offset >= size) return std::string();
    const int room = size - offset < 19 ? size - offset : 19;
    const char* p = reinterpret_cast<const char*>(buffer + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(room)));
}

std::string ComposeBIOSVersionLine(const BIOSVersionModule& m, const unsigned char* cbReply,
                                   BIOSVersionReads& reads) {
    const auto* c = reinterpret_cast<const char*>(cbReply);
    const std::string cb(c, strnlen(c, kSize - 1));
    // The mask applies to families 13, 14 and 15, so 143 counts as 15. Types 17 to 20 are compared
    // unmasked.
    const int family = m.style & 0x7F;
    const bool composed = family == 13 || family == 14 || family == 15 || (m.style >= 17 && m.style <= 20);
    // An empty first text, or a type with no composer, is returned as it stands without further
    // reads.
    if (cb.empty() || !composed) return cb;
    if (family == 15) return Family15(m, cb, cbReply, reads);
    if (m.style == 17) return Type17(m, cb, reads);
    if (m.style == 18) return Type18(m, cb, reads);
    if (m.style == 19) return Type19(m, cb, reads);
    if (m.style == 20) return Type20(m, cb, reads);
    // Families 13 and 14 end here; their MB text is the second slot of the first reply.
    return FillVersionFormat("CB BIOS:%s--MB BIOS:%s", {cb, BIOSVersionSlot(cbReply, kSize, 20)});
}
