// The "Module.sys" edits of the Update BIOS dialog against an emulated module: the fields written at
// each layout's offsets, length and CRC over exactly the bytes uploaded (checked with Python's crcmod),
// the upload and burn seen at the module, and the boxes of each way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "firmware/com_a_setup.h"
#include "firmware/version_search.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/module_sys.h"
#include "startup/set_ip_address.h"
#include "upload_fixture.h"

namespace firmware_test {
namespace module_sys_edits_tests {

namespace {

// CRC-16/ARC of the bytes from offset 4 to the end, as crcmod's "crc-16" gives it.
int PythonCrc(const Bytes& file) {
    // The bytes go through a file because the Python one-liner below takes a path as its argument.
    TempDir dir;
    const std::string path = dir.file("f.bin");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    // The slice [4:] leaves out the length word (bytes 0 and 1) and the CRC word itself (bytes 2
    // and 3), so the sum can be compared with the word stored in the same file. The single quotes
    // keep the path one shell argument.
    const std::string command = "/usr/bin/python3 -c \"import sys,crcmod.predefined as p;"
                                "print(p.mkCrcFun('crc-16')(open(sys.argv[1],'rb').read()[4:]))\" '" +
                                path + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    int crc = -1;
    // When Python prints no number, for instance because crcmod is not installed, the result is
    // -1. A CRC put together from two file bytes lies in 0 to 65535, so the comparison then fails
    // instead of passing by chance.
    if (std::fscanf(p, "%d", &crc) != 1) crc = -1;
    pclose(p);
    return crc;
}

// One row per layout and file length. The offsets count from the start of Module.sys, and each
// address field takes four bytes: with ip 6 and mask 10 the address fills bytes 6 to 9 and the
// mask 10 to 13.
struct IPCase {
    const char* name;
    uint8_t style;
    uint8_t boardState;
    // Differs from `uploaded` when the module holds more than the layout: LongerFileCut starts
    // with 400 bytes and must end with 263.
    size_t fileSize;    // the module's file
    size_t uploaded;    // the layout's length
    int ip, mask, gate; // -1: none
    // Byte order of both the length word and the CRC word.
    bool littleEndian;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of IPCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const IPCase& c, std::ostream* os) {
    *os << c.name;
}

// Style alone does not pick the layout: over the network, style 17 with board state 121 gets the
// 54-byte one and with board state 0 the 164-byte one. The gateway need not follow the mask
// either: in Zol164 the mask ends at byte 16 and the gateway starts at 50.
const IPCase kIPCases[] = {
    {"Brennic54", 17, 121, 54, 54, 6, 10, 14, false},  {"Zol164", 17, 0, 164, 164, 9, 13, 50, false},
    {"Ostrell331", 18, 0, 331, 331, 62, 66, 70, true}, {"Teq121", 19, 0, 121, 121, 49, 53, -1, false},
    {"Other263", 15, 0, 263, 263, 49, 53, 224, false}, {"LongerFileCut", 15, 0, 400, 263, 49, 53, 224, false},
};

// Address at index 0, mask at 4, gateway at 8, four bytes each.
const BYTE kNew[12] = {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 2, 254};

} // namespace

class ChangeIPAddress : public UploadTest, public ::testing::WithParamInterface<IPCase> {};

// Runs the whole command against the emulated module, then reads the file back from the store, so
// the checks see what arrived there and not what the dialog meant to send.
TEST_P(ChangeIPAddress, WritesTheLayoutsFieldsWithLengthAndCrc) {
    const IPCase& c = GetParam();
    Board(c.style, c.boardState);
    Prepare(Road::Network);
    // Kept so that a byte the edit must leave alone can be compared afterwards.
    const Bytes original = Data(c.fileSize, 7);
    store.SetFile(kId, "Module.sys", original);
    guikit::DialogAnswers answers;
    // Queued before the command starts, because the closing message box comes up inside
    // OnChangeIPAddress.
    answers.Push(IDOK);
    bool gatewayEnabled = false;
    Member(0, [&](D_UpdataBIOS& d) {
        // The observer plays the operator while the command waits in its modal editor: it fills in
        // the fields and presses OK.
        CDialog::SetModalObserver([&](CDialog& e) {
            gatewayEnabled = e.GetDlgItem(1473)->IsWindowEnabled();
            e.Control<CIPAddressCtrl>(1471)->SetAddress(kNew[0], kNew[1], kNew[2], kNew[3]);
            e.Control<CIPAddressCtrl>(1472)->SetAddress(kNew[4], kNew[5], kNew[6], kNew[7]);
            // Filled in even where the layout has no gateway and the control is expected to be
            // disabled, so the check of the byte after the mask has a value that could have leaked
            // into the file.
            e.Control<CIPAddressCtrl>(1473)->SetAddress(kNew[8], kNew[9], kNew[10], kNew[11]);
            guikit::Click(&e, IDOK);
        });
        d.OnChangeIPAddress();
        // The observer is static state of CDialog and holds references to locals of this test, so
        // it must be gone before they go out of scope.
        CDialog::SetModalObserver(nullptr);
        return TRUE;
    });
    EXPECT_EQ(gatewayEnabled, c.gate >= 0);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Update IP Address Success!!");
    const auto file = store.File(kId, "Module.sys");
    ASSERT_TRUE(file.has_value());
    // An ASSERT, since the loops below index by layout offset and would read past the end of a
    // shorter file.
    ASSERT_EQ(file->size(), c.uploaded);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*file)[size_t(c.ip + i)], kNew[i]);
        EXPECT_EQ((*file)[size_t(c.mask + i)], kNew[4 + i]);
        if (c.gate >= 0) {
            EXPECT_EQ((*file)[size_t(c.gate + i)], kNew[8 + i]);
        }
    }
    const auto& f = *file;
    // Shifts bind tighter than |, so no brackets are needed. A length of 263 is 0x0107, stored as
    // 01 07 in the big-endian layouts; 331 is 0x014B, stored as 4B 01 in the little-endian one.
    const int length = c.littleEndian ? f[0] | f[1] << 8 : f[0] << 8 | f[1];
    const int crc = c.littleEndian ? f[2] | f[3] << 8 : f[2] << 8 | f[3];
    EXPECT_EQ(size_t(length), c.uploaded);
    EXPECT_EQ(crc, PythonCrc(f));
    // In Teq121 the mask fills bytes 53 to 56. Byte 57, where a gateway placed right behind it
    // would begin, must still be the original.
    if (c.gate < 0) { // no gateway written
        EXPECT_EQ(f[size_t(c.mask + 4)], original[size_t(c.mask + 4)]);
    }
    const auto events = store.FileEvents();
    // Calling back() on an empty vector is undefined, hence the ASSERT first.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, zolemu::FileEvent::Burn); // after the upload checked above
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ChangeIPAddress, ::testing::ValuesIn(kIPCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Shared helpers for the edit tests. COMASetup and ChangeIP pass their command to Edit, which runs
// it, presses OK in the editor and returns the message boxes. Comparing that list with a
// one-element vector checks both the text and that no further box came up.
class ModuleSysEdits : public UploadTest {
  protected:
    // The edit `command` in the dialog: `edit` acts in its editor before the editor's OK; the boxes shown.
    std::vector<std::string> Edit(void (D_UpdataBIOS::*command)(),
                                  const std::function<void(CDialog&)>& edit) {
        guikit::DialogAnswers answers;
        answers.Push(IDOK);
        Member(0, [&](D_UpdataBIOS& d) {
            CDialog::SetModalObserver([&](CDialog& e) {
                // The caller's changes come before the click, because OK ends the editor.
                edit(e);
                guikit::Click(&e, IDOK);
            });
            (d.*command)();
            CDialog::SetModalObserver(nullptr);
            return TRUE;
        });
        std::vector<std::string> boxes;
        for (const auto& a : answers.Asked())
            boxes.push_back(a.text);
        return boxes;
    }
    std::vector<std::string> COMASetup(const std::function<void(D_COMASetup&)>& edit) {
        // The cast is unchecked and holds only because the modal dialog this command opens is a
        // D_COMASetup. Do not pass another command through this helper.
        return Edit(&D_UpdataBIOS::OnCOMASetup, [&](CDialog& e) { edit(static_cast<D_COMASetup&>(e)); });
    }
    std::vector<std::string> ChangeIP(const std::function<void(CDialog&)>& edit) {
        return Edit(&D_UpdataBIOS::OnChangeIPAddress, edit);
    }
    // A RUV-8004 reached by `road` whose 263-byte Module.sys holds COM A `rate` and `mode`.
    void Ruv8004(Road road, BYTE rate, BYTE mode) {
        Board(15, 0);
        Prepare(road);
        Bytes file = Data(263);
        // Byte 78 is the rate code and byte 117 the mode byte, whose upper bits hold other
        // settings such as the clock bit 6.
        file[78] = rate, file[117] = mode;
        store.SetFile(kId, "Module.sys", file);
    }
};

// Style and board state are those of the Brennic54 row, which gets 54 bytes over the network. Over
// serial the same module must be edited as 164 bytes, with the address at 9 instead of 6.
TEST_F(ModuleSysEdits, OverSerialAStyle17ModuleUsesThe164ByteLayout) {
    Board(17, 121); // a Brennic board state, not asked over serial
    Prepare(Road::Serial);
    store.SetFile(kId, "Module.sys", Data(164, 5));
    EXPECT_EQ(ChangeIP([](CDialog& e) {
                  e.Control<CIPAddressCtrl>(1471)->SetAddress(kNew[0], kNew[1], kNew[2], kNew[3]);
                  guikit::SaveScreenshot(&e, "change_ip_address_editor");
              }),
              std::vector<std::string>{"Update IP Address Success!!"});
    const auto file = *store.File(kId, "Module.sys");
    ASSERT_EQ(file.size(), 164u);
    EXPECT_EQ(Bytes(file.begin() + 9, file.begin() + 13), Bytes(kNew, kNew + 4));
    // The CRC word is big-endian in this layout. It is compared after the size check, so it covers
    // the 160 bytes from offset 4.
    EXPECT_EQ(file[2] << 8 | file[3], PythonCrc(file));
}

// Style 15 has a 263-byte layout with its gateway at 224, beyond the end of this 200-byte file.
// The command must report a download error and leave the length at 200, not pad the file or write
// behind it.
TEST_F(ModuleSysEdits, AShortFileIsNeverWrittenPastItsEnd) {
    Board(15, 0);
    Prepare(Road::Network);
    store.SetFile(kId, "Module.sys", Data(200));
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    Member(0, [&](D_UpdataBIOS& d) {
        CDialog::SetModalObserver([&](CDialog& e) { guikit::Click(&e, IDOK); });
        d.OnChangeIPAddress();
        CDialog::SetModalObserver(nullptr);
        return TRUE;
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Download module.sys File Error...");
    EXPECT_EQ(store.File(kId, "Module.sys")->size(), 200u);
}

constexpr int kModuleId = 2; // UploadTest's module

// Each way out of "Change IP Address" after the module was reached over the network, with the
// module's faults: the box, and whether the file changed or was burned.
struct FailureCase {
    const char* name;
    // Run after the file is stored and before the command starts, so the fault meets the command
    // and not the preparation.
    std::function<void(zolemu::FlashStore&, zolemu::Emulator&)> fault;
    const char* box;
    // Two flags because the steps are separate: in the Burn row the upload has already changed the
    // file when the burn is refused.
    bool written, burned;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows follow the order of the command's steps: connect, first download, second download,
// upload, burn. Each fault lets the steps before it go through, so the box names the step that
// failed.
const FailureCase kFailures[] = {
    {"NoModule", [](zolemu::FlashStore&, zolemu::Emulator& e) { e.Stop(); }, "Connect Error...", false,
     false},
    {"FirstDownload",
     [](zolemu::FlashStore& s, zolemu::Emulator&) { s.AnswerReads(kModuleId, "Module.sys", {false}); },
     "Download module.sys File Error...", false, false},
    {"SecondDownload",
     [](zolemu::FlashStore& s, zolemu::Emulator&) {
         // The list answers successive reads: the first is served and the second refused. This row
         // therefore depends on the command reading Module.sys twice.
         s.AnswerReads(kModuleId, "Module.sys", {true, false});
     },
     "Download module.sys File Error...", false, false},
    {"Upload", [](zolemu::FlashStore& s, zolemu::Emulator&) { s.RefuseWriteData(2); },
     "Writing module.sys File Error...", false, false},
    {"Burn", [](zolemu::FlashStore& s, zolemu::Emulator&) { s.RefuseBurn(2); },
     "Burn module.sys File Error...", true, false},
};

class ChangeIPFailure : public UploadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChangeIPFailure, ShowsTheFailedStepsBox) {
    const FailureCase& c = GetParam();
    Board(15, 0);
    Prepare(Road::Network);
    store.SetFile(kId, "Module.sys", Data(263));
    // Starts the event list afresh, so a burn found at the end belongs to the command under test.
    store.ClearFileEvents();
    c.fault(store, emu);
    guikit::DialogAnswers answers;
    Member(0, [&](D_UpdataBIOS& d) {
        CDialog::SetModalObserver([&](CDialog& e) {
            e.Control<CIPAddressCtrl>(1471)->SetAddress(kNew[0], kNew[1], kNew[2], kNew[3]);
            guikit::Click(&e, IDOK);
        });
        d.OnChangeIPAddress();
        CDialog::SetModalObserver(nullptr);
        return TRUE;
    });
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().text, c.box);
    EXPECT_EQ(answers.Asked().back().caption, "Warning");
    if (std::string(c.name) == "NoModule") return; // the module is gone with its store
    // Data(263) is built again for the comparison, which relies on it giving the same bytes for
    // the same arguments.
    EXPECT_EQ(*store.File(kId, "Module.sys") != Data(263), c.written);
    bool burned = false;
    // A burn event counts only with `done` set; the kind alone would also match a burn that was
    // not carried out.
    for (const auto& e : store.FileEvents())
        burned = burned || (e.kind == zolemu::FileEvent::Burn && e.done);
    EXPECT_EQ(burned, c.burned);
}

INSTANTIATE_TEST_SUITE_P(Steps, ChangeIPFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& p) { return std::string(p.param.name); });

// Bit 6 is 0x40: analog turns 0x81 into 0xC1 and 0x02 into 0x42, digital turns 0xC1 back into
// 0x81. The start values have other bits set, so a command that overwrote the whole byte would
// fail.
TEST_F(ModuleSysEdits, ClockCommandsSetOrClearBit6OfByte117) {
    struct {
        Road road;
        bool analog;
        uint8_t before, after;
    } cases[] = {{Road::Network, true, 0x81, 0xC1},
                 {Road::Network, false, 0xC1, 0x81},
                 {Road::Serial, true, 0x02, 0x42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(RoadName(c.road));
        Board(17, 0); // the 263-byte layout whatever the style
        Prepare(c.road);
        Bytes file = Data(263);
        file[117] = c.before;
        store.SetFile(kId, "Module.sys", file);
        guikit::DialogAnswers answers;
        answers.Push(IDOK);
        Member(0, [&](D_UpdataBIOS& d) {
            c.analog ? d.OnUsingAnalogClock() : d.OnUsingDigitalClock();
            return TRUE;
        });
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "Success! Please Reboot Module!");
        EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
        EXPECT_EQ((*store.File(kId, "Module.sys"))[117], c.after);
    }
}

// The third Board argument gives the module a firmware text dated 2006. The refusal must come
// before any upload, so the file is compared whole.
TEST_F(ModuleSysEdits, ClockCommandsRefuseOldFirmware) {
    Board(15, 0, "N5.00.01 03/21/2006 ");
    Prepare(Road::Network);
    store.SetFile(kId, "Module.sys", Data(263));
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    Member(0, [&](D_UpdataBIOS& d) {
        d.OnUsingAnalogClock();
        return TRUE;
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Firmware Version too old!!...");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(*store.File(kId, "Module.sys"), Data(263));
}

TEST_F(ModuleSysEdits, COMASetupWritesRateAndModeAndChecksTheStyle) {
    Ruv8004(Road::Network, 6, 0x40);
    // Starts at 0 so that the check for 15 passes only if the editor really opened and was given
    // the module's style.
    BYTE shownType = 0;
    guikit::DialogAnswers answers;
    answers.Push(IDOK);
    Member(0, [&](D_UpdataBIOS& d) {
        CDialog::SetModalObserver([&](CDialog& e) {
            auto& c = static_cast<D_COMASetup&>(e);
            shownType = c.m_Type;
            // The row is a list position, not the stored code: row 4 ends up as rate code 9 in
            // byte 78. Mode row 1 is stored as 2 in the low bits, which turns 0x40 into 0x42 with
            // the clock bit kept.
            guikit::PickRow(&e, D_COMASetup::IDC_BAUD_RATE, 4);
            guikit::PickRow(&e, D_COMASetup::IDC_MODE, 1);
            guikit::Click(&e, IDOK);
        });
        d.OnCOMASetup();
        CDialog::SetModalObserver(nullptr);
        return TRUE;
    });
    EXPECT_EQ(shownType, 15);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Update Serial Port Parameter Success!!");
    const auto written = *store.File(kId, "Module.sys");
    EXPECT_EQ(written[78], 9);
    EXPECT_EQ(written[117], 0x42);

    // Style 17 needs module style 1.
    Board(17, 0);
    Prepare(Road::Network);
    // A second recorder, so the count of one box does not include the success box from the first
    // half.
    guikit::DialogAnswers refused;
    refused.Push(IDOK);
    Member(0, [&](D_UpdataBIOS& d) {
        d.OnCOMASetup();
        return TRUE;
    });
    ASSERT_EQ(refused.Asked().size(), 1u);
    EXPECT_EQ(refused.Asked()[0].text, "Select module style Error...");
}

TEST_F(ModuleSysEdits, COMASetupOverSerialPassesNoFirmwareDateAndWritesTheFile) {
    Ruv8004(Road::Serial, 6, 0xD0);
    // Both start with the opposite of the expected value, so the checks below fail if the editor
    // callback never runs.
    DWORD date = 1;
    bool slowEnabled = true;
    EXPECT_EQ(COMASetup([&](D_COMASetup& c) {
                  date = c.m_FirmwareDate;
                  slowEnabled = c.GetDlgItem(D_COMASetup::IDC_SLOW_DETECT)->IsWindowEnabled();
                  // Just the mode is picked; the rate is left alone so that code 6 must come back
                  // unchanged.
                  guikit::PickRow(&c, D_COMASetup::IDC_MODE, 2);
              }),
              std::vector<std::string>{"Update Serial Port Parameter Success!!"});
    EXPECT_EQ(date, 0u);
    EXPECT_FALSE(slowEnabled);
    const auto written = *store.File(kId, "Module.sys");
    ASSERT_EQ(written.size(), 263u);
    EXPECT_EQ(written[78], 6) << "the rate code kept";
    EXPECT_EQ(written[117] & 0xD0, 0xD0) << "bits 4, 6 and 7 kept";
    EXPECT_NE(written[117] & 0x0F, 0) << "a mode other than Normal";
    EXPECT_EQ(written[2] << 8 | written[3], PythonCrc(written));
}

// Over a serial link no firmware date is read: the slow-detection bit the operator could not see
// stays as the module had it.
TEST_F(ModuleSysEdits, COMASetupOverSerialKeepsTheSlowDetectionBit) {
    Ruv8004(Road::Serial, 6, 0x20);
    // Changes the rate alone, so a changed byte 117 could come only from the command rewriting
    // bits it was not asked to touch.
    EXPECT_EQ(COMASetup([](D_COMASetup& c) { guikit::PickRow(&c, D_COMASetup::IDC_BAUD_RATE, 4); }),
              std::vector<std::string>{"Update Serial Port Parameter Success!!"});
    const auto written = *store.File(kId, "Module.sys");
    EXPECT_EQ(written[78], 9);
    EXPECT_EQ(written[117], 0x20) << "bit 5 kept, mode Normal";
}

// Attached, the command works on the program's current link and module and leaves that link open.
TEST_F(ModuleSysEdits, COMASetupAttachedUsesTheCurrentLinkAndLeavesItOpen) {
    Board(15, 0);
    Prepare(Road::Attached);
    // The program's own style entry for the link is set to match the board, since the attached
    // road works on the program's current module and COM A Setup checks the style.
    G_ZOLNet[1].m_Style[kId] = 15;
    Bytes file = Data(263);
    // A known start value other than 9, so the 9 expected below proves that the edit was written.
    file[78] = 6;
    store.SetFile(kId, "Module.sys", file);
    EXPECT_EQ(COMASetup([](D_COMASetup& c) { guikit::PickRow(&c, D_COMASetup::IDC_BAUD_RATE, 4); }),
              std::vector<std::string>{"Update Serial Port Parameter Success!!"});
    EXPECT_EQ((*store.File(kId, "Module.sys"))[78], 9);
    EXPECT_TRUE(G_ZOLNet[1].IsOnline()) << "the current link stays open";
}

// A Module.sys longer than the layout (a file read may bring up to 30725 bytes): the edit takes the
// whole file as read and uploads the layout's bytes, over serial and from a TEQ-8000's transfer area
// (whose length word says 20000; COM A Setup refuses that style, Change IP Address takes it).
struct LongFileCase {
    const char* name;
    uint8_t style;
    Road road;
};
void PrintTo(const LongFileCase& c, std::ostream* os) {
    *os << c.name;
}

class LongModuleSys : public ModuleSysEdits, public ::testing::WithParamInterface<LongFileCase> {};

// Style 19 goes through Change IP Address and returns early; style 15 goes on to COM A Setup. In
// both, the layout's length decides what is uploaded, 121 or 263 bytes, and not the 20000 in the
// file's own length word.
TEST_P(LongModuleSys, TheEditTakesAFileOfTwentyThousandBytes) {
    const LongFileCase& c = GetParam();
    Board(c.style, 0);
    Prepare(c.road);
    Bytes file = Data(20000);
    // Big-endian: 0x4E is 78, and 78 * 256 + 32 = 20000.
    file[0] = 0x4E, file[1] = 0x20; // the length word says 20000
    file[78] = 6;
    store.SetFile(kId, "Module.sys", file);
    if (c.style == 19) {
        EXPECT_EQ(ChangeIP([](CDialog& e) {
                      e.Control<CIPAddressCtrl>(1471)->SetAddress(kNew[0], kNew[1], kNew[2], kNew[3]);
                  }),
                  std::vector<std::string>{"Update IP Address Success!!"});
        const auto written = *store.File(kId, "Module.sys");
        ASSERT_EQ(written.size(), 121u) << "the layout's bytes go back";
        EXPECT_EQ(Bytes(written.begin() + 49, written.begin() + 53), Bytes(kNew, kNew + 4));
        // Address and mask take bytes 49 to 56, so from 57 to the end of the layout the file must
        // match what was read.
        EXPECT_TRUE(std::equal(written.begin() + 57, written.end(), file.begin() + 57));
        return;
    }
    EXPECT_EQ(COMASetup([](D_COMASetup& d) { guikit::PickRow(&d, D_COMASetup::IDC_BAUD_RATE, 4); }),
              std::vector<std::string>{"Update Serial Port Parameter Success!!"});
    const auto written = *store.File(kId, "Module.sys");
    ASSERT_EQ(written.size(), 263u) << "the layout's bytes go back";
    EXPECT_EQ(written[78], 9);
    // Compares bytes 79 to 116, the stretch between the rate code and the mode byte. The size
    // ASSERT above keeps the iterators inside the file.
    EXPECT_TRUE(std::equal(written.begin() + 79, written.begin() + 117, file.begin() + 79));
}

const LongFileCase kLongFiles[] = {
    {"SerialCOMASetup", 15, Road::Serial},
    {"SerialTeqChangeIP", 19, Road::Serial},
    {"NetworkTeqChangeIP", 19, Road::Network},
};
INSTANTIATE_TEST_SUITE_P(Roads, LongModuleSys, ::testing::ValuesIn(kLongFiles),
                         [](const auto& p) { return std::string(p.param.name); });

// Attached, after an edit the module took: the NTP Properties OK that follows (which builds the
// Module.sys from the record and the mirror copy, then uploads and burns it) keeps what the edit
// wrote, so a restart reads it back.
class WrittenStaysWritten : public ModuleSysEdits {
  protected:
    void SetUp() override {
        ModuleSysEdits::SetUp();
        Board(15, 0);
        Prepare(Road::Attached);
        G_ZOLNet[1].m_Style[kId] = 15;
        // G_Module is global, so the record is saved before the first change and put back in
        // TearDown; otherwise later tests in the same process would see these values.
        saved = G_Module[1][kId];
        tmodule& m = G_Module[1][kId];
        m.I_Style = 15;
        m.B_BaudRateIndex = 8;
        m.B_SerialMode = 0x02;
        const BYTE ip[4] = {10, 0, 0, 7}, mask[4] = {255, 255, 0, 0};
        std::copy_n(ip, 4, m.B_IPAddress);
        std::copy_n(mask, 4, m.B_SubnetMask);
        file = Data(263);
        file[78] = 8, file[117] = 0x02;
        std::copy_n(ip, 4, file.begin() + 49);
        std::copy_n(mask, 4, file.begin() + 53);
        store.SetFile(kId, "Module.sys", file);
        mirror = LinkModuleTempFolder(1, 15, kId, 0) + "Module.sys";
        // An ofstream creates the file but not its folders.
        std::filesystem::create_directories(std::filesystem::path(mirror).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the mirror is complete before the test body reads it. Binary mode keeps the bytes
        // untranslated.
        std::ofstream(mirror, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    void TearDown() override {
        G_Module[1][kId] = saved;
        ModuleSysEdits::TearDown();
    }
    // The module's Module.sys after NTP Properties OK.
    Bytes AfterNtpOk() {
        // The return value 1 is checked here, so a failed upload is reported as such and the
        // caller's comparison is not left to explain it.
        EXPECT_EQ(UploadModuleSys(1, kId, 0, kModuleSysUploadBurn), 1);
        return *store.File(kId, "Module.sys");
    }
    tmodule saved;
    Bytes file;
    std::string mirror;
};

TEST_F(WrittenStaysWritten, COMASetupRate) {
    EXPECT_EQ(COMASetup([](D_COMASetup& c) { guikit::PickRow(&c, D_COMASetup::IDC_BAUD_RATE, 4); }),
              std::vector<std::string>{"Update Serial Port Parameter Success!!"});
    ASSERT_EQ((*store.File(kId, "Module.sys"))[78], 9); // 57600
    // The record and the mirror are checked one by one before the NTP upload, so a failure shows
    // which of the two was left at 8.
    EXPECT_EQ(G_Module[1][kId].B_BaudRateIndex, 9);
    EXPECT_EQ(ReadWholeFile(mirror)[78], 9);
    EXPECT_EQ(AfterNtpOk()[78], 9);
}

TEST_F(WrittenStaysWritten, ChangeIPAddress) {
    EXPECT_EQ(ChangeIP([](CDialog& e) {
                  e.Control<CIPAddressCtrl>(1471)->SetAddress(192, 168, 5, 9);
                  e.Control<CIPAddressCtrl>(1472)->SetAddress(255, 255, 255, 0);
                  e.Control<CIPAddressCtrl>(1473)->SetAddress(192, 168, 5, 1);
              }),
              std::vector<std::string>{"Update IP Address Success!!"});
    // Address and mask in one run, as they lie next to each other at bytes 49 to 56 in this
    // layout.
    const Bytes ip{192, 168, 5, 9, 255, 255, 255, 0};
    const Bytes written = *store.File(kId, "Module.sys");
    ASSERT_EQ(Bytes(written.begin() + 49, written.begin() + 57), ip);
    const BYTE* record = G_Module[1][kId].B_IPAddress;
    EXPECT_EQ(Bytes(record, record + 4), Bytes(ip.begin(), ip.begin() + 4));
    const Bytes after = AfterNtpOk();
    EXPECT_EQ(Bytes(after.begin() + 49, after.begin() + 57), ip);
}

// The start value 0x02 has bit 6 clear, so finding it set shows the command's work. The tests mask
// with 0x40 and leave the other bits out of the comparison.
TEST_F(WrittenStaysWritten, AnalogClockBit) {
    EXPECT_EQ(Edit(&D_UpdataBIOS::OnUsingAnalogClock, [](CDialog&) {}), // no editor
              std::vector<std::string>{"Success! Please Reboot Module!"});
    ASSERT_EQ((*store.File(kId, "Module.sys"))[117] & 0x40, 0x40);
    EXPECT_EQ(G_Module[1][kId].B_SerialMode & 0x40, 0x40);
    EXPECT_EQ(AfterNtpOk()[117] & 0x40, 0x40);
}

} // namespace module_sys_edits_tests
} // namespace firmware_test
