// PLOX text overlay on the wire: line fitting, colour codes, the grid position and the chip/window
// addressing of the text and position frames.
#include "command_table.h"

namespace devlink_test::plox_text_tests {
namespace {

// The text frame: sub-command, P % 2, X, Y, attribute, two colour codes, the text.
Bytes Text(int sub, int window, int X, int Y, uint8_t attribute, uint8_t c1, uint8_t c2,
           const std::string& text) {
    // sub selects the window pair, 2 for windows 0 and 1 and 3 for windows 2 and 3; window is the
    // number within that pair.
    Bytes d{static_cast<uint8_t>(sub),
            static_cast<uint8_t>(window),
            static_cast<uint8_t>(X & 0xFF),
            static_cast<uint8_t>(X >> 8),
            static_cast<uint8_t>(Y & 0xFF),
            static_cast<uint8_t>(Y >> 8),
            attribute,
            c1,
            c2};
    // The text is added without a terminating zero, so the frame's own length marks its end.
    d.insert(d.end(), text.begin(), text.end());
    return F(2, 0xF, d, 0);
}

// The position frame names the chip by 0x0A or 0x0B where the text frame uses sub-command 2 or 3.
Bytes Pos(uint8_t chip, int window, int X, int Y) {
    return F(2, 0xF,
             {chip, static_cast<uint8_t>(window), static_cast<uint8_t>(X & 0xFF),
              static_cast<uint8_t>(X >> 8), static_cast<uint8_t>(Y & 0xFF), static_cast<uint8_t>(Y >> 8)},
             0);
}

Board On(uint8_t style) {
    return {2, style};
}

// Longer than the 26 characters a line may have, so both the line limit and the text limit apply.
const std::string k30(30, 'x');

// X 10 is expected as 12 on the wire, because the command adds 2; Y 20 goes out unchanged.
int Osd1(CZOL_Net& n, int P, int c1, int c2, const char* l1, const char* l2, const char* l3, const char* l4,
         char clear = 0) {
    return n.PLOX_Set_OSD1(2, P, 10, 20, 7, c1, c2, l1, l2, l3, l4, clear);
}

// Colour indexes 0 to 39 map to 0xB0 + index (39 gives 0xD7), and 40 to 49 give 0x00 at both ends;
// 50, 51 and 52 give 0x0A, 0x01 and 0x02. Anything outside 0 to 52 is refused. A line with text
// gets a leading space, which counts towards its 26 characters, and the whole text stops at 46:
// 26, a line feed, a space and 18 letters. Null lines count as empty, and clearing sends four line
// feeds whatever the lines hold.
const CommandCase kTextCases[] = {
    {"OneShortLine",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 0, 5, 50, "A", "", "", ""); },
     {Text(2, 0, 12, 20, 7, 0xB5, 0x0A, "\x20\x41\n\n\n")},
     1,
     {},
     "IP:%IP% ID 2 Process 0---PLOX_Set_OSD1"},
    {"LinesCutTo26AndTextTo46",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 1, 0, 39, k30.c_str(), k30.c_str(), k30.c_str(), k30.c_str()); },
     {Text(2, 1, 12, 20, 7, 0xB0, 0xD7, (" " + std::string(25, 'x') + "\n" + " " + std::string(18, 'x')))},
     1},
    {"EveryLineFilled",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 2, 40, 51, "ab", "cd", "ef", "g"); },
     {Text(3, 0, 12, 20, 7, 0x00, 0x01, " ab\n cd\n ef\n g")},
     1},
    {"MissingLinesAreEmpty",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 3, 49, 52, nullptr, "B", nullptr, nullptr); },
     {Text(3, 1, 12, 20, 7, 0x00, 0x02, "\n B\n\n")},
     1},
    {"ClearWhateverTheLines",
     On(11),
     [](CZOL_Net& n) { return Osd1(n, 0, 5, 5, "A", "B", "C", "D", 1); },
     {Text(2, 0, 12, 20, 7, 0xB5, 0xB5, "\n\n\n\n")},
     1},
    {"GridPosition",
     On(9),
     [](CZOL_Net& n) {
         // The window is cut into tenths: X = 100 + 5 * (200 / 10) + 2 = 202, Y = 50 + 2 * (100 /
         // 10) = 70. The 200 and 100 are width and height, not edges.
         return n.PLOX_Set_OSD(2, 3, 100, 50, 200, 100, 0, 0, 0, 0, 5, 2, 1, 0, 0, "Hi", "", "", "", 0);
     },
     {Text(3, 1, 202, 70, 1, 0xB0, 0xB0, " Hi\n\n\n")},
     1,
     {},
     "IP:%IP% ID 2 Process 3---PLOX_Set_OSD"},
    {"GridPositionWithOffsets",
     On(8),
     [](CZOL_Net& n) {
         // Offsets enlarge the window before the division, and the division drops its fraction
         // before multiplying: (205 + 2 * 5) / 10 = 21 and (99 + 6) / 10 = 10, so row 3 adds 30,
         // not 31.
         return n.PLOX_Set_OSD(2, 0, 100, 50, 205, 99, 3, 4, 5, 6, 1, 3, 1, 0, 0, "", "", "", "", 0);
     },
     {Text(2, 0, 100 + 6 + 21 + 2, 50 + 4 + 3 * 10, 1, 0xB0, 0xB0, "\n\n\n")},
     1},
    {"EmptyStylePasses",
     On(255),
     [](CZOL_Net& n) { return Osd1(n, 0, 1, 2, "", "", "", ""); },
     {Text(2, 0, 12, 20, 7, 0xB1, 0xB2, "\n\n\n")},
     1},
    {"WaitResultPassedOn",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 0, 1, 2, "", "", "", ""); },
     {Text(2, 0, 12, 20, 7, 0xB1, 0xB2, "\n\n\n")},
     -1,
     {0xFF}},
    {"ColourIndexOutsideRefused",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 0, 53, 2, "", "", "", ""); },
     {},
     0},
    {"NegativeColourRefused", On(8), [](CZOL_Net& n) { return Osd1(n, 0, 1, -1, "", "", "", ""); }, {}, 0},
    {"WindowWithoutSubCommandRefused",
     On(8),
     [](CZOL_Net& n) { return Osd1(n, 4, 1, 2, "", "", "", ""); },
     {},
     0},
    {"TesselNotServed", On(3), [](CZOL_Net& n) { return Osd1(n, 0, 1, 2, "", "", "", ""); }, {}, 0},
    {"BroadcastIdRefused",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_OSD1(15, 0, 0, 0, 0, 0, 0, "", "", "", "", 0); },
     {},
     0},
};

