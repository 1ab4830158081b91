// Start-up detection time against emulated ZOL-8000 modules on loopback TCP: 15 modules behind one
// board on one link, and one module on each of 10 links. Each run covers the whole detection dialog
// (connect, identification, system files, mirror, presets, groups); closing the links is not counted.
//   detection_bench [runs]     (default 3)
// Detection flushes the PC's ARP cache: the program runs in a network namespace of its own.
#include <QApplication>
#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"
#include "platform/dialog.h"
#include "platform/user_dialogs.h"
#include "startup/detection.h"
#include "startup/detection_state.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Measures how long the detection dialog takes against emulated modules. main first moves the
// process into a private network namespace, then builds the boards of each scenario and runs
// detection over them several times. Board prepares the files its modules serve, using the global
// module and group tables as scratch space, so RunOnce clears those tables again before it starts
// the clock. Report prints the mean and best times.
bool OwnNetwork() {
    // The plain call needs privileges; the second try adds a user namespace, which gives an
    // ordinary user the needed rights inside it.
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq r{};
    std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
    // Loopback starts out down in a new network namespace. The current flags are read first so
    // that only IFF_UP is added to them.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &r) == 0;
    r.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &r) == 0;
    ::close(fd);
    return ok;
}

// Prepends the total length and the CRC of the body, both high byte first. A 334-byte body gives a
// length of 338 (0x0152), so the result starts with 01 52.
Bytes WithHeader(Bytes body) {
    body.insert(body.begin(), 4, 0);
    const auto n = static_cast<WORD>(body.size());
    const WORD crc = CRC16(body.data() + 4, static_cast<int>(body.size()) - 4);
    body[0] = static_cast<uint8_t>(n >> 8), body[1] = static_cast<uint8_t>(n & 0xFF);
    body[2] = static_cast<uint8_t>(crc >> 8), body[3] = static_cast<uint8_t>(crc & 0xFF);
    return body;
}

std::string VersionText() {
    std::string t;
    for (const char* head : {"N5.00.01 ", "M1.00.00 ", "O1.00.00 ", "U1.00.00 "})
        t += std::string(head) + "01/15/2009 ";
    return t;
}

// Declaration order matters: model and store are built on emu, so emu must be constructed first
// and destroyed last.
struct Board {
    Board() : model(emu), store(emu, model) {}
    zolemu::Emulator emu;
    zolemu::ModuleModel model;
    zolemu::FlashStore store;

    // Module ids[0] is the board the PC connects to; every module gets its three system files.
    void Modules(int link, const std::vector<uint8_t>& ids) {
        zolemu::ModuleSetup m;
        m.style = 17;
        m.versionText = VersionText();
        // Starts at 1 because ids[0] is the board itself, not one of its submodules.
        for (size_t i = 1; i < ids.size(); ++i)
            m.subModules.emplace_back(ids[i], 17);
        // BuildSystemAgiImage runs on tables filled for this board only. They are emptied again
        // afterwards, so these entries do not remain for detection.
        ResetGroupTable();
        for (uint8_t id : ids) {
            G_Module[link][id].I_Style = 17;
            SetGroupMember(0, id, 0, link);
        }
        std::vector<BYTE> agi;
        BuildSystemAgiImage(link, ids[0], agi);
        ResetGroupTable();
        MarkAllModulesEmpty();
        BYTE block[kModuleSysSizeZOL8000] = {};
        SetDefaultModuleBlock_ZOL8000(block, 0);
        // Must be set before WithHeader, because the CRC covers this byte. The first four bytes of
        // the block are dropped and replaced by the new header.
        block[4] = 4;
        const Bytes moduleSys = WithHeader(Bytes(block + 4, block + kModuleSysSizeZOL8000));
        const Bytes softwareInf = WithHeader(Bytes(334, 0));
        for (uint8_t id : ids) {
            zolemu::ModuleSetup each = m;
            // Only the board keeps the submodule list; the modules behind it report none.
            if (id != ids[0]) each.subModules.clear();
            model.SetModule(id, each);
            store.SetStyle(id, 17);
            store.SetFile(id, "System.agi", agi);
            store.SetFile(id, "Module.sys", moduleSys);
            store.SetFile(id, "Software.inf", softwareInf);
        }
        model.SetBoard(ids[0], 17);
    }
    DWORD Address() const {
        in_addr a{};
        ::inet_pton(AF_INET, emu.Address().c_str(), &a);
        return ntohl(a.s_addr);
    }
};

