// The four-field IPv4 address editor behind CIPAddressCtrl.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <array>

class IPAddressWidget : public QFrame {
    Q_OBJECT
  public:
    explicit IPAddressWidget(QWidget* parent);
    // 0 to 255; -1 for a blank field.
    int Field(int i) const;
    // A value outside 0 to 255 blanks the field.
    void SetField(int i, int value);
    std::array<QLineEdit*, 4> fields;

  signals:
    void edited();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void OnFieldEdited(int i, const QString& text);
    std::array<QWidget*, 3> m_dots;
    int m_movedTo = -1; // the field a third digit moved on to, until a key is typed there
};
