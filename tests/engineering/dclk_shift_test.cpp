// The DCLK shift tool against an emulated module: the live shift and its note in "DLCK.set" (read back
// with Python's configparser), the defaults of "For All Resolution" by board class and firmware date,
// the Ostrell mode stepping and the table saved in "KV-Ostrell-EXDATA".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../controlwnd/trace_capture.h"
#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "engineering/dclk_shift.h"
#include "firmware/module_info_record.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace dclk_shift_tests {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSentinel = 77;

class DCLKShift : public ::testing::Test {
  protected:
    void SetUp() override {
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
        std::filesystem::create_directories(G_DataRoot + G_DataFolder);
        ASSERT_TRUE(emu.Start());
        ClearModuleTable();
        G_V = {1, 2, 0};
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        DisconnectDataLink(twin);
        emu.Stop();
        twinEmu.Stop();
        G_DataRoot = savedRoot;
    }
    // The frames the board received since the last call, and those the same library calls send to
    // a twin board of the same module.
    std::vector<Bytes> Received() {
        std::vector<Bytes> out;
        for (size_t n = emu.Frames().size(); emu.WaitFrames(n + 1, 100); n = emu.Frames().size()) {
        }
        for (const auto& f : emu.Frames())
            out.push_back(f.raw);
        emu.ClearRecords();
        return out;
    }
    std::vector<Bytes> Sent(const std::function<void(CZOL_Net&)>& calls) {
        if (!twinOpen) {
            twinOpen = true;
            EXPECT_TRUE(twinEmu.Start());
            twinModel.SetModule(2, setup);
            EXPECT_TRUE(ConnectDataLink(twin, twinEmu, 3000));
            twin.m_Style[2] = setup.style;
            twin.m_BIOSver[2] = 0x20090814;
        }
        twinEmu.ClearRecords();
        calls(twin);
        std::vector<Bytes> out;
        for (size_t n = twinEmu.Frames().size(); twinEmu.WaitFrames(n + 1, 100);
             n = twinEmu.Frames().size()) {
        }
        for (const auto& f : twinEmu.Frames())
            out.push_back(f.raw);
        return out;
    }
    // Module 2 of `style` on link 1, output 0 in list index `mode`, every shift kSentinel.
    tmodule& Module(uint8_t style, int mode, const std::string& versionText = "") {
        setup.style = style;
        setup.versionText = versionText.empty() ? "N5.00.01 08/14/2009 M1.00.00 08/14/2009 " : versionText;
        model.SetModule(2, setup);
        EXPECT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        G_ZOLNet[1].m_Style[2] = style;
        G_ZOLNet[1].m_BIOSver[2] = 0x20090814;
        tmodule& m = G_Module[1][2];
        m.I_Style = style;
        m.B_OutputMode[0] = mode;
        std::memset(m.B_DCLKShift, kSentinel, sizeof m.B_DCLKShift);
        return m;
    }
    std::string Ini(const std::string& key) {
        const std::string command =
            "/usr/bin/python3 -c \"import configparser, sys; c = configparser.ConfigParser(); "
            "c.optionxform = str; c.read(sys.argv[1]); "
            "print(c.get('DCLK Info', sys.argv[2], fallback='-'))\" '" +
            G_DataRoot + G_DataFolder + "/DLCK.set' '" + key + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
        char line[64] = {};
        if (!out || !std::fgets(line, sizeof line, out.get())) return "?";
        std::string v(line);
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
            v.pop_back();
        return v;
    }
    void Scroll(CDialog& d, UINT code, int pos = 0) {
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), LPARAM(d.GetDlgItem(1396)->GetSafeHwnd()));
    }
    TempDir root;
    std::string savedRoot;
    zolemu::ModuleSetup setup;
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    zolemu::Emulator twinEmu;
    zolemu::ModuleModel twinModel{twinEmu};
    CZOL_Net twin;
    bool twinOpen = false;
};

