// The firmware file registry: each Browse button by CB type or module style (filter, name test, the
// three keys, the follow-up), the kinds read back from an INI Python wrote, the MCU version reader and
// the MCU record helpers checked against python3-intelhex and srec_cat.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/hex_records.h"
#include "hex_lines.h"
#include "update_bios_fixture.h"

namespace firmware_test::firmware_registry_tests {

namespace {

using D = D_UpdataBIOS;

// One row of the Browse table: the selector and button to set up, then what a click on the button
// must lead to. The test looks at the fields in a fixed order: a null chosen ends it with no
// dialog asked, then a null pathKey ends it with the INI keys unchanged, then refused expects an
// error box, and what is left expects three new keys.
struct BrowseCase {
    const char* name;
    const char* selectorKey; // "SelFirmware" or "FirmwareType"
    int selector;
    UINT button;
    const char* chosen;  // the file name the dialog gives (null: no dialog may open)
    const char* filter;  // what the dialog offers
    const char* pathKey; // the kind's path key (null: nothing stored)
    // Looked at only when pathKey is set, so a row for a refused name has to give the path key
    // too.
    bool refused;        // the chosen name fails the kind's test
};

// The fixture already brings in GoogleTest's Test class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class BrowseButtons : public UpdateBIOSTest, public ::testing::WithParamInterface<BrowseCase> {};

// The key names of the section, in file order.
std::vector<std::string> KeyOrder(const std::string& ini) {
    std::vector<std::string> keys;
    std::ifstream in(ini);
    std::string line;
    // A line without '=' (a section header, a blank line) is passed over, and the name ends at the
    // first '=', so a value may hold one itself. A file that cannot be opened gives an empty list.
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
    return keys;
}

TEST_P(BrowseButtons, OfferTheKindsFilterTestTheNameAndStoreTheThreeKeys) {
    const BrowseCase& c = GetParam();
    Store(c.selectorKey, std::to_string(c.selector));
    Store("SelType", c.button == D::IDC_BROWSE_CB ? "0" : "1");
    guikit::DialogAnswers answers;
    // "none" only gives path a value when the row expects no dialog; it is not queued as an
    // answer.
    const std::string path = dir.file(c.chosen ? c.chosen : "none");
    if (c.chosen) answers.Push(UserDialogAnswer{IDOK, path, 0, {}});
    // Taken after the two Store calls, so a difference found later comes from the dialog's run and
    // not from the setup.
    const auto before = KeyOrder(G_InitialDataIni);
    Run(1, [&](D& d) {
        // The member is set directly as well as stored, so that the click sees the row's own
        // selector: the Java row needs 0, which would not survive the opening.
        if (std::string(c.selectorKey) == "SelFirmware")
            d.m_SelFirmware = c.selector; // a stored 0 opens as type 2
        else
            d.m_FirmwareType = static_cast<BYTE>(c.selector);
        // Enabled by hand, so that the click does not depend on the state in which the stored
        // selection leaves the button.
        d.EnableDlgItem(int(c.button), TRUE);
        guikit::Click(&d, int(c.button));
        if (!c.chosen) {
            EXPECT_TRUE(answers.Asked().empty());
            return;
        }
        // An ASSERT returns from the lambda only, but that is enough to keep Asked()[0] below from
        // being read out of an empty list.
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileOpen);
        EXPECT_EQ(answers.Asked()[0].filter, c.filter);
        const auto after = KeyOrder(G_InitialDataIni);
        // The dialog opens for these rows, yet choosing a file adds no key. The comparison covers
        // key names and their order, not values.
        if (!c.pathKey) {
            EXPECT_EQ(after, before);
            return;
        }
        // The file dialog is the first request and the error box the second; a name that fails the
        // test must leave the key list as it was.
        if (c.refused) {
            ASSERT_EQ(answers.Asked().size(), 2u);
            EXPECT_EQ(answers.Asked()[1].text, "Check firmware file again...");
            EXPECT_EQ(answers.Asked()[1].caption, "Error");
            EXPECT_EQ(answers.Asked()[1].flags, UINT(MB_ICONHAND));
            EXPECT_EQ(after, before);
            return;
        }
        // The new keys are expected at the end of the file in the order path, name, extension. The
        // size is asserted first because size() - 3 is unsigned and would wrap on a shorter list.
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(after[after.size() - 3], c.pathKey);
        EXPECT_EQ(Parsed(c.pathKey), path);
        // The row names only the path key; the name and extension keys are found by their place
        // from the end.
        EXPECT_EQ(Parsed(after[after.size() - 2]), c.chosen);
        const std::string name = c.chosen;
        const auto dot = name.rfind('.');
        // The extension is what follows the last dot: "KV-Ostrell-1601-V2.hex" gives "hex", while
        // "KV-RUVLOGO" has no dot and its key must be empty.
        EXPECT_EQ(Parsed(after.back()), dot == std::string::npos ? "" : name.substr(dot + 1));
    });
}

// MFC's filter form: a label, '|', its pattern, and "||" to end the list. The strings are compared
// whole, so the label counts too.
constexpr const char* kHexFilter = "Firmware File(*.hex)|*.hex||";
constexpr const char* kOsdFilter = "Font or Table File(*.osd)|*.osd||";
constexpr const char* kRbfFilter = "Firmware File(*.rbf)|*.rbf||";

// Several rows are pairs around one rule: a lower-case name is refused for type 4 but taken for
// type 11, and "KV-RUVLOGO" passes where "KV-RUVLOG", one letter shorter, fails. The row's name
// becomes part of the test's name, so it must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrowseButtons,
    ::testing::Values(
        BrowseCase{"OstrellCBLowerCaseRefused", "SelFirmware", 4, 1300, "kv-ostrell-1601.hex", kHexFilter,
                   "OstrellCBpathname", true},
        BrowseCase{"OstrellCB", "SelFirmware", 4, 1300, "KV-Ostrell-1601-V2.hex", kHexFilter,
                   "OstrellCBpathname", false},
        BrowseCase{"HYD2x2vUB1601AnyCase", "SelFirmware", 11, 1300, "kv-hyd2x2v-ub-1601.hex", kHexFilter,
                   "HYD2x2vUB1601pathname", false},
        BrowseCase{"Java", "SelFirmware", 0, 1300, "any.tbin", "Firmware File(*.tbin)|*.tbin||",
                   "JAVAfilepathname", false},
        BrowseCase{"AX11015CBSecondPrefix", "SelFirmware", 8, 1300, "KV-HYD2x2v-CB.bin",
                   "Firmware File(*.bin)|*.bin||", "AX11015CBpathname", false},
        BrowseCase{"CBType3NoDialog", "SelFirmware", 3, 1300, nullptr, nullptr, nullptr, false},
        BrowseCase{"Style8WholeBackgroundPrefix", "FirmwareType", 8, 1312, "KV-Halvard-2H2U-BACKGROUND-1.osd",
                   kOsdFilter, "Halvard2H2UBKBMPpathname", false},
        BrowseCase{"Style8ShortBackgroundPrefix", "FirmwareType", 8, 1312, "KV-Halvard-2H2U-BACKG.osd",
                   kOsdFilter, "Halvard2H2UBKBMPpathname", true},
        BrowseCase{"LogoExactlyThePrefix", "FirmwareType", 0, 1308, "KV-RUVLOGO", kOsdFilter, "LOGOpathname",
                   false},
        BrowseCase{"LogoShorterThanThePrefix", "FirmwareType", 0, 1308, "KV-RUVLOG", kOsdFilter,
                   "LOGOpathname", true},
        BrowseCase{"Style3OSDNoDialog", "FirmwareType", 3, 1306, nullptr, nullptr, nullptr, false},
        BrowseCase{"Style4OSDNoDialog", "FirmwareType", 4, 1306, nullptr, nullptr, nullptr, false},
        BrowseCase{"Style1AnalogNotStored", "FirmwareType", 1, 1314, "x.rbf", kRbfFilter, nullptr, false},
        BrowseCase{"Style2AnalogNotStored", "FirmwareType", 2, 1314, "x.rbf", kRbfFilter, nullptr, false},
        BrowseCase{"Style3AnalogNotStored", "FirmwareType", 3, 1314, "x.rbf", kRbfFilter, nullptr, false},
        BrowseCase{"BrennicEPFAnyCase", "FirmwareType", 7, 1314, "kv-brennic-c-epf.bin",
                   "Firmware File(*.bin)|*.bin||", "MirrowEPFpathname", false},
        BrowseCase{"BrennicUBOnPof", "FirmwareType", 7, 1304, "KV-Brennic-C-UB.pof",
                   "Firmware File(*.pof)|*.pof||", "MirrowUBpathname", false},
        BrowseCase{"TEQMeter", "FirmwareType", 2, 1316, "KV-TEQ8000-Meter.osd", kOsdFilter,
                   "TEQMeterpathname", false},
        BrowseCase{"Halvard4HCPLD", "FirmwareType", 6, 1314, "cpld.jbc", "Firmware File(*.jbc)|*.jbc||",
                   "Halvard4HCPLDpathname", false},
        BrowseCase{"ZOLgm1601", "FirmwareType", 1, 1306, "gm.hex", "Font or Table File(*.hex)|*.hex||",
                   "gm1601pathname", false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateBIOSTest, ClockBackgroundWrittenInCapitalsComesBackAndShowsItsPath) {
    Store("SelType", "1");
    guikit::DialogAnswers answers;
    const std::string path = dir.file("KV-RUV-ClockBMP.OSD");
    answers.Push(UserDialogAnswer{IDOK, path, 0, {}});
    Run(1, [&](D& d) {
        guikit::Click(&d, D::kRow[D::kRowH].browse);
        EXPECT_EQ(Text(d, D::kRow[D::kRowH].path), path);
        int start = -1, end = -1;
        // The selection must end at the last character of the path.
        d.Control<CEdit>(int(D::kRow[D::kRowH].path))->GetSel(start, end);
        EXPECT_EQ(end, static_cast<int>(path.size()));
    });
    // The file is read as plain text, so the key and the path are compared exactly as written,
    // capitals included.
    std::ifstream in(G_InitialDataIni);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("CLOCKpathname=" + path), std::string::npos) << text.str();
    // A second dialog, with no click: what it holds can only have been read back from the stored
    // settings.
    Run(1, [&](D& d) {
        EXPECT_EQ(d.m_Files[kClock].path, path);
        EXPECT_EQ(d.m_Files[kClock].ext, "OSD");
        EXPECT_EQ(Text(d, D::kRow[D::kRowH].path), path);
    });
}

TEST_F(UpdateBIOSTest, APathWithALineBreakIsRefused) {
    Store("SelType", "1");
    guikit::DialogAnswers answers;
    // The name starts with the logo prefix and ends in ".osd", so the line break is what is left
    // to refuse it. Written as it stands, it would split the value and make "LOGOname=x.osd" a key
    // line of its own.
    answers.Push(UserDialogAnswer{IDOK, dir.file("KV-RUVLOGO\nLOGOname=x.osd"), 0, {}});
    Run(1, [&](D& d) { guikit::Click(&d, D::kRow[D::kRowF].browse); });
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text, "The file path holds a line break!!");
    EXPECT_EQ(Parsed("LOGOpathname"), "<absent>");
}

