// Dialogs built from templates: modal (DoModal) and modeless (Create, DestroyWindow).
#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog_template.h"

class QFont;
class CDataExchange;

// A control looked up by id that is missing or of another kind: names the template and the id, then
// ends the program (a programming error).
[[noreturn]] void ControlLookupFailed(UINT templateId, int id, const CWnd* found, const char* wanted);

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog in its own loop; returns the end code (IDOK, IDCANCEL, ...), -1 when the
    // template is missing.
    virtual INT_PTR DoModal();
    // A modeless dialog; shown when its template has the visible style. A template with the child
    // style lies in the parent's client area at (0, 0), sized by the program.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    BOOL DestroyWindow() override;

    // Loads the controls from the members (UpdateData(FALSE)).
    virtual BOOL OnInitDialog();
    // Saves and checks the controls' values (UpdateData(TRUE)); ends the dialog when they pass.
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // Data exchange: FALSE loads the controls from the members, TRUE saves them into the members
    // and runs the checks; FALSE when a conversion or check failed (its prompt has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}

    UINT GetTemplateId() const { return m_nIDTemplate; }
    BOOL IsModal() const { return m_bModal; }
    const QFont& GetDialogFont() const;
    // Dialog units to pixels by the dialog's font, as Windows maps them.
    RECT MapDialogRect(const RECT& dlu) const;
    SIZE BaseUnits() const;

    // Controls by id. Control fails loudly on a missing id or a control of another kind; FindControl
    // returns null then.
    template <class C> C* Control(int id) const {
        CWnd* found = GetDlgItem(id);
        C* c = dynamic_cast<C*>(found);
        if (!c) ControlLookupFailed(m_nIDTemplate, id, found, typeid(C).name());
        return c;
    }
    template <class C> C* FindControl(int id) const { return dynamic_cast<C*>(GetDlgItem(id)); }
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value, BOOL isSigned = TRUE);
    int GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, int state);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int checked);
    int GetCheckedRadioButton(int first, int last) const;
    void EnableDlgItem(int id, BOOL enable);
    void ShowDlgItem(int id, int command);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;

    // Called when a modal loop has started, with the dialog; tests drive dialogs through it.
    static void SetModalObserver(std::function<void(CDialog&)> observer);

  protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

  private:
    BOOL Build(CWnd* parent);
    void OnIdOk();
    void OnIdCancel();
    bool m_bModal = false;
    int m_nResult = IDCANCEL;
    std::unique_ptr<QFont> m_font;
    SIZE m_base;
    std::vector<std::unique_ptr<CControl>> m_controls;
};
