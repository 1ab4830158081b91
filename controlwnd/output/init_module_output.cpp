// Sending one output's whole stored state to its module after the output's mode changed: mode and
// video standard, colour key, fade time, audio monitor, the audio module's tables, then image by image
// label, border, source, picture, the clamped geometry and show or hide; last gamma and the clock.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/labels/label_text.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/teq_records.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/briefing_play.h"
#include "optionpanel/option_panel.h"

namespace {

// The digits are packed year first, so two values compare as plain integers. The tests use a
// strict greater-than, so a module dated exactly this value still takes the text label path.
constexpr DWORD kBitmapLabelDate = 0x20060101;
constexpr int kTEQEntries = 64;

// State shared by the helpers during one InitModuleOutput call. It holds references to the module
// and its link's net object, so nothing may keep it past that call. The panel may be null, and W
// and H are the stored pixel size of this output.
struct InitRun {
    int link, id, output;
    tmodule& m;
    CZOL_Net& net;
    D_Option* panel;
    int type, family;
    bool full; // kind 1 (or kind 2 outside the four-window families): every item is sent
    int W, H;

    // The family is the type's low seven bits, so one entry matches two types: 15 matches type 15
    // and also 143, because 143 & 0x7F is 15. Tests on type are narrower.
    bool Family(std::initializer_list<int> set) const {
        return std::find(set.begin(), set.end(), family) != set.end();
    }
    // An item goes out with a full initialisation or when the panel does not mark it unchanged.
    bool Sends(int unchanged) const { return full || unchanged == 0; }
    // Per image slot (output x 8 + image; the panel keeps 32, so output 3 has its own flags too).
    using SlotFlags = int (D_Option::*)[D_Option::kUnchangedSlots];
    // Output 1, image 2 reads flag 1 * 8 + 2 = 10. Without a panel nothing can be marked
    // unchanged, so the item is sent.
    bool Sends(SlotFlags flags, int image) const {
        return Sends(panel ? (panel->*flags)[output * kImagesPerOutput + image] : 0);
    }
    int Standard() const { return m.B_VideoStandard[output]; }
    // The stored mode is clamped to the table, so a bad index picks the first or last mode's code
    // instead of reading outside it.
    int ModeCode() const {
        return G_OutputModeCode[std::clamp(m.B_OutputMode[output], 0, kOutputModeCount - 1)];
    }
};

// Picture values P1 to P5 in record order.
int Picture(const timage& im, int n) {
    // P1 to P3 sit at 0 to 2 of I_Adjust, but P4 and P5 are at 6 and 7. n must be 1 to 5, as it
    // indexes this table unchecked.
    static constexpr int kIndex[5] = {0, 1, 2, 6, 7};
    return im.I_Adjust[kIndex[n - 1]];
}

int BorderPixels(const timage& im) {
    // Bit 7 turns the width off, otherwise the low six bits are the width: 0x45 gives 5 and 0x85
    // gives 0.
    return (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
}

int LabelFontHeightOf(const timage& im) {
    // Only the low four bits of the size choose the font height; the upper bits are masked off
    // before the lookup.
    return LabelHeight(G_LabelFontHeight, im.I_LabelSize & 0x0F);
}

// The image step for families 8, 9 and 11. Source and picture follow their unchanged flags, but
// position and crop go out on each run for an open image, unless the output is in full screen.
void SendOlderImage(InitRun& r, int i) {
    timage& im = r.m.B_Image[r.output][i];
    const bool even = i % 2 == 0;
    if (r.Sends(&D_Option::m_SourceUnchanged, i)) {
        // Family 11 picks the input of its even images by I_VgaInput, so I_Source is not used for
        // them.
        if (r.family == 11 && even)
            r.net.PLOX_Mcto_VGASelectSource(r.id, i, im.I_VgaInput);
        else
            r.net.PLOX_SelectSource(r.id, i, im.I_Source);
    }
    if (r.Sends(&D_Option::m_PictureUnchanged, i)) {
        // Registers 0 to 3 take P1, P3, P2, P4, so P2 and P3 change places. The newer modules'
        // commands use the same order.
        const int values[4] = {Picture(im, 1), Picture(im, 3), Picture(im, 2), Picture(im, 4)};
        for (int reg = 0; reg < 4; ++reg)
            r.net.PLOX_Adjustment(r.id, i, reg, values[reg]);
        // Odd images have P5 in register 4. Even images use registers 5 and 6 instead, filled from
        // the first two adjust bytes.
        if (!even) {
            r.net.PLOX_Adjustment(r.id, i, 4, Picture(im, 5));
        } else {
            r.net.PLOX_Adjustment(r.id, i, 5, im.I_AdjustBytes[0]);
            r.net.PLOX_Adjustment(r.id, i, 6, im.I_AdjustBytes[1]);
        }
    }
    if (im.I_IsOpen && !r.m.B_FullScreen[r.output]) {
        RECT crop{}, window{};
        // Crop and window use different conversions, so the two calls can't be merged into one
        // helper without changing the result.
        ModuleRateToRect1366(r.link, r.id, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, r.W, r.H, &crop);
        ModuleRateToRect(r.link, r.id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, r.W, r.H, &window);
        const int* pan = r.m.B_InputOffset[r.output];
        r.net.PLOX_Set_PosCrop(
            r.id, i, r.Standard(), POINT{r.W, r.H}, crop, window, RECT{pan[0], pan[1], pan[2], pan[3]},
            RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, 1);
    }
}

// Sends the label in one of two command forms, then the border under its own flag. The types
// marked own use the longer form and get their label only when kind is 1; the others follow the
// label's unchanged flag.
void SendLabelAndBorder(InitRun& r, int i, int kind) {
    timage& im = r.m.B_Image[r.output][i];
    const bool own = r.family == 15 || r.family == 16 || r.type == 17 || r.type == 18;
    const bool labelSends = r.Sends(&D_Option::m_LabelUnchanged, i);
    char fore[3], back[3];
    for (int k = 0; k < 3; ++k) {
        // Text colour is bytes 0 to 2 and background colour bytes 4 to 6; byte 3 belongs to
        // neither.
        fore[k] = static_cast<char>(im.I_LabelColor[k]);
        back[k] = static_cast<char>(im.I_LabelColor[4 + k]);
    }
    if (im.I_Flags != 0) {
        // Type 17 takes one character less. The 33-byte buffer below has room for the larger limit
        // of 32 and a closing zero, so raising the limit means enlarging that buffer too.
        const size_t limit = r.type == 17 || r.type == 20 ? 31 : 32;
        LabelSendText text = LabelTextToSend(r.m, im, limit);
        if (!own && labelSends) {
            char single[33] = {};
            const std::string label = LabelText8(im, limit);
            std::memcpy(single, label.data(), label.size());
            r.net.RUV_SetLabel(r.id, i, single, static_cast<char>(im.I_LabelOptions), fore, back,
                               static_cast<char>(im.I_LabelSize), static_cast<char>(im.I_LabelPos[0]), 0);
        } else if (own && kind == 1) {
            // On family 15 with newer firmware, any flag above bit 0 makes the label a bitmap,
            // which the panel sends. Without a panel that label is left out, and no text is sent
            // in its place.
            if (r.family == 15 && ModuleBIOSDate(r.link, r.id) > kBitmapLabelDate && (im.I_Flags & 0xFE)) {
                if (r.panel) r.panel->SendBmpLabel(r.link, r.id, r.output, i);
            } else {
                // The label position is moved by the border width: position 10 with border 0x05 is
                // sent as 15, while border 0x85 counts as no width and leaves 10.
                r.net.RUV_SetLabel_8000(
                    r.id, i, text.data(), static_cast<char>(r.m.B_LabelValues[r.output][0]), fore, back,
                    static_cast<char>(im.I_LabelSize), static_cast<char>(im.I_LabelPos[0] + BorderPixels(im)),
                    r.m.B_LabelValues[r.output][1], static_cast<unsigned char>(r.output),
                    static_cast<unsigned char>(im.I_Flags & 0xFF));
            }
        }
    } else if (!r.Family({15, 16, 17, 18}) && labelSends) {
        // With no flag set an empty text is sent, so that a label from an earlier state doesn't
        // stay on the module. Size and position still carry the stored values.
        char empty[33] = {}, none1[3] = {}, none2[3] = {};
        r.net.RUV_SetLabel(r.id, i, empty, 0, none1, none2, static_cast<char>(im.I_LabelSize),
                           static_cast<char>(im.I_LabelPos[0]), 0);
    }
    if (r.Sends(&D_Option::m_BorderUnchanged, i))
        r.net.RUV_SetBorder(r.id, i, static_cast<char>(im.I_Border), im.I_BorderColor[0],
                            r.m.B_BorderSwitch[r.output], static_cast<unsigned char>(r.output));
}

// Chooses the picture command by family, type and board variant. The order of the tests matters: a
// family 13 to 15 module with a nonzero BoardVariant falls through to the numbered register list
// at the end.
void SendPicture(InitRun& r, int i) {
    timage& im = r.m.B_Image[r.output][i];
    RECT window{};
    ModuleRateToRect(r.link, r.id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, r.W, r.H, &window);
    // Families 13 and 14 count the label inside the window, so its height is taken off the picture
    // height: a window 300 high with a 20 high label sends 280.
    const int label = r.Family({13, 14}) && (im.I_Flags & 1) ? LabelFontHeightOf(im) : 0;
    const int p1 = Picture(im, 1), p2 = Picture(im, 2), p3 = Picture(im, 3), p4 = Picture(im, 4);
    if (r.Family({13, 14, 15}) && r.m.BoardVariant == 0) {
        r.net.Tessel_Set_VideoAdj(r.id, i, im.I_Source, r.Standard(), p1, p3, p2, p4, 0,
                                  (window.bottom - window.top) - label, 0);
    } else if (r.type == 17 && (r.m.B_SubType == 'x' || r.m.B_SubType == 'y')) {
        // These two subtypes have a fifth register for P5; the next branch sends the other type 17
        // modules only four.
        unsigned char registers[5] = {0, 1, 2, 3, 4};
        int values[5] = {p1, p3, p2, p4, Picture(im, 5)};
        r.net.ZOL_Adjustment(r.id, i, 5, registers, values, 0);
    } else if (r.type == 17 || r.type == 18 || r.type == 20) {
        unsigned char registers[4] = {0, 1, 2, 3};
        int values[4] = {p1, p3, p2, p4};
        r.net.ZOL_Adjustment(r.id, i, 4, registers, values, 0);
    } else {
        // Skips the two bytes that SendOlderImage uses for registers 5 and 6. hd[8] is therefore
        // I_AdjustBytes[10].
        const BYTE* hd = im.I_AdjustBytes + 2;
        const int pairs[12][2] = {{771, p1},    {770, p3},    {772, p2},    {773, hd[0]},
                                  {774, hd[1]}, {775, hd[2]}, {776, hd[3]}, {777, hd[4]},
                                  {778, hd[5]}, {801, hd[6]}, {802, hd[7]}, {803, hd[8]}};
        // Each pair is a command of its own, so one image costs twelve sends here.
        for (const auto& p : pairs)
            r.net.RUV_HD_Adjustment(r.id, i, p[0], p[1], 0);
    }
}

// The window box on the canvas held to the image's size limits, stored as rates, and its hardware
// rectangle's x rates.
void StoreClampedGeometry(InitRun& r, int i) {
    timage& im = r.m.B_Image[r.output][i];
    const SIZE canvas = CanvasSizeOf(r.link, r.id, r.output);
    const int cw = canvas.cx, ch = canvas.cy;
    // The sizes serve as divisors below and in the rate conversions, so an output or canvas
    // without a size keeps its stored rates.
    if (cw <= 0 || ch <= 0 || r.W <= 0 || r.H <= 0) return;
    RECT box{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               cw, ch, &box);
    int rounded = 0, truncated = 0;
    if (r.Family({13, 14, 18}) && (im.I_Flags & 1) && r.m.BoardVariant == 0) {
        // Scales the label from output pixels to canvas pixels. A 25 high label on a 540 high
        // canvas for a 1080 high output is 12.5, which gives 13 for the upper limit and 12 for the
        // lower.
        const double scaled = static_cast<double>(LabelFontHeightOf(im)) * ch / r.H;
        rounded = static_cast<int>(scaled + 0.5);
        truncated = static_cast<int>(scaled);
    }
    const tinputsize& lim = im.I_InputSize;
    // The top left corner stays and only the far edges move. With I_HD2 400, a label allowance of
    // 13 and top 10, a box 500 high ends at 423. Height has both limits, width only an upper one.
    if (box.bottom - box.top >= lim.I_HD2 + rounded) box.bottom = box.top + lim.I_HD2 + rounded;
    if (box.bottom - box.top <= lim.I_MinHD + truncated) box.bottom = box.top + lim.I_MinHD + truncated;
    if (box.right - box.left >= lim.I_WD2) box.right = box.left + lim.I_WD2;
    // The clamped rates must be stored before the hardware rectangle is worked out, as RateToRect
    // below reads them back from the image.
    SetImageRates(r.link, r.id, i, box.left, box.top, box.right, box.bottom, cw, ch, r.output);
    RECT hw{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               r.W, r.H, &hw);
    int label = 0;
    const int slot = r.output * kImagesPerOutput + i;
    // label starts at 0, so the alignment still has a defined height if the call leaves it
    // untouched.
    GetLabelHeight(r.link, r.id, slot, &label);
    AlignRectToHardware(r.link, r.id, &hw, hw.right - hw.left, hw.bottom - hw.top - label,
                        r.type == 18 && r.m.B_SubType == 0xC0 ? 1 : 0, r.m.B_GeometryFlags[slot]);
    // Holds the right edge of odd images at the full 1680 pixels after the alignment, which may
    // have moved it.
    if (r.type == 18 && r.m.B_SubType == 64 && (i & 1) && r.W == 1680) hw.right = 1680;
    // Only the x rates are taken from the aligned rectangle; the y rates stay as the canvas clamp
    // stored them.
    SetImageRatesX(r.link, r.id, i, hw, r.W, r.output);
}

// The image step for the modules outside the four-window group. Geometry is stored before the show
// command, and closed images keep their stored rates. Show or hide ignores the unchanged flags, so
// it goes out on each run.
void SendNewerImage(InitRun& r, int i, int kind) {
    timage& im = r.m.B_Image[r.output][i];
    if (r.Sends(&D_Option::m_SourceUnchanged, i) && r.type != 17 && r.type != 19)
        r.net.Tessel_SelectVideoSource(r.id, i, im.I_Source, 0);
    if (r.Sends(&D_Option::m_PictureUnchanged, i) && r.type != 19) SendPicture(r, i);
    // Gamma is held per output but sent in the image pass, so an output whose image count is 0
    // sends none.
    if (r.family == 15 && kind == 1)
        r.net.RUV_Gamma(r.id, reinterpret_cast<char*>(r.m.B_Gamma[r.output]), static_cast<char>(r.output));
    if (r.type < 255 && r.type != 19 && !r.m.B_FullScreen[r.output] && im.I_IsOpen)
        StoreClampedGeometry(r, i);
    // Only the exact value 1 shows the image; another nonzero value is hidden, although it passes
    // the geometry test above.
    if (im.I_IsOpen == 1)
        r.net.RUV_Insidevari(r.id, i, 2, im.I_DisplayValue);
    else
        r.net.ZOL_HideVideo(r.id, i, r.Standard(), 0);
}

// The audio module's label and meter tables, then its meter windows rescaled from the previous mode.
void SendTEQTables(InitRun& r, int previousMode) {
    // Records lie end to end and start zeroed, with only output and entry number filled in. Entry
    // 2 of the labels begins at byte 102: the output goes there and the number 2 into byte 103. A
    // meter record leaves its first byte 0.
    std::array<BYTE, kTEQEntries * 51> labels{};
    std::array<BYTE, kTEQEntries * 17> meters{};
    for (int k = 0; k < kTEQEntries; ++k) {
        labels[k * 51] = static_cast<BYTE>(r.output);
        labels[k * 51 + 1] = static_cast<BYTE>(k);
        meters[k * 17 + 1] = static_cast<BYTE>(k);
    }
    const unsigned char out = static_cast<unsigned char>(r.output);
    r.net.TEQ_SetLabel_8000(r.id, 0, kTEQEntries, 51, labels.data(), out);
    r.net.TEQ_SetMeter_8000(r.id, 0, kTEQEntries, 17, meters.data(), out);
    const int teqSid = r.m.B_TEQInNSid[r.output];
    // A stored sub-ID at or above kOutputs would index past the window table, so the run's own
    // output is used instead.
    const int sid = teqSid < kOutputs ? teqSid : r.output;
    auto& windows = G_pTEQMeterWnd[r.link][r.id][sid];
    // A sub-ID without meter windows has none to rescale.
    const int count =
        windows[0] ? std::min<int>(TEQHeader(windows[0]->m_PresetHeader.data()).WindowCount, kTEQMaxWindows)
                   : 0;
    // The rescaling needs the size the windows were laid out for, so this is the previous mode's
    // size, not r.W and r.H.
    const tsize ref = G_OutputModeSize[std::clamp(previousMode, 0, kOutputModeCount - 1)];
    for (int w = 0; w < count; ++w)
        if (AnalogMeterWindow* wnd = windows[w].get()) wnd->RescaleMeterInfo(ref.width, ref.height, TRUE);
}

} // namespace

// Kind 1 sends everything, kind 0 only what the panel doesn't mark unchanged, and a nonzero
// skipMode leaves out stage 1. Returns 0 for an index out of range or a refused mode, otherwise 1.
// After a refused mode none of the later stages run.
int W_ControlWnd::InitModuleOutput(int link, int module, int skipMode, int kind, int output) {
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs)
        return 0;
    tmodule& m = G_Module[link][module];
    const int type = m.I_Style, family = type & 0x7F;
    // Types outside 0 to 254 count as four-window modules too, whatever their low seven bits say.
    const bool fourWindow = type < 0 || type > 254 || family == 8 || family == 9 || family == 11;
    InitRun r{link,
              module,
              output,
              m,
              G_ZOLNet[link],
              m_pOption,
              type,
              family,
              false,
              m.B_OutputSize[output].width,
              m.B_OutputSize[output].height};
    // Kind 2 is kind 0 on the four-window families and kind 1, without the mode, on the others.
    const bool setsMode = kind == 1;
    // setsMode must be taken before kind is rewritten. For type 15, kind 2 becomes 1 and so sends
    // every item, but setsMode stays false and the mode command is left out.
    if (kind == 2) kind = fourWindow ? 0 : 1;
    r.full = kind == 1;
    // Reports in the briefing when asked to and one exists, otherwise in a message box, which
    // waits for the user. It returns 0 so that the caller can pass the result straight on.
    const auto fail = [&](bool briefing) {
        if (BriefingPlay* b = briefing && m_pOption ? m_pOption->Briefing() : nullptr)
            b->ShowModuleInitError();
        else
            MessageBoxStr("Initialing Module Error", "Error", MB_ICONEXCLAMATION);
        return 0;
    };
    const D_Option* panel = m_pOption;