// Every kind's three keys, written by Python's configparser, come back; 1301 shows the CB type's path.
TEST_F(UpdateBIOSTest, EveryKindComesBackFromAnIniPythonWrote) {
    // optionxform=str keeps the capitals of the key names, which configparser would otherwise turn
    // to lower case.
    std::string script = "import configparser,sys\nc=configparser.RawConfigParser()\nc.optionxform=str\n"
                         "c['Firmware']={'SelFirmware':'9','SelType':'0'}\n";
    for (int k = 0; k < kFirmwareKindCount; ++k) {
        const FirmwareKindKeys& keys = KindKeys(static_cast<FirmwareKind>(k));
        script += std::string("c['Firmware']['") + keys.pathKey + "']='/fw/" + keys.stem + ".x'\n";
        script += std::string("c['Firmware']['") + keys.nameKey + "']='" + keys.stem + ".x'\n";
        // The extension carries the kind's number, so two kinds with their keys swapped would show
        // up.
        script += std::string("c['Firmware']['") + keys.extKey + "']='x" + std::to_string(k) + "'\n";
    }
    // Without this option configparser writes "key = value", with spaces around the sign.
    script += "c.write(open(sys.argv[1],'w'), space_around_delimiters=False)\n";
    const std::string py = dir.file("write_ini.py");
    std::ofstream(py) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + G_InitialDataIni + "'").c_str()), 0);
    Run(1, [&](D& d) {
        for (int k = 0; k < kFirmwareKindCount; ++k) {
            const std::string stem = KindKeys(static_cast<FirmwareKind>(k)).stem;
            EXPECT_EQ(d.m_Files[k].path, "/fw/" + stem + ".x") << stem;
            EXPECT_EQ(d.m_Files[k].name, stem + ".x") << stem;
            EXPECT_EQ(d.m_Files[k].ext, "x" + std::to_string(k)) << stem;
        }
        EXPECT_EQ(Text(d, D::IDC_CB_PATH), "/fw/Ostrell4UCB.x");
    });
}

