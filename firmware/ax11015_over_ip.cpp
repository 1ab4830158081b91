// The network chip's firmware over Ethernet: for the length of one job the PC answers the chip's boot
// loader as its BOOTP server and serves it the file in numbered 512-byte blocks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "startup/ax11015_boot.h"
#include "startup/discovery.h"
#include "startup/net_wrappers.h"

namespace {

// Feeds firmware to the chip's boot loader over the network. UpdateAX11015OverIP first asks the
// module for burn mode over TCP; BurnAX11015CB_MainFuntion instead answers the boot menu on the
// serial port. Both then call UploadAX11015Firmware, which waits for the boot request, offers an
// address, takes the file request and sends the blocks, each one acknowledged before the next. It
// returns 1 when sent, 0 when a step failed, and 2 when the address check or a block failed. The
// PC address, the chip's last octet and its port are kept in m_NetJob.
constexpr DWORD kLoopback = 0x7F000001;
// The TFTP port, where the chip's file request arrives; the blocks themselves leave from
// kDataPort.
constexpr int kFilePort = 69;
constexpr int kDataPort = 1163;
constexpr int kModulePort = 20036;
// 512 KiB, or 1024 blocks, so block numbers fit easily into their two bytes.
constexpr std::size_t kImageBuffer = 524288;
constexpr int kBlock = 512;
constexpr int kNameLength = 23;
constexpr int kProgressCaption = 30; // "Update AX11015 Firmware!!"
constexpr const char* kAcceptedNames[] = {"KV-Ostrell4x1v-CB.bin", "128-pin.bin", "KV-HYD2x2v-CB.bin",
                                          "KV-Halvard-CB.bin"};

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

std::string Dotted(DWORD a) {
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// The progress window's status line or its second line, repainted.
void ShowLine(D_Progress* progress, bool second, const std::string& text) {
    if (!progress) return;
    if (CStatic* line = second ? progress->m_Second : progress->m_Status) line->SetWindowText(text);
    progress->RedrawWindow();
}

DWORD ChipAddress(DWORD pc, BYTE last) {
    // The chip shares the PC's first three octets: PC 0x11223344 with last octet 0x55 gives
    // 0x11223355.
    return (pc & 0xFFFFFF00u) | last;
}

// A UDP socket of the job, closed on every way out.
class JobSocket {
  public:
    JobSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~JobSocket() { Close(); }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    JobSocket(const JobSocket&) = delete;
    JobSocket& operator=(const JobSocket&) = delete;
    bool Open() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        // Marks the socket closed, so the destructor does not close a descriptor number that may
        // have been reused since.
        m_fd = -1;
    }
    bool BindToDevice(const std::string& device) {
        // An empty name is refused because for this option it would lift the binding instead of
        // setting one.
        return !device.empty() && ::setsockopt(m_fd, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(),
                                               static_cast<socklen_t>(device.size())) == 0;
    }
    bool Bind(DWORD address, int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        // Callers pass the address and port in host order; the conversion to network order happens
        // here.
        a.sin_addr.s_addr = htonl(address);
        return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }

  private:
    int m_fd;
};

// One received datagram with its sender. Address and port are in host order, so they compare
// directly with ChipAddress.
struct Datagram {
    std::vector<BYTE> bytes;
    DWORD from = 0;
    int fromPort = 0;
};

// The first datagram within timeoutMs that `accept` takes; others are dropped and the wait goes on.
bool ReceiveAccepted(int fd, int timeoutMs, const std::function<bool(const Datagram&)>& accept,
                     Datagram* out) {
    // The deadline is fixed once, so a stream of unwanted datagrams cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // An interrupted wait resumes with the time that is left.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        Datagram d;
        // Longer datagrams are cut to 1024 bytes.
        d.bytes.resize(1024);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A failed receive does not end the wait; the deadline does.
        if (n < 0) continue;
        d.bytes.resize(static_cast<std::size_t>(n));
        d.from = ntohl(from.sin_addr.s_addr);
        d.fromPort = ntohs(from.sin_port);
        // The predicate may also keep what it parsed: the boot request is filled in this way.
        if (!accept(d)) continue;
        *out = std::move(d);
        return true;
    }
}

