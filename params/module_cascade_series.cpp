// The module cascade series dialog: opening and its repair of the series, the rows' switches, the
// order buttons and circular mode.
#include "params/module_cascade_series.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "platform/image_list.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kCircular = 1949, kDviGroup = 1950, kAllInOn = 1945, kAllInOff = 1946, kAllOutOn = 1947,
              kAllOutOff = 1948, kSeriesGroup = 1940, kTopLabel = 1942, kBottomLabel = 1941, kSwap = 1943,
              kReverse = 1944, kUp = 1938, kDown = 1939, kScrollBar = 2099, kUpdate = 1349, kRowPitch = 30;
constexpr DWORD kType17CascadeDate = 0x20071001, kHDCPMbdDate = 0x20111001;

// The stored count is clamped to the table's row size, so loops over G_GroupMember[g] stay inside
// the array even when the header holds a bad count. Entries that name no module are still counted
// here.
int MemberCount(int g) {
    return std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
}

// Packs a member into one byte, sub-ID in the high four bits and module ID in the low four: module
// 3 with sub-ID 1 gives 0x13. Series entries use the same packing, so the two can be compared
// directly.
BYTE EntryOf(const tgroupmember& e) {
    return static_cast<BYTE>((e.sid << 4) | e.id);
}

bool ValidEntry(BYTE entry) {
    return (entry & 0x0F) < kModuleIDs && (entry >> 4) < kOutputs;
}

// The group's members that name a module (an ID of 15 or a sub-ID of 4 or more names none), in member
// order: the entries of its series.
std::vector<BYTE> SeriesMembers(int g) {
    std::vector<BYTE> out;
    for (int k = 0; k < MemberCount(g); ++k)
        if (ValidEntry(EntryOf(G_GroupMember[g][k]))) out.push_back(EntryOf(G_GroupMember[g][k]));
    return out;
}

// The stored series is valid when its length is the count of those members, every entry names a
// module and every such member occurs among its entries.
bool SeriesValid(int g) {
    const std::vector<BYTE> members = SeriesMembers(g);
    const int n = static_cast<int>(members.size());
    // Bit 7 of the stored length is the drawing direction, so it is masked off before the count is
    // compared.
    if ((G_GroupNameLen[g] & 0x7F) != n) return false;
    const auto* series = reinterpret_cast<const BYTE*>(G_GroupName[g]);
    if (!std::all_of(series, series + n, ValidEntry)) return false;
    // With the lengths already equal, finding each of the distinct members also rules out repeats:
    // the series is then a plain reordering of the group.
    for (BYTE m : members)
        if (std::find(series, series + n, m) == series + n) return false;
    return true;
}

} // namespace

// Families are compared without bit 7 for 15, but types 17 and 18 must match the whole style byte.
// Much of the dialog depends on this test: a module that fails it has its switch byte forced to 3
// and its Cascade In box greyed.
bool CanCascade(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if ((m.I_Style & 0x7F) == 15) return true;
    if (m.I_Style == 17) return ModuleBIOSDate(link, id) >= kType17CascadeDate && !(m.B_SubType & 0x08);
    return m.I_Style == 18 && (m.B_SubType & 0x80);
}

bool D_ModuleCascadeSeries::GroupHasSeries(int group) {
    // The range tests come first so that the member table is not read with a bad index. The count
    // includes members that name no module, so a group of 16 members is refused even if fewer
    // would enter the series.
    if (group >= 0 && group < kGroupNameCount && MemberCount(group) <= kMaxSeries) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Group %d has no cascade series: a series holds at most %d modules, in groups 1 to %d.",
                  group + 1, kMaxSeries, kGroupNameCount);
    MessageBox(nullptr, text, "Error", MB_ICONSTOP);
    return false;
}

// Group and link are fixed at construction; the dialog keeps working on them through these copies
// and does not read the current selection again.
D_ModuleCascadeSeries::D_ModuleCascadeSeries(CWnd* parent)
    : CDialog(IDD, parent), m_Group(G_CurGroup.current), m_Link(G_V.G_nCom) {}

D_ModuleCascadeSeries::~D_ModuleCascadeSeries() = default;

