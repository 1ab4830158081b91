// The application object: start-up sequence and end of the process.
#include "startup/glimmerly_app.h"

#include <QApplication>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ctrl_zol/outside_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/os_version.h"
#include "platform/profile_ini.h"
#include "platform/registry_store.h"
#include "platform/user_dialogs.h"
#include "startup/command_log.h"
#include "startup/connection_mode.h"
#include "startup/detection.h"
#include "startup/detection_state.h"
#include "startup/discovery.h"
#include "startup/later_steps.h"
#include "startup/progress_window.h"
#include "startup/run_folder.h"
#include "startup/splash.h"
#include "startup/startup_state.h"

CGlimmerlyApp* G_pApp = nullptr;

monitorinfo G_monitorinfo{};
std::string G_WndClassName;
BYTE G_UseSoftwareDirectory = 0;
int G_OSVersion = 0;
BYTE G_WindowsStandardScheme = 0;
int G_UseBroadcastLoadFile = 1;
int G_SetMonitorpos = 0;
int G_AutoBKInfo = 1;
BYTE G_GUI_DisplayNx = 4;
BYTE G_BMPLabelChanged = 0;
BYTE G_BMPLabelWritten = 0;

namespace {

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// A key's text (at most 255 characters) as a decimal integer; absent or empty gives `def`.
int ReadIniInt(const std::string& file, const char* section, const char* key, int def,
               bool* present = nullptr) {
    const std::string text = GetProfileText(file, section, key).substr(0, 255);
    if (present) *present = !text.empty();
    // Text that is present but does not start with a number gives 0, not `def`, because atoi
    // returns 0 for it.
    return text.empty() ? def : std::atoi(text.c_str());
}

int OperatingSystemMajor() {
    return GetOSVersionInfo().major;
}

// A plain function is needed here because G_RunBroadcastSearch holds a function pointer, which
// cannot carry the application object.
void RunBroadcastSearchAgain() {
    if (G_pApp) G_pApp->SearchModulesByBroadcast();
}

} // namespace

// Closes each online link in the way its connection mode requires: modes 0 and 3 are serial, 1 and
// 2 are network. The wait comes first because closing a link under a running probe would pull the
// object away from that thread. `pauseAfterNet` adds 100 ms after each network link.
void CloseOnlineLinks(bool pauseAfterNet) {
    // A late probe of the parallel COM scan owns its link object until it ends.
    WaitForParallelProbes(G_ParallelScanTimeoutMs);
    for (int link = 1; link <= 10; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        if (G_CommMode == 0 || G_CommMode == 3) {
            G_ZOLNet[link].CloseCOM();
        } else if (G_CommMode == 1 || G_CommMode == 2) {
            G_ZOLNet[link].CloseNet();
            if (pauseAfterNet) Sleep(100);
        }
    }
}

// May be called repeatedly, also when the window was never created. Clearing the pointer matters,
// since the detection status functions look the window up through it.
void CGlimmerlyApp::DestroyStatusWindow() {
    if (!m_pStatusWnd) return;
    if (m_pStatusWnd->GetSafeHwnd()) m_pStatusWnd->DestroyWindow();
    delete m_pStatusWnd;
    m_pStatusWnd = nullptr;
}

