// WM_CLOSE of the control window against emulated modules: the questions and their Cancels, the files
// written to the modules' flash, the program INI, the links closed and the mirror deleted.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "adjust/vga_router.h"
#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "controlwnd/shared_bitmaps.h"
#include "controlwnd/startup_checks.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "platform/input.h"
#include "startup/detection.h"
#include "startup/set_ip_address.h"
#include "startup/startup_state.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace controlwnd_test::exit_sequence_tests {
namespace {

// CRC-16/ARC, written apart from the program's.
WORD Arc(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    WORD crc = 0;
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

class ExitSequence : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_DataRoot = dir.path();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_DefaultBackupPath = dir.path() + "/Backup/";
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        savedSoftwareDir = G_SoftwareDir;
        G_SoftwareDir = dir.path(); // the group layout files
        G_LinkIP[1] = 0x7F000001;
        G_MasterID[kLink] = 0;
        G_SystemAgiState = 0;
        G_IPChanged = 0;
        G_BackupDiffers = 0;
        G_BMPLabelChanged = 0;
        G_AutoBKInfo = 0;
        G_LinkScanCount = 10;
        G_IsUseOSD = 1;
        G_IsFlashWnd = 0;
        std::memset(G_StartupBaudCode, 0, sizeof G_StartupBaudCode);
        std::memset(Imbeded_nFile, 0, sizeof Imbeded_nFile); // no preset listed yet
        std::memset(G_PresetFileState, 0, sizeof G_PresetFileState);
        std::filesystem::create_directories(dir.path() + "/Korvane_ZOL/Temporary");
        model = std::make_unique<zolemu::ModuleModel>(emu);
        store = std::make_unique<zolemu::FlashStore>(emu, *model);
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
        G_LinkAddressText[kLink] = emu.Address();
        G_LinkInUse[kLink] = 1;
    }
    void TearDown() override {
        ControlWndTest::TearDown();
        DisconnectDataLink(G_ZOLNet[kLink]);
        // Closed as the exit closes it: a later test's commands on this link fail at once instead of
        // waiting out their time-outs on a serial port that is not open.
        G_ZOLNet[kLink].m_LinkMode = kLinkNoIo;
        emu.Stop();
        store.reset();
        model.reset();
        G_InitialDataIni.clear();
        G_SoftwareDir = savedSoftwareDir;
        std::memset(G_StartupBaudCode, 0, sizeof G_StartupBaudCode);
    }
    tmodule& Member(int id, int type, BYTE boardClass = 2) {
        tmodule& m = Add(id, type);
        m.B_SubType = 0x10;
        G_ZOLNet[kLink].m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[kLink].m_BoardClass[id] = boardClass;
        store->SetStyle(id, static_cast<uint8_t>(type));
        for (int k = 0; k < 4; ++k)
            m.B_SpeakerID[k] = static_cast<BYTE>(0x30 + id * 4 + k);
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        m.B_GroupIndex[0] = 0;
        return m;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const UserDialogRequest& r : answers.Asked())
            if (r.kind == UserDialogRequest::MessageBox) out.push_back(r.text);
        return out;
    }
    void Close() {
        G_pControlWnd->SendMessage(WM_CLOSE);
        guikit::ProcessEvents(20);
    }
    std::string IniValue(const std::string& key, const std::string& section = "AllDVI",
                         const std::string& file = G_InitialDataIni) {
        const std::string script = dir.file("r.py");
        std::ofstream(script)
            << "import configparser\ncfg = configparser.ConfigParser()\ncfg.optionxform = str\n"
            << "cfg.read('" << file << "')\nprint(cfg['" << section << "']['" << key << "'])\n";
        const std::string out = dir.file("r.out");
        if (std::system((std::string(DEBIAN_PYTHON) + " " + script + " > " + out).c_str()) != 0) return "?";
        std::string value;
        std::getline(std::ifstream(out), value);
        return value;
    }

    int Burns() {
        int n = 0;
        for (const auto& f : emu.Frames())
            n += f.valid && !f.data.empty() && f.data[0] == 0x16;
        return n;
    }
    // Closes the window while a modal dialog that opens on the way is ended by a click on `button`;
    // returns the dialog's template number, 0 when none opened.
    UINT CloseThroughDialog(int button) {
        UINT opened = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = modal ? dynamic_cast<CDialog*>(CWnd::FromWidget(modal)) : nullptr;
            if (!d || opened) return;
            opened = d->GetTemplateId();
            guikit::SaveScreenshot(d, "exit_sequence_baud_report");
            guikit::Click(d, button);
        });
        poll.start(20);
        Close();
        poll.stop();
        return opened;
    }
    // Module 0's serial rate changed since start-up, module 1's did not.
    void BaudChangedOnModule0() {
        Member(0, 17).B_BaudRateIndex = 3;
        Member(1, 17).B_BaudRateIndex = 6;
        G_StartupBaudCode[kLink][0] = 6;
        G_StartupBaudCode[kLink][1] = 6;
    }

    TempDir dir;
    std::string savedSoftwareDir;
    guikit::DialogAnswers answers;
    zolemu::Emulator emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    std::unique_ptr<zolemu::FlashStore> store;
};

