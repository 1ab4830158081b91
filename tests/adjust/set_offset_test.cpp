// The Set offset dialog on a family-17 module at the emulator: opening by firmware date, limits, the
// EEPROM commands, Cancel, and the .erom files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "adjust/import_eeprom_file.h"
#include "adjust/set_offset.h"
#include "adjustment_fixture.h"
#include "common/temp_dir.h"
#include "controlwnd/trace_capture.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "zolemu/flash_store.h"

namespace adjust_test::set_offset_tests {
namespace {

using SO = D_SetOffset;

// Builds a 46-byte signal reply: the kind as text at the start, then three 16-bit numbers, low
// byte first, at 36, 38 and 40. A vTotal of 806 is 0x0326 and becomes 0x26, 0x03 at bytes 36 and
// 37.
std::vector<uint8_t> SignalText(const char* kind, int vTotal, int t, int s) {
    std::vector<uint8_t> text(46, 0);
    // At most 30 bytes are copied, so a long kind can't run into the numbers. The terminator isn't
    // copied; the zero fill ends the text.
    std::memcpy(text.data(), kind, std::min<size_t>(std::strlen(kind), 30));
    for (auto [at, v] : {std::pair{36, vTotal}, {38, t}, {40, s}})
        text[size_t(at)] = uint8_t(v & 0xFF), text[size_t(at) + 1] = uint8_t(v >> 8);
    return text;
}

// H_Start 200, H_Total 1344, V_Start 30, Width 1024, Height 768, gains r g b, colour 0.
std::vector<uint8_t> Block(int r = 100, int g = 100, int b = 100, int vStart = 30, int width = 1024) {
    // Eight 16-bit values, low byte first, and one colour byte make 17 bytes. H_Total 1344 is
    // 0x0540 and goes out as 0x40, 0x05.
    std::vector<uint8_t> out;
    for (int v : {200, 1344, vStart, width, 768, r, g, b})
        out.push_back(uint8_t(v & 0xFF)), out.push_back(uint8_t(v >> 8));
    out.push_back(0);
    return out;
}

// The output of a shell command; its exit status in *status.
std::string Shell(const std::string& command, int* status = nullptr) {
    // If the command can't be started the result is empty and *status keeps its old value, so a
    // caller that checks the status should start it at something other than 0.
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    // pclose waits for the command to end, so files it reads or writes are finished with when
    // Shell returns. It gives the wait status, where 0 means a normal exit with code 0.
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

// Fixture for the modal dialog. Board fills the emulated module's memory, RunOffset opens the
// dialog on it and runs a script inside the modal loop, and Sent and its helpers read back the
// frames the emulator received.
class SetOffset : public AdjustmentTest {
  protected:
    // Has to run before RunOffset, because the dialog reads the module while it opens. A test that
    // needs another block or register writes it after this call, over the values set here.
    tmodule& Board(DWORD bios, int subType = 16, const char* kind = "VGA 1024x768@60", int t = 1344,
                   int s = 40) {
        tmodule& m = Module({17, subType, 0, bios, 2});
        m.B_DetectLockBits = 0xFF;
        model->SetMemory(kID, 0x80, 1, 0, SignalText(kind, 806, t, s));
        model->SetMemory(kID, 0xFC, 1, 0, Block());
        // The same number as in the signal text: 0x0326 is 806.
        model->SetMemory(kID, 7, 1, 0x3192, {0x26, 0x03}); // V_Total 806
        return m;
    }
    // Opens the dialog on one image of the module, the second by default. The script has to close
    // the dialog itself, with OK or Cancel, or the modal loop doesn't end.
    INT_PTR RunOffset(const std::function<void(SO&)>& script, int image = 1) {
        SO dialog(G_pImageWnd[kLink][kID][0][image], 1);
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            // Drops the frames sent while opening, so counts made in or after the script cover
            // only what the script did.
            ClearFrames();
            script(static_cast<SO&>(d));
        });
    }
    // Frames of the extended sub-command `sub` whose second byte is `second` (-1 any).
    std::vector<zolemu::ReceivedFrame> Sent(uint8_t sub, int second = -1) {
        // Lets frames still on their way arrive before they are read. Reading doesn't clear them,
        // so a second call without ClearFrames counts the same frames again.
        guikit::ProcessEvents(50);
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : emu.Frames())
            if (f.data.size() >= 2 && f.data[0] == sub && (second < 0 || f.data[1] == second))
                out.push_back(f);
        return out;
    }
    // Clear EEPROM with the scope item `item`, answered Yes: the (module, port) of each clear sent.
    std::vector<std::pair<int, int>> Clear(int item) {
        RunOffset([&](SO& d) {
            d.Control<CComboBox>(SO::IDC_CLEAR_SCOPE)->SetCurSel(item);
            // The answer is queued before the click, because the question is put and answered
            // inside the click.
            answers.Push(IDYES);
            guikit::Click(&d, SO::IDC_CLEAR);
            guikit::Click(&d, IDCANCEL);
        });
        std::vector<std::pair<int, int>> cleared;
        for (const auto& f : Sent(0x75))
            cleared.push_back({f.id, f.data[1]});
        return cleared;
    }
    // Queued answers for message boxes and file dialogs. Asked() keeps what was shown, in order,
    // for the whole test.
    guikit::DialogAnswers answers;
    // The program INI and the found modules the import tests set go back as they were.
    const std::string savedIni = G_InitialDataIni;
    // A destructor does this also when an ASSERT ends the test early.
    ~SetOffset() override {
        G_InitialDataIni = savedIni;
        G_FoundCount[kLink] = 0;
    }
    // Counts writes to 0xFC, where Board puts the signal block. The comparison adds 0 or 1 per
    // frame, and the length check is needed because Sent promises only two bytes.
    size_t BlockWrites() {
        size_t n = 0;
        for (const auto& f : Sent(0x83, 'W'))
            n += f.data.size() > 2 && f.data[2] == 0xFC;
        return n;
    }
};

