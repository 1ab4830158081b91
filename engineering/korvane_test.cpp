// The factory test dialog: its message map, data exchange, initialisation and the routing of its radio
// buttons and check boxes.
#include "engineering/korvane_test.h"

#include <string>

#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/notify.h"
#include "register_page_table.h"

namespace {

constexpr int kWord = 1179, kFor9135 = 1181, kFID = 1684, kSID = 1685, kIncrement = 1924, kSpin = 2202,
              k9134Button = 1814;
// Both ends are part of the group. The same pair bounds the range test in OnCmdMsg and tells
// CheckRadioButton which marks to clear, so a radio added to the group must have an ID inside it.
constexpr int kFirstRadio = 1666, kLastRadio = 1682;

} // namespace

D_KorvaneTest::D_KorvaneTest(CWnd* parent) : CDialog(IDD, parent) {}

D_KorvaneTest::~D_KorvaneTest() = default;

const MessageMap* D_KorvaneTest::GetMessageMap() const {
    // Built once, on the first call, and kept for the life of the program. The base map comes
    // first in the constructor as the parent, so what is not listed here can still be found there.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_KorvaneTest::OnCloseAllImage>(1424),
                                    OnCommand<&D_KorvaneTest::OnDCLKShift>(1032),
                                    OnCommand<&D_KorvaneTest::OnClearPresetFiles>(1208),
                                    OnCommand<&D_KorvaneTest::OnOpenCloseAllOSD>(1425),
                                    OnCommand<&D_KorvaneTest::OnOpenAllImage>(1426),
                                    OnCommand<&D_KorvaneTest::OnCheckState>(1385),
                                    OnCommand<&D_KorvaneTest::OnSetEEPROMToDefault>(1436),
                                    OnCommand<&D_KorvaneTest::OnTestStandard>(1445),
                                    OnCommand<&D_KorvaneTest::OnSetAllEEPROMToDefault>(1437),
                                    OnCommand<&D_KorvaneTest::OnNormal24p>(1455),
                                    OnCommand<&D_KorvaneTest::On24p>(1456),
                                    OnCommand<&D_KorvaneTest::OnFrameLockOn>(1457),
                                    OnCommand<&D_KorvaneTest::OnFrameLockOff>(1458),
                                    OnCommand<&D_KorvaneTest::OnSetCbCrOffset>(1465),
                                    OnCommand<&D_KorvaneTest::OnAdjToDefault>(1487),
                                    OnCommand<&D_KorvaneTest::OnHDDataTest>(1540),
                                    OnCommand<&D_KorvaneTest::OnDebugOn>(1541),
                                    OnCommand<&D_KorvaneTest::OnDebugOff>(1542),
                                    OnCommand<&D_KorvaneTest::OnCropOn>(1558),
                                    OnCommand<&D_KorvaneTest::OnCropOff>(1559),
                                    OnMessage<WM_HSCROLL, &D_KorvaneTest::OnHScroll>(),
                                    OnCommand<&D_KorvaneTest::OnRead>(1661),
                                    OnCommand<&D_KorvaneTest::OnRead256>(1664),
                                    OnCommand<&D_KorvaneTest::OnTestCommandStart>(2203),
                                    OnMessage<WM_TIMER, &D_KorvaneTest::OnTimer>(),
                                    OnCommand<&D_KorvaneTest::OnTestCommandEnd>(2204),
                                    OnCommand<&D_KorvaneTest::OnCheckAllSignal>(1688),
                                    OnCommand<&D_KorvaneTest::OnClearPreset>(1701),
                                    OnCommand<&D_KorvaneTest::OnMonitor1920x1200>(1723),
                                    OnCommand<&D_KorvaneTest::OnMonitor1600x1200>(1724),
                                    OnCommand<&D_KorvaneTest::OnTimingFF>(1726),
                                    OnCommand<&D_KorvaneTest::OnTimingID>(1727),
                                    OnCommand<&D_KorvaneTest::OnSDRAMClockDelay>(1735),
                                    OnCommand<&D_KorvaneTest::OnGetVCM>(1746),
                                    OnCommandRange<&D_KorvaneTest::OnSelectSource>(1777, 1781),
                                    OnCommand<&D_KorvaneTest::OnCheckAD9888>(1783),
                                    OnCommand<&D_KorvaneTest::OnIPAsciiCommand>(1883),
                                    OnCommand<&D_KorvaneTest::OnTestCommunication>(1887),
                                    OnCommand<&D_KorvaneTest::OnIncrementChange>(kIncrement, CBN_SELCHANGE),
                                    OnCommand<&D_KorvaneTest::OnCngBugFile>(1932),
                                    OnCommand<&D_KorvaneTest::OnCascadeInStatus>(1933),
                                    OnCommand<&D_KorvaneTest::OnRW1601Register>(1977),
                                    OnCommand<&D_KorvaneTest::OnRead16>(2004),
                                    OnCommand<&D_KorvaneTest::OnModeTest>(2081),
                                    OnNotify<&D_KorvaneTest::OnSpinDeltaPos>(kSpin, UDN_DELTAPOS),
                                }};
    return &map;
}

