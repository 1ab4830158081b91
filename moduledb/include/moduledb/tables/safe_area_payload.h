// The 12 bytes RUV_SetSafeArea carries for an image: the flags byte, the three parameter bytes, then
// the left, right, top and bottom words big-endian.
#pragma once

#include "ctrl_zol/win_types.h"

struct tcropkey;

void SafeAreaPayload(BYTE flags, const BYTE* param, const short values[4], BYTE out[12]);
// From the image's record as it is stored (flags and parameter in Bytes[0..3], L, R, T, B in Values).
void SafeAreaPayload(const tcropkey& key, BYTE out[12]);
