// Icons, image lists and the drag image.
#include "platform/image_list.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <cstring>
#include <map>
#include <vector>

#include "platform/dc.h"
#include "platform/wnd.h"

// Keeps icons and image lists as Qt pixmaps and runs one drag image for the whole program. Icons
// are loaded from resources by number and stay cached, while a list holds pixmaps that the add and
// replace calls scale to its one size. The drag calls share a single global state, whichever list
// object they are made on: BeginDrag builds a hidden window, the enter, move, leave and show calls
// place or hide it, and EndDrag destroys it.
struct IconData {
    QPixmap pixmap;
};

struct ImageListData {
    SIZE size{16, 16};
    std::vector<QPixmap> images;
};

namespace {

std::map<UINT, std::unique_ptr<IconData>>& Icons() {
    static std::map<UINT, std::unique_ptr<IconData>> icons;
    return icons;
}

QPixmap Fit(const QPixmap& p, SIZE size) {
    if (p.width() == size.cx && p.height() == size.cy) return p;
    return p.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The system's small icons: 0 drive, 1 folder, 2 file.
ImageListData& SystemSmallIcons() {
    // Built on the first call rather than at program start, because the style and its pixmaps need
    // the application object.
    static ImageListData list = [] {
        ImageListData l;
        QStyle* style = QApplication::style();
        for (auto which : {QStyle::SP_DriveHDIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon})
            l.images.push_back(style->standardIcon(which).pixmap(16, 16));
        return l;
    }();
    return list;
}

// The window exists from BeginDrag to EndDrag, and the calls in between return FALSE without it. A
// lock widget destroyed during the drag reads as null through the QPointer.
struct Drag {
    HIMAGELIST list = nullptr;
    int image = -1;
    POINT hotSpot{};
    QPointer<QWidget> lock;
    std::unique_ptr<QLabel> window;
    POINT at{};
    bool shown = false;
};
Drag g_drag;

// The point counts from the lock widget's top left corner, or from the screen's origin without a
// lock. With the widget at 100,50, the point 20,10 and a hot spot of 8,8, the window goes to
// 112,52.
void PlaceDragWindow() {
    if (!g_drag.window) return;
    QPoint origin(0, 0);
    if (g_drag.lock) origin = g_drag.lock->mapToGlobal(QPoint(0, 0));
    g_drag.window->move(origin.x() + g_drag.at.x - g_drag.hotSpot.x,
                        origin.y() + g_drag.at.y - g_drag.hotSpot.y);
    g_drag.window->setVisible(g_drag.shown);
}

} // namespace

HICON LoadIcon(UINT number) {
    auto& icons = Icons();
    if (auto it = icons.find(number); it != icons.end()) return it->second.get();
    QPixmap p(QString(":/resources/icons/%1.png").arg(number));
    // A number with no resource is not cached, so a later call looks for it again.
    if (p.isNull()) return nullptr;
    auto& slot = icons[number];
    slot = std::make_unique<IconData>(IconData{p});
    return slot.get();
}

// Frees nothing: LoadIcon gives the same cached icon to every caller of a number, so deleting it
// would break the other handles.
BOOL DestroyIcon(HICON) {
    return TRUE;
}

const QPixmap* IconPixmap(HICON icon) {
    return icon ? &icon->pixmap : nullptr;
}

CImageList::CImageList() = default;

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    if (m_list || cx <= 0 || cy <= 0) return FALSE;
    m_list = new ImageListData{{cx, cy}, {}};
    m_owned = true;
    return TRUE;
}

// Deletes only a list that Create made; an attached one is just let go.
BOOL CImageList::DeleteImageList() {
    if (!m_list) return FALSE;
    if (m_owned) delete m_list;
    m_list = nullptr;
    m_owned = false;
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list) {
    if (m_list || !list) return FALSE;
    m_list = list;
    m_owned = false;
    return TRUE;
}

// Clears the pointer without deleting, so the destructor leaves the list alone and the caller must
// keep track of it.
HIMAGELIST CImageList::Detach() {
    HIMAGELIST l = m_list;
    m_list = nullptr;
    m_owned = false;
    return l;
}

int CImageList::Add(HICON icon) {
    if (!m_list || !icon) return -1;
    m_list->images.push_back(Fit(icon->pixmap, m_list->size));
    return int(m_list->images.size()) - 1;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF mask) {
    if (!m_list || !bitmap || bitmap->IsNull()) return -1;
    QImage image = bitmap->Image().convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in the low byte and QRgb keeps blue there, so the key is rebuilt by
    // channel: 0x0000FF becomes 0xFF0000. Alpha is masked out of the comparison, and a match turns
    // fully transparent.
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    const int first = int(m_list->images.size());
    const int cx = m_list->size.cx;
    // Cuts the strip into cells as wide as the list's images. A strip 40 wide with cells of 16
    // gives two images and drops the last 8 columns; one narrower than a cell still gives one
    // image, padded by copy().
    for (int x = 0; x + cx <= std::max(cx, image.width()); x += cx)
        m_list->images.push_back(Fit(QPixmap::fromImage(image.copy(x, 0, cx, image.height())), m_list->size));
    return first;
}

