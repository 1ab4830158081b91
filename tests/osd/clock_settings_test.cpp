// The clock record's layout and encodings, the firmware gates of the clock features, the size
// tables, the time-zone default and the [Label] font.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/temp_dir.h"
#include "moduledb/tables/module_table.h"
#include "osd/clock_settings.h"
#include "osd/label_font.h"
#include "platform/profile_ini.h"

namespace clock_settings_tests {

namespace {

// These sizes and offsets are a file format: a field added, widened or moved makes existing
// records read wrongly.
TEST(ClockRecord, FieldsInOrderWithTheirWidthsFourBeforeTheImages) {
    // I_ClockState, I_ClockRate, B_CountType, the four colours, B_LabelType, B_LabelText (34 and the
    // 6 unused), B_LabelSize, B_ClockBorder, 4 unused, B_ExtendParameter: 97 bytes as files carry it.
    const tclock c{};
    EXPECT_EQ(sizeof c.ClockFlags, 4u);
    EXPECT_EQ(sizeof c.ClockRate, 32u);
    EXPECT_EQ(sizeof c.ClockText, 40u);
    // These come to 21 bytes, the four colours taking three each. With the 4, 32 and 40 above that
    // makes the 97.
    EXPECT_EQ(sizeof c.ClockCount + sizeof c.ClockFontColor + sizeof c.ClockBackColor +
                  sizeof c.ClockLabelFore + sizeof c.ClockLabelBack + sizeof c.ClockLabelFlags +
                  sizeof c.ClockLabelSize + sizeof c.ClockBorder + sizeof c.ClockReserved +
                  sizeof c.ClockExtend,
              1u + 12u + 1u + 1u + 1u + 4u + 1u);
    const std::size_t order[] = {
        offsetof(tclock, ClockFlags),     offsetof(tclock, ClockRate),       offsetof(tclock, ClockCount),
        offsetof(tclock, ClockFontColor), offsetof(tclock, ClockBackColor),  offsetof(tclock, ClockLabelFore),
        offsetof(tclock, ClockLabelBack), offsetof(tclock, ClockLabelFlags), offsetof(tclock, ClockText),
        offsetof(tclock, ClockLabelSize), offsetof(tclock, ClockBorder),     offsetof(tclock, ClockReserved),
        offsetof(tclock, ClockExtend),    offsetof(tclock, ClockFlagsCopy)};
    // Offsets must rise strictly, so exchanging two fields fails with the index of the pair.
    // ClockFlagsCopy follows ClockExtend and lies outside the 97 bytes.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1], order[i]) << i;
    // The distances also rule out padding: 40 bytes of text lead straight to the label size, and
    // one border byte and four reserved ones to ClockExtend.
    EXPECT_EQ(offsetof(tclock, ClockFontColor) - offsetof(tclock, ClockCount), 1u);
    EXPECT_EQ(offsetof(tclock, ClockText) - offsetof(tclock, ClockLabelFlags), 1u);
    EXPECT_EQ(offsetof(tclock, ClockLabelSize) - offsetof(tclock, ClockText), 40u);
    EXPECT_EQ(offsetof(tclock, ClockExtend) - offsetof(tclock, ClockBorder), 5u);
    EXPECT_EQ(std::size(tmodule{}.B_Clock), 4u);
    // The images begin directly after the four clocks, with no field or padding between.
    EXPECT_EQ(offsetof(tmodule, B_Image), offsetof(tmodule, B_Clock) + sizeof(tmodule{}.B_Clock));
}

TEST(ClockEncodings, CountTypeLabelTypeBorderAndExtend) {
    // Count type: bit 0 up, bits 3-7 the hour code + 1 with daylight saving, bits 1-2 clear.
    EXPECT_EQ(CountTypeByte(true, 0, false), 0x01);
    EXPECT_EQ(CountTypeByte(false, 21, false), 21 << 3);
    EXPECT_EQ(CountTypeByte(true, 21, true), (22 << 3) | 1);
    // Code 23 with daylight saving becomes 24 and is not wrapped to 0; the five bits have room for
    // up to 31.
    EXPECT_EQ(CountTypeByte(false, 23, true), 24 << 3);
    EXPECT_TRUE(CountsUp(0x09));
    // 0xB9 is 10111 001 in binary: the upper five bits are 23 and bit 0 counts up.
    EXPECT_EQ(CountZoneCode(0xB9), 23);
    EXPECT_EQ(CountTypeByte(true, 5, true) & 0x06, 0);
    // Label type: bit 0 shown; 0x0A (any value of 2 or more) a bitmap label.
    EXPECT_FALSE(IsBmpLabelType(kLabelShown));
    EXPECT_TRUE(IsBmpLabelType(kBmpLabel | kLabelShown));
    EXPECT_TRUE(IsBmpLabelType(2));
    // Border: bit 0; bits 1-7 the analog size index.
    EXPECT_EQ(ClockBorderByte(true, 4), 0x09);
    EXPECT_EQ(AnalogSizeIndex(0x09), 4);
    EXPECT_TRUE(HasBorder(0x09));
    EXPECT_FALSE(HasBorder(0x08));
    // Extend: bit 1 frame, bit 2 24 hours, bits 4-7 the transparency value / 16.
    EXPECT_EQ(WithTransparency(kExtendFrame | kExtend24Hours, 128), 0x86);
    // The old upper four bits are replaced, not merged: 50 / 16 is 3 after truncation, so 0xF6
    // becomes 0x36.
    EXPECT_EQ(WithTransparency(0xF6, 50), 0x36);
    EXPECT_EQ(TransparencyStep(0x36), 3);
    // State: bits 2-4 the source, other bits kept.
    EXPECT_EQ(WithClockSource(kClockShown | kClockLogo | 0x1C, kSourceNTP), kClockShown | kClockLogo | 0x14);
    EXPECT_EQ(ClockSource(0x57), kSourceNTP);
}

// The argument is an offset in minutes. It is cut to whole hours toward zero and negative hours
// get 24 added: -210 minutes is -3 hours, code 21, where rounding down would give 20. Minus 30
// minutes is hour 0.
TEST(ClockEncodings, HourCodeTruncatesTowardZeroModulo24) {
    EXPECT_EQ(ZoneHourCode(-12 * 60), 12);
    EXPECT_EQ(ZoneHourCode(-(3 * 60 + 30)), 21);
    EXPECT_EQ(ZoneHourCode(0), 0);
    EXPECT_EQ(ZoneHourCode(5 * 60 + 45), 5);
    EXPECT_EQ(ZoneHourCode(13 * 60), 13);
    EXPECT_EQ(ZoneHourCode(-30), 0);
}

// The default is ORed into the stored byte, not put in its place. Bit 7 is daylight saving and
// stays apart from the index in the low seven bits.
TEST(ClockTimeZone, TheOpeningDefaultAndOutOfRangeIndices) {
    EXPECT_EQ(TimeZoneWithDefault(0), 0x19);    // empty: the Greenwich entry
    EXPECT_EQ(TimeZoneWithDefault(0x80), 0x99); // daylight kept
    EXPECT_EQ(TimeZoneWithDefault(0x21), 0x39); // 57: a valid index stays as the OR gives it
    EXPECT_EQ(TimeZoneWithDefault(0x46), 25);   // 0x5F = 95: beyond the list
    // 0x40 | 0x19 is 0x59 = 89, beyond the list, so the index falls back to 25 while bit 7 is
    // kept.
    EXPECT_EQ(TimeZoneWithDefault(0xC0), 0x80 | 25);
    // 73 is the last valid index. Bit 7 is dropped before the bound is checked, so 0xFF is tried
    // as 127 and gives 25.
    EXPECT_EQ(TimeZoneIndex(73), 73);
    EXPECT_EQ(TimeZoneIndex(74), 25);
    EXPECT_EQ(TimeZoneIndex(0xFF), 25);
    EXPECT_EQ(TimeZoneIndex(0x80 | 12), 12);
}

// One predicate at both sides of its bound.
struct GateCase {
    const char* name;
    bool (*gate)(const ClockModule&);
    ClockModule module;
    bool expected;
};

// Dates left out are 0, which lies before every bound, so a case opens only the gates it names a
// date for.
ClockModule Family15(DWORD bios, DWORD osd = 0, BYTE analog = 0) {
    ClockModule m;
    m.type = 15;
    m.bios = bios;
    m.osd = osd;
    m.analogClock = analog;
    return m;
}

// The OSD date comes last here, unlike in Family15, where it follows the BIOS date.
ClockModule Type17(DWORD bios, DWORD mainBoard = 0, BYTE kind = 0, BYTE subType = 0, DWORD osd = 0) {
    ClockModule m;
    m.type = 17;
    m.bios = bios;
    m.mainBoard = mainBoard;
    m.outputKind = kind;
    m.subType = subType;
    m.osd = osd;
    return m;
}

class ClockGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(ClockGates, HoldAtTheirBounds) {
    EXPECT_EQ(GetParam().gate(GetParam().module), GetParam().expected);
}

// Gives the check the plain one-argument form that GateCase::gate points to.
bool NTP(const ClockModule& m) {
    return NTPSelectable(m);
}

// An inclusive bound is tried on the day before and the day itself, an exclusive one on the day
// itself and the day after. The other dates are chosen so that one date decides: the size 5 cases
// for 'z' have a BIOS of 0x20070701, before the type 17 bound, so only the OSD date can open them.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ClockGates,
    ::testing::Values(
        // NTP from 0x20070111 (inclusive).
        GateCase{"NtpBefore", NTP, Family15(0x20070110), false},
        GateCase{"NtpFrom", NTP, Family15(0x20070111), true},
        // Source-capable: family 15 after 0x20060101 (exclusive).
        GateCase{"SourceAt", IsSourceCapable, Family15(0x20060101), false},
        GateCase{"SourceAfter", IsSourceCapable, Family15(0x20060102), true},
        // 'z' modules with both dates after 0x20070514; the Halvard sub-types whatever the dates.
        GateCase{"ZBothAfter", IsSourceCapable, Type17(0x20070515, 0x20070515, 'z'), true},
        GateCase{"ZBiosAt", IsSourceCapable, Type17(0x20070514, 0x20070515, 'z'), false},
        GateCase{"ZBoardAt", IsSourceCapable, Type17(0x20070515, 0x20070514, 'z'), false},
        GateCase{"NotZ", IsSourceCapable, Type17(0x20090101, 0x20090101, 'y'), false},
        GateCase{"Halvard40", IsSourceCapable, Type17(0, 0, 0, 0x40), true},
        GateCase{"Halvard41", IsSourceCapable, Type17(0, 0, 0, 0x41), true},
        GateCase{"Type17Clock", IsClockModule, Type17(0), true},
        GateCase{"Type18Clock", IsClockModule, {18}, false},
        // Size "5": family 15 from OSD 0x20070723, type 17 from BIOS 0x20070808, 'z' from OSD 0x20070725.
        GateCase{"Size5Osd15Before", LabelSize5Removed, Family15(0x20090101, 0x20070722), false},
        GateCase{"Size5Osd15From", LabelSize5Removed, Family15(0x20090101, 0x20070723), true},
        GateCase{"Size5Bios17Before", LabelSize5Removed, Type17(0x20070807), false},
        GateCase{"Size5Bios17From", LabelSize5Removed, Type17(0x20070808), true},
        GateCase{"Size5ZOsdBefore", LabelSize5Removed, Type17(0x20070701, 0x20070701, 'z', 0, 0x20070724),
                 false},
        GateCase{"Size5ZOsdFrom", LabelSize5Removed, Type17(0x20070701, 0x20070701, 'z', 0, 0x20070725),
                 true},
        // Analog size after 0x20060313, logo after 0x20060321 (analog family 15), exclusive.
        GateCase{"AnalogSizeAt", HasAnalogSizeChoice, Family15(0x20060313), false},
        GateCase{"AnalogSizeAfter", HasAnalogSizeChoice, Family15(0x20060314), true},
        GateCase{"LogoAt", HasOnScreenLogo, Family15(0x20060321, 0, 1), false},
        GateCase{"LogoAfter", HasOnScreenLogo, Family15(0x20060322, 0, 1), true},
        GateCase{"LogoDigital", HasOnScreenLogo, Family15(0x20090101, 0, 0), false},
        // Background colour, frame, format and transparency from 0x20090804, digital only.
        GateCase{"LookBefore", HasClockLook, Family15(0x20090803), false},
        GateCase{"LookFrom", HasClockLook, Family15(0x20090804), true},
        GateCase{"LookAnalog", HasClockLook, Family15(0x20090804, 0, 1), false},
        // The group NTP store: family 15 from 0x20070613.
        GateCase{"GroupNtpBefore", GroupStoresNTP, Family15(0x20070612), false},
        GateCase{"GroupNtpFrom", GroupStoresNTP, Family15(0x20070613), true},
        GateCase{"BmpZ", BmpLabelAtOpening, Type17(0x20090101, 0x20090101, 'z'), false},
        GateCase{"Bmp15", BmpLabelAtOpening, Family15(0x20090101), true},
        GateCase{"ResendAt", ResendsBmpLabel, Family15(0x20060101), false},
        GateCase{"ResendAfter", ResendsBmpLabel, Family15(0x20060102), true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(ClockTables, LabelAndPreviewHeightsByFirmwareAndBoundedIndices) {
    // Both modules have the same BIOS date and their OSD dates are one day apart, so the OSD date
    // alone selects the table.
    const ClockModule older = Family15(0x20070101, 0x20070722), newerOsd = Family15(0x20070101, 0x20070723);
    const int olderLabel[] = {23, 34, 49, 55, 73}, newerLabel[] = {24, 36, 55, 72, 86};
    // With older firmware the preview font is one taller than the label at each size; with newer
    // firmware the two are equal.
    const int olderPreview[] = {24, 35, 50, 56, 74};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ClockLabelHeight(older, i), olderLabel[i]);
        EXPECT_EQ(ClockLabelHeight(newerOsd, i), newerLabel[i]);
        EXPECT_EQ(ClockPreviewFontHeight(older, i), olderPreview[i]);
        EXPECT_EQ(ClockPreviewFontHeight(newerOsd, i), newerLabel[i]);
    }
    // The label heights: BIOS exactly 0x20070808; the preview: type 17 from 0x20070808.
    EXPECT_EQ(ClockLabelHeight(Type17(0x20070808), 1), 36);
    // One day later the label is back at 34, while the preview below stays at 36. Making both
    // tests the same would change one of them.
    EXPECT_EQ(ClockLabelHeight(Type17(0x20070809), 1), 34);
    EXPECT_EQ(ClockPreviewFontHeight(Type17(0x20070809), 1), 36);
    EXPECT_EQ(AnalogClockSize(0), 192);
    EXPECT_EQ(AnalogClockSize(4), 384);
    // 127 is the largest index the border byte can carry in bits 1-7, so a damaged record can ask
    // for it. Indices outside the table, negative ones included, read entry 0.
    EXPECT_EQ(AnalogClockSize(127), 192); // bounded: entry 0
    EXPECT_EQ(ClockLabelHeight(older, -1), 23);
}

// The script is passed to the shell in single quotes, so it must use double quotes only. The exit
// status is ignored; a caller has to check what the script left behind.
std::string Python(const std::string& script) {
    std::string out;
    const std::string command = "/usr/bin/python3 -c '" + script + "'";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(LabelFontSection, AbsentOrEmptyFaceGivesArialAndNothingElse) {
    TempDir dir;
    const std::string ini = dir.file("JRPInitialdata.ini");
    // nullptr leaves the face key out and "" writes it with no value. The cast gives both entries
    // of the list the same type.
    for (const char* face : {static_cast<const char*>(nullptr), ""}) {
        std::string script =
            "import configparser; c = configparser.ConfigParser(); c.optionxform = str; "
            "c[\"Label\"] = {\"lfWeight\": \"700\", \"lfItalic\": \"1\", \"lfQuality\": \"3\"";
        if (face) script += ", \"lfFaceName\": \"\"";
        script += "}; c.write(open(\"" + ini + "\", \"w\"), space_around_delimiters=False)";
        Python(script);
        // Proves that the file exists and holds the weight, so the zeros below come from the
        // missing face and not from an unreadable file.
        ASSERT_EQ(GetPrivateProfileInt("Label", "lfWeight", 0, ini.c_str()), 700u); // written, not read
        const LOGFONT lf = ReadLabelFont(ini);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        EXPECT_EQ(lf.lfWeight, 0);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfQuality, 0);
        EXPECT_EQ(lf.lfHeight, 0);
    }
}

TEST(LabelFontSection, APresentFaceReadsTheEightKeys) {
    TempDir dir;
    const std::string ini = dir.file("JRPInitialdata.ini");
    // Written with the default " = " between key and value, unlike the test above, so the reader
    // must also drop the spaces around the sign.
    Python(
        "import configparser; c = configparser.ConfigParser(); c.optionxform = str; c[\"Label\"] = {"
        "\"lfFaceName\": \"Courier New\", \"lfHeight\": \"-40\", \"lfWeight\": \"700\", \"lfCharSet\": "
        "\"128\", "
        "\"lfItalic\": \"1\", \"lfOutPrecision\": \"3\", \"lfClipPrecision\": \"2\", \"lfQuality\": \"3\", "
        "\"lfPitchAndFamily\": \"49\"}; c.write(open(\"" +
        ini + "\", \"w\"))");
    const LOGFONT lf = ReadLabelFont(ini);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, 0); // from the size tables, not the INI
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 3);
    EXPECT_EQ(lf.lfPitchAndFamily, 49);
}

} // namespace

} // namespace clock_settings_tests