// Window 5 is accepted here although the text command refuses window 4. Its bit 1 is clear, giving
// chip 0x0A, and its bit 0 gives window 1, so it shares an address with window 1.
const CommandCase kTextPosCases[] = {
    {"Window3SecondChip",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos(2, 3, 100, 50, 200, 100, 0, 0, 0, 0, 5, 2); },
     {Pos(0x0B, 1, 202, 70)},
     1,
     {},
     "IP:%IP% ID 2 Process 3---PLOX_Set_OSDPos"},
    {"Window0FirstChip",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(2, 0, 10, 300); },
     {Pos(0x0A, 0, 12, 300)},
     1,
     {},
     "IP:%IP% ID 2 Process 0---PLOX_Set_OSDPos1"},
    {"Window5ByItsBits",
     On(9),
     [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(2, 5, 0, 0); },
     {Pos(0x0A, 1, 2, 0)},
     1},
    {"TesselNotServed", On(13), [](CZOL_Net& n) { return n.PLOX_Set_OSDPos1(2, 0, 0, 0); }, {}, 0},
};

// Text and position rows run through the same fixture, since both expect whole frames.
class PloxTextFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PloxTextFrames, SentAndAcknowledged) {
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Text, PloxTextFrames, ::testing::ValuesIn(kTextCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Position, PloxTextFrames, ::testing::ValuesIn(kTextPosCases), CaseName);

} // namespace
} // namespace devlink_test::plox_text_tests
