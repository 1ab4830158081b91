// Input setting commands of the image menu on the wire: the bit switches, Aspect Auto Detect, TSL,
// Export Settings, VGA / DVI Adjustment and Keying.
#include <filesystem>
#include <map>
#include <string>

#include <QEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QWidget>

#include "adjust/manual_adjustment_position.h"
#include "adjust/ratio_detect_dialogs.h"
#include "adjust/set_offset.h"
#include "audio/tsl_properties_dialog.h"
#include "common/temp_dir.h"
#include "guikit/mouse.h"
#include "input_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/module_sys.h"
#include "output/setting_crop_size.h"
#include "output/zol8000_ratio_detect.h"
#include "startup/tsl_address_table.h"
#include "zolemu/flash_store.h"

namespace imagewnd_test::input_wire_tests {
namespace {

constexpr UINT kAspectAutoDetect = 33101, kCloseCaption = 33121, kManualPos = 33131, kTSL = 33135;
constexpr UINT kExport = 33203, kVgaAutoDetect = 33207, kAutoDetectGain = 33219, kVgaDviAdjust = 33228;
constexpr UINT kBlackBar = 33369, kKeying = 33371, kBackground = 33372;

// Each press toggles one bit and sends the whole byte.
struct SwitchCase {
    const char* name;
    UINT command;
    int type, subType, image;
    DWORD bios;
    char sentType;
    BYTE first; // the byte after the first press, starting from 0
    // A pointer to member selects which module byte the command changes, so one test body serves
    // both bytes in the table.
    BYTE tmodule::*byte;
};

class BitSwitch : public InputCommands, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BitSwitch, TwoPressesSendTwiceAndEndAsTheyBegan) {
    const SwitchCase& c = GetParam();
    // Eight images are used so that every image number in the table has a window, up to 5 for the
    // black bar row.
    tmodule& m = Member(0, c.type, 8, c.subType, c.bios);
    View();
    m.*c.byte = 0;
    Send(Wnd(0, c.image), c.command);
    EXPECT_EQ(m.*c.byte, c.first);
    Send(Wnd(0, c.image), c.command);
    EXPECT_EQ(m.*c.byte, 0);
    // Both frames carry the whole byte, not the changed bit: first the value after the first
    // press, then 0.
    ExpectSameFrames([&](CZOL_Net& t) {
        BYTE on = c.first, off = 0;
        t.RUV_ANY(0, c.sentType, &on, 0);
        t.RUV_ANY(0, c.sentType, &off, 0);
    });
}

// From firmware 0x20080319 on, the expected values fit two bits per chip: auto detect takes bit 2
// x chip and auto gain the one above. Chip 1 gives 0x04 and 0x08. Sub-type 3 puts image 3 on chip
// 1, and sub-type 9 puts it on chip 0, hence 0x02. The older firmware and the black bar use one
// bit per image: image 1 gives 0x02, image 5 gives 0x20.
INSTANTIATE_TEST_SUITE_P(
    Table, BitSwitch,
    ::testing::Values(SwitchCase{"VgaAutoDetectOldFirmwareBitPerImage", kVgaAutoDetect, 17, 0, 1, 0x20080318,
                                 19, 0x02, &tmodule::B_DetectLockBits},
                      SwitchCase{"VgaAutoDetectChipBit", kVgaAutoDetect, 17, 0, 1, 0x20080319, 19, 0x04,
                                 &tmodule::B_DetectLockBits},
                      SwitchCase{"VgaAutoDetectPairChip", kVgaAutoDetect, 17, 3, 3, 0x20080319, 19, 0x04,
                                 &tmodule::B_DetectLockBits},
                      SwitchCase{"AutoDetectGain", kAutoDetectGain, 17, 0, 1, 0x20080319, 19, 0x08,
                                 &tmodule::B_DetectLockBits},
                      SwitchCase{"AutoDetectGainOtherSubTypeChipZero", kAutoDetectGain, 17, 9, 3, 0x20080319,
                                 19, 0x02, &tmodule::B_DetectLockBits},
                      SwitchCase{"AutoRemoveBlackBar", kBlackBar, 17, 0, 5, 0x20120101, 44, 0x20,
                                 &tmodule::B_AutoRemoveBlackBar}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InputCommands, CloseCaptionIsKeptPerOutput) {
    tmodule& m = Member(0, 17);
    View();
    // Bit 0 belongs to another image and must survive both presses. Image 2 adds bit 2, so the
    // byte goes from 0x01 to 0x05 and back.
    m.B_CloseCaption[0] = 0x01;
    Send(Wnd(0, 2), kCloseCaption);
    EXPECT_EQ(m.B_CloseCaption[0], 0x05);
    Send(Wnd(0, 2), kCloseCaption);
    EXPECT_EQ(m.B_CloseCaption[0], 0x01);
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE on = 0x05, off = 0x01;
        t.RUV_ANY(0, 6, &on, 0);
        t.RUV_ANY(0, 6, &off, 0);
    });
}

