// Start-up steps whose subsystems are not built yet. Each one does nothing of its task and reports
// so in the trace; the sequence then ends as it does when the step finds nothing or fails.
#include "startup/later_steps.h"

#include "startup/glimmerly_app.h"
#include "startup/module_state.h"

int G_ModuleCount = 0;
int G_ConnectToPcID[15] = {};
int G_LinkList[11] = {};
int G_LinkCount = 0;
int G_LinkScanCount = 0;
int G_FoundCount[11] = {};
int G_FoundID[11][15] = {};
int G_HasOldFamilyModule = 0;
int G_HasNewFamilyModule = 0;

D_ConfigurationReport::D_ConfigurationReport(CWnd* parent, int mode) : CDialog(IDD, parent), m_nMode(mode) {}

// Not built yet: no link is opened and no module is found.
INT_PTR D_ConfigurationReport::DoModal() {
    StartupTrace("Module detection is not built yet");
    return IDOK;
}

// Not built yet: nothing is loaded.
BOOL CGlimmerlyApp::LoadLatestPresets() {
    StartupTrace("Latest preset loading is not built yet");
    return FALSE;
}

// Not built yet: no output is checked.
void CGlimmerlyApp::CheckOutputResolutions() {}

// Not built yet: no module is initialised.
BOOL CGlimmerlyApp::InitializeModules() {
    StartupTrace("Module initialisation is not built yet");
    return FALSE;
}

// Not built yet: no control window.
CWnd* CreateControlWindow() {
    StartupTrace("The control window is not built yet");
    return nullptr;
}