// An MCU HEX record, its line ended by CR LF.
std::string McuRecord(int address, const std::vector<int>& bytes, int type = 0) {
    std::string line = HexLine(address, type, bytes);
    // HexLine ends its record with "\n" alone; the checksum does not cover the line end, so it can
    // be swapped freely.
    line.pop_back();
    return line + "\r\n";
}

// Meant for ASCII text: where char is signed, a byte from 0x80 up would become a negative int.
std::vector<int> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class MCUVersion : public UpdateBIOSTest {
  protected:
    // Writes hex as the MCU file, runs ReadMCUFileVersion and returns the version label. The label
    // is first set to before, so a search that finds nothing shows as that text coming back
    // unchanged.
    std::string Shown(const std::string& hex, const std::string& before = "Version : earlier") {
        const std::string path = dir.file("KV-RUV8001-MCU.hex");
        // Binary mode keeps the line ends as given; the CR LF is part of what is tested.
        std::ofstream(path, std::ios::binary) << hex;
        Store("MCUpathname", path);
        Store("SelFirmware", "2");
        Store("SelType", "0");
        std::string shown;
        Run(1, [&](D& d) {
            d.SetDlgItemText(D::IDC_CB_VERSION, before);
            // Filled beforehand to show that the read empties this field whether or not a version
            // is found.
            d.SetDlgItemText(1702, "cleared?");
            d.ReadMCUFileVersion();
            EXPECT_EQ(Text(d, 1702), "");
            shown = Text(d, D::IDC_CB_VERSION);
        });
        return shown;
    }
};

