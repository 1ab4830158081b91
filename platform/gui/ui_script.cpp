// Scripted answers and the record of what was asked, for a console run by a test.
#include "platform/ui_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/user_dialogs.h"

namespace {

struct UiScript {
    std::deque<int> boxes;
    std::map<UINT, std::deque<int>> dialogs; // template -> controls to click, in order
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
        } else if (kind == "dialog") {
            UINT number = 0;
            int control = 0;
            if (words >> number >> control) script->dialogs[number].push_back(control);
        }
    }
    SetUserDialogAnswerer([script](const UserDialogRequest& r) {
        UserDialogAnswer a;
        if (r.kind == UserDialogRequest::MessageBox) {
            script->Log("box " + r.caption + ": " + OneLine(r.text));
            a.result = (r.flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            if (!script->boxes.empty()) {
                a.result = script->boxes.front();
                script->boxes.pop_front();
            }
        } else {
            script->Log("common dialog " + r.caption);
            a.result = r.kind == UserDialogRequest::PopupMenu ? 0 : IDCANCEL;
        }
        return a;
    });
    CDialog::SetModalObserver([script](CDialog& d) {
        script->Log("dialog " + std::to_string(d.GetTemplateId()) + DialogState(d));
        std::deque<int>& clicks = script->dialogs[d.GetTemplateId()];
        int control = IDCANCEL;
        if (!clicks.empty()) {
            control = clicks.front();
            clicks.pop_front();
        }
        if (auto* button = d.FindControl<CButton>(control))
            button->Click();
        else
            d.EndDialog(IDCANCEL);
        if (d.GetSafeHwnd() && d.IsWindowVisible()) d.EndDialog(IDCANCEL);
    });
    return true;
}
