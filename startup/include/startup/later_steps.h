// Start-up steps that other subsystems define: each is declared here with its contract.
#pragma once

#include "platform/dialog.h"

// The main control window " Control Window" with its satellite windows, created and shown; null
// when it could not be created. Defined with the control window (controlwnd/).
CWnd* CreateControlWindow();
