// The bitmap-label resources dialog: the pairs' shares, their captions and what OK stores and sends.
#include "output/bmp_label_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "osd/setting_osd_tables.h"
#include "platform/ddx.h"

namespace {

constexpr int kBitmapOn = 0x02, kShareBits = 0xC0;
// Share bits 6-7: 0 half, 1 all, 2 none.
constexpr int kHalf = 0x00, kAll = 0x40, kNone = 0x80;

// The unused value 3 counts as none as well. That agrees with OnInitDialog, which clears a box
// whenever bit 7 is set.
int ShareOf(int flags) {
    switch ((flags & kShareBits) >> 6) {
    case 0:
        return 50;
    case 1:
        return 100;
    default:
        return 0;
    }
}

bool In(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Sub-types whose two or four computer windows are captioned at 100 %.
int AllComputerBoxes(int subType) {
    if (subType == 0 || subType == 16) return 2;
    return subType == 1 ? 4 : 0;
}

} // namespace

D_BMPLabelResources::D_BMPLabelResources(CWnd* parent) : CDialog(IDD, parent) {}

tmodule& D_BMPLabelResources::Module() const {
    return G_Module[m_nLink][m_nID];
}

// Held to the number of boxes, because the result bounds loops that index both the boxes and the
// image table.
int D_BMPLabelResources::Images() const {
    return std::clamp(int(Module().B_ImageCount[m_nSID]), 0, kBoxes);
}

// Pair k is made of box 2k for the computer and box 2k + 1 for the video. Sub-types outside both
// lists have no pairs, so for them the loops in OnCmdMsg and OnOK do nothing.
int D_BMPLabelResources::SharedPairs() const {
    const int sub = Module().B_SubType;
    if (In(sub, {2, 3, 4, 18, 20, 64, 65, 10, 12})) return 2;
    return In(sub, {5, 6, 7}) ? 4 : 0;
}

void D_BMPLabelResources::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The control IDs are derived from the first one, so the boxes must keep consecutive IDs in
    // the dialog resource.
    for (int i = kBoxes - 1; i >= 0; --i)
        DDX_Control(pDX, int(IDC_COMPUTER1) + i, m_Box[i]);
}

// Pair 1 with shares 100 and 0 writes "Computer 2 (100%)" on box 2 and "Video 2 (0%)" on box 3.
void D_BMPLabelResources::CaptionPair(int k, int computerShare, int videoShare) {
    char text[40];
    std::snprintf(text, sizeof text, "Computer %d (%d%%)", k + 1, computerShare);
    m_Box[2 * k].SetWindowText(text);
    std::snprintf(text, sizeof text, "Video %d (%d%%)", k + 1, videoShare);
    m_Box[2 * k + 1].SetWindowText(text);
}

BOOL D_BMPLabelResources::OnInitDialog() {
    CDialog::OnInitDialog();
    // The three indexes must be set before the first call of Module() or Images(), which look the
    // tables up with them.
    m_nLink = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    m_nSID = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    const tmodule& m = Module();
    // 2.
    for (int i = 0; i < Images(); ++i)
        m_Box[i].SetCheck((m.B_Image[m_nSID][i].I_Flags & 0x80) == 0 ? BST_CHECKED : BST_UNCHECKED);
    // 3.
    const int sub = m.B_SubType;
    // Boxes from this index on are greyed out. A sub-type in neither list, such as 5, keeps all
    // its boxes enabled.
    int firstDisabled = kBoxes;
    if (In(sub, {0, 8, 16}))
        firstDisabled = 2;
    else if (In(sub, {1, 2, 3, 4, 10, 12, 18, 20, 64, 65}))
        firstDisabled = 4;
    for (int i = firstDisabled; i < kBoxes; ++i)
        m_Box[i].EnableWindow(FALSE);
    // 4. Sub-types 10 and 12 keep the template's captions until a box changes.
    char text[40];
    // No sub-type is both here and in SharedPairs, so these captions are not overwritten by the
    // pair captions below.
    for (int i = 0; i < AllComputerBoxes(sub); ++i) {
        std::snprintf(text, sizeof text, "Computer %d (100%%)", i + 1);
        m_Box[i].SetWindowText(text);
    }
    if (!In(sub, {10, 12}))
        for (int k = 0; k < SharedPairs(); ++k)
            CaptionPair(k, ShareOf(m.B_Image[m_nSID][2 * k].I_Flags),
                        ShareOf(m.B_Image[m_nSID][2 * k + 1].I_Flags));
    // 5.
    if (G_ProductMode == 1) {
        // The smaller form hides the boxes from the fifth on, shortens the dialog and moves both
        // buttons up by the same amount, so they stay inside it.
        for (int i = 4; i < kBoxes; ++i)
            m_Box[i].ShowWindow(SW_HIDE);
        RECT r;
        GetWindowRect(&r);
        r.bottom -= kShorterInProductMode1;
        MoveWindow(r);
        for (int id : {IDOK, IDCANCEL}) {
            CWnd* button = GetDlgItem(id);
            RECT b;
            button->GetWindowRect(&b);
            // A child window is moved in its parent's client coordinates, while GetWindowRect
            // reports screen coordinates.
            ScreenToClient(&b);
            // Top and bottom move together, so the button keeps its height.
            b.top -= kShorterInProductMode1;
            b.bottom -= kShorterInProductMode1;
            button->MoveWindow(b);
        }
    }
    return TRUE;
}

