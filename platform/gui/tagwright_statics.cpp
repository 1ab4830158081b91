// Label statics by slot: one QLabel each, on the client area of the window that created it; and the
// label editors' current label names.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <algorithm>

#include "platform/tagwright.h"
#include "platform/wnd.h"

namespace {

// The QPointer turns null if Qt deletes the label with its parent widget, while the parent handle
// stays until the slot is reset.
struct LabelStatic {
    QPointer<QLabel> label;
    HWND parent = nullptr;
};

LabelStatic g_statics[kLabelStaticSlots];

// Null covers both a bad slot number and an empty slot.
QLabel* LabelOf(int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return nullptr;
    return g_statics[slot].label.data();
}

} // namespace

// The parent is checked before the old label is deleted, so a failed call leaves the slot as it
// was. Unlike a label editor, the new label is visible at once.
int JRP_NewStatic(HWND parent, int, int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return 0;
    CWnd* wnd = CWnd::FromHandle(parent);
    if (!wnd) return 0;
    JRP_DelStatic(slot);
    auto* label = new QLabel(wnd->GetClientWidget());
    label->setAutoFillBackground(true); // covers what lies beneath
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps Qt from guessing at rich text, so a label such as "<b>" appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->show();
    g_statics[slot] = {label, parent};
    return 1;
}

void JRP_MoveStatic(int left, int top, int width, int height, int slot) {
    if (QLabel* label = LabelOf(slot)) label->setGeometry(left, top, width, height);
}

int JRP_ShowStatic(int show, int slot) {
    QLabel* label = LabelOf(slot);
    if (!label) return 0;
    label->setVisible(show != 0);
    return 1;
}

int JRP_EnableStatic(int enable, int slot) {
    QLabel* label = LabelOf(slot);
    if (!label) return 0;
    label->setEnabled(enable != 0);
    return 1;
}

// Takes size in two-byte units, low byte first, and stops early at a zero unit. Null text empties
// the label. Without a label in the slot the text is dropped, as nothing is stored for later.
void JRP_SetStaticText(const BYTE* text, int size, int slot) {
    QLabel* label = LabelOf(slot);
    if (!label) return;
    QString s;
    for (int i = 0; text && i < size; ++i) {
        const char16_t unit = static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
        if (unit == 0) break;
        s += QChar(unit);
    }
    label->setText(s);
}

// Deleting a null pointer does nothing, so an empty slot is simply reset and gives 0.
int JRP_DelStatic(int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return 0;
    LabelStatic& s = g_statics[slot];
    const bool had = !s.label.isNull();
    delete s.label.data();
    s = {};
    return had ? 1 : 0;
}

bool GetLabelStaticState(int slot, LabelStaticState* state) {
    QLabel* label = LabelOf(slot);
    if (!label || !state) return false;
    state->parent = g_statics[slot].parent;
    state->text = label->text().toStdString();
    const QRect g = label->geometry();
    state->rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    // Tells whether the label would show if its parent did, so a hidden parent window does not
    // make it count as hidden.
    state->visible = label->isVisibleTo(label->parentWidget());
    state->enabled = label->isEnabled();
    return true;
}
