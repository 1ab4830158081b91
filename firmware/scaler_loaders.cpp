// The scaler chips' firmware: gm1601 and ST8028 files written into the control board, then each ticked
// chip told to program itself from it; newer ST8028 boards take the image packet by packet. The
// HYD2x2v upper board's two gm1601 chips are loaded one at a time through their ISP monitor.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "ctrl_zol/czol_net.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/firmware_files.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "startup/discovery.h"

namespace {

// The slot of G_ZOLNet that the standalone jobs open and close for themselves; a job that goes
// through the CB's existing connection uses that link's index instead.
constexpr int kScratchLink = 1;
constexpr int kCaption = 21; // "Update gm1601 !!"
constexpr char kChipProgram = 10;
// 5 MiB, the largest ST8028 image accepted; anything longer is refused before connecting.
constexpr unsigned kImageBuffer = 0x500000;
// The head is a 4-byte bank and a 4-byte data length, both big-endian, and the check follows the
// data: a block with n data bytes takes n + 12.
constexpr unsigned kBlockHead = 8, kBlockCheck = 4;
// Year, month and day as hex digits, so larger means newer. Type 7 has the earlier limit of the
// two.
constexpr unsigned long kPacketDate = 0x20110708, kPacketDateBrennic = 0x20110704;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

bool Begins(const std::string& name, const char* prefix, bool anyCase = false) {
    const std::size_t n = std::strlen(prefix);
    // A name shorter than the prefix cannot match, which also keeps both comparisons within the
    // name.
    if (name.size() < n) return false;
    return anyCase ? strncasecmp(name.c_str(), prefix, n) == 0 : name.compare(0, n, prefix) == 0;
}

bool PathAndExtension(const FirmwareFile& file) {
    return !file.path.empty() && (file.ext == "BIN" || file.ext == "hex");
}

const char* const kBD[] = {"KV-ZOL8000-1601", "KV-Ostrell2x2v-UB1601"};
// The HYD2x2v prefix stands here in two spellings because these lists are compared with case.
const char* const kCF[] = {"KV-ZOL8000-CF1601", "KV-Ostrell2x2v-UB-CF1601", "KV-HYD2x2v-UB-CF1601",
                           "KV-HYD2x2V-UB-CF1601"};

// N is deduced from the array, so a prefix can be added to a list without changing a count.
template <std::size_t N> bool BeginsWithAny(const std::string& name, const char* const (&prefixes)[N]) {
    for (const char* p : prefixes)
        if (Begins(name, p)) return true;
    return false;
}

// The refusal of a gm1601 file for the chip's version byte, or null when it passes.
const char* VersionRefusal(const FirmwareFile& file, int version) {
    if (!PathAndExtension(file)) return "Check firmware file again...";
    if (version == 3 && !BeginsWithAny(file.name, kBD))
        return "Check firmware file (1601 \"BD\" Version) again...";
    if (version == 4 && !BeginsWithAny(file.name, kCF))
        return "Check firmware file (1601 \"CF\" Version) again...";
    if (version == 0 && !BeginsWithAny(file.name, kBD) && !BeginsWithAny(file.name, kCF))
        return "Check firmware file (1601 \"BD or CF\" Version) again...";
    return nullptr;
}

// The scratch link of a standalone job, closed on every way out.
class ScratchLink {
  public:
    // Starts closed: the owner calls Open only after its connect succeeded, so leaving after a
    // failed connect does not close the slot.
    explicit ScratchLink(bool serial) : m_serial(serial) {}
    ~ScratchLink() { Close(); }
    // A copy would carry its own open flag and close the shared slot a second time.
    ScratchLink(const ScratchLink&) = delete;
    ScratchLink& operator=(const ScratchLink&) = delete;
    void Open() { m_open = true; }
    void Close() {
        // The flag makes a second call harmless, so a job can close the link before showing a box
        // and still let the destructor run.
        if (!m_open) return;
        m_open = false;
        CZOL_Net& net = G_ZOLNet[kScratchLink];
        if (m_serial)
            net.CloseCOM();
        else
            net.CloseNet();
    }

