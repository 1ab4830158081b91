// The template text form and the program's template store.
#include "platform/dialog_template.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// Splits a line into bare words and quoted texts. A # starts a comment only where a token could
// begin, so a#b stays one word. On an error the result is empty, like that of a blank line, so the
// caller must look at `error` first.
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
                // A backslash before any character other than n or t yields that character, which
                // is how a quote or a backslash gets into a text.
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

// The mark keeps an empty pair of quotes a real token and lets the parser tell "12" in quotes from
// the number 12.
bool IsText(const std::string& t) {
    return !t.empty() && t[0] == '\x01';
}
std::string TextOf(const std::string& t) {
    return IsText(t) ? t.substr(1) : t;
}

bool Number(const std::string& t, int* out) {
    if (t.empty() || IsText(t)) return false;
    char* end = nullptr;
    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so 010 is 8.
    const long v = std::strtol(t.c_str(), &end, 0);
    if (*end) return false;
    *out = static_cast<int>(v);
    return true;
}

// Read in both directions: the parser goes from word to kind, ControlKindName from kind to word.
// Each kind should keep a single word, or the reverse lookup depends on the alphabet.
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
    {"richedit", ControlKind::RichEdit},
    {"tree", ControlKind::TreeView},
    {"comboex", ControlKind::ComboBoxEx},
};

// Styles that mean something for one kind of control only.
const std::map<std::string, DWORD> kStaticStyles = {
    {"icon", SS_ICON},
    {"blackrect", SS_BLACKRECT},
    {"grayrect", SS_GRAYRECT},
    {"whiterect", SS_WHITERECT},
    {"blackframe", SS_BLACKFRAME},
    {"grayframe", SS_GRAYFRAME},
    {"whiteframe", SS_WHITEFRAME},
    {"ownerdraw", SS_OWNERDRAW},
    {"etchedhorz", SS_ETCHEDHORZ},
    {"etchedvert", SS_ETCHEDVERT},
    {"etchedframe", SS_ETCHEDFRAME},
};
const std::map<std::string, DWORD> kButtonStyles = {{"icon", BS_ICON}, {"bitmap", BS_BITMAP}};
const std::map<std::string, DWORD> kSliderStyles = {{"vert", TBS_VERT},
                                                    {"autoticks", TBS_AUTOTICKS},
                                                    {"top", TBS_TOP},
                                                    {"both", TBS_BOTH},
                                                    {"noticks", TBS_NOTICKS}};
const std::map<std::string, DWORD> kScrollStyles = {{"vert", SBS_VERT}};
const std::map<std::string, DWORD> kSpinStyles = {
    {"wrap", UDS_WRAP},           {"setbuddyint", UDS_SETBUDDYINT}, {"alignright", UDS_ALIGNRIGHT},
    {"alignleft", UDS_ALIGNLEFT}, {"autobuddy", UDS_AUTOBUDDY},     {"arrowkeys", UDS_ARROWKEYS},
    {"horz", UDS_HORZ},           {"nothousands", UDS_NOTHOUSANDS},
};
const std::map<std::string, DWORD> kTreeStyles = {
    {"hasbuttons", 0x0001},    {"haslines", 0x0002},        {"linesatroot", 0x0004},
    {"showselalways", 0x0020}, {"disabledragdrop", 0x0010},
};
const std::map<std::string, DWORD> kListViewStyles = {
    {"icon", LVS_ICON}, {"report", LVS_REPORT}, {"smallicon", LVS_SMALLICON}, {"list", LVS_LIST}};

// The parser searches this table before the common one, so one word can differ by kind: "icon" is
// SS_ICON for a static, BS_ICON for a button and LVS_ICON for a list view. Null means that only
// the common styles apply.
const std::map<std::string, DWORD>* KindStyles(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static:
        return &kStaticStyles;
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
        return &kButtonStyles;
    case ControlKind::Slider:
        return &kSliderStyles;
    case ControlKind::ScrollBar:
        return &kScrollStyles;
    case ControlKind::Spin:
        return &kSpinStyles;
    case ControlKind::TreeView:
        return &kTreeStyles;
    case ControlKind::ListView:
        return &kListViewStyles;
    default:
        return nullptr;
    }
}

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

// Searched without regard to the kind of control, which is why "sort" sets the list box bit and
// the combo box bit together.
const std::map<std::string, DWORD> kControlStyles = {
    {"left", SS_LEFT},
    {"center", SS_CENTER},
    {"right", SS_RIGHT},
    {"simple", SS_SIMPLE},
    {"leftnowordwrap", SS_LEFTNOWORDWRAP},
    {"sunken", SS_SUNKEN},
    {"disabled", WS_DISABLED},
    {"group", WS_GROUP},
    {"tabstop", WS_TABSTOP},
    {"border", WS_BORDER},
    {"sort", LBS_SORT | CBS_SORT},
    {"dropdown", CBS_DROPDOWN},
    {"singlesel", LVS_SINGLESEL},
    {"multiline", ES_MULTILINE},
    {"readonly", ES_READONLY},
    {"number", ES_NUMBER},
};

} // namespace