int CImageList::Add(const CBitmap* bitmap, const CBitmap*) {
    if (!m_list || !bitmap || bitmap->IsNull()) return -1;
    const QImage& image = bitmap->Image();
    const int first = int(m_list->images.size());
    const int cx = m_list->size.cx;
    for (int x = 0; x + cx <= std::max(cx, image.width()); x += cx)
        m_list->images.push_back(Fit(QPixmap::fromImage(image.copy(x, 0, cx, image.height())), m_list->size));
    return first;
}

BOOL CImageList::Replace(int image, HICON icon) {
    if (!m_list || !icon || image < 0 || image >= GetImageCount()) return FALSE;
    m_list->images[std::size_t(image)] = Fit(icon->pixmap, m_list->size);
    return TRUE;
}

BOOL CImageList::Remove(int image) {
    if (!m_list) return FALSE;
    if (image == -1) {
        m_list->images.clear();
        return TRUE;
    }
    if (image < 0 || image >= GetImageCount()) return FALSE;
    // Later images move down one place, so indexes a caller has kept beyond this one must be
    // lowered by one.
    m_list->images.erase(m_list->images.begin() + image);
    return TRUE;
}

int CImageList::GetImageCount() const {
    return m_list ? int(m_list->images.size()) : 0;
}

SIZE CImageList::GetImageSize() const {
    return m_list ? m_list->size : SIZE{0, 0};
}

BOOL CImageList::Draw(CDC* dc, int image, POINT at, UINT) const {
    const QPixmap* p = ImageListPixmap(m_list, image);
    if (!p || !dc || !dc->GetPainter()) return FALSE;
    dc->GetPainter()->drawPixmap(at.x, at.y, *p);
    return TRUE;
}

BOOL CImageList::BeginDrag(int image, POINT hotSpot) {
    // Checked before EndDrag, so a bad index leaves a drag already running as it was.
    if (!ImageListPixmap(m_list, image)) return FALSE;
    EndDrag();
    g_drag.list = m_list;
    g_drag.image = image;
    g_drag.hotSpot = hotSpot;
    // Input passes through the window; otherwise it would lie under the cursor and take the mouse
    // events meant for the windows below.
    auto* w = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setWindowOpacity(0.7);
    w->setPixmap(*ImageListPixmap(m_list, image));
    w->resize(w->pixmap().size());
    g_drag.window.reset(w);
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* lock, POINT at) {
    if (!g_drag.window) return FALSE;
    g_drag.lock = lock ? lock->GetWidget() : nullptr;
    g_drag.at = at;
    g_drag.shown = true;
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragMove(POINT at) {
    if (!g_drag.window) return FALSE;
    g_drag.at = at;
    PlaceDragWindow();
    return TRUE;
}

// Only hides the window, so a later DragEnter can show it again, perhaps over another widget.
BOOL CImageList::DragLeave(CWnd*) {
    if (!g_drag.window) return FALSE;
    g_drag.shown = false;
    PlaceDragWindow();
    return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL show) {
    if (!g_drag.window) return FALSE;
    g_drag.shown = show != 0;
    PlaceDragWindow();
    return TRUE;
}

void CImageList::EndDrag() {
    g_drag.window.reset();
    g_drag = Drag{};
}

QWidget* CImageList::DragWindow() {
    return g_drag.window.get();
}

// Points into the list's vector: adding or removing images can invalidate it, so use it at once
// and don't store it.
const QPixmap* ImageListPixmap(HIMAGELIST list, int image) {
    if (!list || image < 0 || image >= int(list->images.size())) return nullptr;
    return &list->images[std::size_t(image)];
}

int ImageListAddPixmap(HIMAGELIST list, const QPixmap& picture) {
    if (!list) return -1;
    list->images.push_back(Fit(picture, list->size));
    return int(list->images.size()) - 1;
}

// Judges by the path's text and the flags alone, without looking at the disk. "C:\" is a drive;
// otherwise the given attributes decide if the flag asks for them, and failing that a trailing
// slash means a folder, so "C:\temp\" gives 1 and "C:\temp" gives 2.
std::uintptr_t SHGetFileInfo(const char* path, DWORD attributes, SHFILEINFO* info, UINT, UINT flags) {
    if (!path || !info) return 0;
    const std::size_t n = std::strlen(path);
    int index = 2;
    if (n == 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        index = 0;
    else if (flags & SHGFI_USEFILEATTRIBUTES)
        index = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 2;
    else if (n && (path[n - 1] == '\\' || path[n - 1] == '/'))
        index = 1;
    info->iIcon = index;
    // The list is the shared static one, returned as an integer for the caller to cast back; it
    // must not be deleted.
    if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<std::uintptr_t>(&SystemSmallIcons());
    return 1;
}
