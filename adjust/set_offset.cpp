// The Set offset dialog: its opening in signal mode, the values it shows and what it enables.
#include "adjust/set_offset.h"

#include <algorithm>
#include <cstring>

#include "adjust/computer_port.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"

namespace {

// Opens the dialog on one image of one module output and brings its controls in line with the
// detected signal. The constructor fixes the link, module, output and image that index the global
// module table; OnInitDialog then hands over to the offset mode or questions the module. In signal
// mode the firmware date decides whether values come from the signal block or from single
// registers, and both paths fill m_Value and m_Opening, the state Cancel restores. Ranges are set
// before positions are shown, and enabling runs last, from the general rule to the exceptions of
// the signal kind.
constexpr UINT kBusyCursor = 186;
// The hex digits read as year, month and day, so a plain integer comparison puts firmware versions
// in order. kClearDate ends in day 00, so the strict comparison with it admits the whole month.
constexpr DWORD kSignalInfoDate = 0x20090825, kBlockDate = 0x20090812, kDefaultDate = 0x20090401;
constexpr DWORD kClearDate = 0x20091200, kColourVersion = 0x20120405;
// The row number that indexes this table also indexes kRowLabel, kBar and kBox, so a change of row
// order has to be made in all four.
constexpr SignalField kRowField[D_SetOffset::kRows] = {kHStart, kVStart, kWidth, kHeight, kHTotal};
const char* const kRowLabel[D_SetOffset::kRows] = {"H_Start", "V_Start", "Width", "Height", "H_Total"};

// Sizes are compared first, so std::equal cannot read past the end of b. The casts are needed
// because std::tolower is undefined for negative char values.
bool SameNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The globally selected module is the starting choice and stays in force when the parent is null
// or no image window, since dynamic_cast then yields null. Output and image are clamped because
// they index fixed tables; an output of -1 becomes 0.
D_SetOffset::D_SetOffset(CWnd* parent, int mode)
    : CDialog(IDD, parent), m_Mode(BYTE(mode)), m_pImageWnd(dynamic_cast<W_ImageWnd*>(parent)),
      m_Link(G_V.G_nCom), m_ID(G_V.G_nID), m_SID(std::clamp(G_V.G_nSID, 0, kOutputs - 1)) {
    if (m_pImageWnd) {
        m_Link = m_pImageWnd->m_Link;
        m_ID = m_pImageWnd->m_ModuleID;
        m_SID = std::clamp(m_pImageWnd->m_Output, 0, kOutputs - 1);
        m_Image = std::clamp(m_pImageWnd->m_Image, 0, kImagesPerOutput - 1);
    }
}

const MessageMap* D_SetOffset::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_SetOffset::OnHScroll>(),
                                    OnCommand<&D_SetOffset::OnLoadFromEEPROM>(IDC_LOAD),
                                    OnCommand<&D_SetOffset::OnSaveToEEPROM>(IDC_SAVE),
                                    OnCommand<&D_SetOffset::OnDefault>(IDC_DEFAULT),
                                    OnCommand<&D_SetOffset::OnImport>(IDC_IMPORT),
                                    OnCommand<&D_SetOffset::OnExport>(IDC_EXPORT),
                                    OnCommand<&D_SetOffset::OnClearEEPROM>(IDC_CLEAR),
                                }};
    return &map;
}

// The reference leads straight into the global module table, so a write through it is visible to
// the rest of the program at once. That is why OnCancel has to put the opening values back.
tsignaloffset& D_SetOffset::Block() const {
    return G_Module[m_Link][m_ID].B_Image[m_SID][m_Image].I_SignalOffset;
}

// The trailing space is part of the match. A text shorter than five characters simply compares
// unequal.
bool D_SetOffset::IsCvbs() const {
    return m_SignalText.compare(0, 5, "CVBS ") == 0;
}

