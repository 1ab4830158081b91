// The Image Adjustment dialog: its controls, the working values and its opening.
#include "adjust/image_adjustment.h"

#include <algorithm>
#include <cstring>

#include "adjust/gamma_scale.h"
#include "controlwnd/control_wnd.h"
#include "layout/image_size_limits.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/tagwright.h"

namespace {

// Opens the Image Adjustment dialog for one output of the selected module. m_Value holds the
// working numbers: LoadValues fills it from an image record, ShowCode puts it on the sliders and
// StoreValues writes it back. The opening saves the present settings, picks an image, shows its
// values and then enables or disables controls in several passes by type, family, firmware and
// input. The passes overlap on the same controls, so their order decides the result, and a new
// rule must go after the ones it should override.
constexpr UINT kBusyCursor = 186;
constexpr int kHDCaptions = 9;
// The image record's slots: brightness, saturation, contrast, their HD-kind copies, hue, sharpness;
// the bytes Cb, Cr, then the nine HD values.
constexpr int kAdjustSlot[2][3] = {{0, 2, 1}, {3, 5, 4}}; // [HD kind][brightness, contrast, saturation]
constexpr int kHueSlot = 6, kSharpnessSlot = 7, kCbByte = 0, kCrByte = 1, kHDByte = 2;

const char* const kType17HDCaptions[kHDCaptions] = {"Red Gain",   "", "Red Black Level",
                                                    "Green Gain", "", "Green Black Level",
                                                    "Blue Gain",  "", "Blue Black Level"};

} // namespace

// The selection is copied here, so a later change of the globals does not redirect the dialog.
// Only the output index is clamped; the link and module are checked in OnInitDialog.
D_ImageAdjustment::D_ImageAdjustment(CWnd* parent)
    : CDialog(IDD, parent), m_Link(G_V.G_nCom), m_ID(G_V.G_nID),
      m_SID(std::clamp(G_V.G_nSID, 0, kOutputs - 1)) {}

// The map is static, so it is built on the first call and shared afterwards. The button range
// includes its last identifier, hence the minus one.
const MessageMap* D_ImageAdjustment::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_HSCROLL, &D_ImageAdjustment::OnHScroll>(),
            OnMessage<WM_PAINT, &D_ImageAdjustment::OnPaint>(),
            OnCommand<&D_ImageAdjustment::OnDefault>(IDC_DEFAULT),
            OnCommandRange<&D_ImageAdjustment::OnImageButton>(IDC_FIRST_IMAGE_BUTTON,
                                                              IDC_FIRST_IMAGE_BUTTON + kImagesPerOutput - 1),
        }};
    return &map;
}

void D_ImageAdjustment::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kImagesPerOutput; ++i)
        DDX_Control(pDX, IDC_FIRST_IMAGE_BUTTON + i, m_ImageButton[i]);
}

tmodule& D_ImageAdjustment::Module() const {
    return G_Module[m_Link][m_ID];
}
// An index outside the output's images is clamped, so -1 gives image 0 and the array is never
// overrun.
timage& D_ImageAdjustment::Image(int i) const {
    return Module().B_Image[m_SID][std::clamp(i, 0, kImagesPerOutput - 1)];
}
int D_ImageAdjustment::Family() const {
    return Module().I_Style & 0x7F;
}
int D_ImageAdjustment::Type() const {
    return Module().I_Style;
}
// The clamp keeps loops over the images inside the record's arrays even if the stored count is too
// large.
int D_ImageAdjustment::ImageCount() const {
    return std::clamp<int>(Module().B_ImageCount[m_SID], 0, kImagesPerOutput);
}
bool D_ImageAdjustment::HasOpenImage() const {
    return !m_NoImage && Image(m_SelImage).I_IsOpen == 1;
}
bool D_ImageAdjustment::PloxFamily() const {
    const int f = Family();
    return f == 8 || f == 9 || f == 11;
}
bool D_ImageAdjustment::HDBoard() const {
    return Module().B_HDBoard() == 1;
}

