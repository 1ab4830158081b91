// Audio, alarm and tally commands on the wire: TEQ meter and label items, the TEQ alarm block, audio
// monitors, tally, the TSL address map and the alarm switches, one table per command.
#include "flash_fixture.h"
#include "overlay_test_support.h"

namespace devlink_test::audio_tally_tests {
namespace {

// Turns one table into a test suite of its own, with one test per row. Suite becomes a class name,
// so it must be unique in this namespace. The last line has no semicolon; the use supplies it.
#define COMMAND_TABLE(Suite, cases)                                                                          \
    class Suite : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};                 \
    TEST_P(Suite, OnTheWire) {                                                                               \
        Run(GetParam());                                                                                     \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(cases), CaseName)

// The tables below copy these blocks into their expected frames while globals are being
// initialised. That runs in order of definition within a source file, so a block must stand above
// the table that uses it.
Bytes gMeterItem = Seq(0x40, 17);
// 16 running bytes and the 4 letters make 20, and zeros fill the record up to its 51 bytes, the
// 0x33 seen in the label frames.
Bytes gLabelItem = [] {
    Bytes b = Seq(0x10, 16);
    const std::string text = "LEFT";
    b.insert(b.end(), text.begin(), text.end());
    b.resize(51, 0);
    return b;
}();
// One byte longer than the largest accepted block, so the refused length of 34 still points at
// real data.
Bytes gAlarm = Seq(0x60, 34);

// ---- TEQ_SetMeter_8000 (items sent in the frame; the upload path is below) ----
const CommandCase kTeqMeterCases[] = {
    {"OneItem",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetMeter_8000(2, 1, 3, 17, gMeterItem.data(), 0); },
     {X(Cat({{0x87, 0x01, 0x03, 0x11}, gMeterItem}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetTEQMeter_8000"},
    {"OtherFlagNoUpload",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetMeter_8000(2, 2, 4, 17, nullptr, 0); },
     {Hex("55 AA 2F D0 04 FB 87 00 04 11 00")},
     1},
    {"NoRepeat",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetMeter_8000(2, 2, 4, 17, nullptr, 0); },
     {Hex("55 AA 2F D0 04 FB 87 00 04 11 00")},
     0,
     {0}},
    {"ShortItemRefused",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetMeter_8000(2, 1, 3, 16, gMeterItem.data(), 0); },
     {},
     0},
    {"CountBeyondItsByteRefused",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetMeter_8000(2, 2, 256, 17, nullptr, 0); },
     {},
     0},
};
// Flag 1 carries the item in the frame, while flag 2 sends only a zero flag, the count and the
// item size. In 04 FB 87 00 04 11 00, 04 counts the bytes 87 to 11 and FB is its complement. An
// item size of 16, or a count of 256 that no byte can hold, returns 0 and sends nothing.
COMMAND_TABLE(TeqMeterFrames, kTeqMeterCases);

// ---- TEQ_SetLabel_8000 ----
const CommandCase kTeqLabelCases[] = {
    {"OneItem",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetLabel_8000(2, 1, 5, 51, gLabelItem.data(), 0x21); },
     {X(Cat({{0x86, 0x01, 0x05, 0x33, 0x0F}, gLabelItem}))},
     1,
     {},
     "IP:%IP% ID 2 ---TEQ_SetLabel_8000"},
    {"OtherFlagOlderFirmware",
     On(19, 0x20071231),
     [](CZOL_Net& n) { return n.TEQ_SetLabel_8000(2, 2, 4, 51, nullptr, 0x21); },
     {X({0x86, 0x00, 0x04, 0x33})},
     1},
    {"OtherFlagExtraFromGate",
     On(19, 0x20080101),
     [](CZOL_Net& n) { return n.TEQ_SetLabel_8000(2, 2, 4, 51, nullptr, 0x21); },
     {X({0x86, 0x00, 0x04, 0x33, 0x21})},
     1},
    {"ShortItemRefused",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetLabel_8000(2, 1, 5, 50, gLabelItem.data(), 0); },
     {},
     0},
};
// The last argument, 0x21, reaches the wire only with flag 2 and firmware from 0x20080101; a day
// earlier the frame ends at the item size. With flag 1 the byte before the item is 0x0F whatever
// was passed here.
COMMAND_TABLE(TeqLabelFrames, kTeqLabelCases);

