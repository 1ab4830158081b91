// Overlay commands of RUV modules on the wire: borders, labels, clocks, meters, safe areas and the
// overlay switch, one table per command (board, call -> frames, result, trace line).
#include "overlay_test_support.h"

#include <chrono>

namespace devlink_test::overlay_commands_tests {
namespace {

// Compares the overlay frames sent for each board style with frames written out by hand. Small
// wrappers fix most arguments at distinct values, so a swapped or dropped byte shows up in the
// frame, and the table rows vary only what matters to the case. This macro turns one table into a
// parameterized suite whose test hands each row to Run. It defines a class, so a suite name can be
// used only once in this namespace. Timing and the trace viewer are tested separately at the end,
// as they do not fit the row form.
#define COMMAND_TABLE(Suite, cases)                                                                          \
    class Suite : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};                 \
    TEST_P(Suite, OnTheWire) {                                                                               \
        Run(GetParam());                                                                                     \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(cases), CaseName)

// Ascending bytes from 0xA0 to 0xB1 make each position recognizable: a frame with only three
// triples must end its colours at 0xA8. The buffers from here on are shared by the rows and are
// not const because their pointers go to the commands as writable, so a command that changed one
// would upset later rows.
Bytes gColours = Seq(0xA0, 18);               // six RGB triples
Bytes gTextColour = {0xC1, 0xC2, 0xC3, 0xC4}; // the Brennic label reads a fourth byte
Bytes gBackColour = {0xD1, 0xD2, 0xD3};
Bytes gArea = Seq(0x30, 12);
Bytes gTime = {12, 34, 56};
// The twelve values all differ, so exchanging two of the clock's colour triples changes the frame.
Bytes gClock[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

char* Tc() {
    return reinterpret_cast<char*>(gTextColour.data());
}
char* Bc() {
    return reinterpret_cast<char*>(gBackColour.data());
}
// The expected colours are separate copies, not slices of the buffers passed in, so a command that
// altered its input could not alter the expectation too.
const Bytes kTc = {0xC1, 0xC2, 0xC3};
const Bytes kBc = {0xD1, 0xD2, 0xD3};

// ---- RUV_SetBorder ----
int Border(CZOL_Net& n, int P, char border) {
    // The argument 0x5E reaches the wire only in the style 15 layout, and the sub ID 3 only in the
    // style 20 layout, where each is the last payload byte.
    return n.RUV_SetBorder(2, P, border, gColours.data(), 0x5E, 3);
}

// Styles 13 and 15 send the border byte unchanged. Styles 17, 18 and 20 split it into a switch
// byte, which is the inverse of bit 7, and the remaining value: 0x86 becomes 00 06, and 0x06
// becomes 01 06. A reply of 0 makes styles 13 and 17 send once more, but not 0x8F, which is 15
// with bit 7 set and uses the same layout. A reply of 0xFF on style 13 ends the call at once with
// -1. Window 4 on style 18 reports 1 without sending, whereas null colours give 0.
const CommandCase kBorderCases[] = {
    {"OlderStyleThreeTriples",
     On(13),
     [](CZOL_Net& n) { return Border(n, 1, char(0x85)); },
     {X(Cat({{0x65, 0x01, 0x85}, Seq(0xA0, 9)}))},
     1,
     {},
     "COM:0 ID: 2 ---RUV_SetBorder"},
    {"OlderStyleRepeatsOnce",
     On(13),
     [](CZOL_Net& n) { return Border(n, 1, 3); },
     {X(Cat({{0x65, 0x01, 0x03}, Seq(0xA0, 9)})), X(Cat({{0x65, 0x01, 0x03}, Seq(0xA0, 9)}))},
     0,
     {0, 0}},
    {"Ruv8004SixTriplesAndExtra",
     On(15),
     [](CZOL_Net& n) { return Border(n, 2, char(0x84)); },
     {X(Cat({{0x65, 0x02, 0x84}, gColours, {0x5E}}))},
     1},
    {"Ruv8004NoRepeat",
     On(0x8F),
     [](CZOL_Net& n) { return Border(n, 2, 4); },
     {X(Cat({{0x65, 0x02, 0x04}, gColours, {0x5E}}))},
     0,
     {0}},
    {"Zol8000SwitchOffWhenBit7Set",
     On(17),
     [](CZOL_Net& n) { return Border(n, 0, char(0x86)); },
     {X(Cat({{0x65, 0x00, 0x00, 0x06}, gColours}))},
     1},
    {"Zol8000SwitchOnRepeatsOnce",
     On(17),
     [](CZOL_Net& n) { return Border(n, 0, 0x06); },
     {X(Cat({{0x65, 0x00, 0x01, 0x06}, gColours})), X(Cat({{0x65, 0x00, 0x01, 0x06}, gColours}))},
     1,
     {0, 1}},
    {"OstrellWindow4SendsNothing", On(18), [](CZOL_Net& n) { return Border(n, 4, 0x06); }, {}, 1},
    {"OstrellOtherWindow",
     On(18),
     [](CZOL_Net& n) { return Border(n, 3, 0x06); },
     {X(Cat({{0x65, 0x03, 0x01, 0x06}, gColours}))},
     1},
    {"Ruv8001SidAfterTriples",
     On(20),
     [](CZOL_Net& n) { return Border(n, 1, 0x02); },
     {X(Cat({{0x65, 0x01, 0x01, 0x02}, gColours, {0x03}}))},
     1},
    {"RefusedGivesMinusOne",
     On(13),
     [](CZOL_Net& n) { return Border(n, 1, 3); },
     {X(Cat({{0x65, 0x01, 0x03}, Seq(0xA0, 9)}))},
     -1,
     {0xFF}},
    {"NoColoursSendsNothing",
     On(13),
     [](CZOL_Net& n) { return n.RUV_SetBorder(2, 1, 3, nullptr, 0, 0); },
     {},
     0},
};
COMMAND_TABLE(BorderFrames, kBorderCases);

// ---- RUV_SetLabel ----
int Label(CZOL_Net& n, const char* text, char flag, char size) {
    // The command takes a writable char pointer, so the text is copied into a local string that
    // lives until the call returns.
    std::string t = text;
    return n.RUV_SetLabel(2, 1, t.data(), flag, Tc(), Bc(), size, 0x77, 0);
}

// Style 13 packs the flag into bit 7 of the length byte, so four characters with flag 1 give 0x84.
// Style 15 keeps the length plain and puts the size, the extra byte 0x77 and the flag after the
// text. Text that is too long is refused with nothing sent, not cut: the limit is 34 characters on
// style 13 and 32 on style 15. A size of 5 is replaced by 1.
const CommandCase kLabelCases[] = {
    {"OlderFlagInLengthByte",
     On(13),
     [](CZOL_Net& n) { return Label(n, "CAM1", 1, 2); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {0x84}, Text("CAM1"), {0x02}}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetLabel-- len 4 str CAM1 OsdSize 2"},
    {"OlderSizeAbove4BecomesOne",
     On(13),
     [](CZOL_Net& n) { return Label(n, "A", 0, 5); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {0x01}, Text("A"), {0x01}}))},
     1},
    {"OlderLongestText",
     On(13),
     [](CZOL_Net& n) { return Label(n, std::string(34, 'x').c_str(), 0, 1); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {34}, Bytes(34, 'x'), {0x01}}))},
     1},
    {"OlderTooLongRefused",
     On(13),
     [](CZOL_Net& n) { return Label(n, std::string(35, 'x').c_str(), 0, 1); },
     {},
     0},
    {"Ruv8004ExtraAndFlagAfterSize",
     On(15),
     [](CZOL_Net& n) { return Label(n, "CAM1", 1, 3); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {0x04}, Text("CAM1"), {0x03, 0x77, 0x01}}))},
     1},
    {"Ruv8004LongestText",
     On(15),
     [](CZOL_Net& n) { return Label(n, std::string(32, 'y').c_str(), 0, 1); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {32}, Bytes(32, 'y'), {0x01, 0x77, 0x00}}))},
     1},
    {"Ruv8004TooLongRefused",
     On(15),
     [](CZOL_Net& n) { return Label(n, std::string(33, 'y').c_str(), 0, 1); },
     {},
     0},
};
COMMAND_TABLE(LabelFrames, kLabelCases);