// Off an Ostrell: the template's "Resulotion", no stepping; each change goes into the table and
// "DLCK.set" under the mode's name; a scroll to the same value writes nothing.
TEST_F(DCLKShift, OtherKindsTuneTheCurrentModeAndNoteIt) {
    tmodule& m = Module(15, 0); // "1024x768 (60Hz)", code 2
    m.B_DCLKShift[2] = 20;
    guikit::DialogAnswers answers;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1162), "Resulotion");
        EXPECT_FALSE(dlg.GetDlgItem(1560)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(1263)->IsWindowEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(1395), "20");
        Received();
        Scroll(dlg, SB_THUMBTRACK, 20);
        EXPECT_FALSE(std::filesystem::exists(G_DataRoot + G_DataFolder + "/DLCK.set"));
        EXPECT_TRUE(Received().empty()) << "the same value sends nothing";
        Scroll(dlg, SB_PAGERIGHT);
        EXPECT_EQ(dlg.GetDlgItemText(1395), "24");
        EXPECT_EQ(Received(), Sent([](CZOL_Net& t) { t.RUV_DCLKShift(2, 24, 0); }));
        guikit::SaveScreenshot(&dlg, "dclk_shift");
        guikit::Click(&dlg, 1397); // Default: 19
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(m.B_DCLKShift[2], 19);
    EXPECT_EQ(Ini(G_ResolutionName[G_ModeNameIndex[0]]), "19");
    EXPECT_TRUE(answers.Asked().empty());
}

// After Default the bar stands at 19 and the module runs at 19, so a step back to the value shown
// before Default is a change and goes out.
TEST_F(DCLKShift, AStepAfterDefaultSendsTheNewShift) {
    tmodule& m = Module(15, 0); // code 2
    m.B_DCLKShift[2] = 20;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        Received();
        guikit::Click(&dlg, 1397);
        EXPECT_EQ(Received(), Sent([](CZOL_Net& t) { t.RUV_DCLKShift(2, 19, 0); }));
        Scroll(dlg, SB_LINERIGHT);
        EXPECT_EQ(dlg.GetDlgItemText(1395), "20");
        EXPECT_EQ(Received(), Sent([](CZOL_Net& t) { t.RUV_DCLKShift(2, 20, 0); }));
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(m.B_DCLKShift[2], 20);
    EXPECT_EQ(Ini(G_ResolutionName[G_ModeNameIndex[0]]), "20");
}

struct ForAllCase {
    const char* name;
    BYTE boardClass;
    std::string versionText;
    int count; // entries of G_OutputResolutionChoice set to their defaults
};

void PrintTo(const ForAllCase& c, std::ostream* os) {
    *os << c.name;
}

// A version text with the date digits "MM" and "YYYY" at `month` and `year`.
std::string DatedText(size_t month, size_t year, const char* mm, const char* yyyy) {
    std::string t(40, 'x');
    t.replace(month, 2, mm);
    t.replace(year, 4, yyyy);
    return t;
}

const ForAllCase kForAll[] = {
    {"BoardClass1", 1, DatedText(9, 15, "05", "2009"), 8},
    {"Class0FromMay2005", 0, DatedText(29, 35, "05", "2005"), 23},
    {"Class0BeforeMay2005", 0, DatedText(29, 35, "04", "2005"), 9},
    {"Class2From2006", 2, DatedText(9, 15, "01", "2006"), 23},
    {"Class2Before2005", 2, DatedText(9, 15, "12", "2004"), 9},
    {"Class0DigitsMissing", 0, std::string(20, 'x'), 9},
};

class ForAllResolution : public DCLKShift, public ::testing::WithParamInterface<ForAllCase> {};

TEST_P(ForAllResolution, SetsTheDefaultsOfTheFirstChoices) {
    const ForAllCase& c = GetParam();
    tmodule& m = Module(15, 0, c.versionText);
    m.B_BoardClass = c.boardClass;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        guikit::Click(&dlg, 1474);
        guikit::Click(&dlg, IDOK);
    });
    for (int k = 0; k < kOutputResolutionChoices; ++k) {
        const int code = G_OutputModeCode[G_OutputResolutionChoice[k]];
        EXPECT_EQ(m.B_DCLKShift[code], k < c.count ? DefaultDCLKShift(code) : kSentinel) << k;
    }
    EXPECT_EQ(DefaultDCLKShift(22), 16);
}

