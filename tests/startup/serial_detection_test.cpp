// The serial scan against module chains on pseudo-terminals mapped to COM ports.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>

#include "detection_fixture.h"
#include "platform/profile_ini.h"
#include "startup/connection_mode.h"
#include "startup/detection_state.h"
#include "zolemu/serial_module.h"

namespace detection_test::serial_detection_tests {
namespace {

using ::testing::ElementsAre;

// A chain of one module on a pseudo-terminal at 14400 baud (the first rate probed), mapped to COM port `com`.
// Files are not kept: a file read gets an empty answer and the file list ends at once.
struct SerialChain {
    SerialChain(int com, uint8_t style) : port(com) {
        line.SetBaud(14400);
        zolemu::ChainModule m;
        m.id = 0;
        m.style = style;
        line.AddModule(m);
        line.SetMaster(0);
        line.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (f.group == 0x0F && f.data.size() == 7 && f.data[0] == 0x83) {
                // A register read: header, the bytes asked for (zeros), a zero and the acknowledgement.
                Bytes read(14 + f.data[6], 0);
                read.insert(read.end(), {0x00, 0xFF, 0x5A, 0xA5, 0x01});
                return zolemu::ReplyOf(read);
            }
            if (f.group != 0x0F || f.data.size() < 2 || f.data[0] != 0x10) return std::nullopt;
            if (f.data[1] == 1) return zolemu::ReplyOf({0x00, 0x00});
            if (f.data[1] != 6) return std::nullopt;
            Bytes end(40, 0);
            end.insert(end.end(), {0x00, 0xFF, 0x5A, 0xA5, 0x00});
            return zolemu::ReplyOf(end);
        });
        path = line.OpenSerial();
        setenv(("QUILLON_COM" + std::to_string(com)).c_str(), path.c_str(), 1);
    }
    ~SerialChain() {
        line.Stop();
        setenv(("QUILLON_COM" + std::to_string(port)).c_str(), "/nonexistent/quillon-com", 1);
    }
    int port;
    zolemu::SerialModule line;
    std::string path;
};

class SerialScan : public Detection {
  protected:
    void SetUp() override {
        Detection::SetUp();
        G_SerialOptions = 0;
        G_UseFastDetect = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(WaitForParallelProbes(60000));
        Detection::TearDown();
        G_ParallelScanTimeoutMs = 100000;
    }
};

// An Ostrell on COM 2 stops the sequential scan: COM 3 is never probed.
TEST_F(SerialScan, AnOstrellEndsTheSequentialScan) {
    SerialChain ostrell(2, 18), later(3, 1);
    ASSERT_FALSE(ostrell.path.empty());
    G_CommMode = 0;
    ASSERT_EQ(Run([](D_ConfigurationReport& d) { guikit::SaveScreenshot(&d, "detection_report_serial"); }),
              IDOK);
    EXPECT_THAT(std::vector<int>(G_PortFound + 1, G_PortFound + 5), ElementsAre(0, 1, 0, 0));
    EXPECT_EQ(G_PortIdentity[2][1], 18);
    EXPECT_EQ(G_LinkBaudIndex[2], 0);
    EXPECT_TRUE(later.line.Received().empty());
    EXPECT_EQ(G_LinkCount, 1);
    EXPECT_EQ(G_LinkList[0], 2);
    EXPECT_EQ(G_V.G_nCom, 2);
    EXPECT_EQ(Row(0, 0), "Com : 2");
    EXPECT_EQ(G_LinkAddressText[2], "02");
    // The run's folders are named after the first port with modules.
    EXPECT_FALSE(GetProfileText(G_SoftwareDir + "/LocalSystemInfo.inf", "G_BackupPath", "COM_2").empty());
}

// Mode 3 probes only the chosen port.
TEST_F(SerialScan, OneChosenPortIsTheOnlyOneProbed) {
    SerialChain chosen(5, 1), other(4, 1);
    G_CommMode = 3;
    G_UserCOM = 4;
    ASSERT_EQ(Run(), IDOK);
    EXPECT_EQ(G_PortFound[5], 1);
    EXPECT_EQ(G_PortFound[4], 0);
    EXPECT_TRUE(other.line.Received().empty());
    EXPECT_EQ(G_FoundCount[5], 1);
    EXPECT_EQ(Row(0, 0), "Com : 5");
}

// The parallel scan probes the ten ports at once; with its bound reached, unanswered ports count as empty.
TEST_F(SerialScan, TheParallelScanProbesEveryPortAndKeepsItsBound) {
    SerialChain a(1, 1), b(7, 1);
    G_CommMode = 0;
    G_UseFastDetect = 1;
    ASSERT_EQ(Run(), IDOK);
    EXPECT_THAT(std::vector<int>(G_PortFound + 1, G_PortFound + 11),
                ElementsAre(1, 0, 0, 0, 0, 0, 1, 0, 0, 0));
    EXPECT_THAT(std::vector<int>(G_LinkList, G_LinkList + 3), ElementsAre(1, 7, 99));
    EXPECT_EQ(G_LinkBaudIndex[7], 0);
    for (int link = 1; link <= 10; ++link)
        if (G_ZOLNet[link].IsOnline()) G_ZOLNet[link].CloseCOM();

    // With no time left, a module whose probe has not ended yet (it takes more than a second) counts as
    // empty, and its result, coming later, changes nothing.
    G_ParallelScanTimeoutMs = 0;
    ASSERT_EQ(Run(), IDOK);
    EXPECT_EQ(G_PortFound[1], 0);
    ASSERT_TRUE(WaitForParallelProbes(60000));
    EXPECT_EQ(G_PortFound[1], 0) << "the late result is dropped";
    EXPECT_EQ(G_LinkCount, 0);
}

// Closing the links waits for the probes of a parallel scan that outlived it: no probe is left running
// on a link object that is being closed.
TEST_F(SerialScan, ClosingTheLinksWaitsForLateProbes) {
    SerialChain a(1, 1);
    G_CommMode = 0;
    G_UseFastDetect = 1;
    G_ParallelScanTimeoutMs = 0;
    ASSERT_EQ(Run(), IDOK);
    ASSERT_FALSE(WaitForParallelProbes(0)) << "the probe of COM 1 outlives the scan";
    G_ParallelScanTimeoutMs = 60000;
    CloseOnlineLinks(false);
    EXPECT_TRUE(WaitForParallelProbes(0)) << "every probe had ended when the links were closed";
    EXPECT_EQ(G_ZOLNet[1].IsOnline(), 0);
}

} // namespace
} // namespace detection_test::serial_detection_tests
