// The TSL Properties dialog: one table of (type, main date, stored bytes, mode, clicks) -> the opening
// state and the bytes stored by OK; the output and group modes; the set of addresses in use rebuilt
// from the online links and traced; pictures of the dialog enabled and disabled.
#include <gtest/gtest.h>

#include "../controlwnd/trace_capture.h"
#include "audio/tsl_properties_dialog.h"
#include "moduledb/tables/module_sys.h"
#include "set_meter_fixture.h"

namespace tsl_properties_tests {
namespace {

using namespace set_meter_test;

constexpr int kEnable = 1923, kAddress = 1881, kFirst8 = 1885, kAll16 = 1887, kFixed = 2013, kTSLOnly = 2040,
              kBoth = 2041;

class TSLProperties : public SetMeterFixture {
  protected:
    void SetUp() override {
        SetMeterFixture::SetUp();
        std::copy(std::begin(G_SystemUsedTSLAddressIndex), std::end(G_SystemUsedTSLAddressIndex), saved);
    }
    void TearDown() override {
        std::copy(std::begin(saved), std::end(saved), G_SystemUsedTSLAddressIndex);
        G_LinkScanCount = 0;
        SetMeterFixture::TearDown();
    }
    // Module 0 of that type and date, every image at address 40 + image with the flags 0x01.
    tmodule& Tsl(int type, DWORD bios) {
        tmodule& m = Meters(type, bios);
        for (int s = 0; s < kOutputs; ++s)
            for (int i = 0; i < kImagesPerOutput; ++i) {
                m.B_Image[s][i].I_TSLAddress = static_cast<BYTE>(40 + i);
                m.B_Image[s][i].I_TSLMode = 0x01;
            }
        return m;
    }
    static std::string Checked(CDialog& d) {
        return States(d, {kEnable, kFirst8, kAll16, kTSLOnly, kBoth, kFixed}, true);
    }
    static std::string Enabled(CDialog& d) { return States(d, {kAddress, kFirst8, kTSLOnly, kBoth, kFixed}); }
    BYTE saved[16] = {};
};

struct OpenCase {
    const char* name;
    int type;
    DWORD bios;
    BYTE address, flags;
    int mode;
    const char* checked; // Enable, First 8, All 16, TSL Only, Both, Fixed Brightness
    const char* enabled; // address list, First 8, TSL Only, Both, Fixed Brightness
    int selection;
    const char* clicks;      // E: Enable, F: Fixed Brightness, 1 / 2: the character radios
    const char* afterClicks; // enabled after the clicks ("" to skip)
    BYTE storedAddress, storedFlags;
};

class TSLOpening : public TSLProperties, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(TSLOpening, OpeningStateAndStoredBytes) {
    const OpenCase& c = GetParam();
    tmodule& m = Tsl(c.type, c.bios);
    timage& im = m.B_Image[0][kImage];
    im.I_TSLAddress = c.address;
    im.I_TSLMode = c.flags;
    D_TSLProperties d(nullptr, kLink, 0, kImage, 0, c.mode);
    Run(d, [&](D_TSLProperties& s) {
        EXPECT_EQ(s.GetWindowText(), "TSL Properties");
        EXPECT_EQ(Checked(s), c.checked);
        EXPECT_EQ(Enabled(s), c.enabled);
        EXPECT_EQ(s.Control<CComboBox>(kAddress)->GetCount(), 127);
        EXPECT_EQ(s.Control<CComboBox>(kAddress)->GetCurSel(), c.selection);
        for (const char* k = c.clicks; *k; ++k)
            guikit::Click(&s, *k == 'E' ? kEnable : *k == 'F' ? kFixed : *k == '1' ? kFirst8 : kAll16);
        if (*c.afterClicks) {
            EXPECT_EQ(Enabled(s), c.afterClicks);
        }
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(im.I_TSLAddress, c.storedAddress);
    EXPECT_EQ(im.I_TSLMode, c.storedFlags);
    EXPECT_EQ(m.B_Image[0][0].I_TSLMode, c.mode == 2 ? c.storedFlags : 0x01) << "other images: mode 2 only";
    EXPECT_EQ(m.B_Image[0][0].I_TSLAddress, 40) << "only mode 0 stores an address";
    EXPECT_TRUE(Settled(emu, 30).empty()) << "the dialog sends nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TSLOpening,
    ::testing::Values(
        // 127 opens with no selection; OK with none stores 127 again.
        OpenCase{"Address127", 15, 0x20080101, 127, 0x00, 0, "110100", "11111", -1, "", "", 127, 0x00},
        OpenCase{"StoredAddressLosesBit7", 15, 0x20080101, 0x85, 0x02, 0, "101100", "11111", 5, "", "", 5,
                 0x02},
        // Label radios disabled and unchecked before 0x20070613: OK sets bit 3.
        OpenCase{"OldFirmwareSetsBit3", 15, 0x20070612, 3, 0x10, 0, "110000", "11000", 3, "", "", 3, 0x08},
        // Neither character radio: bits 0-2 and bit 5 kept.
        OpenCase{"NeitherCharacterRadio", 15, 0x20080101, 9, 0x25, 0, "100100", "11111", 9, "", "", 9, 0x25},
        // Enable unchecked: bits 6 and 7 set, the other choices still stored.
        OpenCase{"EnableUnchecked", 15, 0x20080101, 9, 0x1A, 0, "101011", "11111", 9, "E", "00000", 9, 0xDA},
        OpenCase{"OffAtOpening", 15, 0x20080101, 9, 0xC0, 0, "010100", "00000", 9, "E2", "11111", 9, 0x02},
        // Type 18 from 0x20081022: the label radios come back, Fixed Brightness stays disabled.
        OpenCase{"Type18LabelsBack", 18, 0x20081022, 9, 0x08, 0, "110010", "11110", 9, "EE", "11110", 9,
                 0x08},
        OpenCase{"Type18Older", 18, 0x20081021, 9, 0x00, 0, "110100", "11000", 9, "EE", "11000", 9, 0x00},
        // Type 20 between 0x20070613 and 0x20080701: Fixed Brightness disabled until Enable is toggled.
        OpenCase{"Type20FixedAfterToggle", 20, 0x20070701, 9, 0x00, 0, "110100", "11110", 9, "EEF", "11111",
                 9, 0x10},
        OpenCase{"Type20Later", 20, 0x20080702, 9, 0x10, 0, "110101", "11111", 9, "", "", 9, 0x10},
        // Modes 1 and 2 disable the address list, also after Enable.
        OpenCase{"OutputMode", 15, 0x20080101, 9, 0x00, 2, "110100", "01111", 9, "EE", "01111", 9, 0x00}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.name); });

// Cancel stores nothing.
TEST_F(TSLProperties, CancelStoresNothing) {
    tmodule& m = Tsl(15, 0x20080101);
    G_SystemUsedTSLAddressIndex[0] = 0xAA;
    D_TSLProperties d(nullptr, kLink, 0, kImage, 0, 0);
    Run(d, [&](D_TSLProperties& s) {
        guikit::PickRow(&s, kAddress, 3);
        guikit::Click(&s, kEnable);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_Image[0][kImage].I_TSLAddress, 41);
    EXPECT_EQ(m.B_Image[0][kImage].I_TSLMode, 0x01);
    EXPECT_EQ(G_SystemUsedTSLAddressIndex[0], 0xAA);
}

// Group mode: the flags of every image below the image count of the member's output, for the family-15,
// type-18 and type-20 members of the current group, each on its own link; other types are skipped.
TEST_F(TSLProperties, GroupModeStoresEachTSLMember) {
    Tsl(15, 0x20080101);
    G_CurGroup.current = 0;
    Member(kLink, 0, 15, 0x20080101);
    SecondLink();
    tmodule& far = Member(2, 3, 18, 0x20081022);
    tmodule& other = Member(2, 4, 17, 0x20081022);
    far.B_ImageCount[0] = 2;
    for (tmodule* m : {&far, &other})
        for (timage& im : m->B_Image[0])
            im.I_TSLMode = 0x01;
    D_TSLProperties d(nullptr, kLink, 0, kImage, 0, 1);
    Run(d, [&](D_TSLProperties& s) {
        EXPECT_EQ(Enabled(s), "01111");
        guikit::Click(&s, kAll16);
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][3].I_TSLMode, 0x02);
    EXPECT_EQ(far.B_Image[0][1].I_TSLMode, 0x02);
    EXPECT_EQ(far.B_Image[0][2].I_TSLMode, 0x01) << "beyond the member's image count";
    EXPECT_EQ(other.B_Image[0][0].I_TSLMode, 0x01) << "type 17 takes no TSL";
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][kImage].I_TSLAddress, 41) << "no address in group mode";
}

// The used-address set: images 0..3 of output 0 of the family-15, type-18 and type-20 modules on the
// online links; bit 127 keeps its value; the sixteen trace lines at opening.
TEST_F(TSLProperties, UsedAddressesFromOnlineLinks) {
    tmodule& a = Tsl(15, 0x20080101);
    for (int i = 0; i < 4; ++i)
        a.B_Image[0][i].I_TSLAddress = static_cast<BYTE>(3 + i);
    a.B_Image[0][4].I_TSLAddress = 30; // image 4: not counted
    a.B_Image[1][0].I_TSLAddress = 31; // output 1: not counted
    const auto add = [](int link, int id, int type, BYTE address) {
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        for (timage& im : m.B_Image[0])
            im.I_TSLAddress = address;
        G_FoundID[link][G_FoundCount[link]++] = id;
    };
    add(kLink, 1, 17, 32);                        // type 17: not counted
    add(kLink, 2, 18, 12);                        // Ostrell
    add(kLink, 3, 20, 0x80 | 13);                 // bit 7 is not part of the address
    G_FoundID[kLink][G_FoundCount[kLink]++] = 22; // an ID outside the table
    SecondLink();
    add(2, 3, 15, 50);
    G_LinkScanCount = 2;
    for (const bool secondUp : {true, false}) {
        if (!secondUp) DisconnectDataLink(G_ZOLNet[2]);
        for (const BYTE start : {BYTE{0xFF}, BYTE{0x00}}) {
            std::fill(std::begin(G_SystemUsedTSLAddressIndex), std::end(G_SystemUsedTSLAddressIndex), start);
            G_SystemUsedTSLAddressIndex[3] = 0x5A;
            TraceCapture trace;
            D_TSLProperties d(nullptr, kLink, 0, kImage, 0, 0);
            Run(d, [&](D_TSLProperties& s) { guikit::Click(&s, IDOK); });
            std::vector<std::string> lines;
            for (const std::string& l : trace.Lines())
                if (l.find("G_SystemUsedTSLAddressIndex") != std::string::npos) lines.push_back(l);
            ASSERT_EQ(lines.size(), 16u);
            EXPECT_NE(lines[0].find("G_SystemUsedTSLAddressIndex[0] " + std::string(start ? "ff" : "0")),
                      std::string::npos)
                << lines[0];
            EXPECT_NE(lines[3].find("G_SystemUsedTSLAddressIndex[3] 5a"), std::string::npos) << lines[3];
            BYTE expected[16] = {};
            expected[0] = 0x78;               // 3, 4, 5, 6
            expected[1] = 0x30;               // 12, 13
            if (secondUp) expected[6] = 0x04; // 50
            expected[15] = start & 0x80;      // 127 as it was
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(G_SystemUsedTSLAddressIndex[k], expected[k]) << k << (secondUp ? " up" : " closed");
        }
    }
}

// Pictures of the dialog enabled and disabled.
TEST_F(TSLProperties, Screenshots) {
    tmodule& m = Tsl(15, 0x20080101);
    for (const BYTE flags : {BYTE{0x0A}, BYTE{0xC0}}) {
        m.B_Image[0][kImage].I_TSLMode = flags;
        D_TSLProperties d(nullptr, kLink, 0, kImage, 0, 0);
        Run(d, [&](D_TSLProperties& s) {
            guikit::ProcessEvents(30);
            EXPECT_FALSE(guikit::SaveScreenshot(&s, flags == 0xC0 ? "tsl_properties_disabled"
                                                                  : "tsl_properties_enabled")
                             .empty());
            guikit::Click(&s, IDCANCEL);
        });
    }
}

} // namespace
} // namespace tsl_properties_tests
