// Test kit for the console's windows on Qt's offscreen platform.
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/user_dialogs.h"

namespace guikit {

// main() of a GUI test program: the application object, then every test.
int RunTests(int argc, char** argv);

// Lets queued messages, timers and paints run for about `ms` milliseconds.
void ProcessEvents(int ms = 0);
// Processes events until `done` holds or `timeoutMs` passes; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 2000);

// Parses menu and accelerator templates and adds them to the resources; false with *error set when
// the text does not parse.
bool AddMenuText(const std::string& text, std::string* error);

// Controls by id, acting as the user does: notifications reach the parent.
void Click(CWnd* parent, int id);
void TypeText(CWnd* parent, int id, const std::string& text);
void PickRow(CWnd* parent, int id, int row); // combo or list box

// A left click in the middle of a widget, posted: it is handled when events next run (input that
// comes while the program is busy).
void PostClick(QWidget* widget);

// A key pressed and released on a widget (sent to it, as the keyboard does to the focused widget).
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendKey(QWidget* widget, bool down, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Counts the key presses that reach a widget while the counter exists.
class KeyPressCounter : public QObject {
  public:
    explicit KeyPressCounter(QWidget* widget);
    ~KeyPressCounter() override;
    bool eventFilter(QObject* object, QEvent* event) override;
    int count = 0;

  private:
    QPointer<QWidget> m_widget;
};

// Counts the events of one type that reach a widget while the counter exists (QEvent::Paint: its
// repaints).
class EventCounter : public QObject {
  public:
    EventCounter(QWidget* widget, QEvent::Type type);
    ~EventCounter() override;
    bool eventFilter(QObject* object, QEvent* event) override;
    int count = 0;

  private:
    QPointer<QWidget> m_widget;
    QEvent::Type m_type;
};

// Runs a modal dialog; `script` acts on it inside its loop and should end it (Click IDOK ...).
// A dialog the script leaves open is cancelled, and `*leftOpen` says so.
INT_PTR RunModal(CDialog& dialog, const std::function<void(CDialog&)>& script, bool* leftOpen = nullptr);

// Message boxes and common dialogs answer from this queue while it exists; every request is
// recorded. An empty queue answers IDOK to an OK box, no command to a popup menu and IDCANCEL to
// everything else.
class DialogAnswers {
  public:
    DialogAnswers();
    ~DialogAnswers();
    void Push(int result);
    void Push(const UserDialogAnswer& answer);
    const std::vector<UserDialogRequest>& Asked() const { return m_asked; }
    int Unanswered() const { return m_unanswered; }

  private:
    std::vector<UserDialogAnswer> m_queue;
    std::vector<UserDialogRequest> m_asked;
    int m_unanswered = 0;
};

QImage Grab(CWnd* wnd);
// Saves the window as <build>/screenshots/<name>.png; returns the path (empty on failure).
std::string SaveScreenshot(CWnd* wnd, const std::string& name);

// The colour of a pixel as COLORREF.
COLORREF PixelAt(const QImage& image, int x, int y);

// Where a slider's thumb is drawn, in the slider's coordinates.
QRect SliderHandle(QSlider* slider);
// Where a part of a scroll bar is drawn (its arrows, page areas or thumb), in its coordinates.
QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part);

} // namespace guikit
