// Start-up detection: the serial scan or the IP connections, then every link's modules.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"
#include "startup/connection_mode.h"
#include "startup/detection.h"
#include "startup/detection_state.h"
#include "startup/detection_status.h"
#include "startup/discovery.h"
#include "startup/module_sync.h"
#include "startup/run_folder.h"
#include "startup/startup_state.h"

namespace {

// Ports and links are numbered 1 to 10, so arrays of kLinkSlots entries are indexed by that number
// directly and slot 0 belongs to no port.
constexpr int kPorts = 10;

// The most significant byte comes first: 0x01020304 gives 1, 2, 3 and 4 joined by dots. The
// longest text is 15 characters plus the terminator, which fits the 20-byte buffer.
std::string DottedAddress(DWORD ip) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(ip >> 24),
                  static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
                  static_cast<int>(ip & 0xFF));
    return text;
}

bool IPMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// The ten probes of the parallel scan share this with the waiting thread. A probe that reports after the
// wait has given up finds the scan abandoned and leaves its port's entries alone.
struct ParallelScan {
    struct Result {
        bool found = false;
        char baud = 0;
        // 255 means no identity was read; LinkLoop passes over a port whose identity still holds
        // it.
        BYTE identity[2] = {255, 255};
    };
    std::mutex mu;
    std::condition_variable done;
    // Counts down once per finished probe, late ones included, so zero means that no probe is
    // still working on its G_ZOLNet entry.
    int pending = kPorts;
    bool abandoned = false;
    bool reported[kLinkSlots] = {};
    Result results[kLinkSlots];
};

// The last parallel scan, for waiting on probes that outlived it.
std::mutex g_LastScanMutex;
// Each detached probe holds its own reference too, so the shared state stays alive after
// ParallelScan returns, for as long as a probe may still write to it.
std::shared_ptr<ParallelScan> g_LastScan;

// The slow probe runs without the lock and fills a local result; the mutex is taken just to
// publish it. Holding it during the probe would make the ten ports wait for each other.
int AutoDetectPortThread(int port, std::shared_ptr<ParallelScan> scan, BYTE options) {
    ParallelScan::Result r;
    r.found = G_ZOLNet[port].PLOX_AutoDetectZOL(port, &r.baud, r.identity, options, nullptr);
    std::lock_guard lock(scan->mu);
    if (!scan->abandoned) {
        scan->results[port] = r;
        scan->reported[port] = true;
    }
    // Runs for an abandoned scan as well, because WaitForParallelProbes needs the count to reach
    // zero before the link objects can be closed.
    --scan->pending;
    scan->done.notify_all();
    return port;
}

// Every IP link of a run shares the folder of link 1.
std::string LinkFolderName(int link) {
    return RunFolderName(IPMode(), link, G_LinkIP[1]);
}

} // namespace

// Returns true when every probe of the last parallel scan has ended or no such scan was started,
// false when the time runs out first. The pointer is copied under its own mutex, which is released
// before the wait, so a long wait does not block access to g_LastScan.
bool WaitForParallelProbes(int timeoutMs) {
    std::shared_ptr<::ParallelScan> scan;
    {
        std::lock_guard lock(g_LastScanMutex);
        scan = g_LastScan;
    }
    if (!scan) return true;
    std::unique_lock lock(scan->mu);
    return scan->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return scan->pending == 0; });
}

// Settles the backup path and the mirror folder for one run folder. The backup path comes from
// LocalSystemInfo.inf, then from the program INI, then from the default; a value missing from the
// first is written back there, so the next start finds it at once. LinkLoop calls this for each IP
// link that connects, but for just one serial link.
void PrepareRunFolders(const std::string& folderName) {
    G_DefaultBackupPath = G_DataRoot + G_DataFolder + "/Backup/";
    const std::string localInfo = G_SoftwareDir + "/LocalSystemInfo.inf";
    std::string value = GetProfileText(localInfo, "G_BackupPath", folderName).substr(0, 255);
    if (value.empty()) {
        value = GetProfileText(G_InitialDataIni, "G_BackupPath", folderName).substr(0, 255);
        WritePrivateProfileString("G_BackupPath", folderName.c_str(),
                                  (value.empty() ? G_DefaultBackupPath : value).c_str(), localInfo.c_str());
    }
    if (value.empty()) value = G_DefaultBackupPath;
    // A doubled separator where the default folder ends is cut back to one.
    const size_t l = G_DefaultBackupPath.size();
    if (value.size() > l && value[l - 1] == '/' && value[l] == '/') value.erase(l);
    G_BackupPath = value;
    G_DefaultBackupPath = value;
    // G_BackupPath keeps the configured value; this switch redirects the default path alone, so it
    // has to come after both assignments.
    if (G_UseSoftwareDirectory == 1) G_DefaultBackupPath = G_SoftwareDir + "/Korvane_ZOL/Backup/";
    // The first link of the run fixes its mirror folder and empties it; the rest of the Temporary
    // tree (other links' and other runs' mirrors) stays.
    if (EnterRunFolder(folderName)) DeleteFolderTree(G_DataRoot + G_TempFolder);
    std::error_code ec;
    std::filesystem::create_directories(G_DataRoot + G_TempFolder, ec);
}

