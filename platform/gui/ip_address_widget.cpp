#include "ip_address_widget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QValidator>

#include "platform/user_dialogs.h"

namespace {

// One field: up to three digits. A value above 255 is let through as typed: the field then says so
// and takes 255, as the Windows control does.
class OctetValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        if (text.isEmpty()) return Intermediate;
        if (text.size() > 3) return Invalid;
        for (const QChar c : text)
            if (c < '0' || c > '9') return Invalid;
        return Acceptable;
    }
};

} // namespace

IPAddressWidget::IPAddressWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(this);
        e->setFrame(false);
        e->setAlignment(Qt::AlignCenter);
        e->setMaxLength(3);
        e->setValidator(new OctetValidator(e));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) { OnFieldEdited(i, t); });
        fields[i] = e;
        if (i < 3) {
            auto* dot = new QLabel(".", this);
            dot->setAlignment(Qt::AlignCenter);
            m_dots[i] = dot;
        }
    }
}

int IPAddressWidget::Field(int i) const {
    bool ok = false;
    const int v = fields[i]->text().toInt(&ok);
    return ok ? v : -1;
}

// setText passes by the validator: a value it would refuse blanks the field.
void IPAddressWidget::SetField(int i, int value) {
    fields[i]->setText(value < 0 || value > 255 ? QString() : QString::number(value));
}

void IPAddressWidget::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const QRect r = contentsRect();
    const int dotW = std::max(4, fontMetrics().horizontalAdvance('.') + 2);
    const int fieldW = (r.width() - 3 * dotW) / 4;
    int x = r.left();
    for (int i = 0; i < 4; ++i) {
        fields[i]->setGeometry(x, r.top(), fieldW, r.height());
        x += fieldW;
        if (i < 3) {
            m_dots[i]->setGeometry(x, r.top(), dotW, r.height());
            x += dotW;
        }
    }
}

// A third digit moves on to the next field by itself, its old text selected; a value above 255 is
// refused with the Windows control's message and becomes 255, the field kept.
void IPAddressWidget::OnFieldEdited(int i, const QString& text) {
    m_movedTo = -1;
    if (text.toInt() > 255) {
        const std::string typed = text.toStdString();
        fields[i]->setText("255");
        fields[i]->selectAll();
        emit edited();
        MessageBox(nullptr,
                   typed + " is not a valid entry. Please specify a value between 0 and 255 for this field.",
                   "Error", MB_OK | MB_ICONEXCLAMATION);
        fields[i]->setFocus();
        return;
    }
    if (text.size() == 3 && i < 3) {
        fields[i + 1]->setFocus();
        fields[i + 1]->selectAll();
        m_movedTo = i + 1;
    }
    emit edited();
}

// '.' moves to the next field, as in the Windows control, but not in a field still empty nor in the one
// a full field has just moved on to: the "." typed after three digits stays where they led.
bool IPAddressWidget::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == ".") {
        for (int i = 0; i < 4; ++i)
            if (o == fields[i]) {
                const bool justMoved = m_movedTo == i;
                m_movedTo = -1;
                if (i < 3 && !justMoved && !fields[i]->text().isEmpty()) {
                    fields[i + 1]->setFocus();
                    fields[i + 1]->selectAll();
                }
            }
        return true;
    }
    // Left by a click or a tab: a "." typed there later moves again.
    if (e->type() == QEvent::FocusOut && m_movedTo >= 0 && o == fields[m_movedTo]) m_movedTo = -1;
    return QFrame::eventFilter(o, e);
}
