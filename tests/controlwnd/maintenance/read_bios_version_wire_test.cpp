// Read BIOS Version (32813, through the message map) against emulated modules: the lines stored in the
// module records, and each frame compared with the frame the same library calls make on a twin link.
#include <functional>

#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "engineering/display_bios_version.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

#include "common/serial_line.h"

namespace controlwnd_test::read_bios_version_wire_tests {
namespace {

// Two fixtures send the same menu command to a control window and check what it leaves behind: the
// text stored per module, the rows of the list dialog and the traffic on the wire. The first runs
// over a network link with a twin beside it, the second over an emulated serial line whose handler
// records the baud rate of the version queries. The list is modal, so an observer has to be
// installed before the command is sent; it copies the rows and ends the dialog, which lets
// SendMessage return. Link settings live in globals, so each TearDown puts them back.
constexpr int kWaitMs = 3000;

// A 20-byte version entry: the text (its date at 9-18) and a zero.
std::string Entry(const std::string& text) {
    // Texts such as "N5.00.01 04/01/2006" have 19 characters, so one zero is added; "D1" gets 18.
    // A text of 20 or more characters would end up without a terminator.
    std::string s = text;
    s.resize(20, '\0');
    return s;
}

class ReadBIOSVersion : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        G_LinkScanCount = kLink;
        G_LinkAddressText[kLink] = "127.0.0.1";
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        G_LinkScanCount = 0;
        ControlWndTest::TearDown();
    }
    // Style and version text go to both links and both models, because the frame comparison only
    // means something if the twin faces the same module. The returned record lets a test set
    // further options before the command runs. IDs count from 0 here, while the list shows them
    // from 1.
    tmodule& Module(int id, int type, const std::string& versionText) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        for (zolemu::ModuleModel* m : {&model, &twinModel}) {
            zolemu::ModuleSetup setup;
            setup.style = static_cast<uint8_t>(type);
            setup.versionText = versionText;
            m->SetModule(id, setup);
        }
        return Add(id, type);
    }
    void Memory(int id, uint8_t chip, uint8_t bank, uint32_t address, const std::string& bytes) {
        for (zolemu::ModuleModel* m : {&model, &twinModel})
            m->SetMemory(id, chip, bank, address, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // The command; the list it shows is read and closed.
    void Run(const std::string& screenshot = "") {
        W_ControlWnd& w = Make();
        // Cleared after the window is made, so that only frames of the command itself are
        // compared.
        emu.ClearRecords();
        twinEmu.ClearRecords();
        // Starting from 0 means that a 1 read while the list is open was set by the command.
        StalePanel().m_PanelBusy = 0;
        CDialog::SetModalObserver([&](CDialog& d) {
            // The observer removes itself first, so a later dialog is not put through the
            // unchecked cast below.
            CDialog::SetModalObserver(nullptr);
            busyInList = w.m_pOption->m_PanelBusy;
            auto& list = static_cast<D_DisplayBIOSVersion&>(d);
            for (int i = 0; i < list.m_List->GetItemCount(); ++i)
                rows.push_back(list.m_List->GetItemText(i, 0) + " | " + list.m_List->GetItemText(i, 1));
            if (!screenshot.empty()) guikit::SaveScreenshot(&d, screenshot);
            d.EndDialog(IDOK);
        });
        w.SendMessage(WM_COMMAND, 32813);
        // If no dialog appeared the observer is still installed, and it holds references to locals
        // of this method.
        CDialog::SetModalObserver(nullptr);
    }
    std::vector<std::string> rows;
    // It stays -1 when no list was shown, which keeps that case apart from a flag of 0.
    int busyInList = -1; // the panel's m_PanelBusy while the list is shown
    // Call this after Run, which clears the twin's records. The expected calls are replayed on the
    // twin in the order the command should make them; the last check keeps two empty recordings
    // from passing as equal.
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
        EXPECT_FALSE(emu.Frames().empty());
    }
    // The emulators belong to a base class, so they exist before these models bind to them and
    // outlive them.
    zolemu::ModuleModel model{emu}, twinModel{twinEmu};
};

const std::string kCB = "N5.00.01 04/01/2006";

