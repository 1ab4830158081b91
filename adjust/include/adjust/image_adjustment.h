// "Image Adjustment": the picture of the images of the current output (brightness, saturation,
// contrast, hue, sharpness, Cb and Cr offsets, nine HD values) and the output's colour keys, gamma and
// VGA gain, every change sent to the module at once; Cancel puts back and re-sends what it found.
#pragma once

#include "moduledb/tables/module_table.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "w_3dbutton.h"

class D_ImageAdjustment : public CDialog {
  public:
    static constexpr UINT IDD = 138;
    enum : UINT {
        IDC_DEFAULT = 1023,
        IDC_FIRST_IMAGE_RADIO = 1064,
        IDC_FIRST_IMAGE_BUTTON = 1147,
        IDC_LABEL = 2203,
        IDC_HD_GROUP = 1530,
        IDC_FIRST_HD_CAPTION = 1840,
        IDC_KEY_HIGH = 1466,
        IDC_KEY_HIGH_BOX = 1480,
        IDC_KEY_HIGH_RADIO = 1850, // All, Red, Green, Blue
        IDC_KEY_LOW = 1468,
        IDC_KEY_LOW_BOX = 1482,
        IDC_KEY_LOW_RADIO = 1854,
        IDC_VGA_GAIN = 1048,
        IDC_VGA_GAIN_BOX = 1055,
        IDC_VGA_GAIN_RADIO = 1836,
        IDC_GAMMA = 1467,
        IDC_GAMMA_BOX = 1481,
        IDC_GAMMA_RADIO = 1562,
        IDC_GAMMA_FRAME = 1577,
    };
    // Parameter codes: brightness, contrast, saturation, hue, sharpness, the nine HD values, Cb, Cr.
    enum Code { kBrightness, kContrast, kSaturation, kHue, kSharpness, kFirstHD, kCb = 14, kCr = 15, kCodes };
    static constexpr UINT kSlider[kCodes] = {1024, 1026, 1025, 1027, 1032, 1034, 1035, 1036,
                                             1037, 1038, 1044, 1045, 1046, 1047, 1056, 1057};
    static constexpr UINT kBox[kCodes] = {1028, 1030, 1029, 1031, 1033, 1039, 1040, 1041,
                                          1042, 1043, 1049, 1050, 1051, 1052, 1058, 1059};
    static constexpr int kLabelSlot = 8;

    explicit D_ImageAdjustment(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();
    void OnImageButton(UINT id);
    void OnPaint();
    void SelectImage(int id);
    void SetImageButtonColors(int link, int ID);

    int m_Link, m_ID, m_SID; // the selection when the dialog was made
    int m_SelImage = 0;
    int m_NoImage = 1;
    int m_Value[kCodes] = {}; // working values of the selected image, by parameter code
    int m_Changed = 0, m_ColorKeyFlag = 0, m_VGAGainFlag = 0;
    int m_KeyHighChannel = 0, m_KeyLowChannel = 0, m_VGAChannel = 0, m_GammaChannel = 0;
    struct SavedImage {
        int adjust[8];
        BYTE bytes[11];
    } m_Saved[kImagesPerOutput] = {};
    int m_WndHeight[kImagesPerOutput] = {};
    BYTE m_SavedGamma[3] = {}, m_SavedVGAGain[3] = {}, m_SavedColorKey[6] = {};
    bool m_VGAGainSaved = false;
    int m_SavedFadeLevel = 0, m_SavedFullScreenWnd = 0;
    BYTE m_GammaTable[3][256] = {};
    DWORD m_BIOS = 0;
    bool m_ToBack = false;     // an image of the output is to back
    bool m_ColourFlag = false; // type 17 sub-types 64, 65: the selected image's input has colour
    W_3DButton m_ImageButton[kImagesPerOutput];

  private:
    tmodule& Module() const;
    timage& Image(int i) const;
    int Family() const;
    int Type() const;
    int ImageCount() const;
    bool HasOpenImage() const;
    bool PloxFamily() const;
    bool HDBoard() const;
    // Brightness, contrast and saturation of HD signal kinds are kept apart on family-15 HD boards of
    // newer firmware; the kinds are asked then (never in simulation, where every kind is 0).
    bool KindsRule() const;
    bool AskKinds(BYTE* kinds) const;
    // Working values from and into an image record; `kinds` null skips the brightness fields.
    void LoadValues(int i, const BYTE* kinds, bool hd);
    void StoreValues(int i, const BYTE* kinds, bool hd);

    void EnableCode(int code, bool enable);
    void ShowCode(int code);
    void SetRanges();
    void ShowLabel();
    void EnableImage(int i, bool enable);
    void DisableKeyHigh();
    void DisableKeyLow();
    void InitColorKeys();
    void InitGamma();
    void InitVGAGain();
    void ApplyType17Rules();
    void ApplyBrennicColour();
    bool ReadColourFlag(int image) const;
    void ApplyInputKind(int image);

    // Sending (picture_commands.cpp).
    void SendParameter(int code, int value);
    void SendTessel(int image, int brightness, int contrast, int saturation, int hue);
    void SendHDValues(int image, const BYTE* hd);
    void ResendImage(int j);
    void SendColorKey();
    void SendGamma();
    void SendVGAGain();
    void RebuildGammaTables();
    BYTE* ChannelBytes(BYTE* three, int channel, int* count) const;
    void ScrollKey(CScrollBar* bar, int pos, bool higher);
    void ScrollGamma(CScrollBar* bar, int pos);
    void ScrollVGAGain(CScrollBar* bar, int pos);
    void OnChannel(UINT id);

    // Stacking (image_selection.cpp).
    void RaisePair(int image);
    void RaiseSelected(int flagOther);
    void FinalRaising();
    void RouterRestore();
    void WindowGroupVisibility();
    void RouterLabel();
    void SendLabelSettingsAll(int except);
    int ModeCode() const;
    void SelectModuleInLayout();

    void SendCommandLogLine();
};
