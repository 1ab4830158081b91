// The streaming banked conversions of the ST8028 and RUV8668 images: the records pass through a
// 4096-byte window that goes out as a block whenever it fills, the data jumps, or the bank changes.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

#include "busy_cursor.h"
#include "conversion_notice.h"
#include "ctrl_zol/crc16.h"
#include "firmware/hex_file.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "moduledb/helpers.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

constexpr uint32_t kWindow = 4096;

// The records as 64 KB banks and 16-bit addresses: a type-02 segment or type-04 value becomes the
// bank (type 4 with the bank number), and a data record that crosses a bank is split.
std::vector<HexRecord> InBanks(const std::vector<HexRecord>& records) {
    std::vector<HexRecord> out;
    HexAddressing at;
    uint32_t bank = 0;
    auto toBank = [&](uint32_t b) {
        if (b == bank && !out.empty()) return;
        HexRecord r;
        r.type = 4;
        r.count = 2;
        r.data = {static_cast<uint8_t>(b >> 8), static_cast<uint8_t>(b)};
        out.push_back(r);
        bank = b;
    };
    for (const HexRecord& r : records) {
        if (r.type == 2 || r.type == 4) {
            at.Apply(r);
            if (r.type == 4) toBank(at.upper >> 16);
            continue;
        }
        if (r.type != 0) {
            out.push_back(r);
            continue;
        }
        for (int i = 0; i < r.count;) {
            const uint32_t a = at.At(r, i);
            toBank(a >> 16);
            HexRecord part;
            part.type = 0;
            part.address = static_cast<int>(a & 0xFFFF);
            while (i < r.count && (at.At(r, i) >> 16) == bank)
                part.data.push_back(r.data[size_t(i++)]);
            part.count = static_cast<int>(part.data.size());
            out.push_back(part);
        }
    }
    return out;
}

// The version of an ST8028 buffer: after a failed test the search goes on just after the position
// tested last.
std::string FindVersionInBuffer(const std::vector<uint8_t>& b, const std::string& sixth,
                                const std::string& seventh) {
    auto in = [](const std::string& set, uint8_t c) {
        return set.find(static_cast<char>(c)) != std::string::npos;
    };
    for (size_t at = 0; at + 8 <= b.size();) {
        if (b[at] != 'V') {
            ++at;
            continue;
        }
        size_t failed = 0;
        if (b[at + 2] != '.')
            failed = 2;
        else if (b[at + 5] != '.')
            failed = 5;
        else if (!in(sixth, b[at + 6]))
            failed = 6;
        else if (!in(seventh, b[at + 7]))
            failed = 7;
        if (!failed) return std::string(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 19)));
        at += failed + 1;
    }
    return {};
}

} // namespace

DWORD VersionFileDate(const std::string& text) {
    if (text.size() < 19) return 0;
    const int at[8] = {15, 16, 17, 18, 9, 10, 12, 13};
    DWORD date = 0;
    for (int i : at)
        date = (date << 4) | static_cast<DWORD>((text[size_t(i)] - '0') & 0x0F);
    return date;
}

