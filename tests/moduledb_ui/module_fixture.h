// Sets the current module's type code (kept apart: the module database and the window layer each
// declare RECT).
#pragma once

void SetCurrentModuleType(int type);
