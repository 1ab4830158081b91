// The alarm dialog over the bytes of a mirror Module.sys: what the file holds opens in the dialog, and
// after one change and OK the saved file differs from the loaded one in that byte (and the checksum).
#include <QScrollBar>

#include <functional>
#include <set>

#include "audio/alarm_dialog.h"
#include "ctrl_zol/crc16.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/module_sys.h"
#include "presets_fixture.h"
#include "startup/module_sys_decode.h"

namespace presets_test::alarm_files_tests {
namespace {

constexpr DWORD kDate = 0x20120101;

std::string ModuleSysPath(int sid = 0) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][kId].I_Style), kId, static_cast<BYTE>(sid),
                        &folder);
    return folder + "Module.sys";
}

// Length word and CRC-16/ARC of bytes 4 on, in the layout's byte order (`length` false keeps bytes 0-1).
void Seal(std::vector<BYTE>& f, bool littleEndian, bool length = true) {
    const int n = static_cast<int>(f.size());
    const WORD crc = static_cast<WORD>(ctrl_zol::CRC16(f.data() + 4, n - 4));
    const int hi = littleEndian ? 1 : 0, lo = 1 - hi;
    if (length) {
        f[hi] = static_cast<BYTE>(n >> 8);
        f[lo] = static_cast<BYTE>(n & 0xFF);
    }
    f[2 + hi] = static_cast<BYTE>(crc >> 8);
    f[2 + lo] = static_cast<BYTE>(crc & 0xFF);
}

// The offsets at which two files differ, the checksum left out.
std::set<int> Differences(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    std::set<int> out;
    for (size_t k = 4; k < std::max(a.size(), b.size()); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k]) out.insert(static_cast<int>(k));
    return out;
}

class AlarmFiles : public PresetsTest {
  protected:
    void TearDown() override {
        G_ProductMode = 0;
        G_MasterID[kLink] = 0;
        PresetsTest::TearDown();
    }
    // The module with its audio board (input kind 1) and the Video Black detector.
    static tmodule& AlarmModule(int type) {
        tmodule& m = Module(type, kDate);
        m.BoardOptions(0)[kSlotBoard] = 1;
        m.BoardOptions(0)[kUBLowBits] = 1;
        m.B_FeatureBits = 4;
        return m;
    }
    // The file loaded into the record (read back from the mirror folder, or as start-up decodes the
    // module's own), the dialog run on image 0 of output 0, the record saved to the mirror folder.
    std::vector<BYTE> LoadRunSave(const std::vector<BYTE>& file, const std::function<void(D_Alarm&)>& script,
                                  bool startup = false) {
        WriteFile(ModuleSysPath(), file);
        if (startup)
            DecodeModuleSys(kLink, kId, 0, file.data(), static_cast<int>(file.size()), nullptr);
        else
            Wnd().ParseModuleSys(kId, 0);
        D_Alarm d(nullptr, kLink, kId, 0, 0, 0);
        EXPECT_EQ(guikit::RunModal(d, [&](CDialog&) { script(d); }), IDOK);
        EXPECT_EQ(UploadModuleSys(kLink, kId, 0, kModuleSysMirrorOnly), 1);
        return ReadFile(ModuleSysPath());
    }
    static std::string Text(D_Alarm& d, int id) { return d.GetDlgItem(id)->GetWindowText(); }
    static bool Enabled(D_Alarm& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static void LineRight(D_Alarm& d, int bar) {
        static_cast<QScrollBar*>(d.GetDlgItem(bar)->GetWidget())
            ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        guikit::ProcessEvents();
    }
};

// RUV layout: bytes 250-253 the Signal In times of images 1-4, 254 the single-meter byte, 255-262 the
// No Motion and Video Black times of images 1-4.
TEST_F(AlarmFiles, RuvModuleSysSignalInSingleMeterAndDetectorTimes) {
    AlarmModule(15);
    G_MasterID[kLink] = kId;
    std::vector<BYTE> file(kModuleSysSizeRUV, 0);
    SetDefaultModuleBlock_RUV8004(file.data());
    file[106] = 0x11; // the module switch and the process switch of image 1
    file[107] = 0x01; // No Video on image 1
    file[108] = 0x01; // No Audio on image 1
    file[4] = 2;      // the RUV layout byte
    file[199] = 3;    // the DVI switch byte of this firmware
    std::fill(file.begin() + 224, file.begin() + 228, 0); // no NTP server (the record holds none)
    const BYTE times[13] = {5, 6, 7, 8, 0x01, 12, 13, 14, 15, 16, 17, 18, 19};
    std::copy(times, times + 13, file.begin() + 250);
    Seal(file, false);
    const std::vector<BYTE> saved = LoadRunSave(file, [&](D_Alarm& d) {
        EXPECT_EQ(Text(d, 1559), "1.15") << "Signal In: 5 steps";
        EXPECT_EQ(Text(d, 1560), "2.76") << "No Motion: 12 steps";
        EXPECT_EQ(Text(d, 1561), "2.99") << "Video Black: 13 steps";
        EXPECT_TRUE(d.IsDlgButtonChecked(2150)) << "No Audio Alarm for Single Meter";
        ASSERT_TRUE(Enabled(d, 1659));
        LineRight(d, 1659);
        EXPECT_EQ(Text(d, 1559), "1.38");
        guikit::Click(&d, IDOK);
    });
    file[250] = 6;
    EXPECT_EQ(Differences(saved, file), std::set<int>{}) << "the Signal In time of image 1 alone";
}

// RUV-8001 layout: bytes 142, 143, 144 the video, close caption and audio locks of the sub-ID.
TEST_F(AlarmFiles, Ruv8001ModuleSysLocks) {
    AlarmModule(20);
    G_MasterID[kLink] = kId;
    std::vector<BYTE> file(146, 0);
    SetDefaultModuleBlock_RUV8001(file.data(), 0);
    file[17] = 1;    // the master
    file[53] = 0x11; // the module switch and the process switch of image 1
    file[54] = 0x01; // No Video on image 1
    file[142] = 0x01, file[143] = 0x01, file[144] = 0x01;
    Seal(file, true);
    const std::vector<BYTE> saved = LoadRunSave(file, [&](D_Alarm& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(1997)) << "Video lock";
        EXPECT_TRUE(d.IsDlgButtonChecked(2000)) << "Close Caption lock";
        EXPECT_TRUE(d.IsDlgButtonChecked(2001)) << "Audio lock";
        ASSERT_TRUE(Enabled(d, 1997));
        guikit::Click(&d, 1997);
        guikit::Click(&d, IDOK);
    });
    file[142] = 0x00;
    EXPECT_EQ(Differences(saved, file), std::set<int>{}) << "the video lock of image 1 alone";
}

