// The helper library's exports, monitors, display mode, ping and trace line.
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/outside_window.h"
#include "moduledb/exported_helpers.h"

namespace exported_library_tests {

namespace {

// Runs a shell command and returns its standard output. A pipe that can't be opened gives an empty
// string, as does a command that prints nothing, so callers check for empty first.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST(ExportedLibrary, ExportsExactlyTheTwelveFunctions) {
    // -D lists the dynamic symbols, --defined-only drops the imported ones, and -C restores the
    // parameter lists, so a changed signature fails the test as well as a changed name.
    const std::string out = Output(std::string("nm -DC --defined-only ") + QUILLON_HELPERS_LIBRARY);
    ASSERT_FALSE(out.empty());
    std::set<std::string> names;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // "<address> <kind> <name>"
        const size_t first = line.find(' ');
        // Without a first space, first + 1 wraps round to 0 and this search finds nothing either,
        // so the line is skipped below.
        const size_t second = line.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        // The rest of the line is taken whole because demangled names hold spaces themselves, as
        // in "size16x(int, WRect*)".
        names.insert(line.substr(second + 1));
    }
    const std::set<std::string> expected = {
        "getmonitor_info(monitorinfo*)",
        "Set_Screen(unsigned char*, int, int, int, int, int, int)",
        "rateAtoN(int, int, WRect*)",
        "rateNto43(int, int, WRect*, int, int, int, int, int, int)",
        "size16x(int, WRect*)",
        "ZOL4size16x(int, int, int, WRect*)",
        "checkposition(WRect*, int, int)",
        "checksize(int, WRect*)",
        "GetVideoWndSize(double, double, double, double, POINT, RECT*)",
        "GetImageWndSize(double, double, double, double, POINT, RECT*)",
        "JRP_PingIP(char const*)",
        "JRP_TRACE_DATA(char const*)",
    };
    // Comparing whole sets catches an extra export as well as a missing one.
    EXPECT_EQ(names, expected);
}

class WithScreens : public ::testing::Test {
  protected:
    // QGuiApplication keeps references to argc and argv, so both are static and outlive this
    // function. The qGuiApp test avoids a second application object, since Qt allows one per
    // process.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "moduledb_exports_tests";
        static char* argv[] = {name, nullptr};
        if (!qGuiApp) s_app = new QGuiApplication(argc, argv);
    }
    static QGuiApplication* s_app;
};
QGuiApplication* WithScreens::s_app = nullptr;

TEST_F(WithScreens, MonitorInfoFollowsTheScreensQtReports) {
    monitorinfo info;
    // The filler makes a field that getmonitor_info leaves unwritten differ from a plausible 0.
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(getmonitor_info(&info), 1);
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(info.count, screens.size());
    const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(info.virtualleft, all.left());
    EXPECT_EQ(info.virtualtop, all.top());
    EXPECT_EQ(info.virtualwidth, all.width());
    EXPECT_EQ(info.virtualheight, all.height());
    // The count above is compared with the full number of screens, but the entries are read just
    // up to kMaxMonitors.
    for (int i = 0; i < screens.size() && i < kMaxMonitors; ++i) {
        QScreen* s = screens[i];
        const QRect g = s->geometry();
        EXPECT_EQ(info.rect[i].left, g.left());
        EXPECT_EQ(info.rect[i].top, g.top());
        // Right and bottom lie one past the last pixel. QRect::right() would give left + width -
        // 1, hence the sum.
        EXPECT_EQ(info.rect[i].right, g.left() + g.width());
        EXPECT_EQ(info.rect[i].bottom, g.top() + g.height());
        EXPECT_EQ(info.rect[i].width, g.width());
        EXPECT_EQ(info.rect[i].height, g.height());
        EXPECT_EQ(info.bitsperpixel[i], s->depth() == 24 ? 32 : s->depth()); // 24-bit colour: 32 bits a pixel
        // Qt reports a fractional rate, so 59.94 has to arrive as 60.
        EXPECT_EQ(info.frequency[i], qRound(s->refreshRate()));
        EXPECT_EQ(info.primary[i], s == QGuiApplication::primaryScreen() ? 1 : 0);
        // Names are cut to 31 bytes, which leaves room for the terminator in 32.
        EXPECT_STREQ(info.device[i], s->name().toLocal8Bit().left(31).constData());
        EXPECT_EQ(info.hmonitor[i], reinterpret_cast<HMONITOR>(s));
    }
    EXPECT_GT(info.captionheight, 0);
    EXPECT_GT(info.menuheight, 0);
}

