/*
 * Captures what the library hands to its host, so that tests can check it. HookLog is one shared
 * log filled by the installed hooks, and TraceViewer collects the messages that arrive on the
 * trace channel. Both guard their lists with a mutex and hand out copies, and the wait functions
 * poll those copies. Install must run before the code under test, and Uninstall afterwards takes
 * the hooks away again. A private runtime folder is set up before the first test.
 */
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace devlink_test {

namespace {

// Each test process gets its own runtime folder, so parallel tests never share a trace viewer.
class PrivateRuntimeDir : public ::testing::Environment {
  public:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string constant. If it
        // fails, m_dir stays empty, the environment is left as it was and TearDown removes
        // nothing.
        char pattern[] = "/tmp/devlink-test-XXXXXX";
        if (const char* dir = mkdtemp(pattern)) {
            m_dir = dir;
            setenv("XDG_RUNTIME_DIR", dir, 1);
        }
    }
    void TearDown() override {
        if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
    }

  private:
    std::string m_dir;
};

// The initialiser registers the environment before main runs. GoogleTest takes ownership of the
// object, so it is not deleted here.
[[maybe_unused]] auto* const g_runtimeDir = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeDir);

} // namespace

HookLog& HookLog::Get() {
    static HookLog log;
    return log;
}

void HookLog::Install() {
    // The log outlives the single test, so entries of the test before must go first.
    Clear();
    ctrl_zol::HostHooks hooks;
    hooks.postMessage = [](HWND wnd, UINT msg, WPARAM w, LPARAM l) {
        auto& log = Get();
        std::lock_guard lock(log.m_mutex);
        log.m_posts.push_back({wnd, msg, w, l});
    };
    hooks.traceLine = [](HWND, UINT msg, std::string text) {
        auto& log = Get();
        std::lock_guard lock(log.m_mutex);
        // Texts under other message numbers are dropped, so TraceLines() holds network trace lines
        // only.
        if (msg == ctrl_zol::kMsgNetTraceLine) log.m_lines.push_back(std::move(text));
    };
    hooks.messageBox = [](const std::string& caption, const std::string& text, UINT flags) {
        auto& log = Get();
        std::lock_guard lock(log.m_mutex);
        log.m_boxes.push_back({caption, text, flags});
    };
    ctrl_zol::SetHostHooks(hooks);
}

void HookLog::Uninstall() {
    ctrl_zol::SetHostHooks({});
}

void HookLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_posts.clear();
    m_lines.clear();
    m_boxes.clear();
}

std::vector<HookLog::Post> HookLog::Posts() {
    std::lock_guard lock(m_mutex);
    return m_posts;
}

std::vector<std::string> HookLog::TraceLines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<HookLog::Box> HookLog::Boxes() {
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

bool HookLog::WaitPost(UINT msg, WPARAM wParam, int timeoutMs) {
    return WaitUntil(
        [&] {
            // Posts() takes the lock anew for each poll and frees it in between, so the hook can
            // add entries during the wait.
            for (const auto& p : Posts())
                if (p.msg == msg && p.wParam == wParam) return true;
            return false;
        },
        timeoutMs);
}

// The whole line must match, while TraceViewer::Has accepts a part of it.
bool HookLog::HasTraceLine(const std::string& text) {
    return CountTraceLine(text) > 0;
}

int HookLog::CountTraceLine(const std::string& text) {
    int n = 0;
    for (const auto& line : TraceLines())
        n += line == text;
    return n;
}

// A message is a four-byte number followed by text. Each one is stored and answered with the fixed
// value given here.
TraceViewer::TraceViewer(int32_t answer)
    : m_listener(ctrl_zol::kTraceViewerTitle,
                 [this, answer](uint32_t code, const std::vector<uint8_t>& data) {
                     // The length stays -1 and the text empty if the message is shorter than four
                     // bytes.
                     Line line{code, -1, {}, data.size()};
                     if (data.size() >= 4) {
                         std::memcpy(&line.length, data.data(), 4);
                         const char* text = reinterpret_cast<const char*>(data.data() + 4);
                         // The text ends at the first zero byte or at the end of the data: a
                         // 10-byte message gives at most 6 characters.
                         line.text.assign(text, strnlen(text, data.size() - 4));
                     }
                     std::lock_guard lock(m_mutex);
                     m_lines.push_back(std::move(line));
                     return answer;
                 }) {}

std::vector<TraceViewer::Line> TraceViewer::Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool TraceViewer::Has(const std::string& part) {
    for (const auto& l : Lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

// For lines that may still be on their way; Has looks only once.
bool TraceViewer::WaitFor(const std::string& part, int timeoutMs) {
    return WaitUntil([&] { return Has(part); }, timeoutMs);
}

} // namespace devlink_test
