// The template text form and the program's template store.
#include "platform/dialog_template.h"

#include <QDirIterator>
#include <QFile>

#include <map>
#include <mutex>
#include <sstream>

namespace {

std::vector<std::string> Tokens(const std::string& line, std::string* error) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string s;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    s += line[i];
                }
            }
            if (i >= line.size()) {
                if (error) *error = "unterminated text";
                return {};
            }
            ++i;
            out.push_back("\x01" + s); // marks a quoted text
        } else {
            const auto end = line.find_first_of(" \t\r", i);
            out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return out;
}

bool IsText(const std::string& t) {
    return !t.empty() && t[0] == '\x01';
}
std::string TextOf(const std::string& t) {
    return IsText(t) ? t.substr(1) : t;
}

bool Number(const std::string& t, int* out) {
    if (t.empty() || IsText(t)) return false;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 0);
    if (*end) return false;
    *out = static_cast<int>(v);
    return true;
}

const std::map<std::string, ControlKind> kKinds = {
    {"static", ControlKind::Static},
    {"bitmap", ControlKind::Bitmap},
    {"button", ControlKind::Button},
    {"defbutton", ControlKind::DefButton},
    {"ownerdraw", ControlKind::OwnerDrawButton},
    {"checkbox", ControlKind::CheckBox},
    {"radio", ControlKind::Radio},
    {"groupbox", ControlKind::GroupBox},
    {"edit", ControlKind::Edit},
    {"combo", ControlKind::ComboBox},
    {"listbox", ControlKind::ListBox},
    {"listview", ControlKind::ListView},
    {"progress", ControlKind::Progress},
    {"slider", ControlKind::Slider},
    {"scrollbar", ControlKind::ScrollBar},
    {"spin", ControlKind::Spin},
    {"ipaddress", ControlKind::IPAddress},
};

const std::map<std::string, DWORD> kDialogStyles = {
    {"popup", WS_POPUP},
    {"child", WS_CHILD},
    {"caption", WS_CAPTION},
    {"sysmenu", WS_SYSMENU},
    {"sizing", WS_THICKFRAME},
    {"modalframe", DS_MODALFRAME},
    {"border", WS_BORDER},
    {"visible", WS_VISIBLE},
    {"center", DS_CENTER},
    {"centermouse", DS_CENTERMOUSE},
    {"minimizebox", WS_MINIMIZEBOX},
    {"maximizebox", WS_MAXIMIZEBOX},
};

const std::map<std::string, DWORD> kControlStyles = {
    {"left", SS_LEFT},           {"center", SS_CENTER},        {"right", SS_RIGHT},
    {"sunken", SS_SUNKEN},       {"disabled", WS_DISABLED},    {"group", WS_GROUP},
    {"tabstop", WS_TABSTOP},     {"border", WS_BORDER},        {"sort", LBS_SORT | CBS_SORT},
    {"report", LVS_REPORT},      {"singlesel", LVS_SINGLESEL}, {"vert", SBS_VERT | TBS_VERT},
    {"multiline", ES_MULTILINE}, {"readonly", ES_READONLY},    {"number", ES_NUMBER},
};

} // namespace

std::vector<DialogTemplate> ParseDialogTemplates(const std::string& text, std::string* error) {
    std::vector<DialogTemplate> out;
    std::istringstream in(text);
    std::string line, problem;
    int lineNo = 0;
    DialogTemplate* open = nullptr;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::vector<DialogTemplate>{};
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const auto t = Tokens(line, &problem);
        if (!problem.empty()) return fail(problem);
        if (t.empty()) continue;
        const std::string& word = t[0];
        if (!open) {
            int number = 0;
            if (word != "dialog" || t.size() != 2 || !Number(t[1], &number))
                return fail("expected: dialog <number>");
            out.emplace_back();
            open = &out.back();
            open->number = static_cast<UINT>(number);
        } else if (word == "end") {
            open = nullptr;
        } else if (word == "size" && t.size() == 3) {
            if (!Number(t[1], &open->width) || !Number(t[2], &open->height)) return fail("bad size");
        } else if (word == "caption" && t.size() == 2 && IsText(t[1])) {
            open->caption = TextOf(t[1]);
        } else if (word == "font" && t.size() == 3 && IsText(t[2])) {
            if (!Number(t[1], &open->fontPoints)) return fail("bad font size");
            open->fontFace = TextOf(t[2]);
        } else if (word == "style") {
            open->style = 0;
            for (std::size_t i = 1; i < t.size(); ++i) {
                const auto it = kDialogStyles.find(t[i]);
                if (it == kDialogStyles.end()) return fail("unknown dialog style " + t[i]);
                open->style |= it->second;
            }
        } else if (word == "control" && t.size() >= 8) {
            ControlTemplate c;
            int id = 0, x = 0, y = 0, w = 0, h = 0;
            const auto kind = kKinds.find(t[2]);
            if (!Number(t[1], &id) || kind == kKinds.end() || !IsText(t[3]) || !Number(t[4], &x) ||
                !Number(t[5], &y) || !Number(t[6], &w) || !Number(t[7], &h))
                return fail("expected: control <id> <kind> \"text\" x y width height [styles]");
            c.id = static_cast<UINT>(id);
            c.kind = kind->second;
            c.caption = TextOf(t[3]);
            c.rect = {x, y, x + w, y + h};
            c.style = WS_VISIBLE;
            for (std::size_t i = 8; i < t.size(); ++i) {
                if (t[i] == "hidden") {
                    c.style &= ~WS_VISIBLE;
                    continue;
                }
                const auto it = kControlStyles.find(t[i]);
                if (it == kControlStyles.end()) return fail("unknown control style " + t[i]);
                c.style |= it->second;
            }
            open->controls.push_back(std::move(c));
        } else {
            return fail("unknown statement " + word);
        }
    }
    if (open) return fail("missing end");
    return out;
}

namespace {

std::mutex g_storeMutex;
std::map<UINT, DialogTemplate> g_store;
bool g_loaded = false;

void LoadResources() {
    QDirIterator it(":/resources/dialogs", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        std::string error;
        for (auto& d : ParseDialogTemplates(f.readAll().toStdString(), &error))
            g_store[d.number] = std::move(d);
        if (!error.empty()) qWarning("%s: %s", qPrintable(f.fileName()), error.c_str());
    }
    g_loaded = true;
}

} // namespace

const DialogTemplate* FindDialogTemplate(UINT number) {
    std::lock_guard lock(g_storeMutex);
    if (!g_loaded) LoadResources();
    const auto it = g_store.find(number);
    return it == g_store.end() ? nullptr : &it->second;
}

void AddDialogTemplates(const std::vector<DialogTemplate>& templates) {
    std::lock_guard lock(g_storeMutex);
    if (!g_loaded) LoadResources();
    for (const auto& d : templates)
        g_store[d.number] = d;
}

std::string BitmapResourcePath(UINT number) {
    return ":/resources/bitmaps/" + std::to_string(number) + ".bmp";
}
