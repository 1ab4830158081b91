// The module information list dialog: Browse chooses the folder, Check builds the report.
#include "engineering/module_info_list.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ctrl_zol/crc16.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/module_info_record.h"
#include "folder_browser.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/module_table.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "report_lines.h"
#include "startup/discovery.h"

namespace fs = std::filesystem;

namespace {

// Gathers one module's files into a folder and describes them in a text report, ModuleInfo.TXT, on
// one press of Check. OnCheck drives it all: Connect yields a link with the module's id and type,
// the folder is rebuilt, then version texts and decoded files go in turn to one open report. The
// download has to come before the Module.sys and Latest sections, which work from the copies in
// that folder. m_strSavePath keeps the user's choice, while m_strReportFolder is where the current
// run writes. Every exit after a successful Connect passes through CloseLink.
constexpr int kBrowse = 1911, kPathEdit = 1912, kCheck = 1913, kStatus = 1925;
constexpr int kScratchLink = 1;
constexpr UINT kBusyCursor = 186;
// Firmware dates are numbers whose hex digits spell year, month and day, so a plain numeric
// comparison also orders them in time.
constexpr DWORD kExDataFirmware = 0x20051130, kMBAFirmware = 0x20060322, kOSDFieldFirmware = 0x20070831;
constexpr size_t kFileBuffer = 40000;
constexpr size_t kMaxListed = 31;

std::string DefaultFolder() {
    return G_DataRoot + G_DataFolder + "/BackupModuleInfo/";
}

// The text of a field of `size` bytes at `at` in `b`, cut at its NUL and to `cut` characters.
std::string Field(const unsigned char* b, size_t at, size_t size, size_t cut) {
    const char* p = reinterpret_cast<const char*>(b + at);
    // strnlen stops at `size`, so a field filled to its end without a NUL is not read past. With
    // size 20 and cut 19, twenty characters without a NUL give the first nineteen.
    return std::string(p, std::min(strnlen(p, size), cut));
}

// The info list's model word: the Brennic kinds by their boards, the others as the model name has them.
std::string ModelWord(int s) {
    switch (s) {
    case 120:
        return "Brennic C-SHS";
    case 121:
        return "Brennic C-HSS";
    case 122:
        return "Brennic C-A";
    default:
        return Type17Suffix(s);
    }
}

// The CRC16 of bytes 4 on against the big-endian word at 2-3.
bool FileCrcHolds(const std::vector<char>& b, int length) {
    // The checksum sits in a four-byte head; anything shorter has none to compare and would make
    // the length below negative.
    if (length < 4) return false;
    const auto* u = reinterpret_cast<const BYTE*>(b.data());
    // Bytes 0x12 and 0x34 at offsets 2 and 3 stand for 0x1234. The head itself stays out of the
    // sum.
    return ctrl_zol::CRC16(u + 4, length - 4) == ((u[2] << 8) | u[3]);
}

} // namespace

D_ModuleInfoList::D_ModuleInfoList(CWnd* parent, BYTE linkKind, const std::string& ip, BYTE com)
    : CDialog(IDD, parent), m_strIP(ip), m_nCOM(com), m_LinkKind(linkKind) {}

const MessageMap* D_ModuleInfoList::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_ModuleInfoList::OnBrowse>(kBrowse),
                                    OnCommand<&D_ModuleInfoList::OnCheck>(kCheck),
                                }};
    return &map;
}

BOOL D_ModuleInfoList::OnInitDialog() {
    CDialog::OnInitDialog();
    std::error_code ec;
    // A failure here is ignored so that the dialog still opens; OnCheck reports it if its own
    // folder cannot be made.
    fs::create_directories(DefaultFolder(), ec);
    char stored[512] = {};
    GetPrivateProfileString(G_ProgramName.c_str(), "ModuleInfoListPath", "", stored, sizeof stored,
                            G_InitialDataIni.c_str());
    m_strSavePath = stored[0] ? std::string(stored) : DefaultFolder();
    m_strReportFolder = m_strSavePath;
    SetDlgItemText(kPathEdit, m_strSavePath);
    return TRUE;
}

