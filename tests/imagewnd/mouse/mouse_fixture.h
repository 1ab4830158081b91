// Image windows on the test canvas driven by real mouse input, with the module on an emulated board
// and a twin link that makes the frames the test expects.
#pragma once

#include <QPoint>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

#include "../image_wnd_fixture.h"
#include "common/twin_link.h"
#include "imagewnd/mouse/mouse_support.h"
#include "platform/input.h"
#include "platform/size_move_loop.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace imagewnd_test {

using Frames = std::vector<std::vector<uint8_t>>;

class MouseTest : public ImageWndTest, public TwinLinks {
  protected:
    static constexpr int kWaitMs = 3000;
    void SetUp() override {
        ImageWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        G_V = {kLink, 0, 0};
    }
    void TearDown() override {
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        CloseTwinLinks(G_ZOLNet[kLink]);
        ImageWndTest::TearDown();
    }
    // Module id of that type on link 1 with its windows shown; the twin knows its style and date.
    tmodule& Module(int id, int type, int images = 4, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = Add(id, type, images, subType, bios);
        twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = twin.m_OSDBIOSver[id] = bios;
        return m;
    }
    void Show(int id) {
        Create(id);
        for (int i = 0; i < G_Module[kLink][id].B_ImageCount[0]; ++i)
            if (W_ImageWnd* w = Wnd(id, i)) w->ShowWindow(SW_SHOW);
        guikit::ProcessEvents(10);
        emu.ClearRecords();
    }
    static W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    static QPoint At(CWnd* w, int x, int y) { return guikit::WindowPoint(w, x, y); }
    // A press at `from` (window-rectangle coordinates), the loop it starts driven through `path`
    // (canvas points) and released at its end; then the timers run until the commit has sent.
    void Drag(W_ImageWnd* w, QPoint from, std::vector<QPoint> path) {
        for (QPoint& p : path)
            p = CanvasPoint(p);
        guikit::LoopDrive drive(path);
        guikit::MouseMove(w, At(w, from.x(), from.y()));
        guikit::MousePress(w, At(w, from.x(), from.y()));
        loops = drive.loops;
        guikit::ProcessEvents(150);
    }
    // As Drag, to one canvas point; the window rectangle and the cursor as the last size step left
    // them, read inside the loop before the release.
    struct StepResult {
        RECT rect;
        UINT cursor;
    };
    StepResult StepDrag(W_ImageWnd* w, QPoint from, QPoint to) {
        StepResult out{};
        const QPoint target = CanvasPoint(to);
        SetSizeMoveLoopObserver([&](CWnd& wnd) {
            QWindow* q = wnd.GetWidget()->window()->windowHandle();
            QTest::mouseMove(q, q->mapFromGlobal(target));
            out = {Rect(w), CursorNow()};
            QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, q->mapFromGlobal(target));
        });
        guikit::MouseMove(w, At(w, from.x(), from.y()));
        guikit::MousePress(w, At(w, from.x(), from.y()));
        SetSizeMoveLoopObserver(nullptr);
        guikit::ProcessEvents(150);
        return out;
    }
    QPoint CanvasPoint(QPoint p) const {
        POINT s{p.x(), p.y()};
        canvas->ClientToScreen(&s);
        return QPoint(s.x, s.y);
    }
    // A longer quiet spell before the frames count as settled.
    static Frames Settled(zolemu::Emulator& e) { return TwinLinks::Settled(e, 150); }
    Frames FramesOf(const std::function<void(CZOL_Net&)>& calls) { return TwinLinks::FramesOf(calls, 150); }
    // Every expected frame was received, in this order (others may come between).
    ::testing::AssertionResult ReceivedInOrder(const std::function<void(CZOL_Net&)>& calls) {
        const Frames expected = FramesOf(calls), got = Settled(emu);
        size_t k = 0;
        for (const auto& f : got)
            if (k < expected.size() && f == expected[k]) ++k;
        if (k == expected.size()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "expected frame " << k << " of " << expected.size() << " not received among " << got.size();
    }
    static UINT CursorNow() { return CursorId(GetCursor()); }
    static RECT Pixels(const timage& im, int w, int h) {
        RECT r{};
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, w, h, &r);
        return r;
    }
    zolemu::ModuleModel model{emu};
    int loops = 0;
};

} // namespace imagewnd_test
