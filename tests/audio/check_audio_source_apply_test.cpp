// Update, OK and Cancel of the Check Audio Source dialog at the emulator: the product-mode-3 and
// ZOL-8000 forms, the family-15, Ostrell and TEQ sends, and one monitor per speaker across two links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/teq_monitor_marker.h"
#include "check_audio_source_fixture.h"
#include "common/meter_windows.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"

namespace check_audio_source_test::check_audio_source_apply_tests {
namespace {

class Apply : public CheckAudioSourceTest {
  public:
    // The dialog on module 0, opened, the wire cleared, then `script`, which ends it.
    void RunOn(const std::function<void(D&)>& script, BYTE hdmi = 0) {
        D d(nullptr, kLink, 0, 0);
        d.m_bHDMIAudio = hdmi;
        Run(d, [&](D& s) {
            guikit::ProcessEvents();
            ClearWire();
            script(s);
        });
    }
    static void SignalRead(CZOL_Net& t, int id = 0) {
        unsigned char types[8] = {};
        t.RUV_Check_SignalType(id, types, 0);
    }
    static void Sound(CZOL_Net& t, int id, BYTE sound, BYTE sid = 0) { t.RUV_ANY(id, 20, &sound, sid); }
};

// Product mode 3: volume, line enable, sound, channel and {line delay, HDMI enable, HDMI delay}.
TEST_F(Apply, ProductMode3UpdateThenOK) {
    tmodule& m = Open(17, 0x20090828, 0x79);
    G_ProductMode = 3;
    m.B_AudioSetting[0].A = 1;
    m.B_AudioChannel[0][0] = 2;
    m.B_AudioVolume = 0x20;
    m.B_SoundMode = 3;
    m.B_AudioDelay[0] = 10;
    m.B_HDMIAudioEnable = 1;
    m.B_HDMIAudioDelay = 60;
    RunOn([&](D& s) {
        Pick(s, D::IDC_CHANNEL, 3);
        guikit::Click(&s, D::IDC_UPDATE);
        ExpectWire([](CZOL_Net& t) {
            unsigned short block[8] = {10, 1, 60};
            t.RUV_AudioMonitor_8000(0, 0x20, 1, 3, 4, block, 0, nullptr);
        });
        EXPECT_EQ(m.B_AudioChannel[0][0], 2) << "Update writes no record";
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(m.B_AudioChannel[0][0], 4);
    ExpectWire([](CZOL_Net& t) {
        unsigned short block[8] = {10, 1, 60};
        t.RUV_AudioMonitor_8000(0, 0x20, 1, 3, 4, block, 0, nullptr);
    });
}

// HDMI audio: on 0x79 OK sends the monitor command and type 37; Cancel after Update sends the stored
// values without type 37; on 0x78 only the monitor command.
TEST_F(Apply, HDMIAudioSourceByType37) {
    for (const BYTE sub : {BYTE(0x79), BYTE(0x78)}) {
        SCOPED_TRACE(sub);
        tmodule& m = Open(17, 0x20090828, sub);
        G_ProductMode = 3;
        m.B_AudioSetting[0].A = 1;
        m.B_AudioChannel[0][0] = 1;
        m.B_AudioVolume = 0x30;
        m.B_SoundMode = 2;
        m.B_HDMIAudioEnable = 1;
        m.B_HDMIAudioDelay = 20;
        m.B_ExtOutput[5] = 0x44;
        m.B_Image[0][0].I_DisplayValue = 0x1207;
        m.B_OutputMode[0] = 0x105;
        RunOn(
            [&](D& s) {
                if (sub == 0x79) Pick(s, D::IDC_CHANNEL, 2);
                guikit::Click(&s, IDOK);
            },
            1);
        ExpectWire([&](CZOL_Net& t) {
            unsigned short block[8] = {0, 1, 20};
            t.RUV_AudioMonitor_8000(0, 0x30, 1, 2, sub == 0x79 ? 3 : 1, block, 0, nullptr);
            if (sub == 0x79) {
                BYTE info[4] = {0x44, 0x07, 0x05, 3};
                t.RUV_ANY(0, 37, info, 0);
            }
        });
    }
    tmodule& m = G_Module[kLink][0];
    m.B_SubType = 0x79;
    G_ZOLNet[kLink].m_BoardState[0] = twin.m_BoardState[0] = 0x79;
    RunOn(
        [&](D& s) {
            guikit::Click(&s, D::IDC_UPDATE);
            guikit::Click(&s, IDCANCEL);
        },
        1);
    ExpectWire([&](CZOL_Net& t) {
        unsigned short block[8] = {0, 1, 20};
        t.RUV_AudioMonitor_8000(0, 0x30, 1, 2, 1, block, 0, nullptr);
        BYTE info[4] = {0x44, 0x07, 0x05, 1};
        t.RUV_ANY(0, 37, info, 0);
        t.RUV_AudioMonitor_8000(0, 0x30, 1, 2, 1, block, 0, nullptr);
    });
}

// The ZOL-8000 process byte: at 0x20110614 off stores 4 and sends the process; from 0x20110615 both
// carry process | 4.
TEST_F(Apply, ZOL8000ProcessByteByFirmware) {
    for (const DWORD date : {DWORD(0x20110614), DWORD(0x20110615)}) {
        SCOPED_TRACE(date);
        tmodule& m = Open(17, date, 0);
        m.B_AudioSetting[0].A = 1;
        m.B_AudioDelay[2] = 3;
        RunOn([&](D& s) {
            guikit::Click(&s, D::IDC_CHECK); // off
            guikit::Click(&s, IDOK);
        });
        const bool bits = date >= 0x20110615;
        EXPECT_EQ(m.B_AudioSetting[0].A, bits ? 5 : 4);
        ExpectWire([&](CZOL_Net& t) {
            unsigned short block[8] = {0, 3};
            t.RUV_AudioMonitor_8000(0, bits ? 5 : 1, 0, 0, 0, block, 0, nullptr);
        });
    }
}

// Product mode 2 and the 2-series: the setting block follows Update, OK and Cancel; Update then Cancel
// leaves the record as it was opened.
TEST_F(Apply, SettingBlockFollowsEverySend) {
    for (const BYTE sub : {BYTE(0x40), BYTE(16)}) {
        SCOPED_TRACE(sub);
        tmodule& m = Open(17, 0x20110704, sub);
        G_ProductMode = sub == 0x40 ? 2 : 1;
        m.B_AudioSetting[0].A = 0;
        m.B_AudioVolume = 0x83;
        m.B_AudioSwitch = 0;
        m.B_ExtOutput[3] = 0x10;
        const tmodule before = m;
        RunOn([&](D& s) {
            Scroll(s, D::IDC_VOLUME_BAR, QAbstractSlider::SliderPageStepAdd);
            Scroll(s, D::IDC_FADE_BAR, QAbstractSlider::SliderPageStepAdd);
            guikit::Click(&s, D::IDC_UPDATE);
            guikit::Click(&s, IDCANCEL);
        });
        EXPECT_EQ(m.B_AudioVolume, before.B_AudioVolume);
        EXPECT_EQ(m.B_ExtOutput[3], 0x10) << "the fade-in found at opening";
        EXPECT_EQ(m.B_AudioSetting[0].A, before.B_AudioSetting[0].A);
        ExpectWire([&](CZOL_Net& t) {
            unsigned short block[8] = {};
            BYTE moved[24] = {};
            std::memcpy(moved, before.B_ExtOutput, 24);
            moved[3] = 0x30;
            t.RUV_AudioMonitor_8000(0, 0, 1, 0, 0x85, block, 0, nullptr);
            t.RUV_ANY(0, 24, moved, 0);
            BYTE found[24];
            std::memcpy(found, before.B_ExtOutput, 24);
            t.RUV_AudioMonitor_8000(0, 0, 1, 0, 0x83, block, 0, nullptr);
            t.RUV_ANY(0, 24, found, 0);
        });
    }
}

// Family 15: the sound under its upper-board date, the second rate radio sets bit 1, OK stores it.
TEST_F(Apply, Family15SendsSoundAndTheRateBit) {
    tmodule& m = Open(15, 0x20080101, 0, 0x20080101);
    m.BoardOptions(0)[kSlotDigital] = 4;
    m.B_AudioSetting[0].H = 1;
    m.B_AudioSetting[0].A = 1;
    m.B_AudioChannel[0][1] = 1;
    m.B_SoundMode = 0;
    SignalTypes({0x08, 0x1C, 0x08, 0x08});
    RunOn([&](D& s) {
        guikit::Click(&s, D::IDC_RATE_SECOND);
        Pick(s, D::IDC_SOUND, 2);
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(m.B_AudioSetting[0].H, 3);
    EXPECT_EQ(m.B_SoundMode, 12);
    ExpectWire([&](CZOL_Net& t) {
        SignalRead(t);
        Sound(t, 0, 12);
        unsigned short block[8] = {};
        t.RUV_AudioMonitor_8000(0, 1, 3, 0, 1, block, 0, nullptr);
    });
}

// A RUV-8004 preset's monitor bytes ("Monitor Audio Source" 107 with the rate in bits 1-2, "Monitor
// Process" 108, "Monitor Audio" 109: meter pair low, channel high) open in the dialog, and after the
// second rate and OK the preset built again differs in byte 107 alone.
TEST_F(Apply, Family15MonitorFromTheRuv8004PresetBackIntoIt) {
    tmodule& m = Open(15, 0x20080101, 0, 0x20080101);
    m.BoardOptions(0)[kSlotDigital] = 4;
    m.B_ImageCount[0] = 4;
    SignalTypes({0x08, 0x1C, 0x08, 0x08});
    G_PresetRUV8004 = {};
    BYTE* h = G_PresetRUV8004.header;
    h[107] = 0x01, h[108] = 1, h[109] = 0x10;
    UpdataLoadIDImageData_FileStruct(kLink, 0, 0);
    std::vector<BYTE> before(kPresetSaveBufferSize), after(kPresetSaveBufferSize);
    UpdataSaveIDImageData_C21(kLink, 0, 0, before.data());
    RunOn([&](D& s) {
        EXPECT_TRUE(s.IsDlgButtonChecked(D::IDC_CHECK)) << "monitor on";
        EXPECT_TRUE(s.IsDlgButtonChecked(D::IDC_RATE_FIRST));
        EXPECT_EQ(Items(s, D::IDC_PROCESS).substr(Items(s, D::IDC_PROCESS).find('@')), "@1") << "process 2";
        EXPECT_EQ(Items(s, D::IDC_CHANNEL).substr(Items(s, D::IDC_CHANNEL).find('@')), "@1") << "secondary";
        guikit::Click(&s, D::IDC_RATE_SECOND);
        guikit::Click(&s, IDOK);
    });
    UpdataSaveIDImageData_C21(kLink, 0, 0, after.data());
    std::vector<int> changed;
    for (size_t k = 4; k < after.size(); ++k)
        if (after[k] != before[k]) changed.push_back(static_cast<int>(k) - 4);
    EXPECT_EQ(changed, std::vector<int>{107}) << "header offsets";
    EXPECT_EQ(after[4 + 107], 0x03);
}

// Ostrell sub-type 0x40: the whole sound byte; no rate bit.
TEST_F(Apply, OstrellUpdateSendsItsSound) {
    tmodule& m = Open(18, 0x20090828, 0x40);
    m.B_AudioSetting[0].H = 1;
    m.B_AudioSetting[0].A = 3;
    m.B_SoundMode = 0;
    RunOn([&](D& s) {
        Pick(s, D::IDC_SOUND, 1);
        guikit::Click(&s, D::IDC_UPDATE);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_SoundMode, 0);
    ExpectWire([&](CZOL_Net& t) {
        Sound(t, 0, 1);
        unsigned short block[8] = {};
        t.RUV_AudioMonitor_8000(0, 3, 1, 0, 0, block, 0, nullptr);
        // Cancel: the record's values (the module is in no group).
        t.RUV_AudioMonitor_8000(0, 3, 1, 0, 0, block, 0, nullptr);
        Sound(t, 0, 0);
    });
}

// TEQ: the source with bit 7 off by TEQ_AudioMonitor_8000, stored in the header on OK.
TEST_F(Apply, TEQStoresTheSourceInItsHeader) {
    Open(19, 0x20090101).B_TEQInputCount = 4;
    auto* w = Meter(1, 0, {1}, 0);
    w->m_PresetHeader[8] = 0x01;
    w->m_PresetHeader[teq_monitor::kSoundByte] = 0;
    D d(nullptr, kLink, 0, 1);
    Run(d, [&](D& s) {
        ClearWire();
        Pick(s, D::IDC_CHANNEL, 3);
        Pick(s, D::IDC_SOUND, 2);
        guikit::Click(&s, D::IDC_UPDATE);
        guikit::Click(&s, D::IDC_CHECK); // off
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(w->m_PresetHeader[8], 0x83);
    EXPECT_EQ(w->m_PresetHeader[teq_monitor::kSoundByte], 2);
    ExpectWire([&](CZOL_Net& t) {
        Sound(t, 0, 2, 1);
        t.TEQ_AudioMonitor_8000(0, 3, 1);
        Sound(t, 0, 2, 1);
        t.TEQ_AudioMonitor_8000(0, 0x83, 1);
    });
}

// Group mode across two links: OK on module 0 of link 1 switches off the family-15 module of its speaker
// on link 2 (record cleared, process 0 and monitor 0 sent there) and marks the TEQ output of its speaker
// off; a module of another speaker is left alone. The fractional rate (monitor byte 3) counts as on.
TEST_F(Apply, OneMonitorPerSpeakerAcrossLinks) {
    tmodule& own = Open(15, 0x20080101);
    own.B_SpeakerID[0] = 7;
    own.B_AudioSetting[0].H = 1;
    own.B_AudioSetting[0].A = 2;
    own.B_AudioSetting[0].I = 1;
    own.B_AudioChannel[0][2] = 1;
    SignalTypes({0x08, 0x08, 0x1C, 0x08});
    SecondLink();
    tmodule& far = SpeakerMember(2, 1, 15, 7);
    far.B_AudioSetting[0].H = 1;
    far.B_AudioSetting[0].I = 1;
    far.B_AudioChannel[0][0] = far.B_AudioChannel[0][3] = 1;
    tmodule& teq = SpeakerMember(kLink, 2, 19, 7);
    TwinAs(2, 19, 0x20090101);
    G_ZOLNet[kLink].m_BIOSver[2] = 0x20090101;
    auto* teqWindow = new CountingMeter;
    G_pTEQMeterWnd[kLink][2][0][0].reset(teqWindow);
    tmodule& other = SpeakerMember(kLink, 3, 15, 8);
    other.B_AudioSetting[0].H = 1;
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    (void)teq;
    RunOn([&](D& s) {
        guikit::Click(&s, D::IDC_RATE_SECOND);
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(far.B_AudioSetting[0].H, 0);
    EXPECT_EQ(far.B_AudioSetting[0].I, 0);
    EXPECT_EQ(far.B_AudioChannel[0][0] + far.B_AudioChannel[0][3], 0);
    EXPECT_EQ(other.B_AudioSetting[0].H, 1);
    EXPECT_EQ(teqWindow->m_PresetHeader[8], teq_monitor::kOff);
    EXPECT_EQ(own.B_AudioSetting[0].H, 3);
    TwinAs(1, 15, 0x20120101);
    EXPECT_EQ(Settled(*second, 50),
              FramesOf([](CZOL_Net& t) { t.RUV_AudioMonitor_8000(1, 0, 0, 1, 1, nullptr, 0, nullptr); }, 50));
    ExpectWire([&](CZOL_Net& t) {
        t.TEQ_AudioMonitor_8000(2, 0x80, 0);
        SignalRead(t);
        unsigned short block[8] = {};
        t.RUV_AudioMonitor_8000(0, 2, 3, 1, 1, block, 0, nullptr);
    });
    G_pTEQMeterWnd[kLink][2][0][0].reset();
}

// Link mode: every found module's monitor cleared, the other family-15 and Ostrell modules sent the
// dialog's process with monitor 0; the dialog's own module on.
TEST_F(Apply, LinkModeSwitchesTheOthersOff) {
    tmodule& own = Open(15, 0x20080101);
    own.B_AudioSetting[0].H = 1;
    own.B_AudioSetting[0].A = 1;
    SignalTypes({0x08, 0x08, 0x08, 0x08});
    tmodule& a = Add(1, 15);
    tmodule& b = Add(2, 18);
    tmodule& c = Add(3, 13);
    for (int id : {1, 2, 3}) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(G_Module[kLink][id].I_Style);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = 0x20080101;
        G_Module[kLink][id].B_AudioSetting[0].H = 1;
    }
    G_FoundCount[kLink] = 4;
    for (int i = 0; i < 4; ++i)
        G_FoundID[kLink][i] = i;
    RunOn([&](D& s) { guikit::Click(&s, IDOK); });
    EXPECT_EQ(a.B_AudioSetting[0].H + b.B_AudioSetting[0].H + c.B_AudioSetting[0].H, 0);
    EXPECT_EQ(own.B_AudioSetting[0].H, 1);
    ExpectWire([&](CZOL_Net& t) {
        t.RUV_AudioMonitor_8000(1, 1, 0, 0, 0, nullptr, 0, nullptr);
        t.RUV_AudioMonitor_8000(2, 1, 0, 0, 0, nullptr, 0, nullptr);
        SignalRead(t);
        unsigned short block[8] = {};
        t.RUV_AudioMonitor_8000(0, 1, 1, 0, 0, block, 0, nullptr);
    });
}

// Cancel without Update sends nothing; after an Update the group members of the speaker get their
// records back, and the dialog's own module even when it is in no group.
TEST_F(Apply, CancelAfterUpdateRestoresTheSpeaker) {
    tmodule& own = Open(15, 0x20080101);
    own.B_SpeakerID[0] = 3;
    own.B_AudioSetting[0].H = 0;
    own.B_AudioSetting[0].A = 1;
    SignalTypes({0x08, 0x08, 0x08, 0x08});
    RunOn([&](D& s) { guikit::Click(&s, IDCANCEL); });
    EXPECT_TRUE(Settled(emu, 50).empty());

    tmodule& member = SpeakerMember(kLink, 1, 15, 3);
    TwinAs(1, 15, 0x20120101);
    member.B_AudioSetting[0].H = 1;
    member.B_AudioSetting[0].A = 2;
    member.B_AudioChannel[0][2] = 1;
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    RunOn([&](D& s) {
        guikit::Click(&s, D::IDC_CHECK); // on
        guikit::Click(&s, D::IDC_UPDATE);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(member.B_AudioSetting[0].H, 1) << "Update writes no record";
    ExpectWire([&](CZOL_Net& t) {
        SignalRead(t); // Check
        SignalRead(t); // Update
        t.RUV_AudioMonitor_8000(1, 0, 0, 0, 0, nullptr, 0, nullptr);
        unsigned short zero[8] = {};
        t.RUV_AudioMonitor_8000(0, 1, 1, 0, 0, zero, 0, nullptr);
        t.RUV_AudioMonitor_8000(1, 2, 1, 0, 1, zero, 0, nullptr);
        t.RUV_AudioMonitor_8000(0, 1, 0, 0, 0, zero, 0, nullptr);
    });
}

} // namespace
} // namespace check_audio_source_test::check_audio_source_apply_tests
