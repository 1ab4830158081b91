// What the Group Parameter commands share: the members of a group (group_walk.h), the image
// choice of the dialog commands and the group-mode guard.
#pragma once

#include "controlwnd/group_walk.h"

// The current group (G_CurGroup) and the group of the current output.
int CurrentGroup();
int OutputGroup();
// True when groups are in use (System.agi) and the current link is in use.
bool GroupModeGuard();
// The image the dialog commands open on: the current image of the output, or its first open image
// when that one is closed.
int ChosenImage();