// ---- TEQ_SetAlarm_8000 ----
const CommandCase kTeqAlarmCases[] = {
    {"FiveBytes",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetAlarm_8000(2, 5, gAlarm.data()); },
     {X(Cat({{0x88}, Seq(0x60, 5)}))},
     1,
     {},
     "IP:%IP% ID 2 ---TEQ_SetAlarm_8000"},
    {"LargestBlock",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetAlarm_8000(2, 33, gAlarm.data()); },
     {X(Cat({{0x88}, Seq(0x60, 33)}))},
     1},
    {"BlockBeyondTheFrameRefused",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetAlarm_8000(2, 34, gAlarm.data()); },
     {},
     0},
    {"NegativeLengthRefused",
     On(19),
     [](CZOL_Net& n) { return n.TEQ_SetAlarm_8000(2, -1, gAlarm.data()); },
     {},
     0},
};
// The block follows the command byte unchanged. Lengths 34 and -1 must return 0 before anything is
// sent.
COMMAND_TABLE(TeqAlarmFrames, kTeqAlarmCases);

// ---- RUV_AudioMonitor ----
Bytes gSourceTypes = {1, 0, 3, 2}; // bit 0 of each: 1 0 1 0
Bytes gMonitorBytes = Seq(0x21, 6);
// Only bit 0 of each entry counts, which is why 0xFF gives 1 and 2 gives 0. The first entry is the
// lowest bit, so entries 1, 2 and 4 make 2 + 4 + 16 = 22, the 0x16 that ends the frame.
Bytes gMsChannels = {0, 1, 1, 0, 0xFF, 2}; // 0 1 1 0 1 0

const CommandCase kAudioMonitorCases[] = {
    {"FlagBits",
     On(13),
     [](CZOL_Net& n) {
         // The source types fold to 1 + 4 = 5, the low half of 0x75. The two arguments after the
         // module ID supply the 0x70.
         return n.RUV_AudioMonitor(2, 3, 0x03, gSourceTypes.data(), gMonitorBytes.data(), gMsChannels.data(),
                                   0);
     },
     {X(Cat({{0x6C, 0x75}, gMonitorBytes, {0x16}}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetMeterCheckSource:3 CheckAudio:3 SourceType: 5 CheckSDI_MSChannel: 22 "},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) {
         // With both of those arguments zero, only the source bits are left and the byte is 0x05.
         // The zero answer makes the call fail, and the frame is still expected only once.
         return n.RUV_AudioMonitor(2, 0, 0, gSourceTypes.data(), gMonitorBytes.data(), gMsChannels.data(), 0);
     },
     {X(Cat({{0x6C, 0x05}, gMonitorBytes, {0x16}}))},
     0,
     {0}},
};
COMMAND_TABLE(AudioMonitorFrames, kAudioMonitorCases);

// ---- RUV_AudioMonitor_8000 ----
unsigned short gDelays[8] = {0x1211, 0x2221, 0x3231, 0x4241, 0x5251, 0x6261, 0x7271, 0x8281};
Bytes gMonitorExtra = {0xE1, 0xE2, 0xE3, 0xE4};

// Passing false hands over a null delay pointer, to show what the forms with delays send in its
// place.
int Monitor8000(CZOL_Net& n, bool delays = true) {
    // The low and high byte of each delay differ, so a frame shows which were sent: 0x1211 appears
    // as 11 12 in the two-byte form and as 11 alone in the one-byte form.
    return n.RUV_AudioMonitor_8000(2, 1, 0x0A, 0x3B, 0x0C, delays ? gDelays : nullptr, 0,
                                   gMonitorExtra.data());
}

const CommandCase kAudioMonitor8000Cases[] = {
    {"Brennic",
     On(17, 0, 0x78),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0C, 0x0B, 0x11, 0x0A, 0x01, 0x31, 0x21})},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetMeterprocess:1 IsCheckAudio:10 MeterLR: 59 MSChannel: 12  dealy 1211 2221 12849 "
     "16961 "
     "21073 25185 29297 33409"},
    {"Ruv8004DelaysAsStored",
     On(0x8F, 0x20070504),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C, 0x11, 0x12, 0x21, 0x22, 0x31, 0x32,
         0x41, 0x42, 0x51, 0x52, 0x61, 0x62, 0x71, 0x72, 0x81, 0x82})},
     1},
    {"Ruv8004WithoutDelays",
     On(15, 0x20070504),
     [](CZOL_Net& n) { return Monitor8000(n, false); },
     {X(Cat({{0x6C, 0x01, 0x0A, 0x3B, 0x0C}, Bytes(16, 0)}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_SetMeterprocess:1 IsCheckAudio:10 MeterLR: 59 MSChannel: 12 "},
    {"Ruv8004OlderFirmware",
     On(15, 0x20070503),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C})},
     1},
    {"HalvardLowBytesAndExtra",
     On(17, 0x20101121, 0xC1),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C, 0x11, 0x21, 0x31, 0x41, 0xE1, 0xE2, 0xE3, 0xE4})},
     1},
    {"Zol8000AfterGate",
     On(17, 0x20101121),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C, 0x11, 0x21, 0x31, 0x41})},
     1},
    {"Zol8000AtGate",
     On(17, 0x20101120),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C})},
     1},
    {"Other",
     On(13, 0x20200101),
     [](CZOL_Net& n) { return Monitor8000(n); },
     {X({0x6C, 0x01, 0x0A, 0x3B, 0x0C})},
     1},
};
// Family 15 sends all eight delays, low byte first, from 0x20070504, or 16 zero bytes when the
// pointer is null. Type 17 sends the low bytes of the first four only after 0x20101120, and board
// code 0xC1 adds the four extra bytes. Type 13 sends no delays even with a late date. The first
// row's log line prints two delays in hex and the rest in decimal, so 0x3231 reads 12849.
COMMAND_TABLE(AudioMonitor8000Frames, kAudioMonitor8000Cases);

