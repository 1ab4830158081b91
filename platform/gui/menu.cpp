// Menus over QMenu, and accelerator tables over QShortcut or translated by their window.
#include "platform/menu.h"
#include "platform/menu_choice.h"

#include <QAction>
#include <QCursor>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "bridge.h"
#include "platform/user_dialogs.h"

namespace {

// Turns line-based text into menu and accelerator templates, builds QMenu trees from them, and
// delivers a chosen item or key to its window as WM_COMMAND. The first lookup parses the resource
// files into two maps shared under one mutex, and later lookups read the maps. CMenu wraps a
// QMenu, and an item's command id travels as a dynamic property on its QAction, so every query and
// change goes through the live actions. Popups send WM_INITMENUPOPUP before they show, which lets
// the owner update items first. Because those handlers may destroy the owner, its handle is
// checked again after such calls.
const char* kIdProperty = "quillon_id";

QString Q(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// Words and quoted texts of a line; '#' starts a comment.
std::vector<std::string> Words(const std::string& line, std::vector<bool>* quoted) {
    // Quoted text is taken whole, so spaces and '#' inside it survive. The quoted flags run
    // parallel to the words, which lets the parser tell a caption from a bare word: item 100 "Save
    // as" gives three words with the flags false, false, true.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '#') {
            break;
        } else if (line[i] == '"') {
            const auto end = line.find('"', i + 1);
            if (end == std::string::npos) return {};
            out.push_back(line.substr(i + 1, end - i - 1));
            quoted->push_back(true);
            i = end + 1;
        } else {
            const auto end = line.find_first_of(" \t\r", i);
            out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            quoted->push_back(false);
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return out;
}

// Translates a key name to its virtual key code, or 0 for an unknown name, which the parser
// rejects. Letters match in either case, but the longer names must be spelled exactly as in the
// table.
UINT KeyCode(const std::string& name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::atoi(name.c_str() + 1);
        // F1 gives 0x6F + 1 = 0x70 and F24 gives 0x87, the same range QtKeyOf maps back. A lone
        // "F" never gets here, since the test above takes it as the letter.
        return n >= 1 && n <= 24 ? static_cast<UINT>(0x6F + n) : 0;
    }
    static const std::map<std::string, UINT> named = {
        {"Delete", 0x2E}, {"Insert", 0x2D}, {"Escape", 0x1B}, {"Return", 0x0D},
        {"Space", 0x20},  {"Left", 0x25},   {"Up", 0x26},     {"Right", 0x27},
        {"Down", 0x28},   {"Home", 0x24},   {"End", 0x23},
    };
    const auto it = named.find(name);
    return it == named.end() ? 0 : it->second;
}

// The reverse of VirtualKeyOf for the keys KeyCode can produce. Digits and capital letters have
// the same value in both systems; the remaining named keys are found by trying each Qt key through
// VirtualKeyOf. Returns 0 when there is no match.
int QtKeyOf(UINT vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return int(vk);
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + int(vk - 0x70);
    for (int key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space,
                    Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Home, Qt::Key_End})
        if (VirtualKeyOf(key) == vk) return key;
    return 0;
}

// Modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S. The first
// matching entry wins, and 0 means no command.
UINT CommandOfKey(const std::vector<AcceleratorEntry>& entries, UINT vk, bool ctrl, bool alt, bool shift) {
    for (const auto& e : entries)
        if (e.vk == vk && e.ctrl == ctrl && e.alt == alt && e.shift == shift) return e.id;
    return 0;
}

// Guards both maps and the loaded flag. The pointers the Find functions return are used after the
// lock is released; they stay valid when other numbers are added, because std::map does not move
// its elements.
std::mutex g_menuMutex;
std::map<UINT, MenuTemplate> g_menus;
std::map<UINT, AcceleratorTemplate> g_accelerators;
bool g_menusLoaded = false;

// The program's own menus are part of it: a file that does not load, or a number given twice, is a
// defect of the build.
[[noreturn]] void BrokenMenuResource(const QString& file, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(file), error.c_str());
    std::fflush(stderr);
    std::abort();
}

