// Dialog data exchange and validation.
#include "platform/ddx.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ansi_code_page.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"

namespace {

// The standard prompts.
const char* kParseInt = "Please enter an integer.";
const char* kParseUInt = "Please enter a positive integer.";
const char* kParseReal = "Please enter a number.";

// The text must contain both markers, since replace throws std::out_of_range when find returns
// npos.
std::string Substitute(std::string text, const std::string& a, const std::string& b) {
    text.replace(text.find("%1"), 2, a);
    text.replace(text.find("%2"), 2, b);
    return text;
}

// Strips spaces and tabs only, and blank text gives an empty string. For two spaces, "12" and a
// tab, first is 2 and the last match is 3, so 3 - 2 + 1 = 2 characters are kept.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A whole decimal integer, with a sign when `sign` allows it.
bool ParseLong(const std::string& text, bool sign, long long* out) {
    const std::string t = Trimmed(text);
    // strtoll would accept a sign by itself, so it has to be refused beforehand.
    if (t.empty() || (!sign && (t[0] == '-' || t[0] == '+'))) return false;
    // strtoll sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // Text left over after the digits is refused, so "12x" fails instead of reading as 12.
    if (errno || *end || end == t.c_str()) return false;
    *out = v;
    return true;
}

// Fifteen significant digits show 0.1 as "0.1", without binary rounding noise or trailing zeros.
std::string FormatReal(double v) {
    return CFormat("%.15g", v);
}

} // namespace

CDataExchange::CDataExchange(CDialog* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

// The id is remembered for Fail, which puts the focus there. DDV_ checks take no id, so each must
// directly follow the DDX_ call of its own control.
CWnd* CDataExchange::PrepareCtrl(int id) {
    CWnd* c = m_pDlgWnd->Control<CWnd>(id);
    m_idLastControl = id;
    m_bEditLastControl = false;
    return c;
}

// The edit mark is set after PrepareCtrl, which clears it. It makes Fail select the text as well
// as move the focus.
CWnd* CDataExchange::PrepareEditCtrl(int id) {
    CWnd* c = PrepareCtrl(id);
    m_bEditLastControl = true;
    return c;
}

// An id of 0 counts as no control.
CWnd* CDataExchange::LastControl() const {
    return m_idLastControl ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr;
}

void CDataExchange::Fail(const std::string& prompt) {
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    Fail();
}

// Nothing is thrown: the flag makes the DDX_ and DDV_ calls that follow return at once, so the
// user sees only the first problem and the remaining variables keep their values. UpdateData then
// returns FALSE. The flag is set before the control is looked up, so the failure counts even
// without one.
void CDataExchange::Fail() {
    m_bFailed = true;
    CWnd* c = m_idLastControl ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr;
    if (!c) return;
    c->SetFocus();
    if (!m_bEditLastControl) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->GetWidget()))
        e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c->GetWidget()))
        p->selectAll();
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    CWnd* c = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = c->GetWindowText();
    else
        c->SetWindowText(value);
}

// The variable holds ANSI code page text while the control works with ordinary text, so each
// direction converts.
void DDX_TextAnsi(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    CWnd* c = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = TextToAnsi(c->GetWindowText());
    else
        c->SetWindowText(AnsiToText(value));
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) return;
    CWnd* c = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        c->SetWindowText(std::to_string(value));
        return;
    }
    long long v = 0;
    // ParseLong reads a long long, so 2147483648 parses and must be refused here before the cast.
    // On failure the variable keeps its old value.
    if (!ParseLong(c->GetWindowText(), true, &v) || v < INT_MIN || v > INT_MAX) return pDX->Fail(kParseInt);
    value = static_cast<int>(v);
}

// Like GetDlgItemInt of the edits these dialogs read: a positive integer of the int range.
void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    if (pDX->Failed()) return;
    CWnd* c = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        c->SetWindowText(std::to_string(value));
        return;
    }
    long long v = 0;
    // ParseLong refuses a sign here, so v cannot be negative and only the upper bound needs a
    // test.
    if (!ParseLong(c->GetWindowText(), false, &v) || v > INT_MAX) return pDX->Fail(kParseUInt);
    value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    if (pDX->Failed()) return;
    CWnd* c = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        c->SetWindowText(FormatReal(value));
        return;
    }
    double v = 0;
    // Parsing goes into a local, so a failed read leaves the variable alone.
    if (!CTextWholeDouble(c->GetWindowText(), &v)) return pDX->Fail(kParseReal);
    value = v;
}

