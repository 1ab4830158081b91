// Aspect Auto Detect of a type-17 image: opening, the input kind, the signal gate and the controls.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <tuple>

#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/zol8000_ratio_detect.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"

namespace {

using D = D_ZOL8000AspectAutoDetect;
constexpr char kChipSignal = static_cast<char>(0x80), kTypeAutoAspect = 0;
constexpr int kSignalBytes = 46, kMaxRatio = 20;
// The nine aspect radios of all three kinds. The two custom lists are not radios and are handled
// beside this table.
constexpr UINT kAspectRadios[] = {D::IDC_SD_4_3,  D::IDC_SD_16_9,  D::IDC_HD_4_3,
                                  D::IDC_HD_16_9, D::IDC_PC_4_3,   D::IDC_PC_5_4,
                                  D::IDC_PC_16_9, D::IDC_PC_16_10, D::IDC_PC_CUSTOM};

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

// The listed sub types make every image a computer input. For the others it depends on the
// position: sub type 4 gives true for image 2 and false for image 1, and false for both in product
// mode 3.
bool D_ZOL8000AspectAutoDetect::IsComputerInput(int subType, int image, int productMode) {
    switch (subType) {
    case 0:
    case 1:
    case 8:
    case 16:
    case 64:
        return true;
    default:
        return productMode != 3 && image % 2 == 0;
    }
}

// Expects the sub type with its top bit already masked off, as OnInitDialog does; 120 to 122 still
// fit in the remaining seven bits.
bool D_ZOL8000AspectAutoDetect::HasHDRadios(int subType) {
    switch (subType) {
    case 4:
    case 7:
    case 12:
    case 20:
    case 65:
    case 120:
    case 121:
    case 122:
        return true;
    default:
        return false;
    }
}

// The clamps keep every later lookup in G_Module, B_Image and G_pImageWnd inside its array, so the
// accessors do no checks. The unnamed fifth argument is ignored.
D_ZOL8000AspectAutoDetect::D_ZOL8000AspectAutoDetect(CWnd* parent, int link, int moduleID, int output, int,
                                                     int image)
    : CDialog(IDD, parent), m_nLink(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(moduleID, 0, kModuleIDs - 1)), m_nOutput(std::clamp(output, 0, kOutputs - 1)),
      m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)) {}

void D_ZOL8000AspectAutoDetect::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HD_4_3, m_HD43);
    DDX_Control(pDX, IDC_FIT, m_Fit);
    DDX_Control(pDX, IDC_ENABLE, m_Enable);
    DDX_Control(pDX, IDC_CUSTOM_W, m_CustomW);
    DDX_Control(pDX, IDC_CUSTOM_H, m_CustomH);
    DDX_Control(pDX, IDC_SD_16_9, m_SD169);
    DDX_Control(pDX, IDC_SD_4_3, m_SD43);
    DDX_Control(pDX, IDC_HD_16_9, m_HD169);
}

// The SD, HD, Fit and sync buttons are missing here because OnCmdMsg handles their clicks before
// the map is searched.
const MessageMap* D_ZOL8000AspectAutoDetect::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D::OnEnable>(IDC_ENABLE),
                                    OnCommand<&D::OnCustomChange>(IDC_CUSTOM_W, CBN_SELCHANGE),
                                    OnCommand<&D::OnCustomChange>(IDC_CUSTOM_H, CBN_SELCHANGE),
                                    OnCommand<&D::OnUpdate>(IDC_UPDATE),
                                    OnCommandRange<&D::OnComputerAspect>(IDC_PC_4_3, IDC_PC_CUSTOM),
                                }};
    return &map;
}

tmodule& D_ZOL8000AspectAutoDetect::Module() const {
    return G_Module[m_nLink][m_nID];
}

// Refers to the live record, not a copy: anything written through it stays until OnCancel puts the
// saved values back.
timage& D_ZOL8000AspectAutoDetect::Image() const {
    return Module().B_Image[m_nOutput][m_nImage];
}

// Can be null, so callers test it before use.
W_ImageWnd* D_ZOL8000AspectAutoDetect::Window() const {
    return G_pImageWnd[m_nLink][m_nID][m_nOutput][m_nImage];
}

bool D_ZOL8000AspectAutoDetect::SyncControls() const {
    return G_ProductMode == 2 && m_Date >= kSyncDate;
}

