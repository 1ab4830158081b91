// Start-up steps that belong to subsystems not built yet. Each is declared here with its contract;
// the subsystem that owns it replaces the definition in later_steps.cpp.
#pragma once

#include "platform/dialog.h"

// The main control window " Control Window" with its satellite windows, created and shown; null
// when it could not be created.
CWnd* CreateControlWindow();