// Firmware dates hold one decimal digit per hex digit, so comparing them as plain numbers keeps
// calendar order.
bool D_ImageAdjustment::KindsRule() const {
    return Family() == 15 && HDBoard() && m_BIOS > 0x20061213;
}

// Clears the kinds first, so simulation reports success with every kind 0. False means the module
// could not be asked, and the kinds should then not be used.
bool D_ImageAdjustment::AskKinds(BYTE* kinds) const {
    std::memset(kinds, 0, kImagesPerOutput);
    if (G_SimulationMode) return true;
    return G_ZOLNet[m_Link].RUV_Check_SignalType(m_ID, kinds, 0) != 0;
}

// The picture values exist twice in the record, and the input kind picks the copy. With null kinds
// that choice cannot be made, so brightness, contrast and saturation keep their old working values
// while the rest are loaded.
void D_ImageAdjustment::LoadValues(int i, const BYTE* kinds, bool hd) {
    const timage& im = Image(i);
    if (kinds) {
        const int* slot = kAdjustSlot[i < kImagesPerOutput && HighDefinition(kinds[i]) ? 1 : 0];
        // The codes index the slot row directly, so kBrightness to kSaturation must be 0 to 2, in
        // the row's order. An HD image reads its contrast from slot 5, another from slot 2.
        for (int c = kBrightness; c <= kSaturation; ++c)
            m_Value[c] = im.I_Adjust[slot[c]];
    }
    m_Value[kHue] = im.I_Adjust[kHueSlot];
    m_Value[kSharpness] = im.I_Adjust[kSharpnessSlot];
    m_Value[kCb] = im.I_AdjustBytes[kCbByte];
    m_Value[kCr] = im.I_AdjustBytes[kCrByte];
    if (hd)
        for (int k = 0; k < 9; ++k)
            m_Value[kFirstHD + k] = im.I_AdjustBytes[kHDByte + k];
}

// The reverse of LoadValues, with the same choice of slots. It must get the kinds of the same
// image, or the values land in the other copy. Null kinds leave the three picture values in the
// record alone.
void D_ImageAdjustment::StoreValues(int i, const BYTE* kinds, bool hd) {
    timage& im = Image(i);
    if (kinds) {
        const int* slot = kAdjustSlot[HighDefinition(kinds[std::clamp(i, 0, kImagesPerOutput - 1)]) ? 1 : 0];
        for (int c = kBrightness; c <= kSaturation; ++c)
            im.I_Adjust[slot[c]] = m_Value[c];
    }
    im.I_Adjust[kHueSlot] = m_Value[kHue];
    im.I_Adjust[kSharpnessSlot] = m_Value[kSharpness];
    // The cast keeps the low eight bits. The slider range of 0 to 255 loses nothing by it.
    im.I_AdjustBytes[kCbByte] = BYTE(m_Value[kCb]);
    im.I_AdjustBytes[kCrByte] = BYTE(m_Value[kCr]);
    if (hd)
        for (int k = 0; k < 9; ++k)
            im.I_AdjustBytes[kHDByte + k] = BYTE(m_Value[kFirstHD + k]);
}

void D_ImageAdjustment::EnableCode(int code, bool enable) {
    EnableDlgItem(kSlider[code], enable);
    EnableDlgItem(kBox[code], enable);
}

// The box takes its number back from the scroll bar, which holds positions inside its range, so
// the two always agree. Call SetRanges first, or a value is cut to the old range. m_Value itself
// is not corrected.
void D_ImageAdjustment::ShowCode(int code) {
    auto* bar = Control<CScrollBar>(kSlider[code]);
    bar->SetScrollPos(m_Value[code]);
    SetDlgItemInt(kBox[code], bar->GetScrollPos());
}