// ---- TEQ_AudioMonitor_8000 ----
const CommandCase kTeqMonitorCases[] = {
    {"OlderFirmware",
     On(19, 0x20061106),
     [](CZOL_Net& n) { return n.TEQ_AudioMonitor_8000(2, 0x05, 0x01); },
     {Hex("55 AA 2F D0 02 FD 6C 05 00")},
     1,
     {},
     "IP:%IP% ID 2 ---TEQ_AudioMonitor_8000nsource:5 id 2 Sid 1"},
    {"FromGateCarriesSid",
     On(19, 0x20061107),
     [](CZOL_Net& n) { return n.TEQ_AudioMonitor_8000(2, 0x05, 0x01); },
     {Hex("55 AA 2F D0 03 FC 6C 05 01 00")},
     1},
};
// From 0x20061107 the sub-ID follows the source. The length byte then grows from 02 to 03 and its
// complement drops from FD to FC.
COMMAND_TABLE(TeqMonitorFrames, kTeqMonitorCases);

// ---- RUV_Tally ----
Bytes gTallyColour = {0xB1, 0xB2, 0xB3};

const CommandCase kTallyCases[] = {
    {"Zol8000Refused",
     On(17),
     [](CZOL_Net& n) { return n.RUV_Tally(2, 1, 0x11, 0x12, gTallyColour.data(), 0x13); },
     {},
     0},
    {"Ruv8004WithT3",
     On(0x8F),
     [](CZOL_Net& n) { return n.RUV_Tally(2, 1, 0x11, 0x12, gTallyColour.data(), 0x13); },
     {X({0x6B, 0x01, 0x11, 0x12, 0xB1, 0xB2, 0xB3, 0x13})},
     1},
    {"Other",
     On(13),
     [](CZOL_Net& n) { return n.RUV_Tally(2, 1, 0x11, 0x12, gTallyColour.data(), 0x13); },
     {X({0x6B, 0x01, 0x11, 0x12, 0xB1, 0xB2, 0xB3})},
     1},
    {"NoRepeat",
     On(13),
     [](CZOL_Net& n) { return n.RUV_Tally(2, 1, 0x11, 0x12, gTallyColour.data(), 0x13); },
     {X({0x6B, 0x01, 0x11, 0x12, 0xB1, 0xB2, 0xB3})},
     0,
     {0}},
};
// Type 17 is refused without a frame. The last argument, 0x13, is sent only to family 15; type 13
// gets the same frame without it. The 0x80 in 0x8F does not change the family.
COMMAND_TABLE(TallyFrames, kTallyCases);

