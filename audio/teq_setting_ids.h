// Control ids, dates and kinds of the TEQ Setting dialog.
#pragma once

#include "ctrl_zol/win_types.h"

namespace teq_setting {

// Firmware classes: new from kNewDate on; oldest before kOldestDate.
constexpr DWORD kNewDate = 0x20080102, kOldestDate = 0x20080101;

// Slot kinds of the slot map.
constexpr BYTE kSlotLevel = 0, kSlotSecond = 1, kSlotPhase = 3, kSlotEmpty = 255;
// Meter item kinds (control bits 0-2).
constexpr int kItemLevel = 0, kItemSecond = 2, kItemPhase = 3;

// MeterID is one byte in blocks of kBoardIDs: output 2 with index 5 gives 2 * 64 + 5 = 133. Four
// blocks fill the kIDs range. kWindowItems is the cap GiveBack puts on the free pool.
constexpr int kGroups = 64, kSlots = 512, kWindowItems = 256, kIDs = 256, kBoardIDs = 64;
// All 512 slots at kStripWidth take 8192 pixels, so they fit the canvas width.
constexpr int kCanvasWidth = 10000, kCanvasHeight = 210, kStripWidth = 16;

// The control ids from here down must match those in the dialog resource.
constexpr int kAddMeter = 1032, kRemoveMeter = 1033, kAddSecond = 1034, kAddPhase = 1035;
constexpr int kMeterCombo = 1814, kPhaseCombo = 1815, kMeterSet = 1438, kMeterOf = 1816, kPhaseOf = 1817;
constexpr int kClear = 1421, kAddGroup = 1860, kDeleteGroup = 1861;
constexpr int kLegend = 1364, kOldFrame = 1826, kNewFrame = 1828, kCanvas = 1827, kCanvasScroll = 1818;
constexpr int kMeterText = 1862;
constexpr int kGroupBox = 1530, kGroupCaption = 2015, kGroupCombo = 1819, kSourceCaption = 2016,
              kSourceCombo = 1820, kChannelCaption = 2025, kChannelCombo = 1831, kMeterUpdate = 1880;
constexpr int kZeroVUSlider = 1821, kHighSlider = 1822, kLowSlider = 1825, kHiddenSlider1 = 1823,
              kHiddenSlider2 = 1824, kPH = 1865, kPL = 1866, kHighText = 1630, kLowText = 1631,
              kPhaseCaption = 2121, kZeroVUText = 1030;
// The ends of a run of twelve ids. The next id, 2136, is kAllScale, so the run can't grow upwards.
constexpr int kDbFirst = 2124, kDbLast = 2135;
constexpr int kWidthBox = 1531, kWidthText = 1830, kWidthScroll = 1829;
constexpr int kReactionBox = 1533, kReactionText = 1833, kReactionScroll = 1832;
constexpr int kBallisticsBox = 1532, kBallisticsCaption = 2041, kBallisticsCombo = 2042;
constexpr int kModuleBox = 2023, kTestMode = 1549;
constexpr int kLayoutCombo = 1867, kLayoutSet = 1868;
constexpr int kAllBox = 2021, kAllScale = 2136, kAllWidth = 1870, kAllAlarm = 1871;
constexpr int kCurrentBox = 2022, kCurrentAlarm = 1872;
constexpr int kLeftScale = 2122, kRightScale = 2123, kHideMeters = 2167;
constexpr int kBackButton = 2115, kTextButton = 2116, kScaleButton = 2119, kBackSwatch = 2117,
              kTextSwatch = 2118, kScaleSwatch = 2120, kColourUpdate = 1881;
constexpr int kLayoutUpdate = 1886;

constexpr UINT kIconAdd = 368, kIconRemove = 367;
// The ids are not consecutive (464 is followed by 468), so take them through the array and not by
// adding to the first.
constexpr UINT kLegendBitmap = 462, kStripBitmaps[3] = {463, 464, 468}; // PPM, VU, EBU-D
// COLORREF keeps red in the low byte: 0x00F2FF is red 255, green 242 and blue 0, a yellow on near
// black.
constexpr COLORREF kStripBack = 0x040404, kStripText = 0x00F2FF;

} // namespace teq_setting