// The check boxes of the rows are missing from this map because their number depends on the series
// length; OnCmdMsg picks them out by ID range.
const MessageMap* D_ModuleCascadeSeries::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_ModuleCascadeSeries::OnPaint>(),
                                    OnMessage<WM_LBUTTONDOWN, &D_ModuleCascadeSeries::OnLButtonDown>(),
                                    OnCommand<&D_ModuleCascadeSeries::OnMoveUp>(kUp),
                                    OnCommand<&D_ModuleCascadeSeries::OnMoveDown>(kDown),
                                    OnCommand<&D_ModuleCascadeSeries::OnSwapInOut>(kSwap),
                                    OnCommand<&D_ModuleCascadeSeries::OnReverseOrder>(kReverse),
                                    OnCommand<&D_ModuleCascadeSeries::OnAllCascadeInOn>(kAllInOn),
                                    OnCommand<&D_ModuleCascadeSeries::OnAllCascadeInOff>(kAllInOff),
                                    OnCommand<&D_ModuleCascadeSeries::OnCircularMode>(kCircular),
                                    OnCommand<&D_ModuleCascadeSeries::OnUpdateButton>(kUpdate),
                                }};
    return &map;
}

int D_ModuleCascadeSeries::Length() const {
    return G_GroupNameLen[m_Group] & 0x7F;
}

bool D_ModuleCascadeSeries::Direction() const {
    return (G_GroupNameLen[m_Group] & 0x80) != 0;
}

// Turns a screen row, counted from the top, into a series index. With four entries and the
// direction bit clear, row 0 is entry 3 and row 3 is entry 0; with the bit set, row and entry are
// equal.
int D_ModuleCascadeSeries::EntryOfRow(int row) const {
    return Direction() ? row : Length() - 1 - row;
}

tmodule& D_ModuleCascadeSeries::Module(int entry) const {
    return G_Module[m_Link][static_cast<BYTE>(G_GroupName[m_Group][entry]) & 0x0F];
}