TEST_F(MCUVersion, FindsThePatternBelow0x1E00AndDecodesLongRecords) {
    const std::string version = "V1.23.g2010-07-15xy";
    // "junk V1 " puts a false start before the real version, so the search has to go on after a
    // partial match.
    EXPECT_EQ(Shown(McuRecord(0x0100, Bytes("junk V1 " + version)) + ":00000001FF\r\n"),
              "Versioc : " + version);
    // A 200-byte record: the pattern at its end is found.
    std::vector<int> data(200, 'a');
    const std::vector<int> tail = Bytes(version);
    // 19 is the length of version, which therefore fills bytes 181 to 199, the last of the record.
    std::copy(tail.begin(), tail.end(), data.end() - 19);
    EXPECT_EQ(Shown(McuRecord(0x0800, data)), "Versioc : " + version);
    // At 0x1E00 or above: not found, the label kept. An address record places nothing.
    EXPECT_EQ(Shown(McuRecord(0x1E00, Bytes(version))), "Version : earlier");
    // The same text in a record of type 4, with a correct checksum, must not be taken for data.
    EXPECT_EQ(Shown(McuRecord(0x0000, Bytes(version), 4)), "Version : earlier");
    // A line without its CR LF is not read.
    std::string open = McuRecord(0x0000, Bytes(version));
    open.resize(open.size() - 2);
    EXPECT_EQ(Shown(open), "Version : earlier");
}