// An int held by one control: read with `get` when saving, written with `set` when loading.
template <class C, class Get, class Set>
void ExchangeInt(CDataExchange* pDX, int id, int& value, Get get, Set set) {
    if (pDX->Failed()) return;
    // Called just to record the id for Fail; the typed lookup below supplies the control.
    pDX->PrepareCtrl(id);
    auto* c = pDX->m_pDlgWnd->Control<C>(id);
    if (pDX->m_bSaveAndValidate)
        value = get(c);
    else
        set(c, value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    ExchangeInt<CButton>(
        pDX, id, value, [](auto* c) { return c->GetCheck(); }, [](auto* c, int v) { c->SetCheck(v); });
}

// Exchanges the position of the checked button within its group, counted from 0, or -1 when none
// is checked. The id names the first button; with three radio buttons and the second one checked,
// value becomes 1.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) return;
    pDX->PrepareCtrl(id);
    const DialogTemplate* t = FindDialogTemplate(pDX->m_pDlgWnd->GetTemplateId());
    if (!t) return;
    std::size_t i = 0;
    // If the id is not in the template, i ends at the size and the loop below does nothing, so
    // saving gives -1.
    while (i < t->controls.size() && t->controls[i].id != static_cast<UINT>(id))
        ++i;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (std::size_t k = i; k < t->controls.size(); ++k) {
        const ControlTemplate& c = t->controls[k];
        // The next control with WS_GROUP starts another group. The first button may carry that
        // style itself, hence k > i.
        if (k > i && (c.style & WS_GROUP)) break;
        // Other controls between the buttons are skipped without using up an index.
        if (c.kind != ControlKind::Radio) continue;
        auto* b = pDX->m_pDlgWnd->Control<CButton>(static_cast<int>(c.id));
        if (pDX->m_bSaveAndValidate) {
            if (b->GetCheck() == BST_CHECKED && value < 0) value = index;
        } else {
            // A value that matches no index, such as -1, clears the whole group.
            b->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    ExchangeInt<CComboBox>(
        pDX, id, index, [](auto* c) { return c->GetCurSel(); }, [](auto* c, int v) { c->SetCurSel(v); });
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    pDX->PrepareCtrl(id);
    auto* c = pDX->m_pDlgWnd->Control<CComboBox>(id);
    if (pDX->m_bSaveAndValidate) {
        // Reads the selected list entry, not typed text; without a selection the result is empty.
        const int s = c->GetCurSel();
        value = s >= 0 ? c->GetLBText(s) : std::string();
        return;
    }
    const int found = c->FindString(-1, value);
    // When no entry matches, the current selection stays as it is.
    if (found >= 0) c->SetCurSel(found);
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
    ExchangeInt<CSliderCtrl>(
        pDX, id, value, [](auto* c) { return c->GetPos(); }, [](auto* c, int v) { c->SetPos(v); });
}

void DDX_Scroll(CDataExchange* pDX, int id, int& value) {
    ExchangeInt<CScrollBar>(
        pDX, id, value, [](auto* c) { return c->GetScrollPos(); },
        [](auto* c, int v) { c->SetScrollPos(v); });
}

// Both bounds are allowed: with 1 to 10, 10 passes and 11 fails. The check runs only on saving,
// after the DDX_ call has stored the value, so a refused number is already in the variable.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
    if (value < minVal || value > maxVal)
        pDX->Fail(Substitute("Please enter an integer between %1 and %2.", std::to_string(minVal),
                             std::to_string(maxVal)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
    if (value < minVal || value > maxVal)
        pDX->Fail(Substitute("Please enter an integer between %1 and %2.", std::to_string(minVal),
                             std::to_string(maxVal)));
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
    DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
    // FormatReal keeps the bounds short in the prompt, "0.5" and "2" where std::to_string would
    // give "0.500000" and "2.000000".
    if (value < minVal || value > maxVal)
        pDX->Fail(
            Substitute("Please enter a number between %1 and %2.", FormatReal(minVal), FormatReal(maxVal)));
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
    if (pDX->Failed()) return;
    if (!pDX->m_bSaveAndValidate) { // the edit takes no more characters than the check allows
        CWnd* c = pDX->LastControl();
        // Only a single-line edit gets an input limit; other widgets depend on the check made when
        // saving.
        if (auto* e = c ? qobject_cast<QLineEdit*>(c->GetWidget()) : nullptr) e->setMaxLength(maxChars);
        return;
    }
    if (static_cast<int>(value.size()) > maxChars)
        pDX->Fail("Please enter no more than " + std::to_string(maxChars) + " characters.");
}
