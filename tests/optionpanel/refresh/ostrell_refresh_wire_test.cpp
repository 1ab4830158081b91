// The one device exchange of a refresh: an Ostrell reads the 1601 parameter word at 0x32C0 of chip
// 7, and bit 1 of its first byte keeps "Adjustment" off while its first four images are all off.
#include "common/emulator_link.h"
#include "panel_refresh_fixture.h"
#include "zolemu/module_model.h"

namespace optionpanel_test::ostrell_refresh_wire_tests {
namespace {

class OstrellRefresh : public PanelRefreshTest {
  protected:
    static constexpr int kWaitMs = 3000;
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        model->SetIdentification({});
        ASSERT_TRUE(emu->Start());
        G_ZOLNet[kLink].m_Style[0] = 18;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }
    static void TearDownTestSuite() {
        DisconnectDataLink(G_ZOLNet[kLink]);
        G_ZOLNet[kLink].m_Style[0] = 0;
        model.reset();
        emu.reset();
    }
    void SetUp() override {
        PanelRefreshTest::SetUp();
        G_ZOLNet[kLink].m_IsOnline = 1;
        tmodule& m = Board(0, 18, 5, 0x80);
        m.B_DVIFullScreen = 1; // image 5 is the fixed cascade-in window
        for (int i = 0; i < 4; ++i)
            m.B_Image[0][i].I_IsOpen = 0;
    }
    // The chip-7 parameter reads the emulator received: page, address, length.
    static std::vector<std::vector<int>> Reads() {
        std::vector<std::vector<int>> out;
        for (const auto& f : emu->Frames())
            if (f.valid && f.data.size() >= 8 && f.data[0] == 0x83 && f.data[1] == 'R' && f.data[2] == 7)
                out.push_back({f.data[3], f.data[4] | (f.data[5] << 8), f.data[6] | (f.data[7] << 8)});
        return out;
    }
    static inline std::unique_ptr<zolemu::Emulator> emu;
    static inline std::unique_ptr<zolemu::ModuleModel> model;
};

struct WordCase {
    const char* name;
    std::vector<uint8_t> word;
    bool silent;
    bool adjustment;
};
class OstrellWord : public OstrellRefresh, public ::testing::WithParamInterface<WordCase> {};

TEST_P(OstrellWord, Bit1OfTheFirstByteTurnsAdjustmentOff) {
    model->SetMemory(0, 7, 4, 0x32C0, GetParam().word);
    emu->SetSilent(GetParam().silent);
    D_Option& p = Make();
    emu->SetSilent(false);
    emu->ClearRecords();
    emu->SetSilent(GetParam().silent);
    p.RefreshPanel();
    emu->SetSilent(false);
    EXPECT_EQ(Reads(), (std::vector<std::vector<int>>{{4, 0x32C0, 2}}));
    EXPECT_EQ(p.GetDlgItem(D_Option::kAdjustment)->IsWindowEnabled() != 0, GetParam().adjustment);
    EXPECT_FALSE(p.GetDlgItem(D_Option::kPositionFine)->IsWindowEnabled());
    EXPECT_FALSE(p.GetDlgItem(D_Option::kSizeFine)->IsWindowEnabled());
}

INSTANTIATE_TEST_SUITE_P(Words, OstrellWord,
                         ::testing::Values(WordCase{"Bit1Set", {0x02, 0x00}, false, false},
                                           WordCase{"Bit1Clear", {0xFD, 0xFF}, false, true},
                                           WordCase{"NoAnswerCountsAsClear", {0x02, 0x00}, true, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Only the Ostrell reads.
TEST_F(OstrellRefresh, OtherTypesReadNothing) {
    G_Module[kLink][0].I_Style = 17;
    D_Option& p = Make();
    emu->ClearRecords();
    p.RefreshPanel();
    guikit::ProcessEvents(50);
    EXPECT_TRUE(Reads().empty());
}

// A link that is not online is not waited on: nothing is sent and the word counts as clear.
TEST_F(OstrellRefresh, AnOfflineLinkSendsNothing) {
    model->SetMemory(0, 7, 4, 0x32C0, {0x02, 0x00});
    D_Option& p = Make();
    emu->ClearRecords();
    G_ZOLNet[kLink].m_IsOnline = 0;
    p.RefreshPanel();
    G_ZOLNet[kLink].m_IsOnline = 1;
    guikit::ProcessEvents(50);
    EXPECT_TRUE(Reads().empty());
    EXPECT_TRUE(p.GetDlgItem(D_Option::kAdjustment)->IsWindowEnabled());
}

} // namespace
} // namespace optionpanel_test::ostrell_refresh_wire_tests
