// The NTP  Properties dialog: addresses, the update interval lists and the Module.sys uploads.
#include "osd/ntp_properties.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "osd/clock_settings.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "startup/progress_window.h"

namespace {

constexpr int kUploadCaption = 3;
constexpr UINT kBusyCursor = 186;
// Compared as plain integers, which follows the calendar because year, month and day stand in the
// hex digits in that order.
constexpr DWORD kFamily15NTPDate = 0x20070613, kZIntervalDate = 0x20070515;
constexpr int kMinutesPerDay = 1440, kMinutesPerHour = 60;

// The interval lists are used, and enabled, by these modules.
bool TakesInterval(const ClockModule& g) {
    // Family 15 is judged by its own firmware date alone, a Z module needs both dates to be new
    // enough, and type 17 depends on the sub-type without a date.
    return (g.Family() == 15 && g.bios >= kFamily15NTPDate) ||
           (g.IsZ() && g.mainBoard >= kZIntervalDate && g.bios >= kZIntervalDate) ||
           (g.type == 17 && (g.subType == 64 || g.subType == 65));
}

// "Module.sys" carries the NTP settings of these modules.
bool TakesUpload(const ClockModule& g) {
    // The same tests as TakesInterval without type 17: for sub-types 64 and 65 the interval can be
    // edited and is kept by the parent, but this dialog uploads nothing to them.
    return (g.Family() == 15 && g.bios >= kFamily15NTPDate) ||
           (g.IsZ() && g.mainBoard >= kZIntervalDate && g.bios >= kZIntervalDate);
}

} // namespace

INT_PTR RunNTPProperties(NTPPropertiesParent& parent) {
    D_NTPProperties dialog(parent);
    return dialog.DoModal();
}

D_NTPProperties::D_NTPProperties(NTPPropertiesParent& parent)
    : CDialog(IDD, parent.NTPParentWindow()), m_Parent(parent) {}

const MessageMap* D_NTPProperties::GetMessageMap() const {
    // Day and hour share one handler, since either can make the minute list change its range. The
    // minute list needs no entry because OnOK reads it directly.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_NTPProperties::OnIntervalChange>(IDC_DAY, CBN_SELCHANGE),
                                    OnCommand<&D_NTPProperties::OnIntervalChange>(IDC_HOUR, CBN_SELCHANGE),
                                }};
    return &map;
}

// Minute list 1-59 (day and hour 0) or 0-59, with the item `select` chosen (-1: none).
void D_NTPProperties::FillMinutes(bool fromOne, int select) {
    auto* minute = Control<CComboBox>(IDC_MINUTE);
    // Emptying the list also loses its selection, so OnIntervalChange reads the old index before
    // calling this.
    minute->ResetContent();
    for (int v = fromOne ? 1 : 0; v < kMinutesPerHour; ++v)
        minute->AddString(std::to_string(v));
    // `select` is an index, not a minute: in the 1-59 list index 0 stands for minute 1.
    minute->SetCurSel(select);
}

BOOL D_NTPProperties::OnInitDialog() {
    CDialog::OnInitDialog();
    const BYTE* s = m_Parent.NTPServer();
    const BYTE* g = m_Parent.NTPGateway();
    Control<CIPAddressCtrl>(IDC_SERVER)->SetAddress(s[0], s[1], s[2], s[3]);
    Control<CIPAddressCtrl>(IDC_GATEWAY)->SetAddress(g[0], g[1], g[2], g[3]);
    SetDlgItemText(IDC_SERVER_TEXT, "NTP Server");
    SetDlgItemText(IDC_GATEWAY_TEXT, "Gateway");
    // The selected module decides, even when the settings will go to a group. The early return
    // leaves the three lists empty as well as disabled.
    if (!TakesInterval(ClockModuleOf(G_V.G_nCom, G_V.G_nID))) {
        for (UINT id : {IDC_DAY, IDC_HOUR, IDC_MINUTE})
            EnableDlgItem(int(id), FALSE);
        return TRUE;
    }
    auto* day = Control<CComboBox>(IDC_DAY);
    auto* hour = Control<CComboBox>(IDC_HOUR);
    // Starting at 0 makes the index equal to the number of days, as the next loop does for hours;
    // OnOK counts on this.
    for (int v = 0; v <= 30; ++v)
        day->AddString(std::to_string(v));
    for (int v = 0; v <= 23; ++v)
        hour->AddString(std::to_string(v));
    const int n = m_Parent.NTPInterval();
    // An interval of 1530 minutes gives 1 day (1440), then 90 minutes left: 1 hour and 30 minutes.
    const int d = n / kMinutesPerDay, h = n % kMinutesPerDay / kMinutesPerHour, mi = n % kMinutesPerHour;
    day->SetCurSel(d);
    hour->SetCurSel(h);
    // With day and hour 0 the list starts at 1, so 15 minutes is index 14, and an interval of 0
    // gives -1, no selection.
    if (d != 0 || h != 0)
        FillMinutes(false, mi);
    else
        FillMinutes(true, mi - 1);
    return TRUE;
}