// Takes no lock itself, so the caller must hold g_menuMutex. Numbers must be unique across all the
// files, separately for menus and for accelerator tables; a parse error or a repeated number ends
// the program.
void LoadMenuResources() {
    QDirIterator it(":/resources/menus", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        std::vector<MenuTemplate> menus;
        std::vector<AcceleratorTemplate> accelerators;
        std::string error;
        if (!ParseMenuTemplates(f.readAll().toStdString(), &menus, &accelerators, &error))
            BrokenMenuResource(f.fileName(), error);
        for (auto& m : menus) {
            if (g_menus.count(m.number))
                BrokenMenuResource(f.fileName(), "menu " + std::to_string(m.number) + " is defined twice");
            g_menus[m.number] = std::move(m);
        }
        for (auto& a : accelerators) {
            if (g_accelerators.count(a.number))
                BrokenMenuResource(f.fileName(),
                                   "accelerator table " + std::to_string(a.number) + " is defined twice");
            g_accelerators[a.number] = std::move(a);
        }
    }
    g_menusLoaded = true;
}

} // namespace

// Appends to the caller's vectors and returns false at the first bad line, with the reason in
// error if that is given. Entries parsed before the failure stay in the vectors.
bool ParseMenuTemplates(const std::string& text, std::vector<MenuTemplate>* menus,
                        std::vector<AcceleratorTemplate>* accelerators, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The last element is the innermost open list, which receives new items. A table and an open
    // menu never coexist: either one starts only when neither is open.
    std::vector<std::vector<MenuItemTemplate>*> open; // the item lists being filled
    AcceleratorTemplate* table = nullptr;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<bool> quoted;
        const auto w = Words(line, &quoted);
        if (w.empty()) continue;
        char* end = nullptr;
        if (open.empty() && !table) {
            // Base 0 accepts decimal as well as 0x numbers. The size test below must come before
            // *end, because end is still null when the line does not have two words.
            const long number = w.size() == 2 ? std::strtol(w[1].c_str(), &end, 0) : 0;
            if (w.size() != 2 || *end) return fail("expected: menu <number> or accelerators <number>");
            if (w[0] == "menu") {
                menus->push_back({static_cast<UINT>(number), {}});
                // This pointer into the vector stays good because no further menu is added until
                // the matching end has emptied the open list. The same holds for the table pointer
                // below.
                open.push_back(&menus->back().items);
            } else if (w[0] == "accelerators") {
                accelerators->push_back({static_cast<UINT>(number), {}});
                table = &accelerators->back();
            } else {
                return fail("expected: menu <number> or accelerators <number>");
            }
        } else if (w[0] == "end") {
            if (table)
                table = nullptr;
            else
                open.pop_back();
        } else if (table) {
            AcceleratorEntry e;
            if (w[0] != "key" || w.size() < 3 || !(e.vk = KeyCode(w[1])))
                return fail("expected: key <key> [ctrl alt shift] <id>");
            // Stops before the last word, which is the command id. For "key S ctrl 57603" only
            // index 2 is read as a modifier, and 57603 becomes the id.
            for (std::size_t i = 2; i + 1 < w.size(); ++i) {
                if (w[i] == "ctrl")
                    e.ctrl = true;
                else if (w[i] == "alt")
                    e.alt = true;
                else if (w[i] == "shift")
                    e.shift = true;
                else
                    return fail("unknown modifier " + w[i]);
            }
            e.id = static_cast<UINT>(std::strtoul(w.back().c_str(), &end, 0));
            if (*end) return fail("bad command id");
            table->entries.push_back(e);
        } else if (w[0] == "separator") {
            MenuItemTemplate s;
            s.flags = MF_SEPARATOR;
            open.back()->push_back(s);
        } else if (w[0] == "popup" && w.size() >= 2 && quoted[1]) {
            MenuItemTemplate p;
            p.text = w[1];
            p.flags = MF_POPUP;
            open.back()->push_back(std::move(p));
            // Later items go into the new popup's list until its end. The parent list does not
            // grow meanwhile, so the pointer to this element's items is not invalidated.
            open.push_back(&open.back()->back().items);
        } else if (w[0] == "item" && w.size() >= 3 && quoted[2]) {
            MenuItemTemplate item;
            item.id = static_cast<UINT>(std::strtoul(w[1].c_str(), &end, 0));
            if (*end) return fail("bad command id");
            item.text = w[2];
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "grayed")
                    item.flags |= MF_GRAYED;
                else if (w[i] == "checked")
                    item.flags |= MF_CHECKED;
                else
                    return fail("unknown item style " + w[i]);
            }
            open.back()->push_back(std::move(item));
        } else {
            return fail("unknown statement " + w[0]);
        }
    }
    if (!open.empty() || table) {
        ++lineNo;
        return fail("missing end");
    }
    return true;
}

