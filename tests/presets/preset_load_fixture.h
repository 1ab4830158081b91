// The panel's preset load against the emulated module, with a twin link whose frames show what each
// expected library call sends, and the fake clock that records every wait.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>

#include "common/emulator_link.h"
#include "ctrl_zol/crc16.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "presets_fixture.h"
#include "startup/startup_state.h"

namespace presets_test {

using Frames = std::vector<std::vector<uint8_t>>;

class PresetLoadTest : public PresetsTest {
  protected:
    static void SetUpTestSuite() {
        PresetsTest::SetUpTestSuite();
        ASSERT_TRUE(twinEmu.Start());
        ASSERT_TRUE(ConnectDataLink(twin, twinEmu, 3000));
    }
    static void TearDownTestSuite() {
        DisconnectDataLink(twin);
        twinEmu.Stop();
        PresetsTest::TearDownTestSuite();
    }
    void SetUp() override {
        PresetsTest::SetUp();
        ClearPresetWorkAreas();
        G_PresetZOL4 = tpresetzol4{};
        savedBroadcast_ = G_UseBroadcastLoadFile;
        G_UseBroadcastLoadFile = 1;
        G_V = {kLink, kId, 0};
        link.store->RefuseModes({});
        Panel().m_PresetLabelFont = LOGFONT{};
        clock_.emplace();
    }
    void TearDown() override {
        clock_.reset();
        link.store->RefuseModes({});
        G_UseBroadcastLoadFile = savedBroadcast_;
        G_MasterID[kLink] = 0;
        G_LinkInUse[kLink] = 0;
        SetUserDialogAnswerer({});
        PresetsTest::TearDown();
    }

    // Module kId of `type` as in PresetsTest::Module, the twin set alike, the link's PC-connected
    // board of class `linkClass`, and kId the only member of group 0.
    tmodule& Target(int type, DWORD date, int boardClass, int linkClass, bool master = true) {
        tmodule& m = Module(type, date, 1, boardClass);
        G_MasterID[kLink] = master ? kId : 0;
        G_ZOLNet[kLink].m_BoardClass[G_MasterID[kLink]] = static_cast<unsigned char>(linkClass);
        G_ZOLNet[kLink].m_BoardClass[kId] = static_cast<unsigned char>(boardClass);
        twin.m_Style[kId] = G_ZOLNet[kLink].m_Style[kId];
        twin.m_BIOSver[kId] = date;
        G_GroupHeader.memberCount[0] = 1;
        tgroupmember& g = G_GroupMember[0][0];
        g.linkKind = 1;
        g.linkIndex = kLink - 1;
        g.group = 0;
        g.id = kId;
        g.sid = 0;
        G_CurGroup.current = 0;
        textsBefore_ = link.store->Texts().size();
        loadedBefore_ = link.store->Loaded().size();
        return m;
    }
    // The store's broadcast texts and load commands since the last Target.
    std::vector<std::string> Texts() const { return Since(link.store->Texts(), textsBefore_); }
    std::vector<std::string> Loaded() const { return Since(link.store->Loaded(), loadedBefore_); }
    static std::vector<std::string> Since(const std::vector<std::string>& all, size_t from) {
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }

    // A binary preset of `size` bytes with a valid envelope in the family's byte order.
    static std::vector<BYTE> Envelope(int type, int size = 64) {
        std::vector<BYTE> b(static_cast<size_t>(size), 0);
        const bool little = type == 18 || type == 20;
        const int crc = CRC16(b.data() + 4, size - 4);
        b[0] = static_cast<BYTE>(little ? size & 0xFF : size >> 8);
        b[1] = static_cast<BYTE>(little ? size >> 8 : size & 0xFF);
        b[2] = static_cast<BYTE>(little ? crc & 0xFF : crc >> 8);
        b[3] = static_cast<BYTE>(little ? crc >> 8 : crc & 0xFF);
        return b;
    }

    static Frames Settled(zolemu::Emulator& e) {
        for (size_t n = e.Frames().size(); e.WaitFrames(n + 1, 100); n = e.Frames().size()) {
        }
        Frames out;
        for (const auto& f : e.Frames())
            if (f.valid && !f.rawData) out.push_back(f.raw);
        return out;
    }
    static Frames FramesOf(const std::function<void(CZOL_Net&)>& calls) {
        twinEmu.ClearRecords();
        // The adjustment bytes the library keeps per window travel with its window frames.
        std::memcpy(twin.m_AdjA, G_ZOLNet[kLink].m_AdjA, sizeof twin.m_AdjA);
        std::memcpy(twin.m_AdjB, G_ZOLNet[kLink].m_AdjB, sizeof twin.m_AdjB);
        calls(twin);
        Frames out = Settled(twinEmu);
        twinEmu.ClearRecords();
        return out;
    }
    // The frames of the calls were received in this order, others between them allowed.
    static ::testing::AssertionResult ReceivedInOrder(const std::function<void(CZOL_Net&)>& calls) {
        const Frames expected = FramesOf(calls), got = Settled(*link.emu);
        size_t at = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            while (at < got.size() && got[at] != expected[k])
                ++at;
            if (at == got.size()) {
                auto failure = ::testing::AssertionFailure();
                failure << "expected frame " << k << " of " << expected.size() << " not received in order ("
                        << got.size() << " frames):" << Hex(expected[k]) << "; received:";
                for (const auto& f : got)
                    failure << Hex(f);
                return failure;
            }
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    static std::string Hex(const std::vector<uint8_t>& frame) {
        std::string out = " ";
        char b[4];
        for (uint8_t v : frame) {
            std::snprintf(b, sizeof b, "%02X", v);
            out += b;
        }
        return out;
    }
    // How often the one frame of a call was received.
    static int Count(const std::function<void(CZOL_Net&)>& call) {
        const Frames one = FramesOf(call);
        if (one.empty()) return -1;
        const Frames got = Settled(*link.emu);
        return static_cast<int>(std::count(got.begin(), got.end(), one.front()));
    }
    std::vector<DWORD> Sleeps() const { return clock_->Sleeps(); }
    // The label-font step of the module-loaded apply ran: the panel holds the font the last image got.
    bool LabelFontStepRan() { return std::string(Panel().m_PresetLabelFont.lfFaceName) == "Arial"; }

    static inline zolemu::Emulator twinEmu{zolemu::EmulatorOptions{}};
    static inline CZOL_Net twin;
    std::optional<FakeClock> clock_;
    int savedBroadcast_ = 1;
    size_t textsBefore_ = 0, loadedBefore_ = 0;
};

} // namespace presets_test
