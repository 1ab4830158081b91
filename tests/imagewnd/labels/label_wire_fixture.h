// Image windows over an emulated board and its twin: what a label operation sends is compared with
// the frames the same library calls make on the twin link.
#pragma once

#include <functional>

#include "../image_wnd_fixture.h"
#include "common/twin_link.h"
#include "moduledb/helpers.h"
#include "zolemu/emulator.h"

namespace imagewnd_test {

class LabelWire : public ImageWndTest, public TwinLinks {
  protected:
    static constexpr int kWaitMs = 3000;
    void SetUp() override {
        ImageWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        ImageWndTest::TearDown();
    }
    // A module of `images` images, every label off, its windows made and the wire cleared.
    tmodule& Module(int id, int type, int images = 4, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = Add(id, type, images, subType, bios);
        twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = twin.m_OSDBIOSver[id] = bios;
        Create(id);
        Clear();
        return m;
    }
    void Clear() {
        guikit::ProcessEvents();
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        twinEmu.WaitFrames(1, kWaitMs);
        emu.WaitFrames(twinEmu.Frames().size(), kWaitMs);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
    }
    static void SetRect(timage& im, int left, int top, int width, int height, int W = 1920, int H = 1080) {
        im.I_CropGoalLeftRate = double(left) / W;
        im.I_CropGoalTopRate = double(top) / H;
        im.I_CropGoalRightRate = double(left + width) / W;
        im.I_CropGoalBottomRate = double(top + height) / H;
    }
    static RECT Pixels(int id, const timage& im, int W = 1920, int H = 1080) {
        RECT r{};
        ModuleRateToRect(kLink, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, W, H, &r);
        return r;
    }
    static void SetLabel(timage& im, const char* text) {
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        std::memcpy(im.I_LabelText, text, std::strlen(text));
    }
    W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
};

} // namespace imagewnd_test
