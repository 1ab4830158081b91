// The application object: the start-up sequence, the module detection it runs, and the end of
// the process.
#pragma once

#include <string>

#include "platform/wnd.h"
#include "startup/program_folder.h"

class D_Progress;
class D_InitializingNotice;

class CGlimmerlyApp {
  public:
    CGlimmerlyApp() = default;
    virtual ~CGlimmerlyApp() = default;
    CGlimmerlyApp(const CGlimmerlyApp&) = delete;
    CGlimmerlyApp& operator=(const CGlimmerlyApp&) = delete;

    // The start-up sequence; TRUE leaves the program in its message loop with the control window
    // as main window, FALSE makes main() call ExitInstance at once.
    virtual BOOL InitInstance();
    // The message loop.
    virtual int Run();
    // Ends the process with exit code 139810; never returns.
    [[noreturn]] virtual int ExitInstance();

    // The detection and synchronisation dialog (mode 0); Cancel clears m_bModulesFound. The
    // status window is gone afterwards.
    void RunModuleDetection();
    // The broadcast search again (Select IP's "Refresh"): nothing unless the connection mode is 2.
    void SearchModulesByBroadcast();

    // Steps after detection, built by the subsystems that own them (see later_steps.h).
    BOOL LoadLatestPresets();
    void CheckOutputResolutions();
    BOOL InitializeModules();
    // The simulation paths that replace the connection choice and detection in simulation modes 1
    // and 2; FALSE ends start-up.
    BOOL RunSimulationStartup();

    // Becomes G_SoftwareDir at start-up: the program's own folder.
    std::string m_ProgramFolder = ProgramFolder();
    D_Progress* m_pStatusWnd = nullptr;
    BOOL m_bModulesFound = 0;
    CWnd* m_pMainWnd = nullptr;
    D_InitializingNotice* m_pInitNotice = nullptr; // while InitializeModules runs

    // Simulation: the configuration (the Simulation dialog's choice) into the simulation table;
    // FALSE when cancelled or not loaded.
    BOOL LoadSimulatorConfig();
    // Fills the record of a simulated group member on the current link from defaults (text
    // configuration) or from the files restored into its mirror folder (folder configuration).
    void LoadSimulatedModuleFiles(BYTE id, BYTE sid, int group, int member, int firstID);
    BOOL LoadSimulatedModuleSys(BYTE id, BYTE sid, int group, int member, int firstID);
    BOOL m_SimFromFolder = 0;     // 0 "simulatorcfg.csv", 1 a folder's "Simulator.ini"
    std::string m_SimFolder;      // that folder
    int m_SimOutputMode[15] = {}; // resolution code per module ID
    int m_SimGroupResolution = 0; // the group being filled: its resolution and index
    int m_SimGroupIndex = 0;

  private:
    BOOL RunSimulatorProgramStartup();
    BOOL RunSimulatorConfigStartup();
    BOOL SearchAtStartup();
    void DestroyStatusWindow();
};

extern CGlimmerlyApp* G_pApp;

// Closes every online link 1 to 10: serial links in connection modes 0 and 3, network links (each
// followed by a 100 ms pause when pauseAfterNet is set) in modes 1 and 2.
void CloseOnlineLinks(bool pauseAfterNet);
