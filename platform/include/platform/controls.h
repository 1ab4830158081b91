// Controls of dialogs and windows, reached by id. Each is a window over its Qt widget; the layer
// creates them from dialog templates (or Create) and sends their notifications to the parent as
// WM_COMMAND (id, code) or, for sliders and scroll bars, WM_HSCROLL / WM_VSCROLL.
#pragma once

#include <string>

#include "platform/wnd.h"

class CBitmap;

// Control kinds of templates and Create.
enum class ControlKind {
    Static,
    Bitmap, // a static showing a bitmap resource
    Button,
    DefButton,
    OwnerDrawButton,
    CheckBox,
    Radio,
    GroupBox,
    Edit,
    ComboBox, // drop-down list
    ListBox,
    ListView, // report view
    Progress,
    Slider,
    ScrollBar,
    Spin,
    IPAddress,
};

// Style bits of templates that the layer acts on (besides WS_*).
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CControl : public CWnd {
  public:
    // Creates the control as a child of `parent`; `rect` in the parent's client pixels.
    BOOL CreateControl(ControlKind kind, const std::string& caption, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id);
    ControlKind Kind() const { return m_kind; }
    // Tells the parent, as WM_COMMAND (id, code) with this control's handle.
    void NotifyParent(UINT code);

  protected:
    ControlKind m_kind = ControlKind::Static;
    int m_quiet = 0; // > 0 while the layer changes the control itself: no notifications
    friend class ControlFactory;
    friend class CDialog;
    friend class CWnd;
};

class CStatic : public CControl {
  public:
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    void SetAlignment(DWORD ssAlign); // SS_LEFT, SS_CENTER or SS_RIGHT
    DWORD GetAlignment() const;
    void SetBitmap(const CBitmap* bitmap);
};

class CButton : public CControl {
  public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                bool ownerDraw = false);
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    void SetCheck(int state);
    int GetCheck() const;
    void Click(); // as a user click
};

class CEdit : public CControl {
  public:
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    void SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT max);
};

class CComboBox : public CControl {
  public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index); // no notification, as in Windows
    std::string GetLBText(int index) const;
    int FindStringExact(int start, const std::string& text) const;
};

class CListBox : public CControl {
  public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    std::string GetText(int index) const;
};

class CListCtrl : public CControl {
  public:
    int InsertColumn(int column, const std::string& heading, int format = 0, int width = -1);
    int InsertItem(int index, const std::string& text);
    BOOL SetItemText(int item, int column, const std::string& text);
    std::string GetItemText(int item, int column) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetColumnWidth(int column) const;
    std::string GetColumnHeading(int column) const;
    int GetSelectionMark() const;
    BOOL SetItemState(int item, BOOL selected);
    // Label rectangle of a row in client pixels; FALSE when the row does not exist.
    BOOL GetItemRect(int item, RECT* r) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Scrolls the report view; dy in pixels, rounded to whole rows.
    BOOL Scroll(SIZE size);
    BOOL EnsureVisible(int item);
};

class CProgressCtrl : public CControl {
  public:
    void SetRange32(int lower, int upper);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos); // returns the previous position
    int GetPos() const;
};

// Slider (trackbar) and scroll bar: positions, ranges and WM_HSCROLL / WM_VSCROLL to the parent.
class CSliderCtrl : public CControl {
  public:
    void SetRange(int lower, int upper, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetPageSize(int size);
};

class CScrollBar : public CControl {
  public:
    void SetScrollRange(int lower, int upper, BOOL redraw = TRUE);
    void GetScrollRange(int* lower, int* upper) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
};

class CSpinButtonCtrl : public CControl {
  public:
    void SetRange32(int lower, int upper);
    int SetPos32(int pos);
    int GetPos32() const;
};

// The four-field IPv4 address control; addresses are packed with the first field in the high byte.
class CIPAddressCtrl : public CControl {
  public:
    void SetAddress(DWORD address);
    void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
    // Returns the number of fields that are not blank; blank fields count as 0.
    int GetAddress(DWORD& address) const;
    int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
    void ClearAddress();
    BOOL IsBlank() const;
    void SetWindowText(const std::string& text) override; // "a.b.c.d" or empty
    std::string GetWindowText() const override;
};
