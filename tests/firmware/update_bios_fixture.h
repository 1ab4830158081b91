// The Update BIOS dialog over a fresh program INI and module table: open it in either mode, run a
// script inside it, read back what it stored as Python's configparser reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/temp_dir.h"
#include "firmware/update_bios.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/profile_ini.h"

namespace firmware_test {

// Fixture shared by the Update BIOS dialog tests. SetUp points the program's global paths at a
// temporary directory and resets the module and link globals, then a test fills in what it needs
// with Store and Module before Run opens the dialog. Run builds a new dialog each time, so a
// second Run in one test sees only what the first left in the INI and the globals. ParsedSection
// and Parsed read the INI with a separate parser instead of the profile calls that wrote it.
class UpdateBIOSTest : public ::testing::Test {
  protected:
    void SetUp() override {
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        // Must be saved before the next line overwrites it, because TearDown puts it back for
        // tests outside this fixture.
        savedDataRoot = G_DataRoot;
        G_DataRoot = dir.path();
        std::filesystem::create_directories(dir.path() + G_DataFolder);
        ClearModuleTable();
        MarkAllModulesEmpty();
        G_V = {1, 0, 0};
        G_CommMode = 0;
        // Zero addresses and board classes on all 15 links, so a test sees only the links it sets
        // up itself.
        for (int i = 0; i < 15; ++i) {
            G_LinkIP[i] = 0;
            for (BYTE& c : G_ZOLNet[i].m_BoardClass)
                c = 0;
        }
        for (int& m : G_MasterID)
            m = 99;
    }
    // Restores only the paths. The module, link and master ID globals keep the test's values until
    // the next SetUp resets them.
    void TearDown() override {
        G_InitialDataIni.clear();
        G_DataRoot = savedDataRoot;
    }

    void Store(const std::string& key, const std::string& value, const char* section = "Firmware") {
        WritePrivateProfileString(section, key.c_str(), value.c_str(), G_InitialDataIni.c_str());
    }
    // Every key of the section as Python's configparser reads the INI (keys in lower case).
    std::map<std::string, std::string> ParsedSection(const char* section) {
        // strict=False accepts repeated sections and keys, interpolation=None leaves a percent
        // sign in a value as it is, and a section that does not exist prints nothing, which gives
        // an empty map.
        const std::string script = "import configparser,sys\n"
                                   "c=configparser.RawConfigParser(strict=False, interpolation=None)\n"
                                   "c.read(sys.argv[1])\n"
                                   "s=sys.argv[2]\n"
                                   "[print(k+'='+v) for k,v in (c.items(s) if c.has_section(s) else [])]\n";
        const std::string py = dir.file("read_ini.py");
        if (FILE* f = std::fopen(py.c_str(), "w")) {
            std::fputs(script.c_str(), f);
            std::fclose(f);
        }
        std::map<std::string, std::string> out;
        // The arguments are wrapped in single quotes for the shell, so the paths and the section
        // name must not contain one.
        const std::string command =
            "/usr/bin/python3 '" + py + "' '" + G_InitialDataIni + "' '" + section + "'";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char line[1024];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            // Splits at the first equals sign, so a value may contain more of them.
            const auto eq = l.find('=');
            if (eq != std::string::npos) out[l.substr(0, eq)] = l.substr(eq + 1);
        }
        pclose(p);
        return out;
    }
    // The key is lowered first because configparser lowers option names. "<absent>" keeps a key
    // that was never written apart from one stored with an empty value.
    std::string Parsed(const std::string& key, const char* section = "Firmware") {
        const auto all = ParsedSection(section);
        std::string lower;
        for (char c : key)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto it = all.find(lower);
        return it == all.end() ? "<absent>" : it->second;
    }

    // A module found on a link.
    tmodule& Module(int link, int id, int type) {
        // Returns the table entry itself, so a caller can set further fields on it.
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        return m;
    }

    // Runs the dialog; the script acts inside its loop (the dialog is cancelled if it stays open).
    INT_PTR Run(int standalone, const std::function<void(D_UpdataBIOS&)>& script) {
        D_UpdataBIOS d(nullptr, standalone);
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D_UpdataBIOS&>(dlg)); });
    }

    TempDir dir;
    std::string savedDataRoot;
};

// The control must exist in the dialog: the pointer from GetDlgItem is used without a null check,
// here and in the next helper.
inline bool Enabled(CDialog& d, UINT id) {
    return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled();
}
inline bool Shown(CDialog& d, UINT id) {
    return d.GetDlgItem(static_cast<int>(id))->IsWindowVisible();
}
inline bool Checked(CDialog& d, UINT id) {
    return d.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}
inline int Selected(CDialog& d, UINT id) {
    return d.Control<CComboBox>(static_cast<int>(id))->GetCurSel();
}
inline std::string Text(CDialog& d, UINT id) {
    return d.GetDlgItemText(static_cast<int>(id));
}
// The selected entry's text of a drop list.
inline std::string Shown(CComboBox* combo) {
    // With no entry selected GetCurSel is negative and there is no text to fetch, so the result is
    // empty.
    return combo->GetCurSel() < 0 ? std::string() : combo->GetLBText(combo->GetCurSel());
}
inline std::string ComboText(CDialog& d, UINT id) {
    return Shown(d.Control<CComboBox>(static_cast<int>(id)));
}

} // namespace firmware_test