    // Stage 1.
    if (!skipMode) {
        if (fourWindow) {
            if (r.Sends(panel ? panel->m_OutputModeUnchanged : 0)) {
                if (!r.net.ZOL_Setmode(module, r.ModeCode(), 0)) return fail(true);
                // The colour key shares the mode's flag here, so it goes out only after a mode
                // that was accepted.
                r.net.ZOL_SetColorKEY(module, reinterpret_cast<const char*>(m.B_ColorKey[output]), 0);
            }
            if (r.Sends(panel ? panel->m_VideoStandardUnchanged : 0))
                r.net.ZOL_SetVideoStandard(module, r.Standard(), 0);
        } else {
            if (family != 15 && family != 18) r.net.ZOL_SetVideoStandard(module, r.Standard(), 0);
            if (setsMode) {
                // Type 17 has to be waited for before the mode command, so keep this directly
                // ahead of it.
                if (type == 17) Type17Wait(link, module);
                if (!r.net.ZOL_Setmode(module, r.ModeCode(), 0)) return fail(false);
            }
            // Family 12 needs an extra chip command for mode codes 2 and 9, with 0 and 1 as its
            // last value. It is sent even when the mode command itself was left out.
            if (family == 12 && r.ModeCode() == 2) r.net.Chip_Gm5020(module, 1, 0);
            if (family == 12 && r.ModeCode() == 9) r.net.Chip_Gm5020(module, 1, 1);
            r.net.ZOL_SetColorKEY(module, reinterpret_cast<const char*>(m.B_ColorKey[output]), 0);
        }
    }

