// Start-up steps whose subsystems are not built yet. Each one does nothing of its task and reports
// so in the trace; the sequence then ends as it does when the step finds nothing or fails.
#include "startup/later_steps.h"

#include "startup/glimmerly_app.h"
#include "startup/startup_trace.h"

// Not built yet: no control window.
CWnd* CreateControlWindow() {
    StartupTrace("The control window is not built yet");
    return nullptr;
}
