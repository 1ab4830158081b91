// The Qt widgets behind the controls that Qt has no ready widget for.
#pragma once

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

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

// A trackbar: a slider that draws its own ticks (every `freq` positions and single ones).
class TrackbarWidget : public QSlider {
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

// A scroll bar that ends each mouse or key action as the system's bars do: a thumb drag with
// SB_THUMBPOSITION, then every action with SB_ENDSCROLL (through `ended`).
class ScrollBarWidget : public QScrollBar {
  public:
    ScrollBarWidget(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}
    std::function<void(UINT code)> ended;
    void EndTrack();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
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
