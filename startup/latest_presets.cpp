// The "Latest" load at start-up: the run-time state of every record reset, every group member's
// current preset loaded from the mirror (or start-up defaults put in its place), the current
// selection chosen, then the output check.
#include "startup/latest_presets.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_member_link.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/initial_state.h"
#include "moduledb/tables/tally_defaults.h"
#include "platform/user_dialogs.h"
#include "platform/win_gui_types.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/progress_window.h"
#include "startup/startup_state.h"

namespace {

// The count bounds the outputs and the mask picks among them, so both must agree. With
// B_SubIdCount 4 and mask 5, outputs 0 and 2 are present, 1 and 3 are not. With count 1 and the
// same mask, only output 0 is.
bool PresentOutput(const tmodule& m, int n) {
    return n < m.B_SubIdCount && (m.B_SubIdMask & (1 << n));
}

// Puts one record into a known state before any preset is loaded over it. Order matters inside:
// the sub-ID count is fixed first because PresentOutput reads it, then the outputs are walked,
// then the image counts that differ by type replace the general value of 4.
void ResetRecord(tmodule& m) {
    const int family = m.I_Style & 0x7F;
    if (family < 16 || family == 17 || family == 18) m.B_SubIdCount = 1;
    // Counts the outputs handled before the first absent one. The loop ends at a gap rather than
    // skipping it, so with mask 5 and count 4 walked is 1 and output 2 is not touched here. The
    // later loops of this method use walked and stop at the same place.
    int walked = 0;
    for (int n = 0; n < kOutputs && PresentOutput(m, n); ++n, ++walked) {
        m.B_OutputSize[n] = {1024, 768};
        m.B_OutputAspect[n] = {4, 3};
        m.B_OutputMode[n] = 0;
        m.B_VideoStandard[n] = 0;
        m.B_CanvasOddWidth[n] = m.B_CanvasOddHeight[n] = 0;
        if (family <= 13 || family == 15 || m.I_Style == 18) m.B_ImageCount[n] = 4;
        // Family 15 gets the crop area opened to its full range, 0 to 4095 in both value pairs,
        // for the first four images.
        if (family == 15)
            for (int i = 0; i < 4; ++i) {
                short* area = m.B_Image[n][i].I_CropKey.Values;
                area[0] = 0;
                area[1] = 4095;
                area[2] = 0;
                area[3] = 4095;
            }
    }
    if (m.I_Style == 20) {
        // The sub-type codes are not consecutive: 0, 1 and 3 mean 1, 2 and 4 outputs with one
        // image each. For another sub-type the loop runs zero times and the counts stay as they
        // were.
        const int outputs = m.B_SubType == 0 ? 1 : m.B_SubType == 1 ? 2 : m.B_SubType == 3 ? 4 : 0;
        for (int n = 0; n < outputs; ++n)
            m.B_ImageCount[n] = 1;
    }
    // Comes after the output walk, which has just given a type 18 record 4 images; placed earlier,
    // the 5 would be overwritten.
    if (m.I_Style == 18 && (m.B_SubType & 0x80)) m.B_ImageCount[0] = 5;
    if (m.I_Style == 17 && (m.B_SubType & 7) == 5)
        for (int n = 0; n < walked; ++n)
            m.B_ImageCount[n] = 8;

    m.B_LayoutNumber = 0;
    m.B_RouterArea[0] = m.B_RouterArea[1] = m.B_RouterArea[2] = m.B_RouterArea[3] = 0;
    m.B_SerialAMode = 0;
    m.B_SerialAModeStored = 0;

    // These defaults go only into records that hold no loaded system information, or into each
    // record in simulation mode 1. Otherwise the baud rate, gamma, clock and output state already
    // in the record are kept.
    if (m.SystemInfoLoaded == 0 || G_SimulationMode == 1) {
        m.B_BaudRateIndex = 0;
        m.I_DetectSignal = 1;
        std::memset(m.B_Gamma, 0x17, sizeof m.B_Gamma);
        for (int n = 0; n < walked; ++n) {
            m.B_OutputState[n] = 2;
            tclock& clock = m.B_Clock[n];
            clock.ClockFlags = 3;
            const BYTE colours[4][3] = {{255, 255, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 255}};
            std::memcpy(clock.ClockFontColor, colours[0], 3);
            std::memcpy(clock.ClockBackColor, colours[1], 3);
            std::memcpy(clock.ClockLabelFore, colours[2], 3);
            std::memcpy(clock.ClockLabelBack, colours[3], 3);
            clock.ClockLabelFlags = 1;
            clock.ClockBorder = 1;
            std::memcpy(clock.ClockText, "Clock Window", 12);
            clock.ClockRate[0] = clock.ClockRate[1] = 0;
            clock.ClockRate[2] = clock.ClockRate[3] = 0.25;
            m.B_TallyExtra[n] = 64;
        }
    }
    // The image windows resend the labels of every present output.
    for (int n = 0; n < walked; ++n)
        for (timage& image : m.B_Image[n])
            image.I_LabelDirty = 1;
}

// Writes three bytes only, so the byte that follows a colour, such as I_LabelColor[3], keeps its
// value.
void SetColour(BYTE* at, BYTE r, BYTE g, BYTE b) {
    at[0] = r;
    at[1] = g;
    at[2] = b;
}

// The meter, border, label and palette defaults of one image (families 13 to 18 and 20).
void DefaultImageOverlays(tmodule& m, timage& image, int i, int sid, bool ruvMeters, int border,
                          bool rowPalette) {
    // Parameter i is the index of the image within its output and numbers the meter, the palette
    // row and the display value. sid matters only with ruvMeters, where it picks the board options
    // to read; rowPalette chooses between coloured and grey borders.
    image.I_IsCrop = 0;
    if (ruvMeters) {
        image.I_MeterWordA = 255;
        image.I_MeterWordB = 15;
        image.I_MeterBytes[0] = 230;
        image.I_MeterBytes[1] = 25;
        image.I_MeterBytes[2] = 0;
        // The fourth meter byte depends on the board options of this output: 16 when the digital
        // byte is 0 and at least one of the two option bytes is 1, otherwise 0.
        const BYTE* slot = m.BoardOptions(sid);
        image.I_MeterBytes[3] =
            slot[kSlotDigital] == 0 && (slot[kSlotOptD] == 1 || slot[kSlotOptA] == 1) ? 16 : 0;
    } else {
        image.I_MeterWordA = 0;
    }
    tmeter& meter = image.I_Meter;
    const BYTE bytes[7] = {5, static_cast<BYTE>(i), 1, static_cast<BYTE>(i), 0, 1, 0};
    std::memcpy(meter.Bytes, bytes, sizeof bytes);
    meter.Bytes[7] = 1;
    meter.Bytes[8] = 8; // MeterSize
    meter.Bytes[9] = 2;
    // The first meter value follows the picture height: at the reset size of 1024 x 768 it is 768
    // / 2 - 3 = 381. The output size must therefore be set before this method runs.
    const int h = m.B_OutputSize[0].height / 2 - 3;
    const int values[8] = {h, 100, 0, 4, 0, 501, 0, 1};
    std::memcpy(meter.Values, values, sizeof values);
    image.I_Border = static_cast<BYTE>(border);
    image.I_LabelColor[3] = 1;
    SetColour(image.I_LabelColor, 255, 255, 255);
    SetColour(image.I_LabelColor + 4, 0, 0, 255);
    static const BYTE kRows[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    static const BYTE kGreys[6] = {255, 204, 170, 136, 102, 51};
    // With rowPalette all six border colours of an image are the same, chosen by its index: image
    // 5 takes row 5 % 4 = 1, green. Without it each image gets the same ramp of six greys, from
    // 255 down to 51.
    for (int k = 0; k < 6; ++k) {
        if (rowPalette)
            std::memcpy(image.I_BorderColor[k], kRows[i % 4], 3);
        else
            SetColour(image.I_BorderColor[k], kGreys[k], kGreys[k], kGreys[k]);
    }
    image.I_DisplayValue = i;
}

// The values of the older tally command: show and border flag off, white, and the last byte.
void DefaultTally(tmodule& m, int sid, bool lastByte) {
    m.I_IsShow[sid] = 0;
    m.I_IsBorderTally[sid] = 0;
    SetColour(m.B_TallyColor[sid], 255, 255, 255);
    // Replaces the 64 that ResetRecord may have put here. Family 14 passes false and so keeps
    // whatever the record holds.
    if (lastByte) m.B_TallyExtra[sid] = 128;
}

// Audio monitor, DCLK shift table and frame-memory bypass (families 13 to 15, 17 and 18).
void DefaultModuleSettings(tmodule& m) {
    std::fill_n(meter::AudioGroup(m), meter::kAudioSources, 0);
    std::fill_n(meter::AudioSourceType(m), meter::kAudioSources, 0);
    // The channel bytes: one per image of output 0, then two; those past the six bytes are dropped.
    BYTE* channel = audiomon::CheckChannel(m);
    // Clears the channel bytes first, since the two steps below set only some of them to 1.
    std::fill_n(channel, audiomon::kSources, 0);
    const BYTE* slot = m.BoardOptions(0);
    const int images = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    // Without either option the bytes of up to four images become 1; with one of them those stay
    // 0. The two bytes after the images are set in both cases, so 4 images and an option give 0 0
    // 0 0 1 1, and no option gives six ones.
    if (!(slot[kSlotOptD] == 1 || slot[kSlotOptA] == 1)) std::fill_n(channel, std::min(4, images), 1);
    for (int k = images; k < images + 2 && k < audiomon::kSources; ++k)
        channel[k] = 1;
    audiomon::CheckSource(m) = 0;
    audiomon::ClearRateChoices(m);
    std::memset(m.B_DCLKShift, 19, 40);
    m.B_FrameStore = 1;
}

// Start-up defaults of a module whose "Latest" was not loaded (member sub-ID s).
void ApplyStartupDefaults(int link, int id, int s) {
    // Replaces a failed load for one group member. The common values and flags come first, then
    // the branch for the record's family. Families 16 and 20 fill only the member's own output s,
    // so each of their members needs its own call; the other branches work on the images of output
    // 0.
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    m.B_FadeTime = 5;
    // Turns round the pair that LoadLatestPresets set for each module, loaded 1 and missing 0. The
    // two flags are kept opposite to each other.
    G_LatestMissing[link][id] = 1;
    G_LatestLoaded[link][id] = 0;

    const BYTE low = family == 8 || family == 9 || family == 11                     ? 0
                     : family == 13 || family == 15 || family == 17 || family == 18 ? 16
                     : family == 16                                                 ? 16
                                                                                    : 1;
    // Family 16 has a colour key for each present output, the others are given one for output 0
    // alone. Only bytes 3 to 5 of the key are written, all with the same value.
    for (int n = 0; n < (family == 16 ? kOutputs : 1); ++n)
        if (family != 16 || PresentOutput(m, n)) std::memset(m.B_ColorKey[n] + 3, low, 3);

    // Ten router sources are named: j 0 to 7 become "Vga 1" to "Vga 8", j 8 and 9 become "Video 1"
    // and "Video 2". The character counts 5 and 7 are the lengths of these names and must change
    // with them. Only the first of the four texts is filled.
    if (family == 11)
        for (int j = 0; j < 10; ++j) {
            m.RouterOSDx[j] = m.RouterOSDy[j] = 0;
            m.RouterOSDSize[j] = 3;
            m.RouterOSDFontColor[j] = 39;
            m.RouterOSDFontBackGroundColor[j] = 50;
            m.RouterOSDnChar[j] = j < 8 ? 5 : 7;
            char name[16];
            std::snprintf(name, sizeof name, j < 8 ? "Vga %d" : "Video %d", j < 8 ? j + 1 : j - 7);
            m.RouterSourceOSD[j][0] = name;
            for (int k = 1; k < 4; ++k)
                m.RouterSourceOSD[j][k].clear();
        }

    // Limits the count from the record to the size of the image array before it is used as a loop
    // bound.
    const int images = std::min<int>(m.B_ImageCount[0], kImagesPerOutput);
    if (family == 13 || family == 15 || family == 17 || family == 18) {
        DefaultModuleSettings(m);
        for (int i = 0; i < images; ++i) {
            timage& image = m.B_Image[0][i];
            image.I_IsOpen = 1;
            image.I_Flags = 1;
            DefaultImageOverlays(m, image, i, 0, family == 15, family == 15 || family == 17 ? 6 : 3,
                                 family == 13);
        }
        DefaultTally(m, 0, true);
        SetTallyColourDefaults(m, 0);
        SetTallyTableDefaults(m, s);
    } else if (family == 16 || family == 20) {
        // A member that names an absent output gets none of the defaults of this branch.
        if (PresentOutput(m, s)) {
            std::fill_n(meter::AudioGroup(m), meter::kAudioSources, 0);
            audiomon::ClearRateChoices(m);
            // Sets the output's size and mode again because ResetRecord stops at the first absent
            // output and may not have reached this one. It precedes the image loop, whose meter
            // values are derived from a height.
            m.B_OutputSize[s] = {1024, 768};
            m.B_OutputAspect[s] = {4, 3};
            m.B_OutputMode[s] = 0;
            m.B_VideoStandard[s] = 0;
            m.B_CanvasOddWidth[s] = m.B_CanvasOddHeight[s] = 0;
            for (int i = 0; i < std::min<int>(m.B_ImageCount[s], kImagesPerOutput); ++i) {
                timage& image = m.B_Image[s][i];
                image.I_IsOpen = 1;
                image.I_Flags = 1;
                DefaultImageOverlays(m, image, i, s, true, 6, false);
            }
            DefaultTally(m, s, true);
            SetTallyDefaults(m, s);
        }
    } else if (family == 14) {
        DefaultModuleSettings(m);
        for (int i = 0; i < images; ++i) {
            timage& image = m.B_Image[0][i];
            // Family 14 starts with its first image open and the others closed.
            image.I_IsOpen = i == 0 ? 1 : 0;
            DefaultImageOverlays(m, image, i, 0, false, 3, true);
        }
        DefaultTally(m, 0, false);
        // In either simulation mode the record keeps the board class it already holds.
        if (G_SimulationMode == 0) m.B_BoardClass = 0;
    } else {
        const bool older = family == 8 || family == 9 || family == 11 || m.I_Style == kEmptyStyle;
        for (int i = 0; i < images; ++i) {
            timage& image = m.B_Image[0][i];
            image.I_IsOpen = family == 8 ? (i % 2 == 0 ? 1 : 0) : 1;
            image.I_IsCrop = 0;
            // The older families number their images in pairs, so image 3 shows value 1; for the
            // rest of this branch it shows 3. In family 8 only the first image of each pair is
            // opened, and in family 11 that image also carries the pair's number, so image 6 gets
            // 6 / 2 = 3.
            image.I_DisplayValue = older ? i % 2 : i;
            if (family == 11 && i % 2 == 0) image.I_ClockOSDByte = static_cast<BYTE>(i / 2);
        }
    }
}

// The message of a missing "Latest" that stops start-up.
void ShowLatestMissing(int type, int id, int sid) {
    // Modules and outputs are counted from 0 in the tables and from 1 in the message, so id 0 is
    // shown as "ID 1". The output is named for type 20 only.
    char head[32];
    if (type == 20)
        std::snprintf(head, sizeof head, "ID %d Sid %d", id + 1, sid + 1);
    else
        std::snprintf(head, sizeof head, "ID %d ", id + 1);
    MessageBox(nullptr, std::string(head) + " Latest File not found.", "Error", MB_OK | MB_ICONEXCLAMATION);
}

// Picks the current link, module and output from the first link that has found modules. With one
// group in use the choice comes from the current group, else it is the first module found on that
// link. When no link has modules, the selection is left alone.
void ChooseSelection() {
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        if (G_FoundCount[link] == 0) continue;
        G_V.G_nCom = link;
        if (G_CurGroup.groupsInUse == 1) {
            const int g = G_CurGroup.current;
            // The link is already chosen at this point, while the module and output stay as they
            // were.
            if (g >= kMaxGroups) return;
            const int members = std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers);
            // In a full-screen group the module that shows the full-screen image wins over the
            // first member. Only images of output 0 are searched, and the output stays 0 as
            // LoadLatestPresets set it. If none is found, the first member is taken below.
            if (G_GroupFullScreen[g])
                for (int k = 0; k < members; ++k) {
                    const int id = G_GroupMember[g][k].id;
                    if (id >= kModuleIDs) continue;
                    for (const timage& image : G_Module[link][id].B_Image[0])
                        if (image.I_IsFullScreen) {
                            G_V.G_nID = id;
                            return;
                        }
                }
            if (members > 0) {
                G_V.G_nID = G_GroupMember[g][0].id;
                G_V.G_nSID = G_GroupMember[g][0].sid;
            }
        } else {
            G_V.G_nID = G_FoundID[link][0];
        }
        return;
    }
}

} // namespace

