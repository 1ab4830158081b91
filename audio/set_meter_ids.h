// Control ids, dates and names of the Set Meter dialog.
#pragma once

#include "ctrl_zol/win_types.h"

namespace set_meter {

constexpr int kUpdate = 1349, kMeterSW = 1711, kMeterOutside = 1751, kAll = 1550, kTestModeBox = 1549;
// The position in this table is the bar number and the switch bit, so the order must not change.
constexpr int kSwitchBoxes[12] = {1499, 1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510};
// Parallel to kSwitchBoxes. The ids jump after the sixth, so a label must be looked up by index
// and not by an offset from its box.
constexpr int kSwitchLabels[12] = {1542, 1543, 1544, 1545, 1546, 1547, 1551, 1552, 1553, 1554, 1555, 1556};
constexpr int kPreview = 1162, kLevelSlider = 1439, kLevelText = 1030, kScaleFirst = 2222, kScaleUnit = 2234;
constexpr int kHighSlider = 1440, kLowSlider = 1441, kHighText = 1630, kLowText = 1631;
constexpr int kPhaseHighSlider = 1442, kPhaseLowSlider = 1443, kPhaseHighText = 1634, kPhaseLowText = 1635;
constexpr int kGainSlider = 1444, kGainText = 1636, kGainCaption = 2260;
constexpr int kGroup12 = 1632, kGroup34 = 1633;
constexpr int kWidthBar = 1520, kWidthText = 1548, kTransparencyBar = 1517, kTransparencyText = 1518;
constexpr int kBallisticsCaption = 2041, kBallisticsCombo = 2042;

// Year, month and day are written as hex digits, so a plain numeric comparison puts them in time
// order.
constexpr DWORD kMasterDate = 0x20051220, kPhaseDate = 0x20060228, kOutsideDate = 0x20060420,
                kGainDate = 0x20060725, kBallisticsDate = 0x20071220, kReReadDate = 0x20140212;

// The index is the stored group number; OnGroup34 treats index 4 specially.
constexpr const char* kAudioGroupNames[5] = {"Group 1", "Group 2", "Group 3", "Group 4", "AES / AA"};

} // namespace set_meter