// One way of opening the dialog. The numbers t and s go into the signal text at bytes 38 and 40,
// and hTotalRange is looked at only when valuesEnabled is true.
struct OpenCase {
    const char* name;
    DWORD bios;
    int productMode;
    const char* kind;
    int t, s;
    uint8_t reg3150;
    const char* caption;
    bool valuesEnabled;
    std::pair<int, int> hTotalRange;
};

class Opening : public SetOffset, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, ByFirmwareDateAndSignal) {
    const OpenCase& c = GetParam();
    G_ProductMode = c.productMode;
    Board(c.bios, 16, c.kind, c.t, c.s);
    // Written after Board and before the dialog opens; reg3150 is the low byte and the high byte
    // is 0.
    model->SetMemory(kID, 7, 1, 0x3150, {c.reg3150, 0});
    RunOffset([&](SO& d) {
        EXPECT_EQ(d.GetWindowText(), c.caption);
        EXPECT_EQ(Enabled(d, SO::kBar[SO::kRowHStart]), c.valuesEnabled);
        // With the rows disabled there is no range to compare, so those cases leave hTotalRange
        // empty.
        if (c.valuesEnabled) {
            EXPECT_EQ(Range(d, SO::kBar[SO::kRowHTotal]), c.hTotalRange);
            EXPECT_EQ(d.GetDlgItemInt(SO::kBox[SO::kRowWidth]), 1024);
        }
        EXPECT_EQ(d.m_ComputerPort, 1); // sub-type 16: the image's own port
        EXPECT_FALSE(d.GetDlgItem(SO::IDC_ACTIVE_GROUP)->IsWindowVisible());
        guikit::SaveScreenshot(&d, std::string("set_offset_") + c.name);
        guikit::Click(&d, IDCANCEL);
    });
}

// The H_Total ranges lie around 1344. Most rows have 96 to 104 percent, 1290.24 and 1397.76 cut to
// 1290 and 1397. The DVI row has 90 to 110 percent, 1209.6 and 1478.4 cut to 1209 and 1478. A
// total of 0 gives no centre, and the bar takes 0 to 4095.
INSTANTIATE_TEST_SUITE_P(
    Dates, Opening,
    ::testing::Values(
        OpenCase{"vga", 0x20120101, 0, "VGA 1024", 1344, 40, 0, "VGA Adjustment", true, {1290, 1397}},
        OpenCase{"dvi", 0x20120101, 0, "DVI 1024", 1344, 200, 3, "DVI / HDMI Adjustment", true, {1209, 1478}},
        OpenCase{"ypbpr", 0x20120101, 0, "YPbPr", 1344, 40, 0, "YPbPr Adjustment", true, {1290, 1397}},
        OpenCase{"no_sync", 0x20120101, 0, "NO SYNC", 1344, 40, 0, "VGA Adjustment", false, {}},
        OpenCase{"between_dates", 0x20090820, 0, "VGA", 1344, 40, 0, "VGA Adjustment", false, {}},
        OpenCase{"unknown_total", 0x20120101, 0, "VGA", 0, 0, 0, "VGA Adjustment", true, {0, 4095}},
        OpenCase{"product_mode3", 0x20120101, 3, "VGA", 1344, 40, 0, "Signal Adjustment", true, {1290, 1397}},
        OpenCase{"product_mode2", 0x20120101, 2, "VGA", 1344, 40, 0, "Set offset", true, {1290, 1397}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SetOffset, TheBlockIsTheModulesBytesAndTheValuesAreTraced) {
    Board(0x20120101);
    // The eight values all differ, so two swapped fields would show: 0x0134 is 308, 0x0560 is
    // 1376, then 30, 1024, 768 and the gains 100, 90 and 80. The last byte is colour 1.
    model->SetMemory(kID, 0xFC, 1, 0,
                     {0x34, 0x01, 0x60, 0x05, 0x1E, 0x00, 0x00, 0x04, 0x00, 0x03, 0x64, 0x00, 0x5A, 0x00,
                      0x50, 0x00, 0x01});
    // Has to exist before the dialog opens, since the values are traced during that time.
    TraceCapture trace;
    RunOffset([&](SO& d) {
        TempDir dir;
        const std::string file = dir.path() + "/block";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before Python opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(G_Module[kLink][kID].B_Image[0][1].I_SignalOffset.Bytes),
                   17);
        // Python reads the bytes independently of the C++ layout. The format means eight unsigned
        // 16-bit values, low byte first, and one byte, without padding: 17 bytes. print puts
        // spaces between them and a newline at the end, which the string built below has to match.
        const std::string fields = Shell("python3 -c 'import struct, sys; print(*struct.unpack(\"<8HB\", "
                                         "open(sys.argv[1], \"rb\").read()))' " +
                                         file);
        std::string mine;
        for (int f : {kHStart, kHTotal, kVStart, kWidth, kHeight, kGainRed, kGainGreen, kGainBlue})
            mine += std::to_string(d.m_Value[f]) + " ";
        EXPECT_EQ(fields, mine + std::to_string(d.m_ColourSpace) + "\n");
        EXPECT_EQ(d.m_Value[kHStart], 0x134);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("VGA Parameter \n\tHS-\tVS-"); }));
    // The trace has its own order: both starts, width, height, and only then H_Total 1376, which
    // is second in the block.
    EXPECT_TRUE(trace.Has("\t308 \t30 \t1024 \t768 \t1376 \t100 \t90 \t80 "));
}