// One detection run over the boards on links 1.. in order; seconds, and the modules it found.
double RunOnce(const std::vector<std::unique_ptr<Board>>& boards, int* found) {
    // Clears addresses left by an earlier scenario, then boards[0] goes to link 1, since slot 0 is
    // not used.
    for (DWORD& ip : G_LinkIP)
        ip = 0;
    for (size_t i = 0; i < boards.size(); ++i)
        G_LinkIP[i + 1] = boards[i]->Address();
    ResetGroupTable();
    MarkAllModulesEmpty();
    G_CurGroup = tcurgroup{};
    D_ConfigurationReport report(nullptr, 0);
    // Ends the dialogs it is handed with OK, so that the run needs no user.
    CDialog::SetModalObserver([](CDialog& d) { d.EndDialog(IDOK); });
    const auto start = Clock::now();
    report.DoModal();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *found = G_ModuleCount;
    // Closed after the time is taken, so that the next run has to connect again.
    for (int link = 1; link <= 10; ++link)
        if (G_ZOLNet[link].IsOnline()) G_ZOLNet[link].CloseNet();
    return seconds;
}

void Report(const char* name, const std::vector<double>& s, int found) {
    // Needs at least one run; main ensures this by raising a count below 1 to 1.
    const double best = *std::min_element(s.begin(), s.end());
    double sum = 0;
    for (double v : s)
        sum += v;
    std::printf("%-28s modules %2d  runs %zu  mean %.2f s  best %.2f s\n", name, found, s.size(),
                sum / static_cast<double>(s.size()), best);
}

} // namespace

int main(int argc, char** argv) {
    // Comes before QApplication because a process with several threads cannot enter a new user
    // namespace.
    if (!OwnNetwork()) {
        std::fprintf(stderr, "needs a network namespace of its own (root or user namespaces)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string root = (std::filesystem::temp_directory_path() / "quillon-detection-bench").string();
    G_DataRoot = root + "/data";
    G_SoftwareDir = root + "/program";
    std::filesystem::create_directories(G_SoftwareDir);
    std::filesystem::create_directories(G_DataRoot + G_DataFolder);
    G_InitialDataIni = G_DataRoot + G_DataFolder + "/JRPInitialdata.ini";
    G_CommMode = 1;
    SetUserDialogAnswerer([](const UserDialogRequest&) { return UserDialogAnswer{}; });

    {
        // The scope destroys this board and its emulator before the ten boards of the next
        // scenario start.
        std::vector<std::unique_ptr<Board>> one;
        one.push_back(std::make_unique<Board>());
        one[0]->emu.Start();
        std::vector<uint8_t> ids;
        for (uint8_t id = 0; id < 15; ++id)
            ids.push_back(id);
        one[0]->Modules(1, ids);
        std::vector<double> s;
        int found = 0;
        for (int r = 0; r < runs; ++r)
            s.push_back(RunOnce(one, &found));
        Report("15 modules on one link", s, found);
    }
    {
        std::vector<std::unique_ptr<Board>> ten;
        for (int link = 1; link <= 10; ++link) {
            ten.push_back(std::make_unique<Board>());
            ten.back()->emu.Start();
            ten.back()->Modules(link, {0});
        }
        std::vector<double> s;
        int found = 0;
        for (int r = 0; r < runs; ++r)
            s.push_back(RunOnce(ten, &found));
        Report("one module on each of 10 links", s, found);
    }
    std::error_code ec;
    // The error code overload keeps a failed cleanup from throwing after the results are printed.
    std::filesystem::remove_all(root, ec);
    return 0;
}