// Gives the control's rectangle in the dialog's client coordinates, which is what MoveWindow
// expects for a child window. An ID without a control yields an all-zero rectangle.
RECT D_ModuleCascadeSeries::ItemRect(int id) const {
    RECT r{};
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

BOOL D_ModuleCascadeSeries::OnInitDialog() {
    CDialog::OnInitDialog();
    const int g = m_Group;
    // 1.-2. A stored series that does not match the group is replaced by the member order.
    m_CircularBarred = false;
    if (!SeriesValid(g)) {
        const std::vector<BYTE> members = SeriesMembers(g);
        // Storing the bare count also clears the direction bit, so a repaired series is drawn with
        // entry 0 at the bottom.
        G_GroupNameLen[g] = static_cast<BYTE>(members.size());
        MessageBox(this, "Cascade series information is different from the system. Use the default series!!",
                   "Error", MB_ICONSTOP);
        for (size_t k = 0; k < members.size(); ++k)
            G_GroupName[g][k] = static_cast<char>(members[k]);
        PackGroupNames();
    }
    // 3.-4.
    m_Rows = Length();
    char caption[80];
    std::snprintf(caption, sizeof caption, "DVI Switch & Module Cascade Series -- Group %d", g + 1);
    SetWindowText(caption);
    // The opening state is copied after the repair, so it holds the repaired series, and before
    // step 13, which may clear the circular flag.
    m_SavedSoftwareInf.assign(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize);
    m_SavedNameTable.assign(G_GroupNameTable, G_GroupNameTable + kGroupNameTableSize);
    m_SavedCircular = G_GroupCircular[g] & 1;
    // The selection is counted from the bottom row, so this selects the top row. That is why Up
    // starts disabled below, and Down as well when there is no second row.
    m_Selected = m_Rows - 1;
    // 5.-6.
    const struct {
        int id;
        UINT icon;
    } icons[] = {{kDown, 368},    {kUp, 369},       {kReverse, 384},  {kSwap, 383},
                 {kAllInOn, 385}, {kAllOutOn, 385}, {kAllInOff, 386}, {kAllOutOff, 386}};
    for (const auto& i : icons)
        Control<CButton>(i.id)->SetIcon(LoadIcon(i.icon));
    m_Module.LoadBitmap(382);
    // 7. Layout: G = 30 R + 80 pixels.
    const int G = kRowPitch * m_Rows + 80;
    RECT series = ItemRect(kSeriesGroup);
    series.bottom = series.top + G;
    GetDlgItem(kSeriesGroup)->MoveWindow(series);
    RECT dvi = ItemRect(kDviGroup);
    dvi.bottom = dvi.top + G;
    GetDlgItem(kDviGroup)->MoveWindow(dvi);
    const int B = series.bottom;
    RECT bottom = ItemRect(kBottomLabel);
    const int labelHeight = bottom.bottom - bottom.top;
    GetDlgItem(kBottomLabel)
        ->MoveWindow(bottom.left, B - labelHeight - 10, bottom.right - bottom.left, labelHeight);
    int buttonHeight = 0;
    for (int id : {IDOK, IDCANCEL, kUpdate}) {
        const RECT r = ItemRect(id);
        buttonHeight = r.bottom - r.top;
        GetDlgItem(id)->MoveWindow(r.left, B + 10, r.right - r.left, buttonHeight);
    }
    // Up and Down share the height of the group box: at 200 pixels each is 90 high with a gap of
    // 10 between them.
    const int H = (G - 20) / 2;
    const RECT up = ItemRect(kUp);
    GetDlgItem(kUp)->MoveWindow(up.left, up.top, up.right - up.left, H);
    GetDlgItem(kDown)->MoveWindow(up.left, up.top + H + 10, up.right - up.left, H);
    RECT window;
    GetWindowRect(&window);
    const int height = buttonHeight + G + 100;
    // The window is raised by half its new height to make room for the column, but its top is held
    // at 0 so that the caption stays reachable.
    MoveWindow(window.left, std::max<int>(window.top - height / 2, 0), window.right - window.left, height);
    ShowDlgItem(kScrollBar, SW_HIDE);
    // 8.
    EnableDlgItem(kUp, FALSE);
    EndLabels();
    if (m_Rows <= 1) EnableDlgItem(kDown, FALSE);
    // 9. The rows' check boxes below the first.
    const RECT first = ItemRect(CascadeBox(0)), firstDvi = ItemRect(DviBox(0));
    m_RowTop = first.top;
    EnableDlgItem(DviBox(0), FALSE);
    for (int r = 1; r < m_Rows; ++r) {
        const int dy = kRowPitch * r;
        auto in = std::make_unique<CButton>();
        in->Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                   RECT{first.left, first.top + dy, first.right, first.bottom + dy}, this, CascadeBox(r));
        auto out = std::make_unique<CButton>();
        out->Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_DISABLED,
                    RECT{firstDvi.left, firstDvi.top + dy, firstDvi.right, firstDvi.bottom + dy}, this,
                    DviBox(r));
        // m_Boxes owns the button objects, which must outlive this function because their windows
        // stay in use while the dialog is open.
        m_Boxes.push_back(std::move(in));
        m_Boxes.push_back(std::move(out));
    }
    // 10.-11.
    RefreshSwitches();
    m_Saved.clear();
    // The records are stored in ForEachMember's visiting order, so the visit index of a later pass
    // finds the matching record as long as the group table is unchanged. A module with several
    // outputs in the group gets one record per output.
    ForEachMember([&](int, int id, int) {
        const tmodule& m = G_Module[m_Link][id];
        const timage& im = m.B_Image[0][4];
        m_Saved.push_back(
            {m.B_DVISwitch,
             m.B_DVIFullScreen,
             im.I_IsOpen,
             {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
              im.I_SavedRate[0], im.I_SavedRate[1], im.I_SavedRate[2], im.I_SavedRate[3]},
             false});
    });
    // 12.
    int cascadable = 0;
    ForEachMember([&](int, int id, int) {
        const tmodule& m = G_Module[m_Link][id];
        cascadable += CanCascade(m_Link, id);
        // Starting from 0 means that a call which leaves the variable untouched fails the date
        // test below and does not bar circular mode. A single module that meets all three
        // conditions bars it for the whole group.
        unsigned long mbd = 0;
        G_ZOLNet[m_Link].GetMBDBIOSver(id, &mbd);
        if (m.I_Style == 17 && mbd >= kHDCPMbdDate && m.HDCPDetection()) m_CircularBarred = true;
    });
    // 13.
    if (OpenSwitches() < 2 || Length() < 2) {
        G_GroupCircular[g] &= static_cast<BYTE>(~1);
        CheckDlgButton(kCircular, 0);
        EnableDlgItem(kCircular, FALSE);
    } else {
        CheckDlgButton(kCircular, G_GroupCircular[g] & 1);
    }
    // 14.
    if (cascadable == 0)
        for (int id : {kAllInOn, kAllInOff})
            EnableDlgItem(id, FALSE);
    // With the group's full-screen value at 1 the switches are locked: these controls are greyed
    // here, and RefreshSwitches greys the row boxes by the same test.
    if (G_GroupFullScreen[g] == 1)
        for (int id : {kCircular, kAllInOn, kAllInOff})
            EnableDlgItem(id, FALSE);
    EnableDlgItem(kAllOutOn, FALSE);
    EnableDlgItem(kAllOutOff, FALSE);
    if (m_CircularBarred) EnableDlgItem(kCircular, FALSE);
    return TRUE;
}

