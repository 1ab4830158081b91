// The program's identity texts and splash file, from the module database (program_identity.cpp is
// the one file here that includes it: the module database and the window layer each declare RECT).
#pragma once

#include <string>

std::string ProgramVersionText(); // G_ProgramVersion
std::string BuildDateText();      // G_BuildDate
std::string SplashFilePath();     // G_SoftwareDir + "\" + G_SplashFile, as a local path
