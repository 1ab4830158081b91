// The "ExData" record: both forms written as Python's struct and crcmod lay them out, read back, the
// hardware revision text split, texts cut to their fields; the dialog's Clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/module_info_record.h"
#include "firmware/version_search.h"
#include "update_bios_fixture.h"

namespace firmware_test::module_info_record_tests {

namespace {

// The record Python builds: length, tag, CRC-16/ARC (crcmod "crc-16") of the rest, the texts.
constexpr const char* kReference = R"(import sys, struct, crcmod.predefined
crc = crcmod.predefined.mkCrcFun('crc-16')
form, out = sys.argv[1], sys.argv[2]
size = 322 if form == '8000' else 422
r = bytearray(size)
for off, n, t in ((10, 32, b'SN-0001'), (42, 32, b'RUV-8004a'), (74, 32, b'Lobby'), (106, 32, b'A-17'),
                  (138, 50, b'Wall left'), (188, 128, b'CB CB-2 MB MB-3 UB UB-14')):
    r[off:off + len(t)] = t
r[316:320] = bytes([19, 19, 19, 19]); r[320] = 1
struct.pack_into('<H', r, 0, size)
if form == '8000':
    r[2:8] = b'ExData'; r[321] = ord('0'); struct.pack_into('<H', r, 8, crc(bytes(r[10:])))
else:
    r[4:10] = b'ExData'; struct.pack_into('<H', r, 2, crc(bytes(r[4:])))
open(out, 'wb').write(r)
)";

ModuleInfoTexts Texts() {
    ModuleInfoTexts t;
    t.serial = "SN-0001";
    t.model = "RUV-8004a";
    t.alias = "Lobby";
    t.assetID = "A-17";
    t.description = "Wall left";
    t.cb = "CB-2";
    t.mb = "MB-3";
    t.ub = "UB-14";
    return t;
}

TEST(ExDataRecord, BothFormsAsPythonLaysThemOutAndBack) {
    TempDir dir;
    const std::string py = dir.file("record.py");
    std::ofstream(py) << kReference;
    for (auto [form, name] :
         {std::pair{ExDataForm::Series8000, "8000"}, std::pair{ExDataForm::Ostrell, "ostrell"}}) {
        const std::string out = dir.file(name);
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' " + name + " '" + out + "'").c_str()), 0);
        const std::vector<uint8_t> reference = ReadWholeFile(out);
        const std::vector<uint8_t> record = WriteExData(Texts(), form, {});
        EXPECT_EQ(record, reference) << name;
        EXPECT_TRUE(ExDataCrcMatches(record, form)) << name;
        const ModuleInfoTexts back = ReadExData(record, form);
        EXPECT_EQ(back.serial, "SN-0001");
        EXPECT_EQ(back.model, "RUV-8004a");
        EXPECT_EQ(back.description, "Wall left");
        EXPECT_EQ(back.cb, "CB-2");
        EXPECT_EQ(back.mb, "MB-3");
        EXPECT_EQ(back.ub, "UB-14");
        std::vector<uint8_t> broken = record;
        broken[20] ^= 1;
        EXPECT_FALSE(ExDataCrcMatches(broken, form)) << name;
    }
}

TEST(ExDataRecord, TextsAreCutAndAnEarlierRecordKeepsItsOtherBytes) {
    ModuleInfoTexts t = Texts();
    t.serial = std::string(33, 's');
    t.description = std::string(60, 'd');
    std::vector<uint8_t> earlier = WriteExData(Texts(), ExDataForm::Series8000, {});
    earlier[316] = 7; // an SDRAM delay the dialog does not show
    const std::vector<uint8_t> r = WriteExData(t, ExDataForm::Series8000, earlier);
    EXPECT_EQ(ReadExData(r, ExDataForm::Series8000).serial, std::string(31, 's'));
    EXPECT_EQ(r[10 + 31], 0);
    EXPECT_EQ(ReadExData(r, ExDataForm::Series8000).description, std::string(49, 'd'));
    EXPECT_EQ(r[316], 7);
    // A longer record is read as its first 322 bytes.
    std::vector<uint8_t> longer = r;
    longer.resize(400, 'x');
    EXPECT_EQ(ReadExData(longer, ExDataForm::Series8000).serial, std::string(31, 's'));
}

TEST(ExDataRecord, TheHardwareTextSplitsAtTheFirstMBAndUB) {
    std::string cb, mb, ub;
    EXPECT_TRUE(SplitHardwareRevision(HardwareRevisionText("A1", "B22", "C333"), &cb, &mb, &ub));
    EXPECT_EQ(cb, "A1");
    EXPECT_EQ(mb, "B22");
    EXPECT_EQ(ub, "C333");
    EXPECT_TRUE(SplitHardwareRevision("CB  MB  UB ", &cb, &mb, &ub));
    EXPECT_EQ(cb + mb + ub, "");
    EXPECT_FALSE(SplitHardwareRevision("CB A1 UB C3", &cb, &mb, &ub));
    EXPECT_FALSE(SplitHardwareRevision("", &cb, &mb, &ub));
    EXPECT_EQ(cb + mb + ub, "");
}

TEST_F(UpdateBIOSTest, ClearEmptiesTheModuleInformation) {
    Run(1, [&](D_UpdataBIOS& d) {
        d.EnableDlgItem(D_UpdataBIOS::IDC_INFO_CLEAR, TRUE);
        for (UINT id : {1000u, 1002u, 1003u, 1004u})
            d.SetDlgItemText(int(id), "text");
        for (UINT id : {1013u, 1010u, 1011u, 1012u})
            d.Control<CComboBox>(int(id))->SetCurSel(1);
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_CLEAR);
        for (UINT id : {1000u, 1002u, 1003u, 1004u})
            EXPECT_EQ(Text(d, id), "") << id;
        for (UINT id : {1013u, 1010u, 1011u, 1012u})
            EXPECT_EQ(Selected(d, id), -1) << id;
    });
}

} // namespace
} // namespace firmware_test::module_info_record_tests
