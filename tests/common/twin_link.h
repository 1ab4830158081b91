// A link under test and its twin, each talking to an emulated board of its own: what the code under
// test sends on the link is compared with what the same library calls send on the twin.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/emulator_link.h"

struct TwinLinks {
    // Starts both boards and connects `link` to the first, the twin to the second.
    ::testing::AssertionResult OpenTwinLinks(CZOL_Net& link, int timeoutMs) {
        if (!emu.Start()) return ::testing::AssertionFailure() << "emulator did not start";
        if (auto r = ConnectDataLink(link, emu, timeoutMs); !r) return r;
        if (!twinEmu.Start()) return ::testing::AssertionFailure() << "twin emulator did not start";
        return ConnectDataLink(twin, twinEmu, timeoutMs);
    }
    void CloseTwinLinks(CZOL_Net& link) {
        DisconnectDataLink(link);
        DisconnectDataLink(twin);
        emu.Stop();
        twinEmu.Stop();
    }
    // Every frame a board received, as its bytes.
    static std::vector<std::vector<uint8_t>> Raw(zolemu::Emulator& e) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : e.Frames())
            out.push_back(f.raw);
        return out;
    }

    // Every frame a board received once no new one came for `quietMs`.
    static std::vector<std::vector<uint8_t>> Settled(zolemu::Emulator& e, int quietMs = 100) {
        for (size_t n = e.Frames().size(); e.WaitFrames(n + 1, quietMs); n = e.Frames().size()) {
        }
        return Raw(e);
    }
    // The frames the same library calls send on the twin.
    std::vector<std::vector<uint8_t>> FramesOf(const std::function<void(CZOL_Net&)>& calls,
                                               int quietMs = 100) {
        twinEmu.ClearRecords();
        calls(twin);
        auto out = Settled(twinEmu, quietMs);
        twinEmu.ClearRecords();
        return out;
    }

    zolemu::Emulator emu, twinEmu;
    CZOL_Net twin;
};
