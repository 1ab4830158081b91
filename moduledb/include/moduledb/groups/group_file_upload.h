// Bringing the group files on a link's master module in step with the PC's list.
#pragma once

// Deletes on the master module the group files of G_GroupFileNameList the PC list no longer holds,
// writes the rows of G_GroupFileNames in state 2 (at most 31 of count rows) from the master's mirror
// folder, and burns when it wrote anything. States and lists stay as they are. mode is always 1.
// Progress goes to G_pControlProgress. Returns 1.
int UploadGroupFiles(int link, int id, int count, int type, int mode);