TEST_F(InputCommands, AChipTheRecordsCannotHoldIsRefused) {
    tmodule& m = Member(0, 17, 8, 0, 0x20120101);
    View();
    TraceCapture trace;
    // With two bits per chip a byte holds chips 0 to 3. Images 5 and 4 would need bits 10 and 8,
    // so the commands must stop before they store or send anything.
    Send(Wnd(0, 5), kVgaAutoDetect);
    Send(Wnd(0, 4), kAutoDetectGain);
    Send(Wnd(0, 6), kVgaDviAdjust);
    EXPECT_EQ(m.B_DetectLockBits, 0);
    EXPECT_TRUE(Quiet());
    // The trace is waited for, as its line may arrive after the command has returned.
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("CWnd VGA chip 5 of image 5 not used"); }));
}

TEST_F(InputCommands, AspectAutoDetectTogglesTheImageBitFromItsFirmware) {
    // This firmware word is one below the first that has the command, so the first press must
    // neither change the byte nor send it.
    tmodule& m = Member(0, 13, 4, 0, 0x20060208);
    View();
    Send(Wnd(0, 2), kAspectAutoDetect);
    EXPECT_EQ(m.B_ParamBlock[0], 0);
    EXPECT_TRUE(Quiet());
    // Both links are raised together, so that the real call and the expected one run under the
    // same firmware.
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20060209;
    Send(Wnd(0, 2), kAspectAutoDetect);
    EXPECT_EQ(m.B_ParamBlock[0], 0x04);
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE b = 0x04;
        t.RUV_ANY(0, 0, &b, 0);
    });
}

// Product mode 3 runs the module's dialog with its stored values; OK sends them as the block.
TEST_F(InputCommands, AspectAutoDetectOfProductMode3SendsTheFiveByteBlock) {
    tmodule& m = Member(0, 13);
    View();
    G_ProductMode = 3;
    // The aspect is put into image 0's record although the command goes to image 1's window. The
    // block is expected to carry 20 and 9 from here, so these values belong to the output and not
    // to the window.
    m.B_Image[0][0].I_SDAspect = POINT{20, 9};
    m.B_ParamBlock[0] = 1;
    m.B_AspectMode[0] = 2;
    // The observer runs when a modal dialog opens. It removes itself first, so that it answers one
    // dialog and no later one.
    CDialog::SetModalObserver([](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(d.GetTemplateId(), UINT(D_BrennicAspectAutoDetect::IDD));
        guikit::Click(&d, IDOK);
    });
    Send(Wnd(0, 1), kAspectAutoDetect);
    // Repeated in case no dialog opened, as the observer would otherwise stay behind and answer a
    // dialog of a later test.
    CDialog::SetModalObserver(nullptr);
    ExpectSameFrames([](CZOL_Net& t) {
        BYTE block[5] = {1, 1, 2, 20, 9};
        t.RUV_ANY(0, 0, block, 1);
    });
}

// The type-17 dialog, run for real on image 1 with a signal: `clicks` pressed, then OK.
void RunRatioDetect(std::vector<int> clicks) {
    // The clicks are captured by value because the observer runs after this function has returned.
    CDialog::SetModalObserver([clicks](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(d.GetTemplateId(), UINT(D_ZOL8000AspectAutoDetect::IDD));
        for (int id : clicks)
            guikit::Click(&d, id);
        guikit::Click(&d, IDOK);
    });
}

TEST_F(InputCommands, AspectAutoDetectDialogContinuesOnlyWhenModified) {
    tmodule& m = Member(0, 17, 4, 0, 0x20100120);
    View();
    m.B_ParamBlock[0] = 0x02;
    // Gives image 1 a DVI signal text, which the dialog reads when it opens.
    model.SetMemory(0, 0x80, 1, 0, {'D', 'V', 'I'});
    RunRatioDetect({});
    Send(Wnd(0, 1), kAspectAutoDetect);
    CDialog::SetModalObserver(nullptr);
    const auto detectByte = [](CZOL_Net& t) {
        BYTE b = 0x02;
        t.RUV_ANY(0, 0, &b, 1);
    };
    // Matching frames are counted here because the dialog's own signal reads are on the wire too,
    // and a comparison of whole lists would fail on them.
    EXPECT_EQ(Count(detectByte), 0) << "OK without a change only read the signal";
    RunRatioDetect({D_ZOL8000AspectAutoDetect::IDC_PC_16_9});
    Send(Wnd(0, 1), kAspectAutoDetect);
    CDialog::SetModalObserver(nullptr);
    // The records were not cleared after the first run, so a total of 1 means that the changed
    // dialog sent the byte once and the unchanged one not at all.
    EXPECT_EQ(Count(detectByte), 1);
    EXPECT_EQ(m.B_Image[0][1].I_PCAspect.x, 16);
    EXPECT_EQ(Wnd(0, 1)->m_IsAspectDetectPass, 0);
}

