// The state probe of an 8000-series module with its time-out in milliseconds, against a serial line
// where nothing answers: on the library's test clock each probe waits its time-out, read and re-ask
// together, and the module wait of a file write 20 probes and 20 pauses of 500 ms.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "common/serial_line.h"
#include "ctrl_zol/port/clock.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/module_probe.h"
#include "moduledb/tables/globals.h"
#include "zolemu/serial_module.h"

namespace module_probe_device_tests {
namespace {

constexpr int kLink = 9;
constexpr int kCom = 7;
constexpr int kId = 2;

class SilentModule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(PlugSerialLine(line, kCom));
        ASSERT_TRUE(OpenSerialLine(G_ZOLNet[kLink], kCom, 9600));
        G_ZOLNet[kLink].m_Style[kId] = 17;
        G_ZOLNet[kLink].m_BoardClass[kId] = 2;
    }
    void TearDown() override {
        G_ZOLNet[kLink].CloseCOM();
        G_ZOLNet[kLink].m_Style[kId] = 0;
        G_ZOLNet[kLink].m_BoardClass[kId] = 0;
        line.Stop();
    }
    static long Total(const ctrl_zol::port::RecordSleepsOnThisThread& clock) {
        return std::accumulate(clock.Sleeps().begin(), clock.Sleeps().end(), 0L);
    }
    zolemu::SerialModule line{{9600, zolemu::LineRole::Modules}}; // no module on the line
};

TEST_F(SilentModule, AProbeWaitsItsTimeOut) {
    struct Case {
        int timeoutMs;
        long waitedMs;
    };
    for (const Case c : {Case{1500, 1500}, Case{1200, 1200}, Case{50, 40}, Case{10, 20}}) {
        SCOPED_TRACE(c.timeoutMs);
        ctrl_zol::port::RecordSleepsOnThisThread clock;
        unsigned char kind = 0;
        EXPECT_FALSE(ProbeZOL8000Module(G_ZOLNet[kLink], kId, &kind, c.timeoutMs));
        EXPECT_EQ(Total(clock), c.waitedMs);
    }
}

TEST_F(SilentModule, TheModuleWaitOfAFileWriteTakesTwentyProbesAndPauses) {
    ctrl_zol::port::RecordSleepsOnThisThread clock;
    WaitForZOL8000Module(kLink, kId);
    EXPECT_EQ(clock.Count(500), 20);
    EXPECT_EQ(Total(clock), 20 * 1500 + 20 * 500);
}

} // namespace
} // namespace module_probe_device_tests