// ---- RUV_Tally_8000 ----
Bytes gTable = Seq(0x80, 20);
// The four colours run from 1 to 12 without a repeat, so a swapped pair shows up both in the frame
// and in the log line.
Bytes gGpiLabel = {0x01, 0x02, 0x03}, gGpiBorder = {0x04, 0x05, 0x06};
Bytes gSerialLabel = {0x07, 0x08, 0x09}, gSerialBorder = {0x0A, 0x0B, 0x0C};

// Shared by both rows, so the frames can differ only through the module type.
int Tally8000(CZOL_Net& n) {
    return n.RUV_Tally_8000(2, 0x01, 0x02, gTallyColour.data(), gTable.data(), gGpiLabel.data(),
                            gGpiBorder.data(), gSerialLabel.data(), gSerialBorder.data(), 3);
}
// The order on the wire is not the order of the arguments: the table is passed before the GPI
// colours but sent after them.
const Bytes kTally8000 =
    Cat({{0x7C, 0x01, 0x02}, gTallyColour, gGpiLabel, gGpiBorder, gTable, gSerialLabel, gSerialBorder});

const CommandCase kTally8000Cases[] = {
    {"WireOrder",
     On(17),
     Tally8000,
     {X(kTally8000)},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_Tally_8000Isshow 1 IsFlash 2 GPILableColor 1 2 3 \r GPIBorderColor 4 5 6 \r "
     "SerialLableColor 7 8 9 \r SerialBorderColor 10 11 12 TallyTable ---"},
    {"Ruv8001Sid",
     On(20),
     Tally8000,
     {X(Cat({kTally8000, {0x03}}))},
     1,
     {},
     "IP:%IP% ID 2 ---event19:147 ---"},
};
// Type 20 appends the last argument, sub-ID 3, to the same bytes; type 17 leaves it out.
COMMAND_TABLE(Tally8000Frames, kTally8000Cases);

// ---- RUV_Tally2Address ----
Bytes gAddressMap = Seq(0x01, 30);