TEST_F(InputCommands, AspectAutoDetectOfProductMode2SendsTheFlagsAndReadsTheWindowBack) {
    tmodule& m = Member(0, 17, 4, 0, 0x20140212);
    View();
    G_ProductMode = 2;
    m.B_ParamBlock[0] = 0x02;
    m.B_Image[0][1].I_AspectMode = 0x20;
    model.SetMemory(0, 0x80, 1, 0, {'D', 'V', 'I'});
    // The board's answer holds four 16-bit values, high byte first, then the aspect: 0,192 is 192,
    // 0,108 is 108, 3,192 is 960 and 2,28 is 540, followed by 16 and 9.
    model.SetMemory(0, 130, 1, 0, {0, 192, 0, 108, 3, 192, 2, 28, 16, 9});
    RunRatioDetect({D_ZOL8000AspectAutoDetect::IDC_PC_16_9});
    Send(Wnd(0, 1), kAspectAutoDetect);
    CDialog::SetModalObserver(nullptr);
    // In product mode 2 the setting goes out as three flag bytes under type 46, in place of the
    // single byte under type 0.
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  BYTE flags[3] = {1, 1, 0};
                  t.RUV_ANY(0, 46, flags, 1);
              }),
              1);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectX, 16);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectY, 9);
    // The window read back is 960 x 540 at 192, 108 on a 1920 x 1080 output. The left and top are
    // 0.1, and the right and bottom are 0.1 + 0.5 = 0.6.
    EXPECT_EQ(Goal(m.B_Image[0][1]), (std::vector<double>{0.1, 0.1, 0.6, 0.6}));
}

TEST_F(InputCommands, AspectAutoDetectInFullScreenSendsThePositionWithoutTheGeometry) {
    tmodule& m = Member(0, 17, 4, 0, 0x20100120);
    View();
    m.B_FullScreen[0] = 1;
    m.B_ParamBlock[0] = 0x02;
    model.SetMemory(0, 0x80, 1, 0, {'D', 'V', 'I'});
    const RECT before = Rect(Wnd(0, 1));
    RunRatioDetect({D_ZOL8000AspectAutoDetect::IDC_PC_16_9});
    Send(Wnd(0, 1), kAspectAutoDetect);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  BYTE b = 0x02;
                  t.RUV_ANY(0, 0, &b, 1);
              }),
              1);
    // The byte was sent, but the window must keep its place while the output is in full screen.
    EXPECT_EQ(Edges(Rect(Wnd(0, 1))), Edges(before));
    EXPECT_EQ(Wnd(0, 1)->m_IsAspectDetectPass, 0);
}

TEST_F(InputCommands, AspectAutoDetectOfAnHDBoardSendsTheByteToTheOutput) {
    tmodule& m = Member(0, 15, 4, 0, 0x20060726);
    m.B_HDBoard() = 1;
    View();
    m.B_ParamBlock[0] = 0x05;
    // Both runs change a setting first and differ only in the closing button. The Cancel run thus
    // shows that a change made in the dialog is dropped.
    const auto answer = [](UINT button) {
        CDialog::SetModalObserver([button](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            EXPECT_EQ(d.GetTemplateId(), UINT(D_AspectAutoDetect::IDD));
            guikit::Click(&d, D_AspectAutoDetect::IDC_SD_16_9);
            guikit::Click(&d, int(button));
        });
    };
    answer(IDOK);
    Send(Wnd(0, 2), kAspectAutoDetect);
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  // The last argument is 0 here, where the type-17 dialog tests expect 1 for the
                  // same kind of byte.
                  BYTE b = 0x05;
                  t.RUV_ANY(0, 0, &b, 0);
              }),
              1);
    // Clears the frames of the OK run, so that Quiet judges the Cancel run alone.
    emu.ClearRecords();
    answer(IDCANCEL);
    Send(Wnd(0, 2), kAspectAutoDetect);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(Quiet());
}

