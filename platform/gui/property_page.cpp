// Run-time classes by name and the property page.
#include "platform/property_page.h"

#include "platform/property_sheet.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/property_sheet.h"

namespace {

// The function-local static is built on first use, so classes can register during static
// initialisation in any order.
std::map<std::string, const CRuntimeClass*>& Classes() {
    static std::map<std::string, const CRuntimeClass*> classes;
    return classes;
}

} // namespace

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
const CRuntimeClass CPropertyPage::classCPropertyPage{"CPropertyPage", &CObject::classCObject, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

// A null name is looked up as the empty string.
const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
    const auto it = Classes().find(name ? name : "");
    return it == Classes().end() ? nullptr : it->second;
}

// The first entry for a name stays; a duplicate gives false. Only the pointer is stored, so the
// class object must outlive the map's use.
bool CRuntimeClass::Register(const CRuntimeClass* c) {
    return Classes().emplace(c->m_lpszClassName, c).second;
}

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {}

BOOL CPropertyPage::Create(CWnd* parent) {
    return CDialog::Create(m_nIDTemplate, parent);
}

// The flag is set before the sheet is told, because PageModified reads it back from the pages.
void CPropertyPage::SetModified(BOOL changed) {
    m_bModified = changed;
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->PageModified();
}