INSTANTIATE_TEST_SUITE_P(Counts, ForAllResolution, ::testing::ValuesIn(kForAll),
                         [](const auto& param) { return std::string(param.param.name); });

// The Ostrell record with a DCLK table: shift 30 + code at each code below 100.
Bytes OstrellRecord() {
    Bytes r = WriteExData(ModuleInfoTexts{}, ExDataForm::Ostrell, {});
    for (int code = 0; code < 100; ++code)
        r[size_t(322 + code)] = uint8_t(30 + code);
    SealExData(r, ExDataForm::Ostrell);
    return r;
}

// On an Ostrell (7 modes a list): the table comes from its record; Start Setup and 13 Next presses
// walk the first 7 modes of the 60 Hz list, then of the 50 Hz list, re-timing output 0 (1360 wide at
// index 9); the next press stops and restores the saved mode. OK saves the table in the record with
// length 422 and the CRC over 4-421.
TEST_F(DCLKShift, OstrellStepsThroughItsModesAndSavesTheTable) {
    store.SetFile(2, "KV-Ostrell-EXDATA", OstrellRecord());
    tmodule& m = Module(18, 0);
    std::vector<int> walked;
    std::vector<std::string> names;
    int width9 = 0;
    guikit::DialogAnswers answers;
    std::vector<Bytes> walkFrames;
    TraceCapture trace;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(m.B_DCLKShift[2], 32) << "the record's table";
        Received();
        EXPECT_EQ(dlg.GetDlgItemText(1162), "1024x768 (60Hz)");
        EXPECT_EQ(dlg.GetDlgItemText(1395), "32");
        EXPECT_FALSE(dlg.GetDlgItem(1263)->IsWindowEnabled());
        for (int press = 0; press < 14; ++press) {
            guikit::Click(&dlg, 1560);
            walked.push_back(m.B_OutputMode[0]);
            names.push_back(dlg.GetDlgItemText(1162));
            if (m.B_OutputMode[0] == 9) width9 = m.B_OutputSize[0].width;
            if (press == 0) {
                EXPECT_EQ(dlg.GetDlgItemText(1560), "Next");
                EXPECT_TRUE(dlg.GetDlgItem(1263)->IsWindowEnabled());
            }
        }
        EXPECT_EQ(walked.back(), G_ModeList50Hz[6]);
        walkFrames = Received();
        guikit::Click(&dlg, 1560); // past the last mode: Stop
        EXPECT_EQ(m.B_OutputMode[0], 0);
        EXPECT_EQ(dlg.GetDlgItemText(1560), "Start Setup");
        EXPECT_FALSE(dlg.GetDlgItem(1263)->IsWindowEnabled());
        guikit::SaveScreenshot(&dlg, "dclk_shift_ostrell");
        dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5),
                        LPARAM(dlg.GetDlgItem(1396)->GetSafeHwnd()));
        guikit::Click(&dlg, IDOK);
    });
    std::vector<int> expected(G_ModeList60Hz, G_ModeList60Hz + 7);
    expected.insert(expected.end(), G_ModeList50Hz, G_ModeList50Hz + 7);
    EXPECT_EQ(walked, expected) << "Start Setup and 13 Next presses";
    // Each step sets the mode, then the mode's shift from the record's table.
    EXPECT_EQ(walkFrames, Sent([&](CZOL_Net& t) {
                  for (const int mode : expected) {
                      const int code = G_OutputModeCode[mode];
                      t.ZOL_Setmode(2, code, 0);
                      t.RUV_DCLKShift(2, static_cast<char>(30 + code), 0);
                  }
              }));
    // The opening traces every mode of the table with its shift.
    const std::vector<std::string> lines = trace.Lines();
    const auto traced = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(traced("Mode 02 \t1024x768 (60Hz) \t\t\tDCLK_Shift 32"));
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("\t\t\tDCLK_Shift ") != std::string::npos; }),
        kOutputModeCount);
    EXPECT_EQ(names[0], "800x600 (60Hz)");
    EXPECT_EQ(width9, 1360);

    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Save KV-Ostrell-EXDATA Succeed!!");
    const auto saved = store.File(2, "KV-Ostrell-EXDATA");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 422u);
    EXPECT_EQ((*saved)[0] | ((*saved)[1] << 8), 422);
    EXPECT_TRUE(ExDataCrcMatches(*saved, ExDataForm::Ostrell));
    EXPECT_EQ((*saved)[322 + 2], 5) << "the shift tuned last";
    EXPECT_EQ((*saved)[322 + 9], 39) << "the others as read";
}