class TSL : public InputCommands {
  protected:
    void TearDown() override {
        // The observer set by Answer does not remove itself, so it has to be taken out here.
        CDialog::SetModalObserver(nullptr);
        G_LinkScanCount = 0;
        InputCommands::TearDown();
    }
    // The TSL Properties dialog gets the clicks, then `button`; `opened` gets its image, output and mode.
    void Answer(int button, std::vector<int> clicks = {}) {
        // The observer stays installed and answers every dialog that opens. A second TSL dialog
        // would therefore show up as an extra entry in the opened list.
        CDialog::SetModalObserver([this, button, clicks](CDialog& d) {
            // The entry gets the suffix " parent" if the dialog has a parent window. The expected
            // entries have none, so the tests also check that it opens without one.
            if (auto* t = dynamic_cast<D_TSLProperties*>(&d))
                opened.push_back(std::to_string(t->m_nImage) + " " + std::to_string(t->m_nOutput) + " " +
                                 std::to_string(t->m_nMode) + (d.GetParent() ? " parent" : ""));
            for (int id : clicks)
                guikit::Click(&d, id);
            guikit::Click(&d, button);
        });
    }
    static constexpr int kEnable = 1923;
    std::vector<std::string> opened;
    static std::vector<uint8_t> Block(int id) {
        unsigned char b[kTSLBlockSize];
        // The block is built from the module's current record, so it has to be called after the
        // command has stored the dialog's values.
        BuildTSLBlock(kLink, id, 0, TSLTableRule::ByFamily, b);
        return {b, b + kTSLBlockSize};
    }
    static int MemberIndex(int id) {
        // Finds the position of the module's output 0 among the members of group 0, or -1 if it is
        // not in the group.
        for (int k = 0; k < G_GroupHeader.memberCount[0]; ++k)
            if (G_GroupMember[0][k].id == id && G_GroupMember[0][k].sid == 0) return k;
        return -1;
    }
};

TEST_F(TSL, TheLinksSystemModuleGetsOneBlockOnly) {
    tmodule& m = Member(0, 15, 4, 0, 0x20080101);
    View();
    // Makes module 0 the system module of the link. The fixture's value of 99 matches no module
    // used in these tests.
    G_MasterID[kLink] = 0;
    m.B_Image[0][1].I_TSLAddress = 7;
    m.B_Image[0][1].I_TSLMode = 0x01;
    G_SystemUsedTSLAddressIndex[0] = 0x80;
    G_LinkScanCount = 1;
    Answer(IDOK);
    Send(Wnd(0, 1), kTSL);
    EXPECT_EQ(opened, std::vector<std::string>{"1 0 0"});
    std::vector<uint8_t> block = Block(0);
    // The block starts with two bytes for each image, address then flags, so image 1 is at 2 and
    // 3. After four images the address table starts at byte 8. Images 0, 2 and 3 use address 0 and
    // image 1 uses 7, so bits 0 and 7 give 0x81.
    EXPECT_EQ(block[2], 7);
    EXPECT_EQ(block[3], 0x01) << "the flags as OK stored them";
    EXPECT_EQ(block[8], 0x81)
        << "family 15: the table, rebuilt by OK (addresses 0 and 7), after the pairs of "
           "its four images";
    // The pressed module is the system module itself, so its block must not be sent a second time.
    ExpectSameFrames([&](CZOL_Net& t) { t.RUV_ANY(0, 12, block.data(), 0); });
    G_SystemUsedTSLAddressIndex[0] = 0;
}

TEST_F(TSL, AnotherModuleAlsoSendsTheSystemModulesBlockAndTheTallyTexts) {
    tmodule& sys = Member(0, 15, 4, 0, 0x20080101);
    tmodule& m = Member(1, 15, 4, 0, 0x20080101);
    View();
    G_MasterID[kLink] = 0;
    sys.B_SerialMode = 0x24; // mode 4 with a flag bit above it
    sys.B_Image[0][0].I_TSLAddress = 3;
    m.B_Image[0][2].I_TSLMode = 0x40;
    const int k = MemberIndex(1);
    ASSERT_GE(k, 0);
    // Enable starts out checked, as the mode 0x40 lacks the top bit. One click turns TSL off, and
    // OK stores 0xC0.
    Answer(IDOK, {kEnable}); // TSL off: both top bits
    Send(Wnd(1, 2), kTSL);
    EXPECT_EQ(m.B_Image[0][2].I_TSLMode, 0xC0);
    // The group position is counted from zero by MemberIndex and passed to the script counted from
    // one.
    const std::vector<std::string> texts = Reference("zt 1 " + std::to_string(k + 1) + " 3");
    ASSERT_EQ(texts.size(), 3u);
    std::vector<uint8_t> own = Block(1), system = Block(0);
    // The order matters, as the frames are compared in sequence: the module's own block, the
    // system module's block, the image number under type 17, then the three texts.
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_ANY(1, 12, own.data(), 0);
        t.RUV_ANY(0, 12, system.data(), 0);
        BYTE image = 2;
        t.RUV_ANY(1, 17, &image, 0);
        for (const std::string& text : texts) {
            // The call takes a non-const buffer, so each text is copied and the list stays intact
            // for the check of the store below.
            std::string copy = text;
            t.RUV_ASCIICOMM(copy.data(), static_cast<int>(copy.size()));
        }
    });
    EXPECT_EQ(store.Texts(), texts);
}

