// The "ExData" record: both forms written as Python's struct and crcmod lay them out, read back, the
// hardware revision text split, texts cut to their fields; the dialog's Clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "firmware/module_info_record.h"
#include "firmware/module_info_tables.h"
#include "firmware/version_search.h"
#include "update_bios_fixture.h"
#include "upload_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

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

// These values repeat the ones the Python script places, so the two must change together. The
// three revisions become one text in the record, "CB CB-2 MB MB-3 UB UB-14".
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
    // The name serves both as the script's form argument and as the output file's name. The script
    // takes anything but "8000" as the 422-byte form.
    for (auto [form, name] :
         {std::pair{ExDataForm::Series8000, "8000"}, std::pair{ExDataForm::Ostrell, "ostrell"}}) {
        const std::string out = dir.file(name);
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' " + name + " '" + out + "'").c_str()), 0);
        const std::vector<uint8_t> reference = ReadWholeFile(out);
        // With no earlier record to build on, the writer must supply the delays of 19 and the flag
        // of 1 itself, or the bytes would differ from Python's.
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
        // Byte 20 lies in the serial number (10 to 41), which the CRC covers in both forms, so a
        // single flipped bit must be noticed.
        broken[20] ^= 1;
        EXPECT_FALSE(ExDataCrcMatches(broken, form)) << name;
    }
}

TEST(ExDataRecord, TextsAreCutAndAnEarlierRecordKeepsItsOtherBytes) {
    ModuleInfoTexts t = Texts();
    // Each text is one or more characters too long for its field: 33 into 32 bytes leaves 31 and a
    // closing zero, 60 into 50 leaves 49 and a zero.
    t.serial = std::string(33, 's');
    t.description = std::string(60, 'd');
    std::vector<uint8_t> earlier = WriteExData(Texts(), ExDataForm::Series8000, {});
    earlier[316] = 7; // an SDRAM delay the dialog does not show
    const std::vector<uint8_t> r = WriteExData(t, ExDataForm::Series8000, earlier);
    EXPECT_EQ(ReadExData(r, ExDataForm::Series8000).serial, std::string(31, 's'));
    // The last byte of the serial field, 10 + 31 = 41, stays zero, so the text cannot run on into
    // the model at 42.
    EXPECT_EQ(r[10 + 31], 0);
    EXPECT_EQ(ReadExData(r, ExDataForm::Series8000).description, std::string(49, 'd'));
    EXPECT_EQ(r[316], 7);
    // A longer record is read as its first 322 bytes.
    std::vector<uint8_t> longer = r;
    // The 78 added bytes stand for whatever follows the record in a larger read; they must not
    // reach the texts.
    longer.resize(400, 'x');
    EXPECT_EQ(ReadExData(longer, ExDataForm::Series8000).serial, std::string(31, 's'));
}