// ---- RUV_SetLabel_8000 ----
int Label8000(CZOL_Net& n, const std::string& text, char size, unsigned char flags, int P = 1) {
    std::string t = text;
    // Wide text ends at two zero bytes. This one and the terminator that std::string keeps behind
    // its contents supply them; without it the scan would depend on the high byte of the last
    // character.
    t.push_back('\0');
    return n.RUV_SetLabel_8000(2, P, t.data(), 0x09, Tc(), Bc(), size, 0x77, 0x01, 0x03, flags);
}
std::string Letters(size_t n) {
    std::string s;
    // The alphabet repeats after 26 letters, so a cut in the wrong place is visible: 40 letters
    // cut to 31 end in 'e', and cut to 32 they end in 'f'.
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}
Bytes LetterBytes(size_t n) {
    return Text(Letters(n));
}

// The third Board value picks a different layout within style 17: 0x78 and 0x79 use a text field
// of exactly 32 bytes, so "CAM" is padded with 29 zeros, and all four text colour bytes are sent.
// Plain style 17 cuts at 31 bytes, styles 18 and 20 at 32. Only the low three bits of the size
// count: 0x0D gives 5, which is above 4 and becomes 1. The version gates are inclusive: style 20
// adds two transparency bytes from 0x20080220, and style 15 moves the text to the end from
// 0x20060102.
const CommandCase kLabel8000Cases[] = {
    {"Zol8000",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, "CAM", 2, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x02}, kTc, kBc, Text("CAM"), {0}}))},
     1,
     {},
     "IP:%IP% ID 2 SID 3 ---RUV_SetLabel_8000-- len 3 str CAM OsdSize 2 Label_Transparency 9 "
     "L_F_IsTransparency1"},
    {"Zol8000CutTo31",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, Letters(40), 1, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, LetterBytes(31), {0}}))},
     1},
    {"Zol8000WideText",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, Wide("AB"), 1, 0x02); },
     {X(Cat({{0x64, 0x01, 0x02, 0x01}, kTc, kBc, {'A', 0, 'B', 0, 0}, {0}}))},
     1},
    {"Zol8000WideWithoutZeroKeepsByteLength",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, Wide(Letters(16)), 1, 0x02); },
     {X(Cat({{0x64, 0x01, 0x02, 0x01}, kTc, kBc, {'a'}, {0}}))},
     1},
    {"Zol8000SizeLow3BitsAbove4",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, "A", 0x0D, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, Text("A"), {0}}))},
     1},
    {"Zol8000RepeatsOnce",
     On(17),
     [](CZOL_Net& n) { return Label8000(n, "A", 1, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, Text("A"), {0}})),
      X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, Text("A"), {0}}))},
     1,
     {0, 1}},
    {"BrennicFixedTextField",
     On(17, 0, 0x78),
     [](CZOL_Net& n) { return Label8000(n, "CAM", char(0xC2), 0x01); },
     {X(Cat({{0x64, 0x01, 0x01},
             Text("CAM"),
             Bytes(29, 0),
             {0x02, 0x09},
             kBc,
             {0xC1, 0xC2, 0xC3, 0xC4},
             {0x01, 0x01}}))},
     1},
    {"BrennicTxCutTo32",
     On(17, 0, 0x79),
     [](CZOL_Net& n) { return Label8000(n, Letters(40), 0x01, 0x00); },
     {X(Cat(
         {{0x64, 0x01, 0x00}, LetterBytes(32), {0x01, 0x09}, kBc, {0xC1, 0xC2, 0xC3, 0xC4}, {0x00, 0x00}}))},
     1},
    {"OstrellWindow4SendsNothing", On(18), [](CZOL_Net& n) { return Label8000(n, "A", 1, 1, 4); }, {}, 1},
    {"OstrellAsZol8000",
     On(18),
     [](CZOL_Net& n) { return Label8000(n, Letters(40), 1, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, LetterBytes(32), {0}}))},
     1},
    {"Ruv8001FromGateCutTo32",
     On(20, 0x20080220),
     [](CZOL_Net& n) { return Label8000(n, Letters(40), 1, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x09, 0x01, 0x01}, kTc, kBc, LetterBytes(32), {0, 0x03}}))},
     1},
    {"Ruv8001OlderFirmware",
     On(20, 0x20080219),
     [](CZOL_Net& n) { return Label8000(n, "CAM", 1, 0x01); },
     {X(Cat({{0x64, 0x01, 0x01, 0x01}, kTc, kBc, Text("CAM"), {0, 0x03}}))},
     1},
    {"Ruv8004",
     On(15, 0x20060102),
     [](CZOL_Net& n) { return Label8000(n, "CAM", 2, 0x01); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {0x01, 0x02, 0x77, 0x09, 0x01}, Text("CAM"), {0}}))},
     1},
    {"Ruv8004RefusesNonAsciiWithFlags1",
     On(15, 0x20060102),
     [](CZOL_Net& n) { return Label8000(n, "caf\xE9", 2, 0x01); },
     {},
     0},
    {"Ruv8004WideOver17Characters",
     On(15, 0x20060102),
     [](CZOL_Net& n) { return Label8000(n, Wide(Letters(16)), 2, 0x04); },
     {X(Cat({{0x64, 0x01},
             kTc,
             kBc,
             {0x04, 0x02, 0x77, 0x09, 0x01},
             [] {
                 // Builds the expected wide text by hand as 16 letter and zero pairs plus one more
                 // zero, 33 bytes in all. Style 15 sends it whole, while style 17 finds no wide
                 // end within its limit for the same text and falls back to the byte length, which
                 // is 1 because the second byte is zero.
                 Bytes w;
                 for (char c : Letters(16))
                     w.insert(w.end(), {static_cast<uint8_t>(c), 0});
                 // The length stops at the second of two zeros in a row. The first is the high
                 // byte of the last letter, so only one zero of the terminator is counted; "AB"
                 // gives 5 bytes in the same way.
                 w.push_back(0);
                 return w;
             }(),
             {0}}))},
     1},
    {"Ruv8004OldFirmwareOtherForm",
     On(15, 0x20060101),
     [](CZOL_Net& n) { return Label8000(n, "CAM", 2, 0x01); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {3}, Text("CAM"), {0x02, 0x77, 0x09, 0x01}}))},
     1},
    {"OtherStyleNoTextWithoutBit0",
     On(13),
     [](CZOL_Net& n) { return Label8000(n, "CAM", 2, 0x00); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {0}, {0x02, 0x77, 0x09, 0x01}}))},
     1},
};
COMMAND_TABLE(Label8000Frames, kLabel8000Cases);

