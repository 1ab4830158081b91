// Export ( .txt) > All FWHWInfo: the report written to the file the operator chooses.
#include <cstdio>
#include <ctime>

#include "controlwnd/control_wnd.h"
#include "osd/fwhw_report.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

// Explorer style, the path must exist, overwriting is confirmed.
constexpr DWORD kSaveFlags = 0x80802;

} // namespace

void W_ControlWnd::OnExportAllFWHWInfo() {
    CFileDialog save(FALSE, ".TXT", "All_FWHWInfo", kSaveFlags, "Text File(*.TXT)|*.TXT||", this);
    save.m_title = "Export All Information";
    if (save.DoModal() != IDOK || save.GetPathName().empty()) return;
    const std::string path = save.GetPathName();
    SetCursor(LoadAppCursor(186));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ::MessageBox(this, "Open " + path + " File Error!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string report = BuildFWHWReport(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
}