// Channels 0 (all gains equal) and 1 both give red, 2 gives green and 3 blue. This needs the three
// gain fields to follow one another in SignalField.
int& D_SetOffset::GainOf(int channel) {
    return m_Value[kGainRed + std::clamp(channel - 1, 0, 2)];
}

BOOL D_SetOffset::OnInitDialog() {
    CDialog::OnInitDialog();
    // Offset mode works on the module table alone, so it leaves before any version or signal query
    // is sent.
    if (m_Mode == 0) {
        InitOffsetMode();
        return TRUE;
    }
    const tmodule& m = G_Module[m_Link][m_ID];
    m_HasSignal = m_IsYPbPr = 0;
    EnableDlgItem(IDC_CLEAR, FALSE);
    EnableDlgItem(IDC_CLEAR_SCOPE, FALSE);
    m_IsDVI = 0;
    // The word is zeroed before each query. If the query leaves it untouched, the version is 0 and
    // every date test below takes the branch for the oldest firmware.
    unsigned long word = 0;
    G_ZOLNet[m_Link].GetBIOSver(m_ID, &word);
    m_BiosDate = DWORD(word);
    word = 0;
    G_ZOLNet[m_Link].GetUB1601ver(m_ID, &word);
    m_UB1601Version = DWORD(word);
    m_IsSaved = 1;
    SetDlgItemText(IDC_SCOPE_GROUP, "Visible Scope");
    m_ComputerPort = BYTE(ComputerPort(m.I_Style, m.B_SubType, m_Image));

    // The open range holds unless TakeSignalInfo narrows it around a known total.
    m_HTotalLow = 0, m_HTotalHigh = 4095;
    if (m_BiosDate >= kSignalInfoDate) {
        std::string text;
        int vTotal = 0, hTotal = 0, sWord = 0;
        if (ReadSignalText(&text, &vTotal, &hTotal, &sWord)) TakeSignalInfo(text, hTotal, sWord);
    }
    // ReadSignalBlock and WriteSignalBlock transfer this many bytes, so the length must be set
    // before either is called.
    m_BlockLength = m_BiosDate >= kBlockDate ? 17 : 16;

    if (G_ProductMode == 0 || G_ProductMode == 1) {
        if (m_BiosDate > kClearDate) {
            EnableDlgItem(IDC_CLEAR, TRUE);
            EnableDlgItem(IDC_CLEAR_SCOPE, TRUE);
            // OnClearEEPROM acts on the index of the chosen entry, so the order of these strings
            // is fixed: 0 port, 1 module, 2 group, 3 system. Product mode 1 gets the first two
            // only.
            auto* scope = Control<CComboBox>(IDC_CLEAR_SCOPE);
            scope->AddString("Computer Port " + std::to_string(m_ComputerPort + 1));
            scope->AddString("All Computer Port (Module)");
            if (G_ProductMode == 0) {
                scope->AddString("All Computer Port (Group)");
                scope->AddString("All Computer Port (System)");
            }
            scope->SetCurSel(0);
        }
    }
    if (G_ProductMode != 3) {
        m_ColourSpace = 0;
        Block().Bytes[kColourSpaceByte] = 0;
        // Only the low three bits tell the input kind: 0x0B & 7 is 3 and counts as DVI, 0x0C & 7
        // is 4 and does not. A title already set for YPbPr is kept.
        const bool dvi = (ReadRegister(0x3150) & 7) == 3;
        if (G_ProductMode != 2 && !m_IsYPbPr) SetWindowText(dvi ? "DVI / HDMI Adjustment" : "VGA Adjustment");
        m_IsDVI = dvi ? 1 : 0;
    }

    for (UINT id : {UINT(IDC_ACTIVE_GROUP), UINT(IDC_Y_LABEL), UINT(IDC_Y_BAR), UINT(IDC_Y_BOX)})
        ShowDlgItem(int(id), SW_HIDE);
    for (int r = 0; r < kRows; ++r)
        SetDlgItemText(int(IDC_FIRST_LABEL + r), kRowLabel[r]);
    m_ProbeGain = true;
    m_HStartMin = 8;
    if (G_ProductMode == 3) {
        SetWindowText("Signal Adjustment");
        // The probe starts at zero, so other subtypes, or a reply that fills nothing in, end with
        // a minimum of 4 and no gain. A third byte of 4 gives minimum 8 with gain, 5 gives minimum
        // 8 without gain.
        BYTE probe[3] = {};
        if (m.B_SubType == 121 || m.B_SubType == 122)
            G_ZOLNet[m_Link].RUV_8000_Parameter(m_ID, 0, 1, char(0xF8), 0, 3, reinterpret_cast<char*>(probe),
                                                0);
        m_HStartMin = probe[2] == 4 || probe[2] == 5 ? 8 : 4;
        m_ProbeGain = probe[2] == 4;
        for (UINT id :
             {UINT(IDC_FILES_GROUP), UINT(IDC_SAVE), UINT(IDC_LOAD), UINT(IDC_IMPORT), UINT(IDC_EXPORT)})
            EnableDlgItem(int(id), FALSE);
    }
    // The controls are moved relative to where they stand, so this may run only once per dialog.
    CloseUpLayout();
    SetDlgItemText(IDC_DEFAULT, "Default");
    EnableDlgItem(IDC_DEFAULT, m_BiosDate >= kDefaultDate);
    SetDlgItemText(IDC_LOAD, "Load from EEPROM");

    // Old values are wiped before the module is asked, so none of them can pass for a fresh
    // reading. The fill of the block stops short of the colour space byte.
    std::fill(std::begin(m_Value), std::end(m_Value), 0);
    std::fill(Block().Bytes, Block().Bytes + kColourSpaceByte, BYTE(0));
    // Without a signal the block is not even requested. In that case, or when the read fails, the
    // value controls are turned off and opening ends before ranges and positions are set.
    if (m_BiosDate >= kBlockDate) {
        if (!m_HasSignal || !ReadSignalBlock()) {
            EnableValues(FALSE);
            for (UINT id : {UINT(IDC_DEFAULT), UINT(IDC_SAVE), UINT(IDC_LOAD)})
                EnableDlgItem(int(id), FALSE);
            return TRUE;
        }
        LoadFromBlock();
    } else {
        LoadFromRegisters(true);
    }
    // A scroll bar holds its position within its current range, so the ranges have to be in place
    // before ShowValues sets the positions.
    SetRanges();
    Trace();
    ShowValues();
    if (G_ProductMode == 3)
        EnableRowsByProbe();
    else
        EnableByAutoDetect();
    // Must come after the general enabling above, which would otherwise turn the gain and H_Total
    // controls back on for a DVI signal.
    EnableBySignal();
    return TRUE;
}

