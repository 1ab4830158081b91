// Module initialisation at start-up: every module whose "Latest" was not loaded gets its whole state
// (output mode, video standard, windows, sources, adjustments, overlays, stacking); the others a few
// commands. The initialising notice names the module being sent.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "moduledb/helpers.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/picture_items.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/latest_presets.h"
#include "startup/progress_window.h"

namespace {

// True when no "Latest" was loaded for the module, in which case it gets its whole state sent.
bool Defaulted(int link, int id) {
    return G_LatestLoaded[link][id] == 0;
}

bool IsFamily(int family, std::initializer_list<int> set) {
    for (int f : set)
        if (f == family) return true;
    return false;
}

// An index outside the table falls back to the first mode code instead of reading past the array.
int ModeCode(const tmodule& m) {
    const int index = m.B_OutputMode[0];
    return index >= 0 && index < kOutputModeCount ? G_OutputModeCode[index] : G_OutputModeCode[0];
}

// Turns stored rates into pixels of the module's first output, so the size in B_OutputSize must be
// set before.
RECT PixelRect(int link, int id, double l, double t, double r, double b, const tmodule& m) {
    RECT out{};
    ModuleRateToRect(link, id, l, t, r, b, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &out);
    return out;
}

// Bytes[6] is the last argument, after the five values, so the call does not follow the order of
// the arrays.
void SendMeter(CZOL_Net& net, int id, int i, const timage& image) {
    const tmeter& v = image.I_Meter;
    net.RUV_SetMeter(id, i, v.Bytes[0], v.Bytes[1], v.Bytes[2], v.Bytes[3], v.Bytes[4], v.Bytes[5],
                     v.Values[0], v.Values[1], v.Values[2], v.Values[3], v.Values[4],
                     static_cast<char>(v.Bytes[6]));
}

// Border, label, safe area and tally of one image (families 13, 15 to 18).
void SendOverlays(CZOL_Net& net, int id, int i, tmodule& m) {
    // Dropping the top bit joins two style ranges into one family: style 141 counts as 13, 143 as
    // 15 and 144 as 16.
    const int family = m.I_Style & 0x7F;
    timage& image = m.B_Image[0][i];
    if (family != 17 && audiomon::MonitorUsable(m, 0)) audiomon::SendAudioMonitor(net, id, m);
    net.RUV_SetBorder(id, i, static_cast<char>(image.I_Border), image.I_BorderColor[0], m.B_BorderSwitch[0],
                      0);

    // A zeroed buffer of the label commands' size: the command reads 16-bit text up to 34 bytes.
    char text[36] = {};
    // At most 32 of the 36 bytes are filled, so the text ends in zeros even when read as 16-bit
    // characters. Without flags the label goes out empty.
    if (image.I_Flags != 0)
        std::memcpy(text, image.OSDString[0].data(), std::min<std::size_t>(image.OSDString[0].size(), 32));
    // The colour array is shared: entries 0 to 2 are the foreground and 4 to 6 the background,
    // while entry 3 goes only to RUV_SetLabel_8000 as its last argument.
    char fore[3] = {static_cast<char>(image.I_LabelColor[0]), static_cast<char>(image.I_LabelColor[1]),
                    static_cast<char>(image.I_LabelColor[2])};
    char back[3] = {static_cast<char>(image.I_LabelColor[4]), static_cast<char>(image.I_LabelColor[5]),
                    static_cast<char>(image.I_LabelColor[6])};
    if (family == 13 || family == 18)
        net.RUV_SetLabel(id, i, text, static_cast<char>(image.I_LabelValues[0]), fore, back,
                         static_cast<char>(image.I_LabelSize), static_cast<char>(image.I_LabelPos[0]), 0);
    else
        net.RUV_SetLabel_8000(id, i, text, static_cast<char>(image.I_LabelValues[0]), fore, back,
                              static_cast<char>(image.I_LabelSize), static_cast<char>(image.I_LabelPos[0]),
                              static_cast<unsigned char>(image.I_LabelValues[1]), 0, image.I_LabelColor[3]);

    const tsafearea& safe = image.I_SafeArea;
    // A level that is not switched on is sent as ratio 0, so an old setting in the module is
    // overwritten rather than left standing.
    net.RUV_SetSafeArea(id, i, safe.I_SafeL1On == 1 ? safe.I_SafeL1Ratio : 0,
                        safe.I_SafeL2On == 1 ? safe.I_SafeL2Ratio : 0, safe.I_Show43 == 1 ? 1 : 0, 0,
                        nullptr);
    net.RUV_Tally(id, i, static_cast<unsigned char>(m.I_IsShow[0]),
                  static_cast<unsigned char>(m.I_IsBorderTally[0]), m.B_TallyColor[0], m.B_TallyExtra[0]);
}

// Source, adjustments, position and crop of one image of the older families (8, 9, 11).
void SendOlderImage(CZOL_Net& net, int link, int id, int i, tmodule& m) {
    const int family = m.I_Style & 0x7F;
    timage& image = m.B_Image[0][i];
    // Even and odd images take different commands: only the even ones get adjustment items 5 and
    // 6, and item 4 goes to the odd ones alone.
    const bool even = i % 2 == 0;
    // A module with a loaded "Latest" needs just these two items on its even images; source,
    // position and crop are not sent again.
    if (!Defaulted(link, id)) {
        if (even) {
            net.PLOX_Adjustment(id, i, 5, image.I_AdjustBytes[0]);
            net.PLOX_Adjustment(id, i, 6, image.I_AdjustBytes[1]);
        }
        return;
    }
    if (family == 11 && even)
        net.PLOX_Mcto_VGASelectSource(id, i, image.I_Source);
    else
        net.PLOX_SelectSource(id, i, image.I_Source);
    // The item number of the command is not the index of the stored value; kPictureItemSlot
    // translates between them.
    for (int item = 0; item <= (even ? 3 : 4); ++item)
        net.PLOX_Adjustment(id, i, item, image.I_Adjust[kPictureItemSlot[item]]);
    if (even) {
        net.PLOX_Adjustment(id, i, 5, image.I_AdjustBytes[0]);
        net.PLOX_Adjustment(id, i, 6, image.I_AdjustBytes[1]);
    }
    if (image.I_IsOpen) {
        RECT window{}, crop{};
        const POINT size{m.B_OutputSize[0].width, m.B_OutputSize[0].height};
        // The window goes through the 1366 conversion and the crop through the plain one, so the
        // two must not be merged into one helper call.
        ModuleRateToRect1366(link, id, image.I_CropGoalLeftRate, image.I_CropGoalTopRate,
                             image.I_CropGoalRightRate, image.I_CropGoalBottomRate, size.x, size.y, &window);
        crop = PixelRect(link, id, image.I_CropSourceLeftRate, image.I_CropSourceTopRate,
                         image.I_CropSourceRightRate, image.I_CropSourceBottomRate, m);
        net.PLOX_Set_PosCrop(id, i, 0, size, crop, window, RECT{}, RECT{}, 0);
        net.PLOX_Set_OSD1(id, i, 0, 0, image.I_LabelSize, image.I_LabelFontColor(), image.I_LabelBackColor(),
                          nullptr, nullptr, nullptr, nullptr, 1);
        // Each open image is sent to the bottom as it is placed; InitializeModules sets the
        // stacking order only after all images are done.
        net.PLOX_BringToBottom(id, i, 0);
    } else {
        // An image that is not open is hidden explicitly, as the module may still be showing it.
        net.ZOL_HideVideo(id, i, m.B_VideoStandard[0], 0);
    }
}

// The picture settings of an Ostrell image in the adjust mode: item code and value pairs, the first,
// third and second picture values as items 0, 1 and 2, then the nine further bytes as items 5 to 13.
void SendImageAdjustBlock(CZOL_Net& net, int id, int i, const timage& image) {
    // Twelve pairs of two bytes: the first loop fills bytes 0 to 5, the second bytes 6 to 23. A
    // change to either count must change the size too, because sizeof gives the length sent.
    unsigned char pairs[24];
    const int values[3] = {image.I_Adjust[0], image.I_Adjust[2], image.I_Adjust[1]};
    for (int k = 0; k < 3; ++k) {
        pairs[2 * k] = static_cast<unsigned char>(k);
        // Only the low byte is sent, so a value of 300 would arrive as 44.
        pairs[2 * k + 1] = static_cast<unsigned char>(values[k]);
    }
    for (int k = 0; k < 9; ++k) {
        pairs[6 + 2 * k] = static_cast<unsigned char>(5 + k);
        pairs[7 + 2 * k] = image.I_AdjustBytes[k];
    }
    net.sImage(id, 0, static_cast<unsigned char>(i), sizeof pairs, pairs);
}

// Adjustments, source, position and crop of one image of the newer families.
void SendNewerImage(CZOL_Net& net, int link, int id, int i, tmodule& m) {
    const int family = m.I_Style & 0x7F;
    timage& image = m.B_Image[0][i];
    const RECT window = PixelRect(link, id, image.I_CropGoalLeftRate, image.I_CropGoalTopRate,
                                  image.I_CropGoalRightRate, image.I_CropGoalBottomRate, m);
    // The label takes its height from the bottom of the window. With a window of 300 lines and a
    // label of 20, both the adjustments and the position work with 280. Other families, and images
    // with flag bit 0 clear, keep the full window.
    int labelHeight = 0;
    if ((family == 13 || family == 14) && (image.I_Flags & 1)) {
        const int size = image.I_LabelSize & 0x0F;
        // The low four bits can reach 15 but only sizes 0 to 4 are looked up; a larger one counts
        // as no height.
        labelHeight = size >= 0 && size < 5 ? G_LabelFontHeight[size] : 0;
    }
    const int standard = m.B_VideoStandard[0];
    const bool adjustMode = m.B_AdjustMode[0] != 0;
    // In the adjust mode family 18 takes its adjustments as the image block; family 13 gets none.
    if (family == 18 && adjustMode)
        SendImageAdjustBlock(net, id, i, image);
    else if (!(family == 13 && adjustMode))
        net.Tessel_Set_VideoAdj(id, i, image.I_Source, standard, image.I_Adjust[0], image.I_Adjust[2],
                                image.I_Adjust[1], image.I_Adjust[6], 0,
                                (window.bottom - window.top) - labelHeight, 0);
    // The source is selected for closed images too, so only showing and placing them is left for
    // later.
    net.Tessel_SelectVideoSource(id, i, image.I_Source, 0);
    if (image.I_IsOpen) {
        net.RUV_Insidevari(id, i, 2, image.I_DisplayValue);
        // Family 18 gets no position here; for a defaulted module of style 18, InitializeModules
        // sends Cadrane_Pos before the images.
        if (family != 18) {
            const RECT crop = PixelRect(link, id, image.I_CropSourceLeftRate, image.I_CropSourceTopRate,
                                        image.I_CropSourceRightRate, image.I_CropSourceBottomRate, m);
            const int* offset = m.B_InputOffset[0];
            net.Tessel_Set_VideoPos(id, i, standard, ModeCode(m), window.left, window.top, window.right,
                                    window.bottom - labelHeight, offset[0], offset[1], offset[2], offset[3],
                                    0, crop.left, crop.top, crop.right, crop.bottom, 0, POINT{}, POINT{}, 0,
                                    nullptr);
        }
    } else {
        net.ZOL_HideVideo(id, i, standard, 0);
    }
    // The meters come last for each image. Pass A of InitializeModules switched them off, so they
    // stay off during the set-up and return only where the monitor is usable.
    if ((family == 13 || family == 18) && audiomon::MonitorUsable(m, 0)) SendMeter(net, id, i, image);
}

} // namespace

