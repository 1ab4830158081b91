// The common controls beyond the basic ones: rich edit, tree view and ComboBoxEx. They notify their
// parent by WM_NOTIFY (platform/notify.h).
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/image_list.h"
#include "platform/notify.h"

// ---- rich edit

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT {
    UINT cbSize = sizeof(CHARFORMAT);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    COLORREF crTextColor = 0;
};

class CRichEditCtrl : public CControl {
  public:
    void SetWindowText(const std::string& text) override;
    std::string GetWindowText() const override;
    int GetTextLength() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // Character positions; (0, -1) selects everything, (-1, ...) removes the selection.
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    std::string GetSelText() const;
    void ReplaceSel(const std::string& text);
    // Of the selection; without one, of the text typed next.
    BOOL SetSelectionCharFormat(const CHARFORMAT& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    BOOL SetDefaultCharFormat(const CHARFORMAT& cf);
    COLORREF SetBackgroundColor(BOOL useSystemColor, COLORREF colour);
};

// List view notifications (NM_CLICK, NM_DBLCLK, NM_RCLICK carry this record).
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    POINT ptAction{};
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

// ---- tree view

struct TreeItem;
using HTREEITEM = TreeItem*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(-0x0FFFD);

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr int TVSIL_NORMAL = 0;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;

constexpr UINT TVN_SELCHANGED = UINT(-402);
constexpr UINT TVN_ITEMEXPANDED = UINT(-406);
constexpr UINT TVN_BEGINDRAG = UINT(-407);
constexpr UINT TVN_BEGINRDRAG = UINT(-408);

struct TVITEM {
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    LPARAM lParam = 0;
};

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag{};
};
using LPNMTREEVIEW = NMTREEVIEW*;

// Per item: the colours of the item's text; a handler sets them at CDDS_ITEMPREPAINT.
struct NMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iLevel = 0;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;

class CTreeCtrl : public CControl {
  public:
    HTREEITEM InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const std::string& text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    // TVIS_BOLD, TVIS_SELECTED, TVIS_DROPHILITED, TVIS_EXPANDED under `mask`.
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    UINT GetItemState(HTREEITEM item, UINT mask) const;

    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item); // TVN_SELCHANGED to the parent
    BOOL SelectDropTarget(HTREEITEM item);
    HTREEITEM GetDropHilightItem() const;
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);
    // In client pixels: the whole row, or the label only.
    BOOL GetItemRect(HTREEITEM item, RECT* r, BOOL textOnly) const;
    HTREEITEM HitTest(POINT at, UINT* flags = nullptr) const;

    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    // A picture of the item's icon and label; the caller deletes it.
    CImageList* CreateDragImage(HTREEITEM item);
};

// ---- ComboBoxEx

constexpr UINT CBEIF_TEXT = 0x0001;
constexpr UINT CBEIF_IMAGE = 0x0002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x0004;
constexpr UINT CBEIF_OVERLAY = 0x0008;
constexpr UINT CBEIF_INDENT = 0x0010;
constexpr UINT CBEIF_LPARAM = 0x0020;

struct COMBOBOXEXITEM {
    UINT mask = 0;
    INT_PTR iItem = -1; // -1 appends
    const char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int iOverlay = 0;
    int iIndent = 0; // in steps of 10 pixels
    LPARAM lParam = 0;
};

class CComboBoxEx : public CComboBox {
  public:
    // The index of the new item, -1 on failure.
    int InsertItem(const COMBOBOXEXITEM* item);
    BOOL GetItem(COMBOBOXEXITEM* item) const; // text is copied up to cchTextMax
    int DeleteItem(int index);
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
};