// Buttons whose command the map cannot name one by one: the page buttons, the ±256 pairs and the
// value edits' changes.
BOOL D_KorvaneTest::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Runs ahead of the message map. A branch that returns TRUE ends the routing there, while the
    // check box and radio branches only bring the dialog up to date and fall through to the base
    // class, so a map entry for the same ID would still run.
    const int control = int(id);
    if (code == BN_CLICKED || code == 0) {
        if (control == kWord) {
            const bool word = Word();
            for (int row = 0; row < 3; ++row) {
                if (word) {
                    // A 16-bit value has 65536 settings, and -32768 to 32767 gives the bar exactly
                    // that many positions, with the thumb put at the lowest one.
                    m_Bar[row].SetScrollRange(-32768, 32767);
                    m_Bar[row].SetScrollPos(-32768);
                } else {
                    m_Bar[row].SetScrollRange(0, 255);
                    // Back in byte mode a row cannot keep a value beyond the bar's new range: 300
                    // is shown again as 255, while 200 stays as it is.
                    if (m_nRowValue[row] > 255) ShowRow(row, 255);
                }
            }
        }
        if (control == kFor9135) SetDlgItemText(k9134Button, IsDlgButtonChecked(kFor9135) ? "9135" : "9134");
        // A radio for which PageOfRadio gives a negative number changes neither the page nor the
        // marks here. For the others the page number and the mark move together.
        if (control >= kFirstRadio && control <= kLastRadio)
            if (const int page = register_pages::PageOfRadio(control); page >= 0) {
                m_nPage = BYTE(page);
                CheckRadioButton(kFirstRadio, kLastRadio, control);
            }
        if (control == kFID || control == kSID) CheckRadioButton(kFID, kSID, control);
        // Page buttons are known by lookup and not by map entries. OnPageButton gets the control
        // ID, since one handler serves them all.
        if (register_pages::PageOfButton(control) >= 0) {
            OnPageButton(id);
            return TRUE;
        }
        // Both buttons of a row's pair lead to the same handler, which receives the ID and can
        // tell the direction and the row from it.
        for (const auto& row : register_pages::kRows)
            if (control == row.down || control == row.up) {
                OnStep256(id);
                return TRUE;
            }
    }
    // Only the hex edits are caught here; a change in another edit goes on to the message map.
    if (code == EN_CHANGE)
        for (const auto& row : register_pages::kRows)
            if (control == row.hex) {
                OnValueChange(id);
                return TRUE;
            }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The DDX_Control lines tie members to controls, and the DDX_Text lines copy text in the direction
// pDX carries. The three hex edits appear in both groups, once as controls and once as strings.
void D_KorvaneTest::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 2081, m_ModeTest);
    DDX_Control(pDX, 1180, m_Broadcast);
    DDX_Control(pDX, kIncrement, m_Increment);
    DDX_Control(pDX, 1887, m_TestCommunication);
    DDX_Control(pDX, 1783, m_CheckAD9888);
    DDX_Control(pDX, 1656, m_Bar[2]);
    DDX_Control(pDX, 1655, m_Bar[1]);
    DDX_Control(pDX, 1449, m_HexValue[1]);
    DDX_Control(pDX, 1453, m_DecValue[2]);
    DDX_Control(pDX, 1452, m_HexValue[2]);
    DDX_Control(pDX, 1450, m_DecValue[1]);
    DDX_Control(pDX, 1674, m_TestCount);
    DDX_Control(pDX, 1448, m_DecValue[0]);
    DDX_Control(pDX, 1443, m_HexValue[0]);
    DDX_Control(pDX, 1652, m_Bar[0]);
    DDX_Text(pDX, 1442, m_strAddress[0]);
    // A DDV check belongs right behind the DDX line of its own field, because a failed check puts
    // the focus back on the control exchanged last.
    DDV_MaxChars(pDX, m_strAddress[0], 8);
    DDX_Text(pDX, 1443, m_strValue[0]);
    DDV_MaxChars(pDX, m_strValue[0], 4);
    DDX_Text(pDX, 1447, m_nProcess);
    DDX_Text(pDX, 1444, m_strAddress[1]);
    DDX_Text(pDX, 1451, m_strAddress[2]);
    DDX_Text(pDX, 1449, m_strValue[1]);
    DDX_Text(pDX, 1452, m_strValue[2]);
    DDX_Text(pDX, 1884, m_strAsciiCommand);
}

BOOL D_KorvaneTest::OnInitDialog() {
    // Must come first: the base class runs the data exchange that attaches m_Bar and m_Increment,
    // which the lines below already use.
    CDialog::OnInitDialog();
    m_bTimingOn = 0;
    m_bOSDOpen = 1;
    for (int row = 0; row < 3; ++row) {
        m_nRowValue[row] = 0;
        m_Bar[row].SetScrollRange(0, 255);
        m_Bar[row].SetScrollPos(0);
        m_bRowUpdating[row] = 0;
    }
    m_bTestRun = 0;
    m_bCheckAD9888 = 0;
    // CheckRadioButton sends no click, so OnCmdMsg does not run for it, and the page has to be set
    // by hand beside its mark.
    m_nPage = 0;
    CheckRadioButton(kFirstRadio, kLastRadio, kFirstRadio);
    // Entry "1" is at index 0 and "32" at index 31. OnIncrementChange counts on this order when it
    // turns an index into a step.
    for (int i = 1; i <= 32; ++i)
        m_Increment.AddString(std::to_string(i));
    m_Increment.SetCurSel(0);
    // SetCurSel raises no selection change, so the step that matches entry 0 is stored here
    // directly.
    m_nLineStep = 1;
    CheckRadioButton(kFID, kSID, kFID);
    return TRUE;
}

void D_KorvaneTest::OnIncrementChange() {
    // Index plus one is the step itself: choosing "5" selects index 4 and gives 5. The largest,
    // 32, fits a BYTE easily.
    m_nLineStep = BYTE(m_Increment.GetCurSel() + 1);
}

// The spin control lets every step through and does nothing with it.
void D_KorvaneTest::OnSpinDeltaPos(NMHDR*, LRESULT* result) {
    *result = 0;
}
