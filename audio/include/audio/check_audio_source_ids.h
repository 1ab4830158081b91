// Control ids that the two Check Audio Source templates (346 and 493) share.
#pragma once

#include "ctrl_zol/win_types.h"

struct CheckAudioSourceIds {
    enum : UINT {
        IDC_CHECK = 1414,
        IDC_PROCESS_LABEL = 1871,
        IDC_PROCESS = 1444,
        IDC_SOUND_LABEL = 1956,
        IDC_SOUND = 1374,
        IDC_DELAY_TEXT = 1969,
        IDC_DELAY_BAR = 1970,
        IDC_MUTE = 2205,
        IDC_VOLUME_TEXT = 1972,
        IDC_VOLUME_BAR = 1971,
        IDC_FADE_TEXT = 2206,
        IDC_FADE_BAR = 2207,
        IDC_UPDATE = 1423,
    };
};
