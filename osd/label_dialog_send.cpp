// The Label dialog's sending: Update and OK of a meter window's label, the group's labels, the bitmap
// label of a video image, and Cancel.
#include <algorithm>
#include <cstring>

#include "audio/analog_meter_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "osd/bmp_label_send.h"
#include "osd/label_dialog.h"
#include "osd/label_text_check.h"
#include "platform/input.h"

namespace {

// Carries what the Label dialog holds into the label, meter and image tables, and on to windows
// and links. A single meter window goes through StoreEdits, which both Update and OK call and
// which must accept the text before anything else happens. A group instead passes only size and
// colours to its members. Video members go through LabelVideoMember, which can end in
// SendBMPLabel. Cancel copies the undo buffers back over the working label and the meters.
constexpr UINT kBusyCursor = 186;

// Drops bit 7, so 0x8F and 0x0F both give 15; a direct comparison of I_Style does not accept the
// bit 7 form.
int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}

bool SubTypeWide(const tmodule& m) {
    return m.B_SubType == 0 || m.B_SubType == 1 || m.B_SubType == 8 || m.B_SubType == 16;
}

} // namespace

// The check comes before the first write, so refused text leaves the label as it was.
bool D_Label::StoreEdits() {
    const std::string text = GetDlgItemText(IDC_TEXT);
    if (!CheckLabelText(this, text)) return false;
    teq::tlabel& l = Label();
    // With no selection GetCurSel returns -1, which is stored as size 0.
    l.FontSize = BYTE(std::max(0, m_SizeCombo.GetCurSel()));
    // Cleared first so that a shorter text leaves no tail of the old one; text past kMaxChars
    // bytes is cut.
    std::memset(l.text, 0, sizeof l.text);
    std::memcpy(l.text, text.data(), std::min<std::size_t>(text.size(), kMaxChars));
    return true;
}

void D_Label::OnUpdate() {
    if (m_bGroup || !m_pWnd) return;
    // 1.
    if (!StoreEdits()) return;
    W_AnalogMeterWnd& w = *m_pWnd;
    teq::tlabel& l = Label();
    teq::tmeter& first = w.Meter(0);
    const bool dated = w.m_MainBIOS > kLabelLedFirmware;
    // 2.
    if (w.m_MainBIOS < kLabelLedFirmware) {
        // On older firmware the label's place follows the first meter: Y 100 and H 200 put it at
        // 305.
        l.X = int(first.X);
        l.Y = int(first.Y) + int(first.H) + 5;
    }
    // 3.
    const int h = LabelHeightBySize(l.FontSize);
    const tsize out = G_Module[w.m_nLink][w.m_nID].B_OutputSize[w.m_nSid];
    const int bottom = dated ? int(l.Y) + h : int(first.Y) + int(first.H) + h + 5;
    // How far the label's lower edge passes the output: a bottom of 500 on an output 480 high
    // gives 20.
    const int d = bottom - out.height;
    if (d > 0) {
        // 4. The meters and the label move up; at the top the meters shrink to leave the label room.
        const int t = int(first.Y) - d;
        const int meters = w.MeterCount();
        if (t >= 0) {
            // first refers to Meter(0), which this loop overwrites, so t is computed beforehand;
            // the meters end up at one common Y.
            for (int i = 0; i < meters; ++i)
                w.Meter(i).Y = t;
            l.Y = int(l.Y) - d;
        } else {
            // Moving up by d would pass the top edge. With an output height of 480 and h 20, the
            // meters become 455 high and the label starts at 455.
            for (int i = 0; i < meters; ++i) {
                w.Meter(i).Y = 0;
                w.Meter(i).H = out.height - h - 5;
            }
            l.Y = out.height - h - 5;
        }
        w.RescaleMeterInfo(out.width, out.height, TRUE);
    } else {
        // 5.
        G_ZOLNet[w.m_nLink].TEQ_SetLabel_8000(w.m_nID, 1, 1, kTEQLabelSize, m_pLabel, w.m_nSid);
        w.MoveToMeterInfo();
    }
    // 6.
    m_bChanged = TRUE;
}

void D_Label::OnOK() {
    if (!m_bGroup) {
        // Returning without EndDialog keeps the dialog open for another try.
        if (!StoreEdits()) return;
        EndDialog(IDOK);
        return;
    }
    OkGroup();
    EndDialog(IDOK);
}

// Finds the group of the output selected in G_V and passes the chosen size and the label's colours
// to its members on the same link. The text is not applied to a group.
void D_Label::OkGroup() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    if (G_IsSystem_agi != 1 || !G_LinkInUse[link]) return;
    const int group = G_Module[link][id].B_GroupIndex[sid];
    if (group >= kMaxGroups) return;
    const int size = std::max(0, m_SizeCombo.GetCurSel());
    const teq::tlabel& l = Label();
    const int members = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        const tgroupmember& gm = G_GroupMember[group][k];
        // linkIndex counts from 0 and link from 1, so linkIndex 0 matches link 1.
        if (gm.linkKind == 255 || gm.linkIndex + 1 != link || gm.id >= kModuleIDs) continue;
        const int mid = gm.id, msid = std::min<int>(gm.sid, kOutputs - 1);
        tmodule& m = G_Module[link][mid];
        if (m.I_Style == 19) {
            const DWORD bios = ModuleBIOSDate(link, mid);
            // On firmware up to this date, an output whose entry names a different output is
            // passed over.
            if (bios <= kLabelLedFirmware && m.B_TEQInNSid[msid] != msid) continue;
            AnalogMeterWindow* first = G_pTEQMeterWnd[link][mid][msid][0].get();
            const int windows = first ? std::clamp<int>(TEQHeader(first->m_PresetHeader.data()).WindowCount,
                                                        0, kTEQMaxWindows)
                                      : 0;
            for (int w = 0; w < windows; ++w)
                if (AnalogMeterWindow* meter = G_pTEQMeterWnd[link][mid][msid][w].get())
                    meter->SetLabelStyle(size, l.FC, l.BC);
        } else if (m.I_Style == 17 || m.I_Style == 18 || m.I_Style == 20 ||
                   (Family(m) >= 13 && Family(m) <= 16)) {
            LabelVideoMember(link, mid, msid, size, l.FC, l.BC);
        }
    }
}

