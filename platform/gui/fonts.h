// Windows font descriptions onto Qt fonts.
#pragma once

#include <QFont>

#include "platform/win_gui_types.h"

QFont MakeQFont(const LOGFONT& lf);
// A template's font: face and size in points.
QFont DialogFont(const std::string& face, int points);
