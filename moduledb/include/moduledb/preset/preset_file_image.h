// The raw image of an older-family preset file: built by the export, read by the loader and the decoder.
#pragma once

#include "ctrl_zol/win_types.h"

constexpr int kPresetFileImageSize = 2048;
extern BYTE G_PresetFileImage[kPresetFileImageSize];
