// The Brennic C-A EPF image: three flash banks burned packet by packet over the network link, between
// a start and an end command.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kScratchLink = 1;
constexpr std::size_t kReadMax = 1048576;
constexpr std::size_t kHeader = 32;
constexpr unsigned kPacket = 512;
constexpr unsigned kWindowStart = 0x7000; // bank 0 never writes 0x7000 to 0x7FFF
constexpr unsigned kUpperHalf = 0x8000;
constexpr unsigned kAddressEnd = 0x10000;

// Reads four bytes, lowest first, so at + 3 must lie inside the buffer. The last header field
// starts at 28 and ends at 31, within the 32 bytes checked beforehand.
uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Packets of a bank, the last one partial.
uint64_t Packets(uint32_t length) {
    // Widened to 64 bits before the rounding, so a length near 4 GB cannot wrap to a small count.
    // 513 bytes give 2 packets.
    return (uint64_t(length) + kPacket - 1) / kPacket;
}

// The address after `packets` packets of a bank (bank 0's packets keep their data offset as address).
uint64_t EndAddress(int bank, uint64_t packets) {
    // For banks 1 and 2, 64 packets end at 0x8000 + 64 * 512 = 0x10000, which is just allowed.
    return (bank == 0 ? 0 : kUpperHalf) + packets * kPacket;
}

} // namespace

// Expects the network link to be open already. Success and failure alike close both the link and
// the progress window, so the caller must use neither afterwards.
BOOL D_UpdataBIOS::BurnEPF(const std::string& path, int moduleId, JobProgress& progress) {
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    auto fail = [&](const std::string& text) {
        net.CloseNet();
        progress.Close();
        MessageBox(this, text, "Error", MB_ICONEXCLAMATION);
        TraceDataEx(0, text.c_str(), 0, nullptr, 0);
        return FALSE;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(path + "\nUnable to open file!!");
    std::vector<unsigned char> image(kReadMax);
    // Reading stops at kReadMax. A header that counts on bytes beyond it fails the size check
    // below.
    const std::size_t read = std::fread(image.data(), 1, image.size(), file);
    std::fclose(file);
    image.resize(read);

    // The header must describe the bytes read and addresses within the banks.
    uint32_t size[3] = {};
    bool sound = read >= kHeader;
    uint64_t total = kHeader;
    // The 64-bit total cannot wrap on three 32-bit sizes. Bytes left over after the third bank are
    // accepted.
    for (int b = 0; sound && b < 3; ++b) {
        size[b] = Le32(image, 20 + 4 * std::size_t(b));
        total += size[b];
        sound = total <= read && EndAddress(b, Packets(size[b])) <= kAddressEnd;
    }
    if (!sound) {
        net.CloseNet();
        progress.Close();
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }

    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    if (bar) {
        bar->SetPos(0);
        bar->SetRange32(0, static_cast<int>(read / kPacket) - 7);
    }
    unsigned char* bank0 = image.data() + kHeader;
    // The second argument selects the step: 1 starts, 2 carries a packet and 3 ends.
    if (!net.FWPerPacket_EPF(moduleId, 1, 0, 0, 0, bank0)) return fail("Burn Eror");

    std::size_t at = kHeader;
    for (int b = 0; b < 3; ++b) {
        char status[32];
        std::snprintf(status, sizeof status, "Burn Bank %d", b);
        if (b == 0)
            progress.SetLines(status, "Waiting...");
        else if (m_pProgress && m_pProgress->m_Status)
            m_pProgress->m_Status->SetWindowText(status);
        // An empty bank gives 0 packets, so nothing is sent for it.
        const uint64_t n = Packets(size[b]);
        unsigned address = b == 0 ? 0 : kUpperHalf;
        uint64_t k = 0;
        std::size_t offset = 0;
        while (k < n) {
            // The jump passes over (0x8000 - 0x7000) / 512 = 8 packets: k goes from 56 to 64 and
            // offset from 28672 to 32768. The image still holds those bytes; they are just not
            // sent.
            if (b == 0 && address == kWindowStart) {
                k += (kUpperHalf - kWindowStart) / kPacket;
                offset += kUpperHalf - kWindowStart;
                address = kUpperHalf;
                // Without this exit, offset could pass the bank's size and the unsigned
                // subtraction below would wrap. A size of 0x7200 has 57 packets, and k is 64 here.
                if (k >= n) break; // what is left lies in the window
            }
            // A bank of 1300 bytes goes out as 512, 512 and 276.
            const unsigned length = static_cast<unsigned>(std::min<std::size_t>(kPacket, size[b] - offset));
            if (!net.FWPerPacket_EPF(moduleId, 2, b, address, length, image.data() + at + offset)) {
                std::snprintf(status, sizeof status, "Burn Bank %d Error", b);
                return fail(status);
            }
            address += kPacket;
            if (bar) {
                bar->SetPos(bar->GetPos() + 1);
                bar->RedrawWindow();
            }
            ++k;
            offset += kPacket;
        }
        // Moves by the true size, since offset has been rounded up to whole packets.
        at += size[b];
    }
    if (!net.FWPerPacket_EPF(moduleId, 3, 0, 0, 0, bank0)) return fail("Burn Eror");
    net.CloseNet();
    progress.Close();
    return TRUE;
}