TEST_F(ExitSequence, FirstQuestionByLabelsAndTEQAndCancelKeepsTheWindow) {
    const struct {
        BYTE bmpLabel;
        bool teq;
        std::string text;
    } cases[] = {
        {1, false, "BMP Label had been changed. Propose to save changes to flash memory of module?"},
        {1, true,
         "BMP Label had been changed. Propose to save changes to flash memory of module?\n(If select \"No\", "
         "TEQ8000 is still saving to flash memory.)"},
        {0, false, "Save changes to the flash memory of the module?"},
        {0, true,
         "Save changes to the flash memory of the module?(If select \"No\", TEQ8000 is still saving to "
         "flash memory.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_ModuleCount = 0;
        Member(0, 17);
        if (c.teq) Member(1, 19);
        G_BMPLabelChanged = c.bmpLabel;
        Make();
        const size_t before = Boxes().size();
        answers.Push(IDCANCEL);
        StalePanel();
        Close();
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back(), c.text);
        EXPECT_EQ(answers.Asked().back().flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONEXCLAMATION));
        ASSERT_NE(G_pControlWnd, nullptr);
        EXPECT_EQ(G_pControlWnd->m_Exiting, 0);
        EXPECT_TRUE(PanelRefreshed());
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
    }
}

// Cancel at the System.agi question keeps the window; the next WM_CLOSE starts again from the top.
TEST_F(ExitSequence, CancelAtTheSystemAgiQuestionAndAgain) {
    Member(0, 17);
    G_BackupDiffers = 1;
    G_AutoBKInfo = 1;
    Make();
    answers.Push(IDNO);
    answers.Push(IDCANCEL);
    Close();
    ASSERT_NE(G_pControlWnd, nullptr);
    EXPECT_EQ(Boxes().back(), "This is the new configuration. Propose to save configuration file "
                              "(System.agi) to all modules flash.");
    answers.Push(IDCANCEL);
    Close();
    ASSERT_NE(G_pControlWnd, nullptr);
    EXPECT_EQ(Boxes().back(), "Save changes to the flash memory of the module?");
}