// The ranges depend on the module and on the selected image, so they belong to one selection and
// not to the whole dialog.
void D_ImageAdjustment::SetRanges() {
    const tmodule& m = Module();
    const int type = Type(), family = Family();
    const bool colour17 = type == 17 && (m.B_SubType == 64 || m.B_SubType == 65);
    const bool wide = type == 17 || ((family == 13 || family == 15 || family == 16) && HDBoard()) ||
                      (type == 18 && m_SelImage >= 4);
    const auto range = [this](int code, int lo, int hi) {
        Control<CScrollBar>(kSlider[code])->SetScrollRange(lo, hi);
    };
    // On type 17 with sub-type 64 or 65 the brightness is signed, -128 to 127. Otherwise it starts
    // at 0 and ends at 128 or 255.
    range(kBrightness, colour17 ? -128 : 0, colour17 ? 127 : PloxFamily() ? 128 : 255);
    range(kSaturation, 0, colour17 ? 2047 : wide ? 255 : 127);
    range(kContrast, 0, colour17 ? 1023 : wide ? 255 : 127);
    if (colour17)
        range(kHue, -1024, 1023);
    else if (type == 17 || (type == 18 && m_SelImage == 4))
        range(kHue, 0, 255);
    else
        range(kHue, -128, 127);
    range(kSharpness, 0, type == 17 ? 255 : 16);
    range(kCb, 0, 255);
    range(kCr, 0, 255);
    // Replaces the ranges set above for this one image, so it has to come after them. It relies on
    // the codes from brightness to hue being consecutive.
    if (type == 18 && m_SelImage == 4)
        for (int c = kBrightness; c <= kHue; ++c)
            range(c, 0, 255);
    // The first six values take a full byte, the seventh stops at 31 and the last two at 15.
    for (int k = 0; k < 9; ++k)
        range(kFirstHD + k, 0, k < 6 ? 255 : k == 6 ? 31 : 15);
}

void D_ImageAdjustment::EnableImage(int i, bool enable) {
    EnableDlgItem(IDC_FIRST_IMAGE_RADIO + i, enable);
    EnableDlgItem(IDC_FIRST_IMAGE_BUTTON + i, enable);
}

void D_ImageAdjustment::DisableKeyHigh() {
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(IDC_KEY_HIGH_RADIO + k, FALSE);
    EnableDlgItem(IDC_KEY_HIGH, FALSE);
    EnableDlgItem(IDC_KEY_HIGH_BOX, FALSE);
}

void D_ImageAdjustment::DisableKeyLow() {
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(IDC_KEY_LOW_RADIO + k, FALSE);
    EnableDlgItem(IDC_KEY_LOW, FALSE);
    EnableDlgItem(IDC_KEY_LOW_BOX, FALSE);
}

// A channel group shows All when its three bytes are equal, else Red.
static int ChannelOf(const BYTE* three) {
    // The result is also the offset of the radio button to check: 10, 10, 10 gives 0 and 10, 10,
    // 12 gives 1.
    return three[0] == three[1] && three[1] == three[2] ? 0 : 1;
}

// The record keeps six bytes per output: three for the high key, then three for the low key. The
// low key controls were disabled at the start of the opening and are enabled here only for family
// 15 when both firmware dates are late enough.
void D_ImageAdjustment::InitColorKeys() {
    const tmodule& m = Module();
    const BYTE* key = m.B_ColorKey[m_SID];
    m_KeyHighChannel = ChannelOf(key);
    const bool colour17 = Type() == 17 && (m.B_SubType == 64 || m.B_SubType == 65);
    if (!colour17 && G_ProductMode != 3) {
        auto* bar = Control<CScrollBar>(IDC_KEY_HIGH);
        bar->SetScrollRange(0, 255);
        // The first byte suits both cases, as it is the common value under All and the red one
        // under Red.
        bar->SetScrollPos(key[0]);
        SetDlgItemInt(IDC_KEY_HIGH_BOX, key[0]);
        CheckRadioButton(IDC_KEY_HIGH_RADIO, IDC_KEY_HIGH_RADIO + 3, IDC_KEY_HIGH_RADIO + m_KeyHighChannel);
    }
    // Starts at 0, so if the call stores nothing the date test fails and the low key stays
    // disabled.
    unsigned long mba = 0;
    G_ZOLNet[m_Link].GetMBABIOSver(m_ID, &mba);
    if (m_BIOS > 0x20061004 && mba > 0x20061004 && Family() == 15) {
        EnableDlgItem(IDC_KEY_LOW, TRUE);
        EnableDlgItem(IDC_KEY_LOW_BOX, TRUE);
        for (int k = 0; k < 4; ++k)
            EnableDlgItem(IDC_KEY_LOW_RADIO + k, TRUE);
        m_KeyLowChannel = ChannelOf(key + 3);
        auto* bar = Control<CScrollBar>(IDC_KEY_LOW);
        bar->SetScrollRange(0, 255);
        bar->SetScrollPos(key[3]);
        SetDlgItemInt(IDC_KEY_LOW_BOX, key[3]);
        CheckRadioButton(IDC_KEY_LOW_RADIO, IDC_KEY_LOW_RADIO + 3, IDC_KEY_LOW_RADIO + m_KeyLowChannel);
    }
}