TEST_F(ReadBIOSVersion, Family15AndType17Lines) {
    // Four 20-byte entries make up the version text, but the MB-A entry comes from module memory
    // and is placed between the second and third in the stored line.
    Module(2, 15,
           Entry(kCB) + Entry("D1.00.00 04/01/2006") + Entry("O1.00.00 04/01/2006") +
               Entry("U1.00.00 04/01/2006"))
        .BoardOptions(0)[kSlotBoard] = 1;
    Memory(2, 6, 65, 4, Entry("A1.00.00 04/01/2006"));
    tmodule& t17 = Module(3, 17, Entry("N6.00.00 08/05/2011") + std::string(60, ' '));
    t17.B_SubType = 9;
    std::string block;
    // Five slots of 20 bytes are read as one block of 100. Only those at offsets 40 and 80 reach
    // the stored line: "V40-block-slot-that-" fills its slot and loses its last character, giving
    // "V40-block-slot-that".
    for (int k = 0; k < 100; k += 20)
        block += std::string("V" + std::to_string(k) + "-block-slot-that-is-long")
                     .substr(0, 20); // no zero: cut to 19
    Memory(3, 0xFF, 0, 0, block);
    Run("bios_version_list");
    EXPECT_EQ(G_Module[kLink][2].B_BIOSText,
              "CB BIOS:" + kCB +
                  "--MB-D BIOS:D1.00.00 04/01/2006--MB-A BIOS:A1.00.00 04/01/2006"
                  "--OSD BIOS:O1.00.00 04/01/2006--UB BIOS:U1.00.00 04/01/2006");
    EXPECT_EQ(G_Module[kLink][3].B_BIOSText,
              "CB BIOS:N6.00.00 08/05/2011--UB-FPGA:V40-block-slot-that--UB-1601:V80-block-slot-that");
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char text[256] = {};
        char buffer[256] = {};
        t.PLOX_Get_BIOSVersion(2, 0, text);
        t.RUV_8000_Parameter(2, 65, 1, 6, 4, 20, buffer, 0);
        t.PLOX_Get_BIOSVersion(3, 0, text);
        t.RUV_8000_Parameter(3, 0, 1, static_cast<char>(0xFF), 0, 100, buffer, 0);
    });
    EXPECT_EQ(busyInList, 1); // the list is shown inside the bracket
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "IP:127.0.0.1 ID:3 | " + G_Module[kLink][2].B_BIOSText,
                        "IP:127.0.0.1 ID:4 | " + G_Module[kLink][3].B_BIOSText,
                    }));
}

TEST_F(ReadBIOSVersion, Family15BeforeTheMBADateAndFamily12) {
    // With 03/22/2006 in the first entry the second is labelled MB instead of MB-D, and the U1
    // entry is left out although the module sends it.
    Module(2, 15, Entry("N5.00.01 03/22/2006") + Entry("D1") + Entry("O1") + Entry("U1"));
    Module(4, 12, Entry("N4.00.00 01/01/2005"));
    Run();
    EXPECT_EQ(G_Module[kLink][2].B_BIOSText, "CB BIOS:N5.00.01 03/22/2006--MB BIOS:D1--OSD BIOS:O1");
    // The type-12 module is still asked for its version, yet its record stays empty and the
    // fallback text appears only in the list.
    EXPECT_EQ(G_Module[kLink][4].B_BIOSText, "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "IP:127.0.0.1 ID:5 | Not Available for this Model");
    // No memory read is listed here, so one made by the command would fail the comparison.
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char text[256] = {};
        t.PLOX_Get_BIOSVersion(2, 0, text);
        t.PLOX_Get_BIOSVersion(4, 0, text);
    });
}

TEST_F(ReadBIOSVersion, AnOfflineLinkEndsAfterTheRefreshWithoutTheList) {
    Module(2, 15, Entry(kCB));
    W_ControlWnd& w = Make();
    // Taken offline only after the window exists, and set back before the checks so that TearDown
    // finds the link as SetUp left it.
    G_ZOLNet[kLink].m_IsOnline = 0;
    emu.ClearRecords();
    StalePanel();
    w.SendMessage(WM_COMMAND, 32813);
    G_ZOLNet[kLink].m_IsOnline = 1;
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(G_Module[kLink][2].B_BIOSText, "");
}

