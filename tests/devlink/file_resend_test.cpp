// Module file headers sent again after a failed first attempt: every resend is the header as built
// (the sub-ID form on styles 19 and 20 and for "KV-ZOL8000-EEPROM" on style 17), on old and new firmware.
#include "command_table.h"

namespace devlink_test::file_resend_tests {
namespace {

// A header of module 2: 10 wire (name length) b9 b10 name [sid], N and the trailing 0 around it.
Bytes Header(uint8_t wire, const std::string& name, int length, int sid = -1) {
    Bytes d{0x10, wire, static_cast<uint8_t>(name.size()), static_cast<uint8_t>(length & 0xFF),
            static_cast<uint8_t>(length >> 8)};
    d.insert(d.end(), name.begin(), name.end());
    if (sid >= 0) d.push_back(static_cast<uint8_t>(sid));
    return F(2, 0xF, d, 0);
}

Bytes WithoutTrailing(Bytes frame) {
    frame.pop_back();
    return frame;
}

const Bytes kFile = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
const Bytes kPrimer = F(2, 0xF, {0x82, 0x01}, 0);

zolemu::Reply Ack(uint8_t status, size_t rawFollows = 0) {
    zolemu::Reply r = zolemu::ReplyOf(zolemu::AckBytes(status));
    r.rawFollows = rawFollows;
    return r;
}
zolemu::Reply Stray() {
    return zolemu::ReplyOf({1, 2, 3, 4, 5});
}
// The emulator takes the next `count` bytes whole: a header sent without its trailing byte.
zolemu::Reply TakeRaw(size_t count) {
    zolemu::Reply r;
    r.rawFollows = count;
    return r;
}
// The 45-byte answer to a file name request: the name field, then an acknowledgement (or not).
zolemu::Reply NameField(const std::string& name, bool ack) {
    Bytes b(40, 0);
    std::copy(name.begin(), name.end(), b.begin());
    const Bytes tail = ack ? zolemu::AckBytes(1) : Bytes{9, 9, 9, 9, 9};
    b.insert(b.end(), tail.begin(), tail.end());
    return zolemu::ReplyOf(b);
}

struct ResendCase {
    const char* name;
    Board board;
    bool primer; // first a frame whose answer makes the emulator take the trailing-less header whole
    int op;
    const char* file;
    uint8_t sid;
    std::vector<zolemu::Reply> replies;
    std::vector<Bytes> frames;
    int result;
};

void PrintTo(const ResendCase& c, std::ostream* os) {
    *os << c.name;
}

const Board kStyle19{2, 19, 0x20090101};
const Board kStyle19Old{2, 19, 0x20080101};
const Board kStyle20{2, 20, 0x20080421};
const Board kStyle20Old{2, 20, 0x20080420};
const Board kStyle17{2, 17, 0x20090101};

const ResendCase kResends[] = {
    {"Style19ListingStart",
     kStyle19,
     false,
     4,
     nullptr,
     7,
     {Stray(), Ack(1)},
     {Hex("55 AA 2F D0 06 F9 10 04 00 00 00 07 00"), Hex("55 AA 2F D0 06 F9 10 04 00 00 00 07 00")},
     1},
    {"Style19OldFirmwareListingStep",
     kStyle19Old,
     false,
     5,
     nullptr,
     3,
     {Stray(), Ack(2)},
     {Header(5, "", 0, 3), Header(5, "", 0, 3)},
     2},
    {"Style19FileName",
     kStyle19,
     false,
     6,
     nullptr,
     4,
     {NameField("Alpha", false), NameField("Alpha", true)},
     {Header(6, "", 0, 4), Header(6, "", 0, 4)},
     1},
    {"Style20ListingStart",
     kStyle20,
     false,
     4,
     nullptr,
     1,
     {Stray(), Ack(1)},
     {Header(4, "", 0, 1), Header(4, "", 0, 1)},
     1},
    {"Style20OldFirmwareListingStart",
     kStyle20Old,
     true,
     4,
     nullptr,
     1,
     {TakeRaw(12), Stray(), Ack(1)},
     {kPrimer, WithoutTrailing(Header(4, "", 0, 1)), Header(4, "", 0, 1)},
     1},
    {"Style20WriteRepeat",
     kStyle20,
     false,
     0,
     "A.N08",
     2,
     {Ack(1, kFile.size()), Ack(0), Ack(1, kFile.size()), Ack(1)},
     {Header(0, "A.N08", 10, 2), kFile, Header(0, "A.N08", 10, 2), kFile},
     1},
    {"Style20OldFirmwareWriteRepeat", // 17 bytes first, then the 18 built
     kStyle20Old,
     true,
     0,
     "A.N08",
     2,
     {TakeRaw(17), Ack(1, kFile.size()), Ack(0), Ack(1, kFile.size()), Ack(1)},
     {kPrimer, WithoutTrailing(Header(0, "A.N08", 10, 2)), kFile, Header(0, "A.N08", 10, 2), kFile},
     1},
    {"Zol8000EepromListingStep",
     kStyle17,
     false,
     5,
     "KV-ZOL8000-EEPROM",
     5,
     {Stray(), Ack(1)},
     {Header(5, "KV-ZOL8000-EEPROM", 0, 5), Header(5, "KV-ZOL8000-EEPROM", 0, 5)},
     1},
    {"PlainFormStaysPlain",
     kStyle17,
     false,
     4,
     nullptr,
     5,
     {Stray(), Ack(1)},
     {Header(4, "", 0), Header(4, "", 0)},
     1},
};

class FileResend : public CommandTable, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(FileResend, HeaderGoesAgainAsBuilt) {
    const ResendCase& c = GetParam();
    Apply(c.board);
    emu.ClearRecords();
    for (const auto& r : c.replies)
        emu.QueueReply(r);
    if (c.primer) net.SendData(kPrimer.data(), static_cast<int>(kPrimer.size()));
    std::string name = c.file ? c.file : "";
    Bytes data = kFile;
    int len = static_cast<int>(data.size());
    char out[64] = {};
    char* buf = c.op == 6 ? out : reinterpret_cast<char*>(data.data());
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, c.op, c.file ? name.data() : nullptr, buf, &len, c.sid), c.result);
    EXPECT_EQ(Received(c.frames.size()), c.frames);
    if (c.op == 6) {
        EXPECT_STREQ(out, "Alpha");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FileResend, ::testing::ValuesIn(kResends),
                         [](const ::testing::TestParamInfo<ResendCase>& p) { return p.param.name; });

} // namespace
} // namespace devlink_test::file_resend_tests