// The signal information: kind, vertical total, horizontal total T and the word S of the detected mode.
void D_SetOffset::TakeSignalInfo(const std::string& text, int hTotal, int sWord) {
    // The text is stored even when it reports no signal, because IsCvbs and the change test in
    // OnDefault work on the stored copy.
    m_SignalText = text;
    // Five characters are enough to tell the kinds apart, so "NO SYNC" is compared as "NO SY", in
    // either case. An empty text also counts as no signal. m_IsYPbPr is only ever set here, so
    // callers clear it beforehand.
    const std::string kind = text.substr(0, 5);
    if (kind.empty() || SameNoCase(kind, "NO SY")) return;
    if (kind == "YPbPr") {
        m_IsYPbPr = 1;
        SetWindowText("YPbPr Adjustment");
    }
    m_HasSignal = 1;
    // An unknown total (0) leaves the whole range open rather than locking the bar at 0.
    if (hTotal == 0) return;
    // S as a whole percentage of T picks the margin: below 10 it is 4 percent, otherwise 10
    // percent. T = 2200 and S = 44 give 2, so the range is 2112 to 2288; T = 1344 and S = 136 give
    // 10, so it is 1209 to 1478.
    if (sWord * 100 / hTotal < 10)
        m_HTotalLow = hTotal * 24 / 25, m_HTotalHigh = hTotal * 26 / 25;
    else
        m_HTotalLow = hTotal * 9 / 10, m_HTotalHigh = hTotal * 11 / 10;
}