// The minute shown stays where it can when the list changes between 1-59 and 0-59.
void D_NTPProperties::OnIntervalChange() {
    auto* minute = Control<CComboBox>(IDC_MINUTE);
    // The item count tells which list is showing: 60 items start at 0, 59 start at 1. Minute 15 is
    // index 15 in the first and 14 in the second, hence the shift by one. Minute 0 has no place in
    // the shorter list and becomes minute 1.
    const int a = minute->GetCurSel();
    const bool zero =
        Control<CComboBox>(IDC_DAY)->GetCurSel() == 0 && Control<CComboBox>(IDC_HOUR)->GetCurSel() == 0;
    if (zero) {
        // Only a change from the 0-59 list shifts the selection; a re-pick in the 1-59 list keeps it.
        if (minute->GetCount() == kMinutesPerHour) FillMinutes(true, std::max(a - 1, 0));
    } else if (minute->GetCount() == kMinutesPerHour - 1)
        FillMinutes(false, a + 1);
}

void D_NTPProperties::Upload(int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    // The parent's values stand in the module's record just for the upload, and the saved copy
    // goes back afterwards. A return added in between would leave them in the shared table.
    const tntp kept = m.B_NTP;
    std::memcpy(m.B_NTP.server, m_Parent.NTPServer(), 4);
    std::memcpy(m.B_NTP.gateway, m_Parent.NTPGateway(), 4);
    m.B_NTP.interval = m_Parent.NTPInterval();
    UploadModuleSys(link, id, sid, kModuleSysUploadBurn);
    m.B_NTP = kept;
}

void D_NTPProperties::OnOK() {
    if (TakesInterval(ClockModuleOf(G_V.G_nCom, G_V.G_nID))) {
        const int day = Control<CComboBox>(IDC_DAY)->GetCurSel(),
                  hour = Control<CComboBox>(IDC_HOUR)->GetCurSel();
        // Index 14 with day and hour 0 is 15 minutes; 1 day, 1 hour and index 30 is 1440 + 60 + 30
        // = 1530. The largest choice, 44639, still fits a WORD.
        const int k = Control<CComboBox>(IDC_MINUTE)->GetCurSel();
        // With no minute chosen the parent keeps its interval.
        if (day >= 0 && hour >= 0 && k >= 0)
            m_Parent.NTPInterval() =
                WORD(day == 0 && hour == 0 ? k + 1 : day * kMinutesPerDay + hour * kMinutesPerHour + k);
    }
    // The addresses must reach the parent before the uploads, because Upload copies them from
    // there.
    BYTE* s = m_Parent.NTPServer();
    BYTE* g = m_Parent.NTPGateway();
    Control<CIPAddressCtrl>(IDC_SERVER)->GetAddress(s[0], s[1], s[2], s[3]);
    Control<CIPAddressCtrl>(IDC_GATEWAY)->GetAddress(g[0], g[1], g[2], g[3]);
    Control<CIPAddressCtrl>(IDC_SERVER)->GetAddress(m_ServerAddress);
    Control<CIPAddressCtrl>(IDC_GATEWAY)->GetAddress(m_GatewayAddress);

    // Owns the progress window only when there is no control window to supply one. `progress`
    // points to whichever is used, and `own` later tells which way to close it.
    std::unique_ptr<D_Progress> own;
    D_Progress* progress = nullptr;
    if (G_pControlWnd) {
        progress = G_pControlWnd->OpenProgress(kUploadCaption, "");
    } else {
        own = std::make_unique<D_Progress>(nullptr, kUploadCaption);
        own->Create();
        progress = own.get();
    }
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    SetCursor(LoadAppCursor(kBusyCursor));
    // With another time source the settings are still stored in the parent, but nothing is
    // uploaded.
    const bool ntp = m_Parent.NTPSource() == kSourceNTP;
    // The flag selects the whole current group; otherwise just the selected module is considered.
    // In both cases modules that fail TakesUpload are passed over.
    if (m_Parent.NTPGroupFlag() == 1) {
        // Each member by its own dates, on its own link.
        ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
            if (ntp && TakesUpload(ClockModuleOf(link, id))) Upload(link, id, sid);
        });
    } else if (ntp && TakesUpload(ClockModuleOf(G_V.G_nCom, G_V.G_nID))) {
        Upload(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    }
    if (own)
        own->DestroyWindow();
    else
        G_pControlWnd->CloseProgress();
    CDialog::OnOK();
}
