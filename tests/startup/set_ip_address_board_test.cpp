// Set IP Address on the current module: the mirror "Module.sys" of the 8000-series boards and the
// device command of the older boards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"
#include "startup/set_ip_address.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace set_ip_address_board_tests {

namespace {

using Bytes = std::vector<BYTE>;
// SetUp makes this pair the current module in G_V and files the table entries under it, so the
// dialog and the checks look at the same module.
constexpr int kLink = 1;
constexpr int kId = 2;

class BoardAddress : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mirror paths are built below this root, so it has to be set before File, Write or
        // Read is used.
        G_DataRoot = data.path();
        G_V = {kLink, kId, 0};
        G_CommMode = 1;
        G_ProductMode = 0;
        // The link's address and the ID that holds it make this module the master. Changing its
        // address therefore also touches G_IPChanged and G_NewLinkIP.
        G_LinkIP[kLink] = 0x0A000002; // 10.0.0.2
        G_ConnectToPcID[kLink] = kId;
        G_IPChanged = 0;
        G_NewLinkIP = 0;
        ResetGroupTable();
        G_CurGroup.current = 0;
        Kind(17, 0, 3, 1, 0x20100101);
    }
    // The link tables are global and outlive the fixture; without this, a later test would still
    // find the board class set here.
    void TearDown() override { G_ZOLNet[kLink].m_BoardClass[kId] = 0; }

    void Kind(int type, int subType, int boardClass, int outputs, uint32_t bios) {
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        G_ZOLNet[kLink].m_BoardClass[kId] = static_cast<BYTE>(boardClass);
        G_ZOLNet[kLink].m_BIOSver[kId] = bios;
    }
    // The folder depends on the module's present type, so Kind has to come before Write or Read; a
    // later change of type points to another file.
    std::string File(int sid) {
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][kId].I_Style), kId, static_cast<BYTE>(sid),
                            &folder);
        return folder + "Module.sys";
    }
    // An ofstream does not create folders, so they are made first. The stream is a temporary and
    // closes at the end of the statement, which leaves a complete file for the dialog.
    void Write(int sid, const Bytes& b) {
        std::filesystem::create_directories(std::filesystem::path(File(sid)).parent_path());
        std::ofstream(File(sid), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A file that cannot be opened gives an empty vector, so a test needs to know that the file
    // exists before it indexes the result.
    Bytes Read(int sid) {
        std::ifstream f(File(sid), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // Runs the dialog: `fields` typed into 1471..1473 (empty: left), then OK.
    INT_PTR Run(const std::vector<std::string>& fields, std::vector<std::string>* shown = nullptr,
                bool* gatewayEnabled = nullptr, const std::function<void()>& beforeOK = nullptr) {
        D_SetIPAddress d(nullptr, 0);
        return guikit::RunModal(d, [&](CDialog& dlg) {
            // Read before anything is typed, so `shown` holds what the dialog itself loaded.
            if (shown)
                for (int id = 1471; id <= 1473; ++id)
                    shown->push_back(dlg.GetDlgItemText(id));
            if (gatewayEnabled) *gatewayEnabled = dlg.GetDlgItem(1473)->IsWindowEnabled();
            for (size_t i = 0; i < fields.size(); ++i)
                if (!fields[i].empty()) guikit::TypeText(&dlg, 1471 + static_cast<int>(i), fields[i]);
            // Runs between the loading of the addresses and the write on OK, which lets a test
            // change the board in between.
            if (beforeOK) beforeOK();
            guikit::Click(&dlg, IDOK);
        });
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& r : answers.Asked())
            texts.push_back(r.text);
        return texts;
    }

    TempDir data;
    guikit::DialogAnswers answers;
};

// The filler 0x11 makes untouched bytes recognisable. The gateway at byte 50 is left as filler and
// so shows as 17.17.17.17. The size must be at least 17 for the two copies to fit.
Bytes Type17File(size_t size) {
    Bytes b(size, 0x11);
    const BYTE ip[4] = {10, 0, 0, 2}, mask[4] = {255, 255, 255, 0};
    std::copy(ip, ip + 4, b.begin() + 9);
    std::copy(mask, mask + 4, b.begin() + 13);
    return b;
}

WORD BigEndian(const Bytes& b, int at) {
    return static_cast<WORD>(b[at] << 8 | b[at + 1]);
}

} // namespace

TEST_F(BoardAddress, AShortFileIsKeptToItsKindsLengthAndSealed) {
    Write(0, Type17File(100));
    // The module is entered as a group member so that the test can see the new address reach the
    // group table as well.
    G_GroupHeader.groupCount = 1;
    G_GroupHeader.memberCount[0] = 1;
    G_GroupMember[0][0].id = kId;
    std::vector<std::string> shown;
    EXPECT_EQ(Run({"10.0.0.9", "", "10.0.0.254"}, &shown), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"10.0.0.2", "255.255.255.0", "17.17.17.17"}));

    const Bytes b = Read(0);
    ASSERT_EQ(b.size(), 164u);
    EXPECT_EQ(Bytes(b.begin() + 9, b.begin() + 13), (Bytes{10, 0, 0, 9}));
    EXPECT_EQ(Bytes(b.begin() + 13, b.begin() + 17), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(Bytes(b.begin() + 50, b.begin() + 54), (Bytes{10, 0, 0, 254}));
    EXPECT_EQ(b[99], 0x11); // the rest kept byte for byte
    EXPECT_EQ(b[100], 0);   // the missing bytes zero
    // The length word counts the whole file, including itself and the CRC: 4 + 160 = 164. The CRC
    // covers what follows these four bytes.
    EXPECT_EQ(BigEndian(b, 0), 164);
    EXPECT_EQ(BigEndian(b, 2), static_cast<WORD>(CRC16(b.data() + 4, 160)));

    EXPECT_EQ(G_GroupMember[0][0].ip[3], 9);
    EXPECT_EQ(G_Module[kLink][kId].GatewayAddress[3], 254);
    EXPECT_EQ(G_IPChanged, 1);
    EXPECT_EQ(G_NewLinkIP, 0x0A000009u);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0],
              "Master IP address has been changed. \nUpon exiting the Quillon-G program, the "
              "configuration file (system.agi) will be saved to all module's flash memory and back-up "
              "all information.!!");
    EXPECT_EQ(Boxes()[1], "Success!! Please Close Quillon-G and Restart Module!!");
}