  private:
    // Chooses between CloseCOM and CloseNet, so it must match the way the link was opened.
    bool m_serial;
    bool m_open = false;
};

void Status(D_Progress* progress, const std::string& text) {
    // Works without a progress window, so callers need not test for one.
    if (!progress || !progress->m_Status) return;
    progress->m_Status->SetWindowText(text);
    // Repainted at once, since the caller goes straight on to a long blocking call.
    progress->RedrawWindow();
}

} // namespace

// On success G_ZOLNet[kScratchLink] is open and the caller must hand it to a ScratchLink; *id is
// written only then. An address of 0 fails here without a box of its own.
bool D_UpdataBIOS::ConnectOthersByNetwork(int* id) {
    DWORD address = 0;
    const std::string text = OthersAddress(&address);
    if (address == 0) return false;
    FreeIPTable({&address, 1});
    Trace("Connect");
    unsigned char found[3] = {};
    if (!G_ZOLNet[kScratchLink].NetConnect_IPEPC(text.c_str(), found, 0)) {
        MessageBox(this, "Connect Error...", "Error", MB_ICONHAND);
        return false;
    }
    Trace("Connect OK");
    *id = found[0];
    return true;
}

// Converts the file, connects, checks the file against the chip and leaves the sending to
// Gm1601ThroughCB. Conversion comes first so that a bad file fails before any link is opened.
BOOL D_UpdataBIOS::gm1601() {
    JobProgress progress(m_pProgress, kCaption);
    Trace("Running gm1601() ....");
    const int style = m_FirmwareType;
    const FirmwareFile& file = m_Files[style == 5 ? kHYD2x2vgm1601 : kgm1601];
    {
        BusyCursor busy;
        Status(m_pProgress, "Change from xxx.hex to xxx.bin...");
        if (!HexToBin(file.path, file.name, 0)) {
            progress.Close();
            MessageBox(this, "Open " + file.path + " error!!", "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    Status(m_pProgress, "Change OK...");
    Status(m_pProgress, "Connect to module...");
    // Drops the last four characters, so "abc.hex" becomes "abc" and the CB stores "abc.bin".
    const std::string stem = file.name.size() > 4 ? file.name.substr(0, file.name.size() - 4) : std::string();
    const Gm1601Files files{ConvertedFilePath(file.name, ".bin"), stem + ".bin"};

    // This road borrows the connection that is already open, so its close function does nothing
    // and the link stays up for its owner.
    if (style == 1 && m_IsStandalone == 0) return Gm1601ThroughCB(G_V.G_nCom, G_V.G_nID, files, false, [] {});
    // No serial road reaches the Halvard 2x2v chips: the dispatcher's error box says nothing was sent.
    if (style == 5 && m_IsIP == 0) return FALSE;

    const bool serial = m_IsIP == 0;
    ScratchLink scratch(serial);
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    int id = 0;
    if (serial) {
        char baud = 0;
        unsigned char found[3] = {};
        // The COM list counts from 0, the ports from 1.
        if (!net.PLOX_AutoDetect_UpBIOS(m_OthersCom.GetCurSel() + 1, &baud, found, 0)) {
            progress.Close();
            MessageBox(this, "Connect Error...", "Error", MB_ICONHAND);
            return FALSE;
        }
        id = found[0];
    } else if (!ConnectOthersByNetwork(&id)) {
        return FALSE;
    }
    // From here on every return closes the link, through the destructor if not earlier.
    scratch.Open();

    const char* refusal = nullptr;
    if (style == 5) {
        // This type is judged by its file name alone, in any case; the chip's version byte is read
        // only on the other road.
        const bool named = Begins(file.name, "KV-HYD2x2v-UB-1601", true) ||
                           Begins(file.name, "KV-Halvard-2x2V-UB-1601", true);
        if (!named || !PathAndExtension(file)) refusal = "Check firmware file again...";
    } else {
        char version[2] = {};
        net.RUV_8000_Parameter(id, serial ? 2 : 0, 1, 7, 0x3002, 2, version, 0);
        // Taken as unsigned so that a byte of 0x80 or more does not turn negative before it is
        // compared.
        refusal = VersionRefusal(file, static_cast<unsigned char>(version[0]));
    }
    if (refusal) {
        MessageBox(this, refusal, "Error", MB_ICONHAND);
        return FALSE;
    }
    // Capturing scratch by reference is sound because the call returns before scratch is
    // destroyed.
    return Gm1601ThroughCB(kScratchLink, id, files, serial, [&scratch] { scratch.Close(); });
}

// Two stages: the file goes into the CB, then the chips are told to program themselves from it.
// Row D's tick controls only the first, so with it clear the chips are still programmed, from what
// the CB already holds. close runs once on each way out.
BOOL D_UpdataBIOS::Gm1601ThroughCB(int link, int id, const Gm1601Files& files, bool serial,
                                   const std::function<void()>& close) {
    BusyCursor busy;
    if (Checked(kRow[kRowD].check)) {
        Status(m_pProgress, "Update gm1601 firmware to CB...");
        if (!UpdataEPC1File(link, id, files.converted, files.cbName, GetSafeHwnd(), 1)) {
            close();
            if (!serial) MessageBox(this, "Update Error...", "Error", MB_ICONHAND); // the serial road: none
            return FALSE;
        }
        // Set as soon as the CB has taken the file; a chip that fails afterwards does not take it
        // back.
        G_UpdateSucceeded = 1;
        Status(m_pProgress, "Write gm1601 firmware to CB OK...");
        Status(m_pProgress, "Update gm1601 firmware ...");
    }
    if (!ProgramScalerChips(link, id, FALSE)) {
        close();
        return FALSE;
    }
    close();
    Trace("Running gm1601() OK....");
    return TRUE;
}

// Tells each ticked chip in turn to program itself and stops at the first refusal, leaving later
// chips untold. The caller closes the link, also after a failure.
BOOL D_UpdataBIOS::ProgramScalerChips(int link, int id, BOOL st8028) {
    const bool forces = Checked(IDC_FORCES);
    const unsigned char force = forces ? 0x80 : 0;
    CZOL_Net& net = G_ZOLNet[link];
    // Four is kept when the board's state cannot be read.
    int chips = 4;
    unsigned char state = 0;
    if (net.RUV_GetAudioBoardState(id, &state, 0)) {
        static const unsigned char kTwoChips[] = {0x00, 0x02, 0x03, 0x04, 0x08, 0x0A,
                                                  0x0C, 0x10, 0x12, 0x14, 0x40, 0x41};
        for (unsigned char type : kTwoChips)
            if ((state & 0x7F) == type) chips = 2;
        if (chips == 2) {
            // Chips 3 and 4 do not exist on these boards, so their ticks are cleared on screen as
            // well as being left out of the loop.
            Check(IDC_GM_CHIP1 + 2, false);
            Check(IDC_GM_CHIP1 + 3, false);
        }
    }
    const std::string chip = st8028 ? "Update ST8028 chip" : "Update gm1601 chip";
    for (int i = 1; i <= chips; ++i) {
        if (!Checked(IDC_GM_CHIP1 + static_cast<UINT>(i - 1))) continue;
        const std::string number = " " + std::to_string(i);
        Status(m_pProgress, chip + number + " firmware ..." + (forces ? "(Forces)..." : ""));
        // The chip counted from 0, with the top bit set to force: chip 3 is 0x02, or 0x82 when
        // forced.
        unsigned char info[1] = {static_cast<unsigned char>(force | (i - 1))};
        if (!net.RUV_ANY(id, kChipProgram, info, 0)) {
            MessageBox(this, chip + number + " Error...", "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    return TRUE;
}

// Builds the image in memory, connects, checks board and file name, then takes one of two roads by
// the date of the board's firmware: packets straight to each chip, or one upload to the CB
// followed by ProgramScalerChips.
BOOL D_UpdataBIOS::ST8028() {
    JobProgress progress(m_pProgress, kCaption);
    Trace("Running GM8028() ....");
    const int style = m_FirmwareType;
    // Types 6 and 8 have files of their own; any other type, 7 included, uses the last entry.
    const FirmwareFile& file = m_Files[style == 6   ? kHYD4Hgm8028
                                       : style == 8 ? kHalvard2H2Ugm8028
                                                    : kMirrowgm8028];
    std::vector<uint8_t> image;
    {
        BusyCursor busy;
        Status(m_pProgress, "Change from xxx.hex to xxx.bin...");
        if (!HexToBankedBuffer(file.path, file.name, 1, image) || image.size() > kImageBuffer) {
            progress.Close();
            MessageBox(this, "Open " + file.path + " error!!", "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    Status(m_pProgress, "Change OK...");
    Status(m_pProgress, "Connect to module...");
    // No serial road reaches the ST8028 chips: the dispatcher's error box says nothing was sent.
    if (m_IsIP == 0) return FALSE;

    ScratchLink scratch(false);
    int id = 0;
    if (!ConnectOthersByNetwork(&id)) return FALSE;
    scratch.Open();
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    unsigned char state = 0;
    const bool answered = net.RUV_GetAudioBoardState(id, &state, 0) != 0;
    // The top bit is masked off before the board types are compared, so 0xC0 counts as 0x40.
    const int board = state & 0x7F;
    // Types 6 and 8 each accept exactly one board; type 7 is checked further down by matching the
    // file name to the board.
    if (!answered || (style == 6 && board != 0x40) || (style == 8 && board != 0x41)) {
        scratch.Close();
        MessageBox(this, "Check module style error...", "Error", MB_ICONHAND);
        return FALSE;
    }
    unsigned long date = 0;
    net.GetBIOSver(id, &date);
    // date starts at 0, below both limits, so a board that gives no date takes the CB road.
    const bool packets = date >= (style == 7 ? kPacketDateBrennic : kPacketDate);
    if (style == 7) {
        // Three boards each demand their own file name prefix; other boards of this type accept
        // any name.
        const bool named = board == 0x78   ? Begins(file.name, "KV-Brennic-C-SHS")
                           : board == 0x79 ? Begins(file.name, "KV-Brennic-C-HSS")
                           : board == 0x7A ? Begins(file.name, "KV-Brennic-C-A")
                                           : true;
        if (!named) {
            scratch.Close();
            MessageBox(this, "Check ST8028 firmware file again...", "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    if (!PathAndExtension(file)) {
        scratch.Close();
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }
    BusyCursor busy;
    // Unlike in Gm1601ThroughCB, this tick covers the chips' programming too: with it clear
    // nothing is sent and the result is still TRUE.
    if (Checked(kRow[kRowD].check)) {
        Status(m_pProgress, "Update ST8028 firmware to CB...");
        if (packets) {
            for (int c = 0; c < 2; ++c) {
                if (!Checked(IDC_GM_CHIP1 + static_cast<UINT>(c))) continue;
                // On this way out the link is closed by scratch's destructor.
                if (!SendST8028Packets(id, c, image)) return FALSE;
                G_UpdateSucceeded = 1; // the chip took its firmware, as the CB road's upload reports
            }
        } else {
            // At most 21 characters of the name are kept, so the name in the CB is never longer
            // than 25.
            const std::string cbName = file.name.substr(0, 21) + ".bin";
            if (!UploadEPC1Font(kScratchLink, id, cbName, image.data(), static_cast<unsigned>(image.size()),
                                GetSafeHwnd())) {
                progress.Close();
                scratch.Close();
                MessageBox(this, "Update Error...", "Error", MB_ICONHAND);
                return FALSE;
            }
            G_UpdateSucceeded = 1;
            Status(m_pProgress, "Write ST8028 firmware to CB OK...");
            Status(m_pProgress, "Update ST8028 firmware ...");
            // The chips read from the CB, so they are told only after the upload has succeeded.
            if (!ProgramScalerChips(kScratchLink, id, TRUE)) return FALSE;
        }
    }
    scratch.Close();
    Trace("Running ST8028() OK....");
    return TRUE;
}

// Sends the image block by block, one packet each, with chip counted from 0. The whole image is
// not checked beforehand, so false can come after some packets have already gone out.
bool D_UpdataBIOS::SendST8028Packets(int id, int chip, std::vector<uint8_t>& image) {
    char text[64];
    std::snprintf(text, sizeof text, "Update ST8028 chip %d firmware ...", chip + 1);
    Status(m_pProgress, text);
    const std::size_t length = image.size();
    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    if (bar) {
        bar->SetPos(0);
        bar->SetRange32(0, static_cast<int>(length / 1024));
    }
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    std::size_t at = 0;
    for (int index = 0; at < length; ++index) {
        // Fewer than 12 bytes cannot hold a block; without this test the head would be read past
        // the end and the subtraction below would wrap.
        if (length - at < kBlockHead + kBlockCheck) return false;
        const uint8_t* b = image.data() + at;
        const uint32_t bank = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        const uint32_t n = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
        // A block that runs past the image is not sent.
        if (n > length - at - kBlockHead - kBlockCheck) return false;
        // Head and check travel with the data: n = 1024 makes a packet of 1036 bytes.
        const std::size_t size = n + kBlockHead + kBlockCheck;
        std::snprintf(text, sizeof text, "8028 Data Index %d bank %x len %d", index, bank,
                      static_cast<int>(n));
        Trace(text);
        // 0 marks the first packet, 2 the last and 1 those between, so three blocks go as 0, 1, 2.
        // An image of a single block goes as 0, because the start is tested first.
        const unsigned type = at == 0 ? 0 : at + size == length ? 2 : 1;
        if (type == 2) Sleep(1000);
        const auto send = [&] {
            return net.FWPerPacket_8028(id, chip, type, static_cast<unsigned>(size), image.data() + at) != 0;
        };
        // The first packet gets one try; every later one is sent a second time if refused, and
        // only a second refusal ends the upload.
        if (!send() && (type == 0 || !send())) return false;
        at += size;
        if (bar) bar->SetPos(static_cast<int>(at / 1024));
    }
    return true;
}

// Network only. Converts the file, connects, then for each ticked chip sends the command that
// picks it and runs the ISP load.
BOOL D_UpdataBIOS::UpdateHYD2x2vUB1601() {
    BYTE a[4] = {};
    m_CBIP.GetAddress(a[0], a[1], a[2], a[3]);
    // The first octet goes into the top byte: 1, 2, 3, 4 make 0x01020304.
    DWORD address = DWORD(a[0]) << 24 | DWORD(a[1]) << 16 | DWORD(a[2]) << 8 | a[3];
    if (address == 0) return FALSE;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    FreeIPTable({&address, 1});
    Trace("Connect");
    const FirmwareFile& file = m_Files[kHYD2x2vUB1601];
    if (!HexToBin(file.path, file.name, 3)) {
        MessageBox(this, "Open " + file.path + " error!!", "Error", MB_ICONHAND);
        return FALSE;
    }
    unsigned char found[3] = {};
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    if (!net.NetConnect_IPEPC(text, found, 0)) return FALSE;
    // Created only after the connect succeeded, so the failed connect above has nothing to close.
    ScratchLink scratch(false);
    scratch.Open();
    const int id = found[0];
    for (int c = 0; c < 2; ++c) {
        if (!Checked(IDC_CHIP1 + static_cast<UINT>(c))) continue;
        const std::string failed = "Update gm1601 chip " + std::to_string(c + 1) + " Error...";
        unsigned char info[1] = {static_cast<unsigned char>(c)};
        // Must come before UpdateOstrellISP, which is given no chip number and so depends on this
        // command having chosen one.
        if (!net.RUV_ANY(id, kChipProgram, info, 0)) {
            scratch.Close();
            MessageBox(this, failed, "Error", MB_ICONHAND);
            return FALSE;
        }
        Trace("Set chip " + std::to_string(c + 1) + " CMD OK");
        // A failure here stops the job, so a fault on chip 1 leaves chip 2 untouched.
        if (!UpdateOstrellISP()) {
            scratch.Close();
            MessageBox(this, failed, "Error", MB_ICONHAND);
            return FALSE;
        }
    }
    scratch.Close();
    Beep(800, 50);
    MessageBox(this, "Reboot HYD2x2v!!", "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}