// Starts one detached probe per port and copies what was reported in time into the global port
// tables. A port that stays silent past the timeout counts as not found.
void D_ConfigurationReport::ParallelScan() {
    auto scan = std::make_shared<::ParallelScan>();
    {
        std::lock_guard lock(g_LastScanMutex);
        g_LastScan = scan;
    }
    const BYTE options = G_SerialOptions;
    for (int port = 1; port <= kPorts; ++port) {
        std::thread(AutoDetectPortThread, port, scan, options).detach();
        Sleep(100);
    }
    // The lock is held from the end of the wait to the end of the copy, so a late probe blocks
    // until `abandoned` is set and cannot change the results while they are read.
    std::unique_lock lock(scan->mu);
    scan->done.wait_for(lock, std::chrono::milliseconds(G_ParallelScanTimeoutMs),
                        [&] { return scan->pending == 0; });
    scan->abandoned = true;
    for (int port = 1; port <= kPorts; ++port) {
        if (!scan->reported[port]) {
            G_PortFound[port] = 0;
            continue;
        }
        const ParallelScan::Result& r = scan->results[port];
        G_PortFound[port] = r.found ? 1 : 0;
        if (!r.found) continue;
        G_PortIdentity[port][0] = r.identity[0];
        G_PortIdentity[port][1] = r.identity[1];
        G_LinkBaudIndex[port] = r.baud;
    }
}

// Probes the ports one after another on the calling thread. In mode 3 it tries the user's port
// alone.
void D_ConfigurationReport::SequentialScan() {
    int first = 1, last = kPorts;
    if (G_CommMode == 3) {
        for (BYTE& p : G_PortFound)
            p = 0;
        // G_UserCOM counts from zero: 0 selects port 1. The other ports were set to 0 above, so
        // SerialScan does not see them as unsettled.
        first = last = G_UserCOM + 1;
    }
    for (int port = first; port <= last && port <= kPorts; ++port) {
        char baud = 0;
        BYTE identity[2] = {255, 255};
        if (!G_ZOLNet[port].PLOX_AutoDetectZOL(port, &baud, identity, G_SerialOptions, GetSafeHwnd())) {
            G_PortFound[port] = 0;
            continue;
        }
        G_PortIdentity[port][0] = identity[0];
        G_PortIdentity[port][1] = identity[1];
        G_PortFound[port] = 1;
        G_LinkBaudIndex[port] = baud;
        // Either of these identities ends the search. The remaining ports are marked as not found,
        // since a 9 left in them would make SerialScan fail.
        if (identity[1] == 18 || identity[1] == 20) {
            for (int later = port + 1; later <= kPorts; ++later)
                G_PortFound[later] = 0;
            break;
        }
    }
}

// Marks each port with 9 for "not settled", lets one of the scans replace the marks with 0 or 1,
// and reports failure if a 9 is left. The parallel scan needs mode 0, fast detection switched on
// and no serial options.
bool D_ConfigurationReport::SerialScan() {
    SetDetectionStatus("Detecting Module");
    for (BYTE& p : G_PortFound)
        p = 9;
    for (auto& identity : G_PortIdentity)
        identity[0] = identity[1] = 0;
    if (G_CommMode == 0 && G_UseFastDetect == 1 && G_SerialOptions == 0)
        ParallelScan();
    else
        SequentialScan();
    for (int port = 1; port <= kPorts; ++port)
        if (G_PortFound[port] == 9) return false;
    return true;
}

