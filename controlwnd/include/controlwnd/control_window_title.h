// The control window's title: the program prefix, the current output's mode name and the link's
// baud part.
#pragma once

#include <string>

// For the current link, module and sub-ID (G_V).
std::string ControlWindowTitle();