// Families other than 15 and 16 have the controls disabled and return early, so for them neither
// the saved gamma nor the channel is set here.
void D_ImageAdjustment::InitGamma() {
    const BYTE* gamma = Module().B_Gamma[m_SID];
    if (Family() != 15 && Family() != 16) {
        EnableDlgItem(IDC_GAMMA_BOX, FALSE);
        EnableDlgItem(IDC_GAMMA, FALSE);
        for (int k = 0; k < 4; ++k)
            EnableDlgItem(IDC_GAMMA_RADIO + k, FALSE);
        return;
    }
    std::memcpy(m_SavedGamma, gamma, 3);
    m_GammaChannel = ChannelOf(gamma);
    CheckRadioButton(IDC_GAMMA_RADIO, IDC_GAMMA_RADIO + 3, IDC_GAMMA_RADIO + m_GammaChannel);
    auto* bar = Control<CScrollBar>(IDC_GAMMA);
    bar->SetScrollRange(1, 90);
    bar->SetScrollPos(gamma[0]);
    SetDlgItemText(IDC_GAMMA_BOX, GammaText(gamma[0]));
    // Comes after the channel and slider are set up from the record.
    RebuildGammaTables();
}

// m_VGAGainSaved tells whether the three saved bytes came from the module or are just the zeros
// written here.
void D_ImageAdjustment::InitVGAGain() {
    std::memset(m_SavedVGAGain, 0, 3);
    m_VGAGainSaved = false;
    m_VGAGainFlag = 0;
    const BYTE* gain = Module().B_VGAGain[m_SID];
    if ((Family() == 15 && m_BIOS > 0x20060101) || Type() == 19) {
        std::memcpy(m_SavedVGAGain, gain, 3);
        m_VGAGainSaved = true;
        auto* bar = Control<CScrollBar>(IDC_VGA_GAIN);
        bar->SetScrollRange(0, 255);
        bar->SetScrollPos(gain[0]);
        SetDlgItemInt(IDC_VGA_GAIN_BOX, gain[0]);
        m_VGAChannel = ChannelOf(gain);
        CheckRadioButton(IDC_VGA_GAIN_RADIO, IDC_VGA_GAIN_RADIO + 3, IDC_VGA_GAIN_RADIO + m_VGAChannel);
        return;
    }
    EnableDlgItem(IDC_VGA_GAIN, FALSE);
    EnableDlgItem(IDC_VGA_GAIN_BOX, FALSE);
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(IDC_VGA_GAIN_RADIO + k, FALSE);
    // Type 17 cannot meet the condition above, so it always gets here. As this runs late in the
    // opening, its rules override the ranges and enabling done before.
    if (Type() == 17) ApplyType17Rules();
}

// Bit 0x400 of the image's chip-7 colour register (low byte first); a failed read reads clear.
bool D_ImageAdjustment::ReadColourFlag(int image) const {
    // Two images share one chip index and differ by register: image 3 asks for index 1 with the
    // odd address.
    char bytes[2] = {};
    const unsigned address = image % 2 ? 0xCEE2 : 0xCC82;
    if (G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, image / 2, 1, 7, address, 2, bytes, 0) != 1) return false;
    // Bit 10 of the word is bit 2 of the second byte, hence the mask 0x04.
    return (BYTE(bytes[1]) & 0x04) != 0;
}

