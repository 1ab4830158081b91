// The old RUV8001U module (R1), which does not answer the version query: its serial rate found by
// trying six, its port routed to chip 1, and that chip loaded through its ISP monitor at 115200 baud.
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "job_progress.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "ruv8001u_scan.h"
#include "ruv8668_steps.h"

namespace {

using ruv8001u::kScanRates;
using ruv8001u::kWakeBytes;
using ruv8001u::kWakeRate;
constexpr char kRouteToChip = 16;

} // namespace

BOOL D_UpdataBIOS::Upload8668Old(JobProgress& progress, int com, int id) {
    std::vector<uint8_t> loader = ruv8668::ReadRamLoader();
    if (loader.empty()) {
        progress.Close();
        MessageBox(this, ruv8668::kNoRamLoader, "Error", MB_ICONHAND);
        return FALSE;
    }
    progress.SetStatus("Use Serial Port: COM " + std::to_string(com) + "...");
    // The scan goes on to the monitor even when no rate answered.
    auto scan = std::make_unique<CZOL_Net>();
    for (int rate : kScanRates) {
        if (!scan->OpenCOM_IPConverter(com, rate)) continue;
        if (rate == kWakeRate) {
            unsigned char wake[kWakeBytes];
            std::memset(wake, 0xFF, sizeof wake);
            scan->SendData(wake, kWakeBytes);
            Sleep(500);
        }
        if (scan->ZOL_device(id) == 0xFF) continue;
        if (scan->RUV_ANY(id, kRouteToChip, nullptr, 0) == 1) break;
    }
    scan->CloseCOM();
    progress.SetStatus("Change OK...");
    Sleep(500);

    auto link = std::make_unique<CZOL_Net>();
    auto fail = [&](const std::string& message) {
        link->CloseCOM();
        progress.Close();
        if (!message.empty()) MessageBox(this, message, "Error", MB_ICONHAND);
        return FALSE;
    };
    if (!link->OpenCOM_IPConverter(com, 115200)) return fail("Open RS232 Error...");
    Sleep(500);
    progress.SetStatus("Debugon...");
    ruv8668::ChipSteps steps(*this, *link, progress, com, false);
    if (ruv8668::Failure failed = steps.Debugon()) return fail(failed);
    progress.SetStatus("Change from xxx.hex to xxx.bin...");
    // A failed conversion would leave an older image in the data folder: nothing goes out.
    const FirmwareFile& file = m_Files[kRUV8668CB];
    if (!HexToBankedBin(file.path, file.name, 1)) return fail("Open " + file.path + " error!!");
    if (ruv8668::Failure failed = steps.LoadMonitor(loader)) return fail(failed);
    loader.clear();
    const std::string bin = ConvertedFilePath(file.name, ".bin");
    if (!std::ifstream(bin, std::ios::binary)) return fail(ruv8668::kNoImage);
    if (ruv8668::Failure failed = steps.WriteImage(ReadWholeFile(bin), 1)) return fail(failed);
    steps.Reset1();
    link->CloseCOM();
    Beep(800, 50);
    progress.Close();
    MessageBox(this, ruv8668::kReboot, "Warning", MB_ICONEXCLAMATION);
    return TRUE;
}
