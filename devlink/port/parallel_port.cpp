// Parallel port on Linux: ppdev (/dev/parportN) with the data, status and control registers.
#include "ctrl_zol/parallel_device.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace ctrl_zol {
namespace {

// The port's I/O base as the kernel reports it; -1 when unknown.
long PortBase(const std::string& path) {
    // The last path component selects the kernel's entry: "/dev/parport0" reads
    // /proc/sys/dev/parport/parport0/base-addr.
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::ifstream in("/proc/sys/dev/parport/" + name + "/base-addr");
    long base = -1;
    if (!(in >> base)) return -1;
    return base;
}

// Turns reads and writes at I/O port addresses into ppdev requests. It owns the claimed
// descriptor; fd_ is -1 once closed, and accesses then fail.
class PpdevParallel final : public ParallelDevice {
  public:
    PpdevParallel(int fd, long base) : fd_(fd), base_(base) {}
    ~PpdevParallel() override { Close(); }

    bool ReadPort(uint16_t port, uint8_t& value) override {
        unsigned char byte = 0;
        unsigned long request = 0;
        switch (Register(port)) {
        case 0:
            request = PPRDATA;
            break;
        case 1:
            request = PPRSTATUS;
            break;
        case 2:
            request = PPRCONTROL;
            break;
        default:
            return false;
        }
        // The caller's value changes only after a successful request. PortIn depends on this: it
        // passes in 0xFF and returns that when the read fails.
        if (fd_ < 0 || ioctl(fd_, request, &byte) != 0) return false;
        value = byte;
        return true;
    }

    bool WritePort(uint16_t port, uint8_t value) override {
        unsigned char byte = value;
        unsigned long request = 0;
        switch (Register(port)) {
        case 0:
            request = PPWDATA;
            break;
        case 2:
            request = PPWCONTROL;
            break;
        default:
            return false; // the status register cannot be written
        }
        return fd_ >= 0 && ioctl(fd_, request, &byte) == 0;
    }

    bool Close() override {
        // A repeated Close returns false and does nothing, so the destructor may follow an
        // explicit Close.
        if (fd_ < 0) return false;
        ioctl(fd_, PPRELEASE);
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

  private:
    // 0 data, 1 status, 2 control; -1 for an address outside the port.
    int Register(uint16_t port) const {
        // Without a known base the two low address bits pick the register: 0x378 gives 0 (data),
        // 0x37A gives 2 (control), and 0x37B gives 3, which is refused.
        if (base_ < 0) return (port & 3) == 3 ? -1 : port & 3;
        const long offset = static_cast<long>(port) - base_;
        return offset >= 0 && offset <= 2 ? static_cast<int>(offset) : -1;
    }

    int fd_;
    long base_;
};

std::mutex g_openerLock;
ParallelDeviceOpener g_opener;

} // namespace

std::shared_ptr<ParallelDevice> OpenPpdevParallel(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // PPEXCL only asks for exclusive use and takes effect at the claim, so it has to come before
    // PPCLAIM.
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<PpdevParallel>(fd, PortBase(path));
}

void SetParallelDeviceOpener(ParallelDeviceOpener opener) {
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = std::move(opener);
}

std::shared_ptr<ParallelDevice> OpenParallelDevice() {
    ParallelDeviceOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        // The opener is copied under the lock and called after it is released, so an opener that
        // itself calls SetParallelDeviceOpener does not deadlock on the mutex.
        opener = g_opener;
    }
    if (opener) return opener();
    // An empty variable counts as unset and falls back to the first port.
    const char* env = std::getenv("QUILLON_PARPORT");
    return OpenPpdevParallel(env && *env ? env : "/dev/parport0");
}

} // namespace ctrl_zol
