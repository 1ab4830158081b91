// The "Module.sys" edits of the Update BIOS dialog: "Change IP Address", the two clock commands and
// "COM A Setup". Each reaches the module on the scratch link, downloads the file, takes the new values,
// uploads it with its length and CRC recomputed, burns it and closes the link.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "firmware/com_a_setup.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys_net_fields.h"
#include "platform/user_dialogs.h"
#include "startup/discovery.h"
#include "startup/set_ip_address.h"
#include "written_module_sys.h"

namespace {

constexpr int kScratchLink = 1;
constexpr int kDetectingCaption = 0;
constexpr int kDeleteAllCaption = 13;
constexpr DWORD kClockFirmware = 0x20060322;
constexpr BYTE kAnalogClock = 0x40;
constexpr int kFileBuffer = kReplyBufSize; // a file read may bring the link's whole reply

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

void Warn(CWnd* owner, const char* text) {
    MessageBox(owner, text, "Warning", MB_ICONEXCLAMATION);
}

// The top bit is masked off before the range test, since COM A Setup reads it as a separate flag:
// 0xF9 gives 121 and matches. A query that leaves the state at 0 gives false.
bool IsBrennic(CZOL_Net& net, int id) {
    unsigned char state = 0;
    net.RUV_GetAudioBoardState(id, &state, 0);
    const int low = state & 0x7F;
    return low >= 120 && low <= 122;
}

} // namespace

// Fills in link, id, style and network for the later steps. Empty means no address was entered and
// ends the edit without a message; Failed makes the caller show one, chosen by the network flag,
// which is why the standalone path sets that flag before it connects.
D_UpdataBIOS::Reach D_UpdataBIOS::ReachScratchModule(bool tslDetection, JobProgress* progress,
                                                     ScratchModule* module) {
    if (!m_IsStandalone) {
        // Attached: the program's current link and module, left open.
        if (!CurrentModuleValid()) return Reach::Failed;
        CZOL_Net& current = G_ZOLNet[G_V.G_nCom];
        module->link = G_V.G_nCom;
        module->id = G_V.G_nID;
        module->style = current.m_Style[G_V.G_nID];
        module->network = current.m_LinkMode != kLinkSerial;
        module->attached = true;
        return Reach::Reached;
    }
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    module->link = kScratchLink;
    unsigned char found[3] = {};
    module->network = m_IsIP == 1;
    if (module->network) {
        DWORD address = 0;
        const std::string text = OthersAddress(&address);
        if (address == 0) return Reach::Empty;
        FreeIPTable({&address, 1});
        Trace("Connect");
        if (progress) progress->SetLines("Connecting Module!!", "");
        if (!net.NetConnect_IPEPC(text.c_str(), found, 0)) return Reach::Failed;
        Trace("Connect OK");
        module->id = found[0];
        module->style = found[1];
        return Reach::Reached;
    }
    if (progress) progress->SetLines("Detecting Module!!", "");
    // The list counts from 0 and the ports from 1, so the first entry is port 1.
    const int port = m_OthersCom.GetCurSel() + 1;
    char baud = 0;
    // Type 3 takes the id the user picked and passes it to the detection; the other detection
    // reports the id in found[0]. Both leave the style in found[1]. The clock commands pass
    // tslDetection as false and so use the plain detection with variant 0, whatever the firmware
    // type.
    if (tslDetection && m_FirmwareType == 3) {
        module->id = m_OthersID.GetCurSel();
        if (!net.PLOX_AutoDetectZOL_TSL(port, &baud, found, static_cast<unsigned char>(module->id)))
            return Reach::Failed;
    } else {
        const unsigned char variant = tslDetection && m_FirmwareType == 4 ? 2 : 0;
        if (!net.PLOX_AutoDetect_UpBIOS(port, &baud, found, variant)) return Reach::Failed;
        module->id = found[0];
    }
    module->style = found[1];
    return Reach::Reached;
}

// An attached module's link belongs to the rest of the program and stays open. A link opened here
// is closed by the call that matches how it was opened.
void D_UpdataBIOS::CloseScratch(const ScratchModule& module) {
    if (module.attached) return;
    CZOL_Net& net = G_ZOLNet[module.link];
    if (module.network)
        net.CloseNet();
    else
        net.CloseCOM();
}