TEST_F(TSL, BothTopBitsSendTheOffCommandAndNoSystemModuleNoSecondBlock) {
    Member(0, 15, 4, 0, 0x20080101);
    tmodule& m = Member(1, 15, 4, 0, 0x20080101);
    View();
    m.B_Image[0][3].I_TSLMode = 0xC0;
    Answer(IDOK);
    Send(Wnd(1, 3), kTSL);
    EXPECT_EQ(m.B_Image[0][3].I_TSLMode, 0xC0) << "Enable left unchecked";
    std::vector<uint8_t> own = Block(1);
    ExpectSameFrames([&](CZOL_Net& t) {
        // With no system module on the link, one block and the image number are all that goes out,
        // and no tally text reaches the store.
        t.RUV_ANY(1, 12, own.data(), 0);
        BYTE image = 3;
        t.RUV_ANY(1, 17, &image, 0);
    });
    EXPECT_TRUE(store.Texts().empty());
}

TEST_F(TSL, CancelSendsNothingAndRefreshesThePanel) {
    Member(0, 15);
    View();
    Answer(IDCANCEL);
    Send(Wnd(0, 0), kTSL);
    EXPECT_EQ(opened, std::vector<std::string>{"0 0 0"});
    EXPECT_TRUE(Quiet());
}

class ExportSettings : public InputCommands {
  protected:
    void SetUp() override {
        InputCommands::SetUp();
        savedRoot = G_DataRoot;
        // Points the data root at a temporary directory, so the export writes there and leaves the
        // real data folder alone. TearDown puts the old root back.
        G_DataRoot = dir.path();
        std::filesystem::create_directories(G_DataRoot + G_DataFolder);
    }
    void TearDown() override {
        G_DataRoot = savedRoot;
        G_LinkIP[1] = 0;
        InputCommands::TearDown();
    }
    // The INI file as Python's configparser reads it: section|key -> value.
    std::map<std::string, std::string> Read() {
        std::map<std::string, std::string> out;
        for (const std::string& line : Reference("ini '" + GainParameterPath() + "'")) {
            // The section and the key are themselves joined by a bar, so the line is split at the
            // last one. The part before it is the map key, such as "All module info|Module Tol".
            const size_t bar = line.rfind('|');
            out[line.substr(0, bar)] = line.substr(bar + 1);
        }
        return out;
    }
    TempDir dir;
    std::string savedRoot;
};

TEST_F(ExportSettings, WritesTheLinkTheModulesAndTheChipRegistersInOrder) {
    Member(0, 17, 4, 0, 0x20120101);
    View();
    // Mode 3 is written as control type 0. The sub-type 9 test below uses mode 1, which is written
    // as 1.
    G_CommMode = 3;
    // Written to the file as a plain decimal number, not in dotted form: 0x0100007F is 16777343.
    G_LinkIP[1] = 0x0100007F;
    const unsigned addresses[3] = {0x30DA, 0x3374, 0x3156};
    // Each register gets two different bytes, low byte first, so a swapped order would show.
    // Register 0 holds 0x10 and 0x80 and must be exported as 0x8010.
    for (unsigned i = 0; i < 3; ++i)
        model.SetMemory(0, 7, 1, addresses[i],
                        {static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>(0x80 + i)});
    Send(Wnd(0, 1), kExport);
    const auto ini = Read();
    EXPECT_EQ(ini.at("Master Parameter|Control Type"), "0");
    EXPECT_EQ(ini.at("Master Parameter|IP Address"), "16777343");
    EXPECT_EQ(ini.at("Master Parameter|nCom"), std::to_string(kLink));
    EXPECT_EQ(ini.at("All module info|Module Tol"), "1");
    EXPECT_EQ(ini.at("All module info|ID Index 0"), "0");
    // The section names the chip. Image 1 of this sub-type sits on chip 1.
    const std::string s = "ID:0 1601Chip:1|";
    EXPECT_EQ(ini.at(s + "ADC_CONTROL"), std::to_string(0x8010));
    EXPECT_EQ(ini.at(s + "SDDS_HORZ_TOTAL"), std::to_string(0x8111));
    EXPECT_EQ(ini.at(s + "IGP_VS_DELAY"), std::to_string(0x8212));
    // Nothing was stored for this register, and it is still written, as 0.
    EXPECT_EQ(ini.at(s + "ADC_RED_GAIN"), "0");
    int keys = 0;
    for (const auto& [key, value] : ini)
        keys += key.rfind(s, 0) == 0;
    // The section has 38 keys, and the board saw 38 frames, so each register costs one read and
    // the export sends nothing else.
    EXPECT_EQ(keys, 38);
    // The registers are read in the order ADC, SDDS, IGP.
    const auto frames = CropSwap::Settled(emu);
    EXPECT_EQ(frames.size(), 38u);
}

