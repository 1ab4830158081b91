// The underscan dialog sending: the underscan command, the re-crop of a full-screen output or the
// window position of older boards; OK for the image or the group; Cancel.
#include <algorithm>

#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "output/command_result.h"
#include "output/underscan.h"

namespace {

constexpr BYTE kCompositeNTSC = 64;

bool Is288Lines(int standard) {
    return standard == 1 || standard == 3 || standard == 5 || standard == 7 || standard == 9;
}

// The re-crop's output width and line count (A, B) for the output's mode code and standard; false
// where the mode takes no re-crop.
bool ReCropSize(int code, int standard, int* a, int* b) {
    switch (code) {
    case 2:
        *a = 512, *b = 384;
        return true;
    case 9:
        *a = 640, *b = standard != 0 ? 512 : 468;
        return true;
    case 10:
        if (standard != 0 && standard != 1) return false;
        *a = 640, *b = standard == 0 ? 468 : 512;
        return true;
    case 22:
        *a = 640, *b = 384;
        return true;
    default:
        return false;
    }
}

int ModeCode(const tmodule& m) {
    const int index = m.B_OutputMode[0];
    return index >= 0 && index < kOutputModeCount ? G_OutputModeCode[index] : 0;
}

int Underscan(CZOL_Net& net, int link, int id, int image, const int* v) {
    return TraceFailedCommand("RUV_Adj_Underscan", link, id,
                              net.RUV_Adj_Underscan(id, image, char(v[D_Underscan::kLeft]),
                                                    char(v[D_Underscan::kTop]), char(v[D_Underscan::kWidth]),
                                                    char(v[D_Underscan::kHeight]),
                                                    char(v[D_Underscan::kSwitch]), 0));
}

} // namespace

void D_Underscan::Send(const int* v, bool aspects) {
    tmodule& m = Module();
    const timage& im = Image();
    CZOL_Net& net = G_ZOLNet[m_nLink];
    if (m_bCommand) {
        Underscan(net, m_nLink, m_nID, m_nImage, v);
        return;
    }
    const int standard = m.B_VideoStandard[0];
    if (m.B_FullScreen[0] == 1) {
        int a = 0, b = 0;
        if (!ReCropSize(ModeCode(m), standard, &a, &b)) return;
        net.re_crop(m_nID, m.B_FullScreenImage[0], v[kLeft], float(v[kWidth]), a,
                    Is288Lines(standard) ? 288.0f : 240.0f, b, v[kTop], v[kHeight], 1);
        return;
    }
    const int family = m.I_Style & 0x7F;
    if (im.I_IsOpen != 1 || family == 8 || family == 9 || family == 11 || m.I_Style < 0 || m.I_Style > 254)
        return;
    net.RUV_Insidevari(m_nID, m_nImage, 2, im.I_DisplayValue);
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
    if (family == 13 && (im.I_Flags & 1)) r.bottom -= LabelHeight(G_LabelFontHeight, im.I_LabelSize & 0x0F);
    const int* off = m.B_InputOffset[0];
    const POINT none{0, 0};
    net.Tessel_Set_VideoPos(m_nID, m_nImage, standard, ModeCode(m), r.left, r.top, r.right, r.bottom, off[0],
                            off[1], off[2], off[3], 0, v[kLeft], v[kWidth], v[kTop], v[kHeight], 0,
                            aspects ? im.I_SDAspect : none, aspects ? im.I_HDAspect : none, 0,
                            im.PCAspectPair());
    if (family == 13 || family == 18)
        if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) w->SendMeter(im.I_Meter.Bytes[0]);
}

void D_Underscan::OnOK() {
    if (m_bChanged) {
        if (m_bGroup) {
            // The dialog's module showed every step: where the group took none, it gets its own
            // values back, so the module shows what its record and presets keep.
            if (!OkForGroup()) Send(Image().I_Underscan, true);
        } else {
            timage& im = Image();
            std::copy(m_Value, m_Value + 5, im.I_Underscan);
            Send(im.I_Underscan, true);
        }
    }
    CDialog::OnOK();
}

// The composite-NTSC images of the group's family-15 members take the values; each member's own
// board decides whether it takes the underscan command.
bool D_Underscan::OkForGroup() {
    bool own = false;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
        tmodule& member = G_Module[link][id];
        if ((member.I_Style & 0x7F) != 15) return;
        BYTE types[8] = {};
        G_ZOLNet[link].RUV_Check_SignalType(id, types, 0);
        for (int j = 0; j < 4; ++j) {
            if (types[j] != kCompositeNTSC) continue;
            std::copy(m_Value, m_Value + 5, member.B_Image[0][j].I_Underscan);
            if (member.B_BoardClass >= 2) Underscan(G_ZOLNet[link], link, id, j, m_Value);
            own = own || (link == m_nLink && id == m_nID && j == m_nImage);
        }
    });
    return own;
}

// What scrolling showed goes back to the stored values.
void D_Underscan::OnCancel() {
    if (m_bChanged) Send(Image().I_Underscan, true);
    CDialog::OnCancel();
}