// Returns null for an unknown number. The result points into the shared map, so the caller does
// not own it.
const MenuTemplate* FindMenuTemplate(UINT number) {
    std::lock_guard lock(g_menuMutex);
    if (!g_menusLoaded) LoadMenuResources();
    const auto it = g_menus.find(number);
    return it == g_menus.end() ? nullptr : &it->second;
}

const AcceleratorTemplate* FindAcceleratorTemplate(UINT number) {
    std::lock_guard lock(g_menuMutex);
    if (!g_menusLoaded) LoadMenuResources();
    const auto it = g_accelerators.find(number);
    return it == g_accelerators.end() ? nullptr : &it->second;
}

void AddMenuTemplates(const std::vector<MenuTemplate>& menus,
                      const std::vector<AcceleratorTemplate>& accelerators) {
    std::lock_guard lock(g_menuMutex);
    // The built-in resources must be in the maps first. Loaded afterwards, a built-in menu with an
    // added number would count as defined twice and abort; in this order the added template
    // replaces it.
    if (!g_menusLoaded) LoadMenuResources();
    for (const auto& m : menus)
        g_menus[m.number] = m;
    for (const auto& a : accelerators)
        g_accelerators[a.number] = a;
}

// ---- CMenu

CMenu::CMenu() = default;
CMenu::~CMenu() {
    DestroyMenu();
}

// Makes exactly one action per template item, so positions in the template and in the QMenu agree.
// Popups recurse and get no id property.
void CMenu::Build(QMenu* menu, const std::vector<MenuItemTemplate>& items) {
    for (const auto& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
        } else if (item.flags & MF_POPUP) {
            QMenu* sub = menu->addMenu(Q(item.text));
            Build(sub, item.items);
        } else {
            QAction* a = menu->addAction(Q(item.text));
            a->setProperty(kIdProperty, item.id);
            a->setCheckable(item.flags & MF_CHECKED); // unchecked items show no box, as in Windows
            a->setChecked(item.flags & MF_CHECKED);
            a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        }
    }
}

BOOL CMenu::LoadMenu(UINT number) {
    const MenuTemplate* t = FindMenuTemplate(number);
    // A CMenu that already has a menu is left as it is; DestroyMenu must come first.
    if (!t || m_menu) return FALSE;
    CreatePopupMenu();
    Build(m_menu, t->items);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    if (m_menu) return FALSE;
    m_menu = new QMenu;
    m_owned = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    // The submenu wrappers go first because they refer to QMenus that are children of m_menu and
    // are deleted with it. Pointers obtained from GetSubMenu are dead after this call.
    m_subMenus.clear();
    if (m_owned) delete m_menu;
    m_menu = nullptr;
    m_owned = false;
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int position) {
    if (!m_menu || position < 0 || position >= m_menu->actions().size()) return nullptr;
    QMenu* sub = m_menu->actions()[position]->menu();
    if (!sub) return nullptr;
    // One wrapper is kept per submenu, so repeated calls return the same pointer, and the signal
    // handlers that capture it can rely on it until DestroyMenu. m_owned is not set on it, as the
    // QMenu belongs to its parent menu.
    auto& wrapper = m_subMenus[sub];
    if (!wrapper) {
        wrapper = std::make_unique<CMenu>();
        wrapper->m_menu = sub;
    }
    return wrapper.get();
}

UINT CMenu::GetMenuItemCount() const {
    return m_menu ? UINT(m_menu->actions().size()) : kMenuFailed;
}