TEST_F(SetOffset, TheClearScopesFollowTheProductMode) {
    Board(0x20120101);
    for (int mode : {0, 1}) {
        G_ProductMode = mode;
        RunOffset([&](SO& d) {
            auto* scope = d.Control<CComboBox>(SO::IDC_CLEAR_SCOPE);
            std::vector<std::string> items;
            for (int k = 0; k < scope->GetCount(); ++k)
                items.push_back(scope->GetLBText(k));
            // Image 1 is shown to the user as port 2. Mode 1 stops after these two items; mode 0
            // adds the group and the system.
            std::vector<std::string> want{"Computer Port 2", "All Computer Port (Module)"};
            if (mode == 0)
                want.insert(want.end(), {"All Computer Port (Group)", "All Computer Port (System)"});
            EXPECT_EQ(items, want) << mode;
            guikit::Click(&d, IDCANCEL);
        });
    }
}

TEST_F(SetOffset, OlderFirmwareReadsThe1601Registers) {
    // This date is early enough that the values come from single registers and not from the block
    // at 0xFC, which Board still fills with other numbers.
    Board(0x20090101);
    for (auto [reg, v] : {std::pair{0x3154, 100},
                          {0x3158, 20},
                          {0x3156, 10},
                          {0x315C, 5},
                          {0x315A, 800},
                          {0x3160, 600},
                          {0x3374, 1055},
                          {0x30FC, 90},
                          {0x3102, 91},
                          {0x3108, 92}})
        model->SetMemory(kID, 7, 1, uint32_t(reg), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
    RunOffset([&](SO& d) {
        // Sixteen bytes are the eight 16-bit values without the colour byte.
        EXPECT_EQ(d.m_BlockLength, 16);
        // Some fields are made from registers: H_Start is 100 + 20 = 120, V_Start is 10 + 5 = 15,
        // and H_Total is 1055 + 1 = 1056. Width, height and gains are taken as they are.
        EXPECT_EQ(std::vector<int>(d.m_Value, d.m_Value + kSignalFields),
                  (std::vector<int>{120, 1056, 15, 800, 600, 90, 91, 92}));
        EXPECT_EQ(d.IsDlgButtonChecked(SO::IDC_GAIN_RADIO + 1), 1u) << "unequal gains open on Red";
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetOffset, GainsOpenOnAllOrRed) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(SO::IDC_GAIN_RADIO), 1u);
        guikit::Click(&d, IDCANCEL);
    });
    // One gain that differs is enough to open on Red. The dialog is opened a second time because
    // the choice is made while it opens.
    model->SetMemory(kID, 0xFC, 1, 0, Block(100, 90, 100));
    RunOffset([&](SO& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(SO::IDC_GAIN_RADIO + 1), 1u);
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetOffset, HStartPastTheTotalLandsOnTotalMinusWidth) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        // The thumb far to the right: H_Start + Width > H_Total; the box appears once, the drag ends.
        DragThumb(d, SO::kBar[SO::kRowHStart], {20, 40, 60, 80});
        // 1344 - 1024 = 320, the largest start at which the picture still ends within the total.
        EXPECT_EQ(d.m_Value[kHStart], 1344 - 1024);
        guikit::Click(&d, IDOK);
    });
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "H_Start+Width > H_Total");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    // OK after a change can add the question about saving to Asked(), so only boxes with the
    // caption Error are counted.
    size_t errors = 0;
    for (const auto& a : answers.Asked())
        errors += a.caption == "Error";
    EXPECT_EQ(errors, 1u) << "the drag goes on re-entering the handler";
}

