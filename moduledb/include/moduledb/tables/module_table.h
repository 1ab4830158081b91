// The module table: one record per link and module ID, with the images of every output.
#pragma once

#include <cstdint>
#include <string>

#include "ctrl_zol/win_types.h"

class D_VGARouter;
class D_SpecialScreenLayout;

constexpr int kLinkSlots = 11; // link index 1..10; 0 is never used
constexpr int kModuleIDs = 15; // module ID 0..14 (15 is the broadcast address)
constexpr int kOutputs = 4;    // sub-IDs 0..3
constexpr int kImagesPerOutput = 8;
constexpr int kEmptyStyle = 255; // I_Style of an empty slot
constexpr int kNoFullScreenImage = 99;

// Record fields are packed bytes where a file or a command copies them as they lie.

// A 16-bit value held low byte first inside a byte block.
inline WORD GetWordLE(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline void SetWordLE(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}

// One clock / screen-logo window of an output (the 97 bytes of the clock entry, then a copy of the flags).
struct tclock {
    DWORD ClockFlags;       // bit 0 shown, bit 1 stays in group full screen, bits 2-4 time source, bit 6 logo
    double ClockRate[4];    // left, top, right, bottom as rates of the output
    BYTE ClockCount;        // count type
    BYTE ClockFontColor[3]; // digits R, G, B
    BYTE ClockBackColor[3]; // digits background R, G, B
    BYTE ClockLabelFore[3]; // label text R, G, B
    BYTE ClockLabelBack[3]; // label band R, G, B
    BYTE ClockLabelFlags;   // bit 0 label shown; 0x0A bitmap label
    BYTE ClockText[40];     // ANSI or UTF-16LE, zero-terminated
    BYTE ClockLabelSize;    // 0..4
    BYTE ClockBorder;       // bit 0 border; bits 1-7 analog clock size index
    BYTE ClockReserved[4];
    BYTE ClockExtend;     // extend parameter
    DWORD ClockFlagsCopy; // copy of the flag word (preset loader, All Clocks ON/OFF)
};

// Keypad preset time: 8 x {hour, minute, second}, 24 bytes as RUV_ANY type 8 and Module.sys carry them.
struct tpresettime {
    BYTE hour;
    BYTE minute;
    BYTE second;
};
static_assert(sizeof(tpresettime[8]) == 24);

// Pan region of interest and keying: the switch byte, then nine 16-bit values low byte first
// (19 bytes, the payload of RUV_ANY type 38).
struct troi {
    BYTE on;
    BYTE words[18];
    WORD Word(int i) const { return GetWordLE(words + 2 * i); }
    void SetWord(int i, WORD v) { SetWordLE(words + 2 * i, v); }
};
static_assert(sizeof(troi) == 19);

// Audio setting bytes A to I.
struct taudiosetting {
    BYTE A, B, C, D, E, F, G, H, I;
};

// NTP settings: server and gateway first octet first, update interval in minutes.
struct tntp {
    BYTE server[4];
    BYTE gateway[4];
    WORD interval;
};

struct tsize {
    int width;
    int height;
};

struct taspect {
    int x;
    int y;
};

// Meter settings of an image: channels and ballistics, then positions and sizes.
struct tmeter {
    BYTE Bytes[10];
    int Values[8];
};

// Safe-area settings: two line ratios, then the two line switches and the 4:3 marker switch.
struct tsafearea {
    BYTE I_SafeL1Ratio;
    BYTE I_SafeL2Ratio;
    int I_SafeL1On;
    int I_SafeL2On;
    int I_Show43;
};

// Input resolution values that clamp and fit the window, and a scale factor.
struct tinputsize {
    int I_WD2;
    int I_HD2;
    int I_MinWD;
    int I_MinHD;
    double I_CanvasScale;
};

// Crop, keying and safe-area values: safe flags, three safe parameters, the line-lock byte;
// then the safe-area left, right, top and bottom.
struct tcropkey {
    BYTE Bytes[5];
    short Values[4];
    BYTE& LineLock() { return Bytes[4]; }
};

// The signal block of a family-17 image as the module delivers it: H_Start, H_Total, V_Start, Width,
// Height, gains red, green, blue (16-bit little-endian), then the colour space byte (adjust/signal_block.h).
struct tsignaloffset {
    BYTE Bytes[17];
};

// One image (hardware video window) of an output; the rectangles are rates of the output size.
struct timage {
    int I_Adjust[8];        // brightness, saturation, contrast, three more, hue, a fifth value
    BYTE I_AdjustBytes[11]; // first: the sixth PLOX_Adjustment item
    int I_AspectX;
    int I_AspectY;
    int I_InputArea[4];
    int I_AspectDetect[2];
    BYTE I_LabelImport[2];
    BYTE I_LabelText[128]; // label name; ANSI (31 characters) or UTF-16LE; writers cut to their format
    BYTE I_LabelBytes[2];
    int I_IsOpen;
    int I_IsFullScreen;
    int I_Flags; // bit 0 label on, upper bits the label kind
    int I_IsCrop;
    int I_RouterArea[4];
    int I_LabelValues[2];
    int I_LabelSize; // low nibble: index into G_LabelFontHeight; 0x40, 0x80 flags
    int I_LabelPos[3];
    std::string OSDString[4];
    double I_CropSourceLeftRate;
    double I_CropSourceTopRate;
    double I_CropSourceRightRate;
    double I_CropSourceBottomRate;
    double I_CropGoalLeftRate;
    double I_CropGoalTopRate;
    double I_CropGoalRightRate;
    double I_CropGoalBottomRate;
    double I_SavedRate[4];
    // Layout snapshot that the full-screen, dual-monitor and half-screen split layouts take on entry and
    // restore on exit; its window rates are I_SavedRate.
    int I_SavedIsOpen;
    int I_SavedIsCrop;
    int I_SavedIsCropWnd;
    int I_SavedMoveImage;
    double I_SavedCropRate[4];
    // The source (I_Source) and the Marcato VGA source (I_VgaInput) kept by the restored full-screen
    // layout of the older families.
    int I_SavedInsidevariValue;
    int I_SavedVgaSource;
    int I_LayoutRect[10];
    BYTE I_LabelDirty;
    BYTE I_ClockOSDByte;
    int I_Trim[4]; // top, bottom, left, right
    int I_Source;
    int I_DisplayValue;
    int I_ToBack;
    int I_MeterWordA;
    int I_MeterWordB; // 0x80 meter on
    tmeter I_Meter;
    BYTE I_MeterBytes[12];
    // Bit 7 off, low bits the size. Also the label margin: family 15 the extra label height (low six
    // bits), family 17 with B_ModelOption 1 the label line term (low four bits times two).
    BYTE I_Border;
    tsafearea I_SafeArea;
    BYTE I_LabelOptions;
    BYTE I_LabelColor[7]; // font R, G, B; one label byte; background R, G, B
    BYTE I_BorderColor[6][3];
    int I_Underscan[5];
    BYTE I_AspectMode; // low four bits: 0 = 4:3, 1 = 16:9
    // The aspects the module assumes for SD-SDI or composite, HD-SDI and computer inputs, carried by
    // every window position (the computer one behind a pointer, x and y).
    POINT I_SDAspect, I_HDAspect, I_PCAspect;
    unsigned char* PCAspectPair() const {
        return reinterpret_cast<unsigned char*>(const_cast<POINT*>(&I_PCAspect));
    }
    BYTE I_MeterExtra[2];
    int I_ManualPos[4]; // top, height, left, width
    BYTE I_TSLAddress;
    BYTE I_TSLMode;
    tinputsize I_InputSize;
    BYTE I_AlarmBytes[3];
    BYTE B_VideoBlack[3]; // bit 7 of 0 detection on; threshold 0..255 (0..0.70 V); area 0..255 (0..100 %)
    tcropkey I_CropKey;
    troi I_ROI;
    tsignaloffset I_SignalOffset;
    BYTE I_BrennicByte;
    int I_VgaInput;    // VGA input of the image (family 11), 0..9
    BYTE I_Use7114;    // 1: the image's input runs through the SAA7114 decoder
    BYTE B_ImageState; // 0x20: the module keeps the window parameters (read back on Halvard 4H)
    // 1: "Crop ( 1400x1050(50Hz) )" checked.
    int I_IsCrop1400x1050;
    int I_7114Rect[4]; // SAA7114 scaler window for the full screen through the decoder

    int TrimTop() const { return I_Trim[0]; }
    int TrimBottom() const { return I_Trim[1]; }
    int TrimLeft() const { return I_Trim[2]; }
    int TrimRight() const { return I_Trim[3]; }
    void SetTrimTop(int v) { I_Trim[0] = v; }
    void SetTrimBottom(int v) { I_Trim[1] = v; }
    void SetTrimLeft(int v) { I_Trim[2] = v; }
    void SetTrimRight(int v) { I_Trim[3] = v; }
    int ManualTop() const { return I_ManualPos[0]; }
    int ManualHeight() const { return I_ManualPos[1]; }
    int ManualLeft() const { return I_ManualPos[2]; }
    int ManualWidth() const { return I_ManualPos[3]; }
    // The label's OSD palette indices (font, background), the two words after I_LabelSize; the
    // image window draws its box texts in the same two colours.
    int& I_LabelFontColor() { return I_LabelPos[0]; }
    int& I_LabelBackColor() { return I_LabelPos[1]; }
    int I_LabelFontColor() const { return I_LabelPos[0]; }
    int I_LabelBackColor() const { return I_LabelPos[1]; }
};

// One module: type, outputs and their images, overlays, layout state and the Module.sys settings.
struct tmodule {
    int I_Style; // type code; 255 empty; low 7 bits the family, 0x80 a board with sub-IDs
    tclock B_Clock[kOutputs];
    timage B_Image[kOutputs][kImagesPerOutput];
    BYTE B_ColorKey[kOutputs][6]; // upper R, G, B; lower R, G, B
    // Per output: bit 7 no colour keying; type 17: low two bits 1, no higher colour key.
    BYTE B_ColorKeyFlags[kOutputs];
    tsize B_OutputSize[kOutputs];
    taspect B_OutputAspect[kOutputs];
    int B_OutputMode[kOutputs]; // index into the output-mode tables
    int B_VideoStandard[kOutputs];
    RECT B_CanvasRect[kOutputs];
    int B_CanvasOddWidth[kOutputs];
    int B_CanvasOddHeight[kOutputs];
    int B_InputOffset[kOutputs][4];
    int B_FullScreen[kOutputs];
    BYTE B_FullScreenLayout;         // 1: preset of the full-screen kind (0x84)
    int B_FullScreenImage[kOutputs]; // 99 = none
    int B_WndTop_ZOL4x[kOutputs];    // top (current) image
    int B_SerialPortValues[2];
    int B_QuickCropMode;
    int B_LayoutNumber; // special layout in use; 8 = group layout
    // Layout values: 0-4 the special-layout flags below (1 while that layout holds the module's
    // images), 5 and 6 the split and router panels created, 7 and 8 the same panels re-activated.
    int B_LayoutValues[9];
    int& I_IsSplitScreenLayout() { return B_LayoutValues[0]; } // Layout 3, Split Screen
    int& I_IsFullScreenLayout() { return B_LayoutValues[1]; }  // Layout 4, Full Screen
    int& I_IsVgaRouterLayout() { return B_LayoutValues[2]; }   // Layout 5, Vga Router
    int& I_IsDualMonitor() { return B_LayoutValues[3]; }       // Layout 8, Dual Monitor
    int& I_IsBriefingLayout() { return B_LayoutValues[4]; }    // Layout 6, Briefing
    int I_IsSplitScreenLayout() const { return B_LayoutValues[0]; }
    int I_IsFullScreenLayout() const { return B_LayoutValues[1]; }
    int I_IsVgaRouterLayout() const { return B_LayoutValues[2]; }
    int I_IsDualMonitor() const { return B_LayoutValues[3]; }
    int I_IsBriefingLayout() const { return B_LayoutValues[4]; }
    RECT B_GroupCanvasRect;
    // 0-3: the split screen's images ((first choice << 4) | second choice), flags (bits 0-3 the
    // direction, 0 left/right; bits 4-5 and 6-7 the left/right and top/bottom arrangements) and the
    // slider positions 4-28 of its vertical and horizontal line.
    int B_LayoutValues2[10];
    int& B_SplitImages() { return B_LayoutValues2[0]; }
    int& B_SplitFlags() { return B_LayoutValues2[1]; }
    int& B_SplitVLinePos() { return B_LayoutValues2[2]; }
    int& B_SplitHLinePos() { return B_LayoutValues2[3]; }
    int B_BaudRateIndex; // low byte stored in Module.sys
    int B_LayoutValues3[7];
    // 5 and 6, from the older families' preset: the packed sources of their special layouts, high and
    // low nibble the sources of images 0 and 2 (family 11: their Marcato VGA sources), and of 1 and 3.
    int& B_LayoutSources() { return B_LayoutValues3[5]; }
    int& B_LayoutSources2() { return B_LayoutValues3[6]; }
    int B_WndSeries_Slave1[2];
    int B_WndSeries_Slave2[2];
    int B_SlaveSeries[2];
    int B_LayoutValue;
    std::string B_BIOSText;
    int B_SwapImages[2];
    // The VGA router's routing: (top image << 4) | bottom image, the bottom image 0-3 and the top and
    // bottom sources 0-9 (VGA 1-8, Video 1-2); the top image is I_VgaRouterLayoutImage.
    int B_RouterArea[4];
    int& B_RouterImages() { return B_RouterArea[0]; }
    int& B_RouterBottomWnd() { return B_RouterArea[1]; }
    int& B_RouterTopSource() { return B_RouterArea[2]; }
    int& B_RouterBottomSource() { return B_RouterArea[3]; }
    int RouterOSDx[10];
    int RouterOSDy[10];
    int RouterOSDSize[10];
    int RouterOSDFontColor[10];
    int RouterOSDFontBackGroundColor[10];
    int RouterOSDnChar[10];
    std::string RouterSourceOSD[10][4];
    int B_RouterOSDExtra[10];
    int B_PanelValues[2]; // option panel, fader
    BYTE B_AudioSource[13];
    BYTE B_AudioChannel[kOutputs][6]; // per output and process; the files carry [0][0..3]
    taudiosetting B_AudioSetting[kOutputs];
    BYTE B_DCLKShift[100]; // by output-mode code; Module.sys carries [0..39]
    BYTE B_FrameStore;
    BYTE B_CascadeAutoScan; // input autoscan (1 on), also the Brennic C-HSS "Autoscan"
    BYTE B_BoardOption[8];  // k0..k7
    BYTE B_AlarmGroupBytes[4];

    // Tally (several rows).
    int I_IsShow[kOutputs];           // tally switch
    BYTE B_TallyColor[kOutputs][3];   // LED colour indexes
    BYTE B_Tally_Table[kOutputs][20]; // tally event table, 20 bytes as the files carry it
    BYTE B_IsFlash[kOutputs];
    BYTE B_TallyExtra[kOutputs]; // last byte of the older tally command (family 15), passed through
    BYTE B_GPILableColor[kOutputs][3];
    BYTE B_GPIBorderColor[kOutputs][3];
    BYTE B_SerialLableColor[kOutputs][3];
    BYTE B_SerialBorderColor[kOutputs][3];
    int I_IsBorderTally[kOutputs]; // the files carry one per module ([0]) unless their layout is per sub-ID
    BYTE B_TallyAddress[12];       // tally-to-address table

    BYTE B_GroupIndex[kOutputs]; // 0-based group; 255 none
    BYTE B_DefaultGroupIndex[kOutputs];
    BYTE B_BoardClass; // 0 unset, 1, 2, 3
    BYTE B_FullScreenToBack[kOutputs];
    int B_Underscan[5];
    BYTE B_PresetOutputByte[kOutputs];
    BYTE B_BorderSwitch[kOutputs];
    BYTE B_LabelValues[kOutputs][2];

    // Alarm (several rows).
    BYTE B_Alarm_FontColor[3];
    BYTE B_Alarm_BackGroundColor[3];
    WORD B_Alarm_Switch[kOutputs]; // window mask
    BYTE B_Alarm_NVSwitch[kOutputs];
    BYTE B_Alarm_NASwitch[kOutputs];
    BYTE B_Alarm_CCSwitch[kOutputs];
    BYTE B_Alarm_ReactionTime[kOutputs][kImagesPerOutput][4]; // no video, no audio, V-chip, closed caption
    BYTE B_Alarm_BorderRed[kOutputs][4];
    BYTE B_Alarm_BorderFlash[kOutputs][4];
    BYTE B_Alarm_GPO[kOutputs][4];
    // The files name the alarm dialog's bytes by place: the alarm table is B_Alarm_Table, alarm mask 4
    // B_Alarm_SignalType, the level bytes 1 and 2 the background and font indexes of
    // B_Alarm_SignalTypeColor, alarm colours 1 and 2 the background and font colours, the option masks
    // 1, 2, 3 the video, audio and close caption locks, the window bytes B_Alarm_SignalInTime, byte A
    // the single-meter byte of output 0 and words B and C the eight bytes of B_Alarm_MotionBlackTime.
    BYTE B_Alarm_Table[14];          // the alarm locks, bit per image: 0-2 video, 3 close caption, 4-13 audio
    BYTE B_Alarm_VCSwitch[kOutputs]; // V-chip alarm switch, bit per image
    BYTE B_Alarm_SignalType[kOutputs];         // signal type display switch, bit per image
    BYTE B_Alarm_SignalTypeColor[kOutputs][2]; // font and background colour indexes
    BYTE B_Alarm_LockVideo[kOutputs];          // type 20: bit per image; type 17: 0/1
    BYTE B_Alarm_LockAudio[kOutputs];
    BYTE B_Alarm_LockCC[kOutputs];
    BYTE B_Alarm_SignalInTime[kOutputs][4]; // steps of 0.23 s, per image
    BYTE B_Alarm_NoAudioSingleMeter[kOutputs];
    BYTE B_Alarm_MotionBlackTime[4][2]; // per image: No Motion and Video Black response times
    BYTE B_OptionByte;
    // Family 15: the controller's register 0x49 (from firmware 2007-07-13); bit 2: Video Black detector.
    BYTE B_FeatureBits;
    // Close caption supported: its alarm, the group and image menus' Close Caption and the files'
    // fourth alarm entries (the "4-window flag").
    BYTE B_CCPresent;

    BYTE B_MeterSetting[kOutputs]; // the meter test mode, 1 on; a TEQ-8000 keeps [0] (Module.sys byte 120)
    short B_ImageCount[kOutputs];  // images in use, 0..8
    BYTE B_InputOffsetBytes[2];
    // Family 15 (RUV-8004): the active-video start, set by the Set offset dialog's offset mode.
    signed char B_ActiveStartX, B_ActiveStartY;
    BYTE B_YDelay[20];           // the files carry [0..2]
    BYTE B_Gamma[kOutputs][3];   // R, G, B; the files carry [0]
    BYTE B_ParamBlock[kOutputs]; // RUV_ANY type 0 payload
    BYTE B_SwitchBytes[5];       // colour bar, metadata, AFD detect, two pattern bytes
    BYTE B_SerialMode; // mode in bits 0-3 (values 0-4), bit 5 slave detection, bit 6 analog MB, bit 7 keypad
    BYTE B_OutputTiming[kOutputs];
    BYTE B_SyncBytes[3];
    BYTE B_SubIdCount; // 1, 2 or 4
    BYTE B_SubIdMask;  // 1, 3 or 0x0F
    BYTE B_ClockSetting;
    BYTE B_VGAGain[kOutputs][3]; // R, G, B; the files carry [0]
    BYTE B_ClockFont;
    BYTE B_ClockLayer[kOutputs]; // 1: clock and logo on top (RUV_ANY type 5; RUV-8004 preset byte 10 bit 2)
    BYTE B_CloseCaption[kOutputs];
    BYTE B_SubType;
    BYTE B_GPI[4];      // tally mask, preset mask, third mask, mode byte
    BYTE B_TEQGroupSel; // type 19: the group chosen in the GPI definitions
    tpresettime B_KeypadPresetTimes[8];
    BYTE B_LayerOrder[8];       // top first
    BYTE B_TEQInNSid[kOutputs]; // 0xFF not set
    BYTE GatewayAddress[4];     // the network board's gateway, dotted order
    BYTE B_TEQAlarm[5];         // four colour codes (the alarm word as it lies in memory), then the level
    BYTE B_TEQInputCount;       // type 19: number of audio inputs, 16 or 32 by the board state
    // Type 19: input-bank capability, the low four bits of main-board FPGA register 0xF2: 0, 15, or
    // bits 0-1 with 16 inputs.
    BYTE B_TEQBankMode;
    BYTE B_ModelBytes[3]; // model byte, model variant byte, model flag byte
    BYTE B_SizeLimit[2];
    // The label mode, byte 6 of the preset header (the first size limit byte): 1 = the module's OSD
    // mode, labels on their own line under the picture.
    BYTE& LabelMode() { return B_SizeLimit[0]; }
    BYTE LabelMode() const { return B_SizeLimit[0]; }
    BYTE B_DVISwitch; // bit 0 DVI in, bit 1 DVI out
    BYTE B_GPIExtra;
    tntp B_NTP;
    BYTE B_OutputModeOption;
    BYTE B_DVIFullScreen; // Ostrell cascade in: bit 0, image 4 of output 0 is the fixed DVI-I window
    BYTE B_SpeakerID[kOutputs];
    BYTE B_DetectLockBits;
    BYTE I_DetectSignal;     // Detect Signal switch: 1 on, 0 off
    BYTE B_ModelOption;      // family 18: 1 no higher colour key
    BYTE B_FifthInputOption; // family 18: bit 0, with bit 1 of chip-7 register 0x32C0, no image 5
    BYTE I_ModuleOSDOn;      // 1: the module draws its own label and border
    BYTE B_BackImage;        // product mode 1: the image a group showing one behind the others keeps
    BYTE B_ClockHide;        // family 15: the clock window stays hidden in a group full screen
    BYTE B_ImageFlags;
    BYTE B_WindowLayout[kOutputs];
    BYTE B_FullScreenFrameLock[kOutputs]; // RUV_ANY type 21 per sub-ID; Module.sys carries [0]
    WORD B_BoardCode;                     // 0x6730 for some models
    BYTE B_IPAddress[4];                  // first octet first
    BYTE B_SubnetMask[4];
    BYTE B_GroupPerOutput;
    BYTE B_ExtOutput[24]; // RUV_ANY type 24: 3 bytes, a word (low byte first), a flag byte, 18 bytes
    BYTE B_GeometryFlags[64];
    BYTE B_CustomOutputModes[240];
    // Product mode 3: 0 the video channel, 1-2 the map structure and the byte after it (preset bytes 30,
    // 31), 3-4 preset bytes 109 and 110, 5 the genlock (byte 130), 6-7 the delay line (byte 147, low
    // byte first here).
    BYTE B_BrennicBytes[8];
    BYTE& HB_130() { return B_BrennicBytes[5]; }
    BYTE HB_130() const { return B_BrennicBytes[5]; }
    WORD HB_147() const { return GetWordLE(B_BrennicBytes + 6); }
    void SetHB_147(WORD v) { SetWordLE(B_BrennicBytes + 6, v); }
    BYTE B_ForceDVI[2];
    BYTE B_AutoRemoveBlackBar;
    BYTE B_Flip;
    // The aspect detect mode per output (RUV_ANY type 0).
    BYTE B_AspectMode[kOutputs];

    // Preset-carried bytes. B_AudioSetting and B_Alarm_SignalType are kept per output (the module-wide
    // files carry [0]); B_SizeLimit[1] is 1 after a full-screen layout preset.
    BYTE B_PresetHeaderByte97;          // byte 97 of the ZOL-8000 preset header (255 on older firmware)
    BYTE B_MeterTransparency[kOutputs]; // the output's meter setting byte that the preset headers carry

    // Bytes only the RUV-8004 presets carry: the second group of audio setting bytes D to G per
    // output and the "HD FEP YCLAMP" byte.
    BYTE B_AudioSettingMore[kOutputs][4];
    BYTE B_YClamp;

    // Binary preset layout: family-17 header and window record lengths (0 reads as 100 and 112; the
    // module's own "Latest" sets them once loaded).
    WORD PresetHeaderLength;
    WORD PresetWindowLength;
    int SAA7115Flag; // 1 after a "Latest" loaded while groups are not in use

    // Geometry: board variant (0 standard, 1 second variant of families 13 and 15) and the
    // control-window size limits (window units, frames included).
    BYTE BoardVariant;
    // I_IsHDBoard: bit 7 of the upper-board data byte, the HD set of the board (picture values as HD
    // registers, the letter extensions of the family-13 presets).
    BYTE& B_HDBoard() { return BoardVariant; }
    BYTE B_HDBoard() const { return BoardVariant; }
    int CanvasMaxWidth;
    int CanvasMaxHeight;
    int CanvasMinWidth;
    int CanvasMinHeight;

    // What start-up identification found and whether the module's Module.sys passed its check.
    // The upper-board decode of entry 0 is B_BoardOption (k0 board, k1 outputs, k2 low bits, k3..k7
    // bits 3..7); B_BoardOptionSub keeps it per sub-unit.
    BYTE MBStyle; // main-board style letter ('z': the clock window); 255 for a ZOL-8000 whose state has bit 3
    BYTE UBMode;  // 0 none, 1 outputs with bit 3 and without bit 6, 2 bit 6
    BYTE B_BoardOptionSub[kOutputs][8];
    BYTE MBFpgaF1Bit4;
    BYTE UB1601Reg[kOutputs]; // first byte of 1601-chip register 0x3002 per output board
    BYTE AlarmGPOOption;      // enables the GPO-bit-8 alarm controls
    BYTE SystemInfoLoaded;    // 1 when Module.sys passed its check at start-up
    WORD ModuleSysLength;     // length word of the ZOL-8000 Module.sys
    BYTE B_ModuleOption154;   // high four bits of byte 154 of a restored ZOL-8000 Module.sys

    // Board option flags of a sub-ID (sub-ID 0: B_BoardOption), indexed by the kSlot* entries below.
    BYTE* BoardOptions(int sid) { return sid > 0 && sid < kOutputs ? B_BoardOptionSub[sid] : B_BoardOption; }
    const BYTE* BoardOptions(int sid) const {
        return sid > 0 && sid < kOutputs ? B_BoardOptionSub[sid] : B_BoardOption;
    }
    // Option bits of the model: 0x40 Q form of the family-15 name, 0x20 clock window hidden.
    BYTE& ModuleOptionBits() { return B_ModelBytes[2]; }
    BYTE ModuleOptionBits() const { return B_ModelBytes[2]; }
    // Byte 5 of the type-24 block; 0x20: the output-mode name comes from the record.
    BYTE& BrennicOptions() { return B_ExtOutput[5]; }
    BYTE BrennicOptions() const { return B_ExtOutput[5]; }
    // Start-up state: the simulation row the record was made from, the fade time (the value
    // PLOX_Ali_FadeTime sends, carried by the presets), the output states (the overlay byte: 0 video
    // only, 1 video front, 2 VGA front, 3 VGA only; carried by the presets) and the COM A setting of
    // this run and as loaded.
    BYTE B_SimRow[19];
    int B_FadeTime;
    BYTE B_ModuleMode; // 1: a preset load of families 8, 9 and 11 opens every image
    BYTE B_OutputState[kOutputs];
    int B_SerialAMode;
    int B_SerialAModeStored;
    // The audio monitor of the process view (families 15, 17, 18, 19) is B_AudioSetting[s]: H bit 0 on,
    // bits 1-2 the frame-rate choice (1 = the 1000/1001 rate), A the process, I the meter pair; the
    // channel is B_AudioChannel[s][process] (moduledb/tables/audio_monitor_fields.h).
    // Audio delay words: family 15 big-endian in bytes 0-3, family 17 steps 0..9 in host order.
    BYTE B_AudioDelay[16];
    BYTE B_AudioSwitch; // family 17: bit 0 "HDMI OUT", bit 1 + p the digital input of process p
    BYTE B_AudioVolume; // family 17: level in bits 0-3 (product mode 3: 0-6), bit 7 mute or sound on
    // Family 15 bits 2-3, type 18 the whole byte, product mode 3 the low nibble; type 19 the meter
    // header's ballistics byte (its Options).
    BYTE B_SoundMode;
    BYTE B_HDMIAudioEnable; // product mode 3
    BYTE B_HDMIAudioDelay;
    BYTE B_DelayCapable;       // family 15: bit 0 of upper-board FPGA register 0x0A, the audio delay
    BYTE B_AdjustMode[2];      // adjust-mode byte and the second adjust byte (families 13, 15, 18)
    BYTE B_OutputsInitialised; // the outputs were set up at start-up
    // ZOL-8000: bit 7 of the audio-board state byte, the HYD model (its property block in Module.sys
    // and RUV_ANY type 24, the Auto Parameter functions; the status line marks it).
    BYTE AudioStateBit7;
    BYTE B_AudioOnMBA; // 1: the audio board's firmware date is the MBA's, 0: the MBD's

    // Top images of the Full Screen and VGA router layouts, the router's fade level, and the gate
    // that keeps the OSD closed after a reset of an output in full screen.
    int I_FullScreenLayoutImage;
    int I_LayerOrderCode;   // Layout 4: 32 with image 0 or 1 in front, else 0
    int I_HalfSplitSide[2]; // half-screen split: image 1 left, image 3 left
    int I_VgaRouterLayoutImage;
    BYTE I_FadeLevel;
    D_VGARouter* m_pVGARouterDlg;                     // the module's VGA Router panel, not owned
    D_SpecialScreenLayout* m_pSpecialScreenLayoutDlg; // its Special Screen Layout panel, not owned
    BYTE I_FullScreenOSDGate;
    BYTE I_OSDClose; // 1: the module's OSD stays closed (type 17)
    // The 8000-line meter ballistics byte (high nibble 0xF: the product-mode-2 ballistics choice).
    BYTE B_MeterBallisticsBits;
    // From a reloaded "Latest": the pair series of the layouts and their top images.
    BYTE I_LayoutSeries;
    int I_PresetFullScreenImage;
    int I_PresetVgaRouterImage;
    // Module parameter switches: bit 0 set whenever the Ostrell cascade input is toggled (read by the
    // cascade-series dialog); composite black level (0 = 7.5 %, 1 = 0 %, RUV_ANY type 23); colour
    // correction (the first byte of RUV_ANY type 42, then B_AutoRemoveBlackBar).
    BYTE I_CascadeSeriesFlags;
    BYTE I_CompositeBlack;
    BYTE I_ColorCorrect;
    // Low 2 bits of the window select (B_AudioSetting[0].A) kept while an image is in full screen.
    BYTE I_SavedWindowSelect;

    WORD ExtOutputWord() const { return GetWordLE(B_ExtOutput + 3); }
    void SetExtOutputWord(WORD v) { SetWordLE(B_ExtOutput + 3, v); }
    // Bits of the setting block: byte 3 bit 3 HDCP Detection, bits 4-7 the audio fade-in; byte 4 bit 1
    // the background picture on, bit 7 follow full screen with audio output; byte 5 bit 6 the active
    // window border off, bit 7 the primary and secondary mouse buttons switched.
    bool HDCPDetection() const { return B_ExtOutput[3] & 0x08; }
    void SetHDCPDetection(bool on) { SetBlockBit(3, 0x08, on); }
    int AudioFadeIn() const { return B_ExtOutput[3] >> 4; }
    void SetAudioFadeIn(int v) {
        B_ExtOutput[3] = static_cast<BYTE>((B_ExtOutput[3] & 0x0F) | ((v & 0x0F) << 4));
    }
    bool BackgroundPictureOn() const { return B_ExtOutput[4] & 0x02; }
    void SetBackgroundPictureOn(bool on) { SetBlockBit(4, 0x02, on); }
    bool FollowFullScreen() const { return B_ExtOutput[4] & 0x80; }
    void SetFollowFullScreen(bool on) { SetBlockBit(4, 0x80, on); }
    bool BorderOff() const { return B_ExtOutput[5] & 0x40; }
    void SetBorderOff(bool off) { SetBlockBit(5, 0x40, off); }
    bool MouseSwitch() const { return B_ExtOutput[5] & 0x80; }
    void SetMouseSwitch(bool on) { SetBlockBit(5, 0x80, on); }
    void SetBlockBit(int byte, BYTE bit, bool on) {
        B_ExtOutput[byte] = static_cast<BYTE>(on ? B_ExtOutput[byte] | bit : B_ExtOutput[byte] & ~bit);
    }
    // Serial mode compare: bits 0-3 hold the mode.
    int SerialModeValue() const { return B_SerialMode & 0x0F; }
};

// Indexes into BoardOptions(sid): the upper board's presence, output count and option bits.
constexpr int kSlotBoard = 0;
constexpr int kSlotDigital = 1;
constexpr int kUBLowBits = 2;
constexpr int kUBFlag3 = 3;
constexpr int kSlotOptD = 4;
constexpr int kSlotOptA = 5;
constexpr int kSlotOptH = 6;
constexpr int kBoardVariant = 7;

// The audio upper board of a sub-ID (1 = present), as detection decoded it.
inline BYTE AudioBoardPresent(const tmodule& m, int sid) {
    return m.BoardOptions(sid)[kSlotBoard];
}
// The input board kind of a sub-ID: the low three bits of its upper-board data byte.
inline BYTE InputBoardKind(const tmodule& m, int sid) {
    return m.BoardOptions(sid)[kUBLowBits];
}

// The meter options over the upper-board decode: meters on with the audio board, option byte 1 its
// digital outputs, 2 the SDI flag (bit 3), 3 and 4 options D and A; the HD option is option H.
template <class M> auto& I_MetersEnabled(M& m, int sid = 0) {
    return m.BoardOptions(sid)[kSlotBoard];
}
template <class M> auto& I_MeterFlag1(M& m) {
    return m.B_BoardOption[kSlotDigital];
}
template <class M> auto& I_MeterFlag2(M& m) {
    return m.B_BoardOption[kUBFlag3];
}
template <class M> auto& I_MeterFlag3(M& m) {
    return m.B_BoardOption[kSlotOptD];
}
template <class M> auto& I_MeterFlag4(M& m) {
    return m.B_BoardOption[kSlotOptA];
}
template <class M> auto& B_HDOption(M& m, int sid) {
    return m.BoardOptions(sid)[kSlotOptH];
}

extern tmodule G_Module[kLinkSlots][kModuleIDs];

// Every record back to its constructed state: texts empty, every other field 0.
void ClearModuleTable();

// Start-up before detection: every slot empty (I_Style 255).
void MarkAllModulesEmpty();
