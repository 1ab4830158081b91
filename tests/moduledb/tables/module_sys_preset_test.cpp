// The Module.sys that the preset upload builds, against the plain build over the same mirror copy.
#include <gtest/gtest.h>

#include <vector>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"

namespace module_sys_preset_tests {

namespace {

constexpr int kLink = 5;
constexpr int kId = 2;

std::vector<BYTE> Build(int type, DWORD fw, BYTE mode, int sid = 0) {
    ClearModuleTable();
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = type;
    for (int s = 0; s < 4; ++s)
        m.B_ImageCount[s] = 5;
    m.B_OutputTiming[0] = 0x0D;
    m.B_Image[0][0].I_TSLAddress = 0x31;
    G_ZOLNet[kLink].m_BIOSver[kId] = fw;
    const std::vector<BYTE> mirror(400, 0xEE);
    std::vector<BYTE> out(kModuleSysImageSize, 0);
    const int n =
        BuildModuleSys(kLink, kId, sid, mode, mirror.data(), static_cast<int>(mirror.size()), out.data());
    out.resize(static_cast<std::size_t>(n));
    G_ZOLNet[kLink].m_BIOSver[kId] = 0;
    ClearModuleTable();
    return out;
}

TEST(ModuleSysForPresetUpload, KeepsTheProcessCountAndTakesItsOwnFirmwareRules) {
    struct Case {
        int type, at;
    };
    // The total process count stays as the mirror copy holds it.
    for (const Case c : {Case{17, 8}, Case{18, 8}, Case{20, 8}, Case{0x8F, 48}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Build(c.type, 0x20090101, kModuleSysUpload)[static_cast<std::size_t>(c.at)], 5);
        EXPECT_EQ(Build(c.type, 0x20090101, kModuleSysPresetUpload)[static_cast<std::size_t>(c.at)], 0xEE);
    }
    // Ostrell output timing byte from 0x20080212.
    EXPECT_EQ(Build(18, 0x20080211, kModuleSysUpload)[45], 0x0D);
    EXPECT_EQ(Build(18, 0x20080211, kModuleSysPresetUpload)[45], 0xEE);
    EXPECT_EQ(Build(18, 0x20080212, kModuleSysPresetUpload)[45], 0x0D);
    // RUV-8001 TSL entries whatever the date, 146 bytes.
    EXPECT_EQ(Build(20, 0x20050101, kModuleSysUpload, 2)[115], 0xEE);
    const std::vector<BYTE> ruv = Build(20, 0x20050101, kModuleSysPresetUpload, 2);
    EXPECT_EQ(ruv.size(), 146u);
    EXPECT_EQ(ruv[115], 0x31);
    // The network fields keep the mirror copy's values.
    EXPECT_EQ(Build(17, 0x20090101, kModuleSysPresetUpload)[9], 0xEE);
}

} // namespace

} // namespace module_sys_preset_tests