// A popup and a bad position both give kMenuFailed, while a separator gives 0. Callers therefore
// must not take 0 for a command.
UINT CMenu::GetMenuItemID(int position) const {
    if (!m_menu || position < 0 || position >= m_menu->actions().size()) return kMenuFailed;
    const QAction* a = m_menu->actions()[position];
    if (a->menu()) return kMenuFailed;
    return a->isSeparator() ? 0 : a->property(kIdProperty).toUInt();
}

// Looks an item up by position in this menu only, or by command id through the whole tree. When in
// is given, it receives the menu that directly holds the action, which RemoveMenu needs because
// the match may lie in a submenu.
QAction* CMenu::Find(UINT item, UINT flags, QMenu** in) const {
    if (!m_menu) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= UINT(m_menu->actions().size())) return nullptr;
        if (in) *in = m_menu;
        return m_menu->actions()[int(item)];
    }
    std::vector<QMenu*> todo{m_menu}; // by command: submenus too
    while (!todo.empty()) {
        QMenu* m = todo.back();
        todo.pop_back();
        // This menu's own actions are all tested before any submenu is opened up, so an item here
        // wins over one with the same id further down. Separators are skipped, since without an id
        // property they would match a search for 0.
        for (QAction* a : m->actions()) {
            if (a->menu())
                todo.push_back(a->menu());
            else if (!a->isSeparator() && a->property(kIdProperty).toUInt() == item) {
                if (in) *in = m;
                return a;
            }
        }
    }
    return nullptr;
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const {
    const QAction* a = Find(item, flags);
    return a ? a->text().toLocal8Bit().toStdString() : std::string();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const QAction* a = Find(item, flags);
    if (!a) return kMenuFailed;
    // An enabled, unchecked command contributes no bits, so 0 is a valid state and distinct from
    // kMenuFailed. Disabled items are reported as MF_GRAYED, since Qt has a single disabled state.
    UINT state = 0;
    if (!a->isEnabled()) state |= MF_GRAYED;
    if (a->isChecked()) state |= MF_CHECKED;
    if (a->menu()) state |= MF_POPUP;
    if (a->isSeparator()) state |= MF_SEPARATOR;
    return state;
}

// Returns the state before the change, or kMenuFailed when the item is not found. MF_GRAYED and
// MF_DISABLED have the same effect.
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    QAction* a = Find(item, flags);
    if (!a) return kMenuFailed;
    const UINT previous = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    QAction* a = Find(item, flags);
    if (!a) return kMenuFailed;
    const UINT previous = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    a->setCheckable(flags & MF_CHECKED);
    a->setChecked(flags & MF_CHECKED);
    return previous;
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT newId, const char* text) {
    QAction* a = Find(item, flags);
    if (!a) return FALSE;
    if (text) a->setText(Q(text));
    if (a->menu() && !(flags & MF_POPUP) && text)
        a->setMenu(static_cast<QMenu*>(nullptr)); // a string entry replaces a popup
    // Runs after the popup may have been detached above, so an entry that has just become a plain
    // string gets its id too. An entry that still opens a popup keeps none.
    if (!a->menu()) a->setProperty(kIdProperty, newId);
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) a->setCheckable(true), a->setChecked(true);
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT id, const char* text) {
    if (!m_menu) return FALSE;
    // A null before makes insertAction append. That is the outcome for kMenuFailed, for a position
    // at or past the end, and for a command id that is not found.
    QAction* before = nullptr;
    if (position != kMenuFailed) {
        if (flags & MF_BYPOSITION) {
            if (position < UINT(m_menu->actions().size())) before = m_menu->actions()[int(position)];
        } else {
            before = Find(position, MF_BYCOMMAND);
        }
    }
    QAction* a = nullptr;
    if (flags & MF_SEPARATOR) {
        a = new QAction(m_menu);
        a->setSeparator(true);
    } else {
        a = new QAction(Q(text ? text : ""), m_menu);
        a->setProperty(kIdProperty, id);
        a->setCheckable(flags & MF_CHECKED);
        a->setChecked(flags & MF_CHECKED);
        a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    }
    m_menu->insertAction(before, a);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
    // kMenuFailed as the position stands for the end of the menu in InsertMenu.
    return InsertMenu(kMenuFailed, flags | MF_BYPOSITION, id, text);
}

