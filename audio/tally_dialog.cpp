// The Tally dialog: opening, the event boxes, Show and Flash, Update, OK and Cancel.
#include "audio/tally_dialog.h"

#include <cstring>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "startup/module_sys_decode.h"
#include "startup/progress_window.h"

namespace {

// The three radio ids are consecutive: OnTallyRadio subtracts kTally1 and EnableTallyControls
// loops from kTally1 to kTally3.
constexpr int kClearTallyStatus = 1959, kShow = 1389, kFlash = 1390, kTally1 = 1523, kTally3 = 1525,
              kUpdate = 1626;
constexpr int kLEDs[5] = {1602, 1603, 1604, 1605, 1606}; // by event

// The label and border boxes by column (GPI label, GPI border, serial label, serial border), the
// event of each box and the column's bit.
struct BoxPlace {
    int column; // 0 GPI label, 1 GPI border, 2 serial label, 3 serial border
    int row;    // index within the column
};

// The GPI columns have two boxes, so their third place is a filler; loops must stop at
// kColumnRows.
constexpr int kColumnBoxes[4][3] = {{1563, 1564, 0}, {1565, 1566, 0}, {1567, 1568, 1569}, {1570, 1571, 1572}};
constexpr int kColumnEvents[4][3] = {{kTallyGPI1, kTallyGPI2, -1},
                                     {kTallyGPI1, kTallyGPI2, -1},
                                     {kTallySerial1, kTallySerial2, kTallySerial3},
                                     {kTallySerial1, kTallySerial2, kTallySerial3}};
constexpr int kColumnRows[4] = {2, 2, 3, 3};
// Label and border use the same bits for GPI and serial; the event tells them apart in the table.
constexpr BYTE kColumnBits[4] = {kTallyLabel, kTallyBorder, kTallyLabel, kTallyBorder};

// An id that is in no column gives -1 for both members, which callers must check before indexing.
BoxPlace PlaceOf(int id) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < kColumnRows[c]; ++r)
            if (kColumnBoxes[c][r] == id) return {c, r};
    return {-1, -1};
}

// Returns a pointer into the edit passed in, so writing through it changes that edit directly.
BYTE* ColourField(TallyEdit& e, int column) {
    switch (column) {
    case 0:
        return e.gpiLabel;
    case 1:
        return e.gpiBorder;
    case 2:
        return e.serialLabel;
    default:
        return e.serialBorder;
    }
}

// The tally (0-2) whose colour an event's actions use.
int TallyOfEvent(int event) {
    switch (event) {
    case kTallyGPI1:
    case kTallySerial1:
        return 0;
    case kTallyGPI2:
    case kTallySerial2:
        return 1;
    default:
        return 2;
    }
}

// Tests only the first table entry that belongs to the event.
bool HasBit(const TallyEdit& e, int event, BYTE bit) {
    return (e.table[TallyEventEntries(event)[0]] & bit) != 0;
}

// The palette index nearest an older type's red, green and blue: a bit where the component is 128 or more.
BYTE IndexOfColour(const BYTE rgb[3]) {
    // For example 200, 130, 0 sets bits 1 and 2 and gives index 3.
    return static_cast<BYTE>((rgb[0] >= 128 ? 1 : 0) | (rgb[1] >= 128 ? 2 : 0) | (rgb[2] >= 128 ? 4 : 0));
}

// The date starts at 0, so it counts as oldest if the call fills nothing in.
DWORD DateOf(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

} // namespace

// An output number outside 0 to kOutputs - 1 falls back to 0, so m_sid can index the record's
// arrays.
D_Tally::D_Tally(CWnd* parent, int link, int id, int mode, int sid)
    : CDialog(IDD, parent), m_nLink(link), m_nID(id), m_nMode(mode),
      m_sid(sid >= 0 && sid < kOutputs ? sid : 0) {}