// ---- RUV_SetLabel_8000_R2 ----
int LabelR2(CZOL_Net& n, const std::string& text) {
    std::string t = text;
    return n.RUV_SetLabel_8000_R2(2, 1, t.data(), 0x09, Tc(), Bc(), 0x02, 0x77, 0, 0, 0);
}

// This command sends the text uncut even on style 17, and the limit comes from the one-byte
// payload length. Two leading bytes, six colour bytes, the length and four closing bytes make 13,
// so 242 characters fill the payload to 255 and 243 are refused. A refusal by the module is not
// followed by a second frame.
const CommandCase kLabelR2Cases[] = {
    {"FullText",
     On(17),
     [](CZOL_Net& n) { return LabelR2(n, Letters(40)); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {40}, LetterBytes(40), {0, 0x02, 0x09, 0x77}}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetLabel_8000-- "},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) { return LabelR2(n, "A"); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {1}, Text("A"), {0, 0x02, 0x09, 0x77}}))},
     0,
     {0}},
    {"LongestText",
     On(13),
     [](CZOL_Net& n) { return LabelR2(n, Letters(242)); },
     {X(Cat({{0x64, 0x01}, kTc, kBc, {242}, LetterBytes(242), {0, 0x02, 0x09, 0x77}}))},
     1},
    {"TextBeyondTheFrameRefused", On(13), [](CZOL_Net& n) { return LabelR2(n, Letters(243)); }, {}, 0},
};
COMMAND_TABLE(LabelR2Frames, kLabelR2Cases);

