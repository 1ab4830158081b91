// The ComboBoxEx control: a drop-down list whose items carry images of an image list.
#include <QComboBox>

#include <cstring>

#include "control_widgets.h"
#include "platform/common_controls.h"

namespace {

// Each item's extra fields live in the combo box's own model under these roles, so they move and
// vanish with the item.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kIndentRole = Qt::UserRole + 4;
// The dynamic property that holds the image list as a bare pointer. The widget does not own the
// list, which must outlive its use here.
const char* kImageList = "quillon_images";

QComboBox* Combo(const CWnd* c) {
    return c ? qobject_cast<QComboBox*>(c->GetWidget()) : nullptr;
}

CImageList* ImagesOf(const QWidget* w) {
    return reinterpret_cast<CImageList*>(w->property(kImageList).value<quintptr>());
}

// An item without an image number, or a widget without a list, gets an empty icon, which also
// clears an earlier one.
void ShowIcon(QComboBox* w, int index) {
    CImageList* list = ImagesOf(w);
    const QVariant image = w->itemData(index, kImageRole);
    const QPixmap* p =
        list && image.isValid() ? ImageListPixmap(list->GetSafeHandle(), image.toInt()) : nullptr;
    w->setItemIcon(index, p ? QIcon(*p) : QIcon());
}

} // namespace

QWidget* MakeComboBoxEx(QWidget* parent) {
    auto* w = new QComboBox(parent);
    w->setIconSize(QSize(16, 16));
    return w;
}

// A negative or too large iItem appends: with 3 items, -1 and 7 both give index 3. Fields missing
// from the mask are not stored, and GetItem later reads them as 0.
int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item) {
    auto* w = Combo(this);
    if (!w || !item) return -1;
    const int at = item->iItem < 0 || item->iItem > w->count() ? w->count() : int(item->iItem);
    // Qt makes the first item of an empty combo box current and signals it; m_quiet stays raised
    // across the insertion and the data that follows.
    ++m_quiet;
    w->insertItem(at, (item->mask & CBEIF_TEXT) && item->pszText ? QString::fromLocal8Bit(item->pszText)
                                                                 : QString());
    if (item->mask & CBEIF_IMAGE) w->setItemData(at, item->iImage, kImageRole);
    if (item->mask & CBEIF_SELECTEDIMAGE) w->setItemData(at, item->iSelectedImage, kSelectedImageRole);
    if (item->mask & CBEIF_INDENT) w->setItemData(at, item->iIndent, kIndentRole);
    if (item->mask & CBEIF_LPARAM) w->setItemData(at, QVariant::fromValue(quintptr(item->lParam)), kDataRole);
    --m_quiet;
    // Comes after the image number is stored, since the icon is looked up from it.
    ShowIcon(w, at);
    return at;
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) const {
    auto* w = Combo(this);
    if (!w || !item || item->iItem < 0 || item->iItem >= w->count()) return FALSE;
    const int i = int(item->iItem);
    if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::string text = w->itemText(i).toLocal8Bit().toStdString();
        char* out = const_cast<char*>(item->pszText);
        // cchTextMax counts the terminator: with 5, "Serial" comes back as "Seri". strncpy adds no
        // terminator when it cuts, so the next line does.
        std::strncpy(out, text.c_str(), std::size_t(item->cchTextMax - 1));
        out[item->cchTextMax - 1] = '\0';
    }
    if (item->mask & CBEIF_IMAGE) item->iImage = w->itemData(i, kImageRole).toInt();
    if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = w->itemData(i, kSelectedImageRole).toInt();
    if (item->mask & CBEIF_INDENT) item->iIndent = w->itemData(i, kIndentRole).toInt();
    if (item->mask & CBEIF_LPARAM) item->lParam = LPARAM(w->itemData(i, kDataRole).value<quintptr>());
    return TRUE;
}

int CComboBoxEx::DeleteItem(int index) {
    return DeleteString(index);
}

// Hands back the previous list, or null. The icons already shown came from that list, so each item
// is looked up again; a null list empties them and leaves the icon size alone.
CImageList* CComboBoxEx::SetImageList(CImageList* list) {
    auto* w = Combo(this);
    if (!w) return nullptr;
    CImageList* old = ImagesOf(w);
    w->setProperty(kImageList, QVariant::fromValue(reinterpret_cast<quintptr>(list)));
    if (list) w->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
    for (int i = 0; i < w->count(); ++i)
        ShowIcon(w, i);
    return old;
}

CImageList* CComboBoxEx::GetImageList() const {
    auto* w = Combo(this);
    return w ? ImagesOf(w) : nullptr;
}
