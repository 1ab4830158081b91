// The module end of a pseudo-terminal played from the fuzz input: byte 0 picks a command, byte 1 the
// module's style, and the rest are the answers, one segment for each frame the library sends. A
// segment is a tag byte and a 16-bit count: tag bit 0 clear brings that many bytes of the input, set
// one byte repeated that many times (a file longer than the input); bit 1 joins the segment to the
// answer before it. The library's waits run on
// its test clock; at each pause the bytes still to come are handed to the line and the pause ends
// once the library's port has them queued, so an input always plays the same way. The waits for an
// acknowledgement run on real time: when the answers have run out there, the module acknowledges.
#include "module_replies.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"

namespace module_replies_tests {

namespace {

constexpr int kLink = 1;
constexpr int kId = 2;
constexpr int kCom = 9;
constexpr int kBaud = 9600;
constexpr int kFileBuffer = kReplyBufSize; // what every file read's caller gives
constexpr int kVersionText = 100;          // the smallest version text a caller gives
constexpr int kSubStyles = 60;
constexpr int kExData = 1024;
constexpr int kExDataRecord = 322;
constexpr int kFileName = 46;

const unsigned char kStyles[] = {3, 8, 9, 11, 13, 14, 15, 17, 18, 19, 20, 0x8F};

int g_master = -1;
class ModuleEnd;
ModuleEnd* g_module = nullptr; // the input playing now
void OnBlockingStep();

bool OpenLine() {
    if (g_master >= 0) return true;
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) return false;
    const char* slave = ptsname(fd);
    if (!slave) return false;
    setenv(("QUILLON_COM" + std::to_string(kCom)).c_str(), slave, 1);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    CZOL_Net& net = G_ZOLNet[kLink];
    if (!net.m_hComm.OpenCom(kCom) || !net.m_hComm.SetRate(kBaud)) return false;
    net.m_bComOpen = 1;
    net.m_LinkMode = kLinkSerial;
    ctrl_zol::SetBlockingStepHook(OnBlockingStep);
    g_master = fd;
    return true;
}

// The answers still to be sent, and what the line has taken of them.
class ModuleEnd {
  public:
    ModuleEnd(CZOL_Net& net, const uint8_t* data, size_t size) : m_net(net) {
        size_t at = 0;
        while (at + 3 <= size) {
            const uint8_t tag = data[at];
            size_t count = static_cast<size_t>(data[at + 1] << 8 | data[at + 2]);
            at += 3;
            std::vector<uint8_t> segment;
            if (tag & 1) {
                if (at >= size) break;
                segment.assign(std::min<size_t>(count, kReplyBufSize + 16), data[at++]);
            } else {
                count = std::min(count, size - at);
                segment.assign(data + at, data + at + count);
                at += count;
            }
            if ((tag & 2) && !m_segments.empty())
                m_segments.back().insert(m_segments.back().end(), segment.begin(), segment.end());
            else
                m_segments.push_back(std::move(segment));
        }
        m_sentAt = net.m_osWrite.Offset;
    }

    // One pause of the library: take what it wrote, start the next answer after a new frame, and
    // hand the line what fits.
    void Pause() {
        uint8_t sink[4096];
        while (read(g_master, sink, sizeof sink) > 0) {
        }
        if (m_net.m_osWrite.Offset != m_sentAt) {
            m_sentAt = m_net.m_osWrite.Offset;
            if (!m_segments.empty()) {
                m_pending.insert(m_pending.end(), m_segments.front().begin(), m_segments.front().end());
                m_segments.pop_front();
            }
        }
        Hand();
    }

    // A step of an acknowledgement wait: what is left, else an acknowledgement.
    void Blocked() {
        Pause();
        if (m_pending.empty() && m_segments.empty() && m_net.ComInQueue() == 0)
            m_pending = {0x00, 0xFF, 0x5A, 0xA5, 0x01, 0x00};
        Hand();
    }

  private:
    void Hand() {
        if (m_pending.empty()) return;
        const int before = m_net.ComInQueue();
        const ssize_t written = write(g_master, m_pending.data(), std::min<size_t>(m_pending.size(), 2048));
        if (written <= 0) return;
        m_pending.erase(m_pending.begin(), m_pending.begin() + written);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_net.ComInQueue() < before + written && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    CZOL_Net& m_net;
    std::deque<std::vector<uint8_t>> m_segments;
    std::vector<uint8_t> m_pending;
    uint64_t m_sentAt = 0;
};

void OnBlockingStep() {
    if (g_module) g_module->Blocked();
}

void Module(CZOL_Net& net, unsigned char style) {
    net.m_Style[kId] = style;
    net.m_BIOSver[kId] = 0x20100120;
    net.m_BoardClass[kId] = 2;
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = style;
    m.B_SubIdCount = 1;
    m.B_ImageCount[0] = 4;
}

void Run(CZOL_Net& net, uint8_t command) {
    char fileName[] = "Module.sys";
    char latest[] = "Latest";
    switch (command % 9) {
    case 0: { // a file read into the caller's buffer
        std::vector<char> file(kFileBuffer);
        int length = kFileBuffer;
        net.PLOX_ReadWriteFile(kId, 1, fileName, file.data(), &length, 0);
        break;
    }
    case 1: { // the preset save that rebuilds from the module's own "Latest"
        std::vector<BYTE> image(kPresetSaveBufferSize);
        UpdataSaveIDImageData_Ostrell(kLink, kId, 0, image.data(), 3);
        break;
    }
    case 2: {
        std::vector<unsigned char> text(kVersionText);
        net.PLOX_Get_BIOSVersion(kId, 0, text.data());
        break;
    }
    case 3: {
        std::vector<char> block(kExData);
        net.RUV_8000_GetExDATA(kId, block.data(), kExData);
        std::vector<char> record(kExDataRecord);
        net.RUV_8000_GetExDATA(kId, record.data(), kExDataRecord);
        break;
    }
    case 4: {
        unsigned char state = 0;
        net.RUV_GetAudioBoardState(kId, &state, 0);
        net.NewCheckZOL8000Module(kId, &state, 0, 50);
        break;
    }
    case 5: {
        std::vector<unsigned char> pairs(kSubStyles);
        net.PLOX_Get_SubIDStyle(kId, pairs.data());
        break;
    }
    case 6: { // the name of the current file of a listing
        std::vector<char> name(kFileName);
        int length = 0;
        net.PLOX_ReadWriteFile(kId, 6, nullptr, name.data(), &length, 0);
        break;
    }
    case 7: { // the closing acknowledgement of a delete
        net.PLOX_ReadWriteFile(kId, 2, latest, nullptr, nullptr, 0);
        break;
    }
    default: {
        unsigned char out[2] = {};
        net.PLOX_Device(out, 0);
        net.ZOL_device(kId);
        break;
    }
    }
}

} // namespace
} // namespace module_replies_tests

using namespace module_replies_tests;

int FuzzModuleReplies(const uint8_t* data, size_t size) {
    if (size < 2 || !OpenLine()) return 0;
    CZOL_Net& net = G_ZOLNet[kLink];
    Module(net, kStyles[data[1] % sizeof kStyles]);
    ModuleEnd module(net, data + 2, size - 2);
    g_module = &module;
    {
        ctrl_zol::port::RecordSleepsOnThisThread clock([&](int) { module.Pause(); });
        Run(net, data[0]);
    }
    g_module = nullptr;
    net.PLOX_ClearBuffer();
    uint8_t sink[4096];
    while (read(g_master, sink, sizeof sink) > 0) {
    }
    return 0;
}
