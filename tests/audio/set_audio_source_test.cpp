// Set Audio Source over an emulated family-13 board: the style and group lists by the board state
// byte, the monitored source and channel, the other monitors of the group switched off first (each
// on its own link), and Cancel putting back what the dialog found.
#include <gtest/gtest.h>

#include <string>

#include "audio/set_audio_source.h"
#include "check_audio_source_fixture.h"

namespace check_audio_source_test::set_audio_source_tests {
namespace {

using S = D_SetAudioSource;

class SetAudioSource : public CheckAudioSourceTest {
  public:
    // Module 0 of family 13 with six sources, its board answering `state`, the sources' groups 0..3
    // then 2, 3 and the styles given.
    tmodule& Board13(BYTE state, std::initializer_list<BYTE> styles) {
        tmodule& m = Open(13, 0x20080101);
        Board([state](zolemu::ModuleSetup& s) {
            s.style = 13;
            s.boardState = state;
        });
        m.BoardOptions(0)[kUBLowBits] = 6;
        const BYTE groups[6] = {0, 1, 2, 3, 2, 3};
        std::copy(groups, groups + 6, meter::AudioGroup(m));
        std::copy(styles.begin(), styles.end(), meter::AudioSourceType(m));
        return m;
    }
    static void StateRead(CZOL_Net& t) {
        BYTE state = 0;
        t.RUV_GetAudioBoardState(0, &state, 0);
    }
    void Run(S& d, const std::function<void(S&)>& script) {
        ClearWire();
        guikit::RunModal(d, [&](CDialog&) { script(d); });
    }
    // Each group list's selection, "x" for a disabled one.
    static std::string Groups(S& d) {
        std::string out;
        for (int k = 0; k < 6; ++k) {
            auto* c = dynamic_cast<CComboBox*>(d.GetDlgItem(S::IDC_GROUP1 + k));
            out += (k ? " " : "") + (Enabled(d, S::IDC_GROUP1 + k) ? std::to_string(c->GetCurSel()) : "x");
        }
        return out;
    }
};

// 0x21: AD and SDI, sources 5 and 6 with their groups; the group lists of the AD sources disabled.
TEST_F(SetAudioSource, ADAndSDIBoard) {
    Board13(0x21, {0, 1, 1, 0});
    S d;
    Run(d, [&](S& s) {
        EXPECT_EQ(Items(s, S::IDC_STYLE1), "AD,SDI@0");
        EXPECT_EQ(Items(s, S::IDC_STYLE2), "AD,SDI@1");
        EXPECT_EQ(Groups(s), "x 1 2 x 2 3");
        EXPECT_EQ(Items(s, S::IDC_SOURCE), "Source 1,Source 2,Source 3,Source 4,Source 5,Source 6@0");
        guikit::SaveScreenshot(&s, "set_audio_source_ad_sdi");
        guikit::Click(&s, IDCANCEL);
    });
}

// 0x14: AES and SDI, no sources 5 and 6.
TEST_F(SetAudioSource, AESBoardWithoutSources5And6) {
    Board13(0x14, {1, 1, 1, 1});
    S d;
    Run(d, [&](S& s) {
        EXPECT_EQ(Items(s, S::IDC_STYLE4), "AES,SDI@1");
        EXPECT_EQ(Groups(s), "0 1 2 3 x x");
        guikit::SaveScreenshot(&s, "set_audio_source_aes");
        guikit::Click(&s, IDCANCEL);
    });
}

// Neither AES, AD nor SDI (and a failed read alike): empty style lists, every group list disabled.
TEST_F(SetAudioSource, NoSourcesOffered) {
    for (const BYTE state : {BYTE(0x40), BYTE(0x00)}) {
        Board13(state, {1, 0, 1, 0});
        S d;
        Run(d, [&](S& s) {
            EXPECT_EQ(Items(s, S::IDC_STYLE1), "@-1");
            EXPECT_EQ(Groups(s), "x x x x x x");
            guikit::Click(&s, IDCANCEL);
        });
    }
}

// Only SDI: a stored style 0 shows no selection; choosing "SDI" stores 1 and enables its group.
TEST_F(SetAudioSource, OnlySDIStoresOneForItsEntry) {
    tmodule& m = Board13(0x01, {0, 1, 1, 1});
    S d;
    Run(d, [&](S& s) {
        EXPECT_EQ(Items(s, S::IDC_STYLE1), "SDI@-1");
        EXPECT_FALSE(Enabled(s, S::IDC_GROUP1));
        Pick(s, S::IDC_STYLE1, 0);
        EXPECT_EQ(meter::AudioSourceType(m)[0], 1);
        EXPECT_TRUE(Enabled(s, S::IDC_GROUP1));
        guikit::Click(&s, IDOK);
    });
}

// Two monitoring modules of the group: OK switches the other on this link and the one on link 2 off
// (each on its own link) before its own command; the monitored source is AES, so no channel bits.
TEST_F(SetAudioSource, OtherMonitorsOfTheGroupOffFirst) {
    tmodule& m = Board13(0x14, {0, 1, 1, 1});
    m.B_GroupIndex[0] = 0;
    audiomon::CheckAudio(m) = 1;
    audiomon::CheckSource(m) = 0;
    std::fill(audiomon::CheckChannel(m), audiomon::CheckChannel(m) + 6, 1);
    Member(kLink, 0, 13, 0x20080101);
    SecondLink();
    for (const auto& [link, id] : {std::pair{kLink, 1}, std::pair{2, 1}}) {
        tmodule& other = Member(link, id, 13, 0x20080101);
        audiomon::CheckAudio(other) = 1;
        audiomon::CheckSource(other) = 5;
        meter::AudioSourceType(other)[0] = 1;
        audiomon::CheckChannel(other)[5] = 1;
    }
    TwinAs(1, 13, 0x20080101);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    S d;
    Run(d, [&](S& s) {
        ClearWire();
        second->ClearRecords();
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(audiomon::CheckAudio(G_Module[kLink][1]), 0);
    EXPECT_EQ(audiomon::CheckAudio(G_Module[2][1]), 0);
    const auto off = [](CZOL_Net& t) {
        tmodule& o = G_Module[kLink][1];
        t.RUV_AudioMonitor(1, 5, 0, meter::AudioSourceType(o), meter::AudioGroup(o),
                           audiomon::CheckChannel(o), 0);
    };
    const auto frames = Settled(emu, 50);
    EXPECT_EQ(frames, FramesOf([&](CZOL_Net& t) {
                  off(t);
                  BYTE none[6] = {};
                  t.RUV_AudioMonitor(0, 0, 1, meter::AudioSourceType(m), meter::AudioGroup(m), none, 0);
              }));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1][7], 0x10 | 0x0E) << "source 0, monitor on, styles 0 1 1 1";
    EXPECT_EQ(frames[1][14], 0) << "no channel bits for an AES source";
    EXPECT_EQ(Settled(*second, 50), FramesOf(off));
}

// Source 6 monitored on: payload byte 0 is 0xB0 with the style bits; the channel bits are those of
// CheckChannel while that source is SDI.
TEST_F(SetAudioSource, SourceSixMonitoredPayload) {
    tmodule& m = Board13(0x21, {1, 0, 0, 1});
    meter::AudioSourceType(m)[5] = 1;
    audiomon::CheckAudio(m) = 1;
    audiomon::CheckSource(m) = 5;
    audiomon::CheckChannel(m)[5] = 1;
    audiomon::CheckChannel(m)[0] = 1;
    S d;
    Run(d, [&](S& s) {
        ClearWire();
        guikit::Click(&s, S::IDC_UPDATE);
        guikit::Click(&s, IDOK);
    });
    const auto frames = Settled(emu, 50);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][7], 0xB0 | 0x09);
    EXPECT_EQ(frames[0][14], 0x21) << "channel bits of sources 1 and 6";
}