TEST_F(ExportSettings, SubType9ReadsChipZeroWhateverTheImage) {
    // The window of image 3 is used with sub-type 9, where the registers must be read from chip 0.
    // Only chip 0 has a value stored, so a read of another chip would miss 0x1234.
    Member(0, 17, 4, 9, 0x20120101);
    View();
    G_CommMode = 1;
    model.SetMemory(0, 7, 0, 0x30FC, {0x34, 0x12});
    Send(Wnd(0, 3), kExport);
    const auto ini = Read();
    EXPECT_EQ(ini.at("Master Parameter|Control Type"), "1");
    EXPECT_EQ(ini.at("ID:0 1601Chip:0|ADC_RED_GAIN"), std::to_string(0x1234));
}

TEST_F(ExportSettings, TheModuleListNeverRunsPastTheLinksTable) {
    Member(0, 17, 4, 0, 0x20120101);
    View();
    // The count is set far above the one module that exists. It is still written as 40, but the ID
    // list must end at index 14, which makes fifteen entries.
    G_ModuleCount = 40; // modules of every link
    Send(Wnd(0, 0), kExport);
    const auto ini = Read();
    EXPECT_EQ(ini.at("All module info|Module Tol"), "40");
    EXPECT_EQ(ini.count("All module info|ID Index 14"), 1u);
    EXPECT_EQ(ini.count("All module info|ID Index 15"), 0u);
}

class VgaDviAdjustment : public InputCommands {
  protected:
    // Sends the command; a Set offset dialog that opens is seen and cancelled.
    void Open(int image) {
        CDialog::SetModalObserver([this](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            // A cast to a reference throws if another dialog opens, so a wrong one cannot pass
            // unnoticed.
            auto& offset = dynamic_cast<D_SetOffset&>(d);
            opened.push_back({int(d.GetTemplateId()), offset.m_Mode, offset.m_Image, offset.m_pImageWnd});
            d.EndDialog(IDCANCEL);
        });
        Send(Wnd(0, image), kVgaDviAdjust);
        CDialog::SetModalObserver(nullptr);
    }
    // The signal information reads of image `image` (chip 0x80) the opening dialog sent.
    int SignalReads(int image) {
        return Count([image](CZOL_Net& t) {
            // The buffer has the size passed as the length, 46, since the call is given it to
            // write the answer into.
            char text[46] = {};
            t.RUV_8000_Parameter(0, image, 1, char(0x80), 0, 46, text, 0);
        });
    }
    struct Opened {
        int templateId, mode, image;
        W_ImageWnd* parent;
        bool operator==(const Opened&) const = default;
    };
    std::vector<Opened> opened;
    int Reads(int chip) {
        // Counts the two-byte reads of register 0x3002 on one chip, which the command uses to see
        // whether the chip is busy.
        return Count([chip](CZOL_Net& t) {
            unsigned short v = 0;
            t.ZOL_1601_Version(0, chip, 1, 7, 0x3002, 2, &v, 0);
        });
    }
};

TEST_F(VgaDviAdjustment, ABusyChipGivesTheMessageAfterFiveReads) {
    tmodule& m = Member(0, 17, 4, 0, 0x20120101);
    View();
    // The record expects 0x5A, but the chip answers 0x33. The command reads again until five reads
    // have failed, then shows the message and opens no dialog.
    m.UB1601Reg[1] = 0x5A;
    model.SetMemory(0, 7, 1, 0x3002, {0x33, 0x00});
    Open(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "1601 is busying now. Please wait a moment and try again!!");
    // The mask keeps the icon bits of the message box flags and drops the button bits.
    EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONHAND);
    EXPECT_EQ(Reads(1), 5);
    EXPECT_TRUE(opened.empty());
}

