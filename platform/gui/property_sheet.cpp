/*
 * Shows a set of pages in one window, one at a time, with tab buttons above and OK, Cancel and
 * Apply below. Pages are added before Create, which makes their windows and lays everything out
 * around the largest. Button clicks arrive in OnCmdMsg, which turns a tab's id back into a page
 * index or applies and closes. Pages report changes through PageModified, which keeps the Apply
 * button in step with their flags.
 */
#include "platform/property_sheet.h"

#include <algorithm>

#include "platform/window_class.h"

namespace {

constexpr int kMargin = 6, kTabHeight = 22, kTabWidth = 96, kButtonWidth = 75, kButtonHeight = 23;

} // namespace

CPropertySheet::CPropertySheet(const std::string& caption) : m_caption(caption) {}

CPropertySheet::~CPropertySheet() {
    DestroyWindow();
}

// The pointer is kept without taking ownership. A page added after Create gets neither a window
// nor a tab from here.
void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

BOOL CPropertySheet::Create(CWnd* parent) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (!CreateEx(0, AfxRegisterWndClass(0, nullptr, &face), m_caption.c_str(),
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{0, 0, 400, 300}, parent))
        return FALSE;
    // All pages are created before any is placed, since the common size is known only after the
    // last one.
    int width = 0, height = 0;
    for (CPropertyPage* page : m_pages) {
        if (!page->Create(this)) return FALSE;
        RECT r;
        page->GetWindowRect(&r);
        width = std::max(width, r.Width());
        height = std::max(height, r.Height());
    }
    const int top = kMargin + kTabHeight + kMargin;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* page = m_pages[i];
        page->MoveWindow(kMargin, top, width, height);
        page->ShowWindow(SW_HIDE);
        auto tab = std::make_unique<CButton>();
        const int x = kMargin + static_cast<int>(i) * kTabWidth;
        tab->Create(page->GetWindowText().c_str(), WS_CHILD | WS_VISIBLE,
                    RECT{x, kMargin, x + kTabWidth, kMargin + kTabHeight}, this,
                    kFirstPageButton + static_cast<UINT>(i));
        m_buttons.push_back(std::move(tab));
    }
    // Tabs may need more room than the pages. Three pages 200 wide give max(200, 288) + 12 = 300,
    // and the lower buttons then start at 57, 138 and 219, the last ending one margin short of the
    // edge.
    const int clientWidth = std::max(width, GetPageCount() * kTabWidth) + 2 * kMargin;
    const int buttonsTop = top + height + kMargin;
    const UINT ids[] = {IDOK, IDCANCEL, ID_APPLY_NOW};
    const char* texts[] = {"OK", "Cancel", "Apply"};
    for (int k = 0; k < 3; ++k) {
        const int x = clientWidth - (3 - k) * (kButtonWidth + kMargin);
        auto button = std::make_unique<CButton>();
        button->Create(texts[k], WS_CHILD | WS_VISIBLE,
                       RECT{x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight}, this, ids[k]);
        m_buttons.push_back(std::move(button));
    }
    GetDlgItem(ID_APPLY_NOW)->EnableWindow(FALSE);
    // The layout is in client units, but MoveWindow takes the outer size, so the difference
    // between the two is added.
    RECT outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    MoveWindow(outer.left, outer.top, clientWidth + outer.Width() - client.Width(),
               buttonsTop + kButtonHeight + kMargin + outer.Height() - client.Height());
    SetActivePage(0);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Choosing the page already active succeeds without any callback. The current page can refuse to
// leave through OnKillActive, and then nothing has changed yet.
BOOL CPropertySheet::SetActivePage(int index) {
    CPropertyPage* next = GetPage(index);
    if (!next || index == m_active) return next != nullptr;
    if (CPropertyPage* current = GetPage(m_active)) {
        if (!current->OnKillActive()) return FALSE;
        current->ShowWindow(SW_HIDE);
    }
    m_active = index;
    next->OnSetActive();
    next->ShowWindow(SW_SHOW);
    return TRUE;
}

// Stops at the first page that refuses. Pages before it stay applied with their flags cleared;
// those after it are not asked.
BOOL CPropertySheet::Apply() {
    for (CPropertyPage* page : m_pages) {
        if (!page->IsModified()) continue;
        if (!page->OnApply()) return FALSE;
        page->SetModified(FALSE);
    }
    return TRUE;
}

void CPropertySheet::PageModified() {
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(std::any_of(m_pages.begin(), m_pages.end(),
                                        [](const CPropertyPage* p) { return p->IsModified(); }));
}

BOOL CPropertySheet::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED || code == 0) {
        // Tab ids run upwards from kFirstPageButton in page order, as Create gave them.
        if (id >= kFirstPageButton && id < kFirstPageButton + static_cast<UINT>(GetPageCount())) {
            SetActivePage(static_cast<int>(id - kFirstPageButton));
            return TRUE;
        }
        if (id == ID_APPLY_NOW) {
            Apply();
            return TRUE;
        }
        if (id == IDOK) {
            // OK closes the sheet only when all changes were accepted; otherwise it stays open.
            if (Apply()) DestroyWindow();
            return TRUE;
        }
        if (id == IDCANCEL) {
            DestroyWindow();
            return TRUE;
        }
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}
