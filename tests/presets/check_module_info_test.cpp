// The Check Module Information dialog over three ZOL-8000 members whose mirror and backup System.agi
// files an independent writer fills: the list states (New, Abnormal, All Normal, Forces), a path without
// the link's folder, the copy mode, and a restore from the dialog at the emulated module.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <fstream>

#include "controlwnd/clock_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/model_names.h"
#include "params/simulation_folders.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "presets/check_module_info.h"
#include "presets_fixture.h"
#include "startup/startup_state.h"

namespace presets_test::check_module_info_tests {
namespace {

namespace fs = std::filesystem;

// CRC-16/ARC, written apart from the program's.
WORD Arc(const std::vector<BYTE>& bytes, size_t from) {
    WORD crc = 0;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

struct Entry {
    int group, id, sid;
    BYTE subType = 0x10;
};

// A big-endian System.agi of link 1 at 127.0.0.1: length, CRC of bytes 4.., the 103-byte header,
// 14-byte members; `name` changes the CRC.
std::vector<BYTE> Agi(const std::vector<Entry>& entries, BYTE name = 0) {
    std::vector<BYTE> body(103, 0);
    body[1] = 103;
    for (const Entry& e : entries) {
        body[2] = std::max<BYTE>(body[2], static_cast<BYTE>(e.group + 1));
        ++body[3 + e.group];
    }
    for (int g = 0; g < body[2]; ++g)
        for (const Entry& e : entries) {
            if (e.group != g) continue;
            const BYTE m[14] = {0, 14,      1,          0,           127, 0,         0,
                                1, BYTE(g), BYTE(e.id), BYTE(e.sid), 17,  e.subType, name};
            body.insert(body.end(), m, m + 14);
        }
    std::vector<BYTE> image(4 + body.size(), 0);
    std::copy(body.begin(), body.end(), image.begin() + 4);
    image[0] = static_cast<BYTE>(image.size() >> 8);
    image[1] = static_cast<BYTE>(image.size());
    const WORD crc = Arc(image, 4);
    image[2] = static_cast<BYTE>(crc >> 8);
    image[3] = static_cast<BYTE>(crc);
    return image;
}

const std::vector<Entry> kThree = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};

class CheckModuleInfo : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_LinkIP[kLink] = 0x7F000001;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_DefaultBackupPath = root_.path() + "/Backup/";
        for (int id = 0; id < 3; ++id) {
            tmodule& m = id == kId ? Module(17, 0x20100101) : G_Module[kLink][id];
            m.I_Style = 17;
            m.B_SubType = 0x10;
            m.B_SubIdCount = 1;
            m.B_GroupIndex[0] = 0;
            SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        }
        G_GroupHeader.groupCount = 1;
    }
    void TearDown() override {
        G_DefaultBackupPath.clear();
        PresetsTest::TearDown();
    }
    std::string Mirror(int id) const {
        return root_.path() + G_TempFolder + "/ZOLH1_" + std::to_string(id + 1);
    }
    std::string Backup(int id) const {
        return root_.path() + "/Backup/IP127.0.0.1/ZOLH1_" + std::to_string(id + 1);
    }
    // Mirror and backup System.agi of each member (an empty backup entry: no backup folder file).
    void Files(const std::vector<std::vector<BYTE>>& mirror, const std::vector<std::vector<BYTE>>& backup) {
        for (int id = 0; id < 3; ++id) {
            WriteFile(Mirror(id) + "/System.agi", mirror[id]);
            if (!backup[id].empty()) WriteFile(Backup(id) + "/System.agi", backup[id]);
        }
    }
    static std::string Head(int id) {
        std::string model;
        GetModelName(id, 0, &model);
        char text[32];
        std::snprintf(text, sizeof text, "ID %.2d : ", id + 1);
        return text + model;
    }
    static std::vector<std::string> Lines(CDialog& d) {
        auto* list = d.Control<CListBox>(D_CheckModuleInfo::kList);
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetText(i));
        return out;
    }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }
};

const std::vector<BYTE> a = Agi(kThree), b = Agi(kThree, 7);

