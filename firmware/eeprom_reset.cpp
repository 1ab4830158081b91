// "Reset EEPROM" (CB type 5): the module's chips found at their serial rates on the CB settings' port,
// then each chip's EEPROM reset to its defaults at its own rate.
#include <array>
#include <cstdio>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "ruv8001u_scan.h"

namespace {

constexpr int kScratchLink = 1;
constexpr int kDeleteAllCaption = 13;
using ruv8001u::kScanRates;
using ruv8001u::kWakeBytes;
using ruv8001u::kWakeRate;
// Serial settling time in milliseconds, also granted after the wake bytes.
constexpr int kRateWaitMs = 500;
constexpr int kChips = 4;
constexpr DWORD kChipFirmware = 0x20080401; // older firmware: chip 1 only
constexpr const char* kDeleteWarning = "It will be delete System.agi, Module.sys and all Preset Files!!";

// Changes the port's rate and blocks until the line has settled, so a probe may follow at once.
void SetRate(CZOL_Net& net, int rate) {
    net.m_hComm.SetRate(rate);
    ctrl_zol::port::SleepMs(kRateWaitMs);
}

} // namespace

// Works in two passes: the scan fills chipRate with the rate at which each chip answered, then the
// reset pass visits the chips found. The port stays open across both passes, and each way out
// after a successful open closes it.
void D_UpdataBIOS::ResetEEPROM() {
    if (MessageBox(this, kDeleteWarning, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    JobProgress progress(m_pProgress, kDeleteAllCaption);
    if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(0);
    const int id = m_CBID.GetCurSel();
    progress.SetLines("Detecting Module!!", "");
    CZOL_Net& net = G_ZOLNet[kScratchLink];
    if (!net.OpenCOM_IPConverter(m_CBCom.GetCurSel() + 1, kScanRates[0])) {
        progress.Close();
        MessageBox(this, "Open RS232 Error...", "Error", MB_ICONHAND);
        return;
    }
    std::array<int, kChips> chipRate{}; // 0: not found
    int firstRate = 0;
    for (int rate : kScanRates) {
        // OpenCOM_IPConverter has already set the first rate, so changing to it again would only
        // cost the wait.
        if (rate != kScanRates[0]) SetRate(net, rate);
        // At this one rate a run of 0xFF bytes goes out first, with a pause before the probes
        // below.
        if (rate == kWakeRate) {
            unsigned char wake[kWakeBytes];
            std::memset(wake, 0xFF, sizeof wake);
            net.SendData(wake, kWakeBytes);
            ctrl_zol::port::SleepMs(kRateWaitMs);
        }
        net.SetEEPROMResetState(id);
        unsigned char text[100] = {};
        unsigned long date = 0;
        // The comma operator drops GetBIOSver's result and tests the date it filled in. As date
        // starts at 0, a call that leaves it untouched also counts as older firmware.
        if (net.ZOL_device(id) != 255 && net.PLOX_Get_BIOSVersion(id, 0, text) &&
            (net.GetBIOSver(id, &date), date < kChipFirmware)) {
            // Replaces whatever earlier rates had found: only chip 1 keeps a rate, and the scan
            // ends here.
            chipRate = {rate, 0, 0, 0};
            firstRate = rate;
            break;
        }
        for (int chip = 0; chip < kChips; ++chip) {
            // A chip keeps the first rate it answered at and is not probed again.
            if (chipRate[size_t(chip)] != 0 || !net.NewCheckModule(id, static_cast<unsigned char>(chip), 20))
                continue;
            chipRate[size_t(chip)] = rate;
            if (firstRate == 0) firstRate = rate;
            char line[64];
            std::snprintf(line, sizeof line, "Reset Chip %d EEPROM Baudrate %d", chip + 1, rate);
            TraceDataEx(0, line, 0, nullptr, 0);
        }
    }
    if (firstRate == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Didn't Find ID %d Module!", id + 1);
        net.CloseCOM();
        progress.Close();
        MessageBox(this, text, "Warning", MB_ICONEXCLAMATION);
        return;
    }
    // The scan leaves the port at the last rate tried, so it goes back before the first reset.
    SetRate(net, firstRate);
    int current = firstRate, found = 0, reset = 0;
    for (int chip = 0; chip < kChips; ++chip) {
        const int rate = chipRate[size_t(chip)];
        if (rate == 0) continue;
        ++found;
        // With rates {A, A, B, 0} the port changes once, before chip 3, and found ends at 3.
        if (rate != current) net.m_hComm.SetRate(current = rate);
        char step[32];
        std::snprintf(step, sizeof step, "Resetting Chip%d!!", chip + 1);
        progress.SetLines(step, "");
        if (net.RUV_SetEEPROM_SetDefault(id, chip, 1)) ++reset;
    }
    net.CloseCOM();
    // At least one chip was found here, so the two counts cannot match at zero.
    MessageBox(
        this, reset == found ? "Success! Please Reboot Module! It will be default status!" : "Reset failure!",
        "WARNING", MB_ICONEXCLAMATION);
    progress.Close();
}
