// Paths of the re-layout by module kind: the type-17 layer order of the re-placement, the sizing
// frame of the Ostrell cascade window, and the meter windows of an audio module rescaled by the
// firmware rule.
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controlwnd/trace_capture.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_host.h"
#include "relayout_fixture.h"

namespace relayout_test::replacement_paths_tests {
namespace {

// ---- Type 17: the windows are re-placed in layer order, from the bottom in a window group ----------

struct LayerCase {
    const char* name;
    bool windowGroup;
    std::vector<int> placed; // image numbers in the order their placement reached the board
};

const LayerCase kLayerCases[] = {
    {"TopLayerFirst", false, {2, 0, 3, 1}},
    {"WindowGroupFromTheBottom", true, {1, 3, 0, 2}},
};

class LayerOrder : public RelayoutWire, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerOrder, PlacementsFollowTheLayerList) {
    const LayerCase& c = GetParam();
    tmodule& m = Add(0, 17, 1, 4);
    m.B_OutputMode[0] = kModeFullHD;
    DeriveOutputGeometry(kLink, 0, 0, 0);
    G_ZOLNet[kLink].m_Style[0] = 17;
    const BYTE order[8] = {2, 0, 3, 1, 4, 5, 6, 7};
    m.B_GroupIndex[0] = 3;
    G_GroupLayoutFullScreen[3] = c.windowGroup ? 1 : 0;
    W_ControlWnd& w = Make();
    for (int i = 0; i < 4; ++i) {
        G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
        m.B_Image[0][i].I_AspectMode = 0x80; // fitted: sent again with forceSend
        m.B_Image[0][i].I_AspectX = 16;
        m.B_Image[0][i].I_AspectY = 9;
    }
    std::copy(order, order + 8, m.B_LayerOrder);
    Run(w);
    guikit::ProcessEvents(20);
    TraceCapture viewer;
    emu.ClearRecords();
    Run(w, 0, 1);
    ASSERT_TRUE(emu.WaitFrames(4, 5000));
    std::vector<int> placed;
    ASSERT_TRUE(guikit::WaitFor([&] {
        placed.clear();
        for (const std::string& line : viewer.Lines()) {
            int id = -1, p = -1;
            if (std::sscanf(line.c_str(), "Tessel_Set_Pos Id %d P %d", &id, &p) == 2 && id == 0 &&
                std::find(placed.begin(), placed.end(), p) == placed.end())
                placed.push_back(p);
        }
        return placed.size() >= 4;
    }));
    EXPECT_EQ(placed, c.placed);
    G_GroupLayoutFullScreen[3] = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, LayerOrder, ::testing::ValuesIn(kLayerCases), CaseName<LayerCase>);

// Each placement sent raises its image, which moves the pairs of a two-pair module in its layer
// list; the re-placement still reaches every image once, in the order the list had before it.
struct PairCase {
    const char* name;
    bool windowGroup;
    std::vector<int> placed;
    std::vector<BYTE> layers; // the list after the re-layout
};

const PairCase kPairCases[] = {
    {"TopLayerFirst", false, {2, 3, 0, 1}, {1, 0, 3, 2, 4, 5, 6, 7}},
    {"WindowGroupFromTheBottom", true, {1, 0, 3, 2}, {2, 3, 0, 1, 4, 5, 6, 7}},
};

class PairLayers : public RelayoutWire, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairLayers, EveryImagePlacedOnceFromTheListAsItWas) {
    const PairCase& c = GetParam();
    tmodule& m = Add(0, 17, 1, 4);
    m.B_SubType = 1; // two pairs
    m.B_OutputMode[0] = kModeFullHD;
    DeriveOutputGeometry(kLink, 0, 0, 0);
    G_ZOLNet[kLink].m_Style[0] = 17;
    m.B_FullScreenImage[0] = 99;
    m.B_GroupIndex[0] = 3;
    G_GroupLayoutFullScreen[3] = c.windowGroup ? 1 : 0;
    W_ControlWnd& w = Make();
    for (int i = 0; i < 4; ++i) {
        G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
        m.B_Image[0][i].I_AspectMode = 0x80;
        m.B_Image[0][i].I_AspectX = 16;
        m.B_Image[0][i].I_AspectY = 9;
    }
    const BYTE order[8] = {2, 3, 0, 1, 4, 5, 6, 7};
    std::copy(order, order + 8, m.B_LayerOrder);
    TraceCapture viewer;
    emu.ClearRecords();
    Run(w, 0, 1);
    ASSERT_TRUE(emu.WaitFrames(4, 5000));
    std::vector<int> placed;
    guikit::WaitFor([&] {
        placed.clear();
        for (const std::string& line : viewer.Lines()) {
            int id = -1, p = -1;
            if (std::sscanf(line.c_str(), "Tessel_Set_Pos Id %d P %d", &id, &p) == 2 && id == 0)
                placed.push_back(p);
        }
        return placed.size() >= 4;
    });
    G_GroupLayoutFullScreen[3] = 0;
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 8), c.layers);
}