void D_ModuleInfoList::OnBrowse() {
    CFolderBrowser browser;
    browser.m_szTitle = "Select directory";
    browser.m_szInitial = m_strSavePath;
    if (!browser.Browse(this)) return;
    // The slash keeps the stored path in the same form as DefaultFolder, and the ini entry brings
    // the choice back the next time the dialog opens.
    m_strSavePath = browser.m_szPath + "/";
    SetDlgItemText(kPathEdit, m_strSavePath);
    WritePrivateProfileString(G_ProgramName.c_str(), "ModuleInfoListPath", m_strSavePath.c_str(),
                              G_InitialDataIni.c_str());
}

void D_ModuleInfoList::Status(const std::string& text) {
    SetDlgItemText(kStatus, text);
    // OnCheck runs from start to end inside one command handler, so the text is redrawn at once
    // instead of waiting for the message loop.
    if (CWnd* status = GetDlgItem(kStatus)) status->RedrawWindow();
}

// Fills in link, id, type and network for the caller and returns null when no module is reached.
// Link kind 2 picks up the program's current link and module, 1 connects to m_strIP, and any other
// value searches on serial port m_nCOM. The last two use the scratch link and take id and type
// from the first two reply bytes.
CZOL_Net* D_ModuleInfoList::Connect(int* link, int* id, int* type, bool* network) {
    if (m_LinkKind == 2) {
        *link = G_V.G_nCom;
        *id = G_V.G_nID;
        // Both numbers index global tables, so they are checked before either table is touched.
        if (*link < 1 || *link >= kLinkSlots || *id < 0 || *id >= kModuleIDs) return nullptr;
        CZOL_Net& net = G_ZOLNet[*link];
        *type = net.m_Style[*id];
        *network = net.m_LinkMode != kLinkSerial;
        return &net;
    }
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    unsigned char reply[4] = {};
    *link = kScratchLink;
    *network = m_LinkKind == 1;
    if (*network) {
        in_addr a{};
        // The address is turned into host byte order for FreeIPTable. Text that does not parse
        // skips only this step; the connection is still tried.
        if (inet_pton(AF_INET, m_strIP.c_str(), &a) == 1) {
            const DWORD address = ntohl(a.s_addr);
            FreeIPTable({&address, 1});
        }
        if (net.NetConnect_IPEPC(m_strIP.c_str(), reply, 0) != 1) return nullptr;
    } else {
        char name[32] = {};
        if (!net.PLOX_AutoDetect_UpBIOS(m_nCOM, name, reply, 0)) return nullptr;
    }
    *id = reply[0];
    *type = reply[1];
    return &net;
}

void D_ModuleInfoList::CloseLink(CZOL_Net& net, bool network) {
    // Connect only borrowed this link and did not open it, so it has to stay open for the rest of
    // the program.
    if (m_LinkKind == 2) return;
    if (network)
        net.CloseNet();
    else
        net.CloseCOM();
}