bool D_UpdataBIOS::DownloadModuleSys(const ScratchModule& module, std::vector<uint8_t>* file) {
    std::vector<char> buffer(kFileBuffer, 0);
    std::string name = "Module.sys";
    // Length goes in as the buffer's capacity and comes back as the number of bytes read.
    int length = kFileBuffer;
    if (G_ZOLNet[module.link].PLOX_ReadWriteFile(module.id, 1, name.data(), buffer.data(), &length, 0) != 1 ||
        length < 0)
        return false;
    // The reported length is capped at the buffer, so a larger value cannot make the copy run past
    // its end.
    file->assign(buffer.begin(), buffer.begin() + std::min(length, kFileBuffer));
    return true;
}

// The layout's bytes of the downloaded file, the values written, length and CRC recomputed over exactly
// the bytes taken. False when the file ends before the last field written.
static bool BuildEdited(std::vector<uint8_t> downloaded, ModuleSysLayout layout, int lastField,
                        const std::function<void(std::vector<uint8_t>&)>& write, std::vector<uint8_t>* out) {
    const ModuleSysNetFields& f = ModuleSysNetFieldsOf(layout);
    std::vector<uint8_t> file;
    // This layout starts from a full default block and lays the downloaded bytes over its front. A
    // short download therefore keeps the default values in its tail, and the check on the last
    // field is not needed.
    if (layout == ModuleSysLayout::Teq121) {
        file.assign(static_cast<size_t>(f.length), 0);
        SetDefaultModuleBlock_TEQ8000(file.data(), 0);
        std::copy_n(downloaded.begin(), std::min<size_t>(downloaded.size(), file.size()), file.begin());
    } else {
        // lastField is an offset, not a count: a last field at 99 needs at least 100 bytes. The
        // resize below only cuts surplus bytes and never lengthens the file.
        if (static_cast<int>(downloaded.size()) <= lastField) return false;
        downloaded.resize(std::min<size_t>(downloaded.size(), static_cast<size_t>(f.length)));
        file = std::move(downloaded);
    }
    // The new values must be in place before the CRC is taken. The CRC leaves out the first four
    // bytes, which hold the length and the CRC itself, while the length counts the whole file.
    write(file);
    const int n = static_cast<int>(file.size());
    const int crc = CRC16(file.data() + 4, n - 4);
    // The layout decides the byte order of both header values: a length of 263, 0x0107, is stored
    // as 07 01 in little endian and as 01 07 otherwise.
    if (f.littleEndian) {
        file[0] = static_cast<uint8_t>(n), file[1] = static_cast<uint8_t>(n >> 8);
        file[2] = static_cast<uint8_t>(crc), file[3] = static_cast<uint8_t>(crc >> 8);
    } else {
        file[0] = static_cast<uint8_t>(n >> 8), file[1] = static_cast<uint8_t>(n);
        file[2] = static_cast<uint8_t>(crc >> 8), file[3] = static_cast<uint8_t>(crc);
    }
    *out = std::move(file);
    return true;
}

// Works in two steps, first sending the file and then having the module burn it to flash. Every
// path closes a scratch link before its message box opens, so callers must not close it again or
// use it afterwards.
bool D_UpdataBIOS::WriteModuleSys(const ScratchModule& module, std::vector<uint8_t> file,
                                  const char* success) {
    CZOL_Net& net = G_ZOLNet[module.link];
    std::string name = "Module.sys";
    int length = static_cast<int>(file.size());
    if (net.PLOX_ReadWriteFile(module.id, 0, name.data(), reinterpret_cast<char*>(file.data()), &length, 0) ==
        0) {
        CloseScratch(module);
        Warn(this, "Writing module.sys File Error...");
        return false;
    }
    if (net.PLOX_WriteTempFileToFlash(module.id, 1, 0) == 0) {
        CloseScratch(module);
        Warn(this, "Burn module.sys File Error...");
        return false;
    }
    CloseScratch(module);
    // The first letter of the text picks the box title: "Success! Please Reboot Module!" gets
    // "WARNING", the texts beginning with "Update" get "Warning".
    MessageBox(this, success, success[0] == 'S' ? "WARNING" : "Warning", MB_ICONEXCLAMATION);
    return true;
}

// The octets keep their order whatever the layout's byte order. The caller must have made sure
// that four bytes exist from this offset, which is what lastField is for.
static void Put32(std::vector<uint8_t>& file, int at, const BYTE* octets) {
    std::copy_n(octets, 4, file.begin() + at);
}