// The return value tells whether the read worked and *present whether the text names a signal; a
// failed read leaves *present false and the text empty. CheckMinimumSize later uses the text kept
// here to pick the aspect.
bool D_ZOL8000AspectAutoDetect::ReadSignal(bool* present) {
    char text[kSignalBytes] = {};
    *present = false;
    m_SignalText.clear();
    if (G_ZOLNet[m_nLink].RUV_8000_Parameter(m_nID, m_nImage, 1, kChipSignal, 0, kSignalBytes, text, 0) != 1)
        return false;
    // The text may fill its 46 bytes without an end.
    m_SignalText.assign(text, strnlen(text, kSignalBytes));
    // Three characters including the space are compared in upper case: "No signal" counts as
    // absent, while "NOVA" would count as present.
    std::string head = m_SignalText.substr(0, 3);
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : head)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *present = !m_SignalText.empty() && head != "NO ";
    return true;
}

// Acts on both input kinds at once, which suits locking everything. To unlock, OnEnable picks the
// controls that fit the input instead.
void D_ZOL8000AspectAutoDetect::EnableAspectControls(BOOL enable) {
    for (UINT id : kAspectRadios)
        EnableDlgItem(int(id), enable);
    EnableDlgItem(IDC_CUSTOM_W, enable);
    EnableDlgItem(IDC_CUSTOM_H, enable);
}

void D_ZOL8000AspectAutoDetect::EnableSyncControls(BOOL enable) {
    for (UINT id : {IDC_FIT, IDC_CUSTOM_DEFAULT, IDC_AUTO_DETECT})
        EnableDlgItem(int(id), enable);
}

// The lists on the stored pair; a standard pair checks its radio and locks the lists, any other
// checks "Custom".
void D_ZOL8000AspectAutoDetect::ShowComputerAspect() {
    const POINT pc = Image().I_PCAspect;
    // The lists start at 1, so the index is the value less one: 16 : 9 selects 15 and 8. A value
    // outside 1 to 20 gives -1, which clears the selection.
    m_CustomW.SetCurSel(pc.x >= 1 && pc.x <= kMaxRatio ? int(pc.x) - 1 : -1);
    m_CustomH.SetCurSel(pc.y >= 1 && pc.y <= kMaxRatio ? int(pc.y) - 1 : -1);
    // "Custom" stands unless a pair from the table matches.
    UINT checked = IDC_PC_CUSTOM;
    for (const ZOL8000ComputerAspect& a : kZOL8000ComputerAspects)
        if (Same(pc, a.aspect)) checked = a.id;
    CheckRadioButton(IDC_PC_4_3, IDC_PC_CUSTOM, int(checked));
    const BOOL custom = checked == IDC_PC_CUSTOM;
    EnableDlgItem(IDC_CUSTOM_W, custom);
    EnableDlgItem(IDC_CUSTOM_H, custom);
}

// The radios that match the record; nothing checked for another pair.
void D_ZOL8000AspectAutoDetect::ShowVideoAspects() {
    const timage& im = Image();
    for (const auto& [aspect, narrow, wide] : {std::tuple{im.I_SDAspect, IDC_SD_4_3, IDC_SD_16_9},
                                               std::tuple{im.I_HDAspect, IDC_HD_4_3, IDC_HD_16_9}}) {
        // The ids of the HD pair run the other way round from the SD pair, and CheckRadioButton
        // needs the lower id first. A pair that is neither wide nor narrow makes no call, so its
        // radios keep their state.
        const int first = int(std::min(narrow, wide)), last = int(std::max(narrow, wide));
        if (Same(aspect, kWide)) CheckRadioButton(first, last, int(wide));
        if (Same(aspect, kNarrow)) CheckRadioButton(first, last, int(narrow));
    }
}

// Opening with detection on: HD becomes 16 : 9, SD 4 : 3 unless it is 16 : 9; a change is told and,
// on OK, applied at once.
void D_ZOL8000AspectAutoDetect::NormaliseVideoAspects() {
    tmodule& m = Module();
    timage& im = Image();
    W_ImageWnd* wnd = Window();
    EnableDlgItem(IDC_HD_4_3, m_HDRadios);
    EnableDlgItem(IDC_HD_16_9, m_HDRadios);
    // Marks the window for the whole pass, including the time the message box is open. There is no
    // early return, so the mark is cleared at the end.
    if (wnd) wnd->m_IsAspectDetectPass = 1;
    std::string hd, sd;
    // The message is built before the record is overwritten, as it has to show the old pair.
    if (!Same(im.I_HDAspect, kWide)) {
        hd = CFormat("System has just detected that the HD signal's aspect ratio is %d:%d. The standard 16:9 "
                     "aspect ratio will now be applied.",
                     int(im.I_HDAspect.x), int(im.I_HDAspect.y));
        im.I_HDAspect = kWide;
    }
    if (Same(im.I_SDAspect, kWide)) {
        CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, IDC_SD_16_9);
    } else {
        // An SD pair of 5 : 4 is reported and becomes 4 : 3, while one already at 4 : 3 is written
        // again without a message.
        if (!Same(im.I_SDAspect, kNarrow))
            sd = CFormat(
                "System has just detected that the SD signal's aspect ratio is %d:%d. The standard 4:3 "
                "aspect ratio will now be applied.",
                int(im.I_SDAspect.x), int(im.I_SDAspect.y));
        im.I_SDAspect = kNarrow;
        CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, IDC_SD_4_3);
    }
    CheckRadioButton(IDC_HD_16_9, IDC_HD_4_3, IDC_HD_16_9);
    // Both pairs are already changed in the record at this point. If the user declines, nothing is
    // applied and the undo values stay the old ones, so cancelling the dialog brings the old pairs
    // back.
    if (!hd.empty() || !sd.empty()) {
        const std::string text = hd + "\r\n" + sd;
        if (MessageBox(this, text, "Message", MB_OKCANCEL) == IDOK) {
            if (wnd) wnd->ApplyGeometry(m_nLink, m_nID, m_nImage, FALSE, m_nOutput, 0);
            G_ZOLNet[m_nLink].RUV_ANY(m_nID, kTypeAutoAspect, &m.B_ParamBlock[m_nOutput],
                                      static_cast<BYTE>(m_nImage));
            // Once applied, the corrected pairs become the state that Cancel returns to.
            m_UndoSD = im.I_SDAspect;
            m_UndoHD = im.I_HDAspect;
            m_UndoPC = im.I_PCAspect;
            m_UndoAuto = m.B_ParamBlock[m_nOutput];
        }
    }
    if (wnd) wnd->m_IsAspectDetectPass = 0;
}

