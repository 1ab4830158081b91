// The image menu (menu 143): its sub-popups, the command ids its rules address, and the choice of
// the sub-popup a right click opens.
#pragma once

#include "ctrl_zol/win_types.h"

// Sub-popups of menu 143 by position.
enum ImagePopup {
    kPopupAll = 0,
    kPopupCekmeter = 1,
    kPopupZOL8000 = 2,
    kPopupOstrell = 3,
    kPopupRUV8001 = 4,
    kPopupBrennicSHS = 5,
    kPopupBrennicHSS = 6,
    kPopupHalvard = 7,
};

constexpr UINT kImageMenu = 143;

// Items of the "Size" cascade.
constexpr UINT kCmdSize1 = 32833, kCmdSize4 = 32775, kCmdSize9 = 32776, kCmdSize16 = 32777,
               kCmdSize25 = 32830, kCmdSize36 = 32831, kCmdSize64 = 32832;
constexpr UINT kCmdSetAspect4x3 = 32803, kCmdSetAspect16x9 = 32804, kCmdInputAspect = 32800,
               kCmdLockAspect = 32918, kCmdView16x9 = 32788;
// The other items.
constexpr UINT kMenuFullScreen = 32779, kMenuOrderToBack = 32780, kMenuCheckSignal = 32802,
               kMenuQuickCrop = 32835, kMenuCropImage = 32887, kMenuRestore = 32888, kMenuPan = 32839,
               kMenuLabel = 32838, kMenuMeter = 32920, kMenuBorder = 32921, kMenuSafeArea = 32922,
               kMenuUnderscan = 33040, kMenuCrop1400 = 33045, kMenuSetAlarm = 33054,
               kMenuAspectDetect = 33101, kMenuCloseCaption = 33121, kMenuManualSourcePos = 33131,
               kMenuTSL = 33135, kMenuBringOverlays = 33146, kMenuFullScreenToBack = 33162,
               kMenuVgaAutoDetect = 33207, kMenuGainDetect = 33219, kMenuManualImage = 33228,
               kMenuBlackBar = 33369, kMenuKeying = 33371, kMenuBackground = 33372, kMenuExport = 33203,
               kMenuAutoImage = 32795, kMenuAutoGain = 32796, kMenuAnalogVga = 32793, kMenuDVI = 32794,
               kMenuCV = 32814, kMenuYC = 32815, kMenuYCbCr = 32816, kMenuSource1 = 32789, kMenuVga1 = 32849,
               kMenuAutoscan = 33351, kMenuBrennicSource0 = 33350, kMenuMeter12Master = 33079,
               kMenuMeter34Master = 33081;

// The sub-popup for a module of that type and sub-type in the product mode. A family-15 module with
// meters on opens "cekmeter" when the meter marker was hit and the click lies strictly between 1 and
// 15 pixels from the window's left and top edges.
int ImagePopupOf(int type, int subType, int productMode, bool metersOn, bool markerHit, int clientX,
                 int clientY);
