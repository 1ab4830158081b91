// Pattern, Flip Image and Line Lock of the current module.
#include "adjust/module_input_options.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"

namespace {

// Each dialog's OnOK passes its own one of these to RUV_ANY, and the payload layout depends on it:
// two bytes for line lock, three for pattern, one for flip.
constexpr char kTypeLineLock = 22, kTypePattern = 35, kTypeFlip = 45;
// The switch bytes: colour bar on, metadata, AFD detect, pattern kind, DVI loop out.
constexpr int kColorBarOn = 0, kPatternKind = 3, kDVILoopOut = 4;
// The hexadecimal digits read as year, month and day, so a plain unsigned comparison puts two
// dates in calendar order.
constexpr DWORD kLineLockDate = 0x20080124, kOstrellLineLockDate = 0x20080501;
constexpr int kDecoderRegister = 8, kDecoderLocked = 0xA8, kDecoderFree = 0xB0;

// The dialogs keep no copy of the selection. Every call looks up G_nCom and G_nID again, so both
// must be valid indexes and stay unchanged from OnInitDialog to OnOK.
tmodule& CurrentModule() {
    return G_Module[G_V.G_nCom][G_V.G_nID];
}
CZOL_Net& CurrentNet() {
    return G_ZOLNet[G_V.G_nCom];
}
DWORD CurrentBIOSDate() {
    return ModuleBIOSDate(G_V.G_nCom, G_V.G_nID);
}
// Only the output is clamped, so a G_nSID of -1 gives output 0; the image index must already be
// valid.
timage& CurrentImage(int image) {
    return CurrentModule().B_Image[std::clamp(G_V.G_nSID, 0, kOutputs - 1)][image];
}

bool OneOf(int v, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Which line lock rule a module follows, and the images its boxes stand for.
enum class LineLockRule { None, Decoder, Processes, ZOL8000 };

// Family drops the top bit of the style byte, but types 17 and 18 are compared whole. A style of
// 143 therefore counts as family 15, while 145 does not count as type 17.
LineLockRule RuleOf(const tmodule& m, DWORD d) {
    const int t = m.I_Style, family = t & 0x7F;
    if (family == 15 && d < kLineLockDate) return LineLockRule::Decoder;
    // A BIOS dated exactly on the limit already belongs to the newer rule.
    if ((family == 15 && d >= kLineLockDate) || (t == 18 && d >= kOstrellLineLockDate))
        return LineLockRule::Processes;
    if (t == 17 && d >= kLineLockDate) return LineLockRule::ZOL8000;
    return LineLockRule::None;
}

// The images (processes) the ZOL-8000's "Video" boxes stand for, by sub-type; none for the others.
std::vector<int> VideoImages(int subType) {
    // The position in the list is the box number: here box 0 stands for image 1 and box 1 for
    // image 3.
    if (OneOf(subType, {2, 3, 4, 10, 12, 18, 20, 64, 65})) return {1, 3};
    if (OneOf(subType, {5, 6, 7})) return {1, 3, 5, 7};
    return {};
}

} // namespace

// Pattern.

D_Pattern::D_Pattern(CWnd* parent) : CDialog(IDD, parent) {}

// Greying the radios leaves their choice in place, so OnOK still stores the pattern kind while the
// pattern is off.
void D_Pattern::EnableRadios() {
    const BOOL on = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    EnableDlgItem(IDC_COLOR_BAR, on);
    EnableDlgItem(IDC_CROSS_HATCH, on);
}

BOOL D_Pattern::OnInitDialog() {
    CDialog::OnInitDialog();
    const BYTE* s = CurrentModule().B_SwitchBytes;
    // Any stored kind other than 1 shows as the colour bar.
    CheckRadioButton(IDC_COLOR_BAR, IDC_CROSS_HATCH, s[kPatternKind] == 1 ? IDC_CROSS_HATCH : IDC_COLOR_BAR);
    CheckDlgButton(IDC_ENABLE, s[kColorBarOn] != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Must follow the setting of the enable box, whose state it reads.
    EnableRadios();
    return TRUE;
}

BOOL D_Pattern::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (id == IDC_ENABLE && code == BN_CLICKED) EnableRadios();
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_Pattern::OnOK() {
    BYTE* s = CurrentModule().B_SwitchBytes;
    s[kPatternKind] = IsDlgButtonChecked(IDC_CROSS_HATCH) == BST_CHECKED ? 1 : 0;
    s[kColorBarOn] = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED ? 1 : 0;
    // The message carries all three switches, so the DVI loop out byte goes along with its
    // recorded value although this dialog does not edit it.
    unsigned char payload[3] = {s[kColorBarOn], s[kPatternKind], s[kDVILoopOut]};
    CurrentNet().RUV_ANY(G_V.G_nID, kTypePattern, payload, 0);
    CDialog::OnOK();
}

// Flip Image.

D_FlipImage::D_FlipImage(CWnd* parent) : CDialog(IDD, parent) {}

// Loading and storing both take their loop limit from here, so they cover the same boxes.
int D_FlipImage::Computers() const {
    return CurrentModule().B_SubType == 0 ? 2 : 4;
}

BOOL D_FlipImage::OnInitDialog() {
    CDialog::OnInitDialog();
    const int n = Computers();
    for (int i = n; i < 4; ++i) {
        EnableDlgItem(IDC_FIRST_HORIZONTAL + i, FALSE);
        EnableDlgItem(IDC_FIRST_VERTICAL + i, FALSE);
    }
    const BYTE flip = CurrentModule().B_Flip;
    // The low four bits flip horizontally and the high four vertically, one bit per computer: 0x21
    // ticks horizontal for the first computer and vertical for the second.
    for (int i = 0; i < n; ++i) {
        CheckDlgButton(IDC_FIRST_HORIZONTAL + i, (flip >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_FIRST_VERTICAL + i, (flip >> (4 + i)) & 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void D_FlipImage::OnOK() {
    BYTE& flip = CurrentModule().B_Flip;
    // This clears the record itself, so with two computers the bits of the third and fourth end up
    // 0.
    flip = 0;
    for (int i = 0; i < Computers(); ++i) {
        if (IsDlgButtonChecked(IDC_FIRST_HORIZONTAL + i) == BST_CHECKED) flip |= BYTE(1 << i);
        if (IsDlgButtonChecked(IDC_FIRST_VERTICAL + i) == BST_CHECKED) flip |= BYTE(1 << (4 + i));
    }
    CurrentNet().RUV_ANY(G_V.G_nID, kTypeFlip, &flip, 0);
    CDialog::OnOK();
}

// Line Lock.

D_LineLock::D_LineLock(CWnd* parent) : CDialog(IDD, parent) {}

void D_LineLock::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int k = 0; k < 4; ++k)
        DDX_Control(pDX, IDC_FIRST_PROCESS + k, m_Process[k]);
}

BOOL D_LineLock::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = CurrentModule();
    // Only the Processes and ZOL8000 rules load ticks from the record; under the other two the
    // boxes are left as the template made them.
    const LineLockRule rule = RuleOf(m, CurrentBIOSDate());
    if (rule == LineLockRule::Processes)
        for (int k = 0; k < 4; ++k)
            m_Process[k].SetCheck(CurrentImage(k).I_CropKey.LineLock() == 1 ? BST_CHECKED : BST_UNCHECKED);
    if (rule == LineLockRule::ZOL8000) {
        for (int k = 0; k < 4; ++k)
            m_Process[k].SetWindowText("Video " + std::to_string(k + 1));
        const std::vector<int> images = VideoImages(m.B_SubType);
        if (images.size() == 2)
            for (int k = 2; k < 4; ++k)
                m_Process[k].EnableWindow(FALSE);
        // Box k shows image images[k], so with images 1 and 3 the second box shows image 3. An
        // empty list loads nothing.
        for (size_t k = 0; k < images.size(); ++k)
            m_Process[k].SetCheck(CurrentImage(images[k]).I_CropKey.LineLock() == 1 ? BST_CHECKED
                                                                                    : BST_UNCHECKED);
    }
    if (G_ProductMode == 1) {
        // The boxes are hidden, not cleared: under the Processes rule OnOK still reads them and
        // sends back the state loaded above.
        for (int k = 2; k < 4; ++k)
            m_Process[k].ShowWindow(SW_HIDE);
        RECT r{};
        GetWindowRect(&r);
        MoveWindow(r.left, r.top, r.right - r.left - kNarrower, r.bottom - r.top);
        // The buttons are child windows, so their screen rectangles must become client coordinates
        // before the move; the dialog's own rectangle needs no such step.
        for (const auto& [id, left] : {std::pair{IDOK, kOKLeft}, std::pair{IDCANCEL, kCancelLeft}}) {
            CWnd* button = GetDlgItem(id);
            RECT b{};
            button->GetWindowRect(&b);
            ScreenToClient(&b);
            button->MoveWindow(b.left - left, b.top, b.right - b.left, b.bottom - b.top);
        }
    }
    return TRUE;
}

void D_LineLock::OnOK() {
    tmodule& m = CurrentModule();
    CZOL_Net& net = CurrentNet();
    const int id = G_V.G_nID;
    const auto ticked = [this](int k) { return m_Process[k].GetCheck() == BST_CHECKED ? 1 : 0; };
    // Process and box are separate because the ZOL-8000 boxes skip images: box 1 ticked for image
    // 3 sends the bytes 3 and 1. The record takes the same byte that was sent.
    const auto send = [&](int process, int box) {
        unsigned char payload[2] = {static_cast<unsigned char>(process),
                                    static_cast<unsigned char>(ticked(box))};
        net.RUV_ANY(id, kTypeLineLock, payload, 0);
        CurrentImage(process).I_CropKey.LineLock() = payload[1];
    };
    switch (RuleOf(m, CurrentBIOSDate())) {
    case LineLockRule::Decoder:
        // This rule writes a decoder register for every process, ticked or not, and leaves the
        // record's line lock alone.
        for (int p = 0; p < 4; ++p)
            net.Adj_7114(id, p, kDecoderRegister, ticked(p) ? kDecoderLocked : kDecoderFree, 0);
        break;
    case LineLockRule::Processes:
        for (int p = 0; p < 4; ++p)
            send(p, p);
        break;
    case LineLockRule::ZOL8000: {
        const std::vector<int> images = VideoImages(m.B_SubType);
        for (size_t k = 0; k < images.size(); ++k)
            send(images[k], int(k));
        break;
    }
    case LineLockRule::None:
        break;
    }
    CDialog::OnOK();
}