void D_ModuleInfoList::OnCheck() {
    const HCURSOR previous = SetCursor(LoadAppCursor(kBusyCursor));
    // The destructor puts the previous cursor back on every return below, early ones included.
    struct Restore {
        HCURSOR cursor;
        ~Restore() { SetCursor(cursor); }
    } restore{previous};
    Status("");
    // Set back to the chosen folder first, since an earlier run left the module's subfolder in it.
    m_strReportFolder = m_strSavePath;

    int link = 0, id = 0, type = 0;
    bool network = false;
    CZOL_Net* reached = Connect(&link, &id, &type, &network);
    if (!reached) return;
    CZOL_Net& net = *reached;
    // The top bit of the type is masked off for this family only: 15 and 143 both pass, while 17
    // must match exactly.
    const bool family15 = (type & 0x7F) == 15;
    if (!family15 && type != 17) {
        CloseLink(net, network);
        MessageBox(this, " Doesn't support this module!!", "Error", MB_ICONHAND);
        return;
    }
    const std::string moduleFolder = family15 ? "RUV8000" : "ZOL8000";

    unsigned char boardState = 0;
    if (family15 && network) net.RUV_GetAudioBoardState(id, &boardState, 0);
    // The module folder lies inside the save path; an earlier one is replaced only when it is ours.
    fs::path folder = fs::path(m_strSavePath) / moduleFolder;
    std::error_code ec, probe;
    // symlink_status does not follow links, so a symbolic link in this place is not taken for a
    // directory and its target is never emptied. Anything present that is not a marked directory
    // sets ec, which skips the rebuild and ends in the error box below.
    const fs::file_status kind = fs::symlink_status(folder, probe);
    if (fs::is_directory(kind) && fs::exists(folder / kFolderMark, probe))
        fs::remove_all(folder, ec);
    else if (fs::exists(kind))
        ec = std::make_error_code(std::errc::file_exists);
    if (!ec) {
        Status("Build " + moduleFolder + " Folder");
        ctrl_zol::port::SleepMs(500);
        Status("");
        fs::create_directories(folder, ec);
        // The mark lets the next run recognise the folder as one it may delete. Without it, that
        // run would stop with an error.
        if (!ec) std::ofstream(folder / kFolderMark) << "ModuleInfo.TXT\n";
    }
    m_strReportFolder = folder.string() + "/";
    std::FILE* report = ec ? nullptr : std::fopen((m_strReportFolder + "ModuleInfo.TXT").c_str(), "wb");
    if (!report) {
        CloseLink(net, network);
        MessageBox(this, "Can't create save file!!", "Error", MB_ICONHAND);
        return;
    }

    if (family15) WriteExDataLines(net, id, network, boardState, report);
    Status("Read BIOS Version");
    std::fputs("\r\n", report);
    std::fputs(("**BIOS Version**\t" + BIOSVersionText(net, link, id, type, network) + "\r\n").c_str(),
               report);

    Status("Download Preset File & some information");
    // Has to follow BIOSVersionText, and the sections below have to follow it: they open
    // Module.sys and Latest from the folder this call fills.
    DownloadModuleFiles(link, id);
    if (type == 17 && network) WriteModelLine(net, link, id, report);

    Status("Write Module.sys Information to ModuleInfo.TXT");
    WriteModuleSysReport(id, m_strReportFolder + "Module.sys", type, report);
    std::vector<char> sys(10240, 0);
    size_t got = 0;
    if (std::FILE* f = std::fopen((m_strReportFolder + "Module.sys").c_str(), "rb")) {
        got = std::fread(sys.data(), 1, sys.size(), f);
        std::fclose(f);
    }
    // These are the offsets from which the Module.sys report takes its "Total Process" line. A
    // missing or too short file gives a count of 0.
    const size_t countAt = type == 17 ? 8 : 48;
    const BYTE processCount = got > countAt ? static_cast<BYTE>(sys[countAt]) : 0;

    Status("Write Latest Preset File Information to ModuleInfo.TXT");
    WriteLatestReport(id, m_strReportFolder + "Latest", type, report, &processCount);
    // The link stays open until here because the family 15 Module.sys report still asks for the
    // BIOS date while it is being written.
    CloseLink(net, network);
    std::fclose(report);
    Status("OK");
}

void D_ModuleInfoList::WriteExDataLines(CZOL_Net& net, int id, bool network, BYTE boardState,
                                        std::FILE* report) {
    ReportLines write(report);
    Status("Read Exdata");
    // Starts at 0, so a date that is not filled in takes the "too old" branch.
    unsigned long date = 0;
    net.GetBIOSver(id, &date);
    if (date <= kExDataFirmware) {
        write("\r\n**Read Data Error**\t\tModule Information not found!! Firmware too old or not support!!");
        return;
    }
    std::vector<uint8_t> record;
    const ExDataRead read = ReadModuleExData(net, id, &record);
    if (read == ExDataRead::Unreadable) {
        write("\r\n**Read Data Error**\t\tModule Information not found!!");
        return;
    }
    if (read == ExDataRead::BadCrc) {
        write("\r\n**Read Data Error**\t\tModule Information CRC16 Error!!");
        return;
    }
    // Brought to one fixed size, with zeros added if it is short, because the fields below are
    // read at fixed offsets.
    record.resize(kExData8000Size, 0);
    const ModuleInfoTexts t = ReadExData(record, ExDataForm::Series8000);
    write("\r\n**Module Information**\tModule Name[%s]  SerialNum[%s]  Alias[%s]  AssetID[%s]  "
          "Description[%s]\r\n",
          t.model.c_str(), t.serial.c_str(), t.alias.c_str(), t.assetID.c_str(), t.description.c_str());
    if (!Field(record.data(), 188, 128, 128).empty()) {
        // OnCheck reads the board state only over the network. On a serial link it is unknown, so
        // UB is printed regardless; over the network a state of 0 leaves it out.
        if (!network || boardState != 0)
            write("**Hardware Version**\tCB[%s]  MB[%s]  UB[%s]", t.cb.c_str(), t.mb.c_str(), t.ub.c_str());
        else
            write("**Hardware Version**\tCB[%s]  MB[%s]", t.cb.c_str(), t.mb.c_str());
    }
    if (network)
        write("\r\n**SDRAM CLK**\t Swicth %s   Image1 [%d] Image2 [%d] Image3 [%d] Image4 [%d]",
              ReportOnOff(record[320] & 1), static_cast<signed char>(record[316]),
              static_cast<signed char>(record[317]), static_cast<signed char>(record[318]),
              static_cast<signed char>(record[319]));
}

