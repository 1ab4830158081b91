// Icons and image lists: icons of the program's resources by number, the system's small icons of
// drives and folders (SHGetFileInfo), image lists for the list, tree and ComboBoxEx controls, and
// the drag image of a drag in progress.
#pragma once

#include <memory>
#include <string>

#include "platform/file_attributes.h"
#include "platform/win_gui_types.h"

class QPixmap;
class QWidget;
class CBitmap;
class CDC;
class CWnd;

struct IconData;
using HICON = IconData*;
struct ImageListData;
using HIMAGELIST = ImageListData*;

// An icon of the program's resources (":/resources/icons/<n>.png"); null when there is none. Icons
// are shared: they live as long as the program.
HICON LoadIcon(UINT number);
BOOL DestroyIcon(HICON icon); // shared icons stay; TRUE
// The picture of an icon (layer use).
const QPixmap* IconPixmap(HICON icon);

// Image list flags.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList {
  public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Images of cx x cy pixels; `initial` and `grow` are accepted as Windows takes them.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_list; }
    // Takes over a list made elsewhere (the system list of SHGetFileInfo) without owning it.
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    // Each returns the index of the (first) added image, -1 on failure. A bitmap wider than the list's
    // images is a strip of images; `mask` is the transparent colour (ILC_MASK).
    int Add(HICON icon);
    int Add(const CBitmap* bitmap, COLORREF mask);
    int Add(const CBitmap* bitmap, const CBitmap* mask = nullptr);
    BOOL Replace(int image, HICON icon);
    BOOL Remove(int image);
    int GetImageCount() const;
    SIZE GetImageSize() const;
    BOOL Draw(CDC* dc, int image, POINT at, UINT style) const;

    // The drag image: one drag at a time, shown over everything while between DragEnter and
    // DragLeave; `at` in the locked window's coordinates (its window rectangle's origin).
    BOOL BeginDrag(int image, POINT hotSpot);
    static BOOL DragEnter(CWnd* lock, POINT at);
    static BOOL DragMove(POINT at);
    static BOOL DragLeave(CWnd* lock);
    static BOOL DragShowNolock(BOOL show);
    static void EndDrag();
    // The drag image's window while a drag is on (tests).
    static QWidget* DragWindow();

  private:
    HIMAGELIST m_list = nullptr;
    bool m_owned = false;
};

// The picture of an image of a list (layer use); null when out of range.
const QPixmap* ImageListPixmap(HIMAGELIST list, int image);
// Adds a picture, fitted to the list's size (layer use: drag images); its index, -1 without a list.
int ImageListAddPixmap(HIMAGELIST list, const QPixmap& picture);

// The shell's icon of a path, as much of SHGetFileInfo as the console uses: SHGFI_SYSICONINDEX with
// SHGFI_SMALLICON gives the system small-icon list (returned) and the icon index of the path: a drive
// root ("C:\") the drive icon, with SHGFI_USEFILEATTRIBUTES the attributes decide (a folder or a
// file), otherwise a folder icon for a path ending in "\".
constexpr UINT SHGFI_ICON = 0x000000100;
constexpr UINT SHGFI_SYSICONINDEX = 0x000004000;
constexpr UINT SHGFI_SMALLICON = 0x000000001;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;

struct SHFILEINFO {
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char szDisplayName[260] = {};
    char szTypeName[80] = {};
};

std::uintptr_t SHGetFileInfo(const char* path, DWORD attributes, SHFILEINFO* info, UINT size, UINT flags);
