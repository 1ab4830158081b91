// Static frames, the list view box, the trackbar and the up-down arrows.
#include "control_widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <set>

#include "bridge.h"
#include "platform/dc.h"

namespace {

// A shadow line with a highlight line one pixel further on looks like a groove; the etched styles
// below are drawn from this pair.
const QColor kShadow(160, 160, 160);
const QColor kHighlight(255, 255, 255);

} // namespace

// ---- statics

void FrameStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a widget 100
    // wide, r is 99 wide and covers columns 0 to 99.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (m_type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        p.fillRect(rect(), m_type == SS_BLACKRECT  ? QColor(Qt::black)
                           : m_type == SS_GRAYRECT ? QColor(128, 128, 128)
                                                   : QColor(Qt::white));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        p.setPen(m_type == SS_BLACKFRAME  ? QColor(Qt::black)
                 : m_type == SS_GRAYFRAME ? QColor(128, 128, 128)
                                          : QColor(Qt::white));
        p.drawRect(r);
        break;
    case SS_ETCHEDHORZ:
        p.setPen(kShadow);
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(kHighlight);
        p.drawLine(0, 1, width() - 1, 1);
        break;
    case SS_ETCHEDVERT:
        p.setPen(kShadow);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(kHighlight);
        p.drawLine(1, 0, 1, height() - 1);
        break;
    case SS_ETCHEDFRAME:
        p.setPen(kShadow);
        // Both frames are one pixel smaller than r and shifted against each other: at width 100
        // the shadow covers columns 0 to 98 and the highlight 1 to 99.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(kHighlight);
        p.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    case SS_OWNERDRAW: {
        CWnd* wnd = WindowOf(this);
        if (!wnd) return;
        // Wraps the painter already open on this widget. The device context and the item live on
        // the stack, so a handler must not keep their addresses.
        CDC dc(&p);
        DRAWITEMSTRUCT item;
        item.CtlID = wnd->GetDlgCtrlID();
        item.hwndItem = wnd->GetSafeHwnd();
        item.pDC = &dc;
        item.rcItem = {0, 0, width(), height()};
        if (!isEnabled()) item.itemState |= ODS_DISABLED;
        // The parent draws it when its map has WM_DRAWITEM, else the control's own DrawItem.
        CWnd* parent = wnd->GetParent();
        if (!parent || !DispatchMapped(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)))
            wnd->DrawItem(&item);
        break;
    }
    default:
        break;
    }
}

// ---- list view

ListViewBox::ListViewBox(DWORD style, QWidget* parent)
    : QWidget(parent), tree(new QTreeWidget(this)), icons(new QListView(this)) {
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setColumnCount(0);
    tree->setHeaderLabels({});
    // Otherwise Qt would widen the last column to fill the view, whatever width it was given.
    tree->header()->setStretchLastSection(false);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    const auto selection =
        (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    tree->setSelectionMode(selection);
    // Both views show one model and share one selection, so rows and selection survive a change of
    // view. The model must be set first: setModel gives the view a new selection model, which
    // would replace the shared one.
    icons->setModel(tree->model());
    icons->setSelectionModel(tree->selectionModel());
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // view.
    tree->viewport()->installEventFilter(this);
    icons->viewport()->installEventFilter(this);
    icons->setSelectionMode(selection);
    icons->setResizeMode(QListView::Adjust);
    icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const DWORD type = style & LVS_TYPEMASK;
    // The types are values within the mask, not single bits, so they are compared whole; what is
    // none of the three is the icon view.
    SetView(type == LVS_REPORT      ? LV_VIEW_DETAILS
            : type == LVS_SMALLICON ? LV_VIEW_SMALLICON
            : type == LVS_LIST      ? LV_VIEW_LIST
                                    : LV_VIEW_ICON);
}

// Only shows one view and hides the other; both stay filled.
void ListViewBox::SetView(DWORD view) {
    m_view = view;
    tree->setVisible(view == LV_VIEW_DETAILS);
    icons->setVisible(view != LV_VIEW_DETAILS);
    if (view == LV_VIEW_ICON) {
        icons->setViewMode(QListView::IconMode);
        icons->setFlow(QListView::LeftToRight);
        icons->setWrapping(true);
        // Room for two lines of label below the icon, wrapped at word breaks as the system list does.
        icons->setWordWrap(true);
        // Computed from the icon size of this moment, so a new icon size needs another call. Icons
        // of 48 by 48 give cells of 88 by 84; narrow icons still get 72 across for the label.
        icons->setGridSize(
            QSize(std::max(72, icons->iconSize().width() + 40), icons->iconSize().height() + 36));
    } else {
        // Small icons and the list: rows top to bottom, wrapping into columns.
        icons->setViewMode(QListView::ListMode);
        icons->setWordWrap(false);
        // Small icons run left to right and wrap into further rows; only the list runs downwards.
        icons->setFlow(view == LV_VIEW_LIST ? QListView::TopToBottom : QListView::LeftToRight);
        icons->setWrapping(true);
        // An invalid size switches off the grid that the icon view may have left.
        icons->setGridSize(QSize());
    }
}

// Turns the release of the right button into WM_CONTEXTMENU, offered to the control's own map
// first and then sent to the parent. It returns false in either case, so the view still handles
// the release itself.
bool ListViewBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
    const auto* e = static_cast<QMouseEvent*>(event);
    CWnd* control = WindowOf(this);
    if (e->button() != Qt::RightButton || !control) return false;
    const QPoint g = e->globalPosition().toPoint();
    // Each coordinate keeps its low 16 bits. A screen left of the main one gives negative values:
    // -5 is packed as 0xFFFB and must be read back as signed.
    const LPARAM at = MAKELPARAM(unsigned(g.x()), unsigned(g.y()));
    const auto self = reinterpret_cast<WPARAM>(control->GetSafeHwnd());
    if (!DispatchMapped(control, WM_CONTEXTMENU, self, at))
        if (CWnd* parent = control->GetParent()) parent->SendMessage(WM_CONTEXTMENU, self, at);
    return false;
}

