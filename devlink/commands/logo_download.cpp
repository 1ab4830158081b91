// PLOX_Download_ScreenLogo: reads the run-length logo record from the module flash and writes an 8-bit BMP.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controller_window.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"
#include "ctrl_zol/trace.h"

namespace {

constexpr char kChipFlash = 6;
constexpr int kLogoBank = 56;
constexpr unsigned kBankSize = 0x10000;
constexpr unsigned kStoredMax = 0x80000;
// The record opens with 17 bytes that include the sizes, then 256 palette entries of three bytes,
// so the runs begin at 17 + 768 = 785. The head read takes five bytes more than that.
constexpr unsigned kRecordHead = 790;
constexpr unsigned kRunStart = 785;
constexpr unsigned kBmpHead = 1078; // file header, information header and 256-entry palette
constexpr unsigned kSideMax = 16384;

// The top byte is widened to unsigned before its shift, because a value of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

} // namespace

// The whole picture is decoded in memory before the file is opened, so a failed read or a bad
// record returns 0 without touching fileName. packet is both the largest read and the divisor for
// progress, hence the refusal of zero.
int CZOL_Net::PLOX_Download_ScreenLogo(int id, char* fileName, unsigned int packet, HWND progress) {
    if (!fileName || packet == 0) return 0;
    unsigned base = 0;
    if (!ctrl_zol::ReadWindowBase(*this, id, base)) return 0;
    unsigned char head[kRecordHead] = {};
    if (RUV_8000_Parameter(id, kLogoBank, 1, kChipFlash, base, kRecordHead, reinterpret_cast<char*>(head),
                           0) <= 0)
        return 0;
    const uint32_t stored = Le32(head);
    const uint32_t w = Le32(head + 9);
    const uint32_t h = Le32(head + 13);
    if (stored > kStoredMax) return 0;
    // Sizes from flash must describe a picture whose runs fit the download buffer.
    if (w == 0 || h == 0 || w > kSideMax || h > kSideMax || stored < kRunStart) return 0;
    if (stored > 2ull * w * h + 2078) return 0;

    // BMP rows are padded to 4 bytes; the module's image is not.
    const uint32_t stride = (w + 3) & ~3u;
    // Sides of at most 16384 keep this product at or below 268435456, so it cannot wrap in 32
    // bits. A width of 5 gives a stride of 8.
    const uint32_t imageSize = stride * h;
    // The zero fill supplies the row padding, the header fields not set below and the pixels that
    // a short row leaves uncovered.
    std::vector<unsigned char> bmp(kBmpHead + imageSize, 0);
    unsigned char* b = bmp.data();
    b[0] = 'B';
    b[1] = 'M';
    Put32(b + 2, kBmpHead + imageSize);
    Put32(b + 10, kBmpHead);
    Put32(b + 14, 40);
    Put32(b + 18, w);
    // A positive height makes the BMP bottom-up, which is why the decoder puts row 0 at the end of
    // the buffer.
    Put32(b + 22, h);
    Put16(b + 26, 1);
    Put16(b + 28, 8);
    Put32(b + 34, imageSize);
    Put32(b + 38, 3780);
    Put32(b + 42, 3780);
    Put32(b + 46, 256);
    // BMP palette entries are blue, green, red and a zero byte, the reverse of the record's order.
    // Entry 1 takes head[22], head[21], head[20] into b[58] to b[60].
    for (int i = 0; i < 256; ++i) {
        b[54 + 4 * i] = head[17 + 3 * i + 2];
        b[54 + 4 * i + 1] = head[17 + 3 * i + 1];
        b[54 + 4 * i + 2] = head[17 + 3 * i];
    }

    auto report = [&](unsigned long wParam, long lParam) {
        if (!progress) return;
        if (auto post = ctrl_zol::GetHostHooks().postMessage)
            post(progress, ctrl_zol::kMsgMainProgress, wParam, lParam);
    };
    // An lParam of 0 announces the range and 1 a position: 1000 bytes in packets of 256 announce
    // 4, and the last position sent is 3.
    report(stored / packet + 1, 0);
    std::vector<unsigned char> record(stored, 0);
    unsigned bank = kLogoBank;
    unsigned offset = 0;
    for (uint32_t done = 0; done < stored;) {
        // A read stops at the bank end: with packet 1000 and offset 65000 the piece is 536, and
        // the next one starts at offset 0 of the following bank. The piece is at least 1, so the
        // loop advances.
        const unsigned piece = std::min({packet, kBankSize - offset, stored - done});
        if (RUV_8000_Parameter(id, static_cast<int>(bank), 1, kChipFlash, base + offset, piece,
                               reinterpret_cast<char*>(record.data() + done), 0) <= 0)
            return 0;
        done += piece;
        offset += piece;
        if (offset == kBankSize) {
            ++bank;
            offset = 0;
        }
        report(done / packet, 1);
    }

    // Runs (value, count); (0, 0) ends a row. The first row decoded is the top of the picture.
    uint32_t row = 0;
    uint32_t x = 0;
    for (uint32_t at = kRunStart; row < h;) {
        if (at + 2 > stored) return 0; // the runs end before the last row
        const unsigned char value = record[at];
        const unsigned char count = record[at + 1];
        at += 2;
        // Only the pair of zeros ends a row; value 0 with a nonzero count is an ordinary run of
        // palette index 0.
        if (value == 0 && count == 0) {
            ++row;
            x = 0;
            continue;
        }
        if (x + count > w) {
            if (auto box = ctrl_zol::GetHostHooks().messageBox)
                box("Error", "x > width", ctrl_zol::kMbIconHand);
            return 0;
        }
        std::memset(b + kBmpHead + (h - 1 - row) * stride + x, value, count);
        x += count;
    }

    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return 0;
    const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
    // The close comes first in the condition so that the handle is released even after a short
    // write, and a failed close also counts as failure.
    return (std::fclose(file) == 0 && written) ? 1 : 0;
}