// The radios, the LED boxes and the label and border boxes share one handler per kind, which finds
// the clicked control from the low word of wParam.
const MessageMap* D_Tally::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnMessage<WM_PAINT, &D_Tally::OnPaint>(), OnMessage<WM_LBUTTONDOWN, &D_Tally::OnLButtonDown>(),
            OnCommand<&D_Tally::OnShow>(kShow),       OnCommand<&D_Tally::OnFlash>(kFlash),
            OnCommand<&D_Tally::OnTallyRadio>(1523),  OnCommand<&D_Tally::OnTallyRadio>(1524),
            OnCommand<&D_Tally::OnTallyRadio>(1525),  OnCommand<&D_Tally::OnLED>(1602),
            OnCommand<&D_Tally::OnLED>(1603),         OnCommand<&D_Tally::OnLED>(1604),
            OnCommand<&D_Tally::OnLED>(1605),         OnCommand<&D_Tally::OnLED>(1606),
            OnCommand<&D_Tally::OnLabelBorder>(1563), OnCommand<&D_Tally::OnLabelBorder>(1564),
            OnCommand<&D_Tally::OnLabelBorder>(1565), OnCommand<&D_Tally::OnLabelBorder>(1566),
            OnCommand<&D_Tally::OnLabelBorder>(1567), OnCommand<&D_Tally::OnLabelBorder>(1568),
            OnCommand<&D_Tally::OnLabelBorder>(1569), OnCommand<&D_Tally::OnLabelBorder>(1570),
            OnCommand<&D_Tally::OnLabelBorder>(1571), OnCommand<&D_Tally::OnLabelBorder>(1572),
            OnCommand<&D_Tally::OnUpdate>(kUpdate),
        }};
    return &map;
}

int D_Tally::Type() const {
    return G_Module[m_nLink][m_nID].I_Style;
}

bool D_Tally::Is8000() const {
    return IsTally8000Type(Type());
}

// Reads the date in m_Edit, so it is valid only after OnInitDialog has loaded the edit.
// OnLabelBorder uses it to choose between free and exclusive boxes.
bool D_Tally::Independent() const {
    return TallyIndependentScheme(Type(), m_Edit.date);
}

BOOL D_Tally::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = G_Module[m_nLink][m_nID];
    // 1.
    m_Edit = TallyEdit::FromRecord(m, m_sid, DateOf(m_nLink, m_nID));
    m_Sent = false;
    SetWindowText(m_nMode == 1 ? "Tally Properties - Group" : "Tally Properties - Module");
    if (m_nMode == 1) EnableDlgItem(kUpdate, FALSE);
    // 3. Older types hold red, green and blue: the nearest palette index stands for all three tallies.
    for (int t = 0; t < 3; ++t)
        m_TallyIndex[t] = Is8000() ? static_cast<BYTE>(m_Edit.colour[t] & 7) : IndexOfColour(m_Edit.colour);
    m_CurrentTally = 0;
    CheckRadioButton(kTally1, kTally3, kTally1);
    m_Highlight = m_TallyIndex[0];
    // 4.
    if (Is8000()) {
        CheckDlgButton(kFlash, m_Edit.flash == 1);
        CheckEventBoxes();
    } else {
        for (int id : kLEDs)
            EnableDlgItem(id, FALSE);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < kColumnRows[c]; ++r)
                EnableDlgItem(kColumnBoxes[c][r], FALSE);
    }
    // 5-6.
    ApplyTypeRestrictions();
    if (m.I_IsShow[m_sid] == 1)
        CheckDlgButton(kShow, 1);
    else
        EnableTallyControls(false);
    // 7.
    const int family = m.I_Style & 0x7F;
    const bool offered = (family == 15 && m_Edit.date > 0x20070319) || m.I_Style == 18 || m.I_Style == 20;
    EnableDlgItem(kClearTallyStatus, offered);
    // The stored bit is inverted on screen: 0x10 set means the box is unticked.
    if (offered) CheckDlgButton(kClearTallyStatus, (m.B_GPI[3] & 0x10) == 0);
    return TRUE;
}