// One limit. The values vStart and width are chosen so that the row already stands exactly on its
// limit and a single step goes past it.
struct EdgeCase {
    const char* name;
    int productMode;
    const char* kind;
    int vStart, width;
    int row;
    const char* message;
    int value; // of the row afterwards
};

class Edge : public SetOffset, public ::testing::WithParamInterface<EdgeCase> {};

// One step past a limit: its message, and the value kept at the limit.
TEST_P(Edge, AStepPastTheLimitStaysAtIt) {
    const EdgeCase& c = GetParam();
    G_ProductMode = c.productMode;
    Board(0x20120101, 16, c.kind);
    model->SetMemory(kID, 0xFC, 1, 0, Block(100, 100, 100, c.vStart, c.width));
    RunOffset([&](SO& d) {
        ClickArrow(d, SO::kBar[c.row]);
        EXPECT_EQ(d.GetDlgItemInt(SO::kBox[c.row]), c.value);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, c.message);
    // The mask 0xF0 keeps only the icon bits of the message box flags, so the buttons don't matter
    // here.
    EXPECT_EQ(answers.Asked()[0].flags & 0xF0, MB_ICONHAND);
}

// Each row starts on its limit: 38 + 768 = 806, 200 + 524 = 724 and 200 + 1144 = 1344. One more
// step makes the sum one too large, and the row goes back to the value it had.
INSTANTIATE_TEST_SUITE_P(Limits, Edge,
                         ::testing::Values(EdgeCase{"v_total", 0, "VGA", 38, 1024, SO::kRowVStart,
                                                    "V_Start+Height > V_Total( 806 )", 38},
                                           EdgeCase{"cvbs_724", 3, "CVBS ", 30, 524, SO::kRowHStart,
                                                    "H_Start+Width > 724", 200},
                                           EdgeCase{"h_total", 0, "VGA", 30, 1144, SO::kRowHStart,
                                                    "H_Start+Width > H_Total", 200}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// V_Total 0 below V_Start 35: the height's limit would be -35; it stays at the bar's lowest, 100.
TEST_F(SetOffset, ASizeBelowItsBarsRangeStaysAtTheLowest) {
    Board(0x20120101);
    // Only the register is set to 0; the signal text still says 806. The message below shows 0, so
    // the limit follows the register.
    model->SetMemory(kID, 7, 1, 0x3192, {0, 0});
    model->SetMemory(kID, 0xFC, 1, 0, Block(100, 100, 100, 35));
    RunOffset([&](SO& d) {
        ClickArrow(d, SO::kBar[SO::kRowHeight]);
        EXPECT_EQ(d.m_Value[kHeight], 100);
        EXPECT_EQ(d.GetDlgItemInt(SO::kBox[SO::kRowHeight]), 100);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "V_Start+Height > V_Total( 0 )");
}

TEST_F(SetOffset, WidthAboveItsLimitIsCut) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        // With H_Start at 200, a width of 1292 would end at 1492, past the total of 1344, and the
        // other limit would come into play. From 8 it ends at 1300, so only the width's own limit
        // is tested.
        d.m_Value[kHStart] = 8;
        DragThumb(d, SO::kBar[SO::kRowWidth], {300});
        // 1344 * 25 / 26 is 1292.3, cut to 1292 by the integer division.
        EXPECT_EQ(d.m_Value[kWidth], 1344 * 25 / 26);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Width > 1292(limit : H_Total*25/26)");
}

TEST_F(SetOffset, ADragWritesTheBlockOncePerValueAndCancelRestoresIt) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        ClickArrow(d, SO::kBar[SO::kRowVStart]);
        ClickArrow(d, SO::kBar[SO::kRowVStart]);
        // Two clicks make two writes, one for each new value, 31 and 32.
        EXPECT_EQ(BlockWrites(), 2u);
        EXPECT_EQ(d.m_Value[kVStart], 32);
        // Without this the count after Cancel would include the two writes above and not just the
        // one that restores the block.
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(BlockWrites(), 1u);
    // The program's own copy of the block has to go back as well, not only the module's memory.
    EXPECT_EQ(SignalValue(G_Module[kLink][kID].B_Image[0][1].I_SignalOffset, kVStart), 30);
}

// A module that refuses the signal block's read: the dialog opens as without a signal, its values
// disabled, and nothing of the refused reply is written back.
// Product mode 3 offers no EEPROM files, with a signal or without one.
TEST_F(SetOffset, ProductMode3DisablesImportAndExportWithOrWithoutASignal) {
    G_ProductMode = 3;
    // Both signals are tried because a missing signal disables controls too; the mode alone has to
    // be enough.
    for (const char* kind : {"VGA 1024x768@60", "NO SYNC"}) {
        SCOPED_TRACE(kind);
        Board(0x20120101, 120, kind);
        RunOffset([&](SO& d) {
            EXPECT_FALSE(Enabled(d, SO::IDC_IMPORT));
            EXPECT_FALSE(Enabled(d, SO::IDC_EXPORT));
            guikit::Click(&d, IDCANCEL);
        });
    }
    G_ProductMode = 0;
}

TEST_F(SetOffset, ARefusedBlockReadOpensDisabled) {
    Board(0x20120101);
    // Set after Board, so the block is there but the read of it is refused.
    model->RefuseRead(kID, 0xFC, 0);
    RunOffset([&](SO& d) {
        EXPECT_FALSE(Enabled(d, SO::kBar[SO::kRowHStart]));
        EXPECT_FALSE(Enabled(d, SO::IDC_DEFAULT));
        EXPECT_FALSE(Enabled(d, SO::IDC_SAVE));
        // OK and not Cancel: even confirming must not write a block that was never read.
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(BlockWrites(), 0u);
}

TEST_F(SetOffset, CancelWithoutAChangeWritesNothing) {
    Board(0x20120101);
    // Cancel writes the old block back only after a change; here there is none to undo.
    RunOffset([&](SO& d) { guikit::Click(&d, IDCANCEL); });
    EXPECT_EQ(BlockWrites(), 0u);
}

TEST_F(SetOffset, EEPROMCommandsCarryTheImageAndAction) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        guikit::Click(&d, SO::IDC_LOAD);
        // Save puts up a box, and its answer has to be waiting before the click.
        answers.Push(IDOK);
        guikit::Click(&d, SO::IDC_SAVE);
        guikit::Click(&d, SO::IDC_DEFAULT);
        guikit::Click(&d, IDOK);
    });
    std::vector<std::vector<uint8_t>> payloads;
    for (const auto& f : Sent(0x82, 3))
        payloads.push_back({f.data.begin() + 2, f.data.begin() + 4});
    // The first byte is the image, 1, in each command. The second is the action; {1, 0} is the
    // save, the same bytes that a Yes to the save question sends.
    EXPECT_EQ(payloads, (std::vector<std::vector<uint8_t>>{{1, 1}, {1, 0}, {1, 1}, {1, 2}}));
}

TEST_F(SetOffset, OKAfterAChangeAsksToSave) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        ClickArrow(d, SO::kBar[SO::kRowVStart]);
        ClearFrames();
        answers.Push(IDYES);
        guikit::Click(&d, IDOK);
    });
    // Two boxes: the question, answered with Yes, and then the report of success.
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].text, "Parameters had changed. Save it to EEPROM?");
    EXPECT_EQ(answers.Asked()[1].text, "Success!!");
    const auto saves = Sent(0x82, 3);
    // A single save, although OK also closes the dialog.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(saves[0].data.begin() + 2, saves[0].data.end()),
              (std::vector<uint8_t>{1, 0}));
}