QAbstractItemView* ListViewBox::Current() const {
    // The cast gives both branches a common type, as the two view classes do not convert to each
    // other.
    return m_view == LV_VIEW_DETAILS ? static_cast<QAbstractItemView*>(tree) : icons;
}

void ListViewBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The hidden view is sized as well, so SetView need not lay anything out.
    tree->setGeometry(rect());
    icons->setGeometry(rect());
}

// ---- scroll bar

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Read before the base class handles the release, which lets go of the thumb. A drag reports
    // its final position first and the end of scrolling after it; a click on an arrow or the shaft
    // reports the end alone.
    const bool dragged = isSliderDown();
    QScrollBar::mouseReleaseEvent(e);
    if (!ended || e->button() != Qt::LeftButton) return;
    if (dragged) ended(SB_THUMBPOSITION);
    ended(SB_ENDSCROLL);
}

// Ends a thumb drag from code by feeding the scroll bar a release. A release event does not list
// the button that went up, hence Qt::NoButton.
void ScrollBarWidget::EndTrack() {
    if (!isSliderDown()) return;
    const QPointF at(0, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release would report the thumb's last place once more: quietly.
    const bool blocked = blockSignals(true);
    // Goes to the base class directly: this class's own handler would report the end through
    // ended.
    QScrollBar::mouseReleaseEvent(&release);
    // Restores the earlier state, since the caller may have blocked the signals already.
    blockSignals(blocked);
}

void ScrollBarWidget::keyReleaseEvent(QKeyEvent* e) {
    QScrollBar::keyReleaseEvent(e);
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A held key sends auto-repeat releases too; only the real one ends the scrolling.
        if (ended && !e->isAutoRepeat()) ended(SB_ENDSCROLL);
        break;
    default:
        break;
    }
}

// ---- trackbar

TrackbarWidget::TrackbarWidget(DWORD style, QWidget* parent)
    : QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), m_style(style) {
    if (style & TBS_AUTOTICKS) frequency = 1;
}

// The set sorts the marks and drops duplicates. A range of 0 to 10 with frequency 4 gives 0, 4, 8
// and 10: both ends are marked even when the step misses them.
std::vector<int> TrackbarWidget::Marks() const {
    if (m_style & TBS_NOTICKS) return {};
    std::set<int> marks{minimum(), maximum()};
    if (frequency > 0)
        for (long long p = minimum(); p <= maximum(); p += frequency)
            marks.insert(int(p));
    for (int p : single)
        marks.insert(p);
    return {marks.begin(), marks.end()};
}