    // Stage 2.
    if (r.Family({8, 9, 11}) && r.Sends(panel ? panel->m_FadeTimeUnchanged : 0))
        r.net.PLOX_Ali_FadeTime(module, m.B_FadeTime);
    if (r.Family({13, 14, 18}) && audiomon::MonitorUsable(m, output))
        audiomon::SendAudioMonitor(r.net, module, m);
    // Audio modules have no images or clock to send, so the run ends here. m_nOutputModeIndex must
    // still hold the old mode at this point, as the meter windows are rescaled from it.
    if (type == 19) {
        SendTEQTables(r, m_nOutputModeIndex);
        return 1;
    }

    // Stage 3.
    const int count = family == 14 ? std::min<int>(m.B_ImageCount[output], 1)
                                   : std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    // Family 14 gets at most one image, whatever its stored count; the others are held to
    // kImagesPerOutput.
    for (int i = 0; i < count; ++i) {
        if (r.Family({8, 9, 11})) {
            SendOlderImage(r, i);
            continue;
        }
        if (r.Family({13, 14, 15, 16, 18}) || type == 17) SendLabelAndBorder(r, i, kind);
        // Types outside 0 to 254 can match a family in the line above and get label and border,
        // but they stop there.
        if (!fourWindow) SendNewerImage(r, i, kind);
    }

    // Stage 4.
    if ((family == 15 || family == 16) && kind == 1) {
        if (family == 15 && ModuleBIOSDate(link, module) > kBitmapLabelDate &&
            (m.B_Clock[output].ClockLabelFlags & 0xFE)) {
            // When the clock's own label has a flag above bit 0, the panel sends the font and the
            // run ends, so the clock window below isn't moved.
            if (m_pOption) m_pOption->ApplyLabelFont(link, module, output);
            return 1;
        }
        if (W_ClockWnd* clock = G_pClockWnd[link][module][output]) {
            const SIZE canvas = CanvasSizeOf(link, module, output);
            const BYTE time[3] = {};
            // The odd width and height are taken off the canvas, so the clock is placed on the
            // remaining area.
            clock->Reposition(canvas.cx - m.B_CanvasOddWidth[output], canvas.cy - m.B_CanvasOddHeight[output],
                              1, 0, time);
        }
    }
    return 1;
}