// No: the modules keep their flash, but each gets its Software.inf (338 bytes, byte order by type)
// and the binary-preset boards their "Latest"; the INI keys, the links closed, the mirror deleted.
TEST_F(ExitSequence, KeepWritesSoftwareInfAndClosesEverything) {
    Member(0, 17);
    Member(1, 18);
    Make();
    ASSERT_TRUE(G_LayoutBitmapA && G_ImageButtonBitmaps[9]);
    answers.Push(IDNO);
    Close();
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_FALSE(G_LayoutBitmapA || G_LayoutBitmapB);
    for (const auto& b : G_ImageButtonBitmaps)
        EXPECT_FALSE(b);
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        const auto inf = store->File(id, "Software.inf");
        ASSERT_TRUE(inf.has_value());
        ASSERT_EQ(inf->size(), 338u);
        const bool little = id == 1;
        const auto word = [&](int at) {
            return little ? (*inf)[at] | ((*inf)[at + 1] << 8) : ((*inf)[at] << 8) | (*inf)[at + 1];
        };
        EXPECT_EQ(word(0), 338);
        EXPECT_EQ(word(2), Arc(*inf, 4, 338));
        EXPECT_EQ((*inf)[4], 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ((*inf)[23 + k], 0x30 + id * 4 + k);
        EXPECT_FALSE(store->File(id, "System.agi").has_value());
    }
    EXPECT_EQ(IniValue("S_AllDVI_IsUseOSD"), "1");
    EXPECT_EQ(IniValue("S_AllDVI_IsFlashWnd"), "0");
    // Step 7 recorded each module's layout in the link's group layout file.
    EXPECT_EQ(IniValue("HadUseGroup", "COM_IP1"), "1");
    for (const char* section : {"ID0", "ID1"})
        EXPECT_EQ(IniValue("I_IsUse", section, dir.path() + "/Group1.ncom"), "1") << section;
    EXPECT_EQ(G_ZOLNet[kLink].IsOnline(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Korvane_ZOL"));
}

// A module in the router layout at exit: its panel destroyed, and its record back to the layout the
// router found before the "Latest" is saved: window rates, open flags, the images' sources and
// series, the sources of images 1 and 3 packed.
TEST_F(ExitSequence, TheRouterPanelGoesAndTheRecordIsRestoredBeforeSaving) {
    tmodule& m = Member(0, 9, 1);
    m.B_Image[0][3].I_IsOpen = 0;
    m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
    const tmodule before = m;
    W_ControlWnd& w = Make();
    w.m_bStartingUp = 0;
    G_V = {kLink, 0, 0};
    w.SendMessage(WM_COMMAND, 32847, 0); // Layout 5 (Vga Router)
    guikit::ProcessEvents(20);
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    QPointer<QWidget> panel = m.m_pVGARouterDlg->GetWidget();
    ASSERT_NE(m.B_Image[0][1].I_IsOpen, before.B_Image[0][1].I_IsOpen) << "the router closed image 1";
    answers.Push(IDNO);
    Close();
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_EQ(m.m_pVGARouterDlg, nullptr);
    EXPECT_TRUE(panel.isNull()) << "the panel's window is gone";
    for (int i = 0; i < 4; ++i) {
        const timage &im = m.B_Image[0][i], &was = before.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, was.I_IsOpen) << i;
        EXPECT_EQ(im.I_Source, was.I_Source) << i;
        EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, was.I_CropGoalLeftRate) << i;
        EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, was.I_CropGoalRightRate) << i;
    }
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 0);
    EXPECT_EQ(m.B_LayoutSources2(), 0x13) << "sources of images 1 and 3";
    EXPECT_EQ(m.B_LayoutSources(), 0x01) << "the router's own sources stay";
}

// A module in the split layout at exit: its panel destroyed, the record back to the layout the split
// found, both packed source words written before "Latest" is saved.
TEST_F(ExitSequence, TheSplitPanelGoesAndTheRecordIsRestoredBeforeSaving) {
    tmodule& m = Member(0, 9, 1);
    const tmodule before = m;
    W_ControlWnd& w = Make();
    w.m_bStartingUp = 0;
    G_V = {kLink, 0, 0};
    w.SendMessage(WM_COMMAND, 32848, 0); // Layout 3 (Split Screen)
    guikit::ProcessEvents(20);
    ASSERT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);
    ASSERT_NE(m.B_Image[0][1].I_IsOpen, before.B_Image[0][1].I_IsOpen) << "the split closed image 1";
    answers.Push(IDNO);
    Close();
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_EQ(m.m_pSpecialScreenLayoutDlg, nullptr);
    for (int i = 0; i < 4; ++i) {
        const timage &im = m.B_Image[0][i], &was = before.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, was.I_IsOpen) << i;
        EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, was.I_CropGoalLeftRate) << i;
        EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, was.I_CropSourceRightRate) << i;
    }
    EXPECT_EQ(m.B_LayoutSources(), 0x02) << "sources of images 0 and 2";
    EXPECT_EQ(m.B_LayoutSources2(), 0x13) << "sources of images 1 and 3";
}

