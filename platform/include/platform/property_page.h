// Run-time classes (a class made by its name, as MFC's DECLARE_DYNCREATE classes are) and the
// property page: a child dialog on its template, without a sheet unless a caller opens one.
#pragma once

#include "platform/dialog.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    // A new object of the class; null when the class cannot be made by name.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of that name, or null.
    static const CRuntimeClass* FromName(const char* name);
    // Registers a class by its name (IMPLEMENT_DYNCREATE does this at start).
    static bool Register(const CRuntimeClass* c);
};

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNCREATE(name)                                                                              \
  public:                                                                                                    \
    static const CRuntimeClass class##name;                                                                  \
    static CObject* CreateObject();                                                                          \
    const CRuntimeClass* GetRuntimeClass() const override {                                                  \
        return &class##name;                                                                                 \
    }

#define IMPLEMENT_DYNCREATE(name, base)                                                                      \
    CObject* name::CreateObject() {                                                                          \
        return new name;                                                                                     \
    }                                                                                                        \
    const CRuntimeClass name::class##name { #name, RUNTIME_CLASS(base), &name::CreateObject };               \
    static const bool registered##name = CRuntimeClass::Register(RUNTIME_CLASS(name));

// The page is a dialog (its template has the child style) and a run-time class.
class CPropertyPage : public CDialog, public CObject {
  public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    const CRuntimeClass* GetRuntimeClass() const override { return &classCPropertyPage; }
    static const CRuntimeClass classCPropertyPage;
    // A page is shown inside its parent: a modeless child dialog.
    BOOL Create(CWnd* parent);
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    // The sheet's Apply for this page; TRUE when applied.
    virtual BOOL OnApply() { return TRUE; }
    // Marks the page changed (or not) and tells its sheet, which enables Apply while any page is.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bModified; }

  private:
    BOOL m_bModified = FALSE;
};
