// The Update BIOS dialog's two modes and its remembered settings: attached to the current module,
// standalone from the INI (bounded), and each handler writing its key at once.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "startup/connection_mode.h"
#include "update_bios_fixture.h"

namespace firmware_test::update_bios_settings_tests {

namespace {

using D = D_UpdataBIOS;

// One current module and what attached mode should make of it. The type and board class are
// inputs; style and selFirmware are the values expected in m_FirmwareType and m_SelFirmware.
struct AttachedCase {
    const char* name;
    int type; // the current module's type code
    BYTE boardClass;
    int style;
    int selFirmware;
    bool addressShown; // a network board or an RUV-8004: the link's address in 1498
};

class AttachedMode : public UpdateBIOSTest, public ::testing::WithParamInterface<AttachedCase> {};

// The INI is filled with values that disagree with every expectation, so a pass shows that
// attached mode takes its style, firmware choice and update kind from the module and not from the
// stored settings.
TEST_P(AttachedMode, TakesTheStyleFromTheModuleAndShowsTheCurrentLinksAddress) {
    const AttachedCase& c = GetParam();
    G_V = {3, 2, 0};
    // A decoy: if the dialog took the address from the wrong link, the text would read 10.0.0.1.
    G_LinkIP[1] = 0x0A000001; // link 1 is not the current link
    G_LinkIP[3] = 0x0A000203;
    // Module 2 is both the current module in G_V and the master of link 3, so the two ways of
    // finding it agree.
    G_MasterID[3] = 2;
    Module(3, 2, c.type);
    G_ZOLNet[3].m_BoardClass[2] = c.boardClass;
    Store("SelType", "0"); // attached mode always offers the "Others" updates
    Store("FirmwareType", "7");
    Store("SelFirmware", "5");
    Run(0, [&](D& d) {
        EXPECT_EQ(d.m_FirmwareType, c.style);
        EXPECT_EQ(d.m_SelFirmware, c.selFirmware);
        EXPECT_EQ(d.m_SelType, 1);
        EXPECT_TRUE(Checked(d, D::IDC_SEL_OTHERS));
        EXPECT_FALSE(Checked(d, D::IDC_SEL_CB));
        // The style list shows no selection in this mode; the style is held only in
        // m_FirmwareType.
        EXPECT_EQ(Selected(d, D::IDC_MODULE_STYLE), -1);
        for (UINT id :
             {D::IDC_CB_STYLE, D::IDC_DELAY, D::IDC_RATE_57600, D::IDC_RATE_115200, D::IDC_OTHERS_IP,
              D::IDC_LINK_COM, D::IDC_LINK_IP, D::IDC_MODULE_STYLE, D::IDC_SEL_CB})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // The address is kept high byte first: 0x0A000203 splits into 0A, 00, 02 and 03, shown as
        // 10.0.2.3. Without a network board or an RUV-8004 the field stays empty even though the
        // link has an address.
        EXPECT_EQ(Text(d, D::IDC_OTHERS_IP), c.addressShown ? "10.0.2.3" : "");
        EXPECT_TRUE(Enabled(d, D::IDC_UPDATE));
        if (c.type == 15) guikit::SaveScreenshot(&d, "update_bios_attached_style0");
    });
}

// Type 17 appears three times: board class 0 hides the address, class 2 shows it, and the added
// 0x80 bit does not change the style. Type 15 shows the address with board class 0, and type 13,
// which has no style of its own here, ends at style 0 without an address.
INSTANTIATE_TEST_SUITE_P(Families, AttachedMode,
                         ::testing::Values(AttachedCase{"RUV8004", 15, 0, 0, 0, true},
                                           AttachedCase{"ZOL8000", 17, 0, 1, 0, false},
                                           AttachedCase{"HalvardNetworkBoard", 17 | 0x80, 2, 1, 0, true},
                                           AttachedCase{"Brennic", 17, 2, 1, 0, true},
                                           AttachedCase{"Ostrell", 18, 0, 3, 4, false},
                                           AttachedCase{"TEQ8000", 19, 0, 2, 0, false},
                                           AttachedCase{"OtherFamily", 13, 0, 0, 0, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A stored value, and what the standalone dialog makes of it.
struct StoredCase {
    const char* name;
    const char* key;
    const char* value;
    // Runs inside the open dialog, so it can look at both the member and the control.
    std::function<void(D&)> check;
};

class StoredSettings : public UpdateBIOSTest, public ::testing::WithParamInterface<StoredCase> {};

// Only one key is stored per case, so everything else in the dialog is at its default and a
// difference comes from that key.
TEST_P(StoredSettings, ComeBackBoundedToTheirControls) {
    const StoredCase& c = GetParam();
    Store(c.key, c.value);
    Run(1, [&](D& d) { c.check(d); });
}

// Entry 0 stands for a delay of 1 and entry n for 5 times n, so 35 is entry 7 and 40 is entry 8,
// the highest accepted. The stored values 0 and 41 lie outside the range and fall back to 1.
void DelayEntry(D& d, int delay, int entry) {
    EXPECT_EQ(d.m_Delay, delay);
    EXPECT_EQ(Selected(d, D::IDC_DELAY), entry);
}

// The keys do not all store the same kind of number. CB_ID and Others_ID hold a list index, so 12
// shows as "13", while nCOM and nCOM2 hold the port number itself, so 7 shows as "7". Values out
// of range, such as port 11 or index 15, come back as the first entry.
INSTANTIATE_TEST_SUITE_P(
    Standalone, StoredSettings,
    ::testing::Values(
        StoredCase{"Delay40", "Delay", "40", [](D& d) { DelayEntry(d, 40, 8); }},
        StoredCase{"Delay35", "Delay", "35", [](D& d) { DelayEntry(d, 35, 7); }},
        StoredCase{"Delay41", "Delay", "41", [](D& d) { DelayEntry(d, 1, 0); }},
        StoredCase{"Delay0", "Delay", "0", [](D& d) { DelayEntry(d, 1, 0); }},
        StoredCase{"SelFirmware0", "SelFirmware", "0",
                   [](D& d) {
                       // 0 is below the lowest choice and is raised to 2, which is the first entry
                       // of the list.
                       EXPECT_EQ(d.m_SelFirmware, 2);
                       EXPECT_EQ(Selected(d, D::IDC_CB_STYLE), 0);
                   }},
        StoredCase{"SelFirmware9", "SelFirmware", "9",
                   [](D& d) { EXPECT_EQ(Selected(d, D::IDC_CB_STYLE), 6); }},
        StoredCase{"SelFirmware11", "SelFirmware", "11",
                   [](D& d) {
                       // Unlike 0, the value 11 is kept in the member although the list has no
                       // entry for it, so nothing is selected. Code that uses m_SelFirmware cannot
                       // assume a selected entry.
                       EXPECT_EQ(d.m_SelFirmware, 11);
                       EXPECT_EQ(Selected(d, D::IDC_CB_STYLE), -1);
                   }},
        StoredCase{"SelFirmware3", "SelFirmware", "3",
                   [](D& d) { EXPECT_EQ(Selected(d, D::IDC_CB_STYLE), -1); }},
        StoredCase{"BaudRate2", "BaudRate", "2",
                   [](D& d) {
                       // Anything but 0 or 1 has no radio button to go with it, and 2 comes back
                       // as 0, the 57600 button.
                       EXPECT_EQ(d.m_BaudRate, 0);
                       EXPECT_TRUE(Checked(d, D::IDC_RATE_57600));
                       EXPECT_FALSE(Checked(d, D::IDC_RATE_115200));
                   }},
        StoredCase{"BaudRate1", "BaudRate", "1", [](D& d) { EXPECT_TRUE(Checked(d, D::IDC_RATE_115200)); }},
        StoredCase{"FirmwareType9", "FirmwareType", "9",
                   [](D& d) {
                       // 9 is past the last style and becomes 0, while the next case shows that 6
                       // is kept.
                       EXPECT_EQ(d.m_FirmwareType, 0);
                       EXPECT_EQ(Selected(d, D::IDC_MODULE_STYLE), 0);
                   }},
        StoredCase{"FirmwareType6", "FirmwareType", "6",
                   [](D& d) { EXPECT_EQ(Selected(d, D::IDC_MODULE_STYLE), 6); }},
        StoredCase{"NCom11", "nCOM", "11", [](D& d) { EXPECT_EQ(ComboText(d, D::IDC_CB_COM), "1"); }},
        StoredCase{"NCom2Of7", "nCOM2", "7", [](D& d) { EXPECT_EQ(ComboText(d, D::IDC_OTHERS_COM), "7"); }},
        StoredCase{"CBID12", "CB_ID", "12", [](D& d) { EXPECT_EQ(ComboText(d, D::IDC_CB_ID), "13"); }},
        StoredCase{"CBID15", "CB_ID", "15", [](D& d) { EXPECT_EQ(Selected(d, D::IDC_CB_ID), 0); }},
        StoredCase{"OthersIDMinus1", "Others_ID", "-1",
                   [](D& d) { EXPECT_EQ(Selected(d, D::IDC_OTHERS_ID), 0); }},
        StoredCase{"ZeroAddress", "IPAddressField0", "0",
                   [](D& d) {
                       // A first octet of 0 is not accepted as an address and gives the default
                       // one. The CB field shows the same default because its own section holds
                       // nothing.
                       EXPECT_EQ(Text(d, D::IDC_OTHERS_IP), "192.168.0.100");
                       EXPECT_EQ(Text(d, D::IDC_CB_IP), "192.168.0.100");
                   }},
        StoredCase{"SelType2", "SelType", "2",
                   [](D& d) {
                       // 2 matches neither radio button, so both update groups stay disabled. The
                       // radio buttons remain usable, which lets the user pick a group and carry
                       // on.
                       EXPECT_FALSE(Checked(d, D::IDC_SEL_CB));
                       EXPECT_FALSE(Checked(d, D::IDC_SEL_OTHERS));
                       for (const auto& row : D::kRow)
                           EXPECT_FALSE(Enabled(d, row.check)) << row.check;
                       for (UINT id : {D::IDC_CB_PATH, D::IDC_BROWSE_CB, D::IDC_CB_STYLE, D::IDC_MODULE_STYLE,
                                       D::IDC_DELAY, D::IDC_CB_COM, D::IDC_OTHERS_COM, D::IDC_RESET})
                           EXPECT_FALSE(Enabled(d, id)) << id;
                       EXPECT_TRUE(Enabled(d, D::IDC_UPDATE));
                       EXPECT_TRUE(Enabled(d, D::IDC_SEL_CB));
                   }}),
    [](const auto& i) { return std::string(i.param.name); });

// The two addresses share their key names and differ only by section. One set counts up from 10
// and the other down from 172, so a mixed-up section or octet order shows in the text.
TEST_F(UpdateBIOSTest, StoredAddressesComeBackPerSection) {
    for (int i = 0; i < 4; ++i) {
        Store("IPAddressField" + std::to_string(i), std::to_string(10 + i));
        Store("IPAddressField" + std::to_string(i), std::to_string(172 - i), "Firmware CB");
    }
    Run(1, [&](D& d) {
        EXPECT_EQ(Text(d, D::IDC_OTHERS_IP), "10.11.12.13");
        EXPECT_EQ(Text(d, D::IDC_CB_IP), "172.171.170.169");
        EXPECT_TRUE(Checked(d, D::IDC_LINK_IP));
        EXPECT_EQ(d.m_IsIP, 1);
    });
}

// The user types into one field: all four octets are written.
void TypeOctet(CDialog& d, UINT id, int field, const std::string& text) {
    // Relies on the address control having exactly four line edits, found in octet order from left
    // to right.
    auto fields = d.GetDlgItem(static_cast<int>(id))->GetWidget()->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    fields[field]->setText(QString::fromStdString(text));
    // Qt emits textEdited only for typing, not for setText, so the signal is sent by hand to reach
    // the dialog's handler.
    emit fields[field]->textEdited(fields[field]->text());
}

// Each pick or click is followed by a read of the INI while the dialog is still open, which shows
// that a handler writes at once and not on closing. The second Run then checks that the stored
// forms are read back to the same choices.
TEST_F(UpdateBIOSTest, EachHandlerWritesItsKeyAndTheNextOpeningReadsIt) {
    // Starts in style 1, where the row D box writes gm1601Check. The same box writes OSDCheck once
    // the style changes to 0 below.
    Store("FirmwareType", "1");
    Run(1, [&](D& d) {
        d.EnableDlgItem(D::IDC_RATE_57600, TRUE); // the CB types keep them disabled
        d.EnableDlgItem(D::IDC_RATE_115200, TRUE);
        guikit::Click(&d, D::IDC_RATE_115200);
        EXPECT_EQ(Parsed("BaudRate"), "1");
        guikit::Click(&d, D::IDC_RATE_57600);
        EXPECT_EQ(Parsed("BaudRate"), "0");
        guikit::PickRow(&d, D::IDC_DELAY, 8);
        EXPECT_EQ(Parsed("Delay"), "40");
        guikit::PickRow(&d, D::IDC_DELAY, 0);
        EXPECT_EQ(Parsed("Delay"), "1");
        // Row 3 gives 15, that is 3 times 5. It is also the last delay picked, and so the one the
        // second opening must show.
        guikit::PickRow(&d, D::IDC_DELAY, 3);
        EXPECT_EQ(d.m_Delay, 15);
        guikit::PickRow(&d, D::IDC_CB_ID, 12);
        EXPECT_EQ(Parsed("CB_ID"), "12");
        guikit::PickRow(&d, D::IDC_OTHERS_ID, 3);
        EXPECT_EQ(Parsed("Others_ID"), "3");
        // The port lists store the number and not the row: row 4 is port 5, and row 9 below is
        // port 10.
        guikit::PickRow(&d, D::IDC_CB_COM, 4);
        EXPECT_EQ(Parsed("nCOM"), "5");
        guikit::PickRow(&d, D::IDC_OTHERS_COM, 9);
        EXPECT_EQ(Parsed("nCOM2"), "10");
        guikit::Click(&d, D::IDC_SEL_OTHERS);
        EXPECT_EQ(Parsed("SelType"), "1");
        guikit::Click(&d, D::kRow[D::kRowD].check); // style 1: the gm1601 box
        EXPECT_EQ(Parsed("gm1601Check"), "1");
        // The click must write only the key of the current style, so the other style's key does
        // not exist yet.
        EXPECT_EQ(Parsed("OSDCheck"), "<absent>");
        guikit::PickRow(&d, D::IDC_MODULE_STYLE, 0);
        EXPECT_EQ(Parsed("FirmwareType"), "0");
        EXPECT_FALSE(Checked(d, D::kRow[D::kRowD].check)); // a new style starts with no step
        guikit::Click(&d, D::kRow[D::kRowD].check);        // style 0: the OSD box
        EXPECT_EQ(Parsed("OSDCheck"), "1");
        guikit::Click(&d, D::IDC_SEL_CB);
        EXPECT_EQ(Parsed("SelType"), "0");
        // The list row and the stored number differ: row 2 of the firmware list is stored as 5.
        guikit::PickRow(&d, D::IDC_CB_STYLE, 2);
        EXPECT_EQ(Parsed("SelFirmware"), "5");
        // The last click on a rate button left 0 here, so it was the pick of the CB firmware that
        // wrote 1.
        EXPECT_EQ(Parsed("BaudRate"), "1");
        // Only the third octet is edited, in an address that is still the default 192.168.0.100.
        // The checks below expect the three untouched octets in the INI as well.
        TypeOctet(d, D::IDC_OTHERS_IP, 2, "77");
        TypeOctet(d, D::IDC_CB_IP, 0, "10");
    });
    // The keys are in lower case because configparser lowers them. A missing key makes at() throw,
    // which fails the test.
    const auto others = ParsedSection("Firmware");
    EXPECT_EQ(others.at("ipaddressfield0"), "192");
    EXPECT_EQ(others.at("ipaddressfield1"), "168");
    EXPECT_EQ(others.at("ipaddressfield2"), "77");
    EXPECT_EQ(others.at("ipaddressfield3"), "100");
    const auto cb = ParsedSection("Firmware CB");
    EXPECT_EQ(cb.at("ipaddressfield0"), "10");
    EXPECT_EQ(cb.at("ipaddressfield3"), "100");

    Run(1, [&](D& d) {
        EXPECT_EQ(ComboText(d, D::IDC_CB_ID), "13");
        EXPECT_EQ(ComboText(d, D::IDC_OTHERS_ID), "4");
        EXPECT_EQ(ComboText(d, D::IDC_CB_COM), "5");
        EXPECT_EQ(ComboText(d, D::IDC_OTHERS_COM), "10");
        EXPECT_EQ(Text(d, D::IDC_OTHERS_IP), "192.168.77.100");
        EXPECT_EQ(Text(d, D::IDC_CB_IP), "10.168.0.100");
        // Entry 3 comes from the stored 15, so the delay survives the trip from row to value and
        // back.
        EXPECT_EQ(Selected(d, D::IDC_DELAY), 3);
        EXPECT_EQ(Selected(d, D::IDC_CB_STYLE), 2);
        EXPECT_TRUE(Checked(d, D::IDC_SEL_CB));
        EXPECT_EQ(Text(d, D::IDC_RESET), "Reset EEPROM");
        // The style picked last, 0, replaced the 1 stored at the start of the test.
        EXPECT_EQ(d.m_FirmwareType, 0);
    });
}

TEST_F(UpdateBIOSTest, Gm1601CheckComesBackOnlyInStyle1) {
    Store("gm1601Check", "1");
    Store("FirmwareType", "1");
    Run(1, [&](D& d) { EXPECT_TRUE(Checked(d, D::kRow[D::kRowD].check)); });
    // Only the style is changed; gm1601Check is still 1 in the INI. The box therefore has to stay
    // clear because of the style and not because the key is missing.
    Store("FirmwareType", "5");
    Run(1, [&](D& d) { EXPECT_FALSE(Checked(d, D::kRow[D::kRowD].check)); });
}

// The link-kind radios re-run the control states only in style 4.
TEST_F(UpdateBIOSTest, LinkKindRadiosSetTheLinkAndRefreshStyle4) {
    Store("SelType", "1");
    Store("FirmwareType", "4");
    Run(1, [&](D& d) {
        // The rows B and C are the two boxes that depend on the link kind in style 4: enabled over
        // IP, disabled over COM.
        const UINT cpld = D::kRow[D::kRowB].check, ub = D::kRow[D::kRowC].check;
        // No link kind is stored, so the dialog opens on IP and the box starts enabled.
        EXPECT_TRUE(Enabled(d, cpld));
        guikit::Click(&d, D::IDC_LINK_COM);
        EXPECT_EQ(d.m_IsIP, 0);
        EXPECT_TRUE(Checked(d, D::IDC_LINK_COM));
        EXPECT_FALSE(Checked(d, D::IDC_LINK_IP));
        EXPECT_FALSE(Enabled(d, cpld));
        EXPECT_FALSE(Enabled(d, ub));
        EXPECT_EQ(Text(d, ub), "FPGA UB");
        guikit::SaveScreenshot(&d, "update_bios_style4_com");
        guikit::Click(&d, D::IDC_LINK_IP);
        EXPECT_EQ(d.m_IsIP, 1);
        EXPECT_TRUE(Enabled(d, cpld));
        EXPECT_TRUE(Enabled(d, ub));
        guikit::SaveScreenshot(&d, "update_bios_style4_ip");
        // Leaves style 4 while the link is IP, so the following click on COM changes the link kind
        // in a style where the boxes must not follow it.
        guikit::PickRow(&d, D::IDC_MODULE_STYLE, 0);
        guikit::Click(&d, D::IDC_LINK_COM);
        EXPECT_EQ(d.m_IsIP, 0);
        EXPECT_TRUE(Enabled(d, cpld)); // style 0: the radio changes only the link kind
    });
}

TEST_F(UpdateBIOSTest, CancelTracesAndEndsWithCancel) {
    EXPECT_EQ(Run(1, [](D& d) { guikit::Click(&d, IDCANCEL); }), IDCANCEL);
}

} // namespace
} // namespace firmware_test::update_bios_settings_tests
