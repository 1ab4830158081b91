// The Qt widgets behind the controls that Qt has no ready widget for.
#pragma once

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/controls.h"

// The widget of a control of the layer's own kind (no Q_OBJECT: reached by dynamic_cast).
template <class W> W* WidgetAs(const CWnd* c) {
    return c ? dynamic_cast<W*>(c->GetWidget()) : nullptr;
}

// Static frames and rectangles (SS_BLACKFRAME .. SS_ETCHEDFRAME) and owner-draw statics.
class FrameStatic : public QLabel {
  public:
    FrameStatic(DWORD type, QWidget* parent) : QLabel(parent), m_type(type) {}

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    DWORD m_type;
};

// A text static. Left, centred and right texts break between words when the static is at least two
// lines high; a one-line static keeps its line whole (the fonts here run wider than the templates' own).
class TextStatic : public QLabel {
  public:
    TextStatic(const QString& text, bool breaksWords, QWidget* parent)
        : QLabel(text, parent), m_breaksWords(breaksWords) {}

  protected:
    void resizeEvent(QResizeEvent* e) override {
        setWordWrap(m_breaksWords && height() >= 2 * fontMetrics().height());
        QLabel::resizeEvent(e);
    }

  private:
    bool m_breaksWords;
};

// A list view: the report view is a tree widget, the icon views a list view on the same model.
class ListViewBox : public QWidget {
  public:
    ListViewBox(DWORD style, QWidget* parent);
    QTreeWidget* tree;
    QListView* icons;
    void SetView(DWORD view);
    DWORD View() const { return m_view; }
    QAbstractItemView* Current() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    // A right-button release on a view: WM_CONTEXTMENU to the control, else to its parent.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DWORD m_view;
};

// The scroll codes of a trackbar or scroll bar as Windows sends them: SB_THUMBTRACK while the thumb
// is dragged, SB_THUMBPOSITION at its release, SB_LINE* / SB_PAGE* / SB_TOP / SB_BOTTOM for keys,
// arrow and page clicks, and SB_ENDSCROLL once the interaction ends (mouse button or key up, a wheel
// turn). `notify` gets each code; the position is the control's own (sliderPosition).
template <class Base> class ScrollNotifying : public Base {
  public:
    template <class... A> explicit ScrollNotifying(A&&... args) : Base(std::forward<A>(args)...) {
        QObject::connect(this, &QAbstractSlider::actionTriggered, [this](int action) { Action(action); });
        QObject::connect(this, &QAbstractSlider::sliderReleased, [this] { Send(SB_THUMBPOSITION); });
    }
    std::function<void(UINT code)> notify;
    // Ends a thumb drag from code, quietly: its release reports nothing more.
    void EndTrack() {
        if (!this->isSliderDown()) return;
        const QPointF at(0, 0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, this->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        const bool blocked = this->blockSignals(true);
        Base::mouseReleaseEvent(&release);
        this->blockSignals(blocked);
        m_pending = false;
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        m_pending = true;
        Base::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Base::mouseReleaseEvent(e);
        End();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        Base::keyReleaseEvent(e);
        if (!e->isAutoRepeat()) End();
    }
    void wheelEvent(QWheelEvent* e) override {
        Base::wheelEvent(e);
        End();
    }

  private:
    void Action(int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return Send(SB_LINEDOWN);
        case QAbstractSlider::SliderSingleStepSub:
            return Send(SB_LINEUP);
        case QAbstractSlider::SliderPageStepAdd:
            return Send(SB_PAGEDOWN);
        case QAbstractSlider::SliderPageStepSub:
            return Send(SB_PAGEUP);
        case QAbstractSlider::SliderToMinimum:
            return SendEdge(SB_TOP);
        case QAbstractSlider::SliderToMaximum:
            return SendEdge(SB_BOTTOM);
        case QAbstractSlider::SliderMove:
            return Send(SB_THUMBTRACK);
        default:
            return;
        }
    }
    void Send(UINT code) {
        m_pending = true;
        if (notify) notify(code);
    }
    // A scroll bar stays where its owner put it, as on Windows: an edge is only asked for, and the
    // owner's handler sets the position it takes. A trackbar moves itself, then tells.
    void SendEdge(UINT code) {
        if constexpr (std::is_same_v<Base, QScrollBar>) this->setSliderPosition(this->value());
        Send(code);
    }
    void End() {
        if (!m_pending) return;
        m_pending = false;
        if (notify) notify(SB_ENDSCROLL);
    }
    bool m_pending = false;
};

// A scroll bar control.
using ScrollBarWidget = ScrollNotifying<QScrollBar>;

// A trackbar: a slider that draws its own ticks (every `freq` positions and single ones). A vertical
// one has its minimum at the top, as on Windows.
class TrackbarWidget : public ScrollNotifying<QSlider> {
  public:
    TrackbarWidget(DWORD style, QWidget* parent);
    int frequency = 0;       // TBS_AUTOTICKS: a tick every `frequency` positions
    std::vector<int> single; // ticks set one by one
    // The positions marked, ascending, the first and the last included (none with TBS_NOTICKS).
    std::vector<int> Marks() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    DWORD m_style;
};

// Up-down arrows.
class UpDownWidget : public QWidget {
  public:
    UpDownWidget(DWORD style, QWidget* parent);
    QToolButton* up;
    QToolButton* down;
    int lower = 100, upper = 0, pos = 0; // the range of Windows until set
    QPointer<QWidget> buddy;
    void ShowInBuddy();  // UDS_SETBUDDYINT: the position as the buddy's text
    void ReadBuddy();    // UDS_SETBUDDYINT: a number typed into the buddy becomes the position
    void AlignToBuddy(); // UDS_ALIGNRIGHT / UDS_ALIGNLEFT: on the buddy's edge, the buddy narrowed

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    DWORD m_style;
};

// The tree view: per-item custom draw through NM_CUSTOMDRAW and TVN_BEGINDRAG from the mouse.
class TreeViewWidget : public QTreeWidget {
  public:
    explicit TreeViewWidget(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  public:
    LRESULT prePaint = 0; // the parent's answer to CDDS_PREPAINT of the paint under way
    QTreeWidgetItem* dropTarget = nullptr;
    int quietExpand = 0;                   // > 0 while the layer expands: no TVN_ITEMEXPANDED
    QRect TextRect(QTreeWidgetItem* item); // the label, in viewport pixels

  private:
    QPoint m_pressAt;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QTreeWidgetItem* m_pressed = nullptr;
    bool m_dragSent = false;
};

QWidget* MakeRichEdit(DWORD style, const std::string& text, QWidget* parent);
QWidget* MakeTreeView(DWORD style, QWidget* parent);
QWidget* MakeComboBoxEx(QWidget* parent);
