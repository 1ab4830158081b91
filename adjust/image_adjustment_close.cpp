// The Image Adjustment dialog's channel radios, gamma curve, OK and Cancel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adjust/gamma_scale.h"
#include "adjust/image_adjustment.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/tagwright.h"
#include "startup/command_log.h"

namespace {

constexpr UINT kBusyCursor = 186;

} // namespace

// A click is sorted by its control id before the base class sees it: ids in the image radio range
// change the image, and any other id goes to OnChannel, which ignores ids outside its four groups.
// The base call always follows, so handlers for the same click that it dispatches run after this
// work.
BOOL D_ImageAdjustment::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED) {
        if (id >= IDC_FIRST_IMAGE_RADIO && id < IDC_FIRST_IMAGE_RADIO + kImagesPerOutput)
            SelectImage(int(id));
        else
            OnChannel(id);
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The channel radios: All, Red, Green, Blue of the two keys, the VGA gain and the gamma.
void D_ImageAdjustment::OnChannel(UINT id) {
    tmodule& m = Module();
    const auto show = [this](UINT slider, UINT box, int value) {
        Control<CScrollBar>(slider)->SetScrollPos(value);
        SetDlgItemInt(box, value);
    };
    // Channel 0 (All) shares the first byte with red: channels 0 and 1 read three[0], 2 reads
    // three[1] and 3 reads three[2].
    const auto byteOf = [](const BYTE* three, int channel) { return three[channel == 0 ? 0 : channel - 1]; };
    if (id >= IDC_KEY_HIGH_RADIO && id < IDC_KEY_HIGH_RADIO + 4) {
        m_KeyHighChannel = int(id - IDC_KEY_HIGH_RADIO);
        show(IDC_KEY_HIGH, IDC_KEY_HIGH_BOX, byteOf(m.B_ColorKey[m_SID], m_KeyHighChannel));
    } else if (id >= IDC_KEY_LOW_RADIO && id < IDC_KEY_LOW_RADIO + 4) {
        m_KeyLowChannel = int(id - IDC_KEY_LOW_RADIO);
        // The six bytes of B_ColorKey hold the high key first; the low key's three bytes start at
        // offset 3.
        show(IDC_KEY_LOW, IDC_KEY_LOW_BOX, byteOf(m.B_ColorKey[m_SID] + 3, m_KeyLowChannel));
    } else if (id >= IDC_VGA_GAIN_RADIO && id < IDC_VGA_GAIN_RADIO + 4) {
        m_VGAChannel = int(id - IDC_VGA_GAIN_RADIO);
        show(IDC_VGA_GAIN, IDC_VGA_GAIN_BOX, byteOf(m.B_VGAGain[m_SID], m_VGAChannel));
    } else if (id >= IDC_GAMMA_RADIO && id < IDC_GAMMA_RADIO + 4) {
        const int channel = int(id - IDC_GAMMA_RADIO);
        // All takes the byte of the channel selected before (red when All was selected already).
        const int from = channel == 0 ? m_GammaChannel : channel;
        const BYTE* gamma = m.B_Gamma[m_SID];
        // from has to be worked out before this assignment, because it needs the channel selected
        // until now. After Blue (3), a click on All gives from = 3, so the bar moves to byte 2.
        m_GammaChannel = channel;
        Control<CScrollBar>(IDC_GAMMA)->SetScrollPos(byteOf(gamma, from));
        SetDlgItemText(IDC_GAMMA_BOX, GammaText(byteOf(gamma, channel), true));
        // The repaint makes OnPaint draw the curve of the channel just chosen.
        Invalidate();
    }
}

void D_ImageAdjustment::OnPaint() {
    // Built before the early returns because the constructor validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (Family() != 15 && Family() != 16) return;
    CWnd* frame = GetDlgItem(IDC_GAMMA_FRAME);
    if (!frame) return;
    RECT r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    dc.FillSolidRect(r, RGB(0x80, 0x80, 0x80));
    // Leaves one pixel free on each side. In a frame of 202 by 102, w is 200 and h is 100: entry
    // 128 lands 100 pixels along, and a table value of 255 rises 255 * 100 / 256 = 99 pixels, so
    // the curve stays inside the frame.
    const int w = int(r.right - r.left) - 2, h = int(r.bottom - r.top) - 2;
    const BYTE* table = m_GammaTable[m_GammaChannel == 0 ? 0 : m_GammaChannel - 1];
    dc.MoveTo(int(r.left) + 1, int(r.bottom) - 1);
    for (int i = 0; i < 256; ++i)
        dc.LineTo(int(r.left) + 1 + i * w / 256, int(r.bottom) - 1 - table[i] * h / 256);
}

// The picture values of images 1 to 4 as one line of the link's command log, handed over by value as
// the link objects hand over theirs.
void D_ImageAdjustment::SendCommandLogLine() {
    // The log line is optional: a link out of range, a link with no command state or an unset host
    // hook ends the call quietly.
    if (m_Link < 1 || m_Link >= 15 || !G_pCommandStates[m_Link]) return;
    const auto hook = ctrl_zol::GetHostHooks().traceLine;
    if (!hook) return;
    const timage* im = Module().B_Image[m_SID];
    char line[256];
    // Images 1 to 4 are read whether they are open or not. snprintf cuts the text to the buffer,
    // terminator included, and the buffer is gone once this method returns.
    std::snprintf(
        line, sizeof line, "w0: %d %d %d %d %d\tw1: %d %d %d %d %d w2: %d %d %d %d %d w3: %d %d %d %d %d",
        im[0].I_Adjust[0], im[0].I_Adjust[1], im[0].I_Adjust[2], im[0].I_Adjust[6], im[0].I_Adjust[7],
        im[1].I_Adjust[0], im[1].I_Adjust[1], im[1].I_Adjust[2], im[1].I_Adjust[6], im[1].I_Adjust[7],
        im[2].I_Adjust[0], im[2].I_Adjust[1], im[2].I_Adjust[2], im[2].I_Adjust[6], im[2].I_Adjust[7],
        im[3].I_Adjust[0], im[3].I_Adjust[1], im[3].I_Adjust[2], im[3].I_Adjust[6], im[3].I_Adjust[7]);
    hook(G_pCommandStates[m_Link]->GetSafeHwnd(), ctrl_zol::kMsgComTraceLine, line);
}

void D_ImageAdjustment::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // Type 19 and links out of range skip all sending and only drop the label and close.
    if (Type() != 19 && m_Link >= 1 && m_Link < kLinkSlots) {
        const int family = Family();
        if (HasOpenImage() && m_Changed) {
            BYTE kinds[kImagesPerOutput] = {};
            // AskKinds runs only when KindsRule holds. If it then fails, StoreValues gets a null
            // pointer, which it can tell apart from an array of zeros.
            const bool known = !KindsRule() || AskKinds(kinds);
            const bool hd = HDBoard() && (family == 13 || family == 15 || family == 16 || family == 18);
            StoreValues(m_SelImage, known ? kinds : nullptr, hd);
        }
        if (Module().I_IsVgaRouterLayout() == 1) SendLabelSettingsAll(-1);
        FinalRaising();
        RouterRestore();
        SendCommandLogLine();
        WindowGroupVisibility();
    }
    JRP_DelStatic(kLabelSlot);
    EndDialog(IDOK);
}

