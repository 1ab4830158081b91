/*
 * Builds the pair by running ip commands through the shell, and runs test code on threads that
 * have entered one side. The constructor stops at the first step that fails and leaves the reason
 * in m_why; m_ok turns true only at the end, so callers check Ok() first. Entering a namespace
 * changes the calling thread alone, which is why RunIn and StartIn each use a new thread and the
 * test's own thread stays where it was.
 */
#include "netns_pair.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace netns_test {

namespace {

// Joined to the process ID it keeps names apart within and across processes: process 1234 gets
// qgpc1234_0, then qgpc1234_1.
std::atomic<int> g_counter{0};

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether this process may make a network namespace (root without CAP_SYS_ADMIN, as in an
// unprivileged container, may not); tried on a thread of its own, which drops it again.
bool MayUnshare() {
    bool ok = false;
    std::thread([&] { ok = ::unshare(CLONE_NEWNET) == 0; }).join();
    return ok;
}

void Enter(const std::string& name) {
    const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::setns(fd, CLONE_NEWNET);
        ::close(fd);
    }
}

} // namespace

NetnsPair::NetnsPair() {
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(g_counter++);
    m_pc = "qgpc" + tag;
    m_far = "qgfar" + tag;
    if (::geteuid() != 0 || !MayUnshare()) {
        // Set only here, so a missing ip or a failed command counts as a failure, not as a reason
        // to skip.
        m_refused = true;
        m_why = "no permission to create network namespaces";
        return;
    }
    if (!Run("command -v ip")) {
        m_why = "ip is not installed (iproute2, cmake/debian-packages.txt)";
        return;
    }
    if (!Run("ip netns add " + m_pc) || !Run("ip netns add " + m_far)) {
        m_why = "ip netns add failed";
        return;
    }
    // Order matters: b0 is created straight inside the far namespace, which must exist by now, and
    // a default route is refused while its device is down.
    const bool ok =
        Run("ip -n " + m_pc + " link add a0 type veth peer name b0 netns " + m_far) &&
        Ip(true, "addr add 10.9.0.1/24 broadcast 10.9.0.255 dev a0") && Ip(true, "link set a0 up") &&
        Ip(true, "link set lo up") && Ip(true, "route add default dev a0") &&
        Ip(false, "addr add 10.9.0.2/24 broadcast 10.9.0.255 dev b0") && Ip(false, "link set b0 up") &&
        Ip(false, "link set lo up") && Ip(false, "route add default dev b0");
    if (!ok) {
        m_why = "veth pair could not be set up";
        return;
    }
    m_ok = true;
}

// Also runs after an early return above; deleting a namespace that was not made just fails, and
// the result is dropped.
NetnsPair::~NetnsPair() {
    Run("ip netns del " + m_pc);
    Run("ip netns del " + m_far);
}

bool NetnsPair::Ip(bool pc, const std::string& args) {
    return Run("ip -n " + Name(pc) + " " + args);
}

std::string NetnsPair::IpOutput(bool pc, const std::string& args) {
    std::string out;
    if (std::FILE* p = ::popen(("ip -n " + Name(pc) + " " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

void NetnsPair::RunIn(bool pc, const std::function<void()>& fn) {
    const std::string name = Name(pc);
    std::thread t([&] {
        Enter(name);
        fn();
    });
    t.join();
}

std::function<void()> NetnsPair::StartIn(bool pc, std::function<void()> fn) {
    // Name and function are held by value because StartIn returns while the thread runs. The
    // shared pointer makes the returned function copyable, which std::function requires. Call it
    // before the last copy goes, or destroying the joinable thread ends the program; a second call
    // does nothing.
    auto t = std::make_shared<std::thread>([name = Name(pc), fn = std::move(fn)] {
        Enter(name);
        fn();
    });
    return [t] {
        if (t->joinable()) t->join();
    };
}

} // namespace netns_test