// Product mode 3: the Brennic input probe may take Saturation and Hue away; a read that fails
// leaves them as they are. Without an open image they stay disabled.
void D_ImageAdjustment::ApplyBrennicColour() {
    const tmodule& m = Module();
    if (G_ProductMode != 3 || m.B_SubType < 120 || m.B_SubType > 122) return;
    char probe[3] = {};
    if (G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, 0, 1, char(248), 0, 3, probe, 0) != 1) return;
    // Sub-type 120 reports in the third byte, 121 and 122 in the second.
    const bool mono = (m.B_SubType == 120 ? probe[2] : probe[1]) == 1;
    // Other types can only lose the two sliders here. Type 17 can also get them back, which
    // matters after the colour flag rule has disabled them.
    if (mono || Type() == 17) {
        EnableCode(kSaturation, !mono && !m_NoImage);
        EnableCode(kHue, !mono && !m_NoImage);
    }
}

void D_ImageAdjustment::ApplyType17Rules() {
    const tmodule& m = Module();
    if (m.B_SubType == 64 || m.B_SubType == 65) {
        DisableKeyHigh();
        m_ColourFlag = ReadColourFlag(m_SelImage);
        if (!m_ColourFlag) {
            EnableCode(kSaturation, false);
            EnableCode(kHue, false);
        }
    }
    if (G_ProductMode == 3) {
        DisableKeyHigh();
        // Replaces the 0 to 255 that SetRanges gives type 17.
        Control<CScrollBar>(kSlider[kSharpness])->SetScrollRange(0, 24);
        EnableCode(kSharpness, !m_NoImage);
        ApplyBrennicColour();
    }
    for (int k = 0; k < kHDCaptions; ++k) {
        SetDlgItemText(IDC_FIRST_HD_CAPTION + k, kType17HDCaptions[k]);
        EnableDlgItem(IDC_FIRST_HD_CAPTION + k, FALSE);
        EnableCode(kFirstHD + k, false);
    }
    SetDlgItemText(IDC_HD_GROUP, "ZOL-8000");
    EnableDlgItem(IDC_HD_GROUP, FALSE);
}

// Type 18 with bit 6 of the sub-type: the image's input kind takes the picture sliders away.
void D_ImageAdjustment::ApplyInputKind(int image) {
    // This is the byte that ComputeSizeLimits updates from the signal type, found by the same
    // output and image index.
    const BYTE kind = Module().B_GeometryFlags[m_SID * kImagesPerOutput + image];
    if ((kind & 0x80) && m_BIOS < 0x20090622)
        for (int c = kBrightness; c <= kHue; ++c)
            EnableCode(c, false);
    // True when bit 6 or bit 7 is set: a kind of 0x40 takes away the hue alone.
    if (kind > 63) EnableCode(kHue, false);
}