// The name of a file request: from byte 2, at most 23 bytes, up to its terminator.
std::string RequestedName(const std::vector<BYTE>& request) {
    std::string name;
    // The first two bytes of a TFTP request are its opcode. The size test covers a name that lacks
    // its terminator.
    for (std::size_t i = 2; i < request.size() && name.size() < kNameLength && request[i]; ++i)
        name += static_cast<char>(request[i]);
    return name;
}

bool Accepted(const std::string& name) {
    for (const char* a : kAcceptedNames)
        if (strcasecmp(name.c_str(), a) == 0) return true;
    return false;
}

// Up to `want` bytes of a TCP stream, at most `reads` reads `pauseMs` apart; false on a failed read.
bool ReadStream(NET_SOCKET s, BYTE* buffer, int want, int reads, int pauseMs, int* got) {
    *got = 0;
    // Running out of reads still returns true with fewer bytes, so callers check the count as
    // well.
    for (int r = 0; r < reads && *got < want; ++r) {
        if (r > 0) Sleep(static_cast<DWORD>(pauseMs));
        const int n = NET_Recv(s, buffer + *got, want - *got);
        // Zero means the peer closed the connection and counts as a failure, like an error.
        if (n <= 0) return false;
        *got += n;
    }
    return true;
}

// The module's burn mode over its TCP port: greeting, command, acknowledgement. False with the box
// shown.
bool AskBurnMode(CWnd* owner, const std::string& address) {
    const NET_SOCKET s = NET_CreateSocket();
    // Every failure path ends here, so the socket is closed before the box waits for the operator.
    const auto fail = [&](const char* text) {
        if (s >= 0) NET_CloseSocket(s);
        MessageBox(owner, text, "Warning", MB_ICONEXCLAMATION);
        return false;
    };
    if (s < 0) return fail("Didn't Find Any Module!");
    // Limits each receive to one second, so a silent module fails the read instead of blocking the
    // dialog.
    timeval tv{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (!NET_ConnectWithin(s, address.c_str(), kModulePort, 5000)) return fail("Didn't Find Any Module!");
    BYTE greeting[7] = {};
    int got = 0;
    if (!ReadStream(s, greeting, 7, 201, 10, &got) || got < 7) return fail("Didn't Find Any Module!");
    Trace("Connect OK");
    // The low four bits of the greeting's first byte move up and the lower half is filled with
    // ones: 0x03 gives 0x3F, and 0x25 gives 0x5F after the cast. The command then carries this
    // byte with its complement, 0x3F with 0xC0.
    const BYTE a = static_cast<BYTE>(greeting[0] * 16 + 15);
    const BYTE command[10] = {0x55, 0xAA, a, static_cast<BYTE>(0xFF - a), 0x03, 0xFC, 0x82, 0x21, 0x01, 0x00};
    if (NET_Send(s, command, sizeof command) != static_cast<int>(sizeof command))
        return fail("Didn't Find Any Module!");
    BYTE reply[5] = {};
    if (!ReadStream(s, reply, 5, 5, 10, &got) || got < 5) return fail("Didn't Find Any Module!");
    // The reply holds two pairs of a byte and its complement, so each pair must add up to 0xFF.
    // The fifth byte is read but not examined.
    if ((reply[0] + reply[1]) != 0xFF || (reply[2] + reply[3]) != 0xFF) return fail("Return data failure!");
    Trace("Burn Mode OK");
    NET_CloseSocket(s);
    return true;
}

} // namespace