// A switch counts as open when bit 0 is clear, that is, when its Cascade In box is unchecked.
// Modules that cannot cascade are left out, and a module is counted once for each of its outputs
// in the group.
int D_ModuleCascadeSeries::OpenSwitches() const {
    int open = 0;
    ForEachMember(
        [&](int, int id, int) { open += CanCascade(m_Link, id) && !(G_Module[m_Link][id].B_DVISwitch & 1); });
    return open;
}

void D_ModuleCascadeSeries::EndLabels() {
    SetDlgItemText(kBottomLabel, Direction() ? "DVI Output" : "Cascade In");
    SetDlgItemText(kTopLabel, Direction() ? "Cascade In" : "DVI Output");
}

// The arrows by the selected row (stored as len - 1 - row: 0 the bottom row).
void D_ModuleCascadeSeries::ArrowStates() {
    EnableDlgItem(kUp, m_Selected != Length() - 1);
    EnableDlgItem(kDown, m_Selected != 0);
}

// Copies the module records into the boxes, the reverse of ApplySwitches. Boxes belong to rows and
// not to modules, so this must run after each reordering, or a later click would write the old
// marks to the wrong modules.
void D_ModuleCascadeSeries::RefreshSwitches() {
    for (int r = 0; r < m_Rows; ++r) {
        const int entry = EntryOfRow(r);
        const int id = static_cast<BYTE>(G_GroupName[m_Group][entry]) & 0x0F;
        const tmodule& m = G_Module[m_Link][id];
        const bool can = CanCascade(m_Link, id);
        // A module that cannot cascade shows a checked, greyed box, in line with the value 3 that
        // ApplySwitches and AllCascadeIn store for it.
        CheckDlgButton(CascadeBox(r), can ? (m.B_DVISwitch & 1) : 1);
        EnableDlgItem(CascadeBox(r), can && G_GroupFullScreen[m_Group] != 1);
        // Bit 1 is shown for family 15 only; rows of other types appear checked whatever the bit
        // says.
        CheckDlgButton(DviBox(r), (m.I_Style & 0x7F) != 15 || (m.B_DVISwitch & 2));
    }
}

// Copies the boxes into the module records: bit 0 comes from each row's Cascade In box, and the
// other bits are kept for modules that can cascade.
void D_ModuleCascadeSeries::ApplySwitches() {
    for (int r = 0; r < m_Rows; ++r) {
        const int entry = EntryOfRow(r);
        const int id = static_cast<BYTE>(G_GroupName[m_Group][entry]) & 0x0F;
        tmodule& m = G_Module[m_Link][id];
        if (CanCascade(m_Link, id))
            m.B_DVISwitch =
                static_cast<BYTE>((m.B_DVISwitch & ~1) | (IsDlgButtonChecked(CascadeBox(r)) ? 1 : 0));
        else
            m.B_DVISwitch = 3;
    }
    // The DVI box of the top row decides bit 1 for all cascading modules of the series. It is
    // disabled, so its state is the one RefreshSwitches last gave it from the top row's module.
    const bool dviOut = IsDlgButtonChecked(DviBox(0)) != 0;
    for (int e = 0; e < Length(); ++e) {
        const int id = static_cast<BYTE>(G_GroupName[m_Group][e]) & 0x0F;
        if (!CanCascade(m_Link, id)) continue;
        BYTE& s = G_Module[m_Link][id].B_DVISwitch;
        s = static_cast<BYTE>(dviOut ? s | 2 : s & ~2);
    }
}

// Repeats the opening test after a switch change. A cleared flag is not brought back when the
// condition holds again: the box is enabled, but the user has to check it anew.
void D_ModuleCascadeSeries::CircularCheck() {
    if (OpenSwitches() < 2 || Length() < 2) {
        G_GroupCircular[m_Group] &= static_cast<BYTE>(~1);
        EnableDlgItem(kCircular, FALSE);
        CheckDlgButton(kCircular, 0);
    } else {
        EnableDlgItem(kCircular, TRUE);
    }
    // This comes last because full screen and the bar override the enabling above.
    if (G_GroupFullScreen[m_Group] == 1 || m_CircularBarred) EnableDlgItem(kCircular, FALSE);
}

