// The data move of the Software Parameter dialog: the data tree and the backups copied to the place
// the folder choice gives, with the progress window.
#include <strings.h>

#include <filesystem>

#include "controlwnd/control_wnd.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "params/software_parameter.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"
#include "startup/startup_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCopyFileCaption = 38;

std::string LocalSystemInfo() {
    return G_SoftwareDir + "/LocalSystemInfo.inf";
}

std::string Quoted(const std::string& from, const std::string& to) {
    return "\"" + from + "\" to \"" + to + "\" ";
}

// True when one folder is the other or lies inside it.
bool Overlap(const std::string& a, const std::string& b) {
    std::error_code ec;
    const fs::path x = fs::weakly_canonical(a, ec), y = fs::weakly_canonical(b, ec);
    const auto inside = [](const fs::path& outer, const fs::path& inner) {
        auto o = outer.begin(), i = inner.begin();
        // A closing slash yields an empty last component; stopping there keeps it from counting as
        // a difference.
        for (; o != outer.end() && !o->empty(); ++o, ++i)
            if (i == inner.end() || *o != *i) return false;
        return true;
    };
    return inside(x, y) || inside(y, x);
}

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// Counts files through all levels to size the progress bar. The folder must end in a slash,
// because names are appended directly. Mode 1 leaves out folders named "Backup" at every level.
// Links are neither counted nor followed, and an unreadable folder adds nothing.
int CountFolderFiles(const std::string& folder, int mode) {
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        if (mode == 1 && strcasecmp(name.c_str(), "Backup") == 0) continue;
        std::error_code kind;
        if (it->is_symlink(kind)) continue;
        if (it->is_directory(kind))
            count += CountFolderFiles(folder + name + "/", mode);
        else
            ++count;
    }
    return count;
}

// Keeps the start up to the first slash and drops folders after it until the text fits:
// "C:/one/two/three" becomes "C:/.../two/three", then "C:/.../three". When no further slash is
// left, the text is returned even if it is still too wide.
std::string ShortenPathForDisplay(const std::string& path, int budget, const CWnd* window) {
    if (!window) return path;
    const size_t first = path.find('/');
    if (first == std::string::npos) return path;
    std::string shown = path;
    size_t covered = first + 1;
    while (window->MeasureText(shown).cx > budget) {
        const size_t next = path.find('/', covered);
        if (next == std::string::npos) break;
        shown = path.substr(0, first + 1) + "..." + path.substr(next);
        covered = next + 1;
    }
    return shown;
}

void D_SoftwareParameter::OnCopyProgress(D_Progress& progress, int count) {
    progress.m_Progress->SetPos(count);
}

// Checks both pairs of folders, switches the globals to the new place, then copies the data and
// the backups. It deletes nothing in the old place itself. A false result comes before any setting
// is written or file copied.
bool D_SoftwareParameter::MoveData() {
    // A move of which one folder holds the other is refused: the copy would go into itself.
    const auto refused = [&](const std::string& what, const std::string& to, const std::string& from) {
        if (!Overlap(WithoutSlash(from), WithoutSlash(to))) return false;
        MessageBox(this,
                   "The " + what + " \"" + to + "\" overlaps \"" + from + "\": the data stays where it is!!",
                   "Error", MB_OK | MB_ICONHAND);
        G_UseSoftwareDirectory = m_SavedUseSoftwareDirectory;
        return true;
    };
    // The new place of the data folder, and the backup pair.
    const std::string oldData = G_DataRoot + G_DataFolder;
    const std::string newRoot = G_UseSoftwareDirectory == 1 ? G_SoftwareDir : GetDataRoot();
    const std::string newData = newRoot + G_DataFolder;
    // The backups go the way of the choice: into the new data folder's Backup when the software
    // folder is chosen, and out of the old data folder's Backup to G_BackupPath otherwise.
    const std::string backupSource = G_UseSoftwareDirectory == 1 ? G_BackupPath : oldData + "/Backup/";
    const std::string backupDestination = G_UseSoftwareDirectory == 1 ? newData + "/Backup/" : G_BackupPath;
    if (refused("data folder", newData, oldData) || refused("backup folder", backupDestination, backupSource))
        return false;

    // 1-7.
    WritePrivateProfileString("Options_System", "Use Software Directory",
                              std::to_string(G_UseSoftwareDirectory).c_str(), LocalSystemInfo().c_str());
    // From here on, paths built from G_DataRoot point to the new place, so the folders and the ini
    // path that follow are set up there.
    G_DataRoot = newRoot;
    std::error_code ec;
    fs::create_directories(newData, ec);
    fs::create_directories(G_DataRoot + G_TempFolder, ec);
    G_InitialDataIni = newData + "/JRPInitialdata.ini";
    G_CopiedFileCount = 0;
    G_DefaultBackupPath = newData + "/Backup";
    fs::create_directories(G_DefaultBackupPath, ec);
    G_DefaultBackupPath += "/";
    ApproveUserFolder(newData);

    // 8-10.
    D_Progress* progress = G_pControlWnd ? G_pControlWnd->OpenProgress(kCopyFileCaption, "") : nullptr;
    if (progress) {
        progress->m_Status->SetWindowText("Copy file : ");
        const std::string detail = Quoted(oldData, newData);
        progress->FitText(detail);
        progress->m_Second->SetWindowText(detail);
        // The data is counted without its Backup folders, as the backups are counted separately
        // from their own source.
        const int total = CountFolderFiles(oldData + "/", 1) + CountFolderFiles(backupSource, 2);
        progress->m_Progress->SetRange32(0, total);
        progress->m_Progress->SetPos(0);
        progress->ShowWindow(SW_SHOW);
        progress->BringWindowToTop();
        SetFolderCopyProgress([this, progress](int count) { OnCopyProgress(*progress, count); });
    }

    // 11.
    CopyFolderTree(oldData, newData + "/", "", 2);

    // 12.
    ApproveUserFolder(WithoutSlash(backupDestination));
    if (progress) {
        RECT line;
        progress->m_Second->GetClientRect(&line);
        // Each of the two paths may take half of the line: 400 pixels leave 200 for the source and
        // 200 for the destination.
        const int budget = line.Width() / 2;
        const std::string detail = Quoted(ShortenPathForDisplay(backupSource, budget, this),
                                          ShortenPathForDisplay(backupDestination, budget, this));
        progress->FitText(detail);
        progress->m_Second->SetWindowText(detail);
    }
    CopyFolderTree(WithoutSlash(backupSource), backupDestination, "", 2);

    // 13.
    SetFolderCopyProgress(nullptr);
    if (progress) G_pControlWnd->CloseProgress();
    return true;
}
