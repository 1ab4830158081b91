// The tree view over QTreeWidget: items by handle, custom draw per item, drag images.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "bridge.h"
#include "control_widgets.h"
#include "platform/common_controls.h"
#include "platform/dc.h"

namespace {

// Each item keeps its image numbers and the caller's data in column 0 under these roles, so the
// three values must stay distinct.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kDataRole = Qt::UserRole + 2;
// Name of the dynamic property in which the widget keeps its image list pointer, stored as an
// integer.
const char* kImageList = "quillon_images";

// Reads the bytes in the local 8-bit encoding, which GetItemText reverses. Because it goes through
// c_str(), the text ends at the first NUL.
QString FromText(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// A handle is the item's address, with no lookup behind it. Callers must sort out special values
// such as TVI_ROOT first, and a handle is dead once its item is deleted.
QTreeWidgetItem* ItemOf(HTREEITEM h) {
    return reinterpret_cast<QTreeWidgetItem*>(h);
}
HTREEITEM HandleOf(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}

TreeViewWidget* Tree(const CWnd* c) {
    return WidgetAs<TreeViewWidget>(c);
}

QColor ToColour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF FromColour(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// Gives null while no list has been set, since a missing property converts to 0.
CImageList* ImagesOf(const QWidget* w) {
    return reinterpret_cast<CImageList*>(w->property(kImageList).value<quintptr>());
}

// Picks the image by the item's present selection, so it has to run again whenever the selection
// or the images change. With no list, no stored number or no pixmap, the icon is cleared.
void ShowIcon(QTreeWidgetItem* item, CImageList* list) {
    const QVariant image = item->data(0, item->isSelected() ? kSelectedImageRole : kImageRole);
    const QPixmap* p =
        list && image.isValid() ? ImageListPixmap(list->GetSafeHandle(), image.toInt()) : nullptr;
    item->setIcon(0, p ? QIcon(*p) : QIcon());
}

void ShowIcons(QTreeWidget* tree) {
    CImageList* list = ImagesOf(tree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ShowIcon(*it, list);
}

// Builds the notice for an item, with `at` in the control's own coordinates. A null item gives a
// null handle and zero lParam, as happens when the selection becomes empty.
NMTREEVIEW TreeNotice(QTreeWidgetItem* item, QPoint at) {
    NMTREEVIEW n;
    n.itemNew.hItem = HandleOf(item);
    n.itemNew.lParam = item ? LPARAM(item->data(0, kDataRole).value<quintptr>()) : 0;
    n.ptDrag = {at.x(), at.y()};
    return n;
}

// Offers each item to the parent at CDDS_ITEMPREPAINT when it asked for item notifications.
class CustomDrawDelegate : public QStyledItemDelegate {
  public:
    explicit CustomDrawDelegate(TreeViewWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // Sends the parent an item notice with proposed colours, then does the default drawing with
    // whatever colours came back, unless the reply holds CDRF_SKIPDEFAULT. Runs inside the tree's
    // paintEvent, which has just stored the parent's answer in prePaint.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        auto* control = dynamic_cast<CControl*>(WindowOf(m_tree));
        if (!control || !(m_tree->prePaint & CDRF_NOTIFYITEMDRAW)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        const bool selected = option.state & QStyle::State_Selected;
        // The handler draws in client pixels, as on a window DC.
        const QPoint origin = m_tree->viewport()->mapTo(m_tree, QPoint(0, 0));
        const QRect client = option.rect.translated(origin);
        CDC dc(painter);
        NMTVCUSTOMDRAW cd;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = &dc;
        // QRect's right and bottom are the last pixels inside, while a RECT's lie one past them:
        // left 0 and width 100 give right() 99, so 100 is stored.
        cd.nmcd.rc = {client.left(), client.top(), client.right() + 1, client.bottom() + 1};
        cd.nmcd.dwItemSpec = reinterpret_cast<UINT_PTR>(item);
        cd.nmcd.uItemState =
            (selected ? CDIS_SELECTED : 0) | ((option.state & QStyle::State_HasFocus) ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = LPARAM(item->data(0, kDataRole).value<quintptr>());
        const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor back = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        cd.clrText = FromColour(text);
        cd.clrTextBk = FromColour(back);
        // Adds one level per ancestor, so a top-level item adds none and its grandchild adds two.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++cd.iLevel;
        painter->save();
        // The painter works in viewport pixels and the handler in client pixels. With the viewport
        // at (2, 2), a handler drawing at (2, 2) must land on viewport (0, 0), hence the negative
        // shift.
        painter->translate(-origin);
        const LRESULT r = SendNotify(control, &cd.nmcd.hdr, NM_CUSTOMDRAW);
        // Drops the shift and any pen, font or clipping the handler left on the painter, so the
        // default drawing starts from the state Qt supplied.
        painter->restore();
        if (!(r & CDRF_SKIPDEFAULT)) {
            QStyleOptionViewItem o(option);
            // The style takes one of these two roles depending on selection; setting both makes
            // the handler's text colour apply either way.
            o.palette.setColor(QPalette::Text, ToColour(cd.clrText));
            o.palette.setColor(QPalette::HighlightedText, ToColour(cd.clrText));
            // The background is filled only when the handler changed it; otherwise the style draws
            // its usual one. Highlight is changed too, or a selected row would be painted over in
            // the standard selection colour.
            if (cd.clrTextBk != FromColour(back)) {
                o.palette.setColor(QPalette::Highlight, ToColour(cd.clrTextBk));
                painter->fillRect(option.rect, ToColour(cd.clrTextBk));
            }
            QStyledItemDelegate::paint(painter, o, index);
        }
        // The same structure goes out again after the item is drawn, so the handler sees the
        // colours it set in the first stage.
        if (r & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            painter->save();
            painter->translate(-origin);
            SendNotify(control, &cd.nmcd.hdr, NM_CUSTOMDRAW);
            painter->restore();
        }
    }

  private:
    TreeViewWidget* m_tree;
};

} // namespace

TreeViewWidget::TreeViewWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    // The view does not take ownership of a delegate; this one is freed through its QObject
    // parent, the tree.
    setItemDelegate(new CustomDrawDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
}

// Asks the parent before any row is drawn, because the base call below runs the delegate, which
// reads prePaint. The reset to 0 leaves plain drawing when no control is attached.
void TreeViewWidget::paintEvent(QPaintEvent* e) {
    prePaint = 0;
    if (auto* control = dynamic_cast<CControl*>(WindowOf(this))) {
        NMCUSTOMDRAW cd;
        cd.dwDrawStage = CDDS_PREPAINT;
        cd.rc = {0, 0, viewport()->width(), viewport()->height()};
        prePaint = SendNotify(control, &cd.hdr, NM_CUSTOMDRAW);
    }
    QTreeWidget::paintEvent(e);
}

void TreeViewWidget::mousePressEvent(QMouseEvent* e) {
    // The base class goes first, so the selection has moved, and its notice has been sent, before
    // NM_RCLICK reaches the parent.
    QTreeWidget::mousePressEvent(e);
    // Remembers the item under the press as a possible drag source; a press on empty space or with
    // another button leaves null, which rules out a drag.
    m_pressed = e->button() == Qt::LeftButton || e->button() == Qt::RightButton
                    ? itemAt(e->position().toPoint())
                    : nullptr;
    m_pressButton = e->button();
    m_pressAt = e->position().toPoint();
    m_dragSent = false;
    if (e->button() == Qt::RightButton) {
        if (auto* c = dynamic_cast<CControl*>(WindowOf(this))) {
            NMHDR h;
            SendNotify(c, &h, NM_RCLICK);
        }
    }
}

// Turns a press into one drag notice once the pointer has gone far enough. The distance is the sum
// of both axes: from (10, 10) to (16, 15) is 11, which passes Qt's default of 10.
void TreeViewWidget::mouseMoveEvent(QMouseEvent* e) {
    auto* c = dynamic_cast<CControl*>(WindowOf(this));
    if (c && m_pressed && !m_dragSent && !(c->GetStyle() & TVS_DISABLEDRAGDROP) &&
        (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the notice goes out, so moves that arrive while the parent is handling it
        // cannot start a second drag.
        m_dragSent = true;
        // The notice carries the point of the press, not the present one, moved from viewport to
        // control coordinates.
        NMTREEVIEW n = TreeNotice(m_pressed, viewport()->mapTo(this, m_pressAt));
        SendNotify(c, &n.hdr, m_pressButton == Qt::RightButton ? TVN_BEGINRDRAG : TVN_BEGINDRAG);
    }
    if (m_dragSent) return; // the drag is the parent's now
    QTreeWidget::mouseMoveEvent(e);
}

void TreeViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Kept in a local because the members are reset before the base class and the parent run. A
    // release that ends a drag must not also count as a click.
    const bool dragged = m_dragSent;
    m_pressed = nullptr;
    m_dragSent = false;
    QTreeWidget::mouseReleaseEvent(e);
    if (dragged || e->button() != Qt::LeftButton) return;
    if (auto* c = dynamic_cast<CControl*>(WindowOf(this))) {
        NMHDR h;
        SendNotify(c, &h, NM_CLICK);
    }
}

void TreeViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base class expands or collapses the item here, so TVN_ITEMEXPANDED comes before
    // NM_DBLCLK.
    QTreeWidget::mouseDoubleClickEvent(e);
    if (auto* c = dynamic_cast<CControl*>(WindowOf(this))) {
        NMHDR h;
        SendNotify(c, &h, NM_DBLCLK);
    }
}

// Asks the style where it would put the item's text, in viewport coordinates, using an option
// filled in much as for painting. HasDecoration is set only with an icon, so that space is
// reserved for it only then.
QRect TreeViewWidget::TextRect(QTreeWidgetItem* item) {
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    o.rect = visualItemRect(item);
    o.text = item->text(0);
    o.icon = item->icon(0);
    o.features |= QStyleOptionViewItem::HasDisplay;
    if (!o.icon.isNull()) o.features |= QStyleOptionViewItem::HasDecoration;
    o.font = item->font(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &o, this);
}

QWidget* MakeTreeView(DWORD style, QWidget* parent) {
    auto* w = new TreeViewWidget(parent);
    w->setRootIsDecorated(style & (TVS_LINESATROOT | TVS_HASBUTTONS));
    // Runs for user and program selection alike. Both items get their icons redone, since the
    // selected and normal images may differ, before the parent is told; either pointer can be
    // null.
    QObject::connect(w, &QTreeWidget::currentItemChanged, [w](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        CImageList* list = ImagesOf(w);
        if (before) ShowIcon(before, list);
        if (now) ShowIcon(now, list);
        auto* c = dynamic_cast<CControl*>(WindowOf(w));
        if (!c) return;
        NMTREEVIEW n = TreeNotice(now, {});
        n.itemOld.hItem = HandleOf(before);
        SendNotify(c, &n.hdr, TVN_SELCHANGED);
    });
    // One handler serves both signals, and the captured signal tells which action to report. It
    // stays silent while quietExpand is non-zero, which is how Expand suppresses the notice.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        QObject::connect(w, signal, [w, signal](QTreeWidgetItem* item) {
            auto* c = dynamic_cast<CTreeCtrl*>(WindowOf(w));
            if (!c || w->quietExpand) return;
            NMTREEVIEW n = TreeNotice(item, {});
            n.action = signal == &QTreeWidget::itemExpanded ? TVE_EXPAND : TVE_COLLAPSE;
            SendNotify(c, &n.hdr, TVN_ITEMEXPANDED);
        });
    return w;
}

// ---- CTreeCtrl

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    auto* w = Tree(this);
    if (!w) return nullptr;
    auto* item = new QTreeWidgetItem(QStringList{FromText(text)});
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    // A null parent means the same as TVI_ROOT: the item goes in at the top level.
    QTreeWidgetItem* p = parent == TVI_ROOT || !parent ? nullptr : ItemOf(parent);
    const int count = p ? p->childCount() : w->topLevelItemCount();
    auto indexOf = [&](QTreeWidgetItem* i) { return p ? p->indexOfChild(i) : w->indexOfTopLevelItem(i); };
    int at = count;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        // Walks past every sibling that sorts before or equal to the new text, which relies on the
        // siblings being in order already. Adding "bee" to "apple", "Bee", "cat" stops at "cat"
        // and gives index 2.
        at = 0;
        while (at < count && QString::compare((p ? p->child(at) : w->topLevelItem(at))->text(0),
                                              item->text(0), Qt::CaseInsensitive) <= 0)
            ++at;
    } else if (after != TVI_LAST && after) {
        // Goes right behind the given sibling, so after index 1 means position 2. If `after` is
        // not a child of this parent the index is -1 and the item stays at the end.
        const int i = indexOf(ItemOf(after));
        if (i >= 0) at = i + 1;
    }
    ++m_quiet;
    if (p)
        p->insertChild(at, item);
    else
        w->insertTopLevelItem(at, item);
    --m_quiet;
    ShowIcon(item, ImagesOf(w));
    return HandleOf(item);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
    // Both image numbers are 0, so with a list set the item shows the first image rather than
    // none.
    return InsertItem(text, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    auto* w = Tree(this);
    if (!w || !item) return FALSE;
    if (item == TVI_ROOT) return DeleteAllItems();
    QTreeWidgetItem* i = ItemOf(item);
    if (w->dropTarget == i) w->dropTarget = nullptr;
    // Qt's destructor takes the item out of the tree and deletes its children with it, so handles
    // to the whole branch become invalid.
    delete i;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    auto* w = Tree(this);
    if (!w) return FALSE;
    // Cleared before the items are destroyed, as it points to one of them.
    w->dropTarget = nullptr;
    w->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    auto* w = Tree(this);
    if (!w) return 0;
    UINT n = 0;
    // Visits items at every depth, including those under collapsed parents.
    for (QTreeWidgetItemIterator it(w); *it; ++it)
        ++n;
    return n;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    auto* w = Tree(this);
    return w ? HandleOf(w->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    auto* w = Tree(this);
    if (!w) return nullptr;
    // A null handle is treated like TVI_ROOT, whose first child is the first top-level item. For a
    // real item without children, child(0) gives null.
    if (!item || item == TVI_ROOT) return GetRootItem();
    return HandleOf(ItemOf(item)->child(0));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    auto* w = Tree(this);
    if (!w || !item) return nullptr;
    QTreeWidgetItem* i = ItemOf(item);
    // Top-level items have no parent item, so their position comes from the tree itself. Stepping
    // past the last sibling yields null from Qt, which ends a caller's loop.
    QTreeWidgetItem* p = i->parent();
    const int at = p ? p->indexOfChild(i) : w->indexOfTopLevelItem(i);
    return HandleOf(p ? p->child(at + 1) : w->topLevelItem(at + 1));
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    auto* w = Tree(this);
    if (!w || !item) return nullptr;
    QTreeWidgetItem* i = ItemOf(item);
    QTreeWidgetItem* p = i->parent();
    const int at = p ? p->indexOfChild(i) : w->indexOfTopLevelItem(i);
    // The first sibling has nothing before it.
    if (at <= 0) return nullptr;
    return HandleOf(p ? p->child(at - 1) : w->topLevelItem(at - 1));
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    // A top-level item gives null, not TVI_ROOT.
    return item ? HandleOf(ItemOf(item)->parent()) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    return item && ItemOf(item)->childCount() > 0 ? TRUE : FALSE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
    return item ? ItemOf(item)->text(0).toLocal8Bit().toStdString() : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
    if (!item) return FALSE;
    ItemOf(item)->setText(0, FromText(text));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    return item ? ItemOf(item)->data(0, kDataRole).value<quintptr>() : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    if (!item) return FALSE;
    // Stored as a plain number: the tree does not own or free whatever it may point to. An item
    // never given data reads back as 0.
    ItemOf(item)->setData(0, kDataRole, QVariant::fromValue(quintptr(data)));
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    auto* w = Tree(this);
    if (!w || !item) return FALSE;
    ItemOf(item)->setData(0, kImageRole, image);
    ItemOf(item)->setData(0, kSelectedImageRole, selectedImage);
    ShowIcon(ItemOf(item), ImagesOf(w));
    return TRUE;
}

// On a null item the outputs are left untouched; an image number that was never stored reads as 0.
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    if (!item) return FALSE;
    image = ItemOf(item)->data(0, kImageRole).toInt();
    selectedImage = ItemOf(item)->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

// Changes just the states named in `mask`, taking their new values from `state`; the other bits of
// `state` have no effect.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    auto* w = Tree(this);
    if (!w || !item) return FALSE;
    QTreeWidgetItem* i = ItemOf(item);
    if (mask & TVIS_BOLD) {
        QFont f = i->font(0);
        f.setBold(state & TVIS_BOLD);
        i->setFont(0, f);
    }
    if (mask & TVIS_SELECTED) {
        // Selecting goes through the current item, so the parent gets TVN_SELCHANGED if it
        // changes.
        if (state & TVIS_SELECTED)
            w->setCurrentItem(i);
        else
            i->setSelected(false);
    }
    if (mask & TVIS_DROPHILITED) SelectDropTarget((state & TVIS_DROPHILITED) ? item : nullptr);
    if (mask & TVIS_EXPANDED) Expand(item, (state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    auto* w = Tree(this);
    if (!w || !item) return 0;
    QTreeWidgetItem* i = ItemOf(item);
    // The state is worked out from the item and tree each time, not stored. A bold, expanded item
    // asked with TVIS_BOLD alone returns only TVIS_BOLD.
    UINT state = 0;
    if (i->font(0).bold()) state |= TVIS_BOLD;
    if (i->isSelected()) state |= TVIS_SELECTED;
    if (w->dropTarget == i) state |= TVIS_DROPHILITED;
    if (i->isExpanded()) state |= TVIS_EXPANDED;
    return state & mask;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    auto* w = Tree(this);
    // Reads the current item, the same one SelectItem sets and TVN_SELCHANGED reports.
    return w ? HandleOf(w->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    auto* w = Tree(this);
    if (!w) return FALSE;
    w->setCurrentItem(item ? ItemOf(item) : nullptr);
    return TRUE;
}

// The drop target is drawn as a selection would be; the real selection stays.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
    auto* w = Tree(this);
    if (!w) return FALSE;
    // Takes the colours off the previous target first, so at most one item is marked; an empty
    // brush returns it to the palette's colours.
    if (w->dropTarget) {
        w->dropTarget->setBackground(0, QBrush());
        w->dropTarget->setForeground(0, QBrush());
    }
    w->dropTarget = item ? ItemOf(item) : nullptr;
    if (w->dropTarget) {
        w->dropTarget->setBackground(0, w->palette().color(QPalette::Highlight));
        w->dropTarget->setForeground(0, w->palette().color(QPalette::HighlightedText));
    }
    return TRUE;
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const {
    auto* w = Tree(this);
    return w ? HandleOf(w->dropTarget) : nullptr;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    auto* w = Tree(this);
    if (!w || !item) return FALSE;
    QTreeWidgetItem* i = ItemOf(item);
    ++w->quietExpand; // as in Windows, TVM_EXPAND sends no TVN_ITEMEXPANDED
    // TVE_TOGGLE on an open item gives false and closes it. A code other than expand or toggle
    // also closes.
    i->setExpanded(code == TVE_EXPAND || (code == TVE_TOGGLE && !i->isExpanded()));
    --w->quietExpand;
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    auto* w = Tree(this);
    if (!w || !item) return FALSE;
    // Qt may open collapsed ancestors to reach the item. quietExpand is not raised here, so the
    // parent hears of those.
    w->scrollToItem(ItemOf(item));
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* r, BOOL textOnly) const {
    auto* w = Tree(this);
    if (!w || !item || !r) return FALSE;
    QRect q = textOnly ? w->TextRect(ItemOf(item)) : w->visualItemRect(ItemOf(item));
    // The whole-row form spans the viewport's width. Only the horizontal extent is changed, so an
    // item with no visible row keeps zero height and fails the check below.
    if (!textOnly) q.setLeft(0), q.setWidth(w->viewport()->width());
    if (!q.isValid()) return FALSE;
    // From viewport to control coordinates, the reverse of what HitTest does with its point. The
    // RECT is then built from left plus width: 2 and 100 give right 102.
    q.translate(w->viewport()->mapTo(w, QPoint(0, 0)));
    *r = {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(POINT at, UINT* flags) const {
    auto* w = Tree(this);
    if (!w) return nullptr;
    const QPoint p = w->viewport()->mapFrom(w, QPoint(at.x, at.y));
    QTreeWidgetItem* i = w->itemAt(p);
    if (flags) {
        *flags = TVHT_NOWHERE;
        // A hit on the row outside the text rectangle is reported as the icon.
        if (i) *flags = w->TextRect(i).contains(p) ? TVHT_ONITEMLABEL : TVHT_ONITEMICON;
    }
    return HandleOf(i);
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int) {
    auto* w = Tree(this);
    if (!w) return nullptr;
    CImageList* old = ImagesOf(w);
    // Just the pointer is kept, so the list must outlive its use here; the previous one is handed
    // back to the caller.
    w->setProperty(kImageList, QVariant::fromValue(reinterpret_cast<quintptr>(list)));
    if (list) w->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
    // Existing items hold icons made from the old list and must be redone; a null list clears
    // them.
    ShowIcons(w);
    return old;
}

CImageList* CTreeCtrl::GetImageList(int) const {
    auto* w = Tree(this);
    return w ? ImagesOf(w) : nullptr;
}

// Draws the item's normal image and text into a new one-image list, which the caller owns.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
    auto* w = Tree(this);
    if (!w || !item) return nullptr;
    QTreeWidgetItem* i = ItemOf(item);
    const QFontMetrics fm(i->font(0));
    const QPixmap* icon = nullptr;
    if (CImageList* list = ImagesOf(w))
        icon = ImageListPixmap(list->GetSafeHandle(), i->data(0, kImageRole).toInt());
    // A 16 by 16 icon, font height 14 and text 40 wide give iconW 19, height 16 and a picture 63
    // wide; the text starts at x 21.
    const int iconW = icon ? icon->width() + 3 : 0;
    const int h = std::max(icon ? icon->height() : 0, fm.height() + 2);
    QPixmap picture(iconW + fm.horizontalAdvance(i->text(0)) + 4, h);
    picture.fill(w->palette().color(QPalette::Base));
    QPainter p(&picture);
    if (icon) p.drawPixmap(0, (h - icon->height()) / 2, *icon);
    p.setFont(i->font(0));
    p.setPen(w->palette().color(QPalette::Text));
    p.drawText(QRect(iconW + 2, 0, picture.width() - iconW - 2, h), Qt::AlignVCenter | Qt::AlignLeft,
               i->text(0));
    // Painting has to be finished before the pixmap is passed on.
    p.end();
    auto* list = new CImageList;
    list->Create(picture.width(), picture.height(), ILC_COLOR32, 1, 0);
    ImageListAddPixmap(list->GetSafeHandle(), picture);
    return list;
}
