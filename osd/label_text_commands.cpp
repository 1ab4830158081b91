// Settings > Export ( .txt) and Import ( .txt) of the labels, as ANSI or Unicode text files.
#include <fstream>
#include <iterator>
#include <sstream>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "osd/label_text_files.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

// Explorer style, the path must exist, overwriting is confirmed.
constexpr DWORD kFileFlags = 0x80802;
constexpr const char* kFilter = "Pos File(*.TXT)|*.TXT||";
constexpr UINT kBusyCursor = 186;
constexpr DWORD kClockDate = 0x20070514;

// An empty result means that the user cancelled; Export and Import then return without a message.
std::string AskPath(CWnd* owner, bool open) {
    CFileDialog dialog(open ? TRUE : FALSE, ".TXT", nullptr, kFileFlags, kFilter, owner);
    dialog.m_title = open ? "Import" : "Export";
    if (dialog.DoModal() != IDOK) return "";
    return dialog.GetPathName();
}

void Export(CWnd* owner, LabelFileKind kind) {
    const std::string path = AskPath(owner, false);
    if (path.empty()) return;
    // Binary mode keeps the line ends and the UTF-16 bytes exactly as BuildLabelFile made them.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        MessageBox(owner, "Open " + path + " File Error!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    const std::string text = BuildLabelFile(LabelGroups(), kind);
    file.write(text.data(), std::streamsize(text.size()));
}

// The clock windows of the current group's ZOL-8000 members raised where the group shows them.
void RaiseClockWindows() {
    const int group = G_CurGroup.current;
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style != 17) return;
        // Starts at 0, so the date test below fails if the query leaves it unset.
        unsigned long mainBoard = 0;
        G_ZOLNet[link].GetMBDBIOSver(id, &mainBoard);
        // With MBStyle 122 both dates must be later than kClockDate; subtypes 64 and 65 count
        // without a date test.
        const bool clocks =
            (m.MBStyle == 122 && ModuleBIOSDate(link, id) > kClockDate && mainBoard > kClockDate) ||
            m.B_SubType == 64 || m.B_SubType == 65;
        if (!clocks) return;
        const DWORD flags = m.B_Clock[0].ClockFlags;
        const bool full = group >= 0 && group < kMaxGroups && G_GroupFullScreen[group] == 1;
        // A full-screen group needs bits 0 and 1 together, otherwise bit 0 is enough: flags of 1
        // show the clock only outside full screen.
        const bool shown = full ? (flags & 3) == 3 : (flags & 1) != 0;
        if (shown)
            if (W_ClockWnd* w = G_pClockWnd[link][id][sid]) w->BringWindowToTop();
    });
}

// Reads the file whole, checks it, and then walks groups, members and windows in the order the
// export wrote them, giving each window its line. Problems are collected and shown after the walk.
void Import(W_ControlWnd* owner, LabelFileKind kind) {
    const std::string path = AskPath(owner, true);
    if (path.empty()) return;
    // The walk selects other modules in the panel, so the user's selection is kept here and put
    // back at the end.
    const int savedID = G_V.G_nID, savedSID = G_V.G_nSID, savedGroup = G_CurGroup.current;
    D_Option* panel = owner->m_pOption;
    // There is no return from here on, so RefreshPanel at the end also runs after a failed open or
    // check.
    if (panel) panel->DisablePanel();
    SetCursor(LoadAppCursor(kBusyCursor));
    std::ifstream file(path, std::ios::binary);
    std::string error, skipped;
    bool checkFailed = false;
    if (!file) {
        error = "Open " + path + " File Error!!";
    } else {
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The check and the walk must use this same list: the check proves that there are enough
        // lines for it, which keeps lines[at] in range.
        const auto groups = LabelGroups();
        bool bom = false;
        const std::vector<LabelLine> lines = SplitLabelFile(bytes, kind, &bom);
        // The whole file is checked first: a file that would fail changes nothing.
        error = CheckLabelFile(groups, lines, kind, bom, path);
        checkFailed = !error.empty();
        size_t at = 0;
        for (size_t g = 0; error.empty() && g < groups.size(); ++g) {
            if (kind == LabelFileKind::Ansi && panel && !groups[g].empty()) panel->SelectGroup(int(g));
            ++at; // the group header
            for (const LabelMember& mb : groups[g]) {
                if (panel) {
                    panel->SelectModuleID(mb.id + 1);
                    panel->SelectSubID(mb.sid, 1);
                }
                ++at; // the member header
                for (const LabelWindow& w : mb.windows) {
                    // A refused line does not stop the import; the window is listed by its numbers
                    // counted from 1, and the next line goes to the next window.
                    if (!ApplyLabelLine(mb, w, lines[at++], kind))
                        skipped += "\nGroup " + std::to_string(g + 1) + " ID " + std::to_string(mb.id + 1) +
                                   (w.image >= 0 ? " Image " + std::to_string(w.image + 1)
                                                 : " Meter " + std::to_string(w.meter + 1));
                    // Only images of the group on display are repainted.
                    if (w.image >= 0 && int(g) == G_CurGroup.current)
                        if (W_ImageWnd* wnd = G_pImageWnd[mb.link][mb.id][mb.sid][w.image])
                            wnd->Invalidate(FALSE);
                }
            }
        }
    }
    if (!error.empty()) MessageBox(owner, error, "Error", MB_OK | MB_ICONHAND);
    if (!skipped.empty())
        MessageBox(owner, "Labels left as they were (not ASCII, no BMP label):" + skipped, "WARNING",
                   MB_OK | MB_ICONEXCLAMATION);
    if (panel) {
        // Only the ANSI import selects groups during the walk, so only it has one to put back.
        if (kind == LabelFileKind::Ansi) panel->SelectGroup(savedGroup);
        panel->SelectModuleID(savedID + 1);
        panel->SelectSubID(savedSID, 1);
    }
    if (!checkFailed) RaiseClockWindows();
    if (panel) panel->RefreshPanel();
}

} // namespace

void W_ControlWnd::OnExportBMPLabelUnicode() {
    Export(this, LabelFileKind::Unicode);
}

void W_ControlWnd::OnExportLabelANSI() {
    // OK switches to the Unicode export and Cancel writes nothing; the ANSI export is not reached
    // while a bitmap label is in use.
    if (BmpLabelsInUse(LabelGroups())) {
        if (MessageBox(this,
                       "Some processes use BMP label. Suggested that uses Export Label(Unicode) function!!",
                       "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
            Export(this, LabelFileKind::Unicode);
        return;
    }
    Export(this, LabelFileKind::Ansi);
}

void W_ControlWnd::OnImportBMPLabelUnicode() {
    Import(this, LabelFileKind::Unicode);
}

void W_ControlWnd::OnImportLabelANSI() {
    Import(this, LabelFileKind::Ansi);
}