// Writes the modules refuse are named in one "Error" message while the progress window still shows
// the save loop's text, before the links close.
TEST_F(ExitSequence, RefusedWritesAreReportedBeforeTheLinksClose) {
    Member(0, 17);
    Make();
    store->RefuseWriteData(20);
    std::vector<std::string> errors;
    std::string shot, status;
    bool onlineAtError = false, clearOfThePanel = false;
    // The pointer over the panel when the close starts: the progress window, centred on it, is moved
    // clear of the panel raised over it.
    RECT panel;
    G_pControlWnd->m_pOption->GetWindowRect(&panel);
    SetCursorPos((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2);
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        UserDialogAnswer a;
        a.result = IDNO;
        if (r.caption == "Error") {
            errors.push_back(r.text);
            onlineAtError = G_ZOLNet[kLink].IsOnline() != 0;
            D_Progress* p = G_pControlWnd->m_pProgress;
            if (p) {
                status = p->m_Status->GetWindowText();
                shot = guikit::SaveScreenshot(p, "exit_sequence_progress");
                RECT at;
                p->GetWindowRect(&at);
                clearOfThePanel = at.right <= panel.left || at.left >= panel.right ||
                                  at.bottom <= panel.top || at.top >= panel.bottom;
            }
            a.result = IDOK;
        }
        return a;
    });
    Close();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "These modules were not saved:\nLatest: " + emu.Address() +
                             " ID 1\nSoftware.inf: " + emu.Address() + " ID 1");
    EXPECT_TRUE(onlineAtError);
    EXPECT_EQ(status, "Upload Preset Files to Module And Close Program !!");
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(clearOfThePanel) << "the progress window under the raised panel";
}

