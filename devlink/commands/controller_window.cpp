// Uploads through the 64 KB window of a module's main controller: slave-board logos and fonts with their
// flash bank commands, and the meter labels of the audio modules.
#include <cstring>
#include <vector>

#include "controller_window.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"

namespace {

constexpr unsigned kWindowSize = 0x10000;
// The last two bytes of the window, which hold 00 00 while an upload runs and 79 68 once it is
// complete.
constexpr unsigned kMarkerOffset = 0xFFFE;
constexpr int kSlavePage = 254; // extended-address argument of the window writes
constexpr unsigned kLabelPiece = 2048;

// Lengths whose low 16 bits are 0 or 0xFFFF grow by 16 bytes (zeros here, so nothing past the caller's data
// is read).
std::vector<char> Padded(const char* data, unsigned long& len) {
    std::vector<char> out(data, data + len);
    // A length ending in 0xFFFF would put its last byte on the marker, and one ending in 0 would
    // leave no open window for the final bank command. 0x10000 becomes 0x10010, so the last window
    // holds 16 bytes. The caller's length grows too, and the loops depend on that.
    const unsigned low = len & 0xFFFF;
    if (low == 0 || low == 0xFFFF) {
        len += 16;
        out.resize(len, 0);
    }
    return out;
}

} // namespace

namespace ctrl_zol {

// Leaves base untouched when the read fails.
bool ReadWindowBase(CZOL_Net& net, int id, unsigned& base) {
    unsigned char word[4] = {};
    if (net.RUV_8000_Parameter(id, 255, 1, 8, 14, 4, reinterpret_cast<char*>(word), 0) <= 0) return false;
    base = (static_cast<unsigned>(word[0]) << 24) | (word[1] << 16) | (word[2] << 8) | word[3];
    return true;
}

} // namespace ctrl_zol

int CZOL_Net::PLOX_Slave_Load_Save_Bank(int id, unsigned char sid, char op, unsigned char bank) {
    if (op != 0 && op != 1) return 0;
    // The bank travels as the first data byte, and op only selects the RUV_ANY command: 3 for 0, 2
    // for 1.
    unsigned char info[2] = {bank, 0};
    return RUV_ANY(id, op == 0 ? 3 : 2, info, sid);
}

int CZOL_Net::PLOX_Upload_ScreenLogo_Slave(int id, char* data, unsigned long len, HWND progress, int packet,
                                           unsigned short bank, unsigned char mode) {
    // A packet must divide the window so that none crosses its end.
    if (!data || packet <= 0 || kWindowSize % static_cast<unsigned>(packet) != 0) return 0;
    auto bytes = Padded(data, len);
    const auto size = static_cast<unsigned long>(packet);
    const UINT msg = mode == 0 ? ctrl_zol::kMsgMainProgress : ctrl_zol::kMsgRebootText;
    auto report = [&](unsigned long wParam, long lParam) {
        if (!progress) return;
        if (auto post = ctrl_zol::GetHostHooks().postMessage) post(progress, msg, wParam, lParam);
    };
    // The first message carries the packet total with 0 as its second parameter; later ones carry
    // the packets done with 1. Padded has already run, so the total includes the padding.
    report(len / size + 1, 0);

    unsigned base = 0;
    if (!ctrl_zol::ReadWindowBase(*this, id, base)) return 0;
    unsigned char stored[4] = {};
    if (RUV_8000_Parameter(id, bank, 1, 6, base, 4, reinterpret_cast<char*>(stored), 0) <= 0) return 0;
    // The stored size is little-endian, unlike the window base. A size of 0x25000 gives k0 = 2,
    // the bank holding its end, while anything above 0x80000, such as 0xFFFFFFFF, counts as 0.
    const unsigned storedSize =
        stored[0] | (stored[1] << 8) | (stored[2] << 16) | (static_cast<unsigned>(stored[3]) << 24);
    const unsigned k0 = storedSize <= 0x80000 ? storedSize >> 16 : 0;

    auto write = [&](unsigned offset, const char* from, unsigned count) {
        return RUV_8000_Parameter(id, kSlavePage, 0, 8, base + offset, count, const_cast<char*>(from), 0) > 0;
    };
    auto bankCommand = [&](unsigned b) {
        return PLOX_Slave_Load_Save_Bank(id, 0, 0, static_cast<unsigned char>(b & 0xFF)) != 0;
    };
    const char running[2] = {0x00, 0x00};
    // The running marker goes to the last bank of the stored image before any new data. If the
    // transfer then breaks off, the finished marker is not written.
    if (!write(kMarkerOffset, running, 2) || !bankCommand(bank + k0)) return 0;

    unsigned offset = 0;
    unsigned k = 0;
    unsigned long done = 0;
    while (len - done >= size) {
        if (!write(offset, bytes.data() + done, static_cast<unsigned>(size))) return 0;
        offset += static_cast<unsigned>(size);
        done += size;
        report(done / size, 1);
        // Equality is enough because the packet size divides the window. The full window goes to
        // its bank before the offset returns to 0, since the next packet overwrites it.
        if (offset == kWindowSize) {
            if (!bankCommand(bank + k)) return 0;
            ++k;
            offset = 0;
        }
    }
    // The remainder shorter than a packet stays in the window until the bank command that follows
    // the finished marker.
    if (len > done && !write(offset, bytes.data() + done, static_cast<unsigned>(len - done))) return 0;
    const char finished[2] = {0x79, 0x68};
    // The marker must be in the window before the last bank command, which sends it along with the
    // remaining data to bank + k.
    if (!write(kMarkerOffset, finished, 2) || !bankCommand(bank + k)) return 0;
    return 1;
}

// Writes the labels to consecutive addresses from the window base, without bank commands or
// markers. A length of 5000 goes out as 2048, 2048 and 904 bytes. The first failed write ends the
// upload with 0, and the pieces already written stay in place.
int CZOL_Net::TEQ_Upload_MeterLabel(int id, char* data, unsigned long len) {
    if (!data) return 0;
    auto bytes = Padded(data, len);
    unsigned base = 0;
    if (!ctrl_zol::ReadWindowBase(*this, id, base)) return 0;
    unsigned long done = 0;
    int last = 0;
    while (len - done >= kLabelPiece) {
        last = RUV_8000_Parameter(id, kSlavePage, 0, 8, base + static_cast<unsigned>(done), kLabelPiece,
                                  bytes.data() + done, 0);
        if (last <= 0) return 0;
        done += kLabelPiece;
    }
    if (len > done) {
        last = RUV_8000_Parameter(id, kSlavePage, 0, 8, base + static_cast<unsigned>(done),
                                  static_cast<unsigned>(len - done), bytes.data() + done, 0);
        if (last <= 0) return 0;
    }
    return 1;
}