void D_SetOffset::LoadFromRegisters(bool totalFromDviRegister) {
    // Both start values are the sum of two registers, while width and height come from one each.
    m_Value[kHStart] = ReadRegister(0x3154) + ReadRegister(0x3158);
    m_Value[kVStart] = ReadRegister(0x3156) + ReadRegister(0x315C);
    m_Value[kWidth] = ReadRegister(0x315A);
    m_Value[kHeight] = ReadRegister(0x3160);
    // The register holds the total less one, so 1343 is shown as 1344. The DVI register is used
    // only if the caller allows it: opening does, Reload does not.
    m_Value[kHTotal] = ReadRegister(totalFromDviRegister && m_IsDVI ? 0x3190 : 0x3374) + 1;
    m_Value[kGainRed] = ReadRegister(0x30FC);
    m_Value[kGainGreen] = ReadRegister(0x3102);
    m_Value[kGainBlue] = ReadRegister(0x3108);
    // Copying the values into the block keeps it equal to m_Value on this path too, and m_Opening
    // becomes the new restore point.
    for (int f = 0; f < kSignalFields; ++f) {
        SetSignalValue(Block(), SignalField(f), m_Value[f]);
        m_Opening[f] = m_Value[f];
    }
    // The slot after the last signal field carries the colour space, and OnCancel reads it from
    // there.
    m_Opening[kSignalFields] = m_ColourSpace;
}

void D_SetOffset::LoadFromBlock() {
    m_ColourSpace = Block().Bytes[kColourSpaceByte] ? 1 : 0;
    if (m_IsDVI || (G_ProductMode == 0 && m_UB1601Version >= kColourVersion)) SetColourRadios();
    // Each load also renews m_Opening, so Cancel goes back to the latest values loaded, not
    // necessarily to those of the first opening.
    for (int f = 0; f < kSignalFields; ++f)
        m_Opening[f] = m_Value[f] = SignalValue(Block(), SignalField(f));
    m_Opening[kSignalFields] = m_ColourSpace;
}

void D_SetOffset::SetColourRadios() {
    CheckRadioButton(IDC_RGB, IDC_YUV, m_ColourSpace ? IDC_YUV : IDC_RGB);
}

void D_SetOffset::SetRanges() {
    auto range = [&](UINT id, int lo, int hi) { Control<CScrollBar>(int(id))->SetScrollRange(lo, hi); };
    int gainHigh = 511, widthHigh = 4095;
    if (G_ProductMode == 3) {
        std::string text;
        int hTotal = 0, sWord = 0;
        // The text goes into a local and only the vertical total is kept. Overwriting m_SignalText
        // here would hide a signal change from OnDefault.
        ReadSignalText(&text, &m_VTotal, &hTotal, &sWord);
        gainHigh = 255;
        if (IsCvbs()) widthHigh = 720;
        range(kBar[kRowHStart], m_HStartMin, 4095);
    } else {
        m_VTotal = ReadRegister(0x3192);
        range(kBar[kRowHStart], 8, 4095);
    }
    range(IDC_GAIN_BAR, 0, gainHigh);
    range(kBar[kRowWidth], 100, widthHigh);
    range(kBar[kRowVStart], 4, 4095);
    range(kBar[kRowHeight], 100, 4095);
    range(kBar[kRowHTotal], m_HTotalLow, m_HTotalHigh);
}