// Reads one statement per line. `open` is the dialog being filled, or null between dialogs, and
// decides which statements are allowed. The result is all or nothing: a single error discards
// every dialog of the text and names the line.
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
            // Points into the vector. It stays valid because another dialog is added only after
            // "end" has cleared it.
            open = &out.back();
            open->number = static_cast<UINT>(number);
            open->line = lineNo;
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
            // A style line replaces the whole style, so a second one does not add to the first.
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
            // The file gives width and height but the rectangle stores edges: 10 20 50 14 becomes
            // 10, 20, 60, 34.
            c.rect = {x, y, x + w, y + h};
            // Controls are visible unless "hidden" takes the bit away again.
            c.style = WS_VISIBLE;
            for (std::size_t i = 8; i < t.size(); ++i) {
                if (t[i] == "hidden") {
                    c.style &= ~WS_VISIBLE;
                    continue;
                }
                if (const auto* own = KindStyles(c.kind)) {
                    if (const auto it = own->find(t[i]); it != own->end()) {
                        c.style |= it->second;
                        continue;
                    }
                }
                const auto it = kControlStyles.find(t[i]);
                if (it == kControlStyles.end()) return fail("unknown control style " + t[i]);
                c.style |= it->second;
            }
            open->controls.push_back(std::move(c));
        } else {
            // A known word with the wrong number of arguments ends up here too, since the counts
            // are part of the conditions above: "size 100" is reported as an unknown statement.
            return fail("unknown statement " + word);
        }
    }
    // The text ended inside a dialog; the line reported is the last one read.
    if (open) return fail("missing end");
    return out;
}

std::string ControlKindName(ControlKind kind) {
    for (const auto& [name, k] : kKinds)
        if (k == kind) return name;
    return "control";
}

// Files stand alone: one with an error is left out and the others still count. Dialog numbers must
// be unique across all files, and the first definition wins, so the order of `files` matters. With
// a null `out` the files are only checked.
std::vector<std::string>
ParseDialogTemplateFiles(const std::vector<std::pair<std::string, std::string>>& files,
                         std::vector<DialogTemplate>* out) {
    std::vector<std::string> errors;
    std::map<UINT, std::string> where;
    for (const auto& [name, text] : files) {
        std::string error;
        auto dialogs = ParseDialogTemplates(text, &error);
        if (!error.empty()) {
            errors.push_back(name + ": " + error);
            continue;
        }
        for (auto& d : dialogs) {
            d.source = name + ": line " + std::to_string(d.line);
            // emplace leaves an existing entry untouched, so `it` leads to the earlier definition
            // for the message.
            const auto [it, fresh] = where.emplace(d.number, d.source);
            if (!fresh) {
                errors.push_back(d.source + ": dialog " + std::to_string(d.number) +
                                 " is already defined at " + it->second);
                continue;
            }
            if (out) out->push_back(std::move(d));
        }
    }
    return errors;
}

std::vector<std::string> LoadDialogTemplateFolder(const std::string& folder,
                                                  std::vector<DialogTemplate>* out) {
    std::vector<std::pair<std::string, std::string>> files;
    QDirIterator it(QString::fromStdString(folder), {"*.rc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            // A dialog statement without a number fails to parse, so the file shows up among the
            // errors instead of being passed over.
            files.emplace_back(path.toStdString(), "dialog\n"); // reported as unreadable below
            continue;
        }
        files.emplace_back(path.toStdString(), f.readAll().toStdString());
    }
    // QDirIterator promises no order. Sorting by path makes the errors, and the winner among
    // duplicate numbers, the same on every run.
    std::sort(files.begin(), files.end());
    return ParseDialogTemplateFiles(files, out);
}

namespace {

// Guards the store and the loaded flag. LoadResources does not lock it and must be called with it
// held; locking it again there would deadlock.
std::mutex g_storeMutex;
std::map<UINT, DialogTemplate> g_store;
bool g_loaded = false;

// The program's own templates are part of it: one that does not load is a defect of the build.
void LoadResources() {
    std::vector<DialogTemplate> dialogs;
    const auto errors = LoadDialogTemplateFolder(":/resources/dialogs", &dialogs);
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        std::fflush(stderr);
        // Stops at the first use of the store, after every error has been printed.
        std::abort();
    }
    for (auto& d : dialogs)
        g_store[d.number] = std::move(d);
    g_loaded = true;
}

} // namespace

// The first call loads the resources. The pointer is used after the lock is released; it stays
// valid because map entries do not move when others are added and none are erased here. Adding a
// template with the same number does change what it points to.
const DialogTemplate* FindDialogTemplate(UINT number) {
    std::lock_guard lock(g_storeMutex);
    if (!g_loaded) LoadResources();
    const auto it = g_store.find(number);
    return it == g_store.end() ? nullptr : &it->second;
}

void AddDialogTemplates(const std::vector<DialogTemplate>& templates) {
    std::lock_guard lock(g_storeMutex);
    // The built-in templates must come first: loaded later, they would overwrite the ones added
    // here.
    if (!g_loaded) LoadResources();
    // A number already in the store is replaced, and among duplicates in the list the last one
    // stays, unlike in ParseDialogTemplateFiles.
    for (const auto& d : templates)
        g_store[d.number] = d;
}

std::string BitmapResourcePath(UINT number) {
    // A path in Qt's resource system: number 128 gives ":/resources/bitmaps/128.bmp". Whether such
    // a bitmap exists is not checked.
    return ":/resources/bitmaps/" + std::to_string(number) + ".bmp";
}
