// The Setting Clock dialog over an emulated link with a flash store: a module with a Module.sys mirror
// copy, its clock window on a 960 x 538 canvas of a 1920 x 1080 output, and the frames it received.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "common/clock_frames.h"
#include "controlwnd/clock_wnd.h"
#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "osd/setting_clock.h"
#include "platform/tagwright.h"
#include "platform/window_class.h"
#include "startup/startup_state.h"

namespace clock_dialog {

namespace fs = std::filesystem;
using D = D_SettingClock;
using clock_frames::ClockFrame;

// These ids choose the slot in the global tables that the helpers fill: Module writes
// G_Module[kLink][id] and ClockWindow fills G_pClockWnd[kLink][id][index].
constexpr int kLink = 5;
constexpr int kId = 4;
constexpr int kOutW = 1920, kOutH = 1080;
// Half the output's 1920 and half of 1076, the height less 4 that SetBox and StoredBox take by
// default. A box edge at output pixel 400, 200 therefore falls on canvas pixel 200, 100.
constexpr int kCanvasW = 960, kCanvasH = 538;

// Dates are written as hex digits, so comparing them as plain numbers gives calendar order:
// 0x20050101 is below 0x20060101.
struct Firmware {
    DWORD bios = 0x20050101, mainBoard = 0, osd = 0;
};

// The link is shared by the whole suite, while the tables, folder and windows are rebuilt for each
// test. A test normally calls Module first, then ClockWindow if it needs the window, then Run.
class ClockDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        ResetGroupLayoutState();
        std::memset(G_GroupName, 0, sizeof G_GroupName);
        G_CurGroup = {};
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests in one process share the path, so anything left there is removed first.
        root_ = fs::temp_directory_path() / ("clock_dialog_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        G_DataRoot = root_.string();
        G_InitialDataIni = (root_ / "JRPInitialdata.ini").string();
        G_MasterID[kLink] = 0;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_V.G_nCom = kLink;
        G_HorzMargin = G_VertMargin = 0;
        G_BMPLabelWritten = 0;
    }
    void TearDown() override {
        // The global table holds plain pointers to windows that clocks_ owns, so it is emptied
        // before they are destroyed.
        for (auto& row : G_pClockWnd[kLink])
            for (auto& w : row)
                w = nullptr;
        // The clock windows were built on the parent's pointer and go before it.
        clocks_.clear();
        parent_.reset();
        JRP_DelLabelDialog(D::kLabelEditor);
        G_DataRoot.clear();
        G_InitialDataIni.clear();
        G_V = {};
        ClearModuleTable();
        ResetGroupTable();
        fs::remove_all(root_);
    }

    // Module `id` of `type` with its dates, a 1920 x 1080 output, the clock's box in output pixels
    // of 1920 x 1076, label "A", and a Module.sys mirror copy.
    tmodule& Module(int type, Firmware fw = {}, int id = kId) {
        // The emulated module is set up first, then the program's own tables are filled by hand.
        // The dates in fw decide which firmware gates are open in the test.
        link.Module(id, type);
        CZOL_Net& net = G_ZOLNet[kLink];
        net.m_BIOSver[id] = fw.bios;
        net.m_MBDBIOSver[id] = fw.mainBoard;
        net.m_OSDBIOSver[id] = fw.osd;
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = 1;
        m.B_ImageCount[0] = 4;
        for (int s = 0; s < kOutputs; ++s) {
            m.B_OutputSize[s] = {kOutW, kOutH};
            m.B_CanvasRect[s] = RECT{0, 0, kCanvasW, kCanvasH};
            m.B_GroupIndex[s] = 255;
        }
        tclock& c = m.B_Clock[0];
        SetBox(c, 400, 200, 600, 300);
        c.ClockFlags = kClockShown;
        // Bit 0 counts up and bits 3-7 hold the hour code, so 0x21 is counting up with code 4.
        c.ClockCount = 0x20 | 1;
        std::strcpy(reinterpret_cast<char*>(c.ClockText), "A");
        std::string folder;
        GetModuleTempFolder(BYTE(type), BYTE(id), 0, &folder);
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so all 300 zero bytes are on
        // disk before the caller runs the dialog.
        std::ofstream(folder + "Module.sys", std::ios::binary) << std::string(300, '\0');
        return m;
    }
    // Edges are stored as fractions of the output: 400 becomes 400 / 1920 and 200 becomes 200 /
    // 1076.
    static void SetBox(tclock& c, int l, int t, int r, int b, int h = kOutH - 4) {
        c.ClockRate[0] = l / double(kOutW);
        c.ClockRate[1] = t / double(h);
        c.ClockRate[2] = r / double(kOutW);
        c.ClockRate[3] = b / double(h);
    }
    // Undoes SetBox, so h must be the height the fractions were made with. Read at 1080 instead of
    // 1076, an edge stored from 200 comes out near 200.7.
    static RECT StoredBox(const tclock& c, int h = kOutH - 4) {
        RECT r;
        RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], kOutW, h, &r);
        return r;
    }

    // The module's clock window on a canvas window of 960 x 538.
    W_ClockWnd& ClockWindow(int id = kId, int index = 0) {
        if (!parent_) {
            parent_ = std::make_unique<CWnd>();
            parent_->CreateEx(0, AfxRegisterWndClass(0), "canvas", WS_POPUP | WS_VISIBLE,
                              RECT{0, 0, kCanvasW, kCanvasH}, nullptr);
        }
        // Owning through unique_ptr keeps each window at its address when the vector grows, so the
        // table's pointer and earlier returned references stay good.
        clocks_.push_back(std::make_unique<W_ClockWnd>(parent_.get(), kLink, id, index));
        G_pClockWnd[kLink][id][index] = clocks_.back().get();
        return *clocks_.back();
    }

    // Runs the dialog with the script; a dialog the script leaves open is cancelled.
    INT_PTR Run(const std::function<void(D&)>& script, int group = 0, int id = kId) {
        // Dropping the earlier records makes Frames and Count report only what was received since
        // this run began.
        link.emu->ClearRecords();
        link.store->ClearBmpLabels();
        D d(nullptr, kLink, id, 0, group);
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); });
    }

    static std::vector<ClockFrame> Frames() { return clock_frames::ClockFrames(*link.emu); }
    static int Count(uint8_t sub) {
        int n = 0;
        // The emptiness test has to come before data[0] is read. The whole condition adds 0 or 1.
        for (const auto& f : link.emu->Frames())
            n += f.valid && !f.rawData && !f.data.empty() && f.data[0] == sub;
        return n;
    }
    // Module.sys uploads (file writes of that name) and burns the module received.
    static int ModuleSysBurns() { return Count(0x16); }

    static bool Checked(CDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }

    static inline emulated_link::Link link;
    fs::path root_;
    guikit::DialogAnswers answers;
    std::unique_ptr<CWnd> parent_;
    // Declared after parent_, so it is also destroyed first if TearDown has not emptied it.
    std::vector<std::unique_ptr<W_ClockWnd>> clocks_;
};

} // namespace clock_dialog
