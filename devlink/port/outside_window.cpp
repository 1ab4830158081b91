/*
 * Carries coded messages between processes of one user over Unix sequenced-packet sockets, with
 * one socket file for each window title. Sender and listener derive the same path from the title,
 * so they meet without any registration. A message is a 4-byte little-endian code followed by the
 * payload, and the answer is the handler's result as 4 little-endian bytes. The listener works on
 * its own thread and polls in 20 ms slices so that its destructor can stop it.
 */
#include "ctrl_zol/outside_window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ctrl_zol {

namespace {

constexpr int kAnswerTimeoutMs = 1000;
constexpr size_t kMaxMessage = 256 * 1024;

// Accepts a real directory (lstat does not follow a symbolic link) that the effective user owns,
// with no group or other permission bits. Mode 0700 passes; 0750 fails because 0750 & 077 leaves
// 050.
bool FolderIsSafe(const std::string& folder) {
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& sa) {
    sa = {};
    sa.sun_family = AF_UNIX;
    // The terminating NUL has to fit too, so a path exactly as long as sun_path is refused and the
    // copy of size() + 1 bytes stays in bounds.
    if (path.size() >= sizeof sa.sun_path) return false;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

} // namespace

std::string OutsideWindowFolder() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/quillon-g";
    return "/tmp/quillon-g-" + std::to_string(geteuid());
}

// Bytes other than ASCII letters and digits become underscores, so a slash in a title cannot lead
// out of the folder. "Main 1" gives Main_1.sock.
std::string OutsideWindowPath(const std::string& title) {
    std::string name;
    for (char c : title) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return OutsideWindowFolder() + "/" + name + ".sock";
}

bool OutsideWindowExists(const std::string& title) {
    if (!FolderIsSafe(OutsideWindowFolder())) return false;
    struct stat st {};
    return lstat(OutsideWindowPath(title).c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Returns the handler's answer, or 0 on any failure, so a handler that answers 0 looks the same as
// no listener.
int SendCopyData(const std::string& title, uint32_t code, const void* data, size_t size) {
    if (size > kMaxMessage - 4 || !FolderIsSafe(OutsideWindowFolder())) return 0;
    sockaddr_un sa;
    if (!MakeAddress(OutsideWindowPath(title), sa)) return 0;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int result = 0;
    // Code and payload go out in one send, because the socket type keeps each send as one record
    // and Serve expects both in a single recv.
    std::vector<uint8_t> message(4 + size);
    PutLe32(message.data(), code);
    if (size) std::memcpy(message.data() + 4, data, size);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()) &&
        WaitFor(fd, POLLIN, kAnswerTimeoutMs)) {
        uint8_t answer[4];
        if (recv(fd, answer, sizeof answer, 0) == 4) result = static_cast<int32_t>(GetLe32(answer));
    }
    close(fd);
    return result;
}

OutsideWindowListener::OutsideWindowListener(const std::string& title, Handler handler)
    : m_path(OutsideWindowPath(title)), m_handler(std::move(handler)) {
    const std::string folder = OutsideWindowFolder();
    mkdir(folder.c_str(), 0700);
    sockaddr_un sa;
    if (!FolderIsSafe(folder) || !MakeAddress(m_path, sa)) return;
    // A socket file already at this path would make bind fail, so the name is freed first.
    unlink(m_path.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    // Run reads m_fd, so it is set before the thread starts.
    m_fd = fd;
    m_thread = std::thread([this] { Run(); });
}

OutsideWindowListener::~OutsideWindowListener() {
    m_stop = true;
    // The join comes before the close, because Run still polls m_fd until it sees the stop flag.
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_path.c_str());
    }
}

void OutsideWindowListener::Run() {
    while (!m_stop) {
        if (!WaitFor(m_fd, POLLIN, 20)) continue;
        int c = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        Serve(c);
        close(c);
    }
}

// Answers one connection until its peer closes or the listener stops; other clients wait in the
// listen backlog meanwhile.
void OutsideWindowListener::Serve(int connection) {
    std::vector<uint8_t> buffer(kMaxMessage);
    while (!m_stop) {
        if (!WaitFor(connection, POLLIN, 20)) continue;
        ssize_t n = recv(connection, buffer.data(), buffer.size(), 0);
        // Covers a closed peer (0), an error (-1) and a message too short to hold the code.
        if (n < 4) return;
        std::vector<uint8_t> data(buffer.begin() + 4, buffer.begin() + n);
        uint8_t answer[4];
        PutLe32(answer, static_cast<uint32_t>(m_handler(GetLe32(buffer.data()), data)));
        send(connection, answer, sizeof answer, MSG_NOSIGNAL);
    }
}

} // namespace ctrl_zol
