// A clean module record, preset work areas and group state for the preset application tests, and fakes of
// the main window and its analog meter windows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"

namespace preset_test {

// Gives the preset tests reset global tables and one module slot, at this link and id, to work on.
// A test sets up the record with Module, writes raw bytes into a work area, calls an apply
// function and reads the result back from the same slot. The two fakes stand in for the main
// window and its meter windows and write to one shared HostLog, so the order of calls across
// windows can be checked.
constexpr int kLink = 3;
constexpr int kId = 5;

// Stores the low 16 bits, high byte first: 300 is 0x012C and becomes 01 2C. PutLE stores the same
// value as 2C 01.
inline void PutBE(BYTE* p, int v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
inline void PutLE(BYTE* p, int v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Everything the preset applications did to the main window and its meter windows, in order.
struct HostLog {
    std::vector<std::string> events;
    // Kept apart from events, so a test can compare the whole list of guesses without filtering
    // out other calls.
    std::vector<int> guesses;
};

class FakeMeterWnd : public AnalogMeterWindow {
  public:
    FakeMeterWnd(HostLog& log, int index) : log_(log), index_(index) {}
    // Even destruction is logged, so the HostLog has to outlive every window that refers to it.
    ~FakeMeterWnd() override { log_.events.push_back("delete " + std::to_string(index_)); }
    void InitWindow() override { log_.events.push_back("init " + std::to_string(index_)); }
    void MoveToMeterInfo() override { log_.events.push_back("move " + std::to_string(index_)); }
    int RescaleMeterInfo(int refWidth, int refHeight, BOOL send) override {
        log_.events.push_back("rescale " + std::to_string(index_) + " " + std::to_string(refWidth) + "x" +
                              std::to_string(refHeight) + (send ? " send" : ""));
        return 1;
    }
    void ShowWindow(bool show) override {
        shown = show;
        log_.events.push_back((show ? "show " : "hide ") + std::to_string(index_));
    }
    void DestroyWindow() override { log_.events.push_back("destroy " + std::to_string(index_)); }
    void EnableLabel(BOOL on) override {
        log_.events.push_back("label " + std::to_string(index_) + (on ? " on" : " off"));
    }
    void SetLabelStyle(int fontSize, const BYTE*, const BYTE*) override {
        log_.events.push_back("style " + std::to_string(index_) + " " + std::to_string(fontSize));
    }
    void RedrawFrame() override { log_.events.push_back("redraw " + std::to_string(index_)); }
    void BringToTop() override { log_.events.push_back("raise " + std::to_string(index_)); }
    bool shown = false;

  private:
    HostLog& log_;
    int index_;
};

class FakeControlWnd : public ControlWndServices {
  public:
    explicit FakeControlWnd(HostLog& log) : log_(log) {}
    bool IsReapplyingResolution() const override { return reapplying; }
    void SetAspectGuess(int guess) override { log_.guesses.push_back(guess); }
    std::unique_ptr<AnalogMeterWindow> CreateAnalogMeterWnd(int link, int id, int sid, int index) override {
        log_.events.push_back("create " + std::to_string(link) + "/" + std::to_string(id) + "/" +
                              std::to_string(sid) + "/" + std::to_string(index));
        // Ownership passes to the caller, while the log stays shared by reference, so the window's
        // later calls land in the same list.
        return std::make_unique<FakeMeterWnd>(log_, index);
    }
    bool reapplying = false;

  private:
    HostLog& log_;
};

class PresetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        ClearPresetWorkAreas();
        ResetGroupLayoutState();
        ResetOutputModeTables();
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        G_ProductMode = 0;
        G_pControlWndServices = nullptr;
        G_V = {};
        SetDates(0, 0);
    }
    void TearDown() override {
        // A fake window that was a local of the test body is already destroyed at this point, so
        // the global pointer to it is dropped before anything else.
        G_pControlWndServices = nullptr;
        for (auto& link : G_pTEQMeterWnd)
            for (auto& id : link)
                for (auto& sid : id)
                    for (auto& w : sid)
                        w.reset();
        G_ProductMode = 0;
        SetDates(0, 0);
        ClearModuleTable();
    }
    static void SetDates(uint32_t bios, uint32_t osd) {
        G_ZOLNet[kLink].m_BIOSver[kId] = bios;
        G_ZOLNet[kLink].m_OSDBIOSver[kId] = osd;
    }
    // Changes only the type, the output count and mask, and the image count and group of each
    // output. Other fields keep their values, so a second call in one test alters the record
    // without clearing it. The mask 0x0F has one bit for each of the outputs 0 to 3.
    static tmodule& Module(int type, int images, int group = 0) {
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubIdCount = 4;
        m.B_SubIdMask = 0x0F;
        for (int s = 0; s < kOutputs; ++s) {
            m.B_ImageCount[s] = static_cast<short>(images);
            m.B_GroupIndex[s] = static_cast<BYTE>(group);
        }
        return m;
    }
    static tmodule& M() { return G_Module[kLink][kId]; }
    static timage& Image(int sid, int i) { return G_Module[kLink][kId].B_Image[sid][i]; }
};

// Window rates of an image as {left, top, right, bottom}.
inline std::vector<double> Window(const timage& i) {
    return {i.I_CropGoalLeftRate, i.I_CropGoalTopRate, i.I_CropGoalRightRate, i.I_CropGoalBottomRate};
}
inline std::vector<double> Crop(const timage& i) {
    return {i.I_CropSourceLeftRate, i.I_CropSourceTopRate, i.I_CropSourceRightRate, i.I_CropSourceBottomRate};
}

} // namespace preset_test