// A record file longer than the record (a TCP read brings up to 10000 bytes): the table is the
// record's, read from the file's first 422 bytes.
TEST_F(DCLKShift, OstrellTakesTheTableFromALongFile) {
    Bytes file = OstrellRecord();
    file.resize(9000, 0x5A);
    store.SetFile(2, "KV-Ostrell-EXDATA", file);
    tmodule& m = Module(18, 0);
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(m.B_DCLKShift[2], 32) << "the record's table";
        EXPECT_EQ(dlg.GetDlgItemText(1395), "32");
        guikit::Click(&dlg, IDCANCEL);
    });
}

// After "For All Resolution" on an Ostrell the bar shows the current mode's default, which the module
// now runs: a step back to the shift tuned before is a change and goes out.
TEST_F(DCLKShift, AStepAfterForAllResolutionSendsTheNewShift) {
    ASSERT_NE(std::find(G_ModeList60Hz, G_ModeList60Hz + 7, 0), G_ModeList60Hz + 7)
        << "list index 0 is among the modes the defaults reach";
    store.SetFile(2, "KV-Ostrell-EXDATA", OstrellRecord());
    tmodule& m = Module(18, 0); // code 2, default 19
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        Scroll(dlg, SB_THUMBPOSITION, 20);
        guikit::Click(&dlg, 1474);
        EXPECT_EQ(dlg.GetDlgItemText(1395), "19");
        Received();
        Scroll(dlg, SB_LINERIGHT);
        EXPECT_EQ(dlg.GetDlgItemText(1395), "20");
        EXPECT_EQ(Received(), Sent([](CZOL_Net& t) { t.RUV_DCLKShift(2, 20, 0); }));
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(m.B_DCLKShift[2], 20);
}

// "For All Resolution" on an Ostrell with sub-type bit 7 sets the first 10 modes of both lists; a
// record shorter than 422 bytes is not taken: tuning is disabled and OK saves nothing.
TEST_F(DCLKShift, OstrellDefaultsAndAShortRecord) {
    Bytes shortRecord = OstrellRecord();
    shortRecord.resize(322);
    shortRecord[0] = 322 & 0xFF, shortRecord[1] = 322 >> 8;
    store.SetFile(2, "KV-Ostrell-EXDATA", shortRecord);
    tmodule& m = Module(18, 0);
    m.B_SubType = 0x80;
    guikit::DialogAnswers answers;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(1396)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(1397)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(1560)->IsWindowEnabled());
        guikit::Click(&dlg, 1474);
        guikit::Click(&dlg, IDOK);
    });
    for (const int* list : {G_ModeList60Hz, G_ModeList50Hz})
        for (int k = 0; k < kModeListLength; ++k) {
            const int code = G_OutputModeCode[list[k]];
            EXPECT_EQ(m.B_DCLKShift[code], k < 10 ? DefaultDCLKShift(code) : kSentinel) << code;
        }
    EXPECT_TRUE(answers.Asked().empty()) << "nothing saved";
    EXPECT_EQ(store.File(2, "KV-Ostrell-EXDATA")->size(), 322u);
}

} // namespace

} // namespace dclk_shift_tests