// Connects or picks up each link, syncs its modules and adds it to G_LinkList. An unreachable IP
// link is noted and passed over; false means that the group file election or the module sync
// stopped the whole run.
bool D_ConfigurationReport::LinkLoop() {
    for (int link = 1; link <= kPorts; ++link, ++G_LinkScanCount) {
        const std::string label = LinkLabel(link);
        if (IPMode()) {
            G_V.G_nCom = 1;
            if (G_LinkIP[link] == 0) continue;
            const std::string address = DottedAddress(G_LinkIP[link]);
            SetDetectionStatus("Connect to IP: " + address + " Module!!");
            SetDetectionSecondLine("Waiting...");
            ZeroDetectionProgress();
            BYTE identity[3] = {255, 255, 0};
            if (!G_ZOLNet[link].NetConnect(G_LinkIP[link], address.c_str(), identity)) {
                if (G_ZOLNet[link].m_ToPCStyle == 17)
                    MessageBox(
                        nullptr,
                        "Currently unable to connect. Press \"Ctrl\" + \"Esc\" keys on the USB keyboard "
                        "connected to your Halvard and then try to reconnect. \r\nThis message is only "
                        "applicable when using the Halvard series.",
                        "WARNING", MB_ICONSTOP);
                // The other links are still tried; this one is reported as not connected.
                m_FailedLinks.push_back(label);
                continue;
            }
            TraceDataEx(0, address.c_str(), 0, nullptr, 0);
            G_PortIdentity[link][0] = static_cast<BYTE>(identity[0] & 0x0F);
            G_PortIdentity[link][1] = identity[1];
            G_PortFound[link] = 1;
            PrepareRunFolders(LinkFolderName(link));
        } else if (G_V.G_nCom == 99 && G_PortFound[link] == 1) {
            G_V.G_nCom = link;
            PrepareRunFolders(LinkFolderName(link));
        }
        if (G_PortFound[link] != 1 || G_PortIdentity[link][0] == 255 || G_PortIdentity[link][1] == 255)
            continue;
        m_FoundAny = 1;
        const int master = G_PortIdentity[link][0];
        G_ConnectToPcID[link] = master;
        // A master ID of 16 or more has no board class looked up and counts as class 0, which
        // skips the group file election.
        const int boardClass = master < 16 ? G_ZOLNet[link].m_BoardClass[master] : 0;
        const bool class23 = boardClass == 2 || boardClass == 3;
        if (class23 && !ElectGroupFile(link)) return false;
        std::string rows[2];
        if (!SyncLinkModules(link, class23, rows)) return false;
        if (G_FoundCount[link] == 0) continue;
        AddRows(label, rows);
        // Links are packed from index 0: if links 2 and 5 have modules, the list starts 2, 5, 99.
        G_LinkList[G_LinkCount++] = link;
    }
    return true;
}

// Resets the results of an earlier run, finds the ports, syncs the modules and then reconciles the
// groups. The resets must come first, because LinkLoop appends to the counters and lists and tests
// G_nCom against 99.
void D_ConfigurationReport::DetectAndSyncModules() {
    m_FoundAny = 0;
    m_FailedLinks.clear();
    for (BYTE& changed : G_GroupChanged)
        changed = 0;
    // Only the entries of the modules this run contacts: the rest of the host's table is not ours.
    FreeIPTable({G_LinkIP + 1, kPorts});
    G_SystemAgiState = 1;
    G_LinkScanCount = G_ModuleCount = G_LinkCount = 0;
    G_V.G_nID = G_V.G_nSID = 0;
    G_V.G_nCom = 99;
    G_CurGroup.singleGroup = 0;
    for (int link = 1; link <= kPorts; ++link) {
        G_FoundCount[link] = 0;
        G_LinkList[link] = 99;
    }
    G_LinkList[0] = 99;
    BeginModuleSync();
    // Routes transfer progress to the status window until this method returns, early returns
    // included.
    const DetectionProgress progress;
    m_list->DeleteAllItems();
    if (m_list->GetColumnHeading(0).empty()) InsertColumns(1500);
    CWaitCursor busy;

    // IP links are not scanned beforehand: they start as not found, and LinkLoop sets the entry
    // once a connection succeeds.
    if (IPMode()) {
        for (int link = 0; link < kLinkSlots; ++link) {
            G_PortFound[link] = 0;
            G_PortIdentity[link][0] = G_PortIdentity[link][1] = 0;
        }
    } else if (!SerialScan()) {
        return;
    }
    if (!LinkLoop()) return;
    // With a link unreachable its modules are not here to vouch for their group entries: the table stays.
    if (m_FailedLinks.empty()) ReconcileGroups();
    FinishModuleSync();
    for (const std::string& label : m_FailedLinks) {
        const int item = m_list->InsertItem(m_list->GetItemCount(), label);
        m_list->SetItemText(item, 1, " Not connected");
    }
}