// On a serial line the MCU of a type-20 module is asked at 57600 bit/s and the line gets the link's
// own rate back afterwards; the module answers sub-ID 255 only at 57600.
class ReadBIOSVersionSerial : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        zolemu::ChainModule m;
        m.id = 1;
        m.style = 20;
        // The trailing blank fills the 20th byte; the stored lines are expected without it.
        m.biosText = "N7.00.00 05/01/2008 ";
        line.AddModule(m);
        // Returning nullopt leaves the frame to the emulated module, which answers with its
        // biosText. An empty Reply sends no bytes, so a query for sub-ID 255 at the wrong rate
        // gets silence.
        line.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (f.data.size() < 2 || f.data[0] != 0xFF) return std::nullopt;
            // Noted before the sub-ID is looked at, so the ordinary version queries are counted as
            // well as the MCU one.
            rates.push_back(line.LineBaud());
            if (f.data[1] != 0xFF) return std::nullopt;
            if (line.LineBaud() != 57600) return zolemu::Reply{};
            // 20 bytes of text followed by 5 of acknowledgement. The MCU text has 19 characters,
            // so byte 19 stays zero and ends it.
            std::vector<uint8_t> r(25, 0);
            const std::string mcu = "MCU1.0g2 06/01/2008";
            std::copy(mcu.begin(), mcu.end(), r.begin());
            const uint8_t ack[5] = {0x00, 0xFF, 0x5A, 0xA5, 1};
            std::copy(ack, ack + 5, r.begin() + 20);
            zolemu::Reply reply;
            reply.bytes = r;
            return reply;
        });
        path = line.OpenSerial();
        ASSERT_FALSE(path.empty());
        setenv("QUILLON_COM1", path.c_str(), 1);
        ASSERT_TRUE(OpenSerialLine(G_ZOLNet[kLink], 1, 9600));
        G_ZOLNet[kLink].m_IsOnline = 1;
        G_ZOLNet[kLink].m_Style[1] = 20;
        G_LinkBaudIndex[kLink] = 6; // 9600
        G_LinkScanCount = kLink;
        G_CommMode = 0;
        Add(1, 20, 3);
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_IsOnline = 0;
        G_ZOLNet[kLink].m_hComm.Close();
        G_ZOLNet[kLink].m_bComOpen = 0;
        // Stopped while rates still exists: the handler writes to it, and as a later member it is
        // destroyed before line.
        line.Stop();
        G_LinkScanCount = 0;
        G_LinkBaudIndex[kLink] = 0;
        ControlWndTest::TearDown();
    }
    // The command; the rows of the list it shows.
    void Run() {
        W_ControlWnd& w = Make();
        rates.clear();
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            auto& list = static_cast<D_DisplayBIOSVersion&>(d);
            for (int i = 0; i < list.m_List->GetItemCount(); ++i)
                rows.push_back(list.m_List->GetItemText(i, 0) + " | " + list.m_List->GetItemText(i, 1));
            d.EndDialog(IDOK);
        });
        w.SendMessage(WM_COMMAND, 32813);
        CDialog::SetModalObserver(nullptr);
    }
    // After the MCU query the line is at 9600 again: the next frame reaches the module at that rate.
    void ExpectLinkRate() {
        EXPECT_EQ(G_ZOLNet[kLink].m_hComm.GetRate(), 9600);
        unsigned char text[256] = {};
        EXPECT_EQ(G_ZOLNet[kLink].PLOX_Get_BIOSVersion(1, 0, text), 1);
        EXPECT_EQ(rates.back(), 9600);
    }
    zolemu::SerialModule line{zolemu::SerialModuleOptions{0, zolemu::LineRole::Modules}};
    std::string path;
    std::vector<int> rates;
    std::vector<std::string> rows;
};

TEST_F(ReadBIOSVersionSerial, TheMcuAt57600AndTheLinkRateAfter) {
    Run();
    const std::string cb = "N7.00.00 05/01/2008";
    EXPECT_EQ(G_Module[kLink][1].B_BIOSText, "MCU BIOS: MCU1.0g2 06/01/2008 -- Subid1 BIOS:" + cb +
                                                 " -- Subid2 BIOS:" + cb + " -- Subid3 BIOS:" + cb);
    // The three sub-IDs are asked first at 9600 and the MCU last, although the stored line begins
    // with the MCU.
    EXPECT_EQ(rates, (std::vector<int>{9600, 9600, 9600, 57600}));
    EXPECT_EQ(rows, std::vector<std::string>{"COM1 ID2 | " + G_Module[kLink][1].B_BIOSText});
    ExpectLinkRate();
}

// A baud index outside the table: the rate found before the MCU query comes back.
TEST_F(ReadBIOSVersionSerial, ABaudIndexOutsideTheTableRestoresTheRateBefore) {
    // Only the index changes; the port is still open at 9600 from SetUp, so that is the rate that
    // must return.
    G_LinkBaudIndex[kLink] = 11;
    Run();
    EXPECT_EQ(rates, (std::vector<int>{9600, 9600, 9600, 57600}));
    ExpectLinkRate();
}

} // namespace
} // namespace controlwnd_test::read_bios_version_wire_tests
