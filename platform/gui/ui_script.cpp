// Scripted answers and the record of what was asked, for a console run by a test.
#include "platform/ui_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "bridge.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/menu.h"
#include "platform/menu_choice.h"
#include "platform/size_move_loop.h"
#include "platform/user_dialogs.h"

namespace {

// A top-level window to act on once it is shown: close it, send it a menu command, save a PNG
// picture of it, or click one of its controls (a button, or the row of a list that shows a text).
struct WindowAction {
    std::string title;
    bool close = false;
    UINT command = 0;
    bool menuState = false; // log the state of menu item `command` instead of choosing it
    bool at = false;        // the command goes to the child window under (x, y) of the window's client
    bool press = false;     // with at: a left click there instead of a command
    bool drag = false;      // with at: a left-button drag from there by (dx, dy) instead of a command
    int x = 0, y = 0, dx = 0, dy = 0;
    std::string grab;
    int control = 0; // click: the control; pick: the list control whose row `text` is clicked
    bool pick = false;
    bool read = false; // log the control's text instead of clicking it
    std::string text;
    std::string waitFile; // "wait FILE": the next lines wait until the test makes this file
};

// "enabled" or "grayed", then " checked" when it is; "none" when the window's menu has no such item.
std::string MenuStateText(CWnd& wnd, UINT id) {
    const CMenu* menu = wnd.GetMenu();
    const UINT state = menu ? menu->GetMenuState(id, MF_BYCOMMAND) : kMenuFailed;
    if (state == kMenuFailed) return "none";
    return std::string(state & MF_GRAYED ? "grayed" : "enabled") + (state & MF_CHECKED ? " checked" : "");
}

// Why the user cannot act on a control of `top` now ("" when they can): a control disabled (or in a
// disabled window) takes no click or typing, a hidden one is not there to click.
std::string Refusal(const CWnd* control, const QWidget* top) {
    const QWidget* w = control ? control->GetWidget() : nullptr;
    if (!w) return "";
    if (top && !w->isVisibleTo(top)) return " (refused: hidden)";
    return w->isEnabled() ? "" : " (refused: disabled)";
}

// A command of a window's menu bar as the user chooses it: the bar opened (WM_INITMENU), each popup
// on the way opened; "" when the menu offers it, why not otherwise. A command the menu does not hold
// is taken as from a key or a control of the window, which must be enabled.
std::string CommandRefusal(CWnd& wnd, UINT id) {
    CMenu* menu = wnd.GetMenu();
    if (menu && menu->GetMenuState(id, MF_BYCOMMAND) != kMenuFailed) {
        const HWND self = wnd.GetSafeHwnd();
        wnd.SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        if (!IsWindow(self)) return " (refused: window gone)";
        return OpenMenuTo(*menu, &wnd, id) ? "" : " (refused: greyed)";
    }
    return Refusal(wnd.GetDlgItem(int(id)), wnd.GetWidget());
}

// A right click at (x, y) pixels inside the window, as the user opens its context menu.
void RightClickAt(CWnd* target, int x, int y) {
    QWidget* widget = target->GetWidget();
    const QPoint at(x, y);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// One step of a dialog's answer: a text put into a control, a click on the row of a list control
// that shows a text, or the control clicked (which ends the dialog's turn).
struct DialogStep {
    enum Kind { Click, Text, Pick, Press, Grab, Key, Wait } kind = Click;
    int control = 0;
    std::string text;
    int x = 0, y = 0; // Press: pixels inside the control
};

struct UiScript {
    std::deque<int> boxes;
    UINT popupChoice = 0;     // "at" lines: the command to choose from the popup the right click opens
    std::string popupOutcome; // "" chosen, else why not
    bool popupAsked = false;
    std::deque<std::string> files; // the paths the next file dialogs choose
    std::deque<WindowAction> windows;
    std::map<UINT, std::deque<DialogStep>> dialogs; // template -> steps, in order
    std::string logPath;

    void Log(const std::string& line) const {
        if (logPath.empty()) return;
        std::ofstream(logPath, std::ios::app) << line << '\n';
    }
};

int BoxAnswer(const std::string& word) {
    if (word == "IDOK") return IDOK;
    if (word == "IDCANCEL") return IDCANCEL;
    if (word == "IDYES") return IDYES;
    if (word == "IDNO") return IDNO;
    return -1;
}

std::string OneLine(std::string text) {
    for (std::string::size_type at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.replace(at, 1, "\\n");
    return text;
}

// The state a test checks: the checked buttons and the selection of each list.
std::string DialogState(CDialog& dialog) {
    std::string checked, lists;
    const DialogTemplate* t = FindDialogTemplate(dialog.GetTemplateId());
    if (!t) return {};
    for (const ControlTemplate& c : t->controls) {
        if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::Radio) {
            if (dialog.IsDlgButtonChecked(static_cast<int>(c.id))) checked += " " + std::to_string(c.id);
        } else if (c.kind == ControlKind::ComboBox) {
            if (auto* combo = dialog.FindControl<CComboBox>(static_cast<int>(c.id)))
                lists += " " + std::to_string(c.id) + "=" + std::to_string(combo->GetCurSel());
        }
    }
    return " checked" + checked + " lists" + lists;
}

// A left click on the row of the list control that shows `text`, as the user clicks it; false
// when no shown list of the control has such a row.
bool ClickRow(CWnd* control, const std::string& text) {
    QWidget* widget = control ? control->GetWidget() : nullptr;
    if (!widget) return false;
    QList<QAbstractItemView*> views = widget->findChildren<QAbstractItemView*>();
    if (auto* self = qobject_cast<QAbstractItemView*>(widget)) views.prepend(self);
    for (QAbstractItemView* view : views) {
        if (!view->isVisible() || !view->model()) continue;
        const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                          QString::fromStdString(text), 1, Qt::MatchExactly);
        if (hits.isEmpty()) continue;
        view->scrollTo(hits.front());
        const QPoint at = view->visualRect(hits.front()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
        return true;
    }
    return false;
}

// A click on the row of a list or drop-down list that shows `text`: a drop-down list is opened
// first, as the user opens it.
bool PickRow(CWnd* control, const std::string& text) {
    QWidget* widget = control ? control->GetWidget() : nullptr;
    auto* combo = widget ? qobject_cast<QComboBox*>(widget) : nullptr;
    if (!combo) combo = widget ? widget->findChild<QComboBox*>() : nullptr;
    if (combo && combo->findText(QString::fromStdString(text), Qt::MatchExactly) >= 0) {
        combo->showPopup();
        const bool done = ClickRow(control, text);
        if (!done) combo->hidePopup();
        return done;
    }
    return ClickRow(control, text);
}

// A left click at (x, y) pixels inside the control, delivered where the user's click lands: the
// control, or the window under it when the control leaves the click to its parent.
bool PressAt(CWnd* control, int x, int y) {
    QWidget* widget = control ? control->GetWidget() : nullptr;
    if (!widget) return false;
    const QPoint at(x, y);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    return true;
}

// A mouse event of the left button at a screen point, sent to a window as the user's hand gives it.
void SendLeftButton(QWidget* widget, QEvent::Type type, QPoint screen) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(screen), screen,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left-button drag from `from` to `to` (screen points) on `target`: the press, and inside the move
// or sizing loop the press starts, the moves on the way and the release.
void DragFrom(CWnd* target, QPoint from, QPoint to) {
    SetSizeMoveLoopObserver([from, to](CWnd& moving) {
        const HWND h = moving.GetSafeHwnd();
        for (int step = 1; step <= 4 && IsWindow(h); ++step)
            SendLeftButton(moving.GetWidget(), QEvent::MouseMove, from + (to - from) * step / 4);
        if (IsWindow(h)) SendLeftButton(moving.GetWidget(), QEvent::MouseButtonRelease, to);
    });
    SendLeftButton(target->GetWidget(), QEvent::MouseButtonPress, from);
    SetSizeMoveLoopObserver(nullptr);
    if (QWidget* w = target->GetWidget()) SendLeftButton(w, QEvent::MouseButtonRelease, to);
}

// The innermost window of the layer under (x, y) of the window's client area, as the one a right
// click there would open its menu for; none when the point is outside every child window.
CWnd* ChildWindowAt(CWnd& wnd, int x, int y) {
    CPoint point(x, y);
    wnd.ClientToScreen(&point);
    QWidget* top = wnd.GetWidget();
    QWidget* hit = top ? top->childAt(top->mapFromGlobal(QPoint(point.x, point.y))) : nullptr;
    for (; hit && hit != top; hit = hit->parentWidget())
        if (CWnd* found = CWnd::FromWidget(hit)) return found == &wnd ? nullptr : found;
    return nullptr;
}

// Acts on the first window line once a visible, enabled top-level window has its title and no modal
// dialog is open, as a user could; then on the next.
void WatchWindows(const std::shared_ptr<UiScript>& script) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [script, timer] {
        if (script->windows.empty()) {
            timer->deleteLater();
            return;
        }
        // Not inside a step that blocks the program (its own messages held, no user input taken).
        if (QApplication::activeModalWidget() || HeldMessages::Active()) return;
        const WindowAction a = script->windows.front();
        if (!a.waitFile.empty()) {
            if (!std::filesystem::exists(a.waitFile)) return;
            script->windows.pop_front();
            script->Log("wait " + a.waitFile);
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            CWnd* wnd = CWnd::FromWidget(w);
            if (!w->isVisible() || !w->isEnabled() || !wnd || wnd->GetWindowText().rfind(a.title, 0) != 0)
                continue;
            script->windows.pop_front();
            if (a.close) {
                script->Log("window " + a.title + " close");
                wnd->PostMessage(WM_CLOSE);
            } else if (a.menuState) {
                script->Log("window " + a.title + " menu " + std::to_string(a.command) + " " +
                            MenuStateText(*wnd, a.command));
            } else if (!a.grab.empty()) {
                const bool saved = w->grab().save(QString::fromStdString(a.grab), "PNG");
                script->Log("window " + a.title + " grab " + a.grab + (saved ? "" : " (not saved)"));
            } else if (a.read) {
                const CWnd* control = wnd->GetDlgItem(a.control);
                script->Log("window " + a.title + " read " + std::to_string(a.control) + " " +
                            (control ? OneLine(control->GetWindowText()) : "(no such control)"));
            } else if (a.control != 0) {
                CWnd* control = wnd->GetDlgItem(a.control);
                QWidget* cw = control ? control->GetWidget() : nullptr;
                const std::string refused = Refusal(control, w);
                const bool done =
                    !refused.empty() || (a.pick ? PickRow(control, a.text)
                                                : cw && PressAt(control, cw->width() / 2, cw->height() / 2));
                script->Log("window " + a.title + (a.pick ? " pick " : " click ") +
                            std::to_string(a.control) + (a.pick ? " " + a.text : "") + refused +
                            (done     ? ""
                             : a.pick ? " (no such row)"
                                      : " (no such control)"));
            } else if (a.at && a.drag) {
                CWnd* target = ChildWindowAt(*wnd, a.x, a.y);
                script->Log("window " + a.title + " at " + std::to_string(a.x) + " " + std::to_string(a.y) +
                            " drag " + std::to_string(a.dx) + " " + std::to_string(a.dy) +
                            (target ? "" : " (no window there)"));
                if (target) {
                    CPoint point(a.x, a.y);
                    wnd->ClientToScreen(&point);
                    DragFrom(target, QPoint(point.x, point.y), QPoint(point.x + a.dx, point.y + a.dy));
                }
            } else if (a.at && a.press) {
                CWnd* target = ChildWindowAt(*wnd, a.x, a.y);
                script->Log("window " + a.title + " at " + std::to_string(a.x) + " " + std::to_string(a.y) +
                            " press" + (target ? "" : " (no window there)"));
                if (target) {
                    CPoint point(a.x, a.y);
                    wnd->ClientToScreen(&point);
                    const QPoint inside = target->GetWidget()->mapFromGlobal(QPoint(point.x, point.y));
                    PressAt(target, inside.x(), inside.y());
                }
            } else if (a.at) {
                // The right click there opens the window's context menu; the command is chosen from it.
                CWnd* target = ChildWindowAt(*wnd, a.x, a.y);
                std::string outcome = " (no window there)";
                if (target) {
                    CPoint point(a.x, a.y);
                    wnd->ClientToScreen(&point);
                    const QPoint inside = target->GetWidget()->mapFromGlobal(QPoint(point.x, point.y));
                    script->popupChoice = a.command;
                    script->popupAsked = false;
                    script->popupOutcome.clear();
                    RightClickAt(target, inside.x(), inside.y());
                    script->popupChoice = 0;
                    outcome = script->popupAsked ? script->popupOutcome : " (refused: no menu there)";
                }
                script->Log("window " + a.title + " at " + std::to_string(a.x) + " " + std::to_string(a.y) +
                            " command " + std::to_string(a.command) + outcome);
            } else {
                const std::string refused = CommandRefusal(*wnd, a.command);
                script->Log("window " + a.title + " command " + std::to_string(a.command) + refused);
                if (refused.empty()) wnd->PostMessage(WM_COMMAND, a.command, 0);
            }
            return;
        }
    });
    timer->start(100);
}

} // namespace

