// The EPC1 clock font image of a module: uploaded directly or through the slave board by firmware date,
// then (slave path) the clock of output 0 is placed again and sent.
#pragma once

#include "ctrl_zol/win_types.h"

// 1 when the upload succeeded, else 0; transfer is the packet size handed to the slave upload.
int UploadEPC1FontToModule(int link, int id, const BYTE* image, unsigned long length, HWND progress,
                           int transfer);