const CommandCase kTally2AddressCases[] = {
    {"Acknowledged",
     On(17),
     [](CZOL_Net& n) { return n.RUV_Tally2Address(2, gAddressMap.data(), 0x02); },
     {X(Cat({{0x6F, 0x02}, gAddressMap}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_Tally2Address"},
    {"ErrorStatusIsFailure",
     On(17),
     [](CZOL_Net& n) { return n.RUV_Tally2Address(2, gAddressMap.data(), 0x02); },
     {X(Cat({{0x6F, 0x02}, gAddressMap}))},
     0,
     {0}},
    {"EveryModuleNoAnswer",
     On(17),
     [](CZOL_Net& n) { return n.RUV_Tally2Address(15, gAddressMap.data(), 0x02); },
     {F(15, 0xF, Cat({{0x6F, 0x02}, gAddressMap}), 0)},
     1,
     {kSilent}},
};
// The flag is passed after the map but sent before it. A zero answer makes the call fail for one
// module. Module ID 15 addresses every module and waits for no answer, so silence still counts as
// success there.
COMMAND_TABLE(Tally2AddressFrames, kTally2AddressCases);

class TallyMap : public CommandTable {};

// The counterpart of the row for every module: a single module that stays silent makes the call
// return 0.
TEST_F(TallyMap, UnansweredMapIsFailure) {
    Apply(On(17));
    emu.SetSilent(true);
    EXPECT_EQ(net.RUV_Tally2Address(2, gAddressMap.data(), 0), 0);
}

// ---- RUV_Alarm_8000 ----
Bytes gR = Seq(0x00, 32), gB8 = Seq(0x40, 4), gB9 = Seq(0x44, 4), gB10 = Seq(0x48, 4);
// Each block starts at its own value, so a byte in an expected frame can be traced to its source:
// 0x58 is entry 8 of gB12 and 0x61 is entry 1 of gB13.
Bytes gB12 = Seq(0x50, 14), gB13 = Seq(0x60, 14), gB14 = Seq(0x70, 28);

// 0x1234 tells the one-byte and two-byte forms apart: some frames carry only 0x34, others 0x34 and
// then 0x12. The log prints the full value, 4660.
int Alarm(CZOL_Net& n) {
    return n.RUV_Alarm_8000(2, 0x1234, 0xA1, 0xA2, 0xA3, 0xA4, gR.data(), gB8.data(), gB9.data(), gB10.data(),
                            0xAB, gB12.data(), gB13.data(), gB14.data(), 0xAF);
}
// There is no bounds check, so from + count must not exceed the block's size.
Bytes Part(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}
// Only the low byte of the first switch value is in this common start.
const Bytes kSwitches = {0x7D, 0x34, 0xA1, 0xA2, 0xA3, 0xA4};
// From here each form extends the one before, so a change to one moves all the later ones. The
// sizes are 34, 37, 51, 55, 56 and 64 bytes for kF to kK.
const Bytes kF = Cat({kSwitches, Part(gR, 0, 16), gB8, gB9, gB10});
const Bytes kG = Cat({kF, {0xAB}, Part(gB12, 0, 2)});
const Bytes kH = Cat({kG, gB13});
const Bytes kI = Cat({kH, Part(gB14, 0, 4)});
// The same value as entry 16 of gB14. kK goes on with entries 20 to 27, so entries 4 to 15 and 17
// to 19 are never sent.
const Bytes kJ = Cat({kI, {0x80}});
const Bytes kK = Cat({kJ, Part(gB14, 20, 8)});
// Every fourth byte of gR. Its bytes equal their positions, so these are entries 0, 4, 8 and so on
// up to 28.
const Bytes kQuarterR = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C};

const CommandCase kAlarmCases[] = {
    {"A_Ruv8001",
     On(20),
     Alarm,
     {X(Cat({kF, {0xAB}, Part(gB12, 0, 2), Part(gB13, 0, 3), {0xAF}}))},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_Alarm_8000Switch 4660 NVSwitch 161 NASwitch 162 VCSwitch 163 CCSwitch 164 "
     "reactiontime "
     "0---"},
    {"B_Brennic",
     On(17, 0x20100101, 0xF9),
     Alarm,
     {X({0x7D, 0x70, 0x01, 0x60, 0x61, 0xA1, 0x80, 0x00, 0,    0,   0,
         0xA2, 0x01, 0xAB, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x01})},
     1},
    {"C_Halvard2H2U",
     On(17, 0x20100101, 0xC1),
     Alarm,
     {X(Cat({{0x7D, 0x34, 0x12, 0xA1},
             kQuarterR,
             {0x40, 0x44, 0x48, 0xA2 | 0x00},
             Part(gB14, 0, 4),
             {0x01, 0x05, 0x09, 0x0D}}))},
     1},
    {"D_Zol8000AfterGate",
     On(17, 0x20090601),
     Alarm,
     {X(Cat({{0x7D, 0x34, 0x12, 0xA1}, kQuarterR, {0x40, 0x44, 0x48}}))},
     1},
    {"E_Zol8000AtGateByDate", On(17, 0x20051030), Alarm, {X(Cat({kSwitches, {0x00}}))}, 1},
    {"F", On(13, 0x20051031), Alarm, {X(kF)}, 1},
    {"G", On(13, 0x20060921), Alarm, {X(kG)}, 1},
    {"H", On(13, 0x20070616), Alarm, {X(kH)}, 1},
    {"I_62Bytes", On(13, 0x20090301), Alarm, {X(kI)}, 1},
    {"J", On(13, 0x20090715), Alarm, {X(kJ)}, 1},
    {"K_71Bytes", On(13, 0x20090818), Alarm, {X(kK)}, 1},
    {"NoRepeat", On(13, 0x20090818), Alarm, {X(kK)}, 0, {0}},
};
// Rows F to K use type 13 throughout, so the firmware date alone picks the form, and later dates
// give longer frames. Type 17 has shorter forms of its own, chosen by date and board code: the
// switches and a zero at 0x20051030, the quarter table at 0x20090601. Type 20 takes the start of
// form G and adds three bytes of gB13 and the closing 0xAF.
COMMAND_TABLE(AlarmFrames, kAlarmCases);

// Framing adds 7 bytes to the payload: 34 becomes 41, 51 becomes 58, 55 becomes 62 and 64 becomes
// 71. This catches a form whose parts were changed by mistake, since the table would then compare
// against the wrong bytes.
TEST(AlarmForms, SizesOfTheForms) {
    EXPECT_EQ(X(kI).size(), 62u);
    EXPECT_EQ(X(kK).size(), 71u);
    EXPECT_EQ(X(kF).size(), 41u);
    EXPECT_EQ(X(kH).size(), 58u);
}

// ---- TEQ items uploaded into the controller first ----
class TeqUpload : public FlashLink {
  protected:
    // The controller's transfer window.
    Bytes Window(size_t n) { return model.Memory(2, 8, kWindowBase >> 16, kWindowBase & 0xFFFF, n); }
};

// Flag 0 writes the records into the transfer window first and then sends a short frame with only
// their count and size. Both halves are checked: the frame, and the memory of the emulated
// controller.
TEST_P(TeqUpload, ItemsWrittenThenAnnounced) {
    Module(2, 19, 0x20090101);
    // Four records of 17 bytes make 68, more than the single record that travels inside a frame.
    Bytes items = Seq(0x01, 4 * 17);
    EXPECT_EQ(net.TEQ_SetMeter_8000(2, 0, 4, 17, items.data(), 0), 1);
    const auto frames = FramesOf(0x87);
    // ASSERT stops here when the frame is missing, since the next line reads the first entry.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw, Hex("55 AA 2F D0 04 FB 87 00 04 11 00"));
    EXPECT_EQ(Window(items.size()), items);

    Bytes labels = Seq(0x20, 2 * 51);
    EXPECT_EQ(net.TEQ_SetLabel_8000(2, 0, 2, 51, labels.data(), 0x07), 1);
    const auto labelFrames = FramesOf(0x86);
    ASSERT_EQ(labelFrames.size(), 1u);
    // The date is past 0x20080101, so the extra byte 0x07 is included and the length is 05 instead
    // of 04.
    EXPECT_EQ(labelFrames[0].raw, Hex("55 AA 2F D0 05 FA 86 00 02 33 07 00"));
    // The labels are read back from the same base as the meter items, so the second upload
    // replaces the start of the first.
    EXPECT_EQ(Window(labels.size()), labels);
}

// A record carried in the frame itself is kept apart from the uploaded blocks.
TEST_P(TeqUpload, SingleRecordsAreKeptApart) {
    Module(2, 19, 0x20090101);
    // Empties both lists, as the end of the test confirms, so only the two records sent below can
    // be found.
    store.ClearTEQBlocks();
    Bytes label = Seq(0x40, 51), meter = Seq(0x90, 17);
    EXPECT_EQ(net.TEQ_SetLabel_8000(2, 1, 1, 51, label.data(), 0), 1);
    EXPECT_EQ(net.TEQ_SetMeter_8000(2, 1, 1, 17, meter.data(), 0), 1);
    EXPECT_TRUE(store.TEQBlocks().empty());
    const auto singles = store.TEQSingles();
    // The records are kept in the order sent, label first, and each has its own entry.
    ASSERT_EQ(singles.size(), 2u);
    EXPECT_TRUE(singles[0].label);
    EXPECT_EQ(singles[0].records, std::vector<Bytes>{label});
    EXPECT_FALSE(singles[1].label);
    EXPECT_EQ(singles[1].records, std::vector<Bytes>{meter});
    store.ClearTEQBlocks();
    EXPECT_TRUE(store.TEQSingles().empty());
}

// Without the window base nothing can be uploaded. The call must return 0 and leave out the 0x87
// frame, which would announce records that were never written.
TEST_P(TeqUpload, FailedUploadTriedTwiceThenRefused) {
    Module(2, 19, 0x20090101);
    emu.SetSilent(true); // the window base is never read
    Bytes items = Seq(0x01, 17);
    EXPECT_EQ(net.TEQ_SetMeter_8000(2, 0, 1, 17, items.data(), 0), 0);
    EXPECT_TRUE(FramesOf(0x87).empty());
}

INSTANTIATE_TEST_SUITE_P(Link, TeqUpload, ::testing::Values(false), LinkName);

} // namespace
} // namespace devlink_test::audio_tally_tests