void D_Label::LabelVideoMember(int link, int id, int sid, int size, const BYTE* fc, const BYTE* bc) {
    tmodule& m = G_Module[link][id];
    const int family = Family(m);
    const DWORD bios = ModuleBIOSDate(link, id);
    const DWORD mainBoard = G_ZOLNet[link].m_MBDBIOSver[id];
    const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < images; ++i) {
        // In families 15 and 16 the size replaces only the low four bits: 0x35 with size 2 becomes
        // 0x32. Style 17 keeps its old size when the selection is 4 or more.
        timage& im = m.B_Image[sid][i];
        // 1.
        if (family == 15 || family == 16)
            im.I_LabelSize = (im.I_LabelSize & ~0x0F) | (size & 0x0F);
        else if (!(m.I_Style == 17 && size >= 4))
            im.I_LabelSize = size;
        // 2.
        std::memcpy(im.I_LabelColor, fc, 3);
        // The background colour starts at byte 4; byte 3 is not written.
        std::memcpy(im.I_LabelColor + 4, bc, 3);
        W_ImageWnd* wnd = G_pImageWnd[link][id][sid][i];
        if (wnd) wnd->SetLabelFont(m_PreviewFontDesc, 0);
        // 3.
        if (im.I_Flags & 1) {
            const bool bitmapFamily =
                family == 15 || family == 16 ||
                (m.I_Style == 17 && m.MBStyle == 122 && mainBoard >= 0x20070515 && bios >= 0x20070515) ||
                (m.I_Style == 17 && (m.B_SubType == 64 || m.B_SubType == 65));
            if (bitmapFamily) {
                const bool bitmapCapable = (family == 15 && bios > 0x20060101) ||
                                           (m.I_Style == 17 && bios > 0x20080203 && m.B_BoardCode == 0x6730);
                // Bit 0 is set here, so a value above 1 means that one of bits 1-7 is set too: 3
                // sends a bitmap, 1 does not.
                if (bitmapCapable && (im.I_Flags & 0xFF) > 1) {
                    if (wnd) wnd->SetLabelFont(m_LabelFontDesc, 0);
                    SendBMPLabel(link, id, sid, i);
                }
                if (wnd) {
                    wnd->RefreshLabelPlacement(0);
                    if (!(im.I_IsFullScreen == 1 || m.I_Style == 17 || !im.I_IsOpen))
                        wnd->ApplyGeometry(link, id, i, 1, sid, 0);
                }
            } else {
                if (family == 13 || family == 18) {
                    char empty[33] = {}, none1[3] = {}, none2[3] = {};
                    G_ZOLNet[link].RUV_SetLabel(id, i, empty, 0, none1, none2,
                                                static_cast<char>(im.I_LabelSize),
                                                static_cast<char>(im.I_LabelPos[0]), 0);
                }
                if (wnd) wnd->RefreshLabelPlacement(0);
            }
        }
        // 4.
        if (wnd) {
            wnd->Invalidate(FALSE);
            wnd->Redraw();
            wnd->UpdateOutputWindows(link, id);
        }
    }
}

bool D_Label::ScalerDated(int link, int id) {
    return G_Module[link][id].I_Style == 17 && G_ZOLNet[link].m_UBBIOSver[id] > 0x20100119;
}

// Bits 6-7 of the flags give kind, so 0x40 is 1 and 0x80 is 2. A result of 0 means that the image
// takes no bitmap label, and SendBMPLabel then stops.
WORD D_Label::BMPLabelLimit(int link, int id, int output, int image) {
    const tmodule& m = G_Module[link][id];
    const int kind = (m.B_Image[output][image].I_Flags >> 6) & 3;
    if (m.I_Style == 17 && kind == 2) return 0;
    const bool wide = (m.I_Style == 17 && SubTypeWide(m)) || kind == 1;
    if (ScalerDated(link, id)) return wide ? 1536 : 768;
    return wide ? 1792 : 896;
}

// True means that the label was handed on for sending, not that the module accepted it.
bool D_Label::SendBMPLabel(int link, int id, int output, int image) {
    // 1, 2.
    const WORD limit = BMPLabelLimit(link, id, output, image);
    if (limit == 0) return false;
    // 3, 4.
    SendImageBmpLabel(this, link, id, output, image,
                      ScalerDated(link, id) ? m_PreviewFontDesc : m_LabelFontDesc, limit);
    return true;
}

void D_Label::OnCancel() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // Both copies must come before RescaleMeterInfo, so that it works on the restored values.
    // Without a meter window only the label is restored.
    std::memcpy(m_pLabel, m_UndoLabel.data(), kTEQLabelSize);
    if (m_pWnd) {
        std::memcpy(m_pWnd->m_MeterInfo.data(), m_UndoMeter.data(), kTEQMeterSize);
        const tsize out = G_Module[m_pWnd->m_nLink][m_pWnd->m_nID].B_OutputSize[m_pWnd->m_nSid];
        m_pWnd->RescaleMeterInfo(out.width, out.height, TRUE);
    }
    EndDialog(IDCANCEL);
}