BOOL D_ModuleCascadeSeries::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Matches the Cascade In boxes alone: 1903 for row 0, then even IDs from 2000. With four
    // entries the upper limit is 2004, the box of row 3; odd IDs are the DVI boxes.
    const bool rowBox =
        id == 1903u || (id >= 2000u && id <= static_cast<UINT>(1996 + 2 * Length()) && id % 2 == 0);
    if (rowBox && code == BN_CLICKED) {
        // The boxes toggle themselves before BN_CLICKED arrives, so the new marks can be read
        // here. The switches must be stored before CircularCheck, which counts them from the
        // module records.
        ApplySwitches();
        CircularCheck();
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_ModuleCascadeSeries::OnLButtonDown(UINT, CPoint point) {
    const RECT g = ItemRect(kSeriesGroup);
    if (point.x > g.left + 7 && point.x < g.right - 10 && point.y > g.top + 43 && point.y < g.bottom - 23 &&
        m_Rows > 0) {
        // The frame's 43 pixels above and 23 below the rows are taken off and the rest is shared
        // evenly. With four rows and a height of 200 the pitch is 33, so a click 70 pixels below
        // the first row's top hits row 2 and sets m_Selected to 1.
        const int pitch = (g.bottom - g.top - 66) / m_Rows;
        const int row = pitch > 0 ? (point.y - g.top - 43) / pitch : -1;
        // The division drops a remainder, so a click in the last pixels can give a row one past
        // the end; in the example above, 133 / 33 is 4.
        if (row >= 0 && row < m_Rows) {
            m_Selected = Length() - row - 1;
            Invalidate(TRUE);
            ArrowStates();
        }
    }
    Default();
}

void D_ModuleCascadeSeries::OnMoveUp() {
    if (m_Selected >= Length() - 1) return;
    char* s = G_GroupName[m_Group];
    // The selected row k, counted from the bottom, is entry k with the direction bit clear and
    // entry R - 1 - k with it set. For R = 4 and k = 1 the swap is therefore entries 1 and 2 in
    // both cases.
    const int k = m_Selected, R = Length();
    if (!Direction())
        std::swap(s[k], s[k + 1]);
    else
        std::swap(s[R - k - 2], s[R - k - 1]);
    // The selection moves along with the module, so repeated clicks carry the same module further
    // up.
    ++m_Selected;
    ArrowStates();
    Invalidate(TRUE);
    RefreshSwitches();
}

void D_ModuleCascadeSeries::OnMoveDown() {
    if (m_Selected <= 0) return;
    char* s = G_GroupName[m_Group];
    // Mirrors OnMoveUp: with the direction bit set, R = 4 and k = 2, the selected entry is 1 and
    // changes places with entry 2, the row below.
    const int k = m_Selected, R = Length();
    if (!Direction())
        std::swap(s[k], s[k - 1]);
    else
        std::swap(s[R - k - 1], s[R - k]);
    --m_Selected;
    ArrowStates();
    Invalidate(TRUE);
    RefreshSwitches();
}

// Flipping the direction and reversing the entries cancel out on screen: entries A B C drawn
// upwards show C B A from the top, and C B A drawn downwards show the same. The modules keep their
// rows while the end labels change places.
void D_ModuleCascadeSeries::OnSwapInOut() {
    G_GroupNameLen[m_Group] ^= 0x80;
    EndLabels();
    std::reverse(G_GroupName[m_Group], G_GroupName[m_Group] + Length());
    RefreshSwitches();
    Invalidate(TRUE);
}

// The direction stays as it is, so here the rows do turn upside down. m_Selected keeps its row and
// may therefore point to a different module afterwards.
void D_ModuleCascadeSeries::OnReverseOrder() {
    std::reverse(G_GroupName[m_Group], G_GroupName[m_Group] + Length());
    RefreshSwitches();
    Invalidate(TRUE);
}

// Works on the records first and then refreshes the boxes, whereas a click on a single box goes
// the other way. Turning all on leaves no open switch, so CircularCheck then clears and greys
// circular mode.
void D_ModuleCascadeSeries::AllCascadeIn(bool on) {
    for (int e = 0; e < Length(); ++e) {
        const int id = static_cast<BYTE>(G_GroupName[m_Group][e]) & 0x0F;
        BYTE& s = G_Module[m_Link][id].B_DVISwitch;
        s = CanCascade(m_Link, id) ? static_cast<BYTE>(on ? s | 1 : s & ~1) : 3;
    }
    RefreshSwitches();
    CircularCheck();
}

void D_ModuleCascadeSeries::OnAllCascadeInOn() {
    AllCascadeIn(true);
}

void D_ModuleCascadeSeries::OnAllCascadeInOff() {
    AllCascadeIn(false);
}

void D_ModuleCascadeSeries::OnUpdateButton() {
    OnUpdate();
}

// The flag is changed in the group table at once; only bit 0 is touched and the other bits of the
// byte are kept.
void D_ModuleCascadeSeries::OnCircularMode() {
    BYTE& flag = G_GroupCircular[m_Group];
    flag = static_cast<BYTE>(IsDlgButtonChecked(kCircular) ? flag | 1 : flag & ~1);
}
