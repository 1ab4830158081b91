// Builders of the binary module preset files: the file image of one output of a module, envelope
// included (length, CRC-16/ARC of bytes 4 on, then the family's header and records). The buffer holds at
// least 10240 bytes and is zeroed by the caller; only the bytes of the image are written.
#pragma once

#include "ctrl_zol/win_types.h"

void UpdataSaveIDImageData_ZOL8000(int link, int id, int sid, BYTE* buffer); // Brennic in product mode 3
void UpdataSaveIDImageData_C21(int link, int id, int sid, BYTE* buffer);     // the family-15 layout
// Targets 3 and 4 start from the module's own "Latest", read from the module.
void UpdataSaveIDImageData_Ostrell(int link, int id, int sid, BYTE* buffer, int target);
void UpdataSaveIDImageData_RUV8001(int link, int id, int sid, BYTE* buffer);
void UpdataSaveIDImageData_TEQ8000(int link, int id, int sid, BYTE* buffer);
void UpdataSaveIDImageData_Brennic(int link, int id, int sid, BYTE* buffer);

// Length of a built image from its first two bytes, in the byte order of the module's type.
int PresetImageLength(int type, const BYTE* image);