// Ticks the boxes from m_Edit.table. ApplyTypeRestrictions must come after it, because it unticks
// the boxes a type does not offer.
void D_Tally::CheckEventBoxes() {
    for (int event = 0; event < 5; ++event)
        CheckDlgButton(kLEDs[event], HasBit(m_Edit, event, kTallyLED));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < kColumnRows[c]; ++r)
            CheckDlgButton(kColumnBoxes[c][r], HasBit(m_Edit, kColumnEvents[c][r], kColumnBits[c]));
}

// Types 17, 18 and 20 lose the controls of the third tally, and type 17 those of the second as
// well. Unticking touches only the boxes; the bits in m_Edit.table stay.
void D_Tally::ApplyTypeRestrictions() {
    const int type = Type();
    const auto off = [this](std::initializer_list<int> ids, bool uncheck) {
        for (int id : ids) {
            if (uncheck) CheckDlgButton(id, 0);
            EnableDlgItem(id, FALSE);
        }
    };
    if (type == 17 || type == 18 || type == 20) {
        off({kTally3, 1644, 1958, 1961}, false);
        off({1606, 1569, 1572}, true);
    }
    if (type == 17) {
        off({1524, 1643, 2043, 2044, 2045}, false);
        off({1603, 1564, 1566, 1605, 1568, 1571}, true);
    }
}

void D_Tally::EnableTallyControls(bool enable) {
    for (int id = kTally1; id <= kTally3; ++id)
        EnableDlgItem(id, enable);
    EnableDlgItem(kFlash, enable);
    // The event boxes work only for the 8000 types, so turning show on must not enable them for
    // older ones.
    const bool boxes = enable && Is8000();
    for (int id : kLEDs)
        EnableDlgItem(id, boxes);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < kColumnRows[c]; ++r)
            EnableDlgItem(kColumnBoxes[c][r], boxes);
    // The loops above enable controls regardless of type, so the restrictions have to be applied
    // again.
    if (enable) ApplyTypeRestrictions();
}

// Inverts the value in the edit and makes the box follow it; nothing is sent or stored in the
// record here.
void D_Tally::OnShow() {
    m_Edit.edited = true;
    m_Edit.show = m_Edit.show ? 0 : 1;
    CheckDlgButton(kShow, m_Edit.show);
    EnableTallyControls(m_Edit.show != 0);
    Invalidate(TRUE);
}

void D_Tally::OnFlash() {
    m_Edit.flash = IsDlgButtonChecked(kFlash) ? 1 : 0;
    m_Edit.borderFlag = m_Edit.borderFlag ? 0 : 1; // each click inverts the border flag too
    m_Edit.edited = true;
}

void D_Tally::OnTallyRadio(WPARAM wParam, LPARAM) {
    // Id 1523 gives tally 0, 1524 gives 1 and 1525 gives 2.
    m_CurrentTally = LOWORD(wParam) - kTally1;
}

void D_Tally::OnLED(WPARAM wParam, LPARAM) {
    int event = 0;
    while (event < 5 && kLEDs[event] != static_cast<int>(LOWORD(wParam)))
        ++event;
    if (event == 5) return;
    const bool on = IsDlgButtonChecked(kLEDs[event]) != 0;
    SetTallyEventBits(m_Edit.table, event, kTallyLED, on);
    // Type 17 has its second-tally boxes disabled, so the first GPI event also sets the second,
    // and the next line does the same for serial.
    if (Type() == 17 && event == kTallyGPI1) SetTallyEventBits(m_Edit.table, kTallyGPI2, kTallyLED, on);
    if (Type() == 17 && event == kTallySerial1) SetTallyEventBits(m_Edit.table, kTallySerial2, kTallyLED, on);
    m_Edit.edited = true;
}