TEST_F(WithScreens, SetScreenFailsAndChangesNothing) {
    monitorinfo before, after;
    // Both structures start as zeros so that padding bytes can't make the memcmp below differ.
    std::memset(&before, 0, sizeof before);
    std::memset(&after, 0, sizeof after);
    getmonitor_info(&before);
    unsigned char device[32] = {};
    // Copying one byte less than the buffer keeps its last zero as the terminator.
    std::memcpy(device, before.device[0], sizeof device - 1);
    EXPECT_EQ(Set_Screen(device, 0, 0, 640, 480, 60, 32), DISP_CHANGE_FAILED);
    EXPECT_EQ(Set_Screen(nullptr, 0, 0, 0, 0, 0, 0), DISP_CHANGE_FAILED);
    getmonitor_info(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(JRPPingIP, LoopbackAnswersAndBadAddressesAreRefused) {
    EXPECT_EQ(JRP_PingIP("127.0.0.1"), 1ul);
    // Null and empty share one result, distinct from the one for malformed text. The value is 32
    // bits wide, so it is not the same as -1 where unsigned long has 64 bits.
    EXPECT_EQ(JRP_PingIP(""), 0xFFFFFFFFul);
    EXPECT_EQ(JRP_PingIP(nullptr), 0xFFFFFFFFul);
    const unsigned long kInvalid = 87;
    // Covers a missing part, a host name, a trailing blank, a part above 255 and an overlong
    // address.
    for (const char* bad :
         {"127.0.0", "localhost", "127.0.0.1 ", "300.1.1.1", "127.0.0.1.127.0.0.1.127.0.0.1"})
        EXPECT_EQ(JRP_PingIP(bad), kInvalid) << bad;
    // Far longer than any address, and not terminated within 20 characters: only 20 are looked at.
    std::string longText(4096, '1');
    EXPECT_EQ(JRP_PingIP(longText.c_str()), kInvalid);
}

// Gives each test a runtime folder of its own and puts the previous setting back afterwards.
class TraceViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied because setenv may invalidate the pointer from getenv. m_hadOld
        // tells an unset variable from one set to an empty string, so TearDown restores the right
        // state.
        m_old = old ? old : "";
        m_hadOld = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    TempDir m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(TraceViewer, LineIsSentAsOneBlockCappedAt5000) {
    // The mutex and the list are declared outside the block so that they outlive the viewer whose
    // callback uses them.
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> got;
    {
        ctrl_zol::OutsideWindowListener viewer("TRACE  DATA  COMMAND",
                                               [&](uint32_t code, const std::vector<uint8_t>& data) {
                                                   std::lock_guard<std::mutex> hold(lock);
                                                   got.emplace_back(code, data);
                                                   return 1;
                                               });
        ASSERT_TRUE(viewer.IsListening());
        // A repeating alphabet, unlike a single letter, shows up bytes that are lost or shifted.
        std::string text(6000, 'x');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        JRP_TRACE_DATA(text.c_str());
        JRP_TRACE_DATA("short line");
    }
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 0u);
    ASSERT_EQ(got[0].second.size(), 5004u);
    const uint8_t* block = got[0].second.data();
    // The length is stored with its lowest byte first: 5000 is 0x1388, so the block starts 0x88,
    // 0x13, 0, 0.
    EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24, 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(block[4 + i], 'a' + i % 26) << i;
    const uint8_t* second = got[1].second.data();
    EXPECT_EQ(second[0], 10);
    // 11 bytes are the 10 characters plus the terminator.
    EXPECT_EQ(std::memcmp(second + 4, "short line", 11), 0);
}

TEST_F(TraceViewer, NothingHappensWithoutTheViewer) {
    // Passes if the call simply returns; there is no result to check.
    JRP_TRACE_DATA("nobody listens");
}

} // namespace

} // namespace exported_library_tests