// Returns an empty text when the first version string is empty, leaving just the heading in the
// report. Family 15 takes its texts from the 20-byte slots of `b`; type 17 takes only CB from
// there and the rest from a second read.
std::string D_ModuleInfoList::BIOSVersionText(CZOL_Net& net, int link, int id, int type, bool network) {
    unsigned char b[256] = {};
    net.PLOX_Get_BIOSVersion(id, 0, b);
    if (!b[0]) return {};
    unsigned long date = 0;
    net.GetBIOSver(id, &date);
    tmodule& m = G_Module[link][id];
    const std::string b0 = Field(b, 0, 255, 255), b20 = Field(b, 20, 20, 19), b40 = Field(b, 40, 20, 19),
                      b60 = Field(b, 60, 20, 19);
    char v[512];
    if ((type & 0x7F) == 15) {
        unsigned char state = 0;
        if (network) net.RUV_GetAudioBoardState(id, &state, 0);
        unsigned char a[21] = {};
        if (date > kMBAFirmware &&
            net.RUV_8000_Parameter(id, 65, 1, 6, 4, 20, reinterpret_cast<char*>(a), 0) == 1) {
            const std::string mba = Field(a, 0, 20, 20);
            // Over the network the board state decides whether UB is shown. On a serial link the
            // slot's own text does, by starting with "V".
            const bool ub = network ? state != 0 : b60.rfind("V", 0) == 0;
            if (ub)
                std::snprintf(v, sizeof v, "CB[%s]  MB-D[%s]  MB-A[%s]  OSD[%s]  UB[%s]", b0.c_str(),
                              b20.c_str(), mba.c_str(), b40.c_str(), b60.c_str());
            else
                std::snprintf(v, sizeof v, "CB[%s]  MB-D[%s]  MB-A[%s]OSD[%s]", b0.c_str(), b20.c_str(),
                              mba.c_str(), b40.c_str());
        } else if (m.BoardOptions(0)[kSlotBoard] == 1) {
            std::snprintf(v, sizeof v, "CB[%s]  MB[%s]  OSD[%s]  UB[%s]", b0.c_str(), b20.c_str(),
                          b40.c_str(), b60.c_str());
        } else {
            // Both formats take the same three texts; the date changes only the gap before OSD.
            std::snprintf(v, sizeof v,
                          date > kMBAFirmware ? "CB[%s]  MB[%s]OSD[%s]" : "CB[%s]  MB[%s]  OSD[%s]",
                          b0.c_str(), b20.c_str(), b40.c_str());
        }
        return v;
    }
    unsigned char p[101] = {};
    net.RUV_8000_Parameter(id, 0, 1, static_cast<char>(255), 0, 100, reinterpret_cast<char*>(p), 0);
    const std::string p20 = Field(p, 20, 20, 19), p40 = Field(p, 40, 20, 19), p60 = Field(p, 60, 20, 19),
                      p80 = Field(p, 80, 20, 19);
    unsigned char s = 0;
    net.RUV_GetAudioBoardState(id, &s, 0);
    // Kept in the module table because WriteModelLine later picks its prefix from it.
    m.B_SubType = s;
    // OSD needs a state below 8 with style 122 and new enough firmware, or state 64 alone. State
    // 3, style 122 and date 0x20070901 show it; state 20 drops both MB and OSD.
    const bool osd = (s < 8 && date >= kOSDFieldFirmware && m.MBStyle == 122) || s == 64;
    if (s < 8 || s == 64) {
        if (osd)
            std::snprintf(v, sizeof v, "CB[%s]  MB[%s] UB-FPGA[%s] UB-1601[%s] OSD[%s]", b0.c_str(),
                          p20.c_str(), p40.c_str(), p80.c_str(), p60.c_str());
        else
            std::snprintf(v, sizeof v, "CB[%s]  MB[%s] UB-FPGA[%s] UB-1601[%s]", b0.c_str(), p20.c_str(),
                          p40.c_str(), p80.c_str());
    } else {
        std::snprintf(v, sizeof v, "CB[%s]  UB-FPGA[%s] UB-1601[%s]", b0.c_str(), p40.c_str(), p80.c_str());
    }
    return v;
}