// The list states by module tag, backup tag and the backup's System.agi, each saved as a screenshot.
TEST_F(CheckModuleInfo, ListsNewAbnormalAndNormalModules) {
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> mirror, backup;
        bool forces;
        std::vector<std::string> lines;
        bool forcesOn, restoreOn;
    };
    const std::string abnormal = "---------Abnormal Infomation(\"System.agi\")";
    const std::string normal = "---------Normal Infomation(\"System.agi\")";
    const Case cases[] = {
        {"all_normal",
         {a, a, a},
         {a, a, a},
         false,
         {"************  All Normal !!  ************"},
         true,
         false},
        {"new", {a, a, a}, {a, {}, a}, false, {Head(1) + "---------New Module"}, false, false},
        {"abnormal", {a, a, b}, {a, a, a}, false, {Head(2) + abnormal}, true, true},
        {"forces",
         {a, a, b},
         {a, a, a},
         true,
         {Head(0) + normal, Head(1) + normal, Head(2) + abnormal},
         true,
         true},
        {"new_forces", {a, a, a}, {a, {}, a}, true, {Head(1) + "---------New Module"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_.path() + "/Backup");
        Files(c.mirror, c.backup);
        D_CheckModuleInfo d(nullptr, 0);
        guikit::RunModal(d, [&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "Check Module Information");
            EXPECT_EQ(dlg.GetDlgItemText(D_CheckModuleInfo::kPath), G_DefaultBackupPath);
            if (c.forces) {
                dlg.CheckDlgButton(D_CheckModuleInfo::kForces, BST_CHECKED);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(D_CheckModuleInfo::kForces, BN_CLICKED), 0);
            }
            EXPECT_EQ(Lines(dlg), c.lines);
            EXPECT_EQ(Enabled(dlg, D_CheckModuleInfo::kForces), c.forcesOn);
            EXPECT_EQ(Enabled(dlg, D_CheckModuleInfo::kRestore), c.restoreOn);
            guikit::SaveScreenshot(&dlg, std::string("check_module_info_") + c.name);
            guikit::Click(&dlg, IDCANCEL);
        });
        EXPECT_EQ(d.m_bRestored, 0);
    }
    EXPECT_TRUE(Boxes().empty());
}

// A base folder without the link's folder: the error once, both buttons off, an empty list.
TEST_F(CheckModuleInfo, APathWithoutTheLinksFolderDisablesBothButtons) {
    Files({a, a, a}, {a, a, a});
    G_DefaultBackupPath = root_.path() + "/Elsewhere/";
    fs::create_directories(G_DefaultBackupPath + "IP127.0.0.2");
    D_CheckModuleInfo d(nullptr, 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_TRUE(Lines(dlg).empty());
        EXPECT_FALSE(Enabled(dlg, D_CheckModuleInfo::kForces));
        EXPECT_FALSE(Enabled(dlg, D_CheckModuleInfo::kRestore));
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Error|Module information cannot be found, please specify the correct backup path!!"});
    EXPECT_EQ(answers_.Asked().back().flags, static_cast<UINT>(MB_ICONHAND));
}

// Mode 1: "Copy Preset File" with a "Copy" button that does nothing; Cancel closes it.
TEST_F(CheckModuleInfo, CopyModeOnlyShowsItsButtons) {
    Files({a, a, b}, {a, a, a});
    D_CheckModuleInfo d(nullptr, 1);
    const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Copy Preset File");
        EXPECT_EQ(dlg.GetDlgItemText(D_CheckModuleInfo::kRestore), "Copy");
        EXPECT_FALSE(Enabled(dlg, D_CheckModuleInfo::kForces));
        EXPECT_TRUE(Lines(dlg).empty());
        link.emu->ClearRecords();
        guikit::Click(&dlg, D_CheckModuleInfo::kRestore);
        guikit::Click(&dlg, D_CheckModuleInfo::kBrowse);
        EXPECT_TRUE(link.emu->Frames().empty());
        guikit::SaveScreenshot(&dlg, "check_module_info_copy");
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Boxes().empty());
}

