// On a real X server (Xvfb, no window manager): a window shown and updated before blocking work is
// on the screen during it, as another process sees it; the layer's frames and menu bar there.
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "guikit/gui_kit.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/wnd.h"

namespace xvfb_tests {

namespace {

class SolidWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_PAINT, &SolidWnd::OnPaint>(),
                                        OnMessage<&SolidWnd::OnPing>(WM_USER + 1),
                                    }};
        return &map;
    }
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, colour);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 10, "Detecting modules...");
    }
    void OnPing() { ++pings; }
    COLORREF colour = RGB(255, 0, 255);
    int pings = 0;
};

// The whole screen as another process sees it, taken `delayMs` after the call while this thread
// goes on; Wait() collects it.
class ScreenGrab {
  public:
    explicit ScreenGrab(int delayMs) : m_path(std::string(QUILLON_SCREENSHOT_DIR) + "/xvfb_root.png") {
        std::system(("mkdir -p " + std::string(QUILLON_SCREENSHOT_DIR)).c_str());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::usleep(useconds_t(delayMs) * 1000);
            ::execlp("import", "import", "-window", "root", m_path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    QImage Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "import failed";
        return QImage(QString::fromStdString(m_path)).convertToFormat(QImage::Format_RGB32);
    }

  private:
    std::string m_path;
    pid_t m_pid = -1;
};

TEST(Xvfb, RunsOnTheXcbPlatform) {
    EXPECT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
}

TEST(Xvfb, WindowShownAndUpdatedBeforeBlockingWorkIsPaintedDuringIt) {
    SolidWnd w;
    ASSERT_TRUE(w.Create("Detection", WS_POPUP | WS_BORDER, {200, 150, 500, 300}, nullptr));
    w.PostMessage(WM_USER + 1); // waits: showing runs none of the program's messages
    w.ShowWindow(SW_SHOW);
    w.UpdateWindow();
    EXPECT_EQ(w.pings, 0);
    ScreenGrab grab(400);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the blocking work
    const QImage screen = grab.Wait();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(guikit::PixelAt(screen, 350, 250), RGB(255, 0, 255));
    EXPECT_EQ(guikit::PixelAt(screen, 200, 250), GetSysColor(COLOR_3DDKSHADOW)); // the border
    screen.copy(180, 130, 340, 190).save(QUILLON_SCREENSHOT_DIR "/xvfb_blocking_work.png");
    guikit::ProcessEvents(20);
    EXPECT_EQ(w.pings, 1);
}

TEST(Xvfb, FramedChildWindowAndMenuBarOnTheScreen) {
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTemplate> accelerators;
    ASSERT_TRUE(ParseMenuTemplates("menu 60150\n  popup \"&File\"\n    item 1 \"&Open\"\n  end\n"
                                   "  popup \"&Window\"\n    item 2 \"&Cascade\"\n  end\n  popup \"&Help\"\n"
                                   "    item 3 \"&About\"\n  end\nend\n",
                                   &menus, &accelerators));
    AddMenuTemplates(menus, accelerators);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(60150));
    SolidWnd frame;
    frame.colour = RGB(255, 255, 255);
    ASSERT_TRUE(frame.Create("Quillon-G", WS_OVERLAPPEDWINDOW | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE,
                             {40, 40, 640, 440}, nullptr));
    ASSERT_TRUE(frame.SetMenu(&menu));
    SolidWnd child;
    child.colour = RGB(0, 0, 0);
    ASSERT_TRUE(child.Create("Image 1", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU,
                             {60, 50, 340, 260}, &frame));
    frame.UpdateWindow();
    guikit::ProcessEvents(100);
    ScreenGrab grab(0);
    const QImage screen = grab.Wait();
    ASSERT_FALSE(screen.isNull());
    screen.copy(40, 40, 600, 400).save(QUILLON_SCREENSHOT_DIR "/xvfb_framed_child_and_menu_bar.png");
    RECT r;
    child.GetWindowRect(&r);
    EXPECT_EQ(guikit::PixelAt(screen, r.left + 100, r.top + 100), RGB(0, 0, 0)); // the child's client area
    const COLORREF caption = guikit::PixelAt(screen, r.left + 5, r.top + 8);
    EXPECT_GT(GetBValue(caption), 100);
}

// A window that records the WM_ACTIVATEAPP it hears (wParam).
class ActivationWnd : public SolidWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{SolidWnd::GetMessageMap(),
                                    {
                                        OnMessage<WM_ACTIVATEAPP, &ActivationWnd::OnActivateApp>(),
                                    }};
        return &map;
    }
    void OnActivateApp(BOOL active, DWORD) { heard.push_back(active); }
    std::vector<BOOL> heard;
};

// Another program's window on the same screen (ImageMagick's display), ended with the test.
class OtherProgram {
  public:
    explicit OtherProgram(const char* title) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("display", "display", "-title", title, "-geometry", "+700+100", "-size", "200x200",
                     "xc:blue", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~OtherProgram() {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

  private:
    pid_t m_pid = -1;
};

// Another program's window activated, then the program's own again: its windows hear WM_ACTIVATEAPP
// with FALSE, then with TRUE.
TEST(Xvfb, AnotherProgramActivatedThenThisOneSendsActivateAppBothTimes) {
    ActivationWnd w;
    ASSERT_TRUE(w.Create("Activation", WS_POPUP | WS_BORDER | WS_VISIBLE, {100, 100, 400, 300}, nullptr));
    w.SetForegroundWindow();
    ASSERT_TRUE(
        guikit::WaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 10000));
    guikit::ProcessEvents(100);
    w.heard.clear();

    OtherProgram other("quillon-other-program");
    // Its window found once it is mapped (named before that, it cannot take the focus) and given the
    // focus, as a click on it would.
    ASSERT_EQ(
        std::system("xdotool search --sync --onlyvisible --name quillon-other-program windowfocus --sync "
                    ">/dev/null"),
        0);
    EXPECT_TRUE(guikit::WaitFor([&] { return !w.heard.empty(); }, 10000));
    EXPECT_EQ(w.heard, std::vector<BOOL>{FALSE});

    // This program's window given the focus again, as a click on it would.
    ASSERT_EQ(std::system("xdotool search --sync --name '^Activation$' windowfocus --sync >/dev/null"), 0);
    EXPECT_TRUE(guikit::WaitFor([&] { return w.heard.size() >= 2; }, 10000));
    EXPECT_EQ(w.heard, (std::vector<BOOL>{FALSE, TRUE}));
}

} // namespace

} // namespace xvfb_tests
