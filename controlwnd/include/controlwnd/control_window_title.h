// The control window's title: the program prefix, the current output's mode name and the link's
// baud part.
#pragma once

#include <string>

// For the current link, module and sub-ID (G_V); the link change and Set COM A put a blank after
// the prefix.
std::string ControlWindowTitle(bool blankAfterPrefix = false);