// Goes through the online links and brings each found module to its stored state. It returns FALSE
// as soon as a defaulted module refuses its output mode, leaving the modules and links after it
// untouched. The results of the other commands are not looked at, so TRUE does not mean that each
// of them was accepted.
BOOL CGlimmerlyApp::InitializeModules() {
    Sleep(30);
    m_pInitNotice = new D_InitializingNotice(nullptr, 0);
    m_pInitNotice->Create(nullptr);
    m_pInitNotice->BringWindowToTop();
    // Both returns go through this, as the notice is owned here and would otherwise stay on
    // screen. The handle is tested because the window may not exist any more, while the object
    // still has to be deleted.
    const auto endNotice = [this] {
        if (m_pInitNotice->GetSafeHwnd()) m_pInitNotice->DestroyWindow();
        delete m_pInitNotice;
        m_pInitNotice = nullptr;
    };

    // Links count from 1, and kLinkSlots bounds the index should the scan count be larger than the
    // arrays.
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        CZOL_Net& net = G_ZOLNet[link];
        if (!net.IsOnline()) continue;
        const int found = std::min(G_FoundCount[link], kModuleIDs);

        // Pass A: the meters of defaulted modules of families 13 and 18 off.
        for (int k = 0; k < found; ++k) {
            // The found IDs need not be consecutive, so the position k has to be translated before
            // any module is addressed. This pass ends for the whole link before the next one sends
            // a mode.
            const int id = G_FoundID[link][k];
            const tmodule& m = G_Module[link][id];
            const int family = m.I_Style & 0x7F;
            if ((family == 13 || family == 18) && Defaulted(link, id))
                for (int i = 0; i < m.B_ImageCount[0] && i < kImagesPerOutput; ++i)
                    net.RUV_SetMeter(id, i, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }

        // Pass B.
        for (int k = 0; k < found; ++k) {
            const int id = G_FoundID[link][k];
            tmodule& m = G_Module[link][id];
            const int family = m.I_Style & 0x7F;
            const bool defaulted = Defaulted(link, id);
            const bool older = IsFamily(family, {8, 9, 11});
            char text[96];
            // IDs are shown counting from 1 but sent counting from 0: the module with id 0 appears
            // as ID:1.
            std::snprintf(text, sizeof text, "Initializing COM/IP index:%s ID:%d",
                          G_LinkAddressText[link].c_str(), id + 1);
            m_pInitNotice->SetDlgItemText(1013, text);

            const int mode = ModeCode(m);
            if (defaulted) {
                // Families outside the list, 12 for example, get mode and standard once ahead of
                // the checked mode command below, and so receive the mode twice. The test against
                // 255 is needed because that style masks to 127, which the list does not hold.
                if (!IsFamily(family, {8, 9, 11, 13, 15, 16, 17, 18}) && m.I_Style < 255) {
                    net.ZOL_Setmode(id, mode, 0);
                    net.ZOL_SetVideoStandard(id, m.B_VideoStandard[0], 0);
                }
                // The one command whose failure stops the initialisation, since what follows
                // builds on the mode.
                if (!net.ZOL_Setmode(id, mode, 0)) {
                    // A network link is named by its board's address, a serial one by its COM number.
                    if (net.m_LinkMode == kLinkNetwork && !G_LinkAddressText[link].empty())
                        std::snprintf(text, sizeof text, "Initialing ZOL(IP %s ID%d) Error!!",
                                      G_LinkAddressText[link].c_str(), id + 1);
                    else
                        std::snprintf(text, sizeof text, "Initialing ZOL(Com%d ID%d) Error!!", link, id + 1);
                    MessageBox(nullptr, text, "Error", MB_OK | MB_ICONSTOP);
                    endNotice();
                    return FALSE;
                }
                if (older) net.PLOX_OpenCloseAllImage(id, 0);
                // The Gm5020 setting depends on the mode code: mode 2 sends 0 as the last
                // argument, mode 9 sends 1, and other modes send nothing.
                if (family == 12 && mode == 2) net.Chip_Gm5020(id, 1, 0);
                if (family == 12 && mode == 9) net.Chip_Gm5020(id, 1, 1);
                if (family == 13 || family == 18) net.RUV_FrameMemByPass(id, m.B_FrameStore);
            }

            // Pointers rather than copies: the default order written below goes into the module's
            // own record, and the stacking commands at the end read it through the same four
            // entries.
            int* order[4] = {&m.B_WndSeries_Slave1[0], &m.B_WndSeries_Slave1[1], &m.B_WndSeries_Slave2[0],
                             &m.B_WndSeries_Slave2[1]};
            if (older) {
                if (defaulted) net.PLOX_Ali_FadeTime(id, m.B_FadeTime);
                // Six zeros cannot be a real order, as image 0 would hold every place, so they are
                // taken as not set. The default becomes images 0, 1, 2, 3 with the series 0 and 1.
                if (!*order[0] && !*order[1] && !*order[2] && !*order[3] && !m.B_SlaveSeries[0] &&
                    !m.B_SlaveSeries[1]) {
                    for (int e = 0; e < 4; ++e)
                        *order[e] = e;
                    m.B_SlaveSeries[0] = 0;
                    m.B_SlaveSeries[1] = 1;
                }
            }
            // Overlay mode 2 is sent once and then noted for each output, so that the stored state
            // agrees with what the module was told.
            if (defaulted && family != 17 && family != 18) {
                net.ZOL_SetVideoStandard(id, m.B_VideoStandard[0], 0);
                net.Overlay(id, 2);
                for (BYTE& overlay : m.B_OutputState)
                    overlay = 2;
                // Has to come before the image loop, which runs up to this count: outside
                // simulation such a module gets four images sent, whatever was stored.
                if (G_SimulationMode == 0) m.B_ImageCount[0] = 4;
            }
            if (family == 15 || family == 16) m.B_OutputsInitialised = 1;
            // Compares the full style, not the family: style 146 masks to family 18 but does not
            // get this command.
            if (defaulted && m.I_Style == 18)
                net.Cadrane_Pos(id, 0, 0, 512, 384, 512, 0, 512, 384, 0, 384, 512, 384, 512, 384, 512, 384, 0,
                                0, 1024, 768, 0);

            for (int i = 0; i < m.B_ImageCount[0] && i < kImagesPerOutput; ++i) {
                // The overlays go out before the same image's source and position. Families 12 and
                // 14, for instance, get none.
                if (defaulted && IsFamily(family, {13, 15, 16, 17, 18})) SendOverlays(net, id, i, m);
                // Older modules are called even with a loaded "Latest", because SendOlderImage
                // then sends its short form; newer ones are left out entirely in that case.
                if (older)
                    SendOlderImage(net, link, id, i, m);
                else if (defaulted)
                    SendNewerImage(net, link, id, i, m);
            }

            if (older && defaulted) {
                static const int kFirst[4] = {0, 1, 2, 3};
                static const int kSecond[4] = {2, 3, 0, 1};
                // The series entry that is 0 names the pair to send first. With B_SlaveSeries of 1
                // and 0 the entries go out as 2, 3, 0, 1; with the default of 0 and 1 they go as
                // 0, 1, 2, 3. If neither is 0, no stacking command is sent.
                const int* entries = m.B_SlaveSeries[0] == 0   ? kFirst
                                     : m.B_SlaveSeries[1] == 0 ? kSecond
                                                               : nullptr;
                if (entries)
                    for (int e = 0; e < 4; ++e)
                        net.ZOL_BringToTop(id, mode, *order[entries[e]], 0);
            }
        }
    }
    endNotice();
    return TRUE;
}
