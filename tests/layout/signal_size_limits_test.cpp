// Signal-dependent image size limits of the first derivation: the signal query to an emulated module
// over loopback TCP, and the sizes each signal code gives.
#include "layout_fixture.h"

#include <vector>

#include "common/emulator_link.h"
#include "zolemu/emulator.h"
#include "zolemu/status_answers.h"

namespace layout_test::signal_size_limits_tests {
namespace {

constexpr int kWaitMs = 3000;

// Link 1 connected to an emulated board that answers the signal query of the modules it is given.
class SignalQuery : public Geometry {
  protected:
    void SetUp() override {
        Geometry::SetUp();
        ASSERT_TRUE(emu.Start());
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return status.Answer(f); });
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, kWaitMs));
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_DataSocket.ShutDown();
        G_ZOLNet[kLink].m_IsOnline = 0;
        emu.Stop();
    }
    // A module on the link object and, when `codes` are given, in the emulator's answers.
    tmodule& Signalled(int id, int type, BYTE subType, int mode, std::vector<uint8_t> codes) {
        G_ZOLNet[kLink].m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[kLink].m_BoardClass[id] = 1;
        if (!codes.empty()) {
            zolemu::StatusModule s;
            s.style = static_cast<uint8_t>(type);
            s.signal = std::move(codes);
            status.SetModule(id, s);
        }
        tmodule& m = Module(id, type, mode, 4);
        m.B_SubType = subType;
        return m;
    }
    int SignalQueries(int id) {
        int n = 0;
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == id && f.group == 0x0B && f.data.size() >= 4 && f.data[0] == 0x1F) ++n;
        return n;
    }

    zolemu::Emulator emu;
    zolemu::StatusAnswers status;
};

struct Expected {
    int wd2, hd2;
    BYTE flag;
};

void ExpectImages(const tmodule& m, const Expected (&images)[4]) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.B_Image[0][i].I_InputSize.I_WD2, images[i].wd2);
        EXPECT_EQ(m.B_Image[0][i].I_InputSize.I_HD2, images[i].hd2);
        EXPECT_EQ(m.B_GeometryFlags[i], images[i].flag);
    }
}

// Family 13 on 1024x768 (canvas 960 x 720, kW = 1/512, kH = 1/384), no-signal setting 0 (NTSC):
// Ws 408: 408 x 960 / 512 = 765; Hs 232.5 (NTSC): 232.5 x 720 / 384 = 435.9 -> 436; Hs 280 (PAL): 525.
// Code 129 is neither: 408 x 232.5 and the flag stays.
TEST_F(SignalQuery, EachInputSizesItsImage) {
    G_NoSignalSizeReferto = 0;
    tmodule& m = Signalled(2, 13, 0, 0, {1, 2, 129, 0});
    m.B_GeometryFlags[2] = 0x55;
    DeriveOutputGeometry(kLink, 2, 0, 0);
    EXPECT_EQ(SignalQueries(2), 1);
    ExpectImages(m, {{765, 436, 0}, {765, 525, 1}, {765, 436, 0x55}, {765, 436, 0}});
    // The minimums stay those of the family: 960 x 64 / 1024 = 60, 124 x 720 / 768 = 116.
    EXPECT_EQ(m.B_Image[0][0].I_InputSize.I_MinWD, 60);
    EXPECT_EQ(m.B_Image[0][0].I_InputSize.I_MinHD, 116);
}

