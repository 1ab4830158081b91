// Dialog data exchange: DoDataExchange moves values between a dialog's members and its controls
// (UpdateData(FALSE) into the controls, UpdateData(TRUE) out of them, with the DDV checks).
// A failed conversion or check shows the standard prompt, puts the focus on the control and ends
// the exchange: the remaining DDX/DDV calls do nothing and UpdateData returns FALSE.
#pragma once

#include <string>
#include <type_traits>

#include "platform/dialog.h"

class CDataExchange {
  public:
    CDataExchange(CDialog* dlgWnd, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

    // The control of the next exchange (fails loudly when the dialog has none of that id); a check
    // that fails afterwards returns to it.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Shows `prompt` (exclamation icon) and fails.
    void Fail(const std::string& prompt);
    // Ends the exchange: the focus goes to the control last prepared, its text selected when an edit.
    void Fail();
    bool Failed() const { return m_bFailed; }
    // The control last prepared, null before the first.
    CWnd* LastControl() const;

  private:
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
    bool m_bFailed = false;
};

namespace ddx_detail {
// The layer class a control class derives from (most derived first), CWnd when none.
template <class C, class B, class... Rest> struct LayerBase {
    using type = std::conditional_t<std::is_base_of_v<B, C>, B, typename LayerBase<C, Rest...>::type>;
};
template <class C, class B> struct LayerBase<C, B> {
    using type = std::conditional_t<std::is_base_of_v<B, C>, B, CWnd>;
};
template <class C>
using LayerBaseOf = typename LayerBase<C, CComboBoxEx, CComboBox, CRichEditCtrl, CTreeCtrl, CListCtrl,
                                       CListBox, CEdit, CButton, CStatic, CProgressCtrl, CSliderCtrl,
                                       CScrollBar, CSpinButtonCtrl, CIPAddressCtrl>::type;
} // namespace ddx_detail

// Makes `control` stand for the dialog's control `id` (once, on the first exchange). A missing id or
// a control of another kind fails loudly.
template <class C> void DDX_Control(CDataExchange* pDX, int id, C& control) {
    if (pDX->Failed() || control.GetSafeHwnd()) return;
    pDX->m_pDlgWnd->template Control<ddx_detail::LayerBaseOf<C>>(id);
    control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// An 8-bit text of the module's code page (see ansi_code_page.h): the control shows its characters
// and gives their bytes back, '?' for a typed character the code page lacks.
void DDX_TextAnsi(CDataExchange* pDX, int id, std::string& value);
// Check box state: BST_UNCHECKED or BST_CHECKED.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Index of the checked radio button in the group that starts at `id`; -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// Loading selects the first item that starts with the text (case-insensitive); saving reads the
// selected item's text ("" when none).
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
void DDX_Slider(CDataExchange* pDX, int id, int& value);
void DDX_Scroll(CDataExchange* pDX, int id, int& value);

// Range checks of the value just exchanged; they act only while saving.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);
