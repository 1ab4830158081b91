// A control window over modules of link 1 on an emulated board and its twin, the special layout
// commands sent to it as the menu sends them.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../module_windows/module_windows_fixture.h"
#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "ctrl_zol/command_frame.h"
#include "moduledb/tables/name_tables.h"

namespace screen_layouts_test {

using controlwnd_test::kLink;

struct Rates {
    double left, top, right, bottom;
};

inline Rates GoalOf(const timage& im) {
    return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
}
inline Rates SourceOf(const timage& im) {
    return {im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
            im.I_CropSourceBottomRate};
}
inline void ExpectRates(Rates got, Rates want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, 1e-9) << what;
    EXPECT_NEAR(got.top, want.top, 1e-9) << what;
    EXPECT_NEAR(got.right, want.right, 1e-9) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9) << what;
}

class SpecialLayouts : public module_windows_test::ModuleWindows {
  protected:
    // The router and split panels the layouts made go before the control window.
    void TearDown() override {
        for (tmodule& m : G_Module[kLink]) {
            if (m.m_pVGARouterDlg) {
                m.m_pVGARouterDlg->DestroyWindow();
                delete m.m_pVGARouterDlg;
                m.m_pVGARouterDlg = nullptr;
            }
            if (m.m_pSpecialScreenLayoutDlg) {
                m.m_pSpecialScreenLayoutDlg->DestroyWindow();
                delete m.m_pSpecialScreenLayoutDlg;
                m.m_pSpecialScreenLayoutDlg = nullptr;
            }
        }
        ModuleWindows::TearDown();
    }
    // Module id of that type on its own (no group), output W x H, images open.
    tmodule& Plain(int id, int type, int W = 1920, int H = 1080, int images = 4) {
        int* found = G_FoundID[kLink];
        int& count = G_FoundCount[kLink];
        count = static_cast<int>(std::remove(found, found + count, id) - found);
        tmodule& m = Signalled(id, type, 0, std::vector<uint8_t>(size_t(images), 1), W, H);
        for (int s = 0; s < kOutputs; ++s)
            m.B_ImageCount[s] = static_cast<short>(images);
        m.B_GroupIndex[0] = 255;
        return m;
    }
    void Command(UINT id) {
        G_pControlWnd->SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
    // Holds every window of the module's output 0 so that the rates stay as the layout computed them.
    static void Hold(int id, int sid = 0) {
        for (W_ImageWnd* w : G_pImageWnd[kLink][id][sid])
            if (w) w->m_IsHeld = 1;
    }
    // While it exists, the module's image windows are out of the table, so that the rates stay as a
    // layout computed them (no window applies or commits them).
    struct Detached {
        explicit Detached(int id) : m_id(id) {
            for (int s = 0; s < kOutputs; ++s)
                for (int i = 0; i < kImagesPerOutput; ++i)
                    std::swap(m_saved[s][i], G_pImageWnd[kLink][id][s][i]);
        }
        ~Detached() {
            for (int s = 0; s < kOutputs; ++s)
                for (int i = 0; i < kImagesPerOutput; ++i)
                    std::swap(m_saved[s][i], G_pImageWnd[kLink][m_id][s][i]);
        }
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;

      private:
        int m_id;
        W_ImageWnd* m_saved[kOutputs][kImagesPerOutput] = {};
    };
    // The frames of one command group the board received.
    std::vector<zolemu::ReceivedFrame> FramesOfGroup(int group) {
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : emu.Frames())
            if (f.valid && f.group == group) out.push_back(f);
        return out;
    }
    // How often the frames the calls send on the twin were received, in order, by the board.
    int Occurrences(const std::function<void(CZOL_Net&)>& calls) {
        const auto want = FramesOf(calls);
        const auto got = Raw(emu);
        int count = 0;
        for (size_t i = 0; !want.empty() && i + want.size() <= got.size(); ++i)
            if (std::equal(want.begin(), want.end(), got.begin() + static_cast<std::ptrdiff_t>(i))) ++count;
        return count;
    }
    // The image of each window position frame the board received, in order.
    std::vector<int> Windows0() {
        std::vector<int> out;
        for (const auto& f : FramesOfGroup(ctrl_zol::kGroupWindowPosition))
            if (f.data.size() >= 9 && f.data[0] < 8) out.push_back(f.data[0]);
        return out;
    }
    int LatestFrames() {
        int count = 0;
        const std::string name = "Latest";
        for (const auto& f : emu.Frames())
            if (std::search(f.data.begin(), f.data.end(), name.begin(), name.end()) != f.data.end()) ++count;
        return count;
    }
};

} // namespace screen_layouts_test