// The record's hardware text goes through the shared split: a missing marker leaves its part empty
// and the part before it runs on; each part is cut to 31 characters.
TEST(ExDataRecord, TheHardwareTextSplitsAtTheFirstMBAndUB) {
    // The text as it stands in the record, and the three parts expected from it.
    struct Case {
        std::string text, cb, mb, ub;
    } cases[] = {
        {"CB 1.0 MB 2.0 UB 3.0", "1.0", "2.0", "3.0"},
        {HardwareRevisionText("A1", "B22", "C333"), "A1", "B22", "C333"},
        {"CB  MB  UB ", "", "", ""},
        {"CB A1 UB C3", "A1", "", "C3"},
        {"CB A1 MB B2", "A1", "B2", ""},
        {"", "", "", ""},
        {"CB " + std::string(40, 'c') + " MB m UB u", std::string(31, 'c'), "m", "u"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> r = WriteExData(Texts(), ExDataForm::Series8000, {});
        // The 128-byte hardware field is emptied first, or the end of the old text would show
        // behind a shorter new one. The CRC is not renewed, which does no harm here: ReadExData
        // gives the texts without judging it.
        std::fill(r.begin() + 188, r.begin() + 316, 0);
        std::copy(c.text.begin(), c.text.end(), r.begin() + 188);
        const ModuleInfoTexts t = ReadExData(r, ExDataForm::Series8000);
        EXPECT_EQ(t.cb, c.cb) << c.text;
        EXPECT_EQ(t.mb, c.mb) << c.text;
        EXPECT_EQ(t.ub, c.ub) << c.text;
    }
}

TEST_F(UpdateBIOSTest, ClearEmptiesTheModuleInformation) {
    Run(1, [&](D_UpdataBIOS& d) {
        // The button is enabled by hand, so the click does not depend on the link the dialog
        // starts with.
        d.EnableDlgItem(D_UpdataBIOS::IDC_INFO_CLEAR, TRUE);
        for (UINT id : {1000u, 1002u, 1003u, 1004u})
            d.SetDlgItemText(int(id), "text");
        // A row is selected in each combo first, so that the -1 expected afterwards can only come
        // from Clear.
        for (UINT id : {1013u, 1010u, 1011u, 1012u})
            d.Control<CComboBox>(int(id))->SetCurSel(1);
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_CLEAR);
        for (UINT id : {1000u, 1002u, 1003u, 1004u})
            EXPECT_EQ(Text(d, id), "") << id;
        for (UINT id : {1013u, 1010u, 1011u, 1012u})
            EXPECT_EQ(Selected(d, id), -1) << id;
    });
}

// Read on the current RUV-8004 of an emulated board: the record from bank 30 into the fields; a
// wrong CRC, no record and an old firmware each say so and empty the serial number.
class ReadFromModule : public UpdateBIOSTest {
  protected:
    // The emulator has to run before the link connects to it. The style 15 is set on both sides,
    // in the emulated module and in the program's own table, and the firmware date is late enough
    // to pass the check made before a read.
    void SetUp() override {
        UpdateBIOSTest::SetUp();
        ASSERT_TRUE(emu.Start());
        zolemu::ModuleSetup setup;
        setup.style = 15;
        model.SetModule(0, setup);
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        G_ZOLNet[1].m_Style[0] = 15;
        G_ZOLNet[1].m_BIOSver[0] = 0x20090101;
        Module(1, 0, 15);
        G_V = {1, 0, 0};
        G_MasterID[1] = 0;
    }
    // The link is let go while the emulator still answers, and the base fixture is torn down last.
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
        UpdateBIOSTest::TearDown();
    }
    zolemu::Emulator emu;
    // Built on the emulator, so it must stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    zolemu::ModuleModel model{emu};
};

TEST_F(ReadFromModule, TheRecordFillsTheFieldsAndItsFaultsAreReported) {
    ModuleInfoTexts t = Texts();
    t.model = "RUV-8004a";
    t.cb = "CB-2";
    // A revision that no table entry matches; its combo must end without a selection while the
    // other fields fill as usual.
    t.ub = "not in the table";
    const std::vector<uint8_t> record = WriteExData(t, ExDataForm::Series8000, {});
    // The record starts at offset 4 of bank 30, because the bank holds the saved file, whose first
    // four bytes are the record's length.
    model.SetMemory(0, 6, 30, 4, record);
    Run(0, [&](D_UpdataBIOS& d) {
        // Old text in the field shows that the read replaces it.
        d.SetDlgItemText(1002, "old alias");
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
        EXPECT_EQ(Text(d, 1000), "SN-0001");
        EXPECT_EQ(Text(d, 1002), "Lobby");
        EXPECT_EQ(Text(d, 1003), "A-17");
        EXPECT_EQ(Text(d, 1004), "Wall left");
        EXPECT_EQ(ComboText(d, 1013), "RUV-8004a");
        EXPECT_EQ(ComboText(d, 1010), "CB-2");
        EXPECT_EQ(ComboText(d, 1011), "MB-3");
        EXPECT_EQ(Selected(d, 1012), -1); // no such name
        guikit::SaveScreenshot(&d, "update_bios_module_info_read");
    });
    // Each case spoils one thing: a bit in the model field without a new CRC, a memory of zeros
    // that has no "ExData" tag, and a good record under firmware dated one day before the limit
    // (0x20051129 against 11.30.2005).
    struct Case {
        std::vector<uint8_t> memory;
        DWORD firmware;
        const char* box;
    } cases[] = {
        {[&] {
             auto broken = record;
             broken[50] ^= 1;
             return broken;
         }(),
         0x20090101, "Check CRC16 Error!!"},
        {std::vector<uint8_t>(322, 0), 0x20090101, "Read ExData Error or Not Find!!"},
        {record, 0x20051129, "Please Update Firmware to 11.30.2005 or later Version!!"},
    };
    for (const Case& c : cases) {
        model.SetMemory(0, 6, 30, 4, c.memory);
        G_ZOLNet[1].m_BIOSver[0] = c.firmware;
        guikit::DialogAnswers answers;
        Run(0, [&](D_UpdataBIOS& d) {
            // A failed read must not leave this text standing, or it would pass for the module's
            // serial number.
            d.SetDlgItemText(1000, "typed");
            guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
            EXPECT_EQ(Text(d, 1000), "") << c.box;
        });
        ASSERT_EQ(answers.Asked().size(), 1u) << c.box;
        EXPECT_EQ(answers.Asked()[0].text, c.box);
    }
}