void D_SetOffset::ShowValues() {
    for (int r = 0; r < kRows; ++r) {
        auto* bar = Control<CScrollBar>(int(kBar[r]));
        bar->SetScrollPos(m_Value[kRowField[r]]);
        SetDlgItemInt(int(kBox[r]), m_Value[kRowField[r]]);
    }
    // Three equal gains select the common button, channel 0; 256, 256, 250 select red, channel 1.
    // The bar shows red in both cases, which agrees with GainOf.
    const bool equal = m_Value[kGainRed] == m_Value[kGainGreen] && m_Value[kGainRed] == m_Value[kGainBlue];
    m_GainChannel = equal ? 0 : 1;
    CheckRadioButton(IDC_GAIN_RADIO, IDC_GAIN_RADIO + 3, int(IDC_GAIN_RADIO) + m_GainChannel);
    Control<CScrollBar>(IDC_GAIN_BAR)->SetScrollPos(m_Value[kGainRed]);
    SetDlgItemInt(IDC_GAIN_BOX, m_Value[kGainRed]);
}

void D_SetOffset::EnableValues(bool enable) {
    for (int r = 0; r < kRows; ++r) {
        EnableDlgItem(int(kBar[r]), enable);
        EnableDlgItem(int(kBox[r]), enable);
    }
    for (UINT id : {UINT(IDC_GAIN_GROUP), UINT(IDC_GAIN_BAR), UINT(IDC_GAIN_BOX), UINT(IDC_SOURCE_GROUP),
                    UINT(IDC_RGB), UINT(IDC_YUV)})
        EnableDlgItem(int(id), enable);
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(int(IDC_GAIN_RADIO + k), enable);
}

void D_SetOffset::EnableByAutoDetect() {
    // Each computer port owns two bits, position at 2p and gain at 2p + 1. For port 1 these are
    // bits 2 and 3, so a value of 0x04 opens its rows but not its gain.
    const BYTE bits = G_Module[m_Link][m_ID].B_DetectLockBits;
    const bool position = bits >> (2 * m_ComputerPort) & 1, gain = bits >> (2 * m_ComputerPort + 1) & 1;
    for (int r = 0; r < kRows; ++r) {
        EnableDlgItem(int(kBar[r]), position);
        EnableDlgItem(int(kBox[r]), position);
    }
    for (UINT id : {UINT(IDC_GAIN_GROUP), UINT(IDC_GAIN_BAR), UINT(IDC_GAIN_BOX)})
        EnableDlgItem(int(id), gain);
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(int(IDC_GAIN_RADIO + k), gain);
}

// Product mode 3: every row; the gain and the H_Total row only where the probe found the gain chip.
void D_SetOffset::EnableRowsByProbe() {
    // Everything is enabled first and then partly withdrawn, so the result does not depend on the
    // state an earlier call left.
    EnableValues(TRUE);
    if (m_ProbeGain) return;
    for (UINT id : {UINT(IDC_GAIN_GROUP), UINT(IDC_GAIN_BAR), UINT(IDC_GAIN_BOX), kBar[kRowHTotal],
                    kBox[kRowHTotal], UINT(IDC_FIRST_LABEL + int(kRowHTotal))})
        EnableDlgItem(int(id), FALSE);
    for (int k = 0; k < 4; ++k)
        EnableDlgItem(int(IDC_GAIN_RADIO + k), FALSE);
}

void D_SetOffset::EnableBySignal() {
    auto colour = [&](bool on) {
        for (UINT id : {UINT(IDC_SOURCE_GROUP), UINT(IDC_RGB), UINT(IDC_YUV)})
            EnableDlgItem(int(id), on);
    };
    auto totalRow = [&] {
        EnableDlgItem(int(kBar[kRowHTotal]), FALSE);
        EnableDlgItem(int(kBox[kRowHTotal]), FALSE);
    };
    const bool newBoard = m_UB1601Version >= kColourVersion;
    // DVI is tested first and wins over YPbPr. DVI loses gain and H_Total, YPbPr only H_Total; for
    // other signals the rows stay as the preceding enabling left them and only the colour choice
    // is set.
    if (m_IsDVI) {
        for (UINT id : {UINT(IDC_GAIN_GROUP), UINT(IDC_GAIN_BAR), UINT(IDC_GAIN_BOX)})
            EnableDlgItem(int(id), FALSE);
        for (int k = 0; k < 4; ++k)
            EnableDlgItem(int(IDC_GAIN_RADIO + k), FALSE);
        totalRow();
        colour(true);
    } else if (m_IsYPbPr) {
        totalRow();
        colour(newBoard);
    } else {
        colour(G_ProductMode != 3 && newBoard);
    }
}