INSTANTIATE_TEST_SUITE_P(Table, PairLayers, ::testing::ValuesIn(kPairCases), CaseName<PairCase>);

// ---- Family 18: the cascade window is moved over the canvas with a sizing frame, then loses it ----

// Records the window's style each time its widget is resized.
class StyleAtResize : public QObject {
  public:
    explicit StyleAtResize(CWnd* wnd) : m_wnd(wnd) { wnd->GetWidget()->installEventFilter(this); }
    ~StyleAtResize() override { m_wnd->GetWidget()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) styles.push_back(m_wnd->GetStyle());
        return false;
    }
    std::vector<DWORD> styles;

  private:
    CWnd* m_wnd;
};

TEST_F(Relayout, OstrellCascadeWindowGetsThenLosesItsSizingFrame) {
    tmodule& m = Add(0, 18, 1, 5);
    m.B_SubType = 0x80;
    m.B_DVIFullScreen = 1; // image 4 is the cascade input
    m.B_OutputMode[0] = kModeFullHD;
    DeriveOutputGeometry(kLink, 0, 0, 0);
    timage& cascade = m.B_Image[0][4];
    cascade.I_CropGoalLeftRate = 0.1;
    cascade.I_CropGoalTopRate = 0.1;
    cascade.I_CropGoalRightRate = 0.3;
    cascade.I_CropGoalBottomRate = 0.3;
    W_ControlWnd& w = Make();
    for (int i = 0; i < 5; ++i)
        G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
    W_ImageWnd* iw = G_pImageWnd[kLink][0][0][4];
    iw->MoveWindow(10, 10, 50, 40, TRUE);
    iw->ModifyStyle(WS_THICKFRAME, 0); // framed or not at creation: here without
    guikit::ProcessEvents(5);
    ASSERT_TRUE(iw->GetWidget()->isVisible());
    StyleAtResize seen(iw);
    Run(w);
    ASSERT_FALSE(seen.styles.empty()) << "the cascade window was not resized";
    EXPECT_TRUE(std::all_of(seen.styles.begin(), seen.styles.end(), [](DWORD s) {
        return (s & WS_THICKFRAME) != 0;
    })) << "sized with its frame";
    EXPECT_EQ(iw->GetStyle() & WS_THICKFRAME, 0u) << "and without it after";
    RECT r;
    iw->GetWindowRect(&r);
    w.ScreenToClient(&r);
    const RECT client = Client(&w);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
}

// ---- Type 19: the meter windows rescaled through RescaleMeterInfo by the firmware rule -------------

class RecordingMeter : public AnalogMeterWindow {
  public:
    RecordingMeter(std::vector<std::string>* calls, int sid, int slot) : m_calls(calls), m_name(sid, slot) {}
    void InitWindow() override {}
    void MoveToMeterInfo() override {}
    int RescaleMeterInfo(int w, int h, BOOL send) override {
        char text[64];
        std::snprintf(text, sizeof text, "%d.%d %dx%d %d", m_name.first, m_name.second, w, h, int(send));
        m_calls->push_back(text);
        return 1;
    }
    void ShowWindow(bool) override {}
    void DestroyWindow() override {}
    void EnableLabel(BOOL) override {}
    void SetLabelStyle(int, const BYTE*, const BYTE*) override {}
    void RedrawFrame() override {}
    void BringToTop() override {}