// All four edits share this path: reach the module, download, choose a layout, prepare a write
// function, then build and upload. The clock commands ask for no values and work from a single
// download. The other two show a dialog filled from the first download and, once it is confirmed,
// download again, so a change made meanwhile is not overwritten with old bytes.
void D_UpdataBIOS::RunModuleSysEdit(EditKind kind) {
    const bool clock = kind == EditKind::DigitalClock || kind == EditKind::AnalogClock;
    std::optional<BusyCursor> busy;
    if (kind == EditKind::COMASetup) busy.emplace();
    JobProgress progress(m_pProgress, clock ? kDeleteAllCaption : kDetectingCaption);
    ScratchModule module;
    const Reach reach = ReachScratchModule(!clock, clock ? &progress : nullptr, &module);
    if (reach == Reach::Empty) return;
    if (reach == Reach::Failed) {
        progress.Close();
        Warn(this, module.network ? "Connect Error..." : "Didn't Find Any Module!");
        return;
    }
    CZOL_Net& net = G_ZOLNet[module.link];
    if (clock) {
        // The date starts at 0, so a module whose version query leaves it untouched is refused as
        // too old before its file is read.
        unsigned long date = 0;
        net.GetBIOSver(module.id, &date);
        if (date < kClockFirmware) {
            CloseScratch(module);
            progress.Close();
            MessageBox(this, "Firmware Version too old!!...", "Error", MB_ICONHAND);
            return;
        }
        progress.SetLines("Delete All File In Flash!!", "Download module.sys File!!");
    }
    // COM A Setup: the module style must fit the module.
    if (kind == EditKind::COMASetup) {
        const int style = module.style;
        const bool onBoard = net.IsIPBoard(module.id) == 1;
        // Style 19 is refused outright, and a style not listed passes. Style 18 depends on the
        // board as well: with an IP board the selected type must be 4, without one it must be 3.
        const bool fits = style == 19   ? false
                          : style == 17 ? m_FirmwareType == 1
                          : style == 15 ? m_FirmwareType == 0
                          : style == 18 ? m_FirmwareType == (onBoard ? 4 : 3)
                                        : true;
        if (!fits) {
            CloseScratch(module);
            progress.Close();
            Warn(this, "Select module style Error...");
            return;
        }
    }
    std::vector<uint8_t> file;
    if (!DownloadModuleSys(module, &file)) {
        progress.Close();
        CloseScratch(module);
        Warn(this, "Download module.sys File Error...");
        return;
    }
    // The clock commands keep this layout for every module style. Style 19 gets its own layout
    // only for an address change, as COM A Setup has already turned that style away.
    ModuleSysLayout layout = ModuleSysLayout::Other263;
    if (!clock) {
        if (module.style == 17)
            layout = kind == EditKind::ChangeIP && module.network && IsBrennic(net, module.id)
                         ? ModuleSysLayout::Brennic54
                         : ModuleSysLayout::Zol164;
        else if (module.style == 18)
            layout = ModuleSysLayout::Ostrell331;
        else if (module.style == 19 && kind == EditKind::ChangeIP)
            layout = ModuleSysLayout::Teq121;
    }
    const ModuleSysNetFields& f = ModuleSysNetFieldsOf(layout);
    // Offsets that are negative or past the end read as 0, so a short file can still fill a
    // dialog. Writing is stricter: BuildEdited refuses such a file.
    auto byteAt = [&](int at) {
        return at >= 0 && at < static_cast<int>(file.size()) ? file[size_t(at)] : BYTE(0);
    };

    // The write runs after the dialog object is gone and on a later download, so each lambda below
    // captures its values by copy.
    std::function<void(std::vector<uint8_t>&)> write;
    int lastField = 0;
    const char* success = "Success! Please Reboot Module!";
    if (kind == EditKind::ChangeIP) {
        D_SetIPAddress editor(this, 1);
        // The dialog's array holds the address in 0 to 3, the mask in 4 to 7 and the gateway in 8
        // to 11. A negative gateway offset marks a layout that has no gateway.
        for (int i = 0; i < 4; ++i) {
            editor.m_Address[i] = byteAt(f.ip + i);
            editor.m_Address[4 + i] = byteAt(f.mask + i);
            if (f.gateway >= 0) editor.m_Address[8 + i] = byteAt(f.gateway + i);
        }
        editor.m_bGatewayEnabled = f.gateway >= 0;
        progress.Close();
        if (editor.DoModal() != IDOK) {
            CloseScratch(module);
            return;
        }
        std::array<BYTE, 12> a;
        std::copy_n(editor.m_Address, 12, a.begin());
        const bool gateway = f.gateway >= 0;
        // This is the offset of the last octet written: a gateway at 20 gives 23. It relies on the
        // gateway, or the mask where there is none, lying furthest into the file, which a new
        // layout has to respect.
        lastField = (gateway ? f.gateway : f.mask) + 3;
        write = [a, f, gateway](std::vector<uint8_t>& out) {
            Put32(out, f.ip, a.data());
            Put32(out, f.mask, a.data() + 4);
            if (gateway) Put32(out, f.gateway, a.data() + 8);
        };
        success = "Update IP Address Success!!";
    } else if (kind == EditKind::COMASetup) {
        const BYTE type = layout == ModuleSysLayout::Zol164       ? 17
                          : layout == ModuleSysLayout::Ostrell331 ? 18
                                                                  : 15;
        D_COMASetup editor(this, type);
        editor.m_RateCode = byteAt(f.rateCode);
        editor.m_ModeByte = byteAt(f.modeByte);
        editor.m_ModuleStyle = m_FirmwareType;
        editor.m_IsIPBoard = net.IsIPBoard(module.id);
        // The firmware date and the slow-detect flag are asked for only over the network; on a
        // serial link the dialog keeps its own initial values. The date stays 0 when the version
        // text cannot be read.
        if (module.network) {
            unsigned long date = 0;
            unsigned char text[100] = {};
            if (net.PLOX_Get_BIOSVersion(module.id, 0, text)) net.GetBIOSver(module.id, &date);
            editor.m_FirmwareDate = static_cast<DWORD>(date);
            if (module.style == 17) {
                unsigned char state = 0;
                net.RUV_GetAudioBoardState(module.id, &state, 0);
                editor.m_NoSlowDetect = (state & 0x80) ? 1 : 0;
            }
        }
        progress.Close();
        if (editor.DoModal() != IDOK) {
            CloseScratch(module);
            return;
        }
        const BYTE rate = editor.m_RateCode, mode = editor.m_ModeByte;
        // Either byte may come later in the layout, so the larger offset decides how long the file
        // must be.
        lastField = std::max(f.rateCode, f.modeByte);
        write = [f, rate, mode](std::vector<uint8_t>& out) {
            out[size_t(f.rateCode)] = rate;
            out[size_t(f.modeByte)] = mode;
        };
        success = "Update Serial Port Parameter Success!!";
    } else {
        const bool analog = kind == EditKind::AnalogClock;
        lastField = f.modeByte;
        write = [f, analog](std::vector<uint8_t>& out) {
            BYTE& b = out[size_t(f.modeByte)];
            // Only bit 0x40 changes and the rest of the mode byte survives: 0x13 becomes 0x53 for
            // the analog clock, and 0x53 goes back to 0x13 for the digital one.
            b = analog ? BYTE(b | kAnalogClock) : BYTE(b & ~kAnalogClock);
        };
    }
    if (!clock) {
        // The values go into the file as it is now.
        JobProgress writing(m_pProgress, kDeleteAllCaption);
        writing.SetLines("Delete All File In Flash!!", "Download module.sys File!!");
        if (!DownloadModuleSys(module, &file)) {
            writing.Close();
            CloseScratch(module);
            Warn(this, "Download module.sys File Error...");
            return;
        }
        std::vector<uint8_t> edited;
        if (!BuildEdited(file, layout, lastField, write, &edited)) {
            writing.Close();
            CloseScratch(module);
            Warn(this, "Download module.sys File Error...");
            return;
        }
        writing.SetLines("Delete All File In Flash!!", "Upload New module.sys File!!");
        // The written bytes are passed on only after both the upload and the burn succeeded, and
        // only for the program's own current module.
        if (WriteModuleSys(module, edited, success) && module.attached)
            KeepWrittenModuleSys(module.link, module.id, layout, false, edited);
        return;
    }
    std::vector<uint8_t> edited;
    if (!BuildEdited(file, layout, lastField, write, &edited)) {
        progress.Close();
        CloseScratch(module);
        Warn(this, "Download module.sys File Error...");
        return;
    }
    progress.SetLines("Delete All File In Flash!!", "Upload New module.sys File!!");
    if (WriteModuleSys(module, edited, success) && module.attached)
        KeepWrittenModuleSys(module.link, module.id, layout, true, edited);
}

void D_UpdataBIOS::OnChangeIPAddress() {
    RunModuleSysEdit(EditKind::ChangeIP);
}
void D_UpdataBIOS::OnUsingDigitalClock() {
    RunModuleSysEdit(EditKind::DigitalClock);
}
void D_UpdataBIOS::OnUsingAnalogClock() {
    RunModuleSysEdit(EditKind::AnalogClock);
}
void D_UpdataBIOS::OnCOMASetup() {
    RunModuleSysEdit(EditKind::COMASetup);
}
