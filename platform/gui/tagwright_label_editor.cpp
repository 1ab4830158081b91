// Label editors by slot: one Qt line edit each, on the client area of the window that created it.
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <string>

#include "platform/tagwright.h"
#include "platform/wnd.h"

namespace {

constexpr int kMaxUnits = 32;

// A slot keeps the last name given to it, and shows it in its line edit once one is made.
struct LabelEditor {
    // Becomes null by itself when Qt deletes the line edit along with its parent widget, so the
    // slot never holds a dangling pointer.
    QPointer<QLineEdit> edit;
    HWND parent = nullptr;
    std::u16string name;
};

LabelEditor g_editors[kLabelStaticSlots];

// Null both for a slot out of range and for one without a line edit, so callers need only one
// test.
QLineEdit* EditorOf(int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return nullptr;
    return g_editors[slot].edit.data();
}

} // namespace

int JRP_NewLabelDialog(HWND parent, int, int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return 0;
    CWnd* wnd = CWnd::FromHandle(parent);
    if (!wnd) return 0;
    // An editor already in the slot is deleted first. The slot's name survives this and is carried
    // into the new entry below.
    JRP_DelLabelDialog(slot);
    auto* edit = new QLineEdit(wnd->GetClientWidget());
    edit->setMaxLength(kMaxUnits);
    // Stays hidden until JRP_ShowLabelDialog is called.
    edit->hide();
    // Typing repaints the window that made the editor, whose painting shows the label it holds.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [parent] {
        // The handle is captured rather than a pointer and looked up at each edit, so a window
        // that no longer exists is passed over. textEdited fires for user input, not for setText.
        if (CWnd* owner = CWnd::FromHandle(parent)) owner->Invalidate(FALSE);
    });
    g_editors[slot] = {edit, parent, g_editors[slot].name};
    return 1;
}

void JRP_MoveLabelDialog(int left, int top, int width, int height, int slot) {
    if (QLineEdit* edit = EditorOf(slot)) edit->setGeometry(left, top, width, height);
}

int JRP_ShowLabelDialog(int show, int slot) {
    QLineEdit* edit = EditorOf(slot);
    if (!edit) return 0;
    edit->setVisible(show != 0);
    if (show) edit->raise();
    return 1;
}

// The name is stored even when the slot has no line edit. Null text clears it; otherwise copying
// ends at count, at 32 units or at a zero unit.
void JRP_SetLabelName(const char16_t* text, int count, int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return;
    std::u16string& name = g_editors[slot].name;
    name.clear();
    for (int i = 0; text && i < std::min(count, kMaxUnits) && text[i] != 0; ++i)
        name += text[i];
    if (QLineEdit* edit = EditorOf(slot)) edit->setText(QString::fromStdU16String(name));
}

// Each unit is two bytes, low byte first: 41 30 becomes 0x3041. Here count is in units, so up to
// twice as many bytes are read.
void JRP_SetLabelName(const BYTE* text, int count, int slot) {
    std::u16string units;
    for (int i = 0; text && i < std::min(count, kMaxUnits); ++i)
        units += static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
    JRP_SetLabelName(units.c_str(), static_cast<int>(units.size()), slot);
}

// The line edit's text wins, as it includes what the user typed; the stored name serves only while
// there is no editor.
std::u16string LabelEditorName(int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return {};
    if (QLineEdit* edit = EditorOf(slot)) return edit->text().toStdU16String();
    return g_editors[slot].name;
}

// Capacity counts units, so the buffer needs two bytes for each. No terminating zero is written;
// the length goes to count, where the limit of 32 keeps it within a byte.
int JRP_GetLabelName(BYTE* text, int capacity, BYTE* count, int slot) {
    QLineEdit* edit = EditorOf(slot);
    if (!edit || !text || capacity < 0) return 0;
    const QString s = edit->text();
    const int n = std::min<int>({static_cast<int>(s.size()), capacity, kMaxUnits});
    for (int i = 0; i < n; ++i) {
        const char16_t unit = s.at(i).unicode();
        text[2 * i] = static_cast<BYTE>(unit & 0xFF);
        text[2 * i + 1] = static_cast<BYTE>(unit >> 8);
    }
    if (count) *count = static_cast<BYTE>(n);
    return 1;
}

// Returns 1 only if an editor was there. The stored name is left in place on purpose of later use
// by LabelEditorName.
int JRP_DelLabelDialog(int slot) {
    if (slot < 0 || slot >= kLabelStaticSlots) return 0;
    LabelEditor& e = g_editors[slot];
    const bool had = !e.edit.isNull();
    delete e.edit.data();
    e.edit = nullptr;
    e.parent = nullptr;
    return had ? 1 : 0;
}

bool GetLabelEditorState(int slot, LabelStaticState* state) {
    QLineEdit* edit = EditorOf(slot);
    if (!edit || !state) return false;
    state->parent = g_editors[slot].parent;
    state->text = edit->text().toStdString();
    const QRect g = edit->geometry();
    // QRect::right() is left + width - 1, so the exclusive right and bottom edges are worked out
    // from the size instead.
    state->rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    state->visible = edit->isVisibleTo(edit->parentWidget());
    state->enabled = edit->isEnabled();
    return true;
}