// Browse.. runs the Simulation dialog in its Restore mode; the path typed there becomes the path and the
// list is built for it.
TEST_F(CheckModuleInfo, BrowseTakesThePathTypedInTheSimulationDialog) {
    Files({a, a, a}, {a, a, a});
    const std::string other = root_.path() + "/Other/";
    WriteFile(other + "IP127.0.0.1/ZOLH1_1/System.agi", a);
    WriteFile(other + "IP127.0.0.1/ZOLH1_3/System.agi", a);
    std::string caption;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* simulation = modal ? dynamic_cast<D_Simulation*>(CWnd::FromWidget(modal)) : nullptr;
        if (simulation == nullptr || simulation->m_nMode != 2) return;
        caption = simulation->GetWindowText();
        guikit::Click(simulation, 2083);
        simulation->SetDlgItemText(2085, other);
        guikit::Click(simulation, IDOK);
    });
    D_CheckModuleInfo d(nullptr, 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(Lines(dlg), std::vector<std::string>{"************  All Normal !!  ************"});
        poll.start(20);
        guikit::Click(&dlg, D_CheckModuleInfo::kBrowse);
        poll.stop();
        EXPECT_EQ(dlg.GetDlgItemText(D_CheckModuleInfo::kPath), other);
        EXPECT_EQ(Lines(dlg), std::vector<std::string>{Head(1) + "---------New Module"});
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(caption, "Restore");
    EXPECT_EQ(d.m_strPath, other);
}

// Restore: "zf 000000 0", the abnormal member restored from its backup folder, "zp 000000 l "Latest"",
// the restart notice and the dialog ended with Cancel and m_bRestored 1.
TEST_F(CheckModuleInfo, RestoreSendsTheTextCommandsAndTellsToRestart) {
    Files({a, a, b}, {a, a, a});
    link.store->ClearFileEvents();
    D_CheckModuleInfo d(nullptr, 0);
    const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
        link.emu->ClearRecords();
        guikit::Click(&dlg, D_CheckModuleInfo::kRestore);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(d.m_bRestored, 1);
    std::vector<std::string> texts;
    for (const std::string& t : link.store->Texts())
        if (t.rfind("zf", 0) == 0 || t.rfind("zp", 0) == 0) texts.push_back(t);
    EXPECT_EQ(texts, (std::vector<std::string>{"zf 000000 0", "zp 000000 l \"Latest\""}));
    bool wroteAgi = false;
    for (const auto& e : link.store->FileEvents())
        if (e.kind == zolemu::FileEvent::Write && e.id == kId && e.name == "System.agi") wroteAgi = true;
    EXPECT_TRUE(wroteAgi);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(),
              "WARNING|Information restore Successfully, \nPlease\n 1.Reboot Module.\n 2.Restart " +
                  G_ProgramName + ".");
    EXPECT_EQ(answers_.Asked().back().flags, static_cast<UINT>(MB_ICONEXCLAMATION));
}

// A sealed big-endian Module.sys of 120 bytes with byte 102 as given.
std::vector<BYTE> ModuleSys(BYTE byte102) {
    std::vector<BYTE> sys(120, 0);
    sys[0] = 0;
    sys[1] = 120;
    sys[102] = byte102;
    const WORD crc = Arc(sys, 4);
    sys[2] = static_cast<BYTE>(crc >> 8);
    sys[3] = static_cast<BYTE>(crc);
    return sys;
}

// After a restore, a PC module of type 17 with one group per output (firmware from 0x20090731): the
// first such member of each backup group has its Module.sys read, and RUV_ANY 26 {group, byte 102}
// goes to the PC module unless bit 5 of that byte is set.
TEST_F(CheckModuleInfo, RestoreSendsTheGroupResolutionOfPerOutputGroups) {
    FakeClock clock;
    const int savedMaster = G_MasterID[kLink];
    G_MasterID[kLink] = kId;
    for (int id = 0; id < 3; ++id)
        G_Module[kLink][id].B_GroupPerOutput = 1;
    link.Module(0, 17);
    for (const BYTE byte102 : {BYTE(0x05), BYTE(0x25)}) {
        SCOPED_TRACE(int(byte102));
        Files({a, a, b}, {a, a, a});
        link.store->SetFile(0, "Module.sys", ModuleSys(byte102));
        D_CheckModuleInfo d(nullptr, 0);
        guikit::RunModal(d, [&](CDialog& dlg) {
            link.emu->ClearRecords();
            guikit::Click(&dlg, D_CheckModuleInfo::kRestore);
        });
        ASSERT_EQ(d.m_bRestored, 1);
        std::vector<std::vector<uint8_t>> resolutions;
        bool readModuleSys = false;
        for (const auto& f : link.emu->Frames()) {
            if (!f.valid || f.rawData) continue;
            if (f.data.size() >= 4 && f.data[0] == 0x82 && f.data[1] == 26)
                resolutions.push_back({uint8_t(f.id), f.data[2], f.data[3]});
            if (f.id == 0 && f.group == 0x0F && f.data.size() >= 15 && f.data[0] == 0x10 && f.data[1] == 1 &&
                std::string(f.data.begin() + 5, f.data.begin() + 15) == "Module.sys")
                readModuleSys = true;
        }
        EXPECT_TRUE(readModuleSys);
        if (byte102 & 0x20)
            EXPECT_TRUE(resolutions.empty());
        else
            EXPECT_EQ(resolutions, (std::vector<std::vector<uint8_t>>{{uint8_t(kId), 0, byte102}}));
        fs::remove_all(root_.path() + "/Backup");
    }
    G_MasterID[kLink] = savedMaster;
}