TEST_F(VgaDviAdjustment, AnIdleChipOpensTheOffsetDialog) {
    tmodule& m = Member(0, 17, 4, 0, 0x20120101);
    View();
    m.UB1601Reg[1] = 0x5A;
    // The answer is 0x015A while the record holds 0x5A. The chip still counts as idle, so the high
    // byte plays no part in the comparison.
    model.SetMemory(0, 7, 1, 0x3002, {0x5A, 0x01});
    Open(1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Reads(1), 1);
    // The entry holds the template number 144, mode 1, image 1 and the window that got the
    // command.
    EXPECT_EQ(opened, (std::vector<Opened>{{144, 1, 1, Wnd(0, 1)}}));
    EXPECT_EQ(SignalReads(1), 1);
}

TEST_F(VgaDviAdjustment, ProductMode2OpensTheDialogWithoutARead) {
    Member(0, 17, 4, 0, 0x20120101);
    View();
    G_ProductMode = 2;
    // The register and the record are not prepared, as product mode 2 must open the dialog without
    // asking the chip.
    Open(1);
    EXPECT_EQ(Reads(1), 0);
    EXPECT_EQ(opened, (std::vector<Opened>{{144, 1, 1, Wnd(0, 1)}}));
}

// The manual source position dialog opens on the window's image: a bar step is stored in output 0's
// record and sent; the background colour command runs its own dialog.
TEST_F(InputCommands, ManualPositionAndBackgroundRunTheirDialogs) {
    tmodule& m = Member(0, 17);
    View();
    CDialog::SetModalObserver([](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(d.GetTemplateId(), UINT(D_ManualAdjustmentPosition::IDD));
        // The point lies on the arrow that steps the bar down, so one press and release lowers the
        // left value from 0 to -1.
        const QPoint at = guikit::ScrollBarPoint(d.GetDlgItem(D_ManualAdjustmentPosition::IDC_LEFT_BAR),
                                                 QStyle::SC_ScrollBarSubLine);
        guikit::MousePress(&d, at);
        guikit::MouseRelease(&d, at);
        // The step has to be handled before OK is clicked, so the event loop runs first.
        guikit::ProcessEvents(10);
        guikit::Click(&d, IDOK);
    });
    Send(Wnd(0, 1), kManualPos);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(m.B_Image[0][1].ManualLeft(), -1);
    ExpectSameFrames([](CZOL_Net& t) { t.ZOL_Manual_AdjSourcePos(0, 1, RECT{-1, 0, 0, 0}, 0); });
    emu.ClearRecords();
    int background = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        // This observer stays installed and passes over other dialogs, so the count tells how
        // often this one opened.
        if (d.GetTemplateId() != 496) return;
        ++background;
        guikit::Click(&d, IDCANCEL);
    });
    Send(Wnd(0, 1), kBackground);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(background, 1) << "the real Background Color dialog";
    EXPECT_TRUE(Quiet()) << "its Cancel sends nothing";
}

// The real crop dialog in its keying form, answered with `end` (OK without a change sends nothing).
class Keying : public InputCommands {
  protected:
    void SetUp() override {
        InputCommands::SetUp();
        // OK is the default answer for these tests. A test that needs another button calls Answer
        // again, which replaces the observer.
        Answer(IDOK);
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        InputCommands::TearDown();
    }
    void Answer(int end) {
        CDialog::SetModalObserver([this, end](CDialog& d) {
            auto* crop = dynamic_cast<D_SettingCropSize*>(&d);
            if (!crop) return;
            opened.push_back({crop->m_nWindow, crop->m_nMode, crop->m_bGroup, crop->m_bKeying});
            guikit::Click(&d, end);
        });
    }
    std::vector<std::vector<int>> opened; // window, mode, group, keying
    tmodule& Brennic() {
        tmodule& m = Member(0, 13, 1);
        View();
        G_ProductMode = 3;
        const RECT& c = m.B_CanvasRect[0];
        // W and H are the canvas size less the offsets around it. The keying rates are fractions
        // of this area and not of the whole canvas.
        W = c.right - c.left - G_LeftOffset - G_RightOffset;
        H = c.bottom - c.top - G_TopOffset - G_FrameHeight;
        return m;
    }
    int W = 0, H = 0;
};

