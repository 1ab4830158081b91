// The four meter channel commands of the meter-corner popup on a family-15 image window: the frame
// rate offered by the image's signal type, the monitors of the rest of the audio group stopped, and
// the image's monitor stored and sent, at the emulator.
#include <string>
#include <vector>

#include "audio/select_frame_rate.h"
#include "guikit/gui_kit.h"
#include "imagewnd/image_wnd.h"
#include "module_params_fixture.h"
#include "moduledb/tables/audio_monitor_fields.h"

namespace controlwnd_test::meter_channel_tests {
namespace {

constexpr int kImage = 1;

class MeterChannel : public ModuleParams {
  protected:
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        G_GroupHeader = tgroupheader{};
        for (auto& group : G_GroupMember)
            for (auto& member : group)
                member = tgroupmember{};
        ModuleParams::TearDown();
    }
    // Module 0 of family 15 with its meters on, the image's signal type `type`, its windows made.
    tmodule& Family15(BYTE type) {
        tmodule& m = Module(15, 0x20120101);
        I_MetersEnabled(m) = 1;
        const std::vector<uint8_t> types = {0x40, type, 0x40, 0x40};
        model.SetMemory(0, 8, 0xFF, 41, types);
        twinModel.SetMemory(0, 8, 0xFF, 41, types);
        Window();
        return m;
    }
    void ImageCommand(UINT id) {
        G_pImageWnd[kLink][0][0][kImage]->SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
    // The signal query, then the given calls.
    void ExpectFrames(const std::function<void(CZOL_Net&)>& calls) {
        ExpectSameFrames([&](CZOL_Net& t) {
            unsigned char types[8] = {};
            t.RUV_Check_SignalType(0, types, 0);
            calls(t);
        });
    }
    // "Select" answered: the radio `click` (0 or 1, -1 none) clicked, then `button`; each opening
    // recorded as "<choice> <family> <first caption> <second caption>".
    void AnswerSelect(int click, int button) {
        CDialog::SetModalObserver([this, click, button](CDialog& d) {
            auto* s = dynamic_cast<D_SelectFrameRate*>(&d);
            if (!s) return d.EndDialog(IDCANCEL);
            selects.push_back(std::to_string(s->m_nChoice) + " " + std::to_string(s->m_nFamily) + " " +
                              d.GetDlgItem(D_SelectFrameRate::IDC_FIRST)->GetWindowText() + " " +
                              d.GetDlgItem(D_SelectFrameRate::IDC_SECOND)->GetWindowText());
            if (click >= 0) guikit::Click(&d, D_SelectFrameRate::IDC_FIRST + click);
            guikit::Click(&d, button);
        });
    }
    std::vector<std::string> selects;
};

struct RateCase {
    const char* name;
    BYTE type;
    int code; // 1: no dialog
    const char* captions = "";
};

class FrameRateChoice : public MeterChannel, public ::testing::WithParamInterface<RateCase> {};

// The dialog proposes the code of the signal type with the current bits; OK with choice 1 stores it in
// bits 1-2, which makes the monitor state 3. Without a choice the state is 3 as well.
TEST_P(FrameRateChoice, ProposedBySignalType) {
    const RateCase& c = GetParam();
    tmodule& m = Family15(c.type);
    m.B_AudioSetting[0].H = 0x04 | 0x01; // choice 2
    AnswerSelect(1, IDOK);
    ImageCommand(33079);
    if (c.code == 1) {
        EXPECT_TRUE(selects.empty());
    } else {
        EXPECT_EQ(selects, std::vector<std::string>{"2 " + std::to_string(c.code) + " " + c.captions});
    }
    EXPECT_EQ(m.B_AudioSetting[0].H, 3);
    ExpectFrames([](CZOL_Net& t) { t.RUV_AudioMonitor_8000(0, kImage, 3, 0, 0, nullptr, 0, nullptr); });
}

INSTANTIATE_TEST_SUITE_P(Types, FrameRateChoice,
                         ::testing::Values(RateCase{"Type04", 0x04, 2, "60Hz 59.94Hz"},
                                           RateCase{"Type1C", 0x1C, 2, "60Hz 59.94Hz"},
                                           RateCase{"Type10", 0x10, 3, "30Hz 29.97Hz"},
                                           RateCase{"Type24", 0x24, 3, "30Hz 29.97Hz"},
                                           RateCase{"Type0C", 0x0C, 4, "24sF 23.97sF"},
                                           RateCase{"Type18", 0x18, 5, "24Hz 23.97Hz"},
                                           RateCase{"Type2C", 0x2C, 5, "24Hz 23.97Hz"},
                                           RateCase{"OtherType08", 0x08, 1}, RateCase{"NoSignal", 0x00, 1},
                                           RateCase{"Type02", 0x02, 1}, RateCase{"Type40", 0x40, 1},
                                           RateCase{"Type80", 0x80, 1}),
                         [](const ::testing::TestParamInfo<RateCase>& c) {
                             return std::string(c.param.name);
                         });

// A cancelled choice keeps the stored choice 2 (monitor state 1) and the selection goes on.
TEST_F(MeterChannel, CancelledFrameRateKeepsTheBits) {
    tmodule& m = Family15(0x10);
    m.B_AudioSetting[0].H = 0x04;
    AnswerSelect(1, IDCANCEL);
    ImageCommand(33080);
    EXPECT_EQ(selects.size(), 1u);
    EXPECT_EQ(m.B_AudioSetting[0].H, 0x05) << "on, choice 2 kept";
    ExpectFrames([](CZOL_Net& t) { t.RUV_AudioMonitor_8000(0, kImage, 1, 0, 1, nullptr, 0, nullptr); });
}

// In "Select" a stored choice of 2 checks neither radio; OK without a click keeps it.
TEST_F(MeterChannel, StoredChoiceTwoChecksNeitherRadio) {
    tmodule& m = Family15(0x0C);
    m.B_AudioSetting[0].H = 0x04;
    std::string checked;
    CDialog::SetModalObserver([&](CDialog& d) {
        checked = std::to_string(d.IsDlgButtonChecked(D_SelectFrameRate::IDC_FIRST)) +
                  std::to_string(d.IsDlgButtonChecked(D_SelectFrameRate::IDC_SECOND));
        guikit::SaveScreenshot(&d, "select_frame_rate_24sF");
        guikit::Click(&d, IDOK);
    });
    ImageCommand(33079);
    EXPECT_EQ(checked, "00");
    EXPECT_EQ(audiomon::RateChoice(m, 0), 2);
}

struct ChannelCase {
    const char* name;
    UINT command;
    BYTE pair34, secondary;
};

class ChannelCommand : public MeterChannel, public ::testing::WithParamInterface<ChannelCase> {};

// The meter pair and the master / secondary channel by command; the image becomes the monitored one and
// the other images' monitor bytes are cleared.
TEST_P(ChannelCommand, StoresAndSendsTheMonitor) {
    const ChannelCase& c = GetParam();
    tmodule& m = Family15(0x08);
    std::fill(std::begin(m.B_AudioChannel[0]), std::end(m.B_AudioChannel[0]), 1);
    ImageCommand(c.command);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_AudioChannel[0][k], k == kImage ? c.secondary : 0) << k;
    EXPECT_EQ(m.B_AudioChannel[0][4], 1); // the bytes after the four processes stay
    EXPECT_EQ(audiomon::AudioProcess(m, 0), kImage);
    EXPECT_EQ(audiomon::AudioMeterPair(m, 0), c.pair34);
    ExpectFrames([&](CZOL_Net& t) {
        t.RUV_AudioMonitor_8000(0, kImage, 3, c.pair34, c.secondary, nullptr, 0, nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Commands, ChannelCommand,
                         ::testing::Values(ChannelCase{"Meter12Master", 33079, 0, 0},
                                           ChannelCase{"Meter12Secondary", 33080, 0, 1},
                                           ChannelCase{"Meter34Master", 33081, 1, 0},
                                           ChannelCase{"Meter34Secondary", 33082, 1, 1}),
                         [](const ::testing::TestParamInfo<ChannelCase>& c) {
                             return std::string(c.param.name);
                         });

// The audio group: family-15 and Ostrell members with meters stop monitoring, a TEQ member gets the
// 0x80 marker; members without meters, of another group, Ostrells of sub-type 0 or 0x42 and other
// families are left alone.
TEST_F(MeterChannel, OtherMembersOfTheAudioGroupStopMonitoring) {
    I_MetersEnabled(Module(15, 0x20120101)) = 1;
    struct Member {
        int id, type, subType, group;
        BYTE meters;
        bool cleared;
    };
    const Member members[] = {
        {1, 15, 0, 0, 1, true},     {2, 19, 0, 0, 0, false}, {3, 18, 0x10, 0, 1, true},
        {4, 18, 0x42, 0, 1, false}, {5, 15, 0, 0, 0, false}, {6, 15, 0, 1, 1, false},
        {7, 17, 0, 0, 1, false},
    };
    G_GroupHeader.groupCount = 2;
    G_GroupHeader.memberCount[0] = 1;
    G_GroupMember[0][0] = tgroupmember{};
    G_GroupMember[0][0].linkIndex = kLink - 1;
    for (const Member& e : members) {
        tmodule& m = Add(e.id, e.type);
        m.B_SubType = static_cast<BYTE>(e.subType);
        I_MetersEnabled(m) = e.meters;
        m.B_AudioSetting[0].H = 3;
        m.B_AudioChannel[0][2] = 1;
        m.B_GroupIndex[0] = static_cast<BYTE>(e.group);
        G_ZOLNet[kLink].m_Style[e.id] = twin.m_Style[e.id] = static_cast<BYTE>(e.type);
        G_ZOLNet[kLink].m_BIOSver[e.id] = twin.m_BIOSver[e.id] = 0x20120101;
        const int g = e.group, k = G_GroupHeader.memberCount[g]++;
        G_GroupMember[g][k] = tgroupmember{};
        G_GroupMember[g][k].linkIndex = kLink - 1;
        G_GroupMember[g][k].id = static_cast<BYTE>(e.id);
    }
    const std::vector<uint8_t> types = {0x40, 0x08, 0x40, 0x40};
    model.SetMemory(0, 8, 0xFF, 41, types);
    twinModel.SetMemory(0, 8, 0xFF, 41, types);
    Window();
    auto* teqWindow = new CountingMeter;
    G_pTEQMeterWnd[kLink][2][0][0].reset(teqWindow);
    ImageCommand(33081);
    EXPECT_EQ(teqWindow->m_PresetHeader[8], 0x80) << "the TEQ output's monitor marker";
    G_pTEQMeterWnd[kLink][2][0][0].reset();
    for (const Member& e : members) {
        const tmodule& m = G_Module[kLink][e.id];
        EXPECT_EQ(m.B_AudioSetting[0].H, e.cleared ? 0 : 3) << e.id;
        EXPECT_EQ(m.B_AudioChannel[0][2], e.cleared ? 0 : 1) << e.id;
    }
    ExpectFrames([](CZOL_Net& t) {
        t.RUV_AudioMonitor_8000(1, 0, 0, 0, 0, nullptr, 0, nullptr);
        t.TEQ_AudioMonitor_8000(2, 0x80, 0);
        t.RUV_AudioMonitor_8000(3, 0, 0, 0, 0, nullptr, 0, nullptr);
        t.RUV_AudioMonitor_8000(0, kImage, 3, 1, 0, nullptr, 0, nullptr);
    });
}

// Older TEQ firmware keeps the markers of all its sub-IDs in the window of the sub-ID that answers
// for them: byte 8 for sub-ID 0, byte 141 + sub-ID for the others.
TEST_F(MeterChannel, OlderTEQFirmwareMarksTheAnsweringWindow) {
    I_MetersEnabled(Module(15, 0x20120101)) = 1;
    tmodule& teq = Add(2, 19);
    teq.B_GroupIndex[0] = teq.B_GroupIndex[1] = 0;
    G_ZOLNet[kLink].m_Style[2] = twin.m_Style[2] = 19;
    G_GroupHeader.groupCount = 1;
    G_GroupHeader.memberCount[0] = 3;
    const BYTE ids[3][2] = {{0, 0}, {2, 0}, {2, 1}};
    for (int k = 0; k < 3; ++k) {
        G_GroupMember[0][k] = tgroupmember{};
        G_GroupMember[0][k].linkIndex = kLink - 1;
        G_GroupMember[0][k].id = ids[k][0];
        G_GroupMember[0][k].sid = ids[k][1];
    }
    const std::vector<uint8_t> types = {0x40, 0x08, 0x40, 0x40};
    model.SetMemory(0, 8, 0xFF, 41, types);
    twinModel.SetMemory(0, 8, 0xFF, 41, types);
    Window();
    G_ZOLNet[kLink].m_BIOSver[2] = twin.m_BIOSver[2] = 0x20071201;
    teq.B_TEQInNSid[0] = teq.B_TEQInNSid[1] = 0; // sub-ID 0 answers for both
    auto* answering = new CountingMeter;
    auto* second = new CountingMeter;
    G_pTEQMeterWnd[kLink][2][0][0].reset(answering);
    G_pTEQMeterWnd[kLink][2][1][0].reset(second);
    ImageCommand(33079);
    EXPECT_EQ(answering->m_PresetHeader[8], 0x80);
    EXPECT_EQ(answering->m_PresetHeader[142], 0x80);
    EXPECT_EQ(second->m_PresetHeader[8], 0) << "sub-ID 1 is answered by sub-ID 0's window";
    ExpectFrames([](CZOL_Net& t) {
        t.TEQ_AudioMonitor_8000(2, 0x80, 0);
        t.TEQ_AudioMonitor_8000(2, 0x80, 1);
        t.RUV_AudioMonitor_8000(0, kImage, 3, 0, 0, nullptr, 0, nullptr);
    });
    G_pTEQMeterWnd[kLink][2][0][0].reset();
    G_pTEQMeterWnd[kLink][2][1][0].reset();
}

} // namespace
} // namespace controlwnd_test::meter_channel_tests