// Without recheck this chooses m_PCAddress: none gives 0, a single address is taken, and several
// are offered in turn. With recheck it tests whether the PC still has a usable address, and a good
// choice stays as it is. Loopback in m_PCAddress marks the address as lost, which the serial path
// tests for later.
bool D_UpdataBIOS::CheckPCAddress(bool recheck) {
    NetworkChipJob& job = m_NetJob;
    DWORD field = 0;
    m_CBIP.GetAddress(field);
    FreeIPTable({&field, 1});
    const std::vector<DWORD> found = PCAddresses();
    for (DWORD a : found)
        Trace(Dotted(a));
    const auto ask = [&] {
        // Stops at the first address the operator accepts; when all are declined, m_PCAddress
        // keeps its previous value.
        for (DWORD a : found)
            if (MessageBox(this, "Found PC IP => Use IP " + Dotted(a) + " update!!", "Warning",
                           MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
                job.m_PCAddress = a;
                return;
            }
    };
    if (!recheck) {
        job.m_PCAddress = 0;
        if (found.size() <= 1)
            job.m_PCAddress = found.empty() ? 0 : found.front();
        else
            ask();
        return job.m_PCAddress != 0 && job.m_PCAddress != kLoopback;
    }
    if (found.size() <= 1) {
        if (!found.empty() && found.front() != 0 && found.front() != kLoopback) return true;
        job.m_PCAddress = kLoopback;
        return false;
    }
    if (job.m_PCAddress != kLoopback) return true;
    ask();
    return true;
}

int D_UpdataBIOS::UploadAX11015Firmware(int mode) {
    NetworkChipJob& job = m_NetJob;
    // The image buffer lives only inside this call.
    struct ImageRelease {
        NetworkChipJob& job;
        ~ImageRelease() {
            std::vector<BYTE>().swap(job.m_pImage);
            job.m_nImageLen = 0;
        }
    } release{job};
    auto status = [this](const std::string& text) { ShowLine(m_pProgress, false, text); };
    auto second = [this](const std::string& text) { ShowLine(m_pProgress, true, text); };

    DWORD field = 0;
    m_CBIP.GetAddress(field);
    FreeIPTable({&field, 1});
    // The operator's address supplies just its last octet; the network part comes from the PC
    // address.
    job.m_ChipLastOctet = static_cast<BYTE>(field & 0xFF);
    job.m_ChipPort = 0;

    if (mode == 1) {
        // A failed address check returns 2, which keeps it apart from the steps that return 0.
        if (!CheckPCAddress(false) || !CheckPCAddress(true)) return 2;
        if (field == 0) return 0;
        FreeIPTable({&field, 1});
        const std::string module = Dotted(field);
        auto link = std::make_unique<CZOL_Net>();
        // A module that does not pass CheckIP is not asked for burn mode; the job goes straight to
        // waiting for its boot request.
        if (link->CheckIP(module.c_str(), 1) && !AskBurnMode(this, module)) return 0;
    }
    const DWORD pc = job.m_PCAddress;
    const DWORD chip = ChipAddress(pc, job.m_ChipLastOctet);

    // The chip has no address yet: its request is a broadcast, taken on the PC address's interface only.
    BootRequest request;
    {
        JobSocket boot;
        if (!boot.Open()) {
            Trace("error 8 ");
            return 0;
        }
        // The socket is bound to any address, because one bound to the PC's own address would not
        // receive broadcasts; the device binding limits it to the one interface.
        if (!boot.BindToDevice(InterfaceOf(pc)) || !boot.Bind(INADDR_ANY, kDhcpServerPort)) {
            Trace("error 5 ");
            return 0;
        }
        // Parsing doubles as the filter, and the accepted request stays in `request` for the
        // offers below.
        const auto isRequest = [&](const Datagram& d) {
            return ParseBootRequest(d.bytes.data(), static_cast<int>(d.bytes.size()), &request);
        };
        Datagram d;
        if (!ReceiveAccepted(boot.Fd(), job.m_nReceiveTimeoutMs, isRequest, &d)) {
            Trace("Rev BOOTP again");
            if (!ReceiveAccepted(boot.Fd(), job.m_nReceiveTimeoutMs, isRequest, &d)) {
                Trace("Rev BOOTP Error " + std::to_string(ETIMEDOUT));
                return 0;
            }
        }
        Trace("Rev BOOTP");
    }

    Datagram fileRequest;
    {
        JobSocket files;
        if (!files.Open()) {
            Trace("error 6 ");
            return 0;
        }
        // Bound before the offer goes out, so the chip's file request cannot arrive while nobody
        // listens.
        if (!files.Bind(pc, kFilePort)) {
            const int error = errno;
            second("");
            Trace("error7 " + Hex(error));
            return 0;
        }
        second("Update AX11015 Firmware!! AX11015 use IP address : " + Dotted(chip));
        SendDHCPOffer(pc, job.m_ChipLastOctet, 0, request);
        // Accepts datagrams from the offered address alone, and just those long enough to hold
        // something after the opcode.
        const auto fromChip = [&](const Datagram& d) { return d.from == chip && d.bytes.size() > 2; };
        if (!ReceiveAccepted(files.Fd(), job.m_nReceiveTimeoutMs, fromChip, &fileRequest)) {
            Trace("SendDHCP again");
            // The offer may have been lost, so it is repeated once before the job gives up.
            SendDHCPOffer(pc, job.m_ChipLastOctet, 0, request);
            if (!ReceiveAccepted(files.Fd(), job.m_nReceiveTimeoutMs, fromChip, &fileRequest)) return 0;
        }
    }
    // A file name outside the list ends the job before the image is read.
    if (!Accepted(RequestedName(fileRequest.bytes))) return 0;
    // Under TFTP the transfer continues with the port the request came from, so the blocks go
    // there and not to port 69.
    job.m_ChipPort = static_cast<uint16_t>(fileRequest.fromPort);
    Trace("AX11015 Request");

    const std::string& path = m_Files[mode == 0 ? kAX11015CB : kHYD2x2vCB].path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    job.m_pImage.assign(kImageBuffer, 0);
    job.m_nImageLen = static_cast<int>(std::fread(job.m_pImage.data(), 1, kImageBuffer, file));
    // A byte left over after a full buffer means the file is too long; a file of exactly 524288
    // bytes passes.
    const bool longer = std::fgetc(file) != EOF;
    std::fclose(file);
    if (longer) {
        Trace("The image is larger than " + std::to_string(kImageBuffer) + " bytes");
        return 0;
    }
    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    if (bar) {
        bar->SetRange32(0, job.m_nImageLen);
        bar->SetPos(0);
    }

    JobSocket data;
    if (!data.Open() || job.m_nImageLen == 0) {
        Trace("error 1 " + Hex(errno));
        return 0;
    }
    if (!data.Bind(pc, kDataPort)) {
        Trace("error 2 " + Hex(errno) + " myip ");
        return 0;
    }
    // Rounds up: 1025 bytes make three blocks of 512, 512 and 1.
    const int blocks = (job.m_nImageLen + kBlock - 1) / kBlock;
    std::vector<BYTE> packet(4 + kBlock);
    for (int n = 1; n <= blocks; ++n) {
        const int offset = (n - 1) * kBlock;
        const int size = std::min(kBlock, job.m_nImageLen - offset);
        status("Update Firmware   Block : " + std::to_string(n));
        // The TFTP data header: opcode 3, then the block number with its high byte first, so block
        // 300 is sent as 0x01 0x2C.
        packet[0] = 0;
        packet[1] = 3;
        packet[2] = static_cast<BYTE>(n >> 8);
        packet[3] = static_cast<BYTE>(n);
        std::memcpy(packet.data() + 4, job.m_pImage.data() + offset, static_cast<std::size_t>(size));
        // A failed send skips the wait for the acknowledgement.
        const auto sendAndWait = [&] {
            return SendAX11015Packet(data.Fd(), packet.data(), 4 + size, pc, job.m_ChipLastOctet,
                                     job.m_ChipPort) &&
                   RevAX11015Ack(data.Fd(), static_cast<WORD>(n), pc, job.m_ChipLastOctet, job.m_ChipPort,
                                 job.m_nAckTimeoutMs);
        };
        // Each block gets one repeat with the same number. After that the result is 2, which the
        // serial path does not retry.
        if (!sendAndWait() && !sendAndWait()) {
            Trace(size == kBlock && n < blocks ? "error 4 " : "error 3 ");
            return 2;
        }
        if (bar) bar->SetPos(offset + size);
    }
    return 1;
}

BOOL D_UpdataBIOS::UpdateAX11015OverIP() {
    int result = 0;
    {
        // The inner block ends the progress object before the message box appears.
        JobProgress progress(m_pProgress, kProgressCaption);
        result = UploadAX11015Firmware(1);
    }
    if (result == 1) {
        Trace("HYD2x2v");
        Beep(800, 50);
        MessageBox(this, "Reboot module...!!", "Warning", MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (result == 0) Trace("Halvard");
    return FALSE;
}

BOOL D_UpdataBIOS::BurnAX11015CB_MainFuntion() {
    NetworkChipJob& job = m_NetJob;
    auto link = std::make_unique<CZOL_Net>();
    if (!link->OpenCOM_IPConverter(m_CBCom.GetCurSel() + 1, 57600)) return FALSE;
    struct PortClose {
        CZOL_Net& link;
        // Closes the serial port on every early return; locals are destroyed in reverse order, so
        // the progress object goes first.
        ~PortClose() { link.CloseCOM(); }
    } closePort{*link};
    JobProgress progress(m_pProgress, kProgressCaption);
    auto status = [this](const std::string& text) { ShowLine(m_pProgress, false, text); };
    // Closes the progress window before the box, and returns FALSE so that a failing step can end
    // the job in one statement.
    auto warn = [&](const char* text) {
        progress.Close();
        MessageBox(this, text, "Warning", MB_ICONHAND);
        return FALSE;
    };

    status("Check available IP address....");
    Trace("Check available IP address ...");
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CheckPCAddress(false)) break;
        Sleep(500);
    }
    // Just a missing address stops the job here; loopback is caught by the later test.
    if (job.m_PCAddress == 0) return warn("IP Address Error!!");

    DWORD field = 0;
    m_CBIP.GetAddress(field);
    FreeIPTable({&field, 1});
    status("Clear RS232 Receive Buffer....Don't Reboot Ostrell4U1v!!");
    Sleep(4000);
    std::vector<char> buffer(1024);
    // Reads away old serial output until a read brings nothing, ten times at most, so that it is
    // not mistaken for the boot menu.
    for (int i = 0; i < 10; ++i) {
        const int got = link->ReadDataEx_T(buffer.data(), static_cast<int>(buffer.size()), 4);
        if (got <= 0) break;
        Trace("Clear Buffer len " + std::to_string(got));
        Sleep(3000);
    }

    char menu[101] = {};
    const int got = link->AX11015ReadDataEx_T(menu, 100, 150, GetSafeHwnd());
    // A short menu ends the job without a message box.
    if (got < 100) {
        progress.Close();
        return FALSE;
    }
    const std::string text(menu + 2, menu + got);
    // The menu is answered only when this text shows that the boot loader is the one talking.
    if (text.find("family bootloader") == std::string::npos) {
        Trace(text);
        return warn("RS232 receive data error!!");
    }
    Trace("Send RS232 Request");
    link->ASCIISendData("3\r", 2);

    status("Check available IP address again....");
    Trace("Check available IP address again....");
    // The recheck overwrites m_PCAddress with loopback while the PC has no usable address, so the
    // choice is saved here and restored once a recheck succeeds. If all ten fail, loopback remains
    // and the test after the loop stops the job.
    const DWORD kept = job.m_PCAddress;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // No pause before the first try, so the ten tries wait 13.5 seconds in all.
        if (attempt > 0) Sleep(1500);
        if (CheckPCAddress(true)) {
            job.m_PCAddress = kept;
            Trace("Check available IP address again OK .... " + Dotted(kept));
            break;
        }
    }
    if (job.m_PCAddress == kLoopback) return warn("IP Address Error (127.0.0.1)!!");

    status("Update Firmware");
    bool sent = false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Trace("BurnAX11015CB_MainFuntion Count " + std::to_string(attempt));
        const int r = UploadAX11015Firmware(0);
        if (r == 1) sent = true;
        // A result of 0 is tried again, up to three times; 1 and 2 both end the loop, and just 1
        // counts as sent.
        if (r != 0) break;
    }
    progress.Close();
    link->CloseCOM(); // before the box: the operator restarts the module with the port let go
    if (!sent) return FALSE;
    Trace("Reboot module");
    Beep(800, 50);
    MessageBox(this, "Reboot module!!", "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}

void D_UpdataBIOS::ShowAX11015FileVersion() {
    if (m_SelFirmware != 8 && m_SelFirmware != 10) return;
    const std::string& path = m_Files[m_SelFirmware == 8 ? kAX11015CB : kHYD2x2vCB].path;
    // Opened merely to see that the file can be read; a missing file leaves the version text as it
    // was.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    std::fclose(file);
    std::string text = FindVersionInFile(ReadWholeFile(path), "1h", "8712");
    // Cuts the result at its first zero byte; without one, find returns npos and the whole text is
    // kept.
    text = text.substr(0, text.find('\0'));
    SetText(IDC_CB_VERSION, "Version : " + text);
}