// Runs the numbered steps in order and returns FALSE as soon as one of them rules out going on.
// Paths come before the INI files read through them, the connection mode before the dialogs that
// depend on it, and detection before presets and module initialisation. Simulation replaces steps
// 18 to 24 and joins again at the module count check.
BOOL CGlimmerlyApp::InitInstance() {
    // 1. The application object and the state that starts at zero.
    G_pApp = this;
    m_pMainWnd = nullptr;
    G_CurGroup.current = 0;
    std::memset(G_GroupFullScreenCount, 0, sizeof G_GroupFullScreenCount);
    G_BMPLabelChanged = 0;
    G_BMPLabelWritten = 0;
    G_SimulationMode = 0;

    // 2. The profile store of the program.
    SetRegistryKey(G_ProgramName + " Applications", G_ProgramName);
    SetMessageBoxProgramName(G_ProgramName);
    G_RunBroadcastSearch = &RunBroadcastSearchAgain;

    // 3. Monitors.
    getmonitor_info(&G_monitorinfo);
    Trace("G_monitorinfo Tol " + std::to_string(G_monitorinfo.count) + " W " +
          std::to_string(G_monitorinfo.rect[0].width) + " H " + std::to_string(G_monitorinfo.rect[0].height) +
          " W " + std::to_string(G_monitorinfo.rect[1].width) + " H " +
          std::to_string(G_monitorinfo.rect[1].height));
    int primaryWidth = 0, primaryHeight = 0;
    for (int i = 0; i < kMaxMonitors && i < G_monitorinfo.count; ++i)
        if (G_monitorinfo.primary[i] == 1) {
            primaryWidth = G_monitorinfo.rect[i].width;
            primaryHeight = G_monitorinfo.rect[i].height;
            break;
        }
    Trace("G_ControlMonitorResolution W " + std::to_string(primaryWidth) + " H " +
          std::to_string(primaryHeight));

    // 4. Display check: the primary monitor should be true colour.
    for (int i = 0; i < kMaxMonitors; ++i) {
        // Just the primary monitor is checked. OK carries on at the lower colour depth, Cancel
        // ends the start.
        if (G_monitorinfo.primary[i] != 1) continue;
        if (G_monitorinfo.bitsperpixel[i] != 32 &&
            MessageBox(
                nullptr,
                "Display device \"Bits per pixel\" not equal 32bit(True Color).\nUpdate Screen Logo will be "
                "failure!!",
                G_ProgramName, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return FALSE;
        break;
    }

    // 5. Timer resolution: the platform's timers are precise already.

    // 6. Splash.
    D_Splash* splash = nullptr;
    // The splash is optional: if its file cannot be opened, the pointer stays null and step 11 has
    // nothing to destroy.
    if (std::ifstream(G_SplashFile, std::ios::binary)) {
        splash = new D_Splash(nullptr);
        splash->Create();
    }
    Sleep(500);

    // 7. The window class of the main, image, clock and module-layout windows.
    G_WndClassName = "QuillonG.Wnd";

    // 8. Paths.
    G_DefaultBackupPath = DataPath("C:\\Korvane_ZOL\\Backup\\");
    G_Preset2ASCIIPath = DataPath("C:\\Korvane_ZOL\\Preset2ASCII\\");
    std::error_code ec;
    G_SoftwareDir = m_ProgramFolder;
    // This is the default root; the setting read below can replace it with the program folder. INI
    // and data folder paths are built after that decision.
    G_DataRoot = GetDataRoot();

    // 9. LocalSystemInfo.inf.
    const std::string localInfo = G_SoftwareDir + "/LocalSystemInfo.inf";
    const std::string useDir =
        GetProfileText(localInfo, "Options_System", "Use Software Directory").substr(0, 255);
    G_UseSoftwareDirectory = 0;
    // A missing setting counts as 0 and is written out, so the key is there to be edited at the
    // next start.
    if (!useDir.empty())
        G_UseSoftwareDirectory = static_cast<BYTE>(std::atoi(useDir.c_str()));
    else
        WritePrivateProfileString("Options_System", "Use Software Directory", "0", localInfo.c_str());
    if (G_UseSoftwareDirectory == 1) G_DataRoot = G_SoftwareDir;

    // 10. Operating system and appearance.
    G_OSVersion = OperatingSystemMajor();
    G_WindowsStandardScheme = 0;
    // The scheme name is looked up on major version 5 alone; on other versions the flag stays 0.
    if (G_OSVersion == 5 &&
        GetProfileString("Control Panel\\Appearance", "Current").substr(0, 100) == "Windows Standard")
        G_WindowsStandardScheme = 1;
    Trace("--------------------------------------------------------G_OSVersion " +
          std::to_string(G_OSVersion));

    // 11. The splash has been seen.
    if (splash) {
        splash->DestroyWindow();
        delete splash;
    }

    // 12. Simulation.
    if (ctrl_zol::OutsideWindowExists(kSimulatorTitle)) G_SimulationMode = 1;
    if (G_SimulationMode == 0 && std::filesystem::exists("simulatorcfg.csv", ec)) {
        const std::string csv = G_SoftwareDir + "/simulatorcfg.csv";
        if (std::FILE* f = std::fopen(csv.c_str(), "rb")) {
            std::fclose(f);
            if (MessageBox(nullptr, "Enters the simulation mode!!", G_ProgramName,
                           MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
                G_SimulationMode = 2;
        } else {
            MessageBox(nullptr, std::strerror(errno), G_ProgramName, MB_ICONEXCLAMATION);
        }
    }

    // 13. Data folders and the program INI.
    if (const std::string why = DataRootRefusal(G_DataRoot); !why.empty())
        return MessageBox(nullptr, why.c_str(), G_ProgramName, MB_OK | MB_ICONSTOP), FALSE;
    std::filesystem::create_directories(G_DataRoot + G_DataFolder, ec);
    std::filesystem::create_directories(G_DataRoot + G_TempFolder, ec);
    G_InitialDataIni = G_DataRoot + G_DataFolder + "/JRPInitialdata.ini";

    // 14. Program INI keys.
    G_UseBroadcastLoadFile = ReadIniInt(G_InitialDataIni, "RUV", "UseBroadcastLoadFile", 1);
    G_SetMonitorpos = ReadIniInt(G_InitialDataIni, "AllDVI", "S_SetMonitorpos", 0);
    G_NoSignalSizeReferto = ReadIniInt(G_InitialDataIni, "RUV", "NoSignalSize_Referto", 1);
    G_AutoBKInfo = ReadIniInt(G_InitialDataIni, "RUV", "AutoBKInfo", 1);
    bool nxPresent = false;
    // The value is stored in a BYTE, so a setting of 256 or more keeps its low eight bits: 260
    // becomes 4.
    G_GUI_DisplayNx =
        static_cast<BYTE>(ReadIniInt(G_InitialDataIni, "Halvard-4H", "GUI_DisplayNx", 4, &nxPresent));
    if (nxPresent) Trace("*******G_GUI_DisplayNx save " + std::to_string(G_GUI_DisplayNx));
    Trace("*******G_GUI_DisplayNx " + std::to_string(G_GUI_DisplayNx));

    // 15, 16. Empty tables.
    ResetGroupTable();
    G_SetSwapWndFromWnd = G_SetSwapWndToIDWnd = 9;
    std::fill(std::begin(G_SwapFromModule), std::end(G_SwapFromModule), 0);
    std::fill(std::begin(G_SwapToModule), std::end(G_SwapToModule), 0);
    MarkAllModulesEmpty();
    // Module.sys and the Ostrell record load their own shifts over these.
    for (auto& link : G_Module)
        for (tmodule& m : link)
            std::memset(m.B_DCLKShift, 19, 40);
    // Zero means "no address", and LinkLoop passes over such links. The clearing must come before
    // the address dialog and the broadcast search fill the table.
    for (DWORD& ip : G_LinkIP)
        ip = 0;

    // 17. Simulation replaces the connection choice and detection.
    if (G_SimulationMode != 0) {
        if (!RunSimulationStartup()) return FALSE;
    } else {
        // 18. Connection mode.
        D_SetCommMode2 modes(nullptr);
        if (modes.DoModal() != IDOK) return FALSE;

        // 19. Status window.
        m_pStatusWnd = new D_Progress(nullptr, G_CommMode == 1 ? 2 : 0);
        if (G_CommMode != 1) {
            m_pStatusWnd->Create(nullptr);
            m_pStatusWnd->BringWindowToTop();
        }

        // 20. Typed addresses.
        if (G_CommMode == 1) {
            D_SetIP setIP(nullptr);
            if (setIP.DoModal() != IDOK) {
                delete m_pStatusWnd;
                m_pStatusWnd = nullptr;
                return FALSE;
            }
            m_pStatusWnd->Create(nullptr);
            m_pStatusWnd->BringWindowToTop();
        }

        // 21. Broadcast search.
        if (G_CommMode == 2) {
            // SearchAtStartup has already removed the status window and shown its message when it
            // returns FALSE.
            if (!SearchAtStartup()) return FALSE;
            // Without an address for link 1 the selection dialog is skipped and detection runs on
            // the table as it stands.
            if (G_LinkIP[1] != 0) {
                D_SelectIP select(nullptr);
                if (select.DoModal() != IDOK) {
                    DestroyStatusWindow();
                    return FALSE;
                }
            }
        }

        // 22. Detection.
        for (D_CommandStates*& log : G_pCommandStates)
            log = nullptr;
        // Assumed successful beforehand; RunModuleDetection changes it to 0 when the report dialog
        // is cancelled.
        m_bModulesFound = 1;
        RunModuleDetection();

        // 23. The first group that has members becomes the current one.
        if (G_IsSystem_agi == 1) {
            // Both limits are needed: the count comes from the group table's header and may not
            // exceed the array. If no group has members, the current group stays 0 as set in step
            // 1.
            for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g)
                if (G_GroupHeader.memberCount[g] > 0) {
                    G_CurGroup.current = static_cast<BYTE>(g);
                    break;
                }
        }

        // 24. Detection cancelled.
        if (!m_bModulesFound) {
            for (int link = 1; link <= 10; ++link) {
                if (!G_ZOLNet[link].IsOnline()) continue;
                if (G_CommMode == 0 || G_CommMode == 3)
                    G_ZOLNet[link].CloseCOM();
                else
                    G_ZOLNet[link].CloseNet();
                DeleteFolderTree(G_DataRoot + G_TempFolder);
                Sleep(100);
            }
            return FALSE;
        }
    }

    // 25. Nothing found.
    if (G_ModuleCount == 0) {
        MessageBox(nullptr, "Didn't Find Any Module!!", "Error", MB_ICONSTOP);
        CloseOnlineLinks(true);
        return FALSE;
    }

    // 26, 27. Latest presets and module initialisation.
    if (!LoadLatestPresets()) return FALSE;
    if (!InitializeModules()) {
        CloseOnlineLinks(true);
        return FALSE;
    }

    // 28. The main control window.
    m_pMainWnd = CreateControlWindow();
    if (!m_pMainWnd) return FALSE;
    m_pMainWnd->BringWindowToTop();
    return TRUE;
}

// Turns the discovery result into go or stop. Without a socket it stops with no message of its
// own; a failed send falls out of the switch to the message box. The status window is removed
// before either stop.
BOOL CGlimmerlyApp::SearchAtStartup() {
    switch (DiscoverModules(G_LinkIP)) {
    case kDiscoveryDone:
        return TRUE;
    case kDiscoveryNoSocket:
        DestroyStatusWindow();
        return FALSE;
    case kDiscoverySendFailed:
        break;
    }
    DestroyStatusWindow();
    MessageBox(nullptr, "SendBroadcast Error!!", G_ProgramName, MB_OKCANCEL | MB_ICONEXCLAMATION);
    return FALSE;
}

// Repeats the search in broadcast mode and does nothing in the others. Old addresses are cleared
// first, so a link that gets no new one does not keep a stale one. A failed send ends the whole
// process through ExitInstance, so the caller does not get control back.
void CGlimmerlyApp::SearchModulesByBroadcast() {
    if (G_CommMode != 2) return;
    for (DWORD& ip : G_LinkIP)
        ip = 0;
    if (DiscoverModules(G_LinkIP) == kDiscoverySendFailed) {
        DestroyStatusWindow();
        MessageBox(nullptr, "SendBroadcast Error!!", G_ProgramName, MB_OKCANCEL | MB_ICONEXCLAMATION);
        ExitInstance();
    }
}

// Runs detection inside the modal report dialog. The status window is removed whatever the
// outcome, and later status calls then have no effect.
void CGlimmerlyApp::RunModuleDetection() {
    D_ConfigurationReport report(nullptr, 0);
    if (report.DoModal() == IDCANCEL) m_bModulesFound = 0;
    DestroyStatusWindow();
}

int CGlimmerlyApp::Run() {
    AfxSetMainWnd(m_pMainWnd); // destroying it ends the loop, then ExitInstance
    return QApplication::exec();
}

int CGlimmerlyApp::ExitInstance() {
    // Whatever ended the program, the run leaves no mirror behind.
    DeleteRunFolder();
    // _exit skips static destructors and atexit handlers, so open stdio streams must be flushed by
    // hand. C++ file streams are not covered by this call and must be closed earlier. Detached
    // probe threads still running end with the process.
    std::fflush(nullptr);
    ::_exit(kProgramExitCode);
}