BOOL CMenu::RemoveMenu(UINT item, UINT flags) {
    QMenu* in = nullptr;
    QAction* a = Find(item, flags, &in);
    if (!a) return FALSE;
    in->removeAction(a);
    // A plain item's action is a child of the menu that holds it and is deleted here. A popup's
    // action belongs to its own QMenu, so it is only taken out of the list.
    if (a->parent() == in) delete a;
    return TRUE;
}

// Qt toggles a checkable item when it is chosen; a Windows menu leaves the check to the program.
void KeepCheck(QAction* chosen) {
    // Undoes Qt's toggle, so it must run exactly once per choice: a checked item that Qt has just
    // cleared becomes checked again.
    if (chosen->isCheckable()) chosen->setChecked(!chosen->isChecked());
}

// WM_INITMENUPOPUP and the enable queries of a popup about to show.
void CMenu::InitPopup(CWnd* owner, UINT index) {
    if (!owner) return;
    // The handler of WM_INITMENUPOPUP may destroy the owner, so the handle is saved first and
    // tested before the owner is used again.
    const HWND self = owner->GetSafeHwnd();
    owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), MAKELPARAM(index, 0));
    if (IsWindow(self)) UpdateMenuItems(owner, this);
}

namespace {
std::function<void(UINT, bool)>& PopupChoiceObserver() {
    static std::function<void(UINT, bool)> observer;
    return observer;
}
} // namespace

void SetPopupChoiceObserver(std::function<void(UINT, bool)> observer) {
    PopupChoiceObserver() = std::move(observer);
}

// Follows the path a user would take to the item, sending each cascade's init message on the way,
// and returns whether the item is there and enabled. The caller has already initialised the top
// level. For an item inside the cascade at position 2, it calls InitPopup(owner, 2) on that
// cascade and then searches it. Without an owner it walks the same path but sends nothing.
bool OpenMenuTo(CMenu& menu, CWnd* owner, UINT id) {
    const HWND self = owner ? owner->GetSafeHwnd() : nullptr;
    for (CMenu* level = &menu; level;) {
        CMenu* next = nullptr;
        UINT at = 0;
        const UINT count = level->GetMenuItemCount();
        for (UINT i = 0; i < count && count != kMenuFailed && !next; ++i) {
            const bool greyed = level->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
            if (level->GetMenuItemID(int(i)) == id) return !greyed;
            CMenu* sub = level->GetSubMenu(int(i));
            // Only a cascade that contains the id is entered. If that cascade is greyed, the user
            // could not open it, so the item counts as not offered.
            if (!sub || sub->GetMenuState(id, MF_BYCOMMAND) == kMenuFailed) continue;
            if (greyed) return false;
            next = sub, at = i;
        }
        if (next && owner) {
            // Comes before the level is searched, because the handler may grey, add or remove
            // items. If the item disappears, the next pass finds nothing and the result is false.
            next->InitPopup(owner, at);
            if (!IsWindow(self)) return false;
        }
        level = next;
    }
    return false;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
    if (!m_menu) return 0;
    const HWND self = owner ? owner->GetSafeHwnd() : nullptr;
    InitPopup(owner, 0);
    if (owner && !IsWindow(self)) return 0;
    UserDialogRequest request;
    request.kind = UserDialogRequest::PopupMenu;
    request.point = POINT{x, y};
    UserDialogAnswer answer;
    UINT id = 0;
    if (AnswerUserDialog(request, &answer)) {
        id = static_cast<UINT>(answer.result);
        // The user opens each cascade on the way to the item: each gets its WM_INITMENUPOPUP.
        const bool offered = id && OpenMenuTo(*this, owner, id);
        if (owner && !IsWindow(self)) return 0;
        // The observer is told the id as answered together with whether the menu offered it, so it
        // must be called before a refused id is cleared.
        if (id && PopupChoiceObserver()) PopupChoiceObserver()(id, offered);
        if (!offered) id = 0; // only what the menu offers
    } else {
        // The connections last only for this exec. Left in place, they would make a second
        // TrackPopupMenu send each cascade's message twice.
        std::vector<QMetaObject::Connection> watches;
        WatchCascades(owner, &watches);
        const QAction* chosen = m_menu->exec(QPoint(x, y));
        for (auto& c : watches)
            QObject::disconnect(c);
        if (chosen) {
            id = chosen->property(kIdProperty).toUInt();
            KeepCheck(const_cast<QAction*>(chosen));
        }
    }
    // With TPM_RETURNCMD the id is the result and nothing is posted. Otherwise the command is
    // posted, so its handler runs only after this call has returned to the message loop.
    if (id && owner && !(flags & TPM_RETURNCMD)) owner->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return (flags & TPM_RETURNCMD) ? id : (id ? TRUE : FALSE);
}