bool InstallUiScriptFromEnvironment() {
    const char* path = std::getenv("QUILLON_UI_SCRIPT");
    if (!path || !*path) return false;
    auto script = std::make_shared<UiScript>();
    if (const char* log = std::getenv("QUILLON_UI_LOG")) script->logPath = log;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "box") {
            std::string answer;
            words >> answer;
            if (BoxAnswer(answer) >= 0) script->boxes.push_back(BoxAnswer(answer));
        } else if (kind == "file") {
            std::string chosen;
            std::getline(words >> std::ws, chosen);
            if (!chosen.empty()) script->files.push_back(chosen);
        } else if (kind == "wait") {
            WindowAction a;
            std::getline(words >> std::ws, a.waitFile);
            if (!a.waitFile.empty()) script->windows.push_back(a);
        } else if (kind == "window") {
            // window "<title>" close | command <id> | at <x> <y> command <id> | at <x> <y> press
            //   | at <x> <y> drag <dx> <dy> | menu <id> | grab <file>
            //   | click <control> | pick <control> <text> | read <control>
            std::string rest;
            std::getline(words, rest);
            const auto open = rest.find('"'), end = rest.find('"', open + 1);
            if (open == std::string::npos || end == std::string::npos) continue;
            WindowAction a;
            a.title = rest.substr(open + 1, end - open - 1);
            std::istringstream tail(rest.substr(end + 1));
            std::string verb;
            tail >> verb;
            if (verb == "close")
                a.close = true;
            else if (verb == "grab")
                std::getline(tail >> std::ws, a.grab);
            else if (verb == "menu" && (tail >> a.command))
                a.menuState = true;
            else if ((verb == "click" || verb == "pick" || verb == "read") && (tail >> a.control) &&
                     a.control != 0) {
                a.pick = verb == "pick";
                a.read = verb == "read";
                if (a.pick) std::getline(tail >> std::ws, a.text);
                if (a.pick && a.text.empty()) continue;
            } else if (verb == "at") {
                std::string what;
                if (!(tail >> a.x >> a.y >> what)) continue;
                a.at = true;
                a.press = what == "press";
                a.drag = what == "drag";
                if (a.drag && !(tail >> a.dx >> a.dy)) continue;
                if (!a.press && !a.drag && !(what == "command" && (tail >> a.command))) continue;
            } else if (!(verb == "command" && (tail >> a.command))) {
                continue;
            }
            script->windows.push_back(a);
        } else if (kind == "dialog") {
            // dialog <template> <control> | dialog <template> text <control> <text to the line's end>
            //   | dialog <template> wait (the user ends it: the dialog runs until then)
            UINT number = 0;
            if (!(words >> number)) continue;
            DialogStep step;
            std::string word;
            if (!(words >> word)) continue;
            if (word == "wait") {
                step.kind = DialogStep::Wait;
            } else if (word == "grab") {
                step.kind = DialogStep::Grab;
                std::getline(words >> std::ws, step.text);
                if (step.text.empty()) continue;
            } else if (word == "key") {
                step.kind = DialogStep::Key;
                std::getline(words >> std::ws, step.text);
                if (step.text.empty()) continue;
            } else if (word == "press") {
                step.kind = DialogStep::Press;
                if (!(words >> step.control >> step.x >> step.y)) continue;
            } else if (word == "text" || word == "pick") {
                if (!(words >> step.control)) continue;
                step.kind = word == "text" ? DialogStep::Text : DialogStep::Pick;
                std::getline(words >> std::ws, step.text);
            } else {
                std::istringstream control(word);
                if (!(control >> step.control)) continue;
            }
            script->dialogs[number].push_back(step);
        }
    }
    if (!script->windows.empty()) WatchWindows(script);
    SetUserDialogAnswerer([script](const UserDialogRequest& r) {
        UserDialogAnswer a;
        if (r.kind == UserDialogRequest::MessageBox) {
            script->Log("box " + r.caption + ": " + OneLine(r.text));
            a.result = (r.flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            if (!script->boxes.empty()) {
                a.result = script->boxes.front();
                script->boxes.pop_front();
            }
        } else if ((r.kind == UserDialogRequest::FileOpen || r.kind == UserDialogRequest::FileSave) &&
                   !script->files.empty()) {
            a.result = IDOK;
            a.path = script->files.front();
            script->files.pop_front();
            script->Log("common dialog " + r.caption + " " + a.path);
        } else if (r.kind == UserDialogRequest::PopupMenu && script->popupChoice && !script->popupAsked) {
            // The menu takes the choice only if it offers it (the observer below says which).
            script->popupAsked = true;
            script->popupOutcome = " (refused: greyed)";
            a.result = int(script->popupChoice);
        } else {
            script->Log("common dialog " + r.caption);
            a.result = r.kind == UserDialogRequest::PopupMenu ? 0 : IDCANCEL;
        }
        return a;
    });
    SetPopupChoiceObserver([script](UINT id, bool offered) {
        if (id == script->popupChoice && offered) script->popupOutcome.clear();
    });
    CDialog::SetModalObserver([script](CDialog& d) {
        script->Log("dialog " + std::to_string(d.GetTemplateId()) + DialogState(d));
        std::deque<DialogStep>& steps = script->dialogs[d.GetTemplateId()];
        int control = IDCANCEL;
        while (!steps.empty() && steps.front().kind != DialogStep::Click) {
            const DialogStep& step = steps.front();
            const std::string head = "dialog " + std::to_string(d.GetTemplateId());
            if (step.kind == DialogStep::Grab) {
                QWidget* w = d.GetWidget();
                const bool saved = w && w->grab().save(QString::fromStdString(step.text), "PNG");
                script->Log(head + " grab " + step.text + (saved ? "" : " (not saved)"));
                steps.pop_front();
                continue;
            }
            if (step.kind == DialogStep::Key) {
                // Taken off first: the key may open a dialog of its own, which runs its steps.
                const std::string keys = step.text;
                steps.pop_front();
                const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(keys));
                QWidget* w = d.GetWidget();
                const bool known = w && !sequence.isEmpty();
                script->Log(head + " key " + keys + (known ? "" : " (no such key)"));
                if (known) {
                    const QKeyCombination k = sequence[0];
                    QKeyEvent down(QEvent::KeyPress, k.key(), k.keyboardModifiers());
                    QCoreApplication::sendEvent(w, &down);
                    QKeyEvent up(QEvent::KeyRelease, k.key(), k.keyboardModifiers());
                    if (d.GetSafeHwnd()) QCoreApplication::sendEvent(w, &up);
                }
                if (!d.GetSafeHwnd() || !d.IsWindowVisible()) return;
                continue;
            }
            if (step.kind == DialogStep::Wait) {
                // The dialog is the user's from here: it runs its messages until the user ends it.
                steps.pop_front();
                script->Log(head + " wait");
                QPointer<QWidget> w = d.GetWidget();
                while (w && w->isVisible())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
                script->Log(head + " ended by the user");
                return;
            }
            const std::string refused = Refusal(d.GetDlgItem(step.control), d.GetWidget());
            if (step.kind == DialogStep::Press) {
                const bool done = !refused.empty() || PressAt(d.GetDlgItem(step.control), step.x, step.y);
                script->Log(head + " press " + std::to_string(step.control) + " " + std::to_string(step.x) +
                            " " + std::to_string(step.y) + refused + (done ? "" : " (no such control)"));
                steps.pop_front();
                continue;
            }
            const bool text = step.kind == DialogStep::Text;
            if (text && refused.empty()) d.SetDlgItemText(step.control, step.text);
            const bool done = text || !refused.empty() || PickRow(d.GetDlgItem(step.control), step.text);
            script->Log(head + (text ? " text " : " pick ") + std::to_string(step.control) + " " + step.text +
                        refused + (done ? "" : " (no such row)"));
            steps.pop_front();
        }
        if (!steps.empty()) {
            control = steps.front().control;
            steps.pop_front();
        }
        auto* button = d.FindControl<CButton>(control);
        const std::string refused = Refusal(button, d.GetWidget());
        if (!refused.empty())
            script->Log("dialog " + std::to_string(d.GetTemplateId()) + " " + std::to_string(control) +
                        refused);
        if (button && refused.empty())
            button->Click();
        else
            d.EndDialog(IDCANCEL);
        if (d.GetSafeHwnd() && d.IsWindowVisible()) d.EndDialog(IDCANCEL);
    });
    return true;
}