  private:
    std::vector<std::string>* m_calls;
    std::pair<int, int> m_name;
};

struct MeterCase {
    const char* name;
    DWORD bios;
    int keep;         // m_KeepModuleResolution
    int count;        // the header's meter-window count of the first window
    bool firstWindow; // output 1's first meter window exists
    std::vector<std::string> rescaled;
};

// Output 1 (1280 x 720) shows the meters of sub-ID 0 (1920 x 1080); each output has three meter
// windows. Newer firmware rescales the shown output's windows to its own size unless the program keeps
// the module's resolution; older firmware rescales the meters' sub-ID, whatever it keeps.
const MeterCase kMeterCases[] = {
    {"NewerShownOutput", 0x20090101, 0, 3, true, {"1.0 1280x720 0", "1.1 1280x720 0", "1.2 1280x720 0"}},
    {"NewerKeepingTheResolution", 0x20090101, 1, 3, true, {}},
    {"NewerWithoutAFirstWindow", 0x20090101, 0, 3, false, {}},
    {"NewerCountOfTheHeader", 0x20090101, 0, 2, true, {"1.0 1280x720 0", "1.1 1280x720 0"}},
    {"OlderMetersSubID", 0x20080101, 0, 3, true, {"0.0 1920x1080 0", "0.1 1920x1080 0", "0.2 1920x1080 0"}},
    {"OlderKeepingTheResolution",
     0x20070101,
     1,
     3,
     true,
     {"0.0 1920x1080 0", "0.1 1920x1080 0", "0.2 1920x1080 0"}},
    // A count beyond the 64 slots of the table reaches only the windows there are.
    {"CountBoundedToTheTable",
     0x20090101,
     0,
     0x0100,
     true,
     {"1.0 1280x720 0", "1.1 1280x720 0", "1.2 1280x720 0"}},
};

class MeterRescale : public Relayout, public ::testing::WithParamInterface<MeterCase> {
  protected:
    void TearDown() override {
        for (auto& sid : G_pTEQMeterWnd[kLink][0])
            for (auto& wnd : sid)
                wnd.reset();
        Relayout::TearDown();
    }
};

TEST_P(MeterRescale, ByTheFirmwareRule) {
    const MeterCase& c = GetParam();
    tmodule& m = Add(0, 19, 2, 0);
    W_ControlWnd& w = Make();
    Aspect169(kLink, 0);
    m.B_OutputSize[1] = {1280, 720};
    m.B_TEQInNSid[1] = 0;
    G_ZOLNet[kLink].m_BIOSver[0] = c.bios;
    std::vector<std::string> calls;
    for (int sid : {0, 1}) {
        auto& windows = G_pTEQMeterWnd[kLink][0][sid];
        for (int k = 0; k < 3; ++k)
            windows[k] = std::make_unique<RecordingMeter>(&calls, sid, k);
        windows[3].reset();
        windows[0]->m_PresetHeader[9] = static_cast<BYTE>(c.count >> 8);
        windows[0]->m_PresetHeader[10] = static_cast<BYTE>(c.count & 0xFF);
    }
    if (!c.firstWindow) G_pTEQMeterWnd[kLink][0][1][0].reset();
    w.m_KeepModuleResolution = c.keep;
    RelayoutControlWindow(&w, kLink, 0, 255, 0, 1, 1);
    w.m_KeepModuleResolution = 0;
    EXPECT_EQ(calls, c.rescaled);
}

INSTANTIATE_TEST_SUITE_P(Table, MeterRescale, ::testing::ValuesIn(kMeterCases), CaseName<MeterCase>);

} // namespace
} // namespace relayout_test::replacement_paths_tests