void CMenu::WatchCascades(CWnd* owner, std::vector<QMetaObject::Connection>* watches) {
    if (!owner) return;
    for (UINT i = 0; i < GetMenuItemCount(); ++i)
        if (CMenu* sub = GetSubMenu(int(i))) {
            // The handler keeps the window's handle instead of its pointer and looks it up each
            // time a cascade opens, so an owner destroyed meanwhile is skipped.
            const HWND self = owner->GetSafeHwnd();
            watches->push_back(QObject::connect(sub->m_menu, &QMenu::aboutToShow, [sub, self, i] {
                if (CWnd* w = CWnd::FromHandle(self)) sub->InitPopup(w, i);
            }));
            sub->WatchCascades(owner, watches);
        }
}

// ---- accelerators

BOOL CAccelerators::Load(UINT number) {
    const AcceleratorTemplate* t = FindAcceleratorTemplate(number);
    if (!t) return FALSE;
    // A copy, so templates added later under the same number do not change a loaded table.
    m_entries = t->entries;
    return TRUE;
}

BOOL CAccelerators::Install(CWnd* wnd) {
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w) return FALSE;
    const HWND h = wnd->GetSafeHwnd();
    for (const auto& e : m_entries) {
        int key = QtKeyOf(e.vk);
        // Keys without a Qt counterpart get no shortcut; the other entries are still installed.
        if (!key) continue;
        if (e.ctrl) key |= Qt::ControlModifier;
        if (e.alt) key |= Qt::AltModifier;
        if (e.shift) key |= Qt::ShiftModifier;
        // The widget is the shortcut's parent and deletes it, so the shortcuts outlive this
        // CAccelerators, and only the handle and id are captured.
        auto* shortcut = new QShortcut(QKeySequence(key), w);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = e.id;
        QObject::connect(shortcut, &QShortcut::activated,
                         [h, id] { SendMessage(h, WM_COMMAND, MAKEWPARAM(id, 1), 0); });
    }
    return TRUE;
}

// Only looks up the command and sends nothing; 0 means the key is not in the table.
UINT CAccelerators::Translate(UINT vk, bool ctrl, bool alt, bool shift) const {
    return CommandOfKey(m_entries, vk, ctrl, alt, shift);
}

HACCEL LoadAccelerators(UINT number) {
    // The handle is a pointer to the shared table, or null for an unknown number, so there is
    // nothing for the caller to free.
    return FindAcceleratorTemplate(number);
}

int TranslateAccelerator(HWND wnd, HACCEL table, MSG* msg) {
    // Key combinations with Alt arrive as WM_SYSKEYDOWN, so both messages are accepted.
    if (!table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    const UINT id = CommandOfKey(table->entries, static_cast<UINT>(msg->wParam), GetKeyState(VK_CONTROL) < 0,
                                 GetKeyState(VK_MENU) < 0, GetKeyState(VK_SHIFT) < 0);
    if (!id) return 0;
    // A command whose item in the window's menu is greyed is not sent.
    if (CWnd* w = CWnd::FromHandle(wnd)) {
        // Child windows carry no menu bar, so the search climbs to the first window that is not a
        // child.
        CWnd* top = w;
        while ((top->GetStyle() & WS_CHILD) && top->GetParent())
            top = top->GetParent();
        // kMenuFailed must be ruled out before MF_GRAYED is tested, as it is an error value and
        // not a set of flags. A command absent from the menu is still sent. A greyed one returns
        // 1, so the key counts as handled and is not processed further.
        if (CMenu* menu = top->GetMenu(); menu && menu->GetMenuState(id, MF_BYCOMMAND) != kMenuFailed &&
                                          (menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED))
            return 1;
    }
    SendMessage(wnd, WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return 1;
}