void D_ModuleInfoList::WriteModelLine(CZOL_Net& net, int link, int id, std::FILE* report) {
    unsigned char s = 0;
    net.RUV_GetAudioBoardState(id, &s, 0);
    // The line has no line end of its own; the Module.sys header that follows starts with one.
    const std::string line =
        std::string(G_Module[link][id].B_SubType < 8 ? "Module: ZOL-800" : "Module: ") + ModelWord(s);
    std::fputs(line.c_str(), report);
}

void D_ModuleInfoList::DownloadModuleFiles(int link, int id) {
    Status("Check File");
    std::vector<std::string> names;
    bool tooMany = false;
    const ListingEnd end = WalkModuleListing(link, id, 0, [&](const std::string& name) {
        names.push_back(name.substr(0, kModuleFileNameMax));
        // The 32nd name stops the walk, and then nothing is downloaded, just as when the listing
        // does not end as Complete.
        tooMany = names.size() > kMaxListed;
        return !tooMany;
    });
    if (end != ListingEnd::Complete || tooMany) return;
    CZOL_Net& net = G_ZOLNet[link];
    std::vector<char> buffer(kFileBuffer + kReplyBufSize, 0);
    // A copy of each name, since the read call takes a writable character pointer.
    for (std::string name : names) {
        Status("Download " + name + " File");
        std::string path;
        // Names come from the module, so each is checked before it becomes a path; a refused one
        // is traced and skipped while the others go on.
        if (!IsSafeModuleFileName(name) || !MirrorFilePath(m_strReportFolder, name, &path)) {
            TraceDataEx(0, ("ModuleInfoList: file name refused: " + name).c_str(), 0, nullptr, 0);
            continue;
        }
        int length = 0;
        auto read = [&] {
            // Set again for each attempt, because the call replaces the capacity with the length
            // received.
            length = static_cast<int>(kFileBuffer);
            return net.PLOX_ReadWriteFile(id, 1, name.data(), buffer.data(), &length, 0) == 1 && length >= 0;
        };
        if (!read() || length > static_cast<int>(kFileBuffer)) {
            TraceDataEx(0, ("ModuleInfoList: file not read: " + name).c_str(), 0, nullptr, 0);
            continue;
        }
        // A bad checksum gets one more read before the user is told.
        if (!FileCrcHolds(buffer, length) && (!read() || !FileCrcHolds(buffer, length))) {
            // Looks for the dot only in the last six characters, so earlier dots stay in the name:
            // "Ver1.2Show.GP1" gives "Ver1.2Show".
            const size_t from = name.size() >= 6 ? name.size() - 6 : 0;
            const std::string base = name.substr(0, name.find('.', from));
            MessageBox(this,
                       name + " preset file data -- CRC 16 failure\n Please Save " + base + ".GPx again !!",
                       "Error", MB_ICONHAND);
        }
        // Kept even when its CRC failed: a copy to look at.
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(buffer.data(), 1, static_cast<size_t>(std::max(0, length)), f);
            std::fclose(f);
        }
    }
}
