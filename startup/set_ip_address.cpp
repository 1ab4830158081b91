// The Set IP Address dialog.
#include "startup/set_ip_address.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys_net_fields.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

// ApplyToBoard sets this to 1 when the connected module gets an address other than G_LinkIP, and
// back to 0 when it gets that same address again. G_NewLinkIP is written only together with the 1.
BYTE G_IPChanged = 0;
DWORD G_NewLinkIP = 0;

namespace {

constexpr const char* kModuleSys = "Module.sys";
constexpr DWORD kTeqSubUnitDate = 0x20080101;

// Reads the highest byte first: 01 02 03 04 gives 0x01020304. The caller must make sure that four
// bytes exist from `at`, which is why the file is resized to its layout first.
DWORD Get32(const std::vector<BYTE>& b, int at) {
    return static_cast<DWORD>(b[at]) << 24 | static_cast<DWORD>(b[at + 1]) << 16 |
           static_cast<DWORD>(b[at + 2]) << 8 | b[at + 3];
}

void Put32(std::vector<BYTE>& b, int at, DWORD v) {
    b[at] = static_cast<BYTE>(v >> 24);
    b[at + 1] = static_cast<BYTE>(v >> 16);
    b[at + 2] = static_cast<BYTE>(v >> 8);
    b[at + 3] = static_cast<BYTE>(v);
}

// Up to 1024 bytes of the file; false when it does not open.
bool ReadModuleSys(const std::string& path, std::vector<BYTE>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(1024, 0);
    f.read(reinterpret_cast<char*>(out->data()), 1024);
    // Cuts the buffer to what was really read, so a 200-byte file gives 200 bytes. An empty file
    // still returns true, with an empty vector.
    out->resize(static_cast<size_t>(f.gcount()));
    return true;
}

bool WriteModuleSys(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// The file's length and CRC-16 of bytes 4 to the end, in the module's byte order.
void SealModuleSys(std::vector<BYTE>& b, int type) {
    // Types 18 and 20 store the low byte first, the others the high byte first: a length of 330,
    // 0x014A, becomes 4A 01 or 01 4A. The buffer needs at least four bytes, and sealing has to
    // come after the last change, since both the size and the bytes from 4 on enter the header.
    const bool little = type == 18 || type == 20;
    const WORD length = static_cast<WORD>(b.size());
    const WORD crc = static_cast<WORD>(CRC16(b.data() + 4, static_cast<int>(b.size()) - 4));
    b[little ? 0 : 1] = static_cast<BYTE>(length);
    b[little ? 1 : 0] = static_cast<BYTE>(length >> 8);
    b[little ? 2 : 3] = static_cast<BYTE>(crc);
    b[little ? 3 : 2] = static_cast<BYTE>(crc >> 8);
}

void Warn(const std::string& text) {
    MessageBox(nullptr, text, "WARNING", MB_ICONEXCLAMATION);
}

} // namespace

// The offsets come from the layout table; this dialog keeps its own choice of layout (by product
// mode for style 17) and 330 bytes of an Ostrell file with sub-type bit 0x40.
ModuleSysNetLayout ModuleSysNetLayoutOf(int type, int subType, int productMode) {
    // A `kept` of 0 means the table's own length; another value replaces the length but leaves the
    // offsets alone.
    auto of = [](ModuleSysLayout layout, int kept) {
        const ModuleSysNetFields& f = ModuleSysNetFieldsOf(layout);
        return ModuleSysNetLayout{kept ? kept : f.length, f.ip, f.mask, f.gateway};
    };
    if (type == 19) return of(ModuleSysLayout::Teq121, 0);
    if (type == 17) return of(productMode == 3 ? ModuleSysLayout::Brennic54 : ModuleSysLayout::Zol164, 0);
    if (type == 18 && (subType & 0x40)) return of(ModuleSysLayout::Ostrell331, 330);
    return of(ModuleSysLayout::Other263, 0);
}

D_SetIPAddress::D_SetIPAddress(CWnd* parent, int mode) : CDialog(IDD, parent), m_nMode(mode) {}

BOOL D_SetIPAddress::OnInitDialog() {
    CDialog::OnInitDialog();
    // Mode 0 works on the current module's board. Any other mode only edits m_Address: IP in bytes
    // 0 to 3, mask in 4 to 7, gateway in 8 to 11.
    if (m_nMode == 0) {
        InitBoard();
        return TRUE;
    }
    const BYTE* a = m_Address;
    Control<CIPAddressCtrl>(1471)->SetAddress(a[0], a[1], a[2], a[3]);
    Control<CIPAddressCtrl>(1472)->SetAddress(a[4], a[5], a[6], a[7]);
    SetWindowText("New");
    if (m_bGatewayEnabled) {
        Control<CIPAddressCtrl>(1473)->SetAddress(a[8], a[9], a[10], a[11]);
    } else {
        EnableDlgItem(1473, FALSE);
        EnableDlgItem(1938, FALSE);
    }
    return TRUE;
}

void D_SetIPAddress::InitBoard() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    CZOL_Net& net = G_ZOLNet[link];
    const tmodule& module = G_Module[link][id];
    const BYTE boardClass = net.m_BoardClass[id];
    // Boards of classes 2 and 3 have their addresses in the Module.sys copy in the module's
    // temporary folder; for the others PLOX_RWC2IP is called.
    if (boardClass == 2 || boardClass == 3) {
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(module.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(sid),
                            &folder);
        std::vector<BYTE> file;
        if (!ReadModuleSys(folder + kModuleSys, &file)) return;
        const ModuleSysNetLayout l = ModuleSysNetLayoutOf(module.I_Style, module.B_SubType, G_ProductMode);
        // Pads a short file with zeros or cuts a long one to the layout's length, so the reads
        // below follow the layout and not the size on disk.
        file.resize(static_cast<size_t>(l.kept), 0);
        m_IPAddress = Get32(file, l.ip);
        m_SubnetMask = Get32(file, l.mask);
        Control<CIPAddressCtrl>(1471)->SetAddress(m_IPAddress);
        Control<CIPAddressCtrl>(1472)->SetAddress(m_SubnetMask);
        if (module.I_Style == 19) {
            EnableDlgItem(1473, FALSE);
        } else {
            m_Gateway = Get32(file, l.gateway);
            Control<CIPAddressCtrl>(1473)->SetAddress(m_Gateway);
        }
        return;
    }
    char address[4] = {}, mask[4] = {};
    if (net.PLOX_RWC2IP(id, 1, address, mask)) {
        const auto* a = reinterpret_cast<const BYTE*>(address);
        const auto* m = reinterpret_cast<const BYTE*>(mask);
        Control<CIPAddressCtrl>(1471)->SetAddress(a[0], a[1], a[2], a[3]);
        Control<CIPAddressCtrl>(1472)->SetAddress(m[0], m[1], m[2], m[3]);
        // Reading the controls back turns the four separate bytes into the DWORD form the members
        // hold.
        Control<CIPAddressCtrl>(1471)->GetAddress(m_IPAddress);
        Control<CIPAddressCtrl>(1472)->GetAddress(m_SubnetMask);
    } else {
        // Zero fields are also what ApplyToBoard declines, so pressing OK without typing an
        // address changes nothing.
        Control<CIPAddressCtrl>(1471)->SetAddress(0u);
        Control<CIPAddressCtrl>(1472)->SetAddress(0u);
    }
}