// Product mode 3 defaults every image ([1, 2]) once the operator agrees to the changed signal.
TEST_F(SetOffset, ProductMode3AsksAboutAChangedSignalBeforeTheDefault) {
    G_ProductMode = 3;
    Board(0x20120101, 120);
    RunOffset([&](SO& d) {
        // The signal changes while the dialog is open, so Default finds another one than the
        // dialog opened with and has to ask.
        model->SetMemory(kID, 0x80, 1, 0, SignalText("CVBS ", 625, 0, 0));
        answers.Push(IDOK);
        guikit::Click(&d, SO::IDC_DEFAULT);
        // The bar already has the range for the new signal, so the default also refreshed the
        // limits.
        EXPECT_EQ(Range(d, SO::kBar[SO::kRowWidth]), (std::pair{100, 720}));
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "System has detected that the signal has been changed, do you wish to "
                                       "return to the default setting?");
    const auto defaults = Sent(0x82, 3);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(defaults[0].data.begin() + 2, defaults[0].data.end()),
              (std::vector<uint8_t>{1, 2}));
}

// On a product-mode-3 board of sub-type 'x' or 'y' the library sends the EEPROM command's one-byte
// form: the default reaches the module as its first byte, 1; a 'z' board takes both bytes.
TEST_F(SetOffset, ProductMode3DefaultOnTheXYBoardsIsTheOneByteForm) {
    G_ProductMode = 3;
    for (const auto& [subType, want] : {std::pair{120, std::vector<uint8_t>{1}}, {121, {1}}, {122, {1, 2}}}) {
        SCOPED_TRACE(subType);
        Board(0x20120101, subType);
        // The library keeps its own board state beside the module's sub-type, so both are set to
        // the same value. It goes back to 0 at the end of each round.
        G_ZOLNet[kLink].m_BoardState[kID] = BYTE(subType);
        RunOffset([&](SO& d) {
            guikit::Click(&d, SO::IDC_DEFAULT);
            guikit::Click(&d, IDCANCEL);
        });
        // RunOffset clears the frames as each dialog opens, so the count covers this round's board
        // alone.
        const auto defaults = Sent(0x82, 3);
        ASSERT_EQ(defaults.size(), 1u);
        // Compares up to the end of the frame, so the length of the form is checked along with its
        // bytes.
        EXPECT_EQ(std::vector<uint8_t>(defaults[0].data.begin() + 2, defaults[0].data.end()), want);
        G_ZOLNet[kLink].m_BoardState[kID] = 0;
    }
    G_ProductMode = 0;
}