// ---- RUV_Clock ----
int Clock(CZOL_Net& n, RECT r, const std::string& text, unsigned char show, unsigned char flags) {
    std::string t = text;
    // The first two colour triples go before the text and the last two after it. The 0x99 is sent
    // only on style 20, behind everything else.
    return n.RUV_Clock(2, 0, r, gClock[0].data(), gClock[1].data(), 0x42, 0x03, gTime.data(), t.data(),
                       gClock[2].data(), gClock[3].data(), 0x05, show, flags, 0x01, 0x99, 0x0E);
}
Bytes ClockHead(uint8_t w, uint8_t h, uint8_t show, uint8_t L, uint8_t flags) {
    // Left 10 and top 20 are written low byte first as 0A 00 and 14 00. The frame carries width
    // and height instead of the right and bottom edges; both stay below 256 here, so their high
    // bytes are fixed at zero.
    return Cat({{0x81, 0x42, 12, 34, 56, 0x0A, 0x00, 0x14, 0x00, w, 0x00, h, 0x00, show, 0x03},
                gClock[0],
                gClock[1],
                {L, flags, 0x05, 0x0E}});
}
Bytes ClockTail() {
    return Cat({gClock[2], gClock[3], {0x01}});
}

const CommandCase kClockCases[] = {
    {"Placed",
     On(13),
     [](CZOL_Net& n) {
         return Clock(n, {10, 20, 210, 60}, "12:00", 0x01, 0);
     },
     {X(Cat({ClockHead(200, 40, 0x01, 5, 0), Text("12:00"), ClockTail()}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_Clock-- len 5 str 12:00 OsdSize 5 --left:10 top:20 right:210 bottom:60 --CountType "
     "3 "
     "Time 12:34:56 IsClockShow:1 IsBorderShow:1 extendparameter:e"},
    {"NarrowBecomes112",
     On(13),
     [](CZOL_Net& n) {
         // Here the width is 60 - 10 = 50, which must go out as 112. The next row sets bit 6 of
         // the show byte, and that keeps the 50.
         return Clock(n, {10, 20, 60, 60}, "", 0x01, 0);
     },
     {X(Cat({ClockHead(0x70, 40, 0x01, 0, 0), ClockTail()}))},
     1},
    {"NarrowKeptWithBit6",
     On(13),
     [](CZOL_Net& n) {
         return Clock(n, {10, 20, 60, 60}, "", 0x41, 0);
     },
     {X(Cat({ClockHead(50, 40, 0x41, 0, 0), ClockTail()}))},
     1},
    {"LowBecomes17",
     On(13),
     [](CZOL_Net& n) {
         // The height is 30 - 20 = 10 and is raised to 17, while the width of 200 stays as it is.
         return Clock(n, {10, 20, 210, 30}, "", 0x01, 0);
     },
     {X(Cat({ClockHead(200, 17, 0x01, 0, 0), ClockTail()}))},
     1},
    {"WideTextByBit3",
     On(17),
     [](CZOL_Net& n) {
         // Bit 3 of the flags marks wide text. The length byte then counts bytes, not characters:
         // two letters give 5, including one zero of the terminator.
         return Clock(n, {10, 20, 210, 60}, Wide("AB"), 0x01, 0x08);
     },
     {X(Cat({ClockHead(200, 40, 0x01, 5, 0x08), {'A', 0, 'B', 0, 0}, ClockTail()}))},
     1},
    {"Ruv8001ByteAtTheEnd",
     On(20),
     [](CZOL_Net& n) {
         return Clock(n, {10, 20, 210, 60}, "T", 0x01, 0);
     },
     {X(Cat({ClockHead(200, 40, 0x01, 1, 0), Text("T"), ClockTail(), {0x99}}))},
     1},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) {
         return Clock(n, {10, 20, 210, 60}, "", 0x01, 0);
     },
     {X(Cat({ClockHead(200, 40, 0x01, 0, 0), ClockTail()}))},
     0,
     {0}},
    {"LongestText",
     On(13),
     [](CZOL_Net& n) {
         // The head takes 25 bytes and the tail 7, so 223 characters bring the payload to exactly
         // 255.
         return Clock(n, {10, 20, 210, 60}, Letters(223), 0x01, 0);
     },
     {X(Cat({ClockHead(200, 40, 0x01, 223, 0), LetterBytes(223), ClockTail()}))},
     1},
    {"TextBeyondTheFrameRefused",
     On(20),
     [](CZOL_Net& n) {
         // The same text is one byte too long on style 20, because its extra closing byte would
         // make 256. The command returns 0 and sends nothing.
         return Clock(n, {10, 20, 210, 60}, Letters(223), 1, 0);
     },
     {},
     0},
    {"SimulationSendsNothing",
     On(13),
     [](CZOL_Net& n) {
         // With this send state set, the call reports success although no frame leaves, so a
         // result of 1 does not prove that a module answered.
         n.SendState(1);
         return Clock(n, {10, 20, 210, 60}, "", 0x01, 0);
     },
     {},
     1},
};
COMMAND_TABLE(ClockFrames, kClockCases);

// ---- RUV_SetMeter ----
const CommandCase kMeterCases[] = {
    {"WireOrder",
     On(13),
     [](CZOL_Net& n) {
         // Each argument has its own value because the wire order is not the call order: the last
         // one, 0x0E, goes out third, and 3, 4, 5, 6 leave as 3, 6, 5, 4 with 7 between 6 and 5.
         // Words go low byte first, so 0x0109 is sent as 09 01 and traced as height 265.
         return n.RUV_SetMeter(2, 1, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0109, 0x0210, 0x0311, 0x0412,
                               0x0513, 0x0E);
     },
     {X({0x66, 0x01, 0x0E, 0x03, 0x06, 0x07, 0x05, 0x04, 0x08, 0x09, 0x01, 0x10, 0x02, 0x11, 0x03, 0x12, 0x04,
         0x13, 0x05})},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetMeterM0:X 528 Y 785 M1:X 1042 Y 1299 W 8 H 265 ---"},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) { return n.RUV_SetMeter(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
     {X(Cat({{0x66}, Bytes(18, 0)}))},
     0,
     {0}},
};
COMMAND_TABLE(MeterFrames, kMeterCases);

// ---- RUV_SetMeter_8000 ----
int Meter8000(CZOL_Net& n, int P, char show, char show1, unsigned char gain, int known = 1, int bit6 = 1) {
    // The command depends on audio state held for the module, so it is set before the call. An
    // unknown state sends nothing and returns 0. With bit 6 clear, style 15 sends 0 as the test
    // byte even though the call asks for 1.
    n.m_AudioStateKnown[2] = known;
    n.m_AudioBit6[2] = bit6;
    return n.RUV_SetMeter_8000(2, P, 0x33, 0x66, 0x44, 0x55, show, show1, 0x11, 0x22, 0x01, 0x03, 0x05, gain,
                               0);
}
Bytes Generic8000(uint8_t test) {
    // The show bytes are fixed at 0xA5 and 0x4B, so rows using this frame must pass those two.
    // Layouts with a gain byte append it after the last group byte.
    return {0x7B, 0x01, 0x33, 0x66, 0xA5, 0x4B, test, 0x44, 0x55, 0x11, 0x22, 0x03, 0x05};
}

// On style 15 the gain byte appears only for versions later than 0x20060724, so the gate value
// itself is still without it. The rows for 0x78 and 0x79 use complementary show bytes, 0xA5 with
// 0x5A and 0x4B with 0xB4, so each bit is seen both set and clear. Their layout packs groups 3 and
// 5 into 0x53 and sends the gain 0xA0 as 0x0A. For 0xC1 and 0x41 the last byte depends on the
// window: gain 0x20 gives 1 for window 1 and 0 for window 2.
const CommandCase kMeter8000Cases[] = {
    {"UnknownAudioStateSendsNothing", On(13), [](CZOL_Net& n) { return Meter8000(n, 1, 0, 0, 0, 0); }, {}, 0},
    {"Generic",
     On(13),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0); },
     {X(Generic8000(1))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetMeter_8000OVU_Level 51 Source 102 Transparency 85 Meter_Width 68 IsShow "
     "ffffffa5 "
     "IsShow1 4b  IsTestmode 1  high 17 low 34 M12_Group 3 M34_Group 5 Gain 160---"},
    {"OstrellCarriesGain",
     On(18),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0); },
     {X(Cat({Generic8000(1), {0xA0}}))},
     1},
    {"Ruv8004AfterGateCarriesGain",
     On(15, 0x20060725),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0); },
     {X(Cat({Generic8000(1), {0xA0}}))},
     1},
    {"Ruv8004AtGateNoGain",
     On(15, 0x20060724),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0); },
     {X(Generic8000(1))},
     1},
    {"Ruv8004WithoutTestBitClearsTestMode",
     On(15, 0x20060724),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0, 1, 0); },
     {X(Generic8000(0))},
     1},
    {"BrennicBits",
     On(17, 0, 0x78),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0xA0); },
     {X({0x7B, 0x01, 0x00, 0xEB, 0x04, 0x53, 0x11, 0x22, 0x33, 0x00, 0x0A, 0x01, 0x44, 0x55, 0, 0, 0, 0})},
     1},
    {"BrennicOtherBits",
     On(17, 0, 0x79),
     [](CZOL_Net& n) { return Meter8000(n, 1, 0x5A, char(0xB4), 0xA0); },
     {X({0x7B, 0x01, 0x01, 0x14, 0x0B, 0x53, 0x11, 0x22, 0x33, 0x00, 0x0A, 0x00, 0x44, 0x55, 0, 0, 0, 0})},
     1},
    {"HalvardGainBitOfWindow",
     On(17, 0, 0xC1),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0x20); },
     {X({0x7B, 0x01, 0x55, 0x00, 0x05, 0x04, 0x06, 0x05, 0x33, 0x44, 0x11, 0x22, 0x03, 0x05, 0x66, 0x01})},
     1},
    {"HalvardOtherWindow",
     On(17, 0, 0x41),
     [](CZOL_Net& n) { return Meter8000(n, 2, char(0xA5), 0x0A, 0x20); },
     {X({0x7B, 0x02, 0x55, 0x02, 0x05, 0x04, 0x02, 0x05, 0x33, 0x44, 0x11, 0x22, 0x03, 0x05, 0x66, 0x00})},
     1},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) { return Meter8000(n, 1, char(0xA5), 0x4B, 0); },
     {X(Generic8000(1))},
     0,
     {0}},
};
COMMAND_TABLE(Meter8000Frames, kMeter8000Cases);

