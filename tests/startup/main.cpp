// The start-up tests run in a network namespace of their own (loopback only): detection flushes the
// PC's ARP cache and probes every COM port, whose paths are mapped away from the machine's serial ports.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "guikit/gui_kit.h"

namespace {

bool LoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq r{};
    std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &r) == 0;
    r.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &r) == 0;
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        std::perror("unshare");
        return 1;
    }
    if (!LoopbackUp()) {
        std::fprintf(stderr, "loopback of the test namespace is down\n");
        return 1;
    }
    for (int n = 1; n <= 10; ++n) {
        const std::string key = "QUILLON_COM" + std::to_string(n);
        setenv(key.c_str(), ("/nonexistent/quillon-com" + std::to_string(n)).c_str(), 1);
    }
    return guikit::RunTests(argc, argv);
}