// Cancel puts back styles, groups, the monitor switch, source and channels; after an UpDate the
// module gets the restored state once.
TEST_F(SetAudioSource, CancelRestoresEverythingAndResendsAfterUpDate) {
    tmodule& m = Board13(0x21, {1, 1, 0, 0});
    audiomon::CheckSource(m) = 1;
    const tmodule before = m;
    S d;
    Run(d, [&](S& s) {
        ClearWire();
        guikit::Click(&s, S::IDC_CHECK);
        Pick(s, S::IDC_SOURCE, 0);
        Pick(s, S::IDC_CHANNEL, 1);
        Pick(s, S::IDC_STYLE2, 0);
        Pick(s, S::IDC_GROUP1, 3);
        guikit::Click(&s, S::IDC_UPDATE);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(std::string(m.B_AudioSource, m.B_AudioSource + 13),
              std::string(before.B_AudioSource, before.B_AudioSource + 13));
    EXPECT_EQ(audiomon::CheckChannel(m)[0], 0);
    EXPECT_EQ(audiomon::CheckAudio(m), 0);
    const auto frames = Settled(emu, 50);
    ASSERT_EQ(frames.size(), 2u);
    tmodule restored = before;
    EXPECT_EQ(frames[1], FramesOf([&](CZOL_Net& t) {
                  t.RUV_AudioMonitor(0, 1, 0, meter::AudioSourceType(restored), meter::AudioGroup(restored),
                                     audiomon::CheckChannel(restored), 0);
              })[0]);
}

} // namespace
} // namespace check_audio_source_test::set_audio_source_tests