void TrackbarWidget::paintEvent(QPaintEvent* e) {
    QSlider::paintEvent(e);
    const std::vector<int> marks = Marks();
    if (marks.empty()) return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    // The marks follow the handle's centre, which cannot reach the widget's edges. With a width of
    // 200 and a handle of 10, span is 190 and offset 5, so they run from 5 to 195.
    const int span = (horizontal ? width() - handle.width() : height() - handle.height());
    const int offset = (horizontal ? handle.width() : handle.height()) / 2;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const bool before = (m_style & (TBS_TOP | TBS_BOTH)) != 0;
    // Without either style the marks are below or to the right; TBS_TOP moves them to the other
    // side, and TBS_BOTH draws both.
    const bool after = !(m_style & TBS_TOP) || (m_style & TBS_BOTH);
    for (int m : marks) {
        const int at =
            offset + QStyle::sliderPositionFromValue(minimum(), maximum(), m, span, opt.upsideDown);
        if (horizontal) {
            if (before) p.drawLine(at, 0, at, 3);
            if (after) p.drawLine(at, height() - 4, at, height() - 1);
        } else {
            if (before) p.drawLine(0, at, 3, at);
            if (after) p.drawLine(width() - 4, at, width() - 1, at);
        }
    }
}

// ---- up-down

UpDownWidget::UpDownWidget(DWORD style, QWidget* parent)
    : QWidget(parent), up(new QToolButton(this)), down(new QToolButton(this)), m_style(style) {
    const bool horizontal = style & UDS_HORZ;
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setAutoRepeat(true);
        // A click on an arrow must not take the focus from the buddy.
        b->setFocusPolicy(Qt::NoFocus);
    }
}

void UpDownWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_style & UDS_HORZ) {
        down->setGeometry(0, 0, width() / 2, height());
        // The second button takes what is left after the halving, so an odd size leaves no gap: 17
        // is split into 8 and 9.
        up->setGeometry(width() / 2, 0, width() - width() / 2, height());
    } else {
        up->setGeometry(0, 0, width(), height() / 2);
        down->setGeometry(0, height() / 2, width(), height() - height() / 2);
    }
}

void UpDownWidget::ShowInBuddy() {
    if (!(m_style & UDS_SETBUDDYINT) || !buddy) return;
    CWnd* b = WindowOf(buddy);
    if (!b) return;
    // Widened before the sign is changed, as the smallest int has no positive counterpart.
    const std::string digits = std::to_string(pos < 0 ? -static_cast<long long>(pos) : pos);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 becomes
        // 1,234,567. The sign is added last, so it never counts as a digit.
        if (i && (digits.size() - i) % 3 == 0 && !(m_style & UDS_NOTHOUSANDS)) text += ',';
        text += digits[i];
    }
    b->SetWindowText((pos < 0 ? "-" : "") + text);
}

void UpDownWidget::ReadBuddy() {
    if (!(m_style & UDS_SETBUDDYINT) || !buddy) return;
    CWnd* b = WindowOf(buddy);
    if (!b) return;
    std::string text = b->GetWindowText();
    // Undoes the grouping of ShowInBuddy, as strtol would stop at the first comma.
    std::erase(text, ',');
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text that is not wholly a number, such as "12a", leaves pos alone. Empty text needs its own
    // test, since its end is a terminator too and it would count as 0. The range may be reversed,
    // so its ends are put in order.
    if (!text.empty() && end && *end == '\0')
        pos = std::clamp(int(v), std::min(lower, upper), std::max(lower, upper));
}

// Takes the arrows' width off the buddy's present geometry, so each call narrows it again. Both
// rectangles are in parent coordinates, so the two widgets need the same parent.
void UpDownWidget::AlignToBuddy() {
    if (!buddy || !(m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    const QRect r = buddy->geometry();
    const int w = width();
    if (m_style & UDS_ALIGNRIGHT) {
        // QRect::right is the last column inside, hence the 1. For a buddy at 10 with width 100
        // and arrows 17 wide, the arrows start at 93 and the buddy keeps 83.
        setGeometry(r.right() + 1 - w, r.top(), w, r.height());
        buddy->setGeometry(r.left(), r.top(), r.width() - w, r.height());
    } else {
        setGeometry(r.left(), r.top(), w, r.height());
        buddy->setGeometry(r.left() + w, r.top(), r.width() - w, r.height());
    }
}