// What a refused Default or a lost signal leaves: nothing to change but Default, OK and Cancel.
void D_SetOffset::DisableAfterFailure() {
    EnableValues(FALSE);
    for (UINT id : {UINT(IDC_IMPORT), UINT(IDC_EXPORT), UINT(IDC_CLEAR), UINT(IDC_CLEAR_SCOPE),
                    UINT(IDC_SAVE), UINT(IDC_LOAD)})
        EnableDlgItem(int(id), FALSE);
}

// Moves controls by dy pixels, upwards if negative, keeping their size. GetWindowRect answers in
// screen coordinates while MoveWindow expects the parent's client coordinates, hence the
// conversion. Ids without a control are skipped.
void D_SetOffset::MoveItems(std::initializer_list<UINT> ids, int dy) {
    for (UINT id : ids) {
        CWnd* item = GetDlgItem(int(id));
        if (!item) continue;
        RECT r;
        item->GetWindowRect(&r);
        ScreenToClient(&r);
        item->MoveWindow(r.left, r.top + dy, r.right - r.left, r.bottom - r.top);
    }
}

// The H_Total row joins the Visible Scope group in place of the hidden Active Start Position rows; what
// stands below moves up by the height they leave free.
void D_SetOffset::CloseUpLayout() {
    // Distances are given in dialog units and turned into pixels here, so the layout follows the
    // dialog font.
    auto down = [&](int dlu) { return MapDialogRect(RECT{0, 0, 0, dlu}).bottom; };
    const int row = down(14), gap = down(34); // the Gain group stands at 132 and moves to 98
    MoveItems({UINT(IDC_FIRST_LABEL + int(kRowHTotal)), kBar[kRowHTotal], kBox[kRowHTotal]}, -down(96 - 72));
    CWnd* scope = GetDlgItem(IDC_SCOPE_GROUP);
    RECT r;
    scope->GetWindowRect(&r);
    ScreenToClient(&r);
    // The group grows by one row of 14 units to enclose the H_Total row, which has moved up from
    // 96 to 72.
    scope->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top + row);
    MoveItems({UINT(IDC_GAIN_GROUP),
               UINT(IDC_GAIN_RADIO),
               UINT(IDC_GAIN_RADIO + 1),
               UINT(IDC_GAIN_RADIO + 2),
               UINT(IDC_GAIN_RADIO + 3),
               UINT(IDC_GAIN_BAR),
               UINT(IDC_GAIN_BOX),
               UINT(IDC_SOURCE_GROUP),
               UINT(IDC_RGB),
               UINT(IDC_YUV),
               UINT(IDC_CLEAR_GROUP),
               UINT(IDC_CLEAR_SCOPE),
               UINT(IDC_CLEAR),
               UINT(IDC_FILES_GROUP),
               UINT(IDC_IMPORT),
               UINT(IDC_EXPORT),
               UINT(IDC_LOAD),
               UINT(IDC_SAVE),
               UINT(IDC_DEFAULT),
               UINT(IDOK),
               UINT(IDCANCEL)},
              -gap);
    // The dialog's own rectangle stays in screen coordinates, as a top-level window is moved in
    // those. Its height shrinks by the same gap the buttons moved, so the bottom margin is
    // unchanged.
    GetWindowRect(&r);
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top - gap);
}