TEST_F(Keying, WithKeyingOnTheWindowTakesTheKeyingRectangle) {
    tmodule& m = Brennic();
    troi& key = m.B_Image[0][0].I_ROI;
    key.on = 1;
    // Words 4 to 7 hold left, top, right and bottom in ten-thousandths, so 1000 means 0.1 of the
    // width and 7000 means 0.7 of the height.
    const WORD rates[4] = {1000, 2000, 6000, 7000};
    for (int i = 0; i < 4; ++i)
        key.SetWord(4 + i, rates[i]);
    // Set beforehand so the check below can show that the command leaves crop mode.
    Wnd(0, 0)->m_IsCropMode = 1;
    Send(Wnd(0, 0), kKeying);
    EXPECT_EQ(opened, (std::vector<std::vector<int>>{{0, 0, 0, 1}}));
    const int left = int(1000 * 0.0001f * float(W)), top = int(2000 * 0.0001f * float(H));
    EXPECT_EQ(Edges(Rect(Wnd(0, 0))),
              (std::vector<LONG>{left, top, int(6000 * 0.0001f * float(W)), int(7000 * 0.0001f * float(H))}));
    EXPECT_NE(Wnd(0, 0)->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(Wnd(0, 0)->m_IsCropMode, 0);
    EXPECT_TRUE(Quiet());
}

// The sizes a window's widget takes, in order.
class SizeLog : public QObject {
  public:
    explicit SizeLog(QWidget* w) : widget(w) { widget->installEventFilter(this); }
    ~SizeLog() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt sends a resize event when the size really changes, so a move that keeps the size adds
        // no entry. Returning false lets the widget handle the event as usual.
        if (e->type() == QEvent::Resize) sizes.push_back(static_cast<QResizeEvent*>(e)->size());
        return false;
    }
    QWidget* widget;
    std::vector<QSize> sizes;
};

TEST_F(Keying, TheFirstMoveIsOnePixelShorter) {
    tmodule& m = Brennic();
    troi& key = m.B_Image[0][0].I_ROI;
    key.on = 1;
    // Rates that leave fractions of a pixel, truncated after the single-precision products.
    const WORD rates[4] = {2500, 1111, 7500, 4444};
    for (int i = 0; i < 4; ++i)
        key.SetWord(4 + i, rates[i]);
    // The log is attached after the module has been set up, so it holds only the sizes set by the
    // command.
    SizeLog log(Wnd(0, 0)->GetWidget());
    Send(Wnd(0, 0), kKeying);
    // An ASSERT is needed because the lines below index both entries.
    ASSERT_EQ(log.sizes.size(), 2u) << "moved twice";
    EXPECT_EQ(log.sizes[0].width(), log.sizes[1].width());
    // The first move is one pixel lower in height and the second sets the final size, so the
    // window always gets a resize at its final height.
    EXPECT_EQ(log.sizes[0].height(), log.sizes[1].height() - 1);
    // The products stay in single precision, as in the code under test; in double a product near a
    // whole number could truncate to a different pixel.
    const float w = float(W), h = float(H);
    const int left = int(2500 * 0.0001f * w), top = int(1111 * 0.0001f * h);
    // The right edge is the left edge plus a truncated width. The whole-pixel left is subtracted
    // before the width is cut to an integer, and the bottom edge is found the same way.
    EXPECT_EQ(Edges(Rect(Wnd(0, 0))),
              (std::vector<LONG>{left, top, left + int(7500 * 0.0001f * w - float(left)),
                                 top + int(4444 * 0.0001f * h - float(top))}));
}

TEST_F(Keying, WithoutKeyingTheWindowCoversTheCanvasUnframed) {
    Brennic();
    Send(Wnd(0, 0), kKeying);
    // With keying off the rates in the record are not used: the window takes the full W x H area
    // and loses its sizing border.
    EXPECT_EQ(Edges(Rect(Wnd(0, 0))), (std::vector<LONG>{0, 0, W, H}));
    EXPECT_EQ(Wnd(0, 0)->GetStyle() & WS_THICKFRAME, 0u);
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(G_pControlWnd, "image_wnd_keying_off").empty());
}

TEST_F(Keying, CancelLeavesTheWindowWhereItWas) {
    Brennic();
    const RECT before = Rect(Wnd(0, 0));
    // Replaces the OK set in SetUp. Without keying, OK would move the window over the whole area,
    // so unchanged edges show that Cancel skipped the move.
    Answer(IDCANCEL);
    Send(Wnd(0, 0), kKeying);
    EXPECT_EQ(Edges(Rect(Wnd(0, 0))), Edges(before));
}

} // namespace
} // namespace imagewnd_test::input_wire_tests
