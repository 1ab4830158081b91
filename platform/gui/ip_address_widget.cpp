#include "ip_address_widget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QValidator>

namespace {

// One field: up to three digits of a value 0 to 255. A key that would make more is refused as it is
// typed (QIntValidator lets "999" through as an intermediate text).
class OctetValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        if (text.isEmpty()) return Intermediate;
        if (text.size() > 3) return Invalid;
        for (const QChar c : text)
            if (c < '0' || c > '9') return Invalid;
        return text.toInt() <= 255 ? Acceptable : Invalid;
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
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (t.size() == 3 && i < 3) fields[i + 1]->setFocus(), fields[i + 1]->selectAll();
            emit edited();
        });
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

// '.' moves to the next field, as in the Windows control; in a field still empty (the one a full
// field moved on to) it does nothing.
bool IPAddressWidget::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == ".") {
        for (int i = 0; i < 3; ++i)
            if (o == fields[i] && !fields[i]->text().isEmpty()) {
                fields[i + 1]->setFocus();
                fields[i + 1]->selectAll();
                return true;
            }
        return true;
    }
    return QFrame::eventFilter(o, e);
}
