// The Set Meter dialog on the module and in the module table: the image and group sends, the window
// re-read of recent firmware, OK and Cancel.
#include "audio/set_meter_dialog.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "set_meter_ids.h"

using namespace set_meter;

namespace {

constexpr BYTE kSideMeterSubType = meter::kSideMeterSubType;
constexpr char kBallisticsType = 20;

// The date starts at 0, so a call that leaves it unwritten makes the module compare as older than
// the firmware thresholds.
DWORD MainDate(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

bool Family15(const tmodule& m) {
    return (m.I_Style & 0x7F) == 15;
}

// The module's group, or kMaxGroups when it has none (255).
int GroupOf(const tmodule& m) {
    const int g = m.B_GroupIndex[0];
    return g >= 0 && g < kMaxGroups ? g : kMaxGroups;
}

// kMaxGroups stands for "no group" and is not an index, so it is ruled out before the table is
// read.
bool GroupFullScreen(const tmodule& m) {
    const int g = GroupOf(m);
    return g < kMaxGroups && G_GroupFullScreen[g] != 0;
}

// RUV_ANY 20 with a copy of the ballistics byte: the library clears bits 0-1 of what it is given.
void SendBallistics(int link, int id, BYTE value) {
    BYTE copy = value;
    G_ZOLNet[link].RUV_ANY(id, kBallisticsType, &copy, 0);
}

W_ImageWnd* Window(int link, int id, int image) {
    return G_pImageWnd[link][id][0][image];
}

} // namespace

// Walks the group of the dialog's own module. Product modes 2 and 3 visit each member; the other
// modes skip a member outside family 15, so the group send and OK leave its meter fields alone.
template <class F> void D_SetMeter::ForEachMember(F visit) const {
    const bool everyFamily = G_ProductMode == 2 || G_ProductMode == 3;
    ForEachGroupMember(GroupOf(M()), [&](int link, int id, int) {
        if (!everyFamily && !Family15(G_Module[link][id])) return;
        visit(link, id);
    });
}

// Takes the values from the dialog's fields, not from the stored record, so that SendImage can
// show a change before OK has stored it.
Meter8000Values D_SetMeter::ImageValues() const {
    Meter8000Values v;
    v.level0VU = static_cast<BYTE>(m_Level0VU);
    v.source = G_ProductMode == 2 ? static_cast<BYTE>(m_PhaseLow) : 0;
    v.width = static_cast<BYTE>(m_Width);
    v.transparency = static_cast<BYTE>(m_Transparency);
    v.isShow = m_Switch;
    v.isShow1 = m_Switch1;
    // In mode 3 m_High and m_Low are kept relative to the offset, so it is added back here. With
    // an offset of -17 a high of -5 goes out as -22, byte 234, which LoadVariant reads again as a
    // signed char.
    const int offset = G_ProductMode == 3 ? Offset3() : 0;
    v.high = static_cast<BYTE>(m_High + offset);
    v.low = static_cast<BYTE>(m_Low + offset);
    v.testMode = m_TestMode;
    v.m12Group = static_cast<BYTE>(m_M12Group);
    // Outside modes 2 and 3 the choice 4 is an index within the dialog only; what is sent and
    // stored for it is 16.
    v.m34Group =
        static_cast<BYTE>(G_ProductMode != 2 && G_ProductMode != 3 && m_M34Group == 4 ? 16 : m_M34Group);
    v.gain = G_ProductMode == 2 || G_ProductMode == 3 ? m_Ballistics : static_cast<BYTE>(m_Gain);
    return v;
}

void D_SetMeter::Send() {
    if (m_nMode == 1)
        SendGroup();
    else
        SendImage();
}

// Brings the record and the window on screen into line with the window the module reports. A
// full-screen image still takes the detected aspect, but returns before its goal rates and
// geometry are changed.
void D_SetMeter::ReadBackWindow(int link, int id, int image) {
    tmodule& m = G_Module[link][id];
    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    const ModuleWindowRect r = ReadModuleWindowRect(link, id, image, W, H);
    // A block that is no window inside the output (a failed read) keeps the rates and the flags.
    if (!r.inside) return;
    W_ImageWnd* w = Window(link, id, image);
    if (w) {
        w->m_DetectedAspectX = r.aspectX;
        w->m_DetectedAspectY = r.aspectY;
    }
    timage& im = m.B_Image[0][image];
    if (im.I_IsFullScreen == 1) return;
    SetGoalRatesFromModuleWindow(im, r, W, H);
    if (w) w->ApplyGeometry(link, id, image, 0, 0, 0);
}

void D_SetMeter::SendImage() {
    tmodule& m = M();
    timage& im = Im();
    W_ImageWnd* w = Window(m_nLink, m_nID, m_nImage);
    if (G_ProductMode == 2) {
        // Mode 2 stores the width and switches even on a live change, before OK, so OnCancel has
        // to write the opening values back.
        meter::Width8000(im) = static_cast<BYTE>(m_Width);
        meter::IsMeterOn(im) = m_Switch;
        meter::SwitchWord1(im) = m_Switch1;
        SendMeter8000(m_nLink, m_nID, m_nImage, ImageValues());
        if (m_MainDate >= kReReadDate) ReadBackWindow(m_nLink, m_nID, m_nImage);
        // The second test needs the master bit 0x80 set and the outside bit 0x40 clear: 0x8F masks
        // to 0x80 and passes, 0xCF masks to 0xC0 and fails. Live changes never reach the geometry
        // call, as m_OK is still 0.
        const bool layout = (meter::Layout(im) & 0x80) || (m_Switch1 & 0xC0) == 0x80;
        if (m_OK && layout && !GroupFullScreen(m) && w) w->ApplyGeometry(m_nLink, m_nID, m_nImage, 1, 0, 0);
        return;
    }
    SendMeter8000(m_nLink, m_nID, m_nImage, ImageValues());
    if (G_ProductMode == 3) return;
    if (Family15(m) && m_MainDate >= kPhaseDate)
        G_ZOLNet[m_nLink].RUV_8000_Phase(m_nID, 0, m_nImage, static_cast<char>(m_PhaseLow),
                                         static_cast<char>(m_PhaseHigh));
    if (Family15(m) && m_UBDate >= kBallisticsDate) SendBallistics(m_nLink, m_nID, m_Ballistics);
    if ((meter::Layout(im) & 0x80) && !GroupFullScreen(m) && w)
        w->ApplyGeometry(m_nLink, m_nID, m_nImage, 1, 0, 0);
}

// Sends the dialog's common values to four images of each visited member. The M34Group value comes
// from each record, as do the switches and gain except for a mode 2 side meter, so OnOK must store
// the records before it calls this.
void D_SetMeter::SendGroup() {
    if (G_IsSystem_agi != 1 || G_LinkInUse[m_nLink] != 1) return;
    // The members' ballistics bytes are saved once, before the first live send overwrites them. A
    // second snapshot would hold bytes already changed here, and ResendGroup could no longer bring
    // back the old ones.
    if (!m_GroupSent) {
        ForEachMember([&](int link, int id) {
            m_MemberBallistics.push_back({link, id, meter::Ballistics(G_Module[link][id])});
        });
        m_GroupSent = true;
    }
    const int selection = Control<CComboBox>(kBallisticsCombo)->GetCurSel();
    // Each image has one ballistics bit, 4 plus its index, so a group choice sets or clears all
    // four together: 0x05 becomes 0xF5 for selection 1 and stays 0x05 otherwise. An empty
    // selection (-1) clears them too.
    const auto highNibble = [&](BYTE b) { return static_cast<BYTE>(selection == 1 ? b | 0xF0 : b & 0x0F); };
    if (G_ProductMode == 2 && M().B_SubType == kSideMeterSubType) {
        timage& im = Im();
        meter::Width8000(im) = static_cast<BYTE>(m_Width);
        meter::IsMeterOn(im) = m_Switch;
        meter::SwitchWord1(im) = m_Switch1;
    }
    ForEachMember([&](int link, int id) {
        tmodule& member = G_Module[link][id];
        const DWORD date = MainDate(link, id);
        for (int i = 0; i < 4; ++i) {
            timage& im = member.B_Image[0][i];
            Meter8000Values v;
            v.level0VU = static_cast<BYTE>(m_Level0VU);
            v.width = static_cast<BYTE>(m_Width);
            v.transparency = static_cast<BYTE>(m_Transparency);
            v.high = static_cast<BYTE>(m_High);
            v.low = static_cast<BYTE>(m_Low);
            v.m12Group = static_cast<BYTE>(m_M12Group);
            v.m34Group = meter::M34Group(im);
            const bool own = link == m_nLink && id == m_nID && i == m_nImage;
            if (G_ProductMode == 2 && member.B_SubType == kSideMeterSubType) {
                meter::Ballistics(member) = highNibble(meter::Ballistics(member));
                v.source = static_cast<BYTE>(m_PhaseLow);
                v.isShow = own ? m_Switch : static_cast<BYTE>(meter::IsMeterOn(im));
                v.isShow1 = own ? m_Switch1 : static_cast<BYTE>(meter::SwitchWord1(im));
                v.testMode = m_TestMode;
                v.gain = meter::Ballistics(member);
            } else {
                v.isShow = static_cast<BYTE>(meter::IsMeterOn(im));
                v.isShow1 = static_cast<BYTE>(meter::SwitchWord1(im));
                v.testMode = meter::AudioStateBit(member, 6) ? m_TestMode : 0;
                v.gain = meter::Gain(im);
            }
            SendMeter8000(link, id, i, v);
            if (Family15(member) && date >= kPhaseDate)
                G_ZOLNet[link].RUV_8000_Phase(id, 0, i, static_cast<char>(m_PhaseLow),
                                              static_cast<char>(m_PhaseHigh));
            if (date >= kReReadDate && (meter::Layout(im) & 0x20)) {
                if (G_pControlWnd) G_pControlWnd->m_bStartingUp = 1;
                ReadBackWindow(link, id, i);
                if (G_pControlWnd) G_pControlWnd->m_bStartingUp = 0;
            }
            if (m_OK && G_pControlWnd) RelayoutControlWindow(G_pControlWnd, m_nLink, m_nID, 255, 0, 1, 0);
        }
        if (Family15(member) && date >= kBallisticsDate) {
            // For a mode 2 side meter the image loop has already done this; repeating it is
            // harmless because the same four bits are set or cleared again.
            meter::Ballistics(member) = highNibble(meter::Ballistics(member));
            SendBallistics(link, id, meter::Ballistics(member));
        }
    });
}

// m_OK is set first because SendGroup, and SendImage in mode 2, test it before their layout step.
// Group mode stores into each visited member and then sends; single mode stores and sends only
// when m_Changed is set.
void D_SetMeter::OnOK() {
    m_OK = 1;
    const int selection = Control<CComboBox>(kBallisticsCombo)->GetCurSel();
    if (m_nMode == 1) {
        // The same test opens SendGroup. Leaving here keeps the records from taking values that
        // would then not be sent.
        if (G_IsSystem_agi != 1 || G_LinkInUse[m_nLink] != 1) {
            EndDialog(IDOK);
            return;
        }
        ForEachMember([&](int link, int id) {
            tmodule& member = G_Module[link][id];
            meter::TestMode(member, 0) = meter::AudioStateBit(member, 6) ? m_TestMode : 0;
            meter::Transparency(member, 0) = static_cast<BYTE>(m_Transparency);
            meter::Ballistics(member) = static_cast<BYTE>(selection == 1 ? meter::Ballistics(member) | 0xF0
                                                                         : meter::Ballistics(member) & 0x0F);
            const bool aes = meter::AudioStateBit(member, 4) || meter::AudioStateBit(member, 5);
            for (int i = 0; i < 4; ++i) {
                timage& im = member.B_Image[0][i];
                meter::Width8000(im) = static_cast<BYTE>(m_Width);
                meter::Level0VU(im) = static_cast<BYTE>(m_Level0VU);
                meter::SoundHigh(im) = static_cast<BYTE>(m_High);
                meter::SoundLow(im) = static_cast<BYTE>(m_Low);
                meter::M12Group(im) = static_cast<BYTE>(m_M12Group);
                meter::Gain(im) = static_cast<BYTE>(m_Gain);
                meter::PhaseHigh(im) = static_cast<BYTE>(m_PhaseHigh);
                meter::PhaseLow(im) = static_cast<BYTE>(m_PhaseLow);
                // Takes only bits 6 and 7 from the dialog and keeps the rest of the member's word.
                // A record of 0x0145 with m_Switch1 0x8F gives 0x0100 | 0x05 | 0x80 = 0x0185.
                const auto keepLow6 = [&] {
                    meter::SwitchWord1(im) = (meter::SwitchWord1(im) & ~0xFF) |
                                             (meter::SwitchWord1(im) & 0x3F) | (m_Switch1 & 0xC0);
                };
                // Choice 4 applies to members with audio state bit 4 or 5: they get 16 and the
                // dialog's switches whole. Another member keeps its own group and its third
                // meter's switches, because SwitchMeterThreeOff has cleared those bits in the
                // dialog and copying them would turn that meter off.
                if (m_M34Group == 4) {
                    if (aes) {
                        meter::M34Group(im) = 16;
                        meter::IsMeterOn(im) = m_Switch;
                        meter::SwitchWord1(im) = m_Switch1;
                    } else {
                        meter::IsMeterOn(im) = (meter::IsMeterOn(im) & 0xC0) | (m_Switch & 0x3F);
                        keepLow6();
                    }
                } else if (meter::InputBoard(member) || !aes) {
                    meter::IsMeterOn(im) = m_Switch;
                    meter::SwitchWord1(im) = m_Switch1;
                    meter::M34Group(im) = static_cast<BYTE>(m_M34Group);
                } else {
                    // With bit 4 or 5 set and no input board the member gets 16 whichever of the
                    // groups 0 to 3 was chosen, and keeps its meter switches.
                    meter::M34Group(im) = 16;
                    keepLow6();
                }
                if (W_ImageWnd* w = Window(link, id, i)) w->Invalidate(TRUE);
            }
        });
        SendGroup();
    } else if (m_Changed) {
        tmodule& m = M();
        timage& im = Im();
        meter::IsMeterOn(im) = m_Switch;
        meter::SwitchWord1(im) = m_Switch1;
        meter::Ballistics(m) = m_Ballistics;
        meter::Width8000(im) = static_cast<BYTE>(m_Width);
        meter::Transparency(m, 0) = static_cast<BYTE>(m_Transparency);
        meter::Level0VU(im) = static_cast<BYTE>(m_Level0VU);
        meter::M12Group(im) = static_cast<BYTE>(m_M12Group);
        meter::Gain(im) = static_cast<BYTE>(m_Gain);
        if (G_ProductMode == 3) {
            // The record holds absolute levels, while m_High and m_Low are relative to the offset
            // in this mode.
            meter::SoundHigh(im) = static_cast<BYTE>(m_High + Offset3());
            meter::SoundLow(im) = static_cast<BYTE>(m_Low + Offset3());
            meter::M34Group(im) = static_cast<BYTE>(m_M34Group);
        } else {
            meter::TestMode(m, 0) = meter::AudioStateBit(m, 6) ? m_TestMode : 0;
            meter::SoundHigh(im) = static_cast<BYTE>(m_High);
            meter::SoundLow(im) = static_cast<BYTE>(m_Low);
            meter::M34Group(im) = static_cast<BYTE>(m_M34Group == 4 ? 16 : m_M34Group);
            meter::PhaseHigh(im) = static_cast<BYTE>(m_PhaseHigh);
            meter::PhaseLow(im) = static_cast<BYTE>(m_PhaseLow);
        }
        SendImage();
        RepaintImage();
    }
    EndDialog(IDOK);
}

// Undoes the live group sends: each saved ballistics byte goes back into its record, then the
// stored values of four images are sent again. The byte must be back before StoredMeter8000Values
// is given the member. If no group send took place the list is empty and nothing happens.
void D_SetMeter::ResendGroup() {
    for (const MemberBallistics& b : m_MemberBallistics) {
        tmodule& member = G_Module[b.link][b.id];
        meter::Ballistics(member) = b.ballistics;
        const DWORD date = MainDate(b.link, b.id);
        for (int i = 0; i < 4; ++i) {
            timage& im = member.B_Image[0][i];
            SendMeter8000(b.link, b.id, i, StoredMeter8000Values(member, im, 0));
            if (Family15(member) && date >= kPhaseDate)
                G_ZOLNet[b.link].RUV_8000_Phase(b.id, 0, i, static_cast<char>(meter::PhaseLow(im)),
                                                static_cast<char>(meter::PhaseHigh(im)));
        }
        if (Family15(member) && date >= kBallisticsDate) SendBallistics(b.link, b.id, b.ballistics);
    }
}

// Without a change the dialog just closes. Otherwise the records are put right first and the
// module is sent the stored values afterwards; the reverse order would resend the abandoned ones.
void D_SetMeter::OnCancel() {
    if (m_Changed) {
        tmodule& m = M();
        timage& im = Im();
        W_ImageWnd* w = Window(m_nLink, m_nID, m_nImage);
        // The width bar writes the record at once: its value of the opening back in every variant.
        meter::Width8000(im) = static_cast<BYTE>(m_WidthAtOpening);
        if (G_ProductMode == 2) {
            // In mode 2 SendImage has written the switches live, and its window re-read may have
            // replaced the goal rates, so both return to their opening values.
            meter::IsMeterOn(im) = m_SwitchAtOpening;
            meter::SwitchWord1(im) = m_Switch1AtOpening;
            im.I_CropGoalLeftRate = m_SavedRates[0];
            im.I_CropGoalTopRate = m_SavedRates[1];
            im.I_CropGoalRightRate = m_SavedRates[2];
            im.I_CropGoalBottomRate = m_SavedRates[3];
        }
        if (m_nMode == 1) ResendGroup();
        if (G_ProductMode == 2) {
            if (w) {
                w->SendMeter(0);
                w->Invalidate(TRUE);
                w->ApplyGeometry(m_nLink, m_nID, m_nImage, 1, 0, 0);
            }
        } else {
            if (Family15(m) && m_UBDate >= kBallisticsDate)
                SendBallistics(m_nLink, m_nID, meter::Ballistics(m));
            // Phase marks changed live go back to the stored ones.
            if (G_ProductMode != 3 && Family15(m) && m_MainDate >= kPhaseDate &&
                (m_PhaseHigh != meter::PhaseHigh(im) || m_PhaseLow != meter::PhaseLow(im)))
                G_ZOLNet[m_nLink].RUV_8000_Phase(m_nID, 0, m_nImage, static_cast<char>(meter::PhaseLow(im)),
                                                 static_cast<char>(meter::PhaseHigh(im)));
            if (w) {
                w->SendMeter(0);
                w->Invalidate(TRUE);
            }
        }
    }
    EndDialog(IDCANCEL);
}