// Type 18 on 1920x1080 (960 x 540, kW = 1/960, kH = 1/540), setting 1 (PAL). Sub-type exactly 64:
// a high-definition code or no signal gives 480 x 300 and bit 7; codes 1 and 2 (SDI) set bit 6.
// Code 4 (NTSC-like, HD): flag 0 then 0x80, 480 x 300. Code 2 (PAL, SDI): 408 x 280, 0x41.
// Code 0 (PAL by the setting, HD rule): 480 x 300, 0x81. Code 129: 408 x 232.5 -> 233, flag stays.
TEST_F(SignalQuery, HighDefinitionAndSDIInputsOfType18) {
    tmodule& m = Signalled(3, 18, 64, 13, {4, 2, 0, 129});
    m.B_GeometryFlags[3] = 0x20;
    DeriveOutputGeometry(kLink, 3, 0, 0);
    ExpectImages(m, {{480, 300, 0x80}, {408, 280, 0x41}, {480, 300, 0x81}, {408, 233, 0x20}});

    // Sub-type 0xC0 (low bits 64, not exactly 64): 480 x 270. Code 1: NTSC 230 (type 18) and SDI.
    tmodule& c0 = Signalled(4, 18, 0xC0, 13, {4, 1, 28, 64});
    DeriveOutputGeometry(kLink, 4, 0, 0);
    ExpectImages(c0, {{480, 270, 0x80}, {408, 230, 0x40}, {480, 270, 0x80}, {408, 230, 0}});
}

// A query that is answered with an acknowledgement only fails: the limits of the family stay (NTSC
// standard: 230 x 720 / 384 = 431) and the flags are not touched.
TEST_F(SignalQuery, AFailedQueryKeepsTheFamilyLimits) {
    tmodule& m = Signalled(5, 13, 0, 0, {});
    m.B_GeometryFlags[0] = 0x33;
    DeriveOutputGeometry(kLink, 5, 0, 0);
    EXPECT_EQ(SignalQueries(5), 1);
    ExpectImages(m, {{765, 431, 0x33}, {765, 431, 0}, {765, 431, 0}, {765, 431, 0}});
}

TEST_F(SignalQuery, NotAskedInWindowSizeMode1OrForOtherFamilies) {
    tmodule& fixed = Signalled(6, 15, 0, 0, {2, 2, 2, 2});
    fixed.BoardVariant = 1;
    Signalled(7, 17, 0, 0, {2, 2, 2, 2});
    DeriveOutputGeometry(kLink, 6, 0, 0);
    DeriveOutputGeometry(kLink, 7, 0, 0);
    EXPECT_EQ(SignalQueries(6) + SignalQueries(7), 0);
    EXPECT_EQ(fixed.B_GeometryFlags[0], 0);
}

// In simulation every input reads no signal, sized by the setting, and nothing is asked (link 1
// here has no module behind it). Images from 4 on keep the family limits.
TEST_F(Geometry, InSimulationEveryInputReadsNoSignal) {
    G_SimulationMode = 2;
    tmodule& m = Module(2, 15, 0, 5);
    DeriveOutputGeometry(kLink, 2, 0, 0);
    ExpectImages(m, {{765, 525, 1}, {765, 525, 1}, {765, 525, 1}, {765, 525, 1}});
    EXPECT_EQ(m.B_Image[0][4].I_InputSize.I_HD2, 431);
    EXPECT_EQ(m.B_GeometryFlags[4], 0);

    G_NoSignalSizeReferto = 0;
    DeriveOutputGeometry(kLink, 2, 0, 0);
    ExpectImages(m, {{765, 436, 0}, {765, 436, 0}, {765, 436, 0}, {765, 436, 0}});
}

// A 1152x864 output is in neither size list: the family limits stay, only the flags follow the
// signal. Family: 408 x 960 / 576 = 680; 230 x 720 / 432 = 383.3 -> 383.
TEST_F(Geometry, AnOutputOutsideTheSizeListsKeepsTheFamilyLimits) {
    G_SimulationMode = 2;
    tmodule& m = Module(2, 13, 51, 4);
    CustomMode(2, 0, 1152, 864);
    DeriveOutputGeometry(kLink, 2, 0, 0);
    ExpectImages(m, {{680, 383, 1}, {680, 383, 1}, {680, 383, 1}, {680, 383, 1}});
}

} // namespace
} // namespace layout_test::signal_size_limits_tests
