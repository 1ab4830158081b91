// The Check Audio Source dialog over module 0 of an emulated board and its twin (ModuleParams), with
// the board's sub-type, firmware dates and signal types set on both; a second board on link 2 for the
// speaker walk across links.
#pragma once

#include <QScrollBar>
#include <string>
#include <vector>

#include "audio/check_audio_source.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "set_meter_fixture.h"
#include "startup/detection_state.h"

namespace check_audio_source_test {

using controlwnd_test::kLink;
using D = D_CheckAudioSource;

class CheckAudioSourceTest : public set_meter_test::SetMeterFixture {
  public:
    void TearDown() override {
        G_GroupHeader = tgroupheader{};
        for (auto& group : G_GroupMember)
            for (auto& member : group)
                member = tgroupmember{};
        std::fill(std::begin(G_GroupFullScreen), std::end(G_GroupFullScreen), 0);
        G_IsSystem_agi = 0;
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        G_FoundCount[2] = 0;
        for (CZOL_Net* n : {&G_ZOLNet[kLink], &G_ZOLNet[2], &twin})
            std::fill(std::begin(n->m_BoardState), std::end(n->m_BoardState), 0);
        SetMeterFixture::TearDown();
    }
    // Module 0 of that type, sub-type (also the board state the library keys on) and dates.
    tmodule& Open(int type, DWORD bios, BYTE subType = 0, DWORD ub = 0) {
        tmodule& m = Module(type, bios);
        m.B_SubType = subType;
        for (CZOL_Net* n : {&G_ZOLNet[kLink], &twin}) {
            n->m_BoardState[0] = subType;
            n->m_UBBIOSver[0] = ub;
        }
        m.B_GroupIndex[0] = 255;
        return m;
    }
    // The four signal-type bytes a family-15 module answers.
    void SignalTypes(std::vector<uint8_t> types) {
        model.SetMemory(0, 8, 0xFF, 41, types);
        twinModel.SetMemory(0, 8, 0xFF, 41, types);
    }
    INT_PTR Run(D& d, const std::function<void(D&)>& script) {
        ClearWire();
        return set_meter_test::SetMeterFixture::Run(d, script);
    }
    // "a,b,c@selection" of a list.
    static std::string Items(CDialog& d, int id) {
        auto* c = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
        std::string out;
        for (int i = 0; i < c->GetCount(); ++i)
            out += (i ? "," : "") + c->GetLBText(i);
        return out + "@" + std::to_string(c->GetCurSel());
    }
    static std::string Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowText(); }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void Pick(CDialog& d, int id, int row) { guikit::PickRow(&d, id, row); }
    static void Scroll(CDialog& d, int id, QAbstractSlider::SliderAction action) {
        Bar(d, id)->triggerAction(action);
        guikit::ProcessEvents();
    }
    // The one-byte monitor state a ZOL-8000 of older firmware answers (chip 0xFA), or a refused read.
    void MonitorState(BYTE state) {
        model.SetMemory(0, 0xFA, 0, 0, {state});
        twinModel.SetMemory(0, 0xFA, 0, 0, {state});
    }
    void RefuseMonitorState() {
        model.RefuseRead(0, 0xFA, 0);
        twinModel.RefuseRead(0, 0xFA, 0);
    }
    // Module `id` on `link` as a speaker-walk member of group 0 (sub-ID 0), with an audio board.
    tmodule& SpeakerMember(int link, int id, int type, BYTE speaker, DWORD bios = 0x20120101) {
        tmodule& m = Member(link, id, type, bios);
        m.B_SpeakerID[0] = speaker;
        m.BoardOptions(0)[kSlotBoard] = 1;
        return m;
    }
};

} // namespace check_audio_source_test
