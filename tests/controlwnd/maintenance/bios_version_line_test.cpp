// The version line of a module by type, sub-type, firmware date, UB flag and product mode, over reads
// answered from a table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "controlwnd/bios_version_line.h"

namespace controlwnd_test::bios_version_line_tests {
namespace {

// A board text slot of 20 bytes: the text and zeros.
std::string Slot(const std::string& text) {
    std::string s = text;
    // The resize pads with zeros, and it would cut a text of 20 or more characters, which would
    // leave the slot without a terminator. Texts used here therefore stay at 19 characters or
    // fewer.
    s.resize(20, '\0');
    return s;
}

// Stands in for the board: the code under test calls it through the base class, each answer comes
// from the two maps, and each call adds one line to the log. A test scripts the maps first,
// composes the line, then compares the line with its expectation and, where the order or number of
// calls matters, the log.
class TableReads : public BIOSVersionReads {
  public:
    int Version(int subID, unsigned char* reply) override {
        // Logged before the lookup, so a request that fails is recorded as well; the tests that
        // count tries depend on this.
        log.push_back("version " + std::to_string(subID));
        const auto it = versions.find(subID);
        if (it == versions.end()) return 0;
        // A reply shorter than the buffer leaves the remaining bytes as the caller had them, and a
        // longer one is cut to kReplySize so that it cannot run past the buffer.
        std::memcpy(reply, it->second.data(), std::min<size_t>(it->second.size(), kReplySize));
        return 1;
    }
    int Read(int bank, int chip, unsigned address, unsigned length, char* buffer) override {
        log.push_back("read " + std::to_string(bank) + " " + std::to_string(chip) + " " +
                      std::to_string(address) + " " + std::to_string(length));
        // The address is not part of the key, so a read with a wrong address would still be
        // answered. It shows only in the log line, which some tests compare in full.
        const auto key = std::make_tuple(bank, chip, length);
        auto it = blocks.find(key);
        // A key that was never set, or one with no blocks, is a failed read. A request with the
        // wrong length also ends here, because the length is part of the key.
        if (it == blocks.end() || it->second.empty()) return 0;
        // Taken as a copy because the erase below destroys the front element before its bytes are
        // used.
        const std::string b = it->second.front();
        // The last block is never removed, so it answers all further reads of that key: {X, X, V}
        // gives X, X, V, V and so on, while a single block gives the same answer each time.
        if (it->second.size() > 1) it->second.erase(it->second.begin()); // the next read gets the next
        std::memcpy(buffer, b.data(), std::min<size_t>(b.size(), length));
        return 1;
    }
    // Changes no rate; it leaves a mark in the log so that a test can see whether the change came
    // before or after a version request.
    void MCURate(bool mcu) override { log.push_back(mcu ? "rate 57600" : "rate link"); }