// A TEQ-8000 with two outputs under No: one Module.sys refresh, for the last sub-ID, cut to 121 bytes
// with the master flag, the COM A settings and the TSL table, its length and CRC big-endian.
TEST_F(ExitSequence, TEQModuleSysRefreshedOnceForTheLastSubID) {
    tmodule& teq = Add(0, 19, 2, 0);
    G_ZOLNet[kLink].m_Style[0] = 19;
    store->SetStyle(0, 19);
    for (int s = 0; s < 2; ++s)
        SetGroupMember(0, 0, static_cast<BYTE>(s), kLink);
    teq.B_BaudRateIndex = 6;
    G_StartupBaudCode[kLink][0] = 6; // unchanged: no baud-rate report
    teq.B_SerialMode = 0x22;         // mode 2 in bits 0-3
    for (int i = 0; i < 16; ++i)
        G_SystemUsedTSLAddressIndex[i] = static_cast<BYTE>(0xA0 + i);
    G_V.G_nCom = kLink;
    std::string folder;
    GetModuleTempFolder(19, 0, 1, &folder);
    std::vector<BYTE> copy(200);
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = static_cast<BYTE>(i);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Module.sys", std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()), 200);
    Make();
    answers.Push(IDNO);
    Close();
    const auto sys = store->File(0, "Module.sys");
    ASSERT_TRUE(sys.has_value());
    ASSERT_EQ(sys->size(), 121u);
    EXPECT_EQ(((*sys)[0] << 8) | (*sys)[1], 121);
    EXPECT_EQ(((*sys)[2] << 8) | (*sys)[3], Arc(*sys, 4, 121));
    EXPECT_EQ((*sys)[59], 1); // the link's master
    EXPECT_EQ((*sys)[79], 6);
    EXPECT_EQ((*sys)[80], 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((*sys)[104 + i], 0xA0 + i);
    EXPECT_EQ((*sys)[120], 120); // bytes outside the table keep the copy's
    size_t writes = 0;
    for (const auto& f : emu.Frames()) {
        const std::string data(f.data.begin(), f.data.end());
        if (data.find("Module.sys") != std::string::npos) ++writes;
    }
    EXPECT_EQ(writes, 1u);
}

// A TEQ-8000 with two outputs, meter windows on the first only, under No: its "Latest" container
// reaches the module by firmware date; after a restore none is written.
TEST_F(ExitSequence, TEQLatestContainerByFirmwareDate) {
    const struct {
        const char* what;
        DWORD date;
        BYTE afterRestore;
        const char* sentAs; // null: no container
    } cases[] = {
        {"after 0x20080101: the first sub-ID's own", 0x20120101, 0, "Latest"},
        {"up to 0x20080101: the joined container", 0x20070101, 0, "Latest"},
        {"before 0x20061030: Latest.GP1", 0x20060101, 0, "Latest.GP1"},
        {"after a restore", 0x20070101, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        tmodule& teq = Add(0, 19, 2, 0);
        G_ZOLNet[kLink].m_Style[0] = 19;
        G_ZOLNet[kLink].m_BIOSver[0] = c.date;
        store->SetStyle(0, 19);
        store->KeepFilesPerSubId(0, c.date > 0x20080101);
        for (int s = 0; s < 2; ++s)
            SetGroupMember(0, 0, static_cast<BYTE>(s), kLink);
        teq.B_BaudRateIndex = 6;
        G_StartupBaudCode[kLink][0] = 6;
        Make();
        ASSERT_NE(G_pTEQMeterWnd[kLink][0][0][0], nullptr);
        ASSERT_EQ(G_pTEQMeterWnd[kLink][0][1][0], nullptr);
        G_pControlWnd->m_ExitAfterRestore = c.afterRestore;
        answers.Push(IDNO);
        Close();
        EXPECT_EQ(G_pControlWnd, nullptr);
        if (c.date > 0x20080101) {
            EXPECT_FALSE(store->Written(0, 1, "Latest").has_value())
                << "the second sub-ID has no meter window";
        }
        if (c.sentAs == nullptr) {
            EXPECT_FALSE(store->Written(0, 0, "Latest").has_value());
            EXPECT_FALSE(store->Written(0, 0, "Latest.GP1").has_value());
            continue;
        }
        const auto written = store->Written(0, 0, c.sentAs);
        ASSERT_TRUE(written.has_value());
        ASSERT_GT(written->size(), 4u);
        const int payload = static_cast<int>(written->size()) - 2;
        EXPECT_EQ(((*written)[0] << 8) | (*written)[1], payload) << "payload length, high byte first";
        EXPECT_EQ(((*written)[2] << 8) | (*written)[3], payload) << "one whole preset file of sub-ID 0";
    }
}

// A new configuration: the notice, then System.agi to every member, on the module and in the mirror.
TEST_F(ExitSequence, NewConfigurationWritesSystemAgiEverywhere) {
    Member(0, 17);
    Member(1, 17);
    G_SystemAgiState = 1;
    std::filesystem::create_directories(G_DefaultBackupPath);
    Make();
    answers.Push(IDNO);
    Close();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "This is the new configuration. \nConfiguration file (System.agi) will be saved to all "
              "module's flash memory, and backup all information!!");
    EXPECT_EQ(G_AutoBKInfo, 1);
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        const auto agi = store->File(id, "System.agi");
        ASSERT_TRUE(agi.has_value());
        ASSERT_GE(agi->size(), 4u);
        EXPECT_EQ(((*agi)[0] << 8) | (*agi)[1], static_cast<int>(agi->size()));
        EXPECT_EQ(((*agi)[2] << 8) | (*agi)[3], Arc(*agi, 4, agi->size()));
        EXPECT_EQ((*agi)[4 + 2], 1); // one group
        EXPECT_EQ((*agi)[4 + 3], 2); // of two members
    }
    // The backup of the link, as the mirror holds its modules (without a mirror copy of Module.sys
    // there is none to rebuild).
    for (const char* folder : {"ZOLH1_1", "ZOLH1_2"})
        for (const char* name : {"System.agi", "Software.inf", "Latest"})
            EXPECT_TRUE(std::filesystem::exists(G_DefaultBackupPath + "IP127.0.0.1/" + folder + "/" + name))
                << folder << "/" << name;
}

