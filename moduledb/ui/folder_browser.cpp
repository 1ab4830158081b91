/*
 * Runs a folder dialog and tests the choice in order: an existing folder, inside the root if one
 * is set, then the overridable SelectionCheck. The result members are written only after the last
 * test, so a refused choice leaves the earlier result in place.
 */
#include "folder_browser.h"

#include <cctype>
#include <filesystem>

#include "moduledb/mirror/pc_folders.h"
#include "platform/user_dialogs.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Compares whole path components, so "/data2" is not inside "/data". The root itself counts as
// inside.
bool Inside(const std::string& path, const std::string& root) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    auto i = p.begin();
    for (auto o = r.begin(); o != r.end(); ++o, ++i) {
        if (o->empty()) continue;
        if (i == p.end() || *i != *o) return false;
    }
    return true;
}

} // namespace

BOOL CFolderBrowser::SelectionCheck(const std::string&, std::string* statusText) {
    if (statusText) statusText->clear();
    return TRUE;
}

int CFolderBrowser::Browse(CWnd* owner) {
    std::string initial = m_szInitial;
    // The cast matters because isspace is undefined for negative char values.
    while (!initial.empty() && std::isspace(static_cast<unsigned char>(initial.back())))
        initial.pop_back();
    // A lone "/" is kept, since removing it would leave no path; "/home/" becomes "/home".
    if (initial.size() > 1 && initial.back() == '/') initial.pop_back();
    if (!m_szRoot.empty() && !IsFolder(m_szRoot)) return 0;
    if (initial.empty() && !m_szRoot.empty()) initial = m_szRoot;

    std::string chosen = initial;
    const std::string& caption = m_szCaption.empty() ? m_szTitle : m_szCaption;
    if (!BrowseForFolder(owner, caption, &chosen)) return 0;
    if (chosen.empty() || !IsFolder(chosen)) return 0;
    if (!m_szRoot.empty() && !Inside(chosen, m_szRoot)) return 0;
    std::string status;
    if (!SelectionCheck(chosen, &status)) return 0;

    m_szPath = chosen;
    const fs::path name = fs::path(chosen).filename();
    // A path ending in a slash, such as "/", has no file name, so the whole path is shown.
    m_szDisplayName = name.empty() ? chosen : name.string();
    m_nImage = 0;
    ApproveUserFolder(chosen);
    return 1;
}