void D_ImageAdjustment::OnCancel() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // Leaves before the module's tables are indexed with an invalid link.
    if (m_Link < 1 || m_Link >= kLinkSlots) return EndDialog(IDCANCEL);
    tmodule& m = Module();
    const int family = Family();
    // gain and gamma point into the live module table. The send methods take no values, so each
    // restore copies the saved bytes in first and sends afterwards.
    BYTE* gain = m.B_VGAGain[m_SID];
    BYTE* gamma = m.B_Gamma[m_SID];
    if (Type() == 19) {
        std::memcpy(gain, m_SavedVGAGain, 3);
        SendVGAGain();
    } else {
        if (m.I_IsVgaRouterLayout() == 1) SendLabelSettingsAll(-1);
        std::memcpy(m.B_ColorKey[m_SID], m_SavedColorKey, 6);
        SendColorKey();
        // The VGA gain and the gamma are put back whenever they differ from what the dialog found,
        // Default included.
        if (m_VGAGainSaved && (m_VGAGainFlag || std::memcmp(gain, m_SavedVGAGain, 3) != 0)) {
            std::memcpy(gain, m_SavedVGAGain, 3);
            SendVGAGain();
        }
        const bool gammaFamily = family == 15 || family == 16;
        bool gammaSent = false;
        // Open images are restored and resent one by one, and only if something was changed;
        // closed images are left alone.
        if (!m_NoImage && m_Changed) {
            for (int j = 0; j < ImageCount(); ++j) {
                timage& im = Image(j);
                if (im.I_IsOpen != 1) continue;
                std::memcpy(im.I_Adjust, m_Saved[j].adjust, sizeof im.I_Adjust);
                std::memcpy(im.I_AdjustBytes, m_Saved[j].bytes, sizeof im.I_AdjustBytes);
                ResendImage(j);
            }
            // Family 15 gets its gamma again after its images even if the bytes never changed.
            // gammaSent then keeps the comparison below from sending it twice; family 16, or
            // family 15 without changed images, relies on that comparison alone.
            if (family == 15) {
                std::memcpy(gamma, m_SavedGamma, 3);
                SendGamma();
                gammaSent = true;
            }
        }
        if (gammaFamily && !gammaSent && std::memcmp(gamma, m_SavedGamma, 3) != 0) {
            std::memcpy(gamma, m_SavedGamma, 3);
            SendGamma();
        }
        FinalRaising();
        RouterRestore();
        if (gammaFamily) std::memcpy(gamma, m_SavedGamma, 3);
    }
    WindowGroupVisibility();
    JRP_DelStatic(kLabelSlot);
    EndDialog(IDCANCEL);
}
