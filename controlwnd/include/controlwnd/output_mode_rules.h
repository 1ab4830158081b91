// Rules shared by the output-mode, video-standard and reset commands.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

class CZOL_Net;

// An output-mode list index the commands can use: inside the tables and of a size above 0 x 0.
bool UsableOutputModeIndex(int index);
// The mode code of an output of a module (its index clamped to the tables).
int OutputModeCodeOf(const tmodule& m, int output);
// The pair order of the four-window families: ZOL_BringToTop of the front images of the pairs 0-1
// and 2-3 in the order the two pair-order flags give (both set: nothing), with backFirst the pair's
// other image just before its front one; a front image outside its pair sends nothing for that pair.
void SendPairOrder(CZOL_Net& net, int id, int modeCode, const tmodule& m, bool backFirst);
// " - Baud: <rate name>" of a link outside connection modes 1 and 2, else empty.
std::string BaudPartOfTitle(int link);
// The main window title for an output: prefix, mode display name and, unless the mode code is 16,
// one space and the baud part.
std::string OutputModeTitle(int link, int id, int output);
