// Controls of dialogs and windows, reached by id. Each is a window over its Qt widget; the layer
// creates them from dialog templates (or Create) and sends their notifications to the parent as
// WM_COMMAND (id, code) or, for sliders and scroll bars, WM_HSCROLL / WM_VSCROLL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wnd.h"

class CBitmap;
class CImageList;
struct IconData;
using HICON = IconData*;
using DWORD_PTR = std::uintptr_t;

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
    RichEdit,
    TreeView,
    ComboBoxEx,
};

// Style bits of templates that the layer acts on (besides WS_*).
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD BS_ICON = 0x0040;
constexpr DWORD BS_BITMAP = 0x0080;
// Button kinds for SetButtonStyle.
constexpr UINT BS_AUTOCHECKBOX = 0x0003;
constexpr UINT BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD CBS_SORT = 0x0100;
// A combo box with an edit field (the low two style bits; 3 would be the plain drop-down list).
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_TOP = 0x0004; // ticks above (left of a vertical one)
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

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
    HICON SetIcon(HICON icon); // returns the previous icon
    HICON GetIcon() const;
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
    // BS_AUTOCHECKBOX makes a radio button toggle on its own, out of its group, as a check box does;
    // BS_AUTORADIOBUTTON makes it a radio button again.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // The picture of a BS_ICON or BS_BITMAP button, centred in place of its text.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    void SetBitmap(const CBitmap* bitmap);
};

class CEdit : public CControl {
  public:
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    void SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT max);
    // Characters start up to end selected, the caret at end and scrolled into view; (0, -1) selects
    // everything, a start of -1 removes the selection.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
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
    // The first item after `start` that begins with the text (case-insensitive).
    int FindString(int start, const std::string& text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // With CBS_DROPDOWN: the text of the edit field.
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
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
    // Report view: the column's width; list and small-icon views: the width of every item's cell.
    BOOL SetColumnWidth(int column, int width);
    std::string GetColumnHeading(int column) const;
    int GetSelectionMark() const;
    BOOL SetItemState(int item, BOOL selected);
    // LVIS_SELECTED and LVIS_FOCUSED (the current item) of a row, under `mask`; 0 for no such row.
    UINT GetItemState(int item, UINT mask) const;
    // The first row after `item` (-1: from the first row) with the state of flags (LVNI_SELECTED), or
    // any row (LVNI_ALL); -1 when there is none.
    int GetNextItem(int item, UINT flags) const;
    // Label rectangle of a row in client pixels; FALSE when the row does not exist.
    BOOL GetItemRect(int item, RECT* r) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Scrolls the report view; dy in pixels, rounded to whole rows.
    BOOL Scroll(SIZE size);
    BOOL EnsureVisible(int item);

    // Views: LV_VIEW_ICON, LV_VIEW_DETAILS (report), LV_VIEW_SMALLICON, LV_VIEW_LIST; the style's
    // LVS_TYPEMASK bits give the first.
    DWORD SetView(DWORD view);
    DWORD GetView() const;
    // LVSIL_NORMAL (icon view) or LVSIL_SMALL (the other views); returns the previous list.
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    int InsertItem(int index, const std::string& text, int image);
    BOOL SetItemImage(int item, int image);
    int GetItemImage(int item) const;
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);

  private:
    void ShowImages(); // the rows' icons from the image list of the view
};

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr DWORD LV_VIEW_ICON = 0;
constexpr DWORD LV_VIEW_DETAILS = 1;
constexpr DWORD LV_VIEW_SMALLICON = 2;
constexpr DWORD LV_VIEW_LIST = 3;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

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
    int GetPageSize() const;
    void SetLineSize(int size);
    int GetLineSize() const;
    void SetRangeMin(int lower, BOOL redraw = FALSE);
    void SetRangeMax(int upper, BOOL redraw = FALSE);
    // Ticks: every `frequency` positions from the minimum (TBS_AUTOTICKS), and single ones.
    void SetTicFreq(int frequency);
    BOOL SetTic(int position);
    void ClearTics(BOOL redraw = FALSE);
    // The tick marks drawn, with the first and the last position.
    int GetNumTics() const;
    // Positions of the ticks between the first and the last, ascending.
    std::vector<int> GetTics() const;
};

class CScrollBar : public CControl {
  public:
    void SetScrollRange(int lower, int upper, BOOL redraw = TRUE);
    void GetScrollRange(int* lower, int* upper) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    // Ends a thumb drag in progress as a release would, without its notifications: the mouse moves
    // that follow no longer move the thumb.
    void EndTrack();
};

// Up-down arrows; with a buddy (UDS_AUTOBUDDY: the control before it in the template) and
// UDS_SETBUDDYINT the buddy's text shows the position. The up arrow goes towards the upper bound.
class CSpinButtonCtrl : public CControl {
  public:
    void SetRange32(int lower, int upper);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32() const;
    int SetPos(int pos) { return SetPos32(pos); }
    int GetPos() const { return GetPos32(); }
    CWnd* SetBuddy(CWnd* buddy); // returns the previous buddy
    CWnd* GetBuddy() const;
    // One arrow step as a click of the up (+1) or down (-1) arrow.
    void Step(int direction);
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
