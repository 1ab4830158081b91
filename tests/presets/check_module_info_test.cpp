// The Check Module Information dialog over three ZOL-8000 members whose mirror and backup System.agi
// files an independent writer fills: the list states (New, Abnormal, All Normal, Forces), a path without
// the link's folder, the copy mode, and a restore from the dialog at the emulated module.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/model_names.h"
#include "params/simulation_folders.h"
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

} // namespace
} // namespace presets_test::check_module_info_tests