// Opens the dialog in a fixed order: the bounds check, the saved copies, the choice of image, the
// values, then the rules that take controls away. Saving must come first, as the later steps
// change the record. Type 19 branches off early because only its VGA gain can be adjusted.
BOOL D_ImageAdjustment::OnInitDialog() {
    CDialog::OnInitDialog();
    SetCursor(LoadAppCursor(kBusyCursor));
    m_NoImage = 1;
    m_ColorKeyFlag = 1;
    m_Changed = 0;
    // Module() indexes the global table unchecked, so the bounds are tested before its first use.
    // m_NoImage is already 1, and HasOpenImage therefore answers false after this return.
    if (m_Link < 1 || m_Link >= kLinkSlots || m_ID < 0 || m_ID >= kModuleIDs) return TRUE;
    tmodule& m = Module();
    const int type = Type(), family = Family(), n = ImageCount();
    DisableKeyLow();
    JRP_NewStatic(GetSafeHwnd(), 0, kLabelSlot);
    RECT box;
    GetDlgItem(IDC_LABEL)->GetWindowRect(&box);
    // GetWindowRect gives screen coordinates, while the label is placed inside the dialog.
    ScreenToClient(&box);
    JRP_MoveStatic(box.left, box.top, box.right - box.left, box.bottom - box.top, kLabelSlot);
    // Needed before the kinds, colour key, VGA gain and input kind rules, which all compare this
    // date.
    m_BIOS = ModuleBIOSDate(m_Link, m_ID);
    m_SavedFadeLevel = m.I_FadeLevel;

    if (type == 19) {
        InitVGAGain();
        for (UINT id : {1040u, 1043u, 1051u})
            SetDlgItemText(id, "");
        for (int c = 0; c < kCodes; ++c)
            EnableCode(c, false);
        DisableKeyHigh();
        DisableKeyLow();
        InitGamma(); // disables the gamma controls
        for (int i = 0; i < kImagesPerOutput; ++i)
            EnableImage(i, false);
        return TRUE;
    }

    std::memcpy(m_SavedColorKey, m.B_ColorKey[m_SID], 6);
    SetImageButtonColors(m_Link, m_ID);
    if (type == 18 && G_pControlWnd) G_pControlWnd->RefreshInputStatusForImageAdjust(m_ID);

    // Copies the settings of the images in use before the dialog can alter them, and notes each
    // picture's height without its label: a 480-line box with a 24-line label is kept as 456.
    for (int i = 0; i < n; ++i) {
        const timage& im = Image(i);
        std::memcpy(m_Saved[i].adjust, im.I_Adjust, sizeof im.I_Adjust);
        std::memcpy(m_Saved[i].bytes, im.I_AdjustBytes, sizeof im.I_AdjustBytes);
        RECT r{};
        ModuleRateToRect(m_Link, m_ID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[m_SID].width, m.B_OutputSize[m_SID].height,
                         &r);
        // A size index beyond the table counts as no label height.
        const int size = im.I_LabelSize & 7;
        const bool label = (im.I_Flags & 1) && (family == 13 || family == 14) && size < 5;
        m_WndHeight[i] = int(r.bottom - r.top) - (label ? G_LabelFontHeight[size] : 0);
    }

    if (type == 18) {
        // Zeroed, so image 4 stays enabled if the call stores nothing.
        char bytes[2] = {};
        G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, 4, 1, 7, 0x32C0, 2, bytes, 0);
        if ((bytes[0] & 0x02) && (m.B_FifthInputOption & 1)) EnableImage(4, false);
    }

    // The first image.
    const int group = m.B_GroupIndex[m_SID];
    // The group index is tested before it is used, since the output may have no valid group.
    const bool windowGroup = group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1;
    // True when the output shows its images as windows, so that any open one can be chosen.
    // Otherwise a single full-screen image is the only choice.
    const bool caseA = windowGroup || m.B_FullScreen[m_SID] != 1 || (!HDBoard() && type != 17 && type != 18);
    const auto inRange = [n](int i) { return i >= 0 && i < n; };
    if (caseA) {
        for (int i = 0; i < n; ++i)
            if (Image(i).I_IsOpen != 1) EnableImage(i, false);
        // Stops at the first open image, because clearing m_NoImage ends the loop.
        for (int i = 0; i < n && m_NoImage; ++i)
            if (Image(i).I_IsOpen == 1) m_SelImage = i, m_NoImage = 0;
        // A full-screen layout names its own image, which replaces the first open one.
        if (m.I_IsFullScreenLayout() == 1 && inRange(m.I_FullScreenLayoutImage)) {
            m_SelImage = m.I_FullScreenLayoutImage;
            m_NoImage = 0;
            CheckDlgButton(IDC_FIRST_IMAGE_RADIO + m_SelImage, BST_CHECKED);
        }
    } else {
        const int only = m.B_FullScreenImage[m_SID];
        for (int i = 0; i < kImagesPerOutput; ++i)
            if (i != only) EnableImage(i, false);
        // If the stored image is out of range, m_NoImage stays 1 and the dialog opens without a
        // selection.
        if (inRange(only)) m_SelImage = only, m_NoImage = 0;
    }
    // On type 17 an entry of the layer order overrides the choice made above, in either case.
    if (type == 17 && inRange(m.B_LayerOrder[4])) m_SelImage = m.B_LayerOrder[4], m_NoImage = 0;
    if (caseA && windowGroup && G_ProductMode == 1 && inRange(m.B_LayerOrder[6]))
        EnableImage(m.B_LayerOrder[6], false);

    m_ToBack = false;
    for (int i = 0; i < n; ++i)
        m_ToBack = m_ToBack || Image(i).I_ToBack == 1;

    // The image chosen above may still be closed, so its open state is tested again. If it is
    // closed, the picture sliders are disabled instead.
    if (HasOpenImage()) {
        CheckDlgButton(IDC_FIRST_IMAGE_RADIO + m_SelImage, BST_CHECKED);
        ShowLabel();
        BYTE kinds[kImagesPerOutput] = {};
        // Where the kinds do not matter they stay 0 and count as known. Only a failed request
        // passes null and leaves the picture values unloaded.
        const bool known = !KindsRule() || AskKinds(kinds);
        LoadValues(m_SelImage, known ? kinds : nullptr, true);
        SetRanges();
        for (int c = 0; c < kCodes; ++c)
            ShowCode(c);
        if (m.I_IsVgaRouterLayout() == 1) {
            RouterLabel();
            m_SavedFadeLevel = m.I_FadeLevel;
        }
        if (m.I_IsFullScreenLayout() == 1) {
            // The layout's image is saved before the next line replaces it with the selected one.
            m_SavedFullScreenWnd = m.I_FullScreenLayoutImage;
            m.I_FullScreenLayoutImage = m_SelImage;
        }
        if (m.I_IsVgaRouterLayout() == 1) SendLabelSettingsAll(m_SelImage);
        if (m.I_IsFullScreenLayout() != 1) {
            if (PloxFamily()) {
                if (!m_ToBack) RaisePair(m_SelImage);
            } else {
                RaiseSelected(type == 17 ? 2 : 1);
            }
        }
        // On the Plox families image 2 gets Cb and Cr and image 3 gets Sharpness. On other
        // families all three are disabled.
        const bool odd = m_SelImage % 2 == 1;
        EnableCode(kSharpness, PloxFamily() && odd);
        EnableCode(kCb, PloxFamily() && !odd);
        EnableCode(kCr, PloxFamily() && !odd);
    } else {
        for (int c = kBrightness; c <= kSharpness; ++c)
            EnableCode(c, false);
    }
    SelectModuleInLayout();
    // Must follow the block above, which may have enabled Sharpness.
    if ((family == 13 || family == 15 || family == 16 || family == 18) && HDBoard()) {
        EnableCode(kHue, false);
        EnableCode(kSharpness, false);
    } else if (!HDBoard() && type != 17) {
        for (int k = 0; k < 9; ++k)
            EnableCode(kFirstHD + k, false);
    }
    InitColorKeys();
    InitGamma();

    // The tests build on each other: with 4 images, 4 and 5 go at the third test and 6 and 7 at
    // the last.
    if (n < 2) EnableImage(1, false);
    if (n <= 2) EnableImage(2, false), EnableImage(3, false);
    if (n <= 4) EnableImage(4, false), EnableImage(5, false);
    if (n <= 6) EnableImage(6, false), EnableImage(7, false);
    if (type == 18) {
        EnableImage(5, false);
        if (m.B_ModelOption == 1) DisableKeyHigh();
        if (m.B_SubType & 0x40) ApplyInputKind(m_SelImage);
    }
    // Called even where there is no VGA gain, as it also starts the type 17 rules.
    InitVGAGain();

    const BYTE keyFlags = m.B_ColorKeyFlags[m_SID];
    // Comes after InitColorKeys, which may have enabled the low key. Types 17 and 20 lose the high
    // key here, type 20 always and type 17 when the low two flag bits equal 1. On other types bit
    // 7 takes both keys away.
    if (type == 17 || type == 20) {
        if (type == 20 || (keyFlags & 3) == 1) DisableKeyHigh();
    } else if (keyFlags & 0x80) {
        DisableKeyHigh();
        DisableKeyLow();
    }
    return TRUE;
}