// Holds what OnCancel writes back. It has to run before NormaliseVideoAspects, which may change
// the SD and HD pairs during opening.
void D_ZOL8000AspectAutoDetect::SaveUndo() {
    const tmodule& m = Module();
    const timage& im = Image();
    m_UndoSD = im.I_SDAspect;
    m_UndoHD = im.I_HDAspect;
    m_UndoPC = im.I_PCAspect;
    m_UndoRates[0] = im.I_CropGoalLeftRate;
    m_UndoRates[1] = im.I_CropGoalTopRate;
    m_UndoRates[2] = im.I_CropGoalRightRate;
    m_UndoRates[3] = im.I_CropGoalBottomRate;
    m_UndoAuto = m.B_ParamBlock[m_nOutput];
    m_UndoFlags = im.I_AspectMode;
}

BOOL D_ZOL8000AspectAutoDetect::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = Module();
    const timage& im = Image();
    // 1.
    m_Applied = m_Modified = 0;
    SaveUndo();
    // The date decides, in SyncControls and in Store, whether the fit and sync settings apply to
    // this module.
    m_Date = ModuleBIOSDate(m_nLink, m_nID);
    // 2.
    const int subType = m.B_SubType & 0x7F;
    // Fixed for the life of the dialog; it decides which radios are used and which aspect the size
    // check takes.
    m_Computer = IsComputerInput(subType, m_nImage, G_ProductMode);
    m_HDRadios = HasHDRadios(subType);
    if (subType == 64) SetDlgItemText(IDC_COMPUTER_BOX, "HDMI");
    // 3.
    for (CComboBox* list : {&m_CustomW, &m_CustomH})
        for (int v = 1; v <= kMaxRatio; ++v)
            list->AddString(std::to_string(v));
    // 4.-6.
    const bool on = (m.B_ParamBlock[m_nOutput] >> m_nImage) & 1;
    bool present = false;
    // ReadSignal sets present before the second test reads it. A failed read and a missing signal
    // are treated alike here, without a message.
    if (!ReadSignal(&present) || !present) {
        m_Signal = 0;
        EnableDlgItem(IDC_UPDATE, FALSE);
        EnableDlgItem(IDC_ENABLE, FALSE);
        EnableAspectControls(FALSE);
    } else {
        m_Signal = 1;
        // With detection off the stored pair is not shown, and a video pair is not normalised.
        if (on) {
            m_Enable.SetCheck(BST_CHECKED);
            if (m_Computer)
                ShowComputerAspect();
            else
                NormaliseVideoAspects();
        } else {
            EnableAspectControls(FALSE);
        }
    }
    // 7.
    static constexpr UINT kVideoControls[] = {IDC_SD_4_3, IDC_SD_16_9, IDC_HD_4_3, IDC_HD_16_9};
    // Only the controls of the other input kind are switched off; those of this kind keep what the
    // signal step gave them.
    static constexpr UINT kComputerControls[] = {IDC_PC_4_3,    IDC_PC_5_4,   IDC_PC_16_9, IDC_PC_16_10,
                                                 IDC_PC_CUSTOM, IDC_CUSTOM_W, IDC_CUSTOM_H};
    if (m_Computer)
        for (UINT id : kVideoControls)
            EnableDlgItem(int(id), FALSE);
    else
        for (UINT id : kComputerControls)
            EnableDlgItem(int(id), FALSE);
    // 8.
    EnableSyncControls(FALSE);
    if (SyncControls()) {
        // The stored flags are shown even while detection is off, but the controls are unlocked
        // only when it is on.
        m_Fit.SetCheck(im.I_AspectMode & kFitBit ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(IDC_CUSTOM_DEFAULT, IDC_AUTO_DETECT,
                         im.I_AspectMode & kSyncAutoBit ? IDC_AUTO_DETECT : IDC_CUSTOM_DEFAULT);
        if (on) {
            EnableSyncControls(TRUE);
            // Has to follow the steps that enable radios, because automatic sync takes the manual
            // choice away.
            if (im.I_AspectMode & kSyncAutoBit) EnableAspectControls(FALSE);
        }
    }
    return TRUE;
}