// ---- RUV_SetSafeArea ----
int Safe(CZOL_Net& n, uint32_t ub, bool area = true) {
    // The upper board has a version of its own beside the one in Board, and style 15 looks at
    // both, so it is set here for each row.
    n.m_UBBIOSver[2] = ub;
    return n.RUV_SetSafeArea(2, 1, 0x51, 0x52, 0x01, 0x03, area ? gArea.data() : nullptr);
}

// Style 15 adds the 12-byte area only if the board version is at least 0x20071031 and the upper
// board at least 0x20071029; one step lower on either side gives the short form. Style 20 keeps
// the block in place and fills it with zeros when the pointer is null, so the sub ID stays at the
// same position. The 0x79 layout sends bytes 8 to 11 of the area first, then 4 to 7, and leaves
// out the first four. Plain style 17 refuses without sending.
const CommandCase kSafeAreaCases[] = {
    {"Zol8000Refused", On(17), [](CZOL_Net& n) { return Safe(n, 0); }, {}, 0},
    {"Brennic",
     On(17, 0, 0x79),
     [](CZOL_Net& n) { return Safe(n, 0); },
     {X({0x6A, 0x01, 0x00, 0x38, 0x39, 0x3A, 0x3B, 0x34, 0x35, 0x36, 0x37, 0x01})},
     1},
    {"Ruv8004AreaBlock",
     On(15, 0x20071031),
     [](CZOL_Net& n) { return Safe(n, 0x20071029); },
     {X(Cat({{0x6A, 0x01, 0x51, 0x52, 0x01}, gArea}))},
     1},
    {"Ruv8004OlderUpperBoard",
     On(15, 0x20071031),
     [](CZOL_Net& n) { return Safe(n, 0x20071028); },
     {X({0x6A, 0x01, 0x51, 0x52, 0x01})},
     1},
    {"Ruv8004OlderFirmware",
     On(15, 0x20071030),
     [](CZOL_Net& n) { return Safe(n, 0x20071029); },
     {X({0x6A, 0x01, 0x51, 0x52, 0x01})},
     1},
    {"Ruv8001AreaAndSid",
     On(20),
     [](CZOL_Net& n) { return Safe(n, 0); },
     {X(Cat({{0x6A, 0x01, 0x51, 0x52, 0x01}, gArea, {0x03}}))},
     1},
    {"Ruv8001WithoutBlock",
     On(20),
     [](CZOL_Net& n) { return Safe(n, 0, false); },
     {X(Cat({{0x6A, 0x01, 0x51, 0x52, 0x01}, Bytes(12, 0), {0x03}}))},
     1},
    {"OtherShortForm",
     On(13),
     [](CZOL_Net& n) { return Safe(n, 0); },
     {X({0x6A, 0x01, 0x51, 0x52, 0x01})},
     1},
    {"NoRepeat", On(13), [](CZOL_Net& n) { return Safe(n, 0); }, {X({0x6A, 0x01, 0x51, 0x52, 0x01})}, 0, {0}},
};
COMMAND_TABLE(SafeAreaFrames, kSafeAreaCases);