// Save on the current RUV-8004: the fields over the module's sound record as "KV-RUV-FLASH-30.OSD"
// (a 32-bit 322, then the record); without a sound record only after the user agrees to a fresh one.
class SaveToModule : public ReadFromModule {
  protected:
    // The record the module was sent, or nothing.
    std::optional<std::vector<uint8_t>> Sent() {
        // Takes the file apart again: the length must read 0x0142 = 322 with its low byte first,
        // and 4 + 322 gives the 326 bytes. What is returned is the bare record, ready for
        // ReadExData.
        auto file = store.File(0, "KV-RUV-FLASH-30.OSD");
        if (!file) return file;
        EXPECT_EQ(file->size(), 326u);
        EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 4),
                  (std::vector<uint8_t>{0x42, 1, 0, 0}));
        return std::vector<uint8_t>(file->begin() + 4, file->end());
    }
    // Types the fields and presses Save, answering the boxes in turn.
    std::vector<std::string> Save(std::vector<int> answers) {
        // Returns the texts of all boxes in the order they came up, so a test can check both the
        // questions and the outcome. The answers are queued before the dialog runs, one for each
        // box.
        guikit::DialogAnswers boxes;
        for (int a : answers)
            boxes.Push(a);
        Run(0, [&](D_UpdataBIOS& d) {
            // Serial number and description are too long on purpose, to see them cut on the way to
            // the module. The asset ID is not typed, so it must be saved empty.
            d.SetDlgItemText(1000, std::string(33, 's'));
            d.SetDlgItemText(1002, "Hall");
            d.SetDlgItemText(1004, std::string(60, 'd'));
            d.Control<CComboBox>(1013)->SetCurSel(1);
            // A text put into the combo's edit field, not picked from its list; it must be saved
            // as it stands.
            d.Control<CComboBox>(1010)->SetWindowText("CB-typed");
            guikit::Click(&d, D_UpdataBIOS::IDC_INFO_SAVE);
            // Kept because the dialog is gone when the test compares the saved model with it.
            model_ = d.Control<CComboBox>(1013)->GetWindowText();
        });
        std::vector<std::string> texts;
        for (const auto& a : boxes.Asked())
            texts.push_back(a.text);
        return texts;
    }
    // Receives the uploaded files and works on the emulator and model of the base fixture, which
    // exist before it does.
    zolemu::FlashStore store{emu, model};
    std::string model_;
};

