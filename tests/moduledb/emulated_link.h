// A network link of the link table connected to the module emulator over loopback TCP, kept for a
// whole suite (closing a link takes its two-second shutdown).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/emulator_link.h"
#include "ctrl_zol/command_frame.h"
#include "moduledb/tables/globals.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

inline ::testing::AssertionResult ConnectToEmulator(zolemu::Emulator& emu, int link, int waitMs = 3000) {
    return ConnectDataLink(G_ZOLNet[link], emu, waitMs);
}

inline void DisconnectFromEmulator(int link, int id) {
    DisconnectDataLink(G_ZOLNet[link]);
    G_ZOLNet[link].m_Style[id] = 0;
}

namespace emulated_link {

// The link with an emulated module that has a flash store, for the suites that send files and
// uploads (set up once per suite).
struct Link {
    std::unique_ptr<zolemu::Emulator> emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    std::unique_ptr<zolemu::FlashStore> store;
    int link = 0;

    void Start(int linkIndex) {
        link = linkIndex;
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        store = std::make_unique<zolemu::FlashStore>(*emu, *model);
        ASSERT_TRUE(emu->Start());
        ASSERT_TRUE(ConnectToEmulator(*emu, link));
    }
    void Stop() {
        CZOL_Net& net = G_ZOLNet[link];
        DisconnectDataLink(net);
        for (auto& s : net.m_Style)
            s = 0;
        store.reset();
        model.reset();
        emu.reset();
    }
    // A module of this style at id, its transfer window at 0x10000; frames and statuses reset.
    void Module(int id, int style) {
        emu->ClearRecords();
        emu->SetAckStatus(1);
        G_ZOLNet[link].m_Style[id] = static_cast<unsigned char>(style);
        store->SetStyle(id, static_cast<uint8_t>(style));
        store->SetWindowBase(id, 0x10000);
    }
};

} // namespace emulated_link