// ---- RUV_CloseAllOSD ----
const CommandCase kCloseAllCases[] = {
    {"OneModule",
     On(17),
     [](CZOL_Net& n) { return n.RUV_CloseAllOSD(2, 1, 0); },
     {X({0x71, 0x01})},
     1,
     {},
     "IP:%IP% ID 2 ---SW 1RUV_CloseAllOSD"},
    {"OneModuleRefused",
     On(17),
     [](CZOL_Net& n) { return n.RUV_CloseAllOSD(2, 0, 0); },
     {X({0x71, 0x00})},
     0,
     {0}},
    {"EveryModuleNoAnswer",
     On(17),
     [](CZOL_Net& n) { return n.RUV_CloseAllOSD(15, 0, 0); },
     {Hex("55 AA FF 00 02 FD 71 00 00")},
     1,
     {kSilent}},
};
// ID 15 addresses every module at once, which gives the address byte 0xFF. No answer is expected
// then, so the call returns 1 even though the emulator stays silent, whereas a single module that
// refuses gives 0.
COMMAND_TABLE(CloseAllFrames, kCloseAllCases);

class OverlayTiming : public CommandTable {};

TEST_F(OverlayTiming, EveryModulePausesHalfASecond) {
    emu.SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.RUV_CloseAllOSD(15, 1, 0), 1);
    // The bound lies slightly below the half second to allow for timer granularity. There is no
    // upper bound, since a busy machine may stretch the pause.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(490));
}