// A pair never stays with both boxes clear: both clear or both checked is 50 / 50.
BOOL D_BMPLabelResources::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Runs for a click on any box and goes through all pairs, not just the clicked one. A message
    // that carries extra data goes straight to the base class.
    if (code == CN_COMMAND && extra == nullptr && id >= IDC_COMPUTER1 && id < IDC_COMPUTER1 + kBoxes)
        for (int k = 0; k < SharedPairs(); ++k) {
            const bool computer = m_Box[2 * k].GetCheck() == BST_CHECKED;
            const bool video = m_Box[2 * k + 1].GetCheck() == BST_CHECKED;
            // Clearing the last checked box of a pair therefore checks both again: with Video
            // already clear, a click that clears Computer ends at 50 / 50.
            if (computer == video) {
                m_Box[2 * k].SetCheck(BST_CHECKED);
                m_Box[2 * k + 1].SetCheck(BST_CHECKED);
                CaptionPair(k, 50, 50);
            } else {
                CaptionPair(k, computer ? 100 : 0, computer ? 0 : 100);
            }
        }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_BMPLabelResources::OnOK() {
    tmodule& m = Module();
    // The flags must be copied before the share bits change below, because AlignLabels finds out
    // what a label gained or lost by comparing old with new.
    BYTE oldFlags[kBoxes] = {};
    for (int i = 0; i < Images(); ++i)
        oldFlags[i] = BYTE(m.B_Image[m_nSID][i].I_Flags & 0xFF);
    // A pair is stored only if both its images exist: with three images, pair 0 is written and
    // pair 1 is left alone.
    for (int k = 0; k < SharedPairs() && 2 * k + 1 < Images(); ++k) {
        const bool computer = m_Box[2 * k].GetCheck() == BST_CHECKED;
        const bool video = m_Box[2 * k + 1].GetCheck() == BST_CHECKED;
        const int shares[2] = {computer == video ? kHalf
                               : computer        ? kAll
                                                 : kNone,
                               computer == video ? kHalf
                               : computer        ? kNone
                                                 : kAll};
        for (int j = 0; j < 2; ++j) {
            int& flags = m.B_Image[m_nSID][2 * k + j].I_Flags;
            // Only bits 6 and 7 are replaced. The label's on bit has to survive, since AlignLabels
            // tests it: 0x42 set to half becomes 0x02.
            flags = (flags & ~kShareBits) | shares[j];
        }
    }
    // For other modules the new share bits are stored and their labels are left as they are.
    if (Type17TakesBmpLabels(m_nLink, m_nID)) AlignLabels(oldFlags);
    CDialog::OnOK();
}

// Passes over the output's images: labels losing their memory go off under their default names; the
// labels that keep or gain memory are rendered and sent again; the others placed again.
void D_BMPLabelResources::AlignLabels(const BYTE* oldFlags) {
    tmodule& m = Module();
    const int n = Images();
    const auto window = [&](int i) { return G_pImageWnd[m_nLink][m_nID][m_nSID][i]; };
    const auto wasOn = [&](int i) { return (oldFlags[i] & kBitmapOn) != 0; };
    // Reads the live flags, unlike wasOn, so the later passes see the labels that the first pass
    // switches off.
    const auto isOn = [&](int i) { return (m.B_Image[m_nSID][i].I_Flags & kBitmapOn) != 0; };
    const auto share = [&](int i) { return ShareOf(m.B_Image[m_nSID][i].I_Flags); };
    const bool computersOnly = In(m.B_SubType, {0, 1, 8});
    for (int i = 0; i < n; ++i) {
        timage& im = m.B_Image[m_nSID][i];
        W_ImageWnd* w = window(i);
        // Takes just the labels that were on and whose share fell from half or all to none.
        if (share(i) == 0 && ShareOf(oldFlags[i]) != 0 && wasOn(i)) {
            im.I_Flags &= ~kBitmapOn;
            char name[32];
            if (computersOnly)
                std::snprintf(name, sizeof name, "Computer %d", i + 1);
            else
                std::snprintf(name, sizeof name, i % 2 == 0 ? "Computer %d" : "Video %d", i / 2 + 1);
            // The whole field is cleared first: it removes the tail of a longer old text and
            // supplies the terminator, which the copy below leaves out.
            std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
            std::memcpy(im.I_LabelText, name, std::strlen(name));
            if (w) {
                w->RefreshLabelPlacement(0);
                // The remaining font fields stay zero, which leaves the choice of weight, width
                // and so on to the system's defaults. The height comes from the low four bits of
                // the label size.
                LOGFONT lf{};
                lf.lfHeight = WindowTextHeight(im.I_LabelSize & 0x0F);
                std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
                w->SetLabelFont(lf, 0);
                w->Invalidate(TRUE);
            }
        } else if (!wasOn(i) && w) {
            w->RefreshLabelPlacement(0);
        }
    }
    // Without a control window or its option panel no label is sent, but the placing below still
    // takes place.
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    if (panel) {
        // Labels cut from all to half go out before those that now hold all. A label that was at
        // half and stays there is in neither group and isn't sent again.
        for (int i = 0; i < n; ++i)
            if (isOn(i) && share(i) == 50 && ShareOf(oldFlags[i]) == 100 && wasOn(i))
                panel->SendBmpLabel(m_nLink, m_nID, m_nSID, i);
        for (int i = 0; i < n; ++i)
            if (isOn(i) && share(i) == 100) panel->SendBmpLabel(m_nLink, m_nID, m_nSID, i);
    }
    // Labels switched off in the first pass were on before, so they are skipped here.
    for (int i = 0; i < n; ++i)
        if (!isOn(i) && !wasOn(i) && window(i)) window(i)->RefreshLabelPlacement(0);
}