TEST_F(SaveToModule, TheFieldsGoOverTheSoundRecordItsHiddenBytesKept) {
    std::vector<uint8_t> earlier = WriteExData(Texts(), ExDataForm::Series8000, {});
    // Two bytes the dialog does not show are changed, then the record is written once more over
    // itself to renew its CRC. Without that second write Save would meet a CRC error and ask about
    // a fresh record.
    earlier[316] = 7, earlier[320] = 0;
    earlier = WriteExData(Texts(), ExDataForm::Series8000, earlier);
    model.SetMemory(0, 6, 30, 4, earlier);
    // 326 is the size of the whole file, the four length bytes included.
    store.ExpectPackets(326, 65536);
    // Cleared here so that the check after the save shows that storing module information does not
    // count as a firmware update.
    G_UpdateSucceeded = 0;
    EXPECT_EQ(Save({IDOK}),
              (std::vector<std::string>{"Are you sure?", "Update Module Information Succeed!!"}));
    const auto r = Sent();
    ASSERT_TRUE(r);
    EXPECT_TRUE(ExDataCrcMatches(*r, ExDataForm::Series8000));
    const ModuleInfoTexts t = ReadExData(*r, ExDataForm::Series8000);
    EXPECT_EQ(t.serial, std::string(31, 's'));
    // Offset 41 ends the serial field: the 33 typed characters were cut to 31 and a zero.
    EXPECT_EQ((*r)[41], 0);
    EXPECT_EQ(t.alias, "Hall");
    // The earlier record held "A-17"; the empty field replaces it, since only bytes the dialog
    // does not show are carried over.
    EXPECT_EQ(t.assetID, "");
    EXPECT_EQ(t.description, std::string(49, 'd'));
    EXPECT_EQ(t.model, model_);
    EXPECT_EQ(t.cb, "CB-typed");
    EXPECT_EQ((*r)[316], 7);
    EXPECT_EQ((*r)[320], 0);
    EXPECT_EQ((*r)[321], '0');
    EXPECT_EQ(G_UpdateSucceeded, 0) << "no firmware went to the module";
    // The module burns the file into bank 30: the next Read shows the saved fields.
    EXPECT_EQ(model.Memory(0, 6, 30, 0, 326), *store.File(0, "KV-RUV-FLASH-30.OSD"));
    // A second dialog starts without the typed texts, so "Hall" can only come from the module's
    // memory.
    Run(0, [&](D_UpdataBIOS& d) {
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
        EXPECT_EQ(d.GetDlgItemText(1002), "Hall");
    });
}

TEST_F(SaveToModule, CancelWritesNothing) {
    model.SetMemory(0, 6, 30, 4, WriteExData(Texts(), ExDataForm::Series8000, {}));
    // The list holds the first question alone: after Cancel no further box comes up.
    EXPECT_EQ(Save({IDCANCEL}), (std::vector<std::string>{"Are you sure?"}));
    EXPECT_FALSE(Sent());
}

// Without a sound record the user is asked before a fresh one (delays 19, flag 1) replaces it.
TEST_F(SaveToModule, AFreshRecordOnlyAfterTheUserAgrees) {
    // Byte 316 is changed and the CRC left as it was, so the record has its tag but fails the
    // check.
    std::vector<uint8_t> broken = WriteExData(Texts(), ExDataForm::Series8000, {});
    broken[316] = 7;
    // The boxes listed are those that come before the question about a fresh record.
    struct Case {
        std::vector<uint8_t> memory;
        std::vector<std::string> boxes;
    } cases[] = {
        {std::vector<uint8_t>(322, 0), {"Are you sure?"}},
        {broken, {"Are you sure?", "Check CRC16 Error!!"}},
    };
    for (const Case& c : cases) {
        model.SetMemory(0, 6, 30, 4, c.memory);
        // Files from the case before are dropped, or Sent would find them and the cancelled save
        // would seem to have written.
        store.ForgetFiles(0);
        // OK to every listed box and Cancel to the question after them. For the broken record that
        // makes OK, OK, Cancel, and three boxes asked.
        std::vector<int> answers(c.boxes.size(), IDOK);
        answers.push_back(IDCANCEL);
        std::vector<std::string> asked = Save(answers);
        ASSERT_EQ(asked.size(), c.boxes.size() + 1);
        EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.end() - 1), c.boxes);
        EXPECT_FALSE(Sent()) << "cancelled";
        // Four answers cover the longer case: the first question, the CRC error, the fresh record
        // and the success box. The other case needs only three.
        asked = Save({IDOK, IDOK, IDOK, IDOK});
        EXPECT_EQ(asked.back(), "Update Module Information Succeed!!");
        const auto r = Sent();
        ASSERT_TRUE(r);
        // The 7 from the broken record is gone: a record that fails its CRC lends no bytes to the
        // new one.
        EXPECT_EQ(std::vector<uint8_t>(r->begin() + 316, r->begin() + 321),
                  (std::vector<uint8_t>{19, 19, 19, 19, 1}));
    }
}

