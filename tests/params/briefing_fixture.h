// The Briefing dialog over a real control window and its Option panel: list files in a folder of the
// test, the program INI there, message boxes and file dialogs answered from the test.
#pragma once

#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "../controlwnd/control_wnd_fixture.h"
#include "common/temp_dir.h"
#include "moduledb/tables/globals.h"
#include "params/add_process.h"
#include "params/brief_list.h"
#include "params/briefing.h"

namespace briefing_test {

using controlwnd_test::kLink;

constexpr int kList = 1248, kAdd = 1249, kInsert = 1250, kAlteration = 1262, kRemove = 1032, kClear = 1035,
              kLoad = 1033, kSave = 1034, kAuto = 1258, kManual = 1259, kRepeat = 1265, kPlay = 1260,
              kStop = 1263, kNext = 1261, kTime = 1264;
constexpr UINT_PTR kPlayTimer = 3774;

struct Entry {
    std::string name, path;
    int h = 0, m = 0, s = 0;
};

class BriefingTest : public controlwnd_test::ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        savedRoot = G_DataRoot;
        savedIni = G_InitialDataIni;
        G_DataRoot = dir.path();
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
        ControlWndTest::TearDown();
        G_DataRoot = savedRoot;
        G_InitialDataIni = savedIni;
    }
    D_Option& Panel() { return *G_pControlWnd->m_pOption; }

    // A list file of the current kind, remembered so that the dialog opens with it.
    std::string RememberList(const std::vector<Entry>& entries, const std::string& name = "day.list") {
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            G_BriefProcess[i] = {e.name, e.path, e.h, e.m, e.s};
        }
        const std::string path = dir.file(name);
        WriteBriefListFile(path, static_cast<int>(entries.size()));
        RememberBriefList(CurrentBriefListKind(BriefCodeForm::OpenClose), path);
        for (tbriefprocess& e : G_BriefProcess)
            e = {};
        return path;
    }
    // Entries that load group files of no known kind: each load ends in the loader's own
    // "Open <path> Error!!" box, which names the path it was given.
    static std::vector<Entry> Rows(const std::vector<std::array<int, 3>>& times) {
        std::vector<Entry> out;
        for (size_t k = 0; k < times.size(); ++k)
            out.push_back({"row" + std::to_string(k), "/presets/row" + std::to_string(k), times[k][0],
                           times[k][1], times[k][2]});
        return out;
    }
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        for (const UserDialogRequest& r : answers.Asked())
            if (r.text.rfind("Open ", 0) == 0 && r.text.ends_with(" Error!!"))
                out.push_back(r.text.substr(5, r.text.size() - 13));
        return out;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const UserDialogRequest& r : answers.Asked())
            if (r.kind == UserDialogRequest::MessageBox && !r.text.ends_with(" Error!!"))
                out.push_back(r.text);
        return out;
    }

    // Runs the dialog with the main window as parent; the script acts on it inside its loop.
    INT_PTR Run(const std::function<void(D_Briefing&)>& script) {
        D_Briefing d(G_pControlWnd);
        return guikit::RunModal(d, [&](CDialog&) { script(d); });
    }
    // The next Add Process dialog gets the entry typed in and OK clicked; returns whether one opened.
    static bool Enter(D_Briefing& d, int button, const Entry& e) {
        bool opened = false;
        CDialog::SetModalObserver([&](CDialog& p) {
            CDialog::SetModalObserver(nullptr);
            opened = dynamic_cast<D_AddProcess*>(&p) != nullptr;
            guikit::TypeText(&p, 1250, e.name);
            guikit::TypeText(&p, 1257, std::to_string(e.h));
            guikit::TypeText(&p, 1105, std::to_string(e.m));
            guikit::TypeText(&p, 1106, std::to_string(e.s));
            guikit::TypeText(&p, 1252, e.path);
            guikit::Click(&p, IDOK);
        });
        guikit::Click(&d, button);
        CDialog::SetModalObserver(nullptr);
        return opened;
    }
    // A left click on a row of the list, as the mouse gives it.
    static void ClickRow(D_Briefing& d, int row) {
        auto* tree = d.GetDlgItem(kList)->GetWidget()->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        const QRect r = tree->visualItemRect(tree->topLevelItem(row));
        // The row is as wide as its columns, wider than the list: a point in its Order column.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 20, r.center().y()));
    }
    static bool Enabled(D_Briefing& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != 0; }
    static bool Selected(D_Briefing& d, int row) {
        return d.PlayList().GetItemState(row, LVIS_SELECTED) == LVIS_SELECTED;
    }
    void Tick(int n = 1) {
        for (int k = 0; k < n; ++k)
            Panel().SendMessage(WM_TIMER, kPlayTimer, 0);
    }

    TempDir dir;
    guikit::DialogAnswers answers;
    std::string savedRoot, savedIni;
};

} // namespace briefing_test