bool D_UpdataBIOS::ConvertBanked(const std::string& path, std::vector<uint8_t>* buffer, std::ofstream* file) {
    const HexFile hex = ReadHexFile(path);
    if (!hex.error.empty()) {
        MessageBox(this, hex.error, "Error", MB_ICONHAND);
        return false;
    }
    if (hex.afterEnd) MessageBox(this, "EOF Error", "Error", MB_ICONHAND);
    const uint8_t fill = buffer ? 0x00 : 0xFF;
    std::vector<uint8_t> window(2 * kWindow, fill);
    auto clear = [&] { std::fill(window.begin(), window.end(), fill); };
    if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetRange32(0, 360);
    // The bank, the window's base offset, the pending length and the last data address; `start` the
    // absolute address of the window's first byte, which each block carries.
    uint32_t bank = 0, base = 0, pending = 0, last = 0, start = 0;
    bool bankSeen = false;
    int blocks = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sent; // the address ranges of the blocks sent
    auto sendBlock = [&](uint32_t length) {
        std::vector<uint8_t> block;
        for (uint32_t v : {start, length})
            for (int s = 24; s >= 0; s -= 8)
                block.push_back(static_cast<uint8_t>(v >> s));
        if (window.size() < length) window.resize(length, fill);
        block.insert(block.end(), window.begin(), window.begin() + long(length));
        const WORD crc = ctrl_zol::CRC16_CCITT(window.data(), length);
        block.insert(block.end(), {0, 0, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
        if (buffer) {
            AppendToOutput(*buffer, block);
        } else {
            char line[32];
            std::snprintf(line, sizeof line, "tbase_bank %x", start);
            TraceDataEx(0, line, 0, nullptr, 0);
            file->write(reinterpret_cast<const char*>(block.data()),
                        static_cast<std::streamsize>(block.size()));
        }
        sent.emplace_back(start, start + length);
        ++blocks;
        if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(blocks);
    };
    // Sends what is pending (`length` may round it up) and starts an empty window.
    auto flushPending = [&](uint32_t length) {
        if (pending == 0) return;
        sendBlock(length);
        clear();
        pending = 0;
    };
    // The first byte of a new window that takes `at`: on the window grid from the base offset, but never
    // below the bank's base offset nor over bytes an earlier block carries.
    auto windowStart = [&](uint32_t address, uint32_t at) {
        uint32_t first = address >= base ? at - (address - base) % kWindow : at / 256 * 256;
        for (const auto& [from, to] : sent)
            if (from < at && to > first) first = std::min(at, to);
        return first;
    };
    for (const HexRecord& r : InBanks(hex.records)) {
        const uint32_t address = static_cast<uint32_t>(r.address), count = static_cast<uint32_t>(r.count);
        const uint32_t at = bank * 65536 + address;
        const int64_t gap = int64_t(address) - int64_t(last);
        if (r.type == 0) {
            if (!buffer && gap > 128 && pending != 0) {
                const uint32_t sentLength = pending;
                flushPending(pending);
                base = (base + (sentLength / 256 + 1) * 256) % kWindow;
            }
            if ((address - base) % kWindow == 0 && pending != 0) {
                flushPending(pending);
                if (m_pProgress) {
                    m_pProgress->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                    m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                }
            }
            // A record outside the window's 4096 bytes goes into a window of its own.
            if (pending != 0 && (at < start || at - start >= kWindow)) flushPending(pending);
            if (gap > 4095 && pending == 0) base = address / 256 * 256;
            if (pending == 0) start = windowStart(address, at);
            const uint32_t offset = at - start;
            if (window.size() < offset + count) window.resize(offset + count, fill);
            std::copy(r.data.begin(), r.data.end(), window.begin() + long(offset));
            pending = std::max(pending, offset + count);
            last = address;
            if (pending >= kWindow) {
                sendBlock(kWindow);
                std::vector<uint8_t> rest(window.begin() + long(kWindow), window.begin() + long(pending));
                clear();
                std::copy(rest.begin(), rest.end(), window.begin());
                pending -= kWindow;
                start += kWindow;
            }
        } else if (r.type == 1 || r.type == 3) {
            flushPending(pending);
        } else if (r.type == 4) {
            const uint32_t v = (uint32_t(r.data[0]) << 8) | r.data[1];
            if (v == bank && bankSeen) continue;
            if (bankSeen && pending != 0 && v != bank + 1) {
                flushPending(buffer ? (pending + 15) / 16 * 16 : pending);
                base = 0;
            }
            bank = v;
            bankSeen = true;
            last = 0;
        }
    }
    flushPending(pending);
    return true;
}

void D_UpdataBIOS::AppendToOutput(std::vector<uint8_t>& buffer, const std::vector<uint8_t>& bytes) {
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    m_nOutputLength = static_cast<int>(buffer.size());
}

bool D_UpdataBIOS::HexToBankedBuffer(std::string path, std::string /*name*/, int mode,
                                     std::vector<uint8_t>& buffer) {
    SetText(IDC_CB_VERSION, "");
    ConversionNotice notice(this);
    BusyCursor busy;
    if (!std::ifstream(path)) return false;
    buffer.clear();
    m_nOutputLength = 0;
    if (!ConvertBanked(path, &buffer, nullptr)) return false;
    if (mode != 1) {
        if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(359);
        const std::string text = FindVersionInBuffer(buffer, "2gh", "a0f");
        SetText(kRow[kRowD].label, " Version : " + text);
    }
    return true;
}

bool D_UpdataBIOS::HexToBankedBin(std::string path, std::string name, int /*mode*/) {
    SetText(IDC_CB_VERSION, "");
    ConversionNotice notice(this);
    BusyCursor busy;
    if (!std::ifstream(path)) return false;
    const std::string bin = ConvertedFilePath(name, ".bin");
    {
        // An older ".bin" is not passed off as this file's.
        auto notWritten = [&] {
            MessageBox(this, "Can not write " + bin + " file...", "Error", MB_ICONHAND);
            return false;
        };
        std::ofstream file(bin, std::ios::binary | std::ios::trunc);
        if (!file) return notWritten();
        if (!ConvertBanked(path, nullptr, &file)) return false;
        file.close();
        if (!file) return notWritten();
    }
    if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(359);
    const std::string text = FindVersionInFile(ReadWholeFile(bin), "2", "0");
    SetText(IDC_CB_VERSION, "Version : " + text);
    // A file without a version text has no known date, whatever date an earlier file left.
    m_FileDate = text.empty() ? 0 : VersionFileDate(text);
    return true;
}