void D_SetIPAddress::OnOK() {
    if (m_nMode == 0) {
        ApplyToBoard();
        CDialog::OnOK();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        BYTE* f = m_Address + 4 * i;
        // The three controls have consecutive numbers, so i = 2 reads 1473 into bytes 8 to 11.
        Control<CIPAddressCtrl>(1471 + i)->GetAddress(f[0], f[1], f[2], f[3]);
    }
    CDialog::OnOK();
}

void D_SetIPAddress::ApplyToBoard() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    CZOL_Net& net = G_ZOLNet[link];
    tmodule& module = G_Module[link][id];

    // The current module's entry in the current group, if it is a member.
    tgroupmember* member = nullptr;
    const int group = G_CurGroup.current;
    if (group < kMaxGroups)
        for (int m = 0; m < G_GroupHeader.memberCount[group] && m < kMaxGroupMembers; ++m)
            if (G_GroupMember[group][m].id == id) {
                member = &G_GroupMember[group][m];
                break;
            }

    DWORD ip = 0, mask = 0, gateway = 0;
    Control<CIPAddressCtrl>(1471)->GetAddress(ip);
    Control<CIPAddressCtrl>(1472)->GetAddress(mask);
    Control<CIPAddressCtrl>(1473)->GetAddress(gateway);
    // A zero address or mask ends the call before any record, file or module is changed. A zero
    // gateway is accepted.
    if (ip == 0) return;
    // In the network modes the connected module is the one whose address is compared with G_LinkIP
    // further down.
    const bool master = (G_CommMode == 1 || G_CommMode == 2) && id == G_ConnectToPcID[link];
    if (mask == 0) return;

    BYTE ipBytes[4] = {static_cast<BYTE>(ip >> 24), static_cast<BYTE>(ip >> 16), static_cast<BYTE>(ip >> 8),
                       static_cast<BYTE>(ip)};
    BYTE maskBytes[4] = {static_cast<BYTE>(mask >> 24), static_cast<BYTE>(mask >> 16),
                         static_cast<BYTE>(mask >> 8), static_cast<BYTE>(mask)};
    std::string success = "Success!! Please Close " + G_ProgramName + " and Restart Module!!";

    const BYTE boardClass = net.m_BoardClass[id];
    if (boardClass == 2 || boardClass == 3) {
        const int type = module.I_Style;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
        std::vector<BYTE> file;
        if (!ReadModuleSys(folder + kModuleSys, &file) || file.empty()) return;
        const ModuleSysNetLayout l = ModuleSysNetLayoutOf(type, module.B_SubType, G_ProductMode);
        file.resize(static_cast<size_t>(l.kept), 0);
        Put32(file, l.ip, ip);
        Put32(file, l.mask, mask);
        // A negative offset marks a layout without a gateway field.
        if (l.gateway >= 0) Put32(file, l.gateway, gateway);
        // Has to follow the resize and the Put32 calls, or the stored length and CRC would not
        // match the bytes written.
        SealModuleSys(file, type);
        if (member) std::copy(ipBytes, ipBytes + 4, member->ip);
        if (type != 19)
            for (int i = 0; i < 4; ++i)
                module.GatewayAddress[i] = static_cast<BYTE>(gateway >> (24 - 8 * i));

        bool written = false;
        // With firmware later than kTeqSubUnitDate each output has a folder of its own, and the
        // same bytes go into each; one successful write counts as written.
        if (type == 19 && net.m_BIOSver[id] > kTeqSubUnitDate) {
            for (int s = 0; s < module.B_SubIdCount && s < kOutputs; ++s) {
                std::string unit;
                GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(s),
                                    &unit);
                if (WriteModuleSys(unit + kModuleSys, file)) written = true;
            }
        } else {
            written = WriteModuleSys(folder + kModuleSys, file);
        }
        // Leaves before the changed flag and the success message, so neither reports an address
        // that was not stored.
        if (!written) return;
        if (type == 19) success = "Success!! Please Close " + G_ProgramName + " and Restart TEQ Module!!";
    } else {
        // Done only when acknowledged with status 1; 0 (no answer) and -1 (refused) are failures.
        if (net.PLOX_RWC2IP(id, 0, reinterpret_cast<char*>(ipBytes), reinterpret_cast<char*>(maskBytes)) !=
            1) {
            Warn("Failure!!");
            return;
        }
    }

    // Only an address that was applied counts as changed.
    if (master) {
        // Going back to the address the link already uses withdraws an earlier change.
        if (ip == G_LinkIP[link]) {
            G_IPChanged = 0;
        } else {
            G_IPChanged = 1;
            G_NewLinkIP = ip;
            Warn("Master IP address has been changed. \nUpon exiting the " + G_ProgramName +
                 " program, the configuration file (system.agi) will be saved to all module's flash memory "
                 "and "
                 "back-up all information.!!");
        }
    }
    Warn(success);
}