TEST_F(SaveToModule, AFailedUploadIsTriedOnceMore) {
    model.SetMemory(0, 6, 30, 4, WriteExData(Texts(), ExDataForm::Series8000, {}));
    // The number is how many uploads the module refuses. After one refusal the second try
    // succeeds; after two there is no third, and the error box comes last.
    for (auto [refused, box] : {std::pair{1, "Update Module Information Succeed!!"},
                                std::pair{2, "Update Module Information Error!!"}}) {
        store.ForgetFiles(0);
        store.RefuseWriteData(refused);
        EXPECT_EQ(Save({IDOK}).back(), box);
    }
}

// The Ostrell form looks among the first 56 models and 3, 4 and 10 revisions; a text outside them goes
// into the combo's edit field; a record with every field empty says so.
TEST_F(UpdateBIOSTest, TheOstrellFormShowsFromTheTablesFirstEntries) {
    const ModuleInfoTables& names = ModuleInfoNames();
    ModuleInfoTexts t;
    t.serial = "OS-77";
    // The indexes are chosen around the limits of the two forms. Model 30 is inside the first 56
    // but outside the first 28; CB 4 is past the Ostrell form's 3, MB 1 is within its 4, and UB 11
    // is past its 10.
    t.model = names.models[30];
    t.cb = names.cb[4];
    t.mb = names.mb[1];
    t.ub = names.ub[11];
    guikit::DialogAnswers answers;
    Run(0, [&](D_UpdataBIOS& d) {
        d.ShowModuleInfo(t, ExDataForm::Ostrell);
        EXPECT_EQ(Text(d, 1000), "OS-77");
        EXPECT_EQ(Selected(d, 1013), 30);
        EXPECT_EQ(Selected(d, 1010), -1);
        // A name past the form's limit is still shown as text, though the combo has no row
        // selected.
        EXPECT_EQ(d.Control<CComboBox>(1010)->GetWindowText(), names.cb[4]);
        EXPECT_EQ(Selected(d, 1011), 1);
        EXPECT_EQ(Selected(d, 1012), -1);
        EXPECT_EQ(d.Control<CComboBox>(1012)->GetWindowText(), names.ub[11]);
        guikit::SaveScreenshot(&d, "update_bios_module_info_ostrell");
        // The same texts in the same dialog, so the selections left by the first form must be
        // replaced: the model loses its row and CB gains one.
        d.ShowModuleInfo(t, ExDataForm::Series8000);
        EXPECT_EQ(Selected(d, 1013), -1) << "the 8000 form looks among the first 28 models";
        EXPECT_EQ(d.Control<CComboBox>(1013)->GetWindowText(), names.models[30]);
        EXPECT_EQ(Selected(d, 1010), 4);
        EXPECT_TRUE(answers.Asked().empty());
        // The single box expected below is the count for both empty calls together.
        d.ShowModuleInfo({}, ExDataForm::Ostrell);
        d.ShowModuleInfo({}, ExDataForm::Series8000);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Module information is empty!!");
    EXPECT_EQ(answers.Asked()[0].caption, "Warning");
}

// A standalone dialog reaches the module on the scratch link at the "Others" address: the form by the
// module's style byte (RUV-8004 bank 30, Ostrell file), the link closed after each command.
struct StandaloneCase {
    // One form of the record with the module that uses it. The style is what the emulated board is
    // set up with; moduleStyle is the firmware type chosen in the dialog, and the two must fit
    // together, 15 with 0 and 18 with 4.
    const char* name;
    uint8_t style;
    BYTE moduleStyle;
    ExDataForm form;
};
// GoogleTest finds this by argument type, so it must stay in the struct's namespace; a failing
// case is then shown by its name and not as raw bytes.
void PrintTo(const StandaloneCase& c, std::ostream* os) {
    *os << c.name;
}

class StandaloneRecord : public UploadTest, public ::testing::WithParamInterface<StandaloneCase> {
  protected:
    // Puts the record where a module of this form keeps it, in flash memory or in a file of its
    // own.
    void Hold(const StandaloneCase& c, const std::vector<uint8_t>& record) {
        if (c.form == ExDataForm::Series8000)
            model.SetMemory(kId, 6, 30, 4, record);
        else
            store.SetFile(kId, "KV-Ostrell-EXDATA", record);
    }
    // Gives the bare record for both forms. The Ostrell file is the record itself, while the
    // RUV-8004 file has the four length bytes in front, which are checked and taken off.
    std::optional<std::vector<uint8_t>> Written(const StandaloneCase& c) {
        if (c.form == ExDataForm::Ostrell) return store.File(kId, "KV-Ostrell-EXDATA");
        auto file = store.File(kId, "KV-RUV-FLASH-30.OSD");
        if (!file) return file;
        EXPECT_EQ(file->size(), 326u);
        EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 4),
                  (std::vector<uint8_t>{0x42, 1, 0, 0}));
        return std::vector<uint8_t>(file->begin() + 4, file->end());
    }
};

