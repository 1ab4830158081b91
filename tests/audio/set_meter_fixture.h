// Set Meter dialogs over module 0 of an emulated board and its twin (ModuleParams), with a second board
// on link 2 for groups across links: the meter fields of four images filled in, the dialog run by a
// script, sliders and scroll bars moved through their widgets.
#pragma once

#include <QScrollBar>
#include <QSlider>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "../controlwnd/module_params_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/meter_fields.h"

namespace set_meter_test {

using controlwnd_test::kLink;
using Frames = std::vector<std::vector<uint8_t>>;

constexpr int kImage = 1;

// The audio board flags of BoardOptions(0): k0 audio board, k1 input board, k4..k6 state bits.
struct Flags {
    BYTE audioBoard = 0, inputBoard = 0, bit4 = 0, bit5 = 0, bit6 = 0;
};

// Colours as the screen keeps them: within a few steps per component.
inline bool Near(COLORREF a, COLORREF b) {
    const auto close = [](int x, int y) { return x - y <= 8 && y - x <= 8; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

class SetMeterFixture : public controlwnd_test::ModuleParams {
  protected:
    void TearDown() override {
        if (second) {
            DisconnectDataLink(G_ZOLNet[2]);
            second->Stop();
        }
        for (CZOL_Net* n : {&G_ZOLNet[kLink], &G_ZOLNet[2], &twin})
            for (int id = 0; id < kModuleIDs; ++id) {
                n->m_UBBIOSver[id] = n->m_MBABIOSver[id] = 0;
                n->m_AudioStateKnown[id] = n->m_AudioBit6[id] = 0;
            }
        ModuleParams::TearDown();
    }
    // Module 0 of that type with the dates and flags, its four images' meters filled in, the window made.
    tmodule& Meters(int type, DWORD bios, DWORD ub = 0, Flags f = {}, DWORD mba = 0) {
        if (G_pControlWnd) {
            G_pControlWnd->DestroyWindow();
            guikit::ProcessEvents();
        }
        G_FoundCount[kLink] = 0;
        G_ModuleCount = 0;
        tmodule& m = Module(type, bios);
        G_ZOLNet[kLink].m_UBBIOSver[0] = twin.m_UBBIOSver[0] = ub;
        G_ZOLNet[kLink].m_MBABIOSver[0] = twin.m_MBABIOSver[0] = mba;
        G_ZOLNet[kLink].m_AudioStateKnown[0] = twin.m_AudioStateKnown[0] = 1;
        Fill(m, f);
        Window();
        return m;
    }
    static void Fill(tmodule& m, Flags f) {
        BYTE* k = m.BoardOptions(0);
        k[0] = f.audioBoard, k[1] = f.inputBoard, k[4] = f.bit4, k[5] = f.bit5, k[6] = f.bit6;
        m.B_MeterTransparency[0] = 32;
        m.B_MeterSetting[0] = 0;
        m.B_MeterBallisticsBits = 0x03;
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            meter::Level0VU(im) = 100;
            meter::Width8000(im) = 6;
            meter::Gain(im) = 20;
            meter::SoundHigh(im) = 200;
            meter::SoundLow(im) = 100;
            meter::PhaseHigh(im) = 180;
            meter::PhaseLow(im) = 60;
            meter::M12Group(im) = 0;
            meter::M34Group(im) = 1;
            meter::IsMeterOn(im) = 0xFF;
            meter::SwitchWord1(im) = 0x8F;
            meter::Layout(im) = 0;
        }
    }
    template <class D> INT_PTR Run(D& d, const std::type_identity_t<std::function<void(D&)>>& script) {
        return guikit::RunModal(d, [&](CDialog&) { script(d); });
    }
    static QSlider* Slider(CDialog& d, int id) {
        return static_cast<QSlider*>(d.GetDlgItem(id)->GetWidget());
    }
    static QScrollBar* Bar(CDialog& d, int id) {
        return static_cast<QScrollBar*>(d.GetDlgItem(id)->GetWidget());
    }
    static std::string States(CDialog& d, std::initializer_list<int> ids, bool checked = false) {
        std::string out;
        for (int id : ids)
            out += (checked ? d.IsDlgButtonChecked(id) != 0 : d.GetDlgItem(id)->IsWindowEnabled() != FALSE)
                       ? "1"
                       : "0";
        return out;
    }
    void ClearWire() {
        guikit::ProcessEvents();
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    // What the board received equals what `calls` send on the twin.
    void ExpectWire(const std::function<void(CZOL_Net&)>& calls) {
        EXPECT_EQ(Settled(emu, 50), FramesOf(calls, 50));
    }
    // The second board, on link 2.
    zolemu::ModuleModel& SecondLink() {
        secondModel.reset(); // a model goes before the emulator it answers on
        second = std::make_unique<zolemu::Emulator>();
        secondModel = std::make_unique<zolemu::ModuleModel>(*second);
        EXPECT_TRUE(second->Start());
        EXPECT_TRUE(ConnectDataLink(G_ZOLNet[2], *second, 3000));
        G_LinkList[1] = 2;
        G_LinkCount = 2;
        return *secondModel;
    }
    // A member of group 0: module `id` of `type` on `link`, its meters filled in.
    tmodule& Member(int link, int id, int type, DWORD bios, Flags f = {}) {
        tmodule& m = G_Module[link][id];
        if (link != kLink || id != 0) {
            m.I_Style = type;
            m.B_SubIdCount = 1;
            m.B_SubIdMask = 1;
            m.B_ImageCount[0] = 4;
            m.B_OutputSize[0] = {1920, 1080};
            Fill(m, f);
            G_ZOLNet[link].m_Style[id] = static_cast<BYTE>(type);
            G_ZOLNet[link].m_BIOSver[id] = bios;
            G_ZOLNet[link].m_AudioStateKnown[id] = 1;
        }
        m.B_GroupIndex[0] = 0;
        const int k = G_GroupHeader.memberCount[0]++;
        G_GroupMember[0][k].linkIndex = static_cast<BYTE>(link - 1);
        G_GroupMember[0][k].id = static_cast<BYTE>(id);
        G_GroupMember[0][k].sid = 0;
        G_GroupHeader.groupCount = 1;
        return m;
    }
    // The twin set up as module `id` of `type` at `bios` (for the member frames it is compared with).
    void TwinAs(int id, int type, DWORD bios) {
        twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = bios;
        twin.m_AudioStateKnown[id] = 1;
    }
    W_ImageWnd* Wnd(int image = kImage) { return G_pImageWnd[kLink][0][0][image]; }
    // Set Meter from the image window, then Group Parameter > Meter, each cancelled: "<image> <mode>" of
    // each dialog D that opened, with " bracketed" inside the panel bracket and " parent" when it has one.
    template <class D> std::vector<std::string> OpenFromBothOpeners() {
        std::vector<std::string> opened;
        for (const bool fromMain : {false, true}) {
            CDialog::SetModalObserver([&](CDialog& d) {
                CDialog::SetModalObserver(nullptr);
                if (auto* s = dynamic_cast<D*>(&d)) {
                    const bool busy = G_pControlWnd->m_pOption && G_pControlWnd->m_pOption->m_PanelBusy;
                    opened.push_back(std::to_string(s->m_nImage) + " " + std::to_string(s->m_nMode) +
                                     (busy ? " bracketed" : "") + (d.GetParent() ? " parent" : ""));
                }
                d.EndDialog(IDCANCEL);
            });
            if (fromMain)
                G_pControlWnd->SendMessage(WM_COMMAND, 33060, 0);
            else
                Wnd()->SendMessage(WM_COMMAND, 32920, 0);
        }
        CDialog::SetModalObserver(nullptr);
        return opened;
    }

    std::unique_ptr<zolemu::Emulator> second;
    std::unique_ptr<zolemu::ModuleModel> secondModel;
};

} // namespace set_meter_test