// Runs for the Enable box and, in product mode 2, again when a sync radio is clicked. The signal
// is read anew each time, as it may have come or gone since opening.
void D_ZOL8000AspectAutoDetect::OnEnable() {
    m_Modified = 1;
    bool present = false;
    if (m_Enable.GetCheck() == BST_CHECKED) {
        const bool read = ReadSignal(&present);
        if (read && present) {
            m_Signal = 1;
            if (m_Computer) {
                // The two custom lists are left out because ShowComputerAspect enables them only
                // for "Custom".
                for (UINT id : {IDC_PC_4_3, IDC_PC_5_4, IDC_PC_16_9, IDC_PC_16_10, IDC_PC_CUSTOM})
                    EnableDlgItem(int(id), TRUE);
                ShowComputerAspect();
            } else {
                EnableDlgItem(IDC_SD_4_3, TRUE);
                EnableDlgItem(IDC_SD_16_9, TRUE);
                EnableDlgItem(IDC_HD_4_3, m_HDRadios);
                EnableDlgItem(IDC_HD_16_9, m_HDRadios);
                ShowVideoAspects();
            }
            if (SyncControls()) {
                EnableSyncControls(TRUE);
                // Comes last so that it overrides the radios enabled above.
                if (IsDlgButtonChecked(IDC_AUTO_DETECT) == BST_CHECKED) EnableAspectControls(FALSE);
            }
            return;
        }
        // A read that fails unchecks the box silently; the message is for a read that worked and
        // found no signal.
        if (read) {
            m_Signal = 0;
            MessageBox(this, "No signal detected.", "Message", MB_OK);
        }
        // Without a signal detection cannot be on.
        m_Enable.SetCheck(BST_UNCHECKED);
    }
    // Reached when the user clears the box and also when it was cleared for lack of a signal.
    EnableSyncControls(FALSE);
    EnableAspectControls(FALSE);
}

// Sees button clicks before the message map does. Most cases break and go on to the base class, so
// mapped handlers still run; the sync radios are finished here and return TRUE.
BOOL D_ZOL8000AspectAutoDetect::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED) {
        timage& im = Image();
        switch (id) {
        case IDC_SD_4_3:
        case IDC_SD_16_9:
            CheckRadioButton(IDC_SD_4_3, IDC_SD_16_9, int(id));
            // Written to the record at once, without waiting for Store; OnCancel therefore
            // restores the pair even if Update was not used.
            im.I_SDAspect = id == IDC_SD_16_9 ? kWide : kNarrow;
            m_Modified = 1;
            break;
        case IDC_HD_4_3:
        case IDC_HD_16_9:
            CheckRadioButton(IDC_HD_16_9, IDC_HD_4_3, int(id));
            im.I_HDAspect = id == IDC_HD_16_9 ? kWide : kNarrow;
            m_Modified = 1;
            break;
        case IDC_AUTO_DETECT:
        case IDC_CUSTOM_DEFAULT:
            CheckRadioButton(IDC_CUSTOM_DEFAULT, IDC_AUTO_DETECT, int(id));
            m_Modified = 1;
            // Runs the enable logic again, since the new choice locks or frees the aspect radios.
            if (G_ProductMode == 2) OnEnable();
            return TRUE;
        case IDC_FIT:
            // Marks the change only; Store reads the box and sets the flag.
            m_Modified = 1;
            break;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// Unlike the SD and HD radios, this leaves the record alone until Store reads the checked button.
// The lists can be used only with "Custom".
void D_ZOL8000AspectAutoDetect::OnComputerAspect(UINT id) {
    CheckRadioButton(IDC_PC_4_3, IDC_PC_CUSTOM, int(id));
    const BOOL custom = id == IDC_PC_CUSTOM;
    EnableDlgItem(IDC_CUSTOM_W, custom);
    EnableDlgItem(IDC_CUSTOM_H, custom);
    m_Modified = 1;
}

void D_ZOL8000AspectAutoDetect::OnCustomChange() {
    m_Modified = 1;
}