TEST_P(StandaloneRecord, ReadAndSaveOnTheScratchLink) {
    const StandaloneCase& c = GetParam();
    Board(c.style, 0);
    Prepare(Road::Network);
    std::vector<uint8_t> earlier = WriteExData(Texts(), c.form, {});
    earlier[316] = 7;
    // Offset 327 lies in the 100 bytes that only the Ostrell form has, 322 to 421. The dialog does
    // not show them, so a save has to carry them over.
    if (c.form == ExDataForm::Ostrell) earlier[322 + 5] = 0x23; // a DCLK shift
    // Written over itself to renew the CRC after the changes above.
    earlier = WriteExData(Texts(), c.form, earlier);
    Hold(c, earlier);
    if (c.form == ExDataForm::Series8000) store.ExpectPackets(326, 65536);
    Store("SelType", "1"); // the "Others" group, its module information buttons enabled
    Store("FirmwareType", std::to_string(c.moduleStyle));
    guikit::DialogAnswers answers;
    // One answer for the save; the read brings up no box, which the count of two below confirms.
    answers.Push(IDOK); // "Are you sure?"
    Member(c.moduleStyle, [&](D_UpdataBIOS& d) {
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
        EXPECT_EQ(Text(d, 1000), "SN-0001");
        EXPECT_EQ(Text(d, 1002), "Lobby");
        EXPECT_EQ(Text(d, 1004), "Wall left");
        EXPECT_EQ(d.Control<CComboBox>(1010)->GetWindowText(), "CB-2");
        // Checked inside the script, while the dialog is still open, so that closing the dialog
        // cannot be what ended the link.
        EXPECT_FALSE(G_ZOLNet[1].IsOnline()) << "closed after the read";
        guikit::SaveScreenshot(&d, std::string("update_bios_standalone_read_") + c.name);
        // Only the alias changes, so the save has to open the link again and merge it into the
        // record the module still holds.
        d.SetDlgItemText(1002, "Hall");
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_SAVE);
        EXPECT_FALSE(G_ZOLNet[1].IsOnline()) << "closed after the save";
        return TRUE;
    });
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text, "Update Module Information Succeed!!");
    const auto r = Written(c);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), size_t(c.form == ExDataForm::Series8000 ? 322 : 422));
    EXPECT_TRUE(ExDataCrcMatches(*r, c.form));
    EXPECT_EQ(ReadExData(*r, c.form).alias, "Hall");
    EXPECT_EQ((*r)[316], 7) << "the SDRAM delay kept";
    if (c.form == ExDataForm::Ostrell) {
        EXPECT_EQ((*r)[322 + 5], 0x23) << "the DCLK table kept";
    }
}

