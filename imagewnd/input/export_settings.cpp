// "Export Settings": the gain and position registers of the image's VGA chip, with the link and
// module list, written to "GainParameter.ini" in the data folder.
#include <algorithm>
#include <cstdio>
#include <string>

#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/input/input_support.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"

namespace {

constexpr char kChip1601 = 7;

// The ini key a value is stored under and the chip address it is read from.
struct Register {
    const char* key;
    unsigned address;
};
// ADC, SDDS, then IGP: the order they are read and written.
constexpr Register kGainRegisters[] = {
    {"ADC_CONTROL", 0x30DA},
    {"ADC_CSYNC_CONTROL", 0x30DC},
    {"ADC_H_CLAMP", 0x30E6},
    {"ADC_V_CLAMPSTART", 0x30E8},
    {"ADC_V_CLAMPEND", 0x30EA},
    {"ADC_FAS", 0x30EC},
    {"ADC_TEST", 0x30EE},
    {"ADC_RED_OFFSET1", 0x30F8},
    {"ADC_RED_OFFSET2", 0x30FA},
    {"ADC_RED_GAIN", 0x30FC},
    {"ADC_GRN_OFFSET1", 0x30FE},
    {"ADC_GRN_OFFSET2", 0x3100},
    {"ADC_GRN_GAIN", 0x3102},
    {"ADC_BLU_OFFSET1", 0x3104},
    {"ADC_BLU_OFFSET2", 0x3106},
    {"ADC_BLU_GAIN", 0x3108},
    {"ADC_TESTDAC", 0x310A},
    {"ADC_MODULATION", 0x310C},
    {"ADC_RED_PHASE", 0x3110},
    {"ADC_BLUEGREEN_PHASE", 0x3112},
    {"SDDS_CONTROL", 0x334E},
    {"SDDS_PLL_CONTROL", 0x3350},
    {"SDDS_HSYNC_DELAY", 0x3354},
    {"SDDS_INITIALIZE", 0x3356},
    {"SDDS_INITIAL_FREQ_hi", 0x3358},
    {"SDDS_INITIAL_FREQ_lo", 0x335A},
    {"SDDS_COARSE_FREQ_ADJ_hi", 0x335C},
    {"SDDS_COARSE_FREQ_ADJ_lo", 0x335E},
    {"SDDS_COARSE_PHASE_ADJ_hi", 0x3360},
    {"SDDS_COARSE_PHASE_ADJ_lo", 0x3362},
    {"SDDS_FINE_FREQ_ADJ_hi", 0x3364},
    {"SDDS_FINE_FREQ_ADJ_lo", 0x3366},
    {"SDDS_FINE_PHASE_ADJ_hi", 0x3368},
    {"SDDS_FINE_PHASE_ADJ_lo", 0x336A},
    {"SDDS_FREQ_THRESH", 0x336C},
    {"SDDS_HORZ_TOTAL", 0x3374},
    {"IGP_HS_DELAY", 0x3154},
    {"IGP_VS_DELAY", 0x3156},
};
// Ties the table to 38 entries, so adding or dropping a register needs this number changed too.
static_assert(sizeof kGainRegisters / sizeof kGainRegisters[0] == 38);

// Values are stored as decimal text. An existing key is replaced and the rest of the file stays,
// so a repeated export updates its own entries in place.
void Put(const char* section, const std::string& key, long long value, const std::string& file) {
    WritePrivateProfileString(section, key.c_str(), std::to_string(value).c_str(), file.c_str());
}

} // namespace

std::string GainParameterPath() {
    return DataPath(G_DataRoot + G_DataFolder + "/GainParameter.ini");
}

// Writes the link and module list first, then one section for the single chip that serves this
// image. Exporting an image on another chip or module adds a section beside the earlier ones.
void W_ImageWnd::OnExportSettings() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    ShowWaitCursor();
    // With false, sub-types 120 and 121 do not get the image number as their chip index here.
    const int n = VgaChipIndex(m.B_SubType, m_Image, false);
    const std::string file = GainParameterPath();
    // Mode 3 is stored as 0, so the file does not tell these two modes apart.
    Put("Master Parameter", "Control Type", G_CommMode == 3 ? 0 : G_CommMode, file);
    Put("Master Parameter", "IP Address", G_LinkIP[1], file);
    Put("Master Parameter", "nCom", m_Link, file);
    Put("All module info", "Module Tol", G_ModuleCount, file);
    // The count covers every link; this link's list holds at most kModuleIDs entries.
    const int listed = std::clamp(G_ModuleCount, 0, kModuleIDs);
    for (int i = 0; i < listed; ++i)
        Put("All module info", "ID Index " + std::to_string(i), G_FoundID[m_Link][i], file);
    char section[32];
    // Module 5 with chip 0 gives "ID:5 1601Chip:0"; this name keeps the registers of different
    // chips apart.
    std::snprintf(section, sizeof section, "ID:%d 1601Chip:%d", m_ModuleID, n);
    for (const Register& r : kGainRegisters) {
        // Cleared for each register, so without device I/O every key is still written, with the
        // value 0, and no value carries over from the register before.
        unsigned char value[2] = {};
        if (!NoDeviceIO())
            G_ZOLNet[m_Link].RUV_8000_Parameter(m_ModuleID, n, 1, kChip1601, r.address, 2,
                                                reinterpret_cast<char*>(value), 0);
        // The low byte comes first: bytes 0x34, 0x12 make 0x1234, written as 4660.
        Put(section, r.key, value[0] | (value[1] << 8), file);
    }
}