TEST(HexRecords, DigitsAndRecordText) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // A character that is no hex digit counts as 0, so the result alone does not tell it from '0'.
    EXPECT_EQ(HexDigitValue('G'), 0);
    MCURecordText r;
    // Count 03, address 1234, type 00, data 010203. The bytes add up to 0x4F, which calls for
    // checksum B1; the parse succeeds with 55, so it does not compare the checksum.
    ASSERT_TRUE(ParseHexRecordText(r, ":0312340001020355"));
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.address, 0x1234);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.text, "010203");
    MCURecordText shortLine;
    // The count promises 0x10 data bytes and the line holds three; the parse fails and leaves the
    // count at 0.
    EXPECT_FALSE(ParseHexRecordText(shortLine, ":10123400010203")); // never beyond its line
    EXPECT_EQ(shortLine.count, 0);
}

// Completed records are valid Intel HEX to python3-intelhex and srec_cat.
TEST(HexRecords, ChecksumsMakeRecordsOutsideToolsRead) {
    TempDir dir;
    // Records without the ':' and the checksum, which are added below.
    std::vector<std::string> records = {"0300300002337A", "10010000214601360121470136007EFE09D21901",
                                        "00000001"};
    // Count 0x44 (68), address 0, type 0; then 64 zero bytes and four of AB. The bytes after the
    // zeros do not save the record: it is refused and its text left alone.
    std::string data64 = "44000000";
    for (int i = 0; i < 68; ++i)
        data64 += i < 64 ? "00" : "AB";
    std::string refused = data64;
    EXPECT_FALSE(AppendRecordChecksum(refused)); // 64 zero data bytes
    EXPECT_EQ(refused, data64);
    // One zero byte fewer, 63, and the record is accepted. Its address 0x0200 keeps it clear of
    // the other records, since intelhex rejects overlapping data.
    std::string fewZeros = "44020000";
    for (int i = 0; i < 68; ++i)
        fewZeros += i < 63 ? "00" : "ab";
    // Put in front so that the end-of-file record stays last.
    records.insert(records.begin(), fewZeros);
    std::string file;
    // A copy, because AppendRecordChecksum extends the string it is given.
    for (std::string r : records) {
        ASSERT_TRUE(AppendRecordChecksum(r)) << r;
        file += ":" + r + "\n";
    }
    // 03+00+30+00+02+33+7A is 0xE2, and 0x100 - 0xE2 gives the checksum 1E.
    EXPECT_NE(file.find(":0300300002337A1E\n"), std::string::npos) << file;
    EXPECT_NE(file.find(":10010000214601360121470136007EFE09D2190140\n"), std::string::npos) << file;
    EXPECT_NE(file.find(":00000001FF\n"), std::string::npos) << file;
    const std::string hex = dir.file("records.hex");
    std::ofstream(hex) << file;
    // IntelHex raises an exception on a bad record, which makes python3 exit with a status other
    // than 0.
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"import intelhex,sys; intelhex.IntelHex(sys.argv[1])\" '" +
                           hex + "'")
                              .c_str()),
              0);
    EXPECT_EQ(std::system(("srec_cat '" + hex + "' -intel -o /dev/null -binary").c_str()), 0);
}

// A conversion's notice leaves the dialog taking input: the CB style that converts, then Browse.
TEST_F(UpdateBIOSTest, AfterAConversionTheDialogStillTakesClicks) {
    Store("SelType", "0");
    guikit::DialogAnswers answers;
    // The one queued answer is a cancel for the file dialog that Browse opens.
    answers.Push(UserDialogAnswer{IDCANCEL, "", 0, {}});
    Run(1, [&](D_UpdataBIOS& d) {
        guikit::PickRow(&d, D_UpdataBIOS::IDC_CB_STYLE, 2);
        EXPECT_TRUE(d.GetWidget()->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(D_UpdataBIOS::IDC_BROWSE_CB)->GetWidget()->isEnabled());
        guikit::Click(&d, D_UpdataBIOS::IDC_BROWSE_CB);
        // One request in all, for the Browse click; the conversion's notice must not be among
        // them.
        EXPECT_EQ(answers.Asked().size(), 1u);
    });
}

} // namespace
} // namespace firmware_test::firmware_registry_tests