// The name given here becomes the end of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Forms, StandaloneRecord,
                         ::testing::Values(StandaloneCase{"RUV8004", 15, 0, ExDataForm::Series8000},
                                           StandaloneCase{"Ostrell", 18, 4, ExDataForm::Ostrell}),
                         [](const auto& p) { return std::string(p.param.name); });

using LongRecordFile = UploadTest;

// An Ostrell record file longer than the record on a serial line (a file read brings up to 30725
// bytes): the fields are the record's.
TEST_F(LongRecordFile, TheModuleInformationReadTakesTheRecordOfATwentyThousandByteFile) {
    Board(18, 0);
    Prepare(Road::Serial);
    std::vector<uint8_t> file = WriteExData(Texts(), ExDataForm::Ostrell, {});
    // The record still states its own length of 422; the rest up to 20000 is filler. A CRC taken
    // over the whole file would not match, and the fields would stay without the record's texts.
    file.resize(20000, 0x5A);
    store.SetFile(kId, "KV-Ostrell-EXDATA", file);
    Store("SelType", "1");
    Store("FirmwareType", "4");
    Member(4, [&](D_UpdataBIOS& d) {
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
        EXPECT_EQ(Text(d, 1000), "SN-0001");
        EXPECT_EQ(Text(d, 1002), "Lobby");
        return TRUE;
    });
}

using StandaloneBoxes = UploadTest;

// The ways a standalone command ends before the record: each box, and nothing written.
TEST_F(StandaloneBoxes, NoModuleAZol8000AndOldFirmware) {
    // A null box means that the command ends without any message.
    struct Case {
        const char* name;
        uint8_t style;
        const char* version;
        bool save;
        const char* box;
    } cases[] = {
        {"zol8000", 17, kVersion, true, "ZOL8000 Can't save ExData!!"},
        {"zol8000 read", 17, kVersion, false, nullptr},
        {"old firmware", 15, "N5.00.01 11/29/2005 ", false,
         "Please Update Firmware to 11.30.2005 or later Version!!"},
        {"ostrell record unreadable", 18, kVersion, false, "Read ExData Error or Not Find!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board(c.style, 0, c.version);
        Prepare(Road::Network);
        // With no file held, the Ostrell case has no record to find; the other cases start without
        // files from the one before.
        store.ForgetFiles(kId);
        Store("SelType", "1");
        Store("FirmwareType", c.style == 18 ? "4" : "0");
        guikit::DialogAnswers answers;
        // Used by the save, which asks first; the reads end without that question.
        answers.Push(IDOK);
        Member(c.style == 18 ? 4 : 0, [&](D_UpdataBIOS& d) {
            d.SetDlgItemText(1000, "typed");
            guikit::Click(&d, c.save ? D_UpdataBIOS::IDC_INFO_SAVE : D_UpdataBIOS::IDC_INFO_READ);
            EXPECT_FALSE(G_ZOLNet[1].IsOnline());
            return TRUE;
        });
        std::vector<std::string> boxes;
        // The question is left out, so that saves and reads can be compared with the same single
        // expected box.
        for (const auto& a : answers.Asked())
            if (a.text != "Are you sure?") boxes.push_back(a.text);
        // The whole list is compared, so an additional box fails the case as well as a missing
        // one.
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_FALSE(store.File(kId, "KV-RUV-FLASH-30.OSD"));
    }
    // No module at the address: the link's own box, then the command's.
    emu.Stop();
    guikit::DialogAnswers answers;
    Member(0, [&](D_UpdataBIOS& d) {
        guikit::Click(&d, D_UpdataBIOS::IDC_INFO_READ);
        return TRUE;
    });
    // Only the last box is checked closely, since the link reports its own failure first. The list
    // must not be empty before back() is called.
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().text, "Didn't Find Any Module!!");
    EXPECT_EQ(answers.Asked().back().caption, "Error");
}

} // namespace
} // namespace firmware_test::module_info_record_tests
