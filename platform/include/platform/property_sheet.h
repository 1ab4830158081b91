// The property sheet: pages on their templates, one shown at a time under a row of page buttons,
// with OK, Cancel and Apply; Apply is enabled while a page is marked modified.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/property_page.h"

class CPropertySheet : public CWnd {
  public:
    enum : UINT { ID_APPLY_NOW = 0x3021, kFirstPageButton = 0x3100 };

    explicit CPropertySheet(const std::string& caption);
    ~CPropertySheet() override;

    // Pages are owned by the caller and must outlive the sheet's window.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    // A modeless top-level sheet; every page is created, the first shown.
    BOOL Create(CWnd* parent = nullptr);
    BOOL SetActivePage(int index);
    int GetActiveIndex() const { return m_active; }
    // Apply: OnApply of each modified page in order, stopping at one that refuses; the pages
    // applied are no longer modified.
    BOOL Apply();

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  private:
    friend class CPropertyPage;
    void PageModified();

    std::string m_caption;
    std::vector<CPropertyPage*> m_pages;
    std::vector<std::unique_ptr<CButton>> m_buttons;
    int m_active = -1;
};