// Yes: every member's "Latest" is saved, marked, uploaded with the Software.inf and burned; no
// System.agi without a new configuration.
TEST_F(ExitSequence, YesUploadsAndBurnsEveryMembersLatest) {
    Member(0, 17);
    Member(1, 18);
    std::filesystem::create_directories(G_DefaultBackupPath);
    Make();
    answers.Push(IDYES);
    Close();
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_FALSE(std::filesystem::exists(G_DefaultBackupPath + "IP127.0.0.1"))
        << "no backup with AutoBKInfo 0";
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(store->File(id, "Latest").has_value());
        EXPECT_FALSE(store->File(id, "System.agi").has_value());
        EXPECT_TRUE(store->File(id, "Software.inf").has_value());
    }
    EXPECT_GE(Burns(), 2);
    EXPECT_EQ(G_ZOLNet[kLink].IsOnline(), 0);
}

// No with a changed serial rate: the report; its Cancel keeps the window, and the next WM_CLOSE
// asks again from the top.
TEST_F(ExitSequence, BaudReportCancelKeepsTheWindow) {
    BaudChangedOnModule0();
    Make();
    answers.Push(IDNO);
    EXPECT_EQ(CloseThroughDialog(IDCANCEL), D_ConfigurationReport::IDD);
    ASSERT_NE(G_pControlWnd, nullptr);
    EXPECT_EQ(G_pControlWnd->m_Exiting, 0);
    EXPECT_FALSE(store->File(0, "Software.inf").has_value());
    const size_t before = Boxes().size();
    answers.Push(IDCANCEL);
    Close();
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), "Save changes to the flash memory of the module?");
    EXPECT_NE(G_pControlWnd, nullptr);
}

// Save in the report: only the module whose rate changed gets its new "Latest" uploaded.
TEST_F(ExitSequence, BaudReportSaveUploadsOnlyTheChangedModulesLatest) {
    BaudChangedOnModule0();
    Make();
    answers.Push(IDNO);
    EXPECT_EQ(CloseThroughDialog(IDOK), D_ConfigurationReport::IDD);
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_TRUE(store->File(0, "Latest").has_value());
    EXPECT_FALSE(store->File(1, "Latest").has_value());
}

// No in the report keeps the modules' flash as under No alone: Software.inf, no upload.
TEST_F(ExitSequence, BaudReportNoKeepsTheFlash) {
    BaudChangedOnModule0();
    Make();
    answers.Push(IDNO);
    EXPECT_EQ(CloseThroughDialog(7), D_ConfigurationReport::IDD);
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_TRUE(store->File(0, "Software.inf").has_value());
    EXPECT_EQ(Burns(), 0);
}