// Returns 0 when a required preset is missing, which leaves the remaining members unloaded and the
// selection unchosen; otherwise 1. The order is fixed: each record is reset before any preset is
// loaded, as a later reset would wipe loaded values, and the selection follows the loads because
// it reads the full-screen flags set during them.
BOOL CGlimmerlyApp::LoadLatestPresets() {
    G_V.G_nSID = 0;
    std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);

    const monitorinfo& mi = G_monitorinfo;
    G_LeftOffset = G_RightOffset = mi.framewidth;
    G_HorzMargin = 2 * mi.framewidth;
    G_FrameHeight = mi.frameheight;
    // The top offset counts the frame once and the vertical margin counts it twice, for top and
    // bottom. With a menu of 20, a caption of 23 and a frame of 4 they are 47 and 51.
    G_TopOffset = mi.menuheight + mi.captionheight + mi.frameheight;
    G_VertMargin = mi.menuheight + 2 * mi.frameheight + mi.captionheight;
    char line[160];
    std::snprintf(line, sizeof line,
                  "--------------------------------------------------------G_LeftOffset %d G_TopOffset %d",
                  mi.framewidth, G_TopOffset);
    TraceDataEx(0, line, 0, nullptr, 0);
    G_ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    G_ScreenHeight = GetSystemMetrics(SM_CYSCREEN);

    // Each module starts out marked as loaded; only ApplyStartupDefaults changes that. Modules in
    // no group, or on a link that is offline, therefore keep loaded 1 and missing 0.
    for (int link = 1; link <= 10; ++link) {
        for (int id = 0; id < kModuleIDs; ++id) {
            G_LatestLoaded[link][id] = 1;
            G_LatestMissing[link][id] = 0;
        }
        G_LinkInUse[link] = 0;
    }
    for (int link = 1; link <= 10; ++link)
        for (tmodule& m : G_Module[link])
            ResetRecord(m);
    SetInitialStateDefaults();

    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        for (int g = 0; g < groups; ++g) {
            const int members = std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers);
            for (int k = 0; k < members; ++k) {
                const tgroupmember& member = G_GroupMember[g][k];
                // The groups are walked again for each link, and a member is handled only in the
                // pass of its own link.
                if (GroupMemberLink(member) != link) continue;
                const int id = member.id, sid = member.sid;
                // Must stand before the record is taken, as both numbers come from the group table
                // and are used as array indices.
                if (id >= kModuleIDs || sid >= kOutputs) continue;
                tmodule& m = G_Module[link][id];
                const int type = m.I_Style;
                const int family = type & 0x7F;
                if (type == 17) {
                    m.PresetHeaderLength = 100;
                    m.PresetWindowLength = 112;
                }
                if (LoadLatestPreset(link, id, sid)) continue;
                // Family 15 is tested without bit 7, the other three by the whole style byte.
                // Style 143 (128 + 15) thus requires its preset, while 145 (128 + 17) falls back
                // to the defaults. In simulation nothing is required.
                const bool mandatory = family == 15 || type == 17 || type == 18 || type == 20;
                if (mandatory && G_SimulationMode == 0) {
                    ShowLatestMissing(type, id, sid);
                    return 0;
                }
                // Type 19 also ends the load here, but without a message box.
                if (type == 19 && G_SimulationMode == 0) return 0;
                ApplyStartupDefaults(link, id, sid);
            }
            // Evaluated after the group's members have had their turn, so that the count is read
            // once their presets are in.
            if (G_GroupFullScreenCount[g] != 0) G_GroupFullScreen[g] = 1;
        }
    }

    ChooseSelection();
    CheckOutputResolutions();
    return 1;
}