    std::map<int, std::string> versions;
    // Keyed by bank, chip and length; the value is the queue of blocks that successive reads
    // receive.
    std::map<std::tuple<int, int, unsigned>, std::vector<std::string>> blocks;
    std::vector<std::string> log;
};

// This text has 19 characters, the longest that still leaves a terminating zero in a 20-byte slot,
// so a composed line that dropped its last character would be noticed.
const std::string kCB = "N5.00.01 01/15/2009";
// A CB reply: the CB text and the slots 20, 40, 60.
std::string Reply(const std::string& cb = kCB) {
    // Slots start at 0, 20, 40 and 60, and each text names its own offset. An expected line thus
    // shows which slot a part was taken from: "OSD-40 text" can come only from offset 40.
    return Slot(cb) + Slot("MB-20 text") + Slot("OSD-40 text") + Slot("UB-60 text");
}
// A version block of `length` bytes whose slot at each offset k holds "S<k>".
std::string Block(unsigned length, char first = 'V') {
    std::string b;
    // For a length of 100 the slots read S0, V20, S40, S60 and S80; a length of 120 adds S100.
    // Only the slot at 20 takes the letter, because the type-18 test needs a main-board text that
    // does or does not start with "V".
    for (unsigned k = 0; k < length; k += 20)
        b += Slot(k == 20 ? std::string(1, first) + "20" : "S" + std::to_string(k));
    return b;
}

// One row of the table: the module's properties, the reads that succeed, and the whole line
// expected from them. The date is written in hexadecimal so that its digits read as year, month
// and day, and comparing two such numbers orders the dates.
struct Case {
    const char* name;
    int style, subType;
    uint32_t date;
    bool ub;
    int productMode;
    std::vector<std::tuple<int, int, unsigned>> present; // reads that succeed (one block each)
    std::string line;
};

// Builds the module and the scripted reads from a row, then composes the line. The main-board
// style is a separate argument with 0 as default because only the style 122 test varies it.
std::string Compose(const Case& c, TableReads& reads, int mbStyle = 0) {
    BIOSVersionModule m;
    m.style = c.style;
    m.subType = c.subType;
    m.date = c.date;
    m.ub = c.ub;
    m.productMode = c.productMode;
    m.mbStyle = mbStyle;
    // Only the listed keys are overwritten, so a test that has filled the blocks itself passes an
    // empty list and keeps them. The block for chip 0xFB has two bytes before its text, and the
    // expected "HYD:HYD-1.0" shows that they must not appear in the line.
    for (const auto& key : c.present)
        reads.blocks[key] = {std::get<1>(key) == 0xFB ? "\x01\x02HYD-1.0" : Block(std::get<2>(key))};
    const std::string r = Reply();
    // Zeroed first, so that whatever lies behind the 80 bytes of the reply reads as empty text.
    unsigned char cb[BIOSVersionReads::kReplySize] = {};
    std::memcpy(cb, r.data(), r.size());
    return ComposeBIOSVersionLine(m, cb, reads);
}

class Line : public ::testing::TestWithParam<Case> {};

TEST_P(Line, ByTypeSubTypeAndDate) {
    TableReads reads;
    // Each row gets new reads, so no block or log line is carried from one row to the next.
    EXPECT_EQ(Compose(GetParam(), reads), GetParam().line);
}

// Each triple is bank, chip and length, as in the key of the table. The four kV blocks of 80 to
// 160 bytes and the two shorter ones differ in length alone, so a row that lists one of them also
// fixes the length that must be requested.
const std::tuple<int, int, unsigned> kMBA{65, 6, 20}, kV100{0, 0xFF, 100}, kV120{0, 0xFF, 120},
    kV160{0, 0xFF, 160}, kHYD{0, 0xFB, 15}, kV80{0, 0xFF, 80}, kV60{0, 0xFF, 60}, kV40{0, 0xFF, 40},
    kTEQMB{1, 6, 20}, kTEQOSD{15, 6, 20};
const std::string kC = "CB BIOS:" + kCB;

// Many rows stand in pairs on both sides of a date limit: family 15 asks for the MB-A text from
// 0x20060323 but not at 0x20060322, and type 17 with product mode 1 reads 100 bytes at 0x20110804
// and 120 at 0x20110805. A request of the wrong length fails, and the line then shrinks to the CB
// part as in Type17BlockFails. Styles 0x8F and 0x8E are handled as families 15 and 14, whereas
// 0x91 is not handled as type 17 and keeps the bare CB text.
INSTANTIATE_TEST_SUITE_P(
    Types, Line,
    ::testing::Values(
        Case{"Family15Old",
             15,
             0,
             0x20060322,
             true,
             0,
             {kMBA},
             kC + "--MB BIOS:MB-20 text--OSD BIOS:OSD-40 text--UB BIOS:UB-60 text"},
        Case{"Family15OldNoUB",
             0x8F,
             0,
             0x20060101,
             false,
             0,
             {},
             kC + "--MB BIOS:MB-20 text--OSD BIOS:OSD-40 text"},
        Case{"Family15MBA",
             15,
             0,
             0x20060323,
             true,
             0,
             {kMBA},
             kC + "--MB-D BIOS:MB-20 text--MB-A BIOS:S0--OSD BIOS:OSD-40 text--UB BIOS:UB-60 text"},
        Case{"Family15MBANoUB",
             15,
             0,
             0x20060323,
             false,
             0,
             {kMBA},
             kC + "--MB-D BIOS:MB-20 text--MB-A BIOS:S0--OSD BIOS:OSD-40 text"},
        Case{"Family15MBAFails",
             15,
             0,
             0x20060323,
             false,
             0,
             {},
             kC + "--MB BIOS:MB-20 text--OSD BIOS:OSD-40 text"},
        Case{"Type17BlockFails", 17, 16, 0x20110805, false, 1, {}, kC},
        Case{"Type17Sub16",
             17,
             16,
             0x20110804,
             false,
             1,
             {kV100, kHYD},
             kC + "--UB-FPGA:S40--UB-1601:S80--CPLD:V20--HYD:HYD-1.0"},
        Case{"Type17Sub16TwoChips",
             17,
             16,
             0x20110805,
             false,
             1,
             {kV120, kHYD},
             kC + "--UB-FPGA:S40--UB-1601-1:S80--UB-1601-2:S100--CPLD:V20--HYD:HYD-1.0"},
        Case{"Type17Sub18HydFails",
             17,
             18,
             0x20110805,
             false,
             2,
             {kV120},
             kC + "--UB-FPGA:S40--UB-1601-1:S80--UB-1601-2:S100--CPLD:V20--HYD:"},
        Case{"Type17Sub64",
             17,
             64,
             0x20100101,
             false,
             0,
             {kV100, kHYD},
             kC + "--UB-FPGA:S40--UB-8028:S80--OSD BIOS:S60--CPLD:V20--HYD:HYD-1.0"},
        Case{"Type17Sub65TwoChips",
             17,
             65,
             0x20110922,
             false,
             0,
             {kV160, kHYD},
             kC + "--UB-FPGA:S40--UB-8028-1:S80--UB-8028-2:S100--OSD BIOS:S60--CPLD:V20--HYD:HYD-1.0"},
        Case{"Type17Sub121", 17, 121, 0x20100101, false, 0, {kV100}, kC + "--UB-FPGA:S40--UB-8028:S80"},
        Case{"Type17Sub9", 17, 9, 0x20100101, false, 0, {kV100}, kC + "--UB-FPGA:S40--UB-1601:S80"},
        Case{"Type17Sub3",
             17,
             3,
             0x20100101,
             false,
             0,
             {kV100},
             kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80"},
        Case{"Type18OstrellOld", 18, 0x41, 0x20090731, true, 0, {kV60}, kC + "--MB BIOS:V20--UB BIOS:S40"},
        Case{"Type18OstrellCPLD",
             18,
             0x40,
             0x20090801,
             true,
             0,
             {kV80},
             kC + "--MB BIOS:V20--UB BIOS:S40--CPLD:S60"},
        Case{"Type18OstrellNoUB", 18, 0x42, 0x20090801, false, 0, {kV80}, kC + "--MB BIOS:V20"},
        Case{"Type18OstrellFails", 18, 0x40, 0x20090801, true, 0, {}, kC},
        Case{"Type18NoUB", 18, 0, 0x20100101, false, 0, {}, "MB BIOS:" + kCB},
        Case{"Type18UB", 18, 0, 0x20100101, true, 0, {kV40}, "MB BIOS:" + kCB + "--UB BIOS:V20"},
        Case{"Type18UBFails", 18, 0, 0x20100101, true, 0, {}, ""},
        Case{"Type19Old", 19, 0, 0x20070920, false, 0, {kTEQMB, kTEQOSD}, kC + "--MB BIOS:S0--OSD BIOS:S0"},
        Case{"Type19OldNoOSD", 19, 0, 0x20070920, false, 0, {kTEQMB}, kC + "--MB BIOS:S0"},
        Case{"Type19", 19, 0, 0x20080518, false, 0, {kV100}, kC + "--MB BIOS:--OSD BIOS:"},
        Case{"Type19Fails", 19, 0, 0x20080519, false, 0, {}, ""},
        Case{"Family13", 13, 0, 0x20100101, false, 0, {}, kC + "--MB BIOS:MB-20 text"},
        Case{"Family14", 0x8E, 0, 0x20100101, false, 0, {}, kC + "--MB BIOS:MB-20 text"},
        Case{"Family12Unchanged", 12, 0, 0x20100101, false, 0, {}, kCB},
        Case{"Type17WithSubIdBitUnchanged", 0x91, 0, 0x20100101, false, 0, {}, kCB}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Type 19's new block holds its texts at 17, 37 and 57.
TEST(LineType19, TextsAt17And37And57) {
    TableReads reads;
    std::string b(100, '\0');
    // MB-19 fills bytes 17 to 21 and the zeros after it end the text. Slots at multiples of 20
    // would give other results here, since bytes 20 and 21 hold only "19".
    b.replace(17, 5, "MB-19");
    b.replace(37, 6, "OSD-19");
    b.replace(57, 5, "MK-19");
    reads.blocks[{0, 0xFF, 100}] = {b};
    // The list of present reads is empty so that the block set above is not replaced by a
    // generated one.
    Case c{"", 19, 0, 0x20080519, false, 0, {}, ""};
    EXPECT_EQ(Compose(c, reads), kC + "--MB BIOS:MB-19--OSD BIOS:OSD-19--MeterBK BIOS:MK-19");
}

// The block length by product mode and date; the type-17 forms of the main-board style 122.
TEST(LineType17, BlockLengthAndStyle122Forms) {
    // Read the rows as neighbours. With product mode 0 the length goes from 100 at 0x20110921 to
    // 160 at 0x20110922, and the OSD part appears from 0x20070831 but not a day earlier. At 160
    // bytes sub-type 1 lists four UB-1601 texts (80, 100, 120, 140) and sub-type 4 lists two,
    // while sub-type 3 names a single one even in the 120-byte block.
    struct Row {
        int subType, productMode;
        uint32_t date;
        unsigned length;
        std::string line;
    } rows[] = {
        {3, 0, 0x20070830, 100, kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80"},
        {3, 0, 0x20070831, 100, kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80--OSD BIOS:S60"},
        {3, 1, 0x20110805, 120, kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80--OSD BIOS:S60"},
        {1, 0, 0x20110922, 160,
         kC +
             "--MB BIOS:V20--UB-FPGA:S40--UB-1601-1:S80--UB-1601-2:S100--UB-1601-3:S120--UB-1601-4:S140--OSD "
             "BIOS:S60"},
        {4, 0, 0x20110922, 160,
         kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601-1:S80--UB-1601-2:S100--OSD BIOS:S60"},
        {3, 0, 0x20110921, 100, kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80--OSD BIOS:S60"},
    };
    for (const Row& r : rows) {
        TableReads reads;
        Case c{"", 17, r.subType, r.date, false, r.productMode, {{0, 0xFF, r.length}}, ""};
        EXPECT_EQ(Compose(c, reads, 122), r.line) << r.subType << " " << r.date;
        // The expected line alone would not show the address; the first log entry fixes bank,
        // chip, address and length together.
        EXPECT_EQ(reads.log.front(), "read 0 255 0 " + std::to_string(r.length));
    }
    TableReads other;
    Case c{"", 17, 3, 0x20110922, false, 0, {{0, 0xFF, 160}}, ""};
    // Main-board style 121 with sub-type 3 gets no OSD part, although the date is past the limit
    // at which style 122 has one.
    EXPECT_EQ(Compose(c, other, 121), kC + "--MB BIOS:V20--UB-FPGA:S40--UB-1601:S80");
}

// An Ostrell module is asked up to three times for an MB slot that starts with "V".
TEST(LineType18, OstrellAskedThreeTimesForAVSlot) {
    TableReads reads;
    // The first two answers start with "X" and are refused, and the third is accepted, so exactly
    // three reads must be logged.
    reads.blocks[{0, 0xFF, 80}] = {Block(80, 'X'), Block(80, 'X'), Block(80, 'V')};
    Case c{"", 18, 0x40, 0x20090801, false, 0, {}, ""};
    EXPECT_EQ(Compose(c, reads), kC + "--MB BIOS:V20--UB BIOS:S40--CPLD:S60");
    EXPECT_EQ(reads.log.size(), 3u);

    TableReads never;
    // A single block is repeated for every read. After the third refusal the line falls back to
    // the CB part, and the log proves that no fourth read follows.
    never.blocks[{0, 0xFF, 80}] = {Block(80, 'X')};
    EXPECT_EQ(Compose(c, never), kC);
    EXPECT_EQ(never.log, std::vector<std::string>(3, "read 0 255 0 80"));
}

// Type 20: one text per sub-ID; the MCU at 57600 on a serial line, the link's rate after it whatever
// it answered.
TEST(LineType20, SubIdsAndTheMcu) {
    TableReads reads;
    reads.versions[1] = Slot("SUB2 text");
    reads.versions[2] = Slot("SUB3 text");
    // The text ends with a space, which is kept in the line; that is why two spaces stand before
    // the first separator in the expectation.
    reads.versions[255] = "MCU-1.g2 " + std::string(20, '\0');
    BIOSVersionModule m;
    m.style = 20;
    m.subIds = 3;
    m.date = 0x20080421;
    m.serial = true;
    const std::string r = Reply();
    unsigned char cb[BIOSVersionReads::kReplySize] = {};
    std::memcpy(cb, r.data(), r.size());
    // Subid1 takes its text from the CB reply passed in, so only the sub-IDs 1 and 2 are
    // requested; they appear as Subid2 and Subid3.
    EXPECT_EQ(ComposeBIOSVersionLine(m, cb, reads), "MCU BIOS: MCU-1.g2  -- Subid1 BIOS:" + kCB +
                                                        " -- Subid2 BIOS:SUB2 text -- Subid3 BIOS:SUB3 text");
    // The order matters: both sub-IDs are read before the rate is changed, and the link's rate is
    // put back after the MCU was asked.
    EXPECT_EQ(reads.log,
              (std::vector<std::string>{"version 1", "version 2", "rate 57600", "version 255", "rate link"}));

    TableReads quiet; // no MCU answer; a network link keeps its rate; an older date does not ask
    m.serial = false;
    m.subIds = 1;
    EXPECT_EQ(ComposeBIOSVersionLine(m, cb, quiet), "Subid1 BIOS:" + kCB);
    EXPECT_EQ(quiet.log, std::vector<std::string>{"version 255"});
    // One day before the date used above; the result is dropped because only the absence of any
    // request counts.
    m.date = 0x20080420;
    TableReads old;
    ComposeBIOSVersionLine(m, cb, old);
    EXPECT_TRUE(old.log.empty());
}

// Slots are cut to 19 characters and to the bytes present; an empty CB text is the line.
TEST(LineSlots, CutTo19Characters) {
    const std::string full(40, 'A');
    // The 40 bytes hold no zero, so the cut has to come from the limits: 19 characters at offset
    // 20, the 10 bytes that are left at offset 30, and nothing at offset 40, which is the end.
    const auto* b = reinterpret_cast<const unsigned char*>(full.data());
    EXPECT_EQ(BIOSVersionSlot(b, 40, 20), std::string(19, 'A'));
    EXPECT_EQ(BIOSVersionSlot(b, 40, 30), std::string(10, 'A'));
    EXPECT_EQ(BIOSVersionSlot(b, 40, 40), "");
    TableReads reads;
    BIOSVersionModule m;
    m.style = 15;
    // An empty CB text ends the work at once: the line is empty and the log shows that the board
    // was not asked for anything.
    unsigned char empty[BIOSVersionReads::kReplySize] = {};
    EXPECT_EQ(ComposeBIOSVersionLine(m, empty, reads), "");
    EXPECT_TRUE(reads.log.empty());
}

} // namespace
} // namespace controlwnd_test::bios_version_line_tests