// Brennic layout, as start-up reads the module's file: bytes 27-28 the video and audio locks, 37 the signal
// type switch, 38 and 41 the font and background colours, 44 the background index (high nibble) and the font
// index (low nibble).
TEST_F(AlarmFiles, BrennicModuleSysSignalTypeColoursAndLocks) {
    tmodule& m = AlarmModule(17);
    m.B_SubType = 0x79;
    G_ProductMode = 3;
    std::vector<BYTE> file(54, 0);
    file[27] = 1, file[28] = 1;
    file[29] = 0x01; // No Video on image 1
    file[37] = 1;
    const BYTE colours[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::copy(colours, colours + 6, file.begin() + 38);
    file[44] = 0x30;
    Seal(file, false);
    const std::vector<BYTE> saved = LoadRunSave(
        file,
        [&](D_Alarm& d) {
            EXPECT_TRUE(d.IsDlgButtonChecked(1997)) << "Video lock";
            EXPECT_TRUE(d.IsDlgButtonChecked(2001)) << "Audio lock";
            EXPECT_TRUE(d.IsDlgButtonChecked(1874)) << "Signal Type";
            EXPECT_TRUE(Enabled(d, 2235)) << "font index 0: the custom font colour";
            EXPECT_FALSE(Enabled(d, 1832)) << "background index 3";
            guikit::Click(&d, 1874);
            guikit::Click(&d, IDOK);
        },
        true);
    EXPECT_EQ(m.B_Alarm_FontColor[0], 0x10);
    EXPECT_EQ(m.B_Alarm_BackGroundColor[2], 0x60);
    file[37] = 0;
    EXPECT_EQ(Differences(saved, file), std::set<int>{}) << "the signal type switch alone";
}

} // namespace
} // namespace presets_test::alarm_files_tests
