// Time of one product-mode-0 menu refresh of menu 131 (it runs at every menu opening) for a
// family-15 and a type-17 module, with no device reads.
//   menu_state_bench [iterations]     (default 2000)
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "controlwnd/menu_state_rules.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "platform/menu.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

double MicrosPerRefresh(CMenu& bar, int type, int iterations) {
    ClearModuleTable();
    MarkAllModulesEmpty();
    tmodule& m = G_Module[1][0];
    m.I_Style = type;
    m.B_SubIdCount = 1;
    m.B_ImageCount[0] = 4;
    G_FoundID[1][0] = 0;
    G_FoundCount[1] = 1;
    G_ZOLNet[1].m_BIOSver[0] = 0x20120101;
    G_ZOLNet[1].m_MBDBIOSver[0] = 0x20120101;
    G_ZOLNet[1].m_MBABIOSver[0] = 0x20120101;
    G_V = {1, 0, 0};
    MenuOps ops(&bar);
    int allRUV = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        allRUV = ProductModeZeroRules(ops, MenuFactsOf(1, 0, 0), allRUV);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / iterations;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    G_ProductMode = 0;
    G_SimulationMode = 0;
    CMenu bar;
    if (!bar.LoadMenu(131)) {
        std::fprintf(stderr, "menu 131 not found\n");
        return 1;
    }
    // Family 15 without an option board: no signal check.
    std::printf("family 15: %.1f us per refresh\n", MicrosPerRefresh(bar, 15, iterations));
    std::printf("type 17:   %.1f us per refresh\n", MicrosPerRefresh(bar, 17, iterations));
    return 0;
}
