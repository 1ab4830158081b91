// The module preset dialog on module 0 of link 1 in a temporary data root: older-family preset files
// made by the module database's own export from a module record, the module's file list, and runs of
// the dialog driven by a script.
#pragma once

#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "group_preset_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_image.h"
#include "platform/profile_ini.h"
#include "presets/module/open_save_file.h"
#include "startup/output_resolutions.h"

namespace module_preset_test {

using namespace group_preset_test;
using D = D_OpenSaveFile;

// A window of the output as rates.
struct Rates {
    double l, t, r, b;
};

class ModulePresetFixture : public GroupPresetFixture {
  protected:
    void SetUp() override {
        GroupPresetFixture::SetUp();
        for (std::string& f : G_PresetFolderByFamily)
            f = G_DataRoot + G_DataFolder;
        ClearFileList();
        G_LinkInUse[kLink] = 0;
    }
    void TearDown() override {
        ClearFileList();
        for (std::string& f : G_PresetFolderByFamily)
            f.clear();
        G_LinkInUse[kLink] = 0;
        GroupPresetFixture::TearDown();
    }
    static void ClearFileList() {
        Imbeded_nFile[kLink][kMaster][0] = 0;
        for (int i = 0; i < kPresetFileRows; ++i) {
            G_PresetFileNames[kLink][kMaster][0][i].clear();
            G_PresetFilePaths[kLink][kMaster][0][i].clear();
            G_PresetFileState[kLink][kMaster][0][i] = 0;
        }
        G_FileListDirty[kLink][kMaster][0] = 0;
    }

    // The current module: ID 0 of the link, of that type, output 0 in mode index `mode`.
    tmodule& Current(int type, int mode = 0) {
        tmodule& m = Module(kMaster, type);
        m.B_OutputMode[0] = mode;
        G_V.G_nID = kMaster;
        G_V.G_nSID = 0;
        return m;
    }
    // Opens image i of the current module's output 0 on those rates.
    timage& OpenImage(int i, Rates r, int source = 0) {
        timage& im = G_Module[kLink][kMaster].B_Image[0][i];
        im.I_IsOpen = 1;
        im.I_CropGoalLeftRate = r.l;
        im.I_CropGoalTopRate = r.t;
        im.I_CropGoalRightRate = r.r;
        im.I_CropGoalBottomRate = r.b;
        im.I_Source = source;
        return im;
    }
    // The current module's preset as the export builds it, written at path.
    void WritePreset(const std::string& path) {
        const std::string name = std::filesystem::path(path).filename().string();
        const int length = BuildPresetZOL4(kLink, kMaster, name);
        WriteBytes(path, Bytes(G_PresetFileImage, G_PresetFileImage + length));
    }
    // Files named name0.., each the current module's preset, in the PC data folder.
    std::vector<std::string> PcFiles(int n, const std::string& ext = ".N08") {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            names.push_back("File" + std::to_string(i) + ext);
            WritePreset(DataFolder() + names.back());
        }
        return names;
    }
    // A row of the module's file list with its mirror file.
    void AddModuleFile(const std::string& name, bool write = true) {
        int& n = Imbeded_nFile[kLink][kMaster][0];
        const std::string path = Mirror(kMaster) + name;
        G_PresetFileNames[kLink][kMaster][0][n] = name;
        G_PresetFilePaths[kLink][kMaster][0][n] = path;
        ++n;
        if (write) WritePreset(path);
    }
    void SetModuleMode(const std::string& section, const std::string& key, const std::string& value) {
        WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), G_InitialDataIni.c_str());
    }

    // Runs the dialog; the script ends it or it is cancelled. Returns the end code.
    INT_PTR Run(int save, int type, const std::function<void(D&)>& script) {
        D d(nullptr, save, type);
        const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
            guikit::ProcessEvents(30);
            script(static_cast<D&>(dlg));
        });
        path_ = d.m_strSelectedPath;
        return result;
    }

    static bool Enabled(D& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static QWidget* Client(D& d) { return d.GetClientWidget(); }
    // A press of the mouse at a point of the dialog's client area, with the given buttons and keys.
    static void Press(D& d, POINT p, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Client(d), button, keys, QPoint(p.x, p.y));
        QTest::mouseRelease(Client(d), button, keys, QPoint(p.x, p.y));
        guikit::ProcessEvents(20);
    }
    // The centre of strip cell `index` on the page shown.
    static POINT CellCentre(D& d, int index) {
        const RECT r = d.FrameRect(D::IDC_STRIP);
        const int cw = (r.right - r.left) / 4, ch = (r.bottom - r.top) / 2;
        return {r.left + (index / 2) * cw + cw / 2 - d.m_nScrollX, r.top + (index % 2) * ch + ch / 2};
    }
    static COLORREF StripPixel(D& d, int x, int y) { return guikit::PixelAt(d.StripBitmap()->Image(), x, y); }

    std::string path_; // the dialog's result path
    guikit::DialogAnswers answers_;
};

} // namespace module_preset_test
