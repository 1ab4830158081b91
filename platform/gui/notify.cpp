// Notifications of the common controls.
#include "platform/notify.h"

#include "bridge.h"

// The parent's message map is tried first; only if it has no handler is the control offered its
// own notification as WM_REFLECT_NOTIFY. Unhandled by both, the result is 0.
LRESULT SendNotify(CWnd* control, NMHDR* header, UINT code) {
    header->hwndFrom = control->GetSafeHwnd();
    header->idFrom = control->GetDlgCtrlID();
    header->code = code;
    const auto lp = reinterpret_cast<LPARAM>(header);
    LRESULT result = 0;
    if (CWnd* parent = control->GetParent();
        parent && DispatchMapped(parent, WM_NOTIFY, header->idFrom, lp, &result))
        return result;
    if (DispatchMapped(control, WM_REFLECT_NOTIFY, 0, lp, &result)) return result;
    return 0;
}