// After a restore, a family-15 member's clock is shown again when its flags ask for it in the group's
// full-screen state: bit 0 outside full screen, bits 0 and 1 in it.
TEST_F(CheckModuleInfo, RestoreShowsFamily15ClocksByTheirFlags) {
    FakeClock clock;
    struct Case {
        DWORD flags;
        BYTE fullScreen;
        bool shown;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {3, 1, true}, {0, 0, false}};
    tmodule& m = G_Module[kLink][0];
    m.I_Style = 15;
    const std::string mirror = root_.path() + G_TempFolder + "/RUVF1_1/System.agi";
    const std::string backup = root_.path() + "/Backup/IP127.0.0.1/RUVF1_1/System.agi";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.fullScreen));
        Files({a, a, b}, {a, a, a});
        WriteFile(mirror, a);
        WriteFile(backup, a);
        auto* clockWnd = new W_ClockWnd(G_pControlWnd, kLink, 0, 0);
        G_pClockWnd[kLink][0][0] = clockWnd;
        clockWnd->ShowWindow(SW_HIDE);
        m.B_Clock[0].ClockFlags = c.flags;
        G_GroupFullScreen[0] = c.fullScreen;
        G_CurGroup.current = 0;
        D_CheckModuleInfo d(nullptr, 0);
        guikit::RunModal(d, [&](CDialog& dlg) { guikit::Click(&dlg, D_CheckModuleInfo::kRestore); });
        ASSERT_EQ(d.m_bRestored, 1);
        EXPECT_EQ(clockWnd->IsWindowVisible() != FALSE, c.shown);
        G_pClockWnd[kLink][0][0] = nullptr;
        delete clockWnd;
        G_GroupFullScreen[0] = 0;
        fs::remove_all(root_.path() + "/Backup");
    }
}

// What the child of a death test saw, in a log named after the parent test process.
std::string RestoreLog() {
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    return (fs::temp_directory_path() /
            ("quillon-check-restore-" + std::to_string(child ? getppid() : getpid()) + ".log"))
        .string();
}

// Restore Module Information from the menu: the dialog restores the abnormal member and ends with
// Cancel, the control window's close sequence runs and the process ends with 139810 (34 to a POSIX
// parent).
TEST_F(CheckModuleInfo, RestoreFromTheMenuEndsTheProgramWith34) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string log = RestoreLog();
    fs::remove(log);
    Files({a, a, b}, {a, a, a});
    EXPECT_EXIT(
        {
            link.store->ClearFileEvents();
            CDialog::SetModalObserver([this, log](CDialog& d) {
                CDialog::SetModalObserver(nullptr);
                std::ofstream out(log);
                out << "dialog " << d.GetWindowText() << "\n";
                guikit::Click(&d, D_CheckModuleInfo::kRestore);
                for (const std::string& t : link.store->Texts())
                    out << "text " << t << "\n";
                for (const auto& e : link.store->FileEvents())
                    if (e.kind == zolemu::FileEvent::Write)
                        out << "write " << int(e.id) << " " << e.name << "\n";
                for (const auto& r : answers_.Asked())
                    out << "box " << r.text << "\n";
            });
            Wnd().SendMessage(WM_COMMAND, 33034, 0);
            guikit::ProcessEvents();
        },
        ::testing::ExitedWithCode(34), "");
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    fs::remove(log);
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("dialog Check Module Information"));
    EXPECT_TRUE(has("text zf 000000 0"));
    EXPECT_TRUE(has("text zp 000000 l \"Latest\""));
    EXPECT_TRUE(has("write " + std::to_string(kId) + " System.agi"));
    EXPECT_FALSE(has("write 0 System.agi")) << "the normal members keep their files";
    EXPECT_TRUE(has("box Information restore Successfully, "));
}

} // namespace
} // namespace presets_test::check_module_info_tests
