// The current module's type code (I_Style of G_Module at G_V), 255 when there is none. It lives
// in its own file: the module database and the window layer each declare RECT.
#pragma once

int CurrentModuleType();