// With the independent scheme a click flips just one event's bit. Otherwise a column allows one
// choice: clicking a set box clears the whole column, and clicking a clear one sets its event and
// clears the rest. Either way the column then takes the colour of the clicked event's tally.
void D_Tally::OnLabelBorder(WPARAM wParam, LPARAM) {
    const BoxPlace place = PlaceOf(LOWORD(wParam));
    if (place.column < 0) return;
    const int c = place.column;
    const BYTE bit = kColumnBits[c];
    const int event = kColumnEvents[c][place.row];
    // The box follows the table, whatever the control did with the click itself.
    const bool had = HasBit(m_Edit, event, bit);
    if (Independent()) {
        SetTallyEventBits(m_Edit.table, event, bit, !had);
    } else if (had) {
        for (int r = 0; r < kColumnRows[c]; ++r)
            SetTallyEventBits(m_Edit.table, kColumnEvents[c][r], bit, false);
    } else {
        for (int r = 0; r < kColumnRows[c]; ++r)
            SetTallyEventBits(m_Edit.table, kColumnEvents[c][r], bit, r == place.row);
        // Must follow the loop, which has just cleared the other rows. For type 17 the first
        // choice stands for the disabled ones too, so their bits are set with it.
        if (Type() == 17 && event == kTallyGPI1) SetTallyEventBits(m_Edit.table, kTallyGPI2, bit, true);
        if (Type() == 17 && event == kTallySerial1) {
            SetTallyEventBits(m_Edit.table, kTallySerial2, bit, true);
            SetTallyEventBits(m_Edit.table, kTallySerial3, bit, true);
        }
    }
    // Disabled boxes are skipped, so the bits type 17 sets for its hidden choices do not tick
    // boxes it does not offer. The clicked box is refreshed in any case.
    for (int r = 0; r < kColumnRows[c]; ++r)
        if (GetDlgItem(kColumnBoxes[c][r])->IsWindowEnabled() || kColumnBoxes[c][r] == LOWORD(wParam))
            CheckDlgButton(kColumnBoxes[c][r], HasBit(m_Edit, kColumnEvents[c][r], bit));
    // For a click on the second serial label with m_TallyIndex[1] at 3, the three bytes of palette
    // entry 3 go into serialLabel.
    std::memcpy(ColourField(m_Edit, c), kTallyPalette[m_TallyIndex[TallyOfEvent(event)] & 7], 3);
    m_Edit.edited = true;
}

// Works for a single module only, which matches the disabled button in group mode. The old texts
// are cleared first, if asked for, and then the edit is sent.
void D_Tally::OnUpdate() {
    if (m_nMode != 0) return;
    const int type = Type();
    if (IsDlgButtonChecked(kClearTallyStatus) && ((type & 0x7F) == 15 || type == 18 || type == 20))
        SendModuleClearTallyTexts(m_nLink, m_nID, m_sid);
    SendTally(m_nLink, m_nID, m_sid, m_Edit);
    // Tells OnCancel that the module now shows values that were not confirmed with OK.
    m_Sent = true;
}

void D_Tally::OnOK() {
    // The box has no handler of its own, so its state is read into the edit here, before either
    // apply call uses it.
    m_Edit.clearTallyStatus = IsDlgButtonChecked(kClearTallyStatus) != 0;
    if (m_nMode == 1)
        ApplyTallyToGroup(m_nLink, m_nID, m_Edit);
    else
        ApplyTallyToModule(m_nLink, m_nID, m_sid, m_Edit);
    CDialog::OnOK();
}

void D_Tally::OnCancel() {
    // After Update the module gets its stored values back (older types too).
    if (m_Sent && m_nMode == 0) {
        // The progress window is opened only for 8000 types and only if the control window exists;
        // the stored values are sent with or without it.
        D_Progress* progress = Is8000() && G_pControlWnd ? G_pControlWnd->OpenProgress(3, "") : nullptr;
        if (progress) {
            progress->ShowWindow(SW_SHOW);
            progress->BringWindowToTop();
        }
        SendStoredTally(m_nLink, m_nID, m_sid);
        if (progress) G_pControlWnd->CloseProgress();
    }
    CDialog::OnCancel();
}