// Two links under No, the second link's module with the ID of the first link's master and its own
// address: no "Master IP address has been changed" at start-up; each link's members get their
// Software.inf on that link, and both links close.
TEST_F(ExitSequence, TwoLinksEachSaveTheirOwnMembersAndClose) {
    constexpr int kLink2 = 2;
    zolemu::Emulator emu2;
    zolemu::ModuleModel model2(emu2);
    zolemu::FlashStore store2(emu2, model2);
    ASSERT_TRUE(emu2.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink2], emu2, 3000));
    G_LinkAddressText[kLink2] = emu2.Address();
    G_LinkIP[kLink2] = 0x7F000002;
    G_LinkList[1] = kLink2;
    G_LinkCount = 2;
    Member(0, 17);
    tmodule& remote = G_Module[kLink2][0]; // the same ID on the second link
    remote = G_Module[kLink][0];
    G_FoundID[kLink2][G_FoundCount[kLink2]++] = 0;
    ++G_ModuleCount;
    G_ZOLNet[kLink2].m_Style[0] = 18;
    G_ZOLNet[kLink2].m_BoardClass[0] = 2;
    G_ZOLNet[kLink2].m_BIOSver[0] = 0x20120101;
    remote.I_Style = 18;
    remote.B_GroupIndex[0] = 1;
    store2.SetStyle(0, 18);
    SetGroupMember(1, 0, 0, kLink2);
    Make();
    EXPECT_TRUE(Boxes().empty());
    answers.Push(IDNO);
    Close();
    EXPECT_EQ(G_pControlWnd, nullptr);
    const auto local = store->File(0, "Software.inf");
    const auto other = store2.File(0, "Software.inf");
    ASSERT_TRUE(local.has_value());
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(((*local)[0] << 8) | (*local)[1], 338) << "type 17: big-endian";
    EXPECT_EQ((*other)[0] | ((*other)[1] << 8), 338) << "type 18: little-endian";
    size_t infFrames = 0;
    for (const auto& f : emu.Frames()) {
        const std::string data(f.data.begin(), f.data.end());
        if (data.find("Software.inf") != std::string::npos) ++infFrames;
    }
    EXPECT_EQ(infFrames, 1u) << "the second link's member is not written on the first";
    EXPECT_EQ(G_ZOLNet[kLink].IsOnline(), 0);
    EXPECT_EQ(G_ZOLNet[kLink2].IsOnline(), 0);
    DisconnectDataLink(G_ZOLNet[kLink2]);
    emu2.Stop();
    G_LinkAddressText[kLink2].clear();
    G_FoundCount[kLink2] = 0;
    G_Module[kLink2][0].I_Style = 255;
    G_LinkIP[kLink2] = 0;
}

// The first link's address changed, two links: only that link's members take the new address, and
// each member's System.agi goes to that member on its own link.
TEST_F(ExitSequence, NewConfigurationWritesEachMembersSystemAgiOnItsOwnLink) {
    constexpr int kLink2 = 2;
    zolemu::Emulator emu2;
    zolemu::ModuleModel model2(emu2);
    zolemu::FlashStore store2(emu2, model2);
    ASSERT_TRUE(emu2.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink2], emu2, 3000));
    G_LinkAddressText[kLink2] = emu2.Address();
    G_LinkList[1] = kLink2;
    G_LinkCount = 2;
    Member(0, 17);
    tmodule& remote = G_Module[kLink2][1];
    remote = G_Module[kLink][0];
    remote.B_GroupIndex[0] = 0;
    G_FoundID[kLink2][G_FoundCount[kLink2]++] = 1;
    ++G_ModuleCount;
    G_ZOLNet[kLink2].m_Style[1] = 17;
    G_ZOLNet[kLink2].m_BoardClass[1] = 2;
    G_ZOLNet[kLink2].m_BIOSver[1] = 0x20120101;
    store2.SetStyle(1, 17);
    G_LinkIP[kLink2] = 0x7F000002;
    SetGroupMember(0, 1, 0, kLink2);
    Make();
    G_IPChanged = 1;
    G_NewLinkIP = 0x0A000001;
    answers.Push(IDNO);
    Close();
    ASSERT_EQ(G_GroupHeader.memberCount[0], 2);
    for (int k = 0; k < 2; ++k) {
        const tgroupmember& e = G_GroupMember[0][k];
        const std::vector<int> ip{e.ip[0], e.ip[1], e.ip[2], e.ip[3]};
        SCOPED_TRACE(e.linkIndex);
        const std::vector<int> expected =
            e.linkIndex == 0 ? std::vector<int>{10, 0, 0, 1} : std::vector<int>{127, 0, 0, 2};
        EXPECT_EQ(ip, expected);
    }
    EXPECT_TRUE(store->File(0, "System.agi").has_value());
    EXPECT_TRUE(store2.File(1, "System.agi").has_value());
    EXPECT_FALSE(store->File(1, "System.agi").has_value()) << "no module 1 on the first link";
    EXPECT_FALSE(store2.File(0, "System.agi").has_value());
    DisconnectDataLink(G_ZOLNet[kLink2]);
    emu2.Stop();
    G_LinkAddressText[kLink2].clear();
    G_FoundCount[kLink2] = 0;
    G_Module[kLink2][1].I_Style = 255;
    G_LinkIP[kLink2] = 0;
}

