// The rich edit control over QTextEdit: character positions as Windows counts them (a paragraph
// break is one character).
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "bridge.h"
#include "control_widgets.h"
#include "platform/common_controls.h"

namespace {

// The bytes are read in the local 8-bit encoding, and c_str() ends the text at its first zero
// byte.
QString FromText(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}
std::string ToText(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

// Null when the window has no widget or one of another kind. The control's methods test for this
// and then do nothing or return an empty value.
QTextEdit* Edit(const CWnd* c) {
    return c ? qobject_cast<QTextEdit*>(c->GetWidget()) : nullptr;
}

QColor ToColour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromColour(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

QWidget* MakeRichEdit(DWORD style, const std::string& text, QWidget* parent) {
    auto* w = new QTextEdit(parent);
    w->setAcceptRichText(false);
    w->setPlainText(FromText(text));
    w->setReadOnly(style & ES_READONLY);
    w->setLineWrapMode((style & ES_MULTILINE) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (!(style & ES_MULTILINE)) { // one line: no scroll bars
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Connected after the first setPlainText, so the initial text sends no EN_CHANGE. The control
    // is looked up at each change, and nothing is sent while none belongs to the widget.
    QObject::connect(w, &QTextEdit::textChanged, [w] {
        if (auto* c = dynamic_cast<CControl*>(WindowOf(w))) c->NotifyParent(EN_CHANGE);
    });
    return w;
}

void CRichEditCtrl::SetWindowText(const std::string& text) {
    if (auto* e = Edit(this)) {
        // setPlainText emits textChanged before it returns, so m_quiet is raised around the call
        // and covers the notification it sets off. Being a counter, it can nest.
        ++m_quiet;
        e->setPlainText(FromText(text));
        --m_quiet;
    }
}

std::string CRichEditCtrl::GetWindowText() const {
    auto* e = Edit(this);
    return e ? ToText(e->toPlainText()) : std::string();
}

// Counts UTF-16 units with one per paragraph break, the same units SetSel uses. GetWindowText may
// return a different number of bytes.
int CRichEditCtrl::GetTextLength() const {
    auto* e = Edit(this);
    return e ? int(e->toPlainText().size()) : 0;
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) {
    auto* e = Edit(this);
    if (!e) return FALSE;
    e->setReadOnly(readOnly);
    return TRUE;
}

// A negative start only clears the selection. Otherwise a negative or too large end means the end
// of the text: with 10 characters, (0, -1) selects 0 to 10. Both positions are clamped because
// QTextCursor refuses one outside the document.
void CRichEditCtrl::SetSel(long start, long end) {
    auto* e = Edit(this);
    if (!e) return;
    const int length = int(e->toPlainText().size());
    // textCursor() returns a copy, so changes take effect only through setTextCursor below.
    QTextCursor c = e->textCursor();
    if (start < 0) {
        c.clearSelection();
    } else {
        const int to = end < 0 || end > length ? length : int(end);
        c.setPosition(std::min(int(start), length));
        c.setPosition(to, QTextCursor::KeepAnchor);
    }
    e->setTextCursor(c);
}

// The positions come in ascending order whichever way the user dragged; without a selection both
// are the cursor position.
void CRichEditCtrl::GetSel(long& start, long& end) const {
    auto* e = Edit(this);
    start = e ? e->textCursor().selectionStart() : 0;
    end = e ? e->textCursor().selectionEnd() : 0;
}

std::string CRichEditCtrl::GetSelText() const {
    auto* e = Edit(this);
    if (!e) return {};
    QString s = e->textCursor().selectedText();
    // Qt marks paragraph breaks in selected text with U+2029, which is turned into a newline here.
    s.replace(QChar::ParagraphSeparator, '\n');
    return ToText(s);
}

// Inserting replaces the selected text; without a selection it goes in at the cursor.
void CRichEditCtrl::ReplaceSel(const std::string& text) {
    if (auto* e = Edit(this)) e->textCursor().insertText(FromText(text));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& cf) {
    auto* e = Edit(this);
    if (!e) return FALSE;
    // Only attributes named in dwMask are set in this otherwise empty format, so merging leaves
    // the others as they were.
    QTextCharFormat f;
    if (cf.dwMask & CFM_COLOR) {
        if (cf.dwEffects & CFE_AUTOCOLOR)
            f.setForeground(e->palette().color(QPalette::Text));
        else
            f.setForeground(ToColour(cf.crTextColor));
    }
    if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    QTextCursor c = e->textCursor();
    // Without a selection, the format applies to what is typed next at the cursor.
    if (c.hasSelection())
        c.mergeCharFormat(f);
    else
        e->mergeCurrentCharFormat(f);
    return TRUE;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    auto* e = Edit(this);
    if (!e) return 0;
    QTextCursor c = e->textCursor();
    if (c.hasSelection()) { // the format of the selection's first character
        QTextCursor first(e->document());
        // charFormat() describes the character before the cursor, hence the + 1: for a selection
        // from 4 to 9, position 5 yields the format of character 4.
        first.setPosition(c.selectionStart() + 1);
        c = first;
    }
    const QTextCharFormat f = c.charFormat();
    cf.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = 0;
    if (f.fontWeight() >= QFont::Bold) cf.dwEffects |= CFE_BOLD;
    if (f.fontItalic()) cf.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline()) cf.dwEffects |= CFE_UNDERLINE;
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        cf.crTextColor = FromColour(f.foreground().color());
    else {
        cf.dwEffects |= CFE_AUTOCOLOR;
        cf.crTextColor = FromColour(e->palette().color(QPalette::Text));
    }
    return cf.dwMask;
}

// Works by selecting the whole document, formatting it as a selection, and putting the user's own
// cursor and selection back.
BOOL CRichEditCtrl::SetDefaultCharFormat(const CHARFORMAT& cf) {
    auto* e = Edit(this);
    if (!e) return FALSE;
    QTextCursor all(e->document());
    all.select(QTextCursor::Document);
    const QTextCursor keep = e->textCursor();
    e->setTextCursor(all);
    SetSelectionCharFormat(cf);
    e->setTextCursor(keep);
    return TRUE;
}

// Returns the previous background colour, or 0 without a widget. The system colour is taken as
// plain white, and crosses no palette lookup.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystemColor, COLORREF colour) {
    auto* e = Edit(this);
    if (!e) return 0;
    QPalette p = e->palette();
    const COLORREF old = FromColour(p.color(QPalette::Base));
    p.setColor(QPalette::Base, useSystemColor ? QColor(Qt::white) : ToColour(colour));
    e->setPalette(p);
    return old;
}