TEST_F(OverlayTiming, SafeAreaAndLabelTraceChannel) {
    // The viewer is created before the commands run, so that it is already there when they write
    // their trace.
    TraceViewer viewer;
    Apply(On(13));
    EXPECT_EQ(net.RUV_SetSafeArea(2, 1, 0, 0, 1, 3, nullptr), 1);
    EXPECT_TRUE(
        viewer.WaitFor("---------------------------------------RUV_SetSafeArea ID32 Subid 3 4:3 Marker 1 "));
    std::string text = "CAM";
    EXPECT_EQ(net.RUV_SetLabel_8000(2, 1, text.data(), 0, Tc(), Bc(), 2, 0, 0, 3, 1), 1);
    // The colours are printed as decimal bytes with nothing between them: C1 C2 C3 becomes
    // 193194195. The fourth text colour byte does not appear.
    EXPECT_TRUE(viewer.WaitFor("RUV_SetLabel_8000 Id 2 SId 3 P 1 193194195-209210211 OsdSize-2 \"CAM\" sw1"));
    // The stored command name is only the front part of the traced line and ends at the window
    // number, before colours, size and text.
    EXPECT_EQ(net.m_CommandName, "RUV_SetLabel_8000 Id 2 SId 3 P 1");
}

} // namespace
} // namespace devlink_test::overlay_commands_tests
