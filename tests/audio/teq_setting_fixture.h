// The TEQ Setting dialog on the records of a TEQ-8000 output: meter windows that hold only their
// header, label and items, groups made of level, second-kind and phase meters, and the dialog run
// modally with a script.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/teq_setting_dialog.h"
#include "common/meter_windows.h"
#include "dialog_points.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace teq_setting_test {

constexpr int kLink = 1, kID = 2;
constexpr DWORD kNew = 0x20090101, kOld = 0x20080101, kOldest = 0x20071231;

// One meter item: kind (control bits 0-2), MeterID, X, and the other fields with their defaults.
struct M {
    int kind = 0;
    int id = 0;
    int x = 0;
    int w = 8;
    int zvu = 635;
    int source = 0;
    int high = 230, low = 25, reaction = 2;
};

class TEQSetting : public ::testing::Test {
  public:
    void SetUp() override {
        tmodule& m = G_Module[kLink][kID];
        m = tmodule{};
        m.I_Style = 19;
        m.B_SubIdCount = 4;
        m.B_TEQInputCount = 16;
        m.B_TEQBankMode = 3;
        for (int s = 0; s < kOutputs; ++s) {
            m.B_OutputSize[s] = {1920, 1080};
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
        }
        Date(kNew);
    }
    void TearDown() override {
        for (auto& row : G_pTEQMeterWnd[kLink][kID])
            for (auto& w : row)
                w.reset();
        G_ZOLNet[kLink].m_BIOSver[kID] = 0;
        guikit::ProcessEvents();
    }
    static tmodule& Module() { return G_Module[kLink][kID]; }
    static void Date(DWORD date) { G_ZOLNet[kLink].m_BIOSver[kID] = date; }

    // Window g of output sid with its meters; every window's header gives the group count `groups` and
    // its own group's count; `board` is UsedBoard.
    CountingMeter& Group(int sid, int g, const std::vector<M>& meters, int groups, BYTE board = 0x0F) {
        EXPECT_LE(meters.size(), size_t{kTEQMaxMeters}) << "a window holds 256 items";
        auto w = std::make_unique<CountingMeter>();
        teq::tteqheader& h = TEQHeader(w->m_PresetHeader.data());
        h.HeaderLength = 156;
        h.LabelLength = 51;
        h.MeterLength = 17;
        h.GroupCount = groups;
        h.MetersPerGroup[g] = static_cast<int>(meters.size());
        h.UsedBoard = board;
        const BYTE colours[9] = {10, 20, 30, 200, 210, 220, 90, 100, 110};
        std::memcpy(h.BackColor, colours, 9);
        for (size_t i = 0; i < meters.size() && i < size_t{kTEQMaxMeters}; ++i) {
            teq::tmeter& item = TEQMeter(w->m_MeterInfo.data() + i * kTEQMeterSize);
            const M& m = meters[i];
            item.control = static_cast<BYTE>(0x80 | m.kind);
            item.MeterID = static_cast<BYTE>(m.id);
            item.X = m.x;
            item.Y = 12;
            item.W = m.w;
            item.H = 184;
            item.ZVU = m.zvu;
            item.source = static_cast<BYTE>(m.source);
            item.MPHigh = static_cast<BYTE>(m.high);
            item.MPLow = static_cast<BYTE>(m.low);
            item.ReactionCounter = static_cast<BYTE>(m.reaction);
        }
        teq::tlabel& label = TEQLabel(w->m_LabelInfo.data());
        label.control = 0x80;
        label.LabelID = static_cast<BYTE>(g);
        CountingMeter& out = *w;
        G_pTEQMeterWnd[kLink][kID][sid][g] = std::move(w);
        return out;
    }
    // n level meters with IDs first, first + 1, ... at a pitch of 12.
    static std::vector<M> Levels(int n, int first, int zvu = 635) {
        std::vector<M> out;
        for (int i = 0; i < n; ++i)
            out.push_back({0, first + i, 100 + 12 * i, 8, zvu, i});
        return out;
    }

    INT_PTR Run(D_TEQSetting& d, const std::function<void(D_TEQSetting&)>& script) {
        return guikit::RunModal(d, [&](CDialog&) {
            guikit::ProcessEvents(10);
            script(d);
            if (d.GetSafeHwnd()) d.EndDialog(IDCANCEL);
        });
    }
    // Opens the dialog on sub-ID sid and runs `script` in it.
    void Open(int sid, const std::function<void(D_TEQSetting&)>& script) {
        D_TEQSetting d(nullptr, kLink, kID, sid);
        Run(d, script);
    }

    static RECT ItemRect(CDialog& d, int id) { return audio_dialog_points::ItemRect(d, id); }
    static void ClickAt(CDialog& d, int x, int y) { audio_dialog_points::ClickAt(d, x, y); }
    static COLORREF CanvasPixel(const D_TEQSetting& d, int x, int y) {
        return guikit::PixelAt(d.CanvasBitmap().Image(), x, y) & 0xFFFFFF;
    }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }
    // "1" per enabled control of `ids`, else "0".
    static std::string States(CDialog& d, std::initializer_list<int> ids) {
        std::string out;
        for (const int id : ids)
            out += Enabled(d, id) ? "1" : "0";
        return out;
    }
    // A slider or scroll bar, moved by the tests as a user's drag or click moves it.
    static QAbstractSlider* Bar(CDialog& d, int id) {
        return static_cast<QAbstractSlider*>(d.GetDlgItem(id)->GetWidget());
    }
};

} // namespace teq_setting_test
