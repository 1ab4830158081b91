// The control window left alone after its first display: the canvas and its image windows are
// painted a few times and then not again, also with the command log open, an image selected and the
// pointer resting on it.
#include <QApplication>
#include <QEvent>

#include <map>

#include "control_wnd_fixture.h"
#include "startup/command_log.h"

namespace controlwnd_test::idle_paint_tests {
namespace {

// Counts the paint events of every widget while it exists.
class PaintCounter : public QObject {
  public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[object];
        return false;
    }
    // The paints of a window: its frame and client widgets.
    int Of(CWnd* w) {
        int n = counts[w->GetWidget()];
        if (w->GetClientWidget() != w->GetWidget()) n += counts[w->GetClientWidget()];
        return n;
    }
    std::map<QObject*, int> counts;
};

class IdlePaint : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_IsSystem_agi = 1;
        G_GroupHeader.groupCount = 1;
        for (const int id : {0, 1}) {
            Add(id, 17, 1, 4);
            SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        }
    }
    // Over 2 s of no input, no window of the canvas is painted more than a few times.
    void ExpectQuiet(W_ControlWnd& w, const char* when) {
        SCOPED_TRACE(when);
        PaintCounter paints;
        guikit::ProcessEvents(2000);
        EXPECT_LE(paints.Of(&w), 3) << "the canvas";
        for (const int id : {0, 1})
            for (int i = 0; i < 4; ++i) {
                if (W_ImageWnd* image = G_pImageWnd[kLink][id][0][i]) {
                    EXPECT_LE(paints.Of(image), 3) << "image window " << id << "/" << i;
                }
            }
    }
};

TEST_F(IdlePaint, TheCanvasAndItsImagesRestAfterTheFirstDisplay) {
    W_ControlWnd& w = Make();
    ASSERT_TRUE(G_pImageWnd[kLink][0][0][1]);
    guikit::ProcessEvents(300);
    ExpectQuiet(w, "after the first display");

    ToggleCommandStates(kLink, [](int, HWND) {});
    ASSERT_NE(G_pCommandStates[kLink], nullptr);
    W_ImageWnd* image = G_pImageWnd[kLink][0][0][1];
    const QPoint inside = guikit::WindowPoint(image, 30, 30);
    guikit::MouseMove(image, inside);
    {
        const guikit::LoopDrive click({inside}); // the press's move loop ends where it began
        guikit::MousePress(image, inside);
    }
    guikit::MouseMove(image, inside);
    guikit::ProcessEvents(300);
    ExpectQuiet(w, "with the command log open and the pointer resting on the selected image");
    ToggleCommandStates(kLink, [](int, HWND) {});
}

} // namespace
} // namespace controlwnd_test::idle_paint_tests
