// The output settings dialogs over emulated modules on loopback: the module records (type 17 of
// sub-types 0, 4 and 0x78, family 15, types 18 and 20, any firmware date), their image windows on a
// canvas of the output's half size, the frames the modules received, drivers for trackbars, scroll
// bars and edits by real input, and the dialog run by a script with its PNG.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/dialog.h"
#include "platform/wnd.h"
#include "zolemu/status_answers.h"

namespace output_dialogs {

constexpr int kLink = 5;
constexpr int kOutW = 1920, kOutH = 1080;
constexpr int kCanvasW = kOutW / 2, kCanvasH = kOutH / 2;

// What DEBIAN_PYTHON prints for a program (its errors too).
inline std::string PythonOutput(const std::string& program) {
    std::string out;
    if (FILE* p = popen((std::string(DEBIAN_PYTHON) + " -c \"" + program + "\" 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A module's kind as the fixture sets it up.
struct Kind {
    int type = 17;
    int subType = 0;
    DWORD bios = 0x20120101;
};

class OutputDialogs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        ResetGroupLayoutState();
        G_CurGroup = {};
        G_ProductMode = 0;
        G_HorzMargin = G_VertMargin = 0;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_V.G_nCom = kLink;
        G_V.G_nID = 1;
        G_V.G_nSID = 0;
        canvas = std::make_unique<CWnd>();
        canvas->Create("Canvas", 0, RECT{0, 0, kCanvasW, kCanvasH}, nullptr);
        canvas->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        for (auto& m : G_pImageWnd[kLink])
            for (auto& s : m)
                for (auto*& w : s) {
                    delete w;
                    w = nullptr;
                }
        canvas.reset();
        guikit::ProcessEvents();
        CZOL_Net& net = G_ZOLNet[kLink];
        for (int id = 0; id < kModuleIDs; ++id) {
            net.m_BIOSver[id] = net.m_MBDBIOSver[id] = 0;
            net.m_BoardState[id] = 0;
        }
        G_V = {};
        G_ProductMode = 0;
        link.emu->SetAckStatus(1);
        link.emu->SetHandler([](const zolemu::ReceivedFrame& f) { return link.model->Answer(f); });
        ClearModuleTable();
        ResetGroupTable();
        ResetGroupLayoutState();
    }

    // Module id of that kind: one 1920 x 1080 output of four images on the canvas; each image's window
    // a quarter of the output, its crop the whole source.
    tmodule& Module(Kind kind = {}, int id = 1) {
        link.Module(id, kind.type);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(kind.type);
        s.boardState = static_cast<uint8_t>(kind.subType);
        link.model->SetModule(id, s);
        CZOL_Net& net = G_ZOLNet[kLink];
        net.m_BIOSver[id] = net.m_MBDBIOSver[id] = kind.bios;
        net.m_BoardState[id] = static_cast<BYTE>(kind.subType);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = kind.type;
        m.B_SubType = static_cast<BYTE>(kind.subType);
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.B_ImageCount[0] = 4;
        m.B_OutputSize[0] = {kOutW, kOutH};
        m.B_CanvasRect[0] = RECT{0, 0, kCanvasW, kCanvasH};
        m.B_FullScreenImage[0] = kNoFullScreenImage;
        m.B_GroupIndex[0] = 255;
        for (int i = 0; i < kImagesPerOutput; ++i) {
            timage& im = m.B_Image[0][i];
            Window(im, (i % 2) * 0.5, (i / 2 % 2) * 0.5, (i % 2) * 0.5 + 0.5, (i / 2 % 2) * 0.5 + 0.5);
            Crop(im, 0, 0, 1, 1);
            im.I_IsOpen = 1;
            im.I_Border = 0x80;
            im.I_InputSize = {2000, 2000, 0, 0, 1.0};
        }
        return m;
    }
    static void Window(timage& im, double l, double t, double r, double b) {
        im.I_CropGoalLeftRate = l;
        im.I_CropGoalTopRate = t;
        im.I_CropGoalRightRate = r;
        im.I_CropGoalBottomRate = b;
    }
    static void Crop(timage& im, double l, double t, double r, double b) {
        im.I_CropSourceLeftRate = l;
        im.I_CropSourceTopRate = t;
        im.I_CropSourceRightRate = r;
        im.I_CropSourceBottomRate = b;
    }
    static std::vector<double> Goal(const timage& im) {
        return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
    }
    static std::vector<double> Source(const timage& im) {
        return {im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                im.I_CropSourceBottomRate};
    }
    // The image windows of module id's output 0.
    void Windows(int id = 1) {
        for (int i = 0; i < G_Module[kLink][id].B_ImageCount[0]; ++i)
            if (!G_pImageWnd[kLink][id][0][i]) new W_ImageWnd(canvas.get(), kLink, id, 0, i);
        guikit::ProcessEvents();
    }
    // Module id answers the signal query with these types of windows 0-3.
    void AnswerSignalTypes(int id, int style, std::vector<uint8_t> types) {
        zolemu::StatusModule m;
        m.style = static_cast<uint8_t>(style);
        m.signal = std::move(types);
        status.SetModule(id, m);
        link.emu->SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (auto r = status.Answer(f)) return r;
            return link.model->Answer(f);
        });
    }
    static W_ImageWnd* Wnd(int image, int id = 1) { return G_pImageWnd[kLink][id][0][image]; }
    static RECT CanvasRect(CWnd* w) {
        RECT r{};
        w->GetWindowRect(&r);
        w->GetParent()->ScreenToClient(&r);
        return r;
    }

    // Runs the dialog with the script from a clean frame record; a dialog the script leaves open is
    // cancelled.
    template <class D> INT_PTR Run(D& dialog, const std::function<void(D&)>& script) {
        link.emu->ClearRecords();
        return guikit::RunModal(dialog, [&](CDialog& d) { script(static_cast<D&>(d)); });
    }

    // The frames the modules received after the last answer settled.
    static std::vector<zolemu::ReceivedFrame> Frames() {
        guikit::ProcessEvents(30);
        std::vector<zolemu::ReceivedFrame> out;
        for (auto& f : link.emu->Frames())
            if (f.valid && !f.rawData) out.push_back(f);
        return out;
    }
    // Frames whose data begin with these bytes and have this length.
    static std::vector<std::vector<uint8_t>> FramesOf(std::vector<uint8_t> head, size_t length) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Frames())
            if (f.data.size() == length && std::equal(head.begin(), head.end(), f.data.begin()))
                out.push_back(f.raw);
        return out;
    }

    // ---- drivers: real input on the controls (a drag ends on the exact position asked)

    static QSlider* SliderOf(CDialog& d, int id) {
        return static_cast<QSlider*>(d.GetDlgItem(id)->GetWidget());
    }
    static QPoint HandleCentre(QSlider* s) { return guikit::SliderHandle(s).center(); }
    // The thumb pressed, dragged through `positions` (each a mouse move one pixel past the thumb,
    // then the exact position, finer than a pixel of the control, as the thumb's own move sets it),
    // released where the mouse is; `during` runs before the release.
    static void DragSlider(CDialog& d, int id, const std::vector<int>& positions,
                           const std::function<void()>& during = {}) {
        QSlider* s = SliderOf(d, id);
        QPoint at = HandleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, at);
        const QPoint nudge = s->orientation() == Qt::Horizontal ? QPoint(1, 0) : QPoint(0, 1);
        for (int p : positions) {
            at = HandleCentre(s) + nudge;
            QTest::mouseMove(s, at);
            s->setSliderPosition(p);
        }
        if (during) during();
        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
        guikit::ProcessEvents();
    }
    static QScrollBar* ScrollBarOf(CDialog& d, int id) {
        return static_cast<QScrollBar*>(d.GetDlgItem(id)->GetWidget());
    }
    // A click on a part of a scroll bar: an arrow (SC_ScrollBarAddLine, SC_ScrollBarSubLine) or a page
    // area (SC_ScrollBarAddPage, SC_ScrollBarSubPage).
    static void ClickScrollBar(CDialog& d, int id, QStyle::SubControl part) {
        QScrollBar* bar = ScrollBarOf(d, id);
        const QPoint at = guikit::ScrollBarPart(bar, part).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        guikit::ProcessEvents();
    }
    // The thumb pressed, moved a pixel, dropped on `position` (finer than a pixel of the control, as
    // the thumb's own move sets it) and released.
    static void DropThumb(CDialog& d, int id, int position) {
        QScrollBar* bar = ScrollBarOf(d, id);
        QPoint at = guikit::ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseMove(bar, at += QPoint(1, 0));
        bar->setSliderPosition(position);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        guikit::ProcessEvents();
    }
    static void Key(CDialog& d, int id, Qt::Key key, bool press, bool release) {
        QWidget* w = d.GetDlgItem(id)->GetWidget();
        w->setFocus();
        if (press) QTest::keyPress(w, key);
        if (release) QTest::keyRelease(w, key);
    }
    static void Type(CDialog& d, int id, const std::string& text) { guikit::TypeText(&d, id, text); }
    // Home and End on each enabled bar (SB_TOP and SB_BOTTOM, as the bar's "Left edge" and "Right edge"
    // send them): the position stays and `device` receives nothing.
    static void ExpectEdgesKeepThePosition(CDialog& d, const std::vector<int>& bars,
                                           zolemu::Emulator& device) {
        for (int id : bars)
            for (Qt::Key key : {Qt::Key_Home, Qt::Key_End}) {
                SCOPED_TRACE("bar " + std::to_string(id) + (key == Qt::Key_Home ? " Home" : " End"));
                QScrollBar* bar = ScrollBarOf(d, id);
                ASSERT_TRUE(bar->isEnabled());
                const int before = bar->value();
                ASSERT_GT(before, bar->minimum()) << "a position between the ends shows the edge's move";
                ASSERT_LT(before, bar->maximum());
                device.ClearRecords();
                Key(d, id, key, true, true);
                guikit::ProcessEvents(30);
                EXPECT_EQ(bar->value(), before);
                size_t sent = 0;
                for (const auto& f : device.Frames())
                    sent += f.valid && !f.rawData;
                EXPECT_EQ(sent, 0u);
            }
    }

    static inline emulated_link::Link link;
    zolemu::StatusAnswers status;
    std::unique_ptr<CWnd> canvas;
    guikit::DialogAnswers answers;
};

} // namespace output_dialogs