TEST_F(BoardAddress, ReenteringTheMastersAddressChangesNothingToRemember) {
    G_IPChanged = 1;
    Write(0, Type17File(164));
    Run({});
    EXPECT_EQ(G_IPChanged, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Success!! Please Close Quillon-G and Restart Module!!"}));
}

TEST_F(BoardAddress, AZeroMaskOrAMissingFileAppliesNothingAndFlagsNothing) {
    Write(0, Type17File(164));
    Run({"10.0.0.9", "0.0.0.0"});
    // The length and CRC bytes of this file are filler too, so even sealing it again without a new
    // address would fail the comparison.
    EXPECT_EQ(Read(0), Type17File(164));
    EXPECT_EQ(G_IPChanged, 0);
    EXPECT_TRUE(Boxes().empty());

    std::filesystem::remove(File(0));
    Run({"10.0.0.9", "255.0.0.0"});
    EXPECT_FALSE(std::filesystem::exists(File(0)));
    EXPECT_EQ(G_IPChanged, 0);
    EXPECT_TRUE(Boxes().empty());
}

// Sub-unit 1 is current in both rounds. A version above 0x20080101 writes sub-unit 0 as well; a
// version equal to it leaves that file at 10.0.0.2.
TEST_F(BoardAddress, TeqModulesWriteEverySubUnitWhenTheirFirmwareIsNewer) {
    Bytes teq(121, 0);
    teq[49] = 10;
    teq[52] = 2;
    teq[53] = 255;
    for (uint32_t bios : {0x20080102u, 0x20080101u}) {
        SCOPED_TRACE(bios);
        Kind(19, 0, 3, 2, bios);
        G_V.G_nSID = 1;
        // Both files are written afresh in each round, because the first round has changed them.
        Write(0, teq);
        Write(1, teq);
        bool gateway = true;
        Run({"10.0.0.7"}, nullptr, &gateway);
        EXPECT_FALSE(gateway);
        EXPECT_EQ(Read(1)[52], 7);
        EXPECT_EQ(Read(0)[52], bios > 0x20080101 ? 7 : 2);
        // The answers pile up over both rounds, so the last box is the one that belongs to this
        // round.
        EXPECT_EQ(Boxes().back(), "Success!! Please Close Quillon-G and Restart TEQ Module!!");
    }
}

// A layout is the kept length followed by the offsets of address, mask and gateway; -1 stands for
// no gateway. Type 17 also depends on the product mode and type 18 on the sub-type, so 18 with
// 0x40 keeps 330 bytes and 18 with 0 keeps 263.
TEST(ModuleSysNetworkFields, LayoutsByKind) {
    struct Case {
        int type, subType, productMode;
        ModuleSysNetLayout layout;
    } cases[] = {{19, 0, 0, {121, 49, 53, -1}},  {17, 0, 3, {54, 6, 10, 14}},
                 {17, 0, 1, {164, 9, 13, 50}},   {18, 0x40, 0, {330, 62, 66, 70}},
                 {18, 0, 0, {263, 49, 53, 224}}, {15, 0, 0, {263, 49, 53, 224}}};
    for (const Case& c : cases) {
        const ModuleSysNetLayout l = ModuleSysNetLayoutOf(c.type, c.subType, c.productMode);
        EXPECT_EQ(l.kept, c.layout.kept) << c.type;
        EXPECT_EQ(l.ip, c.layout.ip) << c.type;
        EXPECT_EQ(l.mask, c.layout.mask) << c.type;
        EXPECT_EQ(l.gateway, c.layout.gateway) << c.type;
    }
}

// An older board (family 13) at an emulated board over loopback TCP, holding 10.0.0.2 / 255.255.0.0.
class OlderBoard : public BoardAddress {
  protected:
    // The emulator must be running and the board described before NetConnect is called. Kind comes
    // last because the base SetUp has just entered a type 17 module with board class 3.
    void SetUp() override {
        BoardAddress::SetUp();
        ASSERT_TRUE(emu.Start());
        model.SetBoard(kId, 13);
        setup.style = 13;
        setup.address = {10, 0, 0, 2};
        setup.mask = {255, 255, 0, 0};
        model.SetModule(kId, setup);
        unsigned char out[3] = {};
        ASSERT_EQ(G_ZOLNet[kLink].NetConnect(0, emu.Address().c_str(), out), 1);
        Kind(13, 0, 0, 1, 0x20100101);
    }
    void TearDown() override {
        // Closed here while the emulator still exists; the members are destroyed after TearDown.
        G_ZOLNet[kLink].CloseNet();
        BoardAddress::TearDown();
    }
    // Members are built in the order of declaration, and `model` takes `emu`, so `emu` has to stay
    // first.
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::ModuleSetup setup;
};

TEST_F(OlderBoard, TheAddressIsReadAndWrittenByTheDeviceCommand) {
    std::vector<std::string> shown;
    Run({"10.0.0.5"}, &shown);
    EXPECT_EQ(shown[0], "10.0.0.2");
    EXPECT_EQ(shown[1], "255.255.0.0");
    EXPECT_EQ(shown[2], "");
    // The write is recognised among all frames by its first two bytes and by byte 5, the last part
    // of 10.0.0.5. The size test keeps that index in range.
    bool wrote = false;
    for (const auto& f : emu.Frames())
        if (f.data.size() >= 6 && f.data[0] == 0x1C && f.data[1] == 0 && f.data[5] == 5) wrote = true;
    EXPECT_TRUE(wrote);
    EXPECT_EQ(G_IPChanged, 1);
    EXPECT_EQ(Boxes().back(), "Success!! Please Close Quillon-G and Restart Module!!");
}

// The board refuses the write (status 0xFF): "Failure!!", and the new address is not remembered.
TEST_F(OlderBoard, ARefusedWriteIsAFailure) {
    // The status changes once the dialog is open, so the first reading of the addresses still
    // meets a willing board.
    Run({"10.0.0.5"}, nullptr, nullptr, [&] {
        setup.status = 0xFF;
        model.SetModule(kId, setup);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Failure!!"});
    EXPECT_EQ(G_IPChanged, 0);
}

} // namespace set_ip_address_board_tests