// Modules that detect their display resolution read it back on the way out, before their files are
// saved: the ZOL-8000's mode comes from its "Latest" into the record and so into the "Latest" the exit
// stores (mode 4: the module refits its own presets, no relayout); the Ostrell's "Latest" is read
// (mode 2). A ZOL-8000 without the audio-board bit and an Ostrell without detection are not read.
TEST_F(ExitSequence, DetectingModulesReadTheirResolutionBackFirst) {
    auto latest = [](BYTE code, bool little) {
        std::vector<uint8_t> f(104, 0);
        f[little ? 4 : 5] = 100; // header length
        f[7] = code;
        const WORD crc = Arc(f, 4, f.size());
        f[little ? 0 : 1] = 104;
        f[little ? 2 : 3] = static_cast<uint8_t>(crc & 0xFF);
        f[little ? 3 : 2] = static_cast<uint8_t>(crc >> 8);
        return f;
    };
    // "op name" of the file frames to module id.
    auto ops = [&](int id) {
        std::vector<std::string> out;
        for (const auto& f : emu.Frames()) {
            if (!f.valid || f.rawData || f.id != id || f.group != 0x0F || f.data.size() < 5 ||
                f.data[0] != 0x10)
                continue;
            const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
            out.push_back(std::to_string(f.data[1]) + " " +
                          std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)));
        }
        return out;
    };
    tmodule& zol = Member(0, 17);
    zol.AudioStateBit7 = 1;
    Member(1, 18).B_OutputModeOption = 1;
    Member(3, 17).AudioStateBit7 = 0;
    Member(4, 18).B_OutputModeOption = 0;
    for (int id : {0, 3})
        store->SetFile(id, "Latest", latest(9, false));
    for (int id : {1, 4})
        store->SetFile(id, "Latest", latest(9, true));
    const int before = G_OutputModeCode[zol.B_OutputMode[0]];
    ASSERT_NE(before, 9);
    Make();
    zol.BrennicOptions() &= ~0x20; // detection on
    zol.B_CanvasRect[0] = RECT{0, 0, 0, 0};
    answers.Push(IDNO);
    Close();
    EXPECT_EQ(zol.B_CanvasRect[0].right, 0) << "mode 4: no relayout";
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_EQ(G_OutputModeCode[zol.B_OutputMode[0]], 9);
    auto reads = [&](int id) {
        const auto sent = ops(id);
        return std::count(sent.begin(), sent.end(), "1 Latest");
    };
    for (const auto& [id, code] : {std::pair{0, 9}, std::pair{3, before}}) {
        SCOPED_TRACE(id);
        const auto saved = store->File(id, "Latest");
        ASSERT_TRUE(saved.has_value());
        ASSERT_GT(saved->size(), 7u);
        EXPECT_EQ((*saved)[7], code) << "V_MODE of the \"Latest\" the exit stored";
    }
    // The ZOL-8000 refits its own presets: its "Latest" read, rewritten at the mode, then downloaded.
    const auto sent = ops(0);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"1 Latest", "0 Latest", "1 Latest"}));
    EXPECT_EQ(reads(3), 0) << testing::PrintToString(ops(3));
    // The Ostrell's save reads "Latest" too; the detecting one reads it once more, first.
    EXPECT_EQ(ops(1).front(), "1 Latest");
    EXPECT_EQ(reads(1), reads(4) + 1) << testing::PrintToString(ops(1)) << testing::PrintToString(ops(4));
    EXPECT_EQ(Boxes().size(), 1u) << testing::PrintToString(Boxes());
}

// After a restore the sequence asks nothing and writes no module file.
TEST_F(ExitSequence, AfterARestoreNothingIsAskedOrWritten) {
    Member(0, 17);
    Make();
    G_pControlWnd->m_ExitAfterRestore = 1;
    Close();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(store->File(0, "Software.inf").has_value());
    EXPECT_EQ(G_pControlWnd, nullptr);
}

} // namespace
} // namespace controlwnd_test::exit_sequence_tests