TEST_F(SetOffset, ARefusedDefaultDisablesTheControls) {
    Board(0x20120101);
    RunOffset([&](SO& d) {
        model->RefuseEEPROMCommands(2); // the library sends a refused default twice
        guikit::Click(&d, SO::IDC_DEFAULT);
        EXPECT_FALSE(Enabled(d, SO::kBar[SO::kRowWidth]));
        EXPECT_FALSE(Enabled(d, SO::IDC_EXPORT));
        // Default stays enabled, because the message asks the operator to try again.
        EXPECT_TRUE(Enabled(d, SO::IDC_DEFAULT));
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Set Default Error, try again!");
}

// A refused Default, then one the module takes: the value rows are back in every product mode, and
// product mode 2, whose scope list is never filled, offers no Clear EEPROM.
TEST_F(SetOffset, AGoodDefaultAfterARefusedOneEnablesTheRowsAgain) {
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        G_ProductMode = mode;
        Board(0x20120101, mode == 3 ? 120 : 16);
        RunOffset([&](SO& d) {
            // Checked first, so that the disabled row further down is known to be the work of the
            // refused default.
            ASSERT_TRUE(Enabled(d, SO::kBar[SO::kRowVStart]));
            // Two refusals are used up by the first click, which sends its command twice. The
            // second click then meets a module that accepts.
            model->RefuseEEPROMCommands(2);
            guikit::Click(&d, SO::IDC_DEFAULT);
            EXPECT_FALSE(Enabled(d, SO::kBar[SO::kRowVStart]));
            guikit::Click(&d, SO::IDC_DEFAULT);
            EXPECT_TRUE(Enabled(d, SO::kBar[SO::kRowVStart]));
            EXPECT_TRUE(Enabled(d, SO::kBar[SO::kRowWidth]));
            // Clear EEPROM is expected back only in mode 0, though the value rows return in all
            // three modes.
            EXPECT_EQ(Enabled(d, SO::IDC_CLEAR), mode == 0);
            guikit::Click(&d, IDCANCEL);
        });
    }
    G_ProductMode = 0;
}

// Firmware of 2009-05-01 gives no signal information: a Default the module takes is a good one (no
// "Detect signal failure", the rows stay), and OK after a change offers to save.
TEST_F(SetOffset, ADefaultOnFirmwareWithoutSignalInformationGoesByTheAcknowledgement) {
    Board(0x20090501);
    RunOffset([&](SO& d) {
        ASSERT_TRUE(Enabled(d, SO::IDC_DEFAULT));
        guikit::Click(&d, SO::IDC_DEFAULT);
        EXPECT_TRUE(Enabled(d, SO::kBar[SO::kRowVStart]));
        // A change is needed, since OK asks about saving only then.
        ClickArrow(d, SO::kBar[SO::kRowVStart]);
        answers.Push(IDNO);
        guikit::Click(&d, IDOK);
    });
    // Exactly one box: the default raised no error, and No to the save is followed by no report.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Parameters had changed. Save it to EEPROM?");
}

TEST_F(SetOffset, ClearEEPROMOfTheModuleClearsEachPort) {
    Board(0x20120101, 5); // four ports
    // Item 1 is the scope of the whole module. Sub-type 5 has four ports, and each gets a clear of
    // its own, in order from 0 to 3.
    EXPECT_EQ(Clear(1), (std::vector<std::pair<int, int>>{{kID, 0}, {kID, 1}, {kID, 2}, {kID, 3}}));
    EXPECT_EQ(answers.Asked().back().text, "Successful!!");
}

// The group's members each with their own ID and ports; a member without ports takes no command.
TEST_F(SetOffset, ClearEEPROMOfTheGroupClearsEveryMember) {
    tmodule& m = Board(0x20120101, 16);
    // Puts the module of the dialog into group 0, the one filled in below.
    m.B_GroupIndex[0] = 0;
    G_Module[kLink][5].I_Style = 17;
    G_Module[kLink][5].B_SubType = 5; // four ports
    G_Module[kLink][7].I_Style = 17;
    G_Module[kLink][7].B_SubType = 99; // none
    // The library has its own table of styles, which is set to match the two modules added by
    // hand.
    G_ZOLNet[kLink].m_Style[5] = G_ZOLNet[kLink].m_Style[7] = 17;
    G_GroupHeader.groupCount = 1;
    G_GroupHeader.memberCount[0] = 3;
    for (int k = 0; k < 3; ++k) {
        // The member list counts links from 0 while kLink counts from 1, hence the difference of
        // one.
        G_GroupMember[0][k].linkIndex = BYTE(kLink - 1);
        G_GroupMember[0][k].id = BYTE(std::array{kID, 5, 7}[size_t(k)]);
        G_GroupMember[0][k].sid = 0;
    }
    // Two ports of the dialog's module and four of module 5 make six clears. Module 7 is in the
    // group but adds none.
    EXPECT_EQ(Clear(2),
              (std::vector<std::pair<int, int>>{{kID, 0}, {kID, 1}, {5, 0}, {5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(answers.Asked().back().text, "Successful!!");
}

TEST_F(SetOffset, ExportWritesTheHeaderAndTheModuleFile) {
    Board(0x20120101);
    zolemu::FlashStore store(emu, *model);
    // Files are kept apart by port, so the export has to ask for the right one, port 1 of the
    // image.
    store.KeepFilesPerSubId(kID);
    // The 0 in the middle would cut the file short if it were handled as text.
    const std::vector<uint8_t> file{1, 2, 3, 0, 250, 9, 8};
    store.SetFile(kID, 1, "KV-ZOL8000-EEPROM", file);
    TempDir dir;
    const std::string path = dir.path() + "/port.erom";
    UserDialogAnswer save;
    save.path = path;
    answers.Push(save);
    RunOffset([&](SO& d) {
        guikit::Click(&d, SO::IDC_EXPORT);
        guikit::Click(&d, IDCANCEL);
    });
    // xxd shows the first six bytes, the header, as hex and as text.
    EXPECT_EQ(Shell("xxd -l 6 " + path), "00000000: 4545 5052 4f4d                           EEPROM\n");
    {
        // The inner block closes the stream, so the file is on disk before cmp reads it.
        std::ofstream module(dir.path() + "/module", std::ios::binary);
        module.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // Starts at -1, so a command that can't be started doesn't pass for equal files.
    int status = -1;
    // Skips six bytes of the exported file and none of the other, which compares everything after
    // the header.
    Shell("cmp -i 6:0 " + path + " " + dir.path() + "/module", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 6 + file.size());
    EXPECT_EQ(answers.Asked().back().text, "Successful!!");
}

// An import file of header and dataBytes letters; written tells whether both ports should receive
// it.
struct ImportCase {
    const char* name;
    std::string header;
    size_t dataBytes;
    bool written;
};

class Import : public SetOffset, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(Import, WritesEveryPortOrRefusesTheFile) {
    const ImportCase& c = GetParam();
    Board(0x20120101);
    // The import looks for its targets among the found modules, so the list is given this one
    // module.
    G_FoundCount[kLink] = 1;
    G_FoundID[kLink][0] = kID;
    zolemu::FlashStore store(emu, *model);
    store.KeepFilesPerSubId(kID);
    TempDir dir;
    const std::string path = dir.path() + "/in.erom";
    {
        std::ofstream out(path, std::ios::binary);
        out << c.header << std::string(c.dataBytes, 'x');
    }
    G_InitialDataIni = dir.path() + "/program.ini";
    // The import dialog takes its path from the INI, so the test needs no Browse.
    WritePrivateProfileString("Firmware", "EEPROMpathname", path.c_str(), G_InitialDataIni.c_str());
    RunOffset([&](SO& d) {
        // The import dialog runs modally inside the click on Import, so its script has to be in
        // place before that click.
        CDialog::SetModalObserver([&](CDialog& import) {
            // Removes itself at once, so that a later modal dialog isn't driven by this script.
            CDialog::SetModalObserver(nullptr);
            guikit::Click(&import, IDOK);
            // A refused file leaves the import dialog open. It has to be ended here, or the click
            // on Import wouldn't return.
            if (import.IsWindowVisible()) import.EndDialog(IDCANCEL);
        });
        guikit::Click(&d, SO::IDC_IMPORT);
        // Covers the case where the import dialog never opened and the observer is still set.
        CDialog::SetModalObserver(nullptr);
        guikit::Click(&d, IDCANCEL);
    });
    for (int port = 0; port < 2; ++port) {
        const auto file = store.File(kID, port, "KV-ZOL8000-EEPROM");
        EXPECT_EQ(file.has_value(), c.written) << port;
        if (file && c.written) {
            // The stored file has the size of the data alone: the six header bytes are left out.
            EXPECT_EQ(file->size(), c.dataBytes);
        }
    }
    if (!c.written) {
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked()[0].text, "Check file again...");
    }
}

// The choices in the two lists of the import dialog. Item 0 stands for all; in the port list, item
// n is port n.
struct ReloadCase {
    const char* name;
    int moduleItem, portItem;
    bool reloads;
};

class ImportReload : public SetOffset, public ::testing::WithParamInterface<ReloadCase> {};

// The dialog loads its values again only when the import reached its own module and port.
TEST_P(ImportReload, OnlyWhenTheOwnPortWasWritten) {
    const ReloadCase& c = GetParam();
    Board(0x20120101);
    G_FoundCount[kLink] = 1;
    G_FoundID[kLink][0] = kID;
    zolemu::FlashStore store(emu, *model);
    store.KeepFilesPerSubId(kID);
    TempDir dir;
    const std::string path = dir.path() + "/in.erom";
    std::ofstream(path, std::ios::binary) << "EEPROMdata";
    G_InitialDataIni = dir.path() + "/program.ini";
    WritePrivateProfileString("Firmware", "EEPROMpathname", path.c_str(), G_InitialDataIni.c_str());
    RunOffset([&](SO& d) {
        CDialog::SetModalObserver([&](CDialog& import) {
            CDialog::SetModalObserver(nullptr);
            import.Control<CComboBox>(D_ImportEEPROMFile::IDC_MODULE)->SetCurSel(c.moduleItem);
            import.Control<CComboBox>(D_ImportEEPROMFile::IDC_PORT)->SetCurSel(c.portItem);
            guikit::Click(&import, IDOK);
        });
        guikit::Click(&d, SO::IDC_IMPORT);
        CDialog::SetModalObserver(nullptr);
        // Holds with and without a reload: an import leaves nothing to save.
        EXPECT_EQ(d.m_IsSaved, 1);
        guikit::Click(&d, IDCANCEL);
    });
    // The reload shows as one EEPROM command; without it no such command is sent.
    EXPECT_EQ(Sent(0x82, 3).size(), c.reloads ? 1u : 0u);
}

// The two rows that choose all ports expect a reload. The two that choose one port for all modules
// expect none, even where that port is number 2, the dialog's own.
INSTANTIATE_TEST_SUITE_P(Choices, ImportReload,
                         ::testing::Values(ReloadCase{"all_modules_on_port_1", 0, 1, false},
                                           ReloadCase{"all_modules_on_the_own_port", 0, 2, false},
                                           ReloadCase{"own_module_on_all_ports", 1, 0, true},
                                           ReloadCase{"everything", 0, 0, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SetOffset, BrowseKeepsThePathAndAnImportThatWritesNothingSaysSo) {
    Board(0x20120101, 0); // two ports, four offered
    G_FoundCount[kLink] = 1;
    G_FoundID[kLink][0] = kID;
    zolemu::FlashStore store(emu, *model);
    store.KeepFilesPerSubId(kID);
    TempDir dir;
    const std::string path = dir.path() + "/in.erom";
    std::ofstream(path, std::ios::binary) << "EEPROMdata";
    G_InitialDataIni = dir.path() + "/program.ini";
    UserDialogAnswer open;
    open.path = path;
    // Queued before the dialog runs, because Browse opens the file dialog inside its click.
    answers.Push(open);
    D_ImportEEPROMFile import;
    guikit::RunModal(import, [&](CDialog& d) {
        guikit::Click(&d, D_ImportEEPROMFile::IDC_BROWSE);
        EXPECT_EQ(d.GetDlgItemText(D_ImportEEPROMFile::IDC_PATH), path);
        // One item for all ports and four single ones, whatever number the module has.
        EXPECT_EQ(d.Control<CComboBox>(D_ImportEEPROMFile::IDC_PORT)->GetCount(), 5);
        guikit::SaveScreenshot(&d, "import_to");
        d.Control<CComboBox>(D_ImportEEPROMFile::IDC_PORT)->SetCurSel(4); // port 4 of a two-port module
        guikit::Click(&d, IDOK);
    });
    // Port 4 is index 3 in the store.
    EXPECT_TRUE(store.FileNames(kID, 3).empty());
    EXPECT_EQ(answers.Asked().back().text, "No EEPROM file was written: no listed module takes it.");
    // Reads the INI with another parser than the program's. By default ConfigParser turns keys
    // into lower case; optionxform = str keeps EEPROMpathname as it was written.
    const std::string read =
        Shell("python3 -c 'import configparser, sys\nc = configparser.ConfigParser()\n"
              "c.optionxform = str\nc.read(sys.argv[1])\nprint(c[\"Firmware\"][\"EEPROMpathname\"])' " +
              G_InitialDataIni);
    EXPECT_EQ(read, path + "\n");
}

// A file with nothing behind the header is accepted, and the header has to match in upper case.
// The last row has a good header and is refused for its length: 6 + 10235 = 10241 bytes in all.
INSTANTIATE_TEST_SUITE_P(Files, Import,
                         ::testing::Values(ImportCase{"header_only", "EEPROM", 0, true},
                                           ImportCase{"some_data", "EEPROM", 300, true},
                                           ImportCase{"lower_case_header", "eeprom", 30, false},
                                           ImportCase{"longer_than_carried", "EEPROM", 10235, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace adjust_test::set_offset_tests
