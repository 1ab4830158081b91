// The factory test's timer-driven tests: the Test Command layout loop, the AD9888 register check, the
// communication test and the output-mode test. Each tick kills its own timer and sets it again while
// its test runs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "current_link.h"
#include "engineering/korvane_test.h"
#include "moduledb/exported_helpers.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"

namespace {

// Runs four repeating tests from OnTimer, with one timer ID for each. A start handler sets a run
// flag and arms the timer; a stop clears the flag and leaves the timer alone, and the next tick
// then does not arm it again. The communication and mode tests share m_bTestRun. The passes work
// on global state: the AD9888 check reads the modules of the current group, while the mode test
// rewrites the module records of the current link and has the option panel lay the groups out
// again.
constexpr UINT_PTR kTestCommandTimer = 2721, kAD9888Timer = 2722, kCommunicationTimer = 2724,
                   kModeTestTimer = 2725;
constexpr UINT kTestCommandFirst = 1, kTestCommandPeriod = 10, kAD9888Period = 500, kCommunicationPeriod = 10,
               kModeTestPeriod = 1000;
constexpr DWORD kAD9888WaitMs = 300, kModeSettleMs = 10000;
constexpr int kTestCount = 1674;
// A window report is eight texts of 46 bytes: 8 * 46 = 368.
constexpr int kBlock = 255, kWindowReport = 368, kWindowTextStride = 46;

// The output modes the mode test steps through (list indexes).
constexpr int kModeSteps[34] = {14, 0,  12, 11, 1,  9,  28, 38, 2, 33, 19, 29, 35, 24, 23, 25, 22,
                                31, 27, 39, 32, 34, 21, 30, 40, 3, 41, 42, 4,  10, 43, 44, 45, 46};
// A step number, not a mode: steps 24 to 33, which begin with mode 40, leave family 15 modules in
// the mode they had.
constexpr int kKeepFamily15From = 24;

// The members of group g on the current link, in member order (the mode test edits the current link's
// records): (module ID, sub-ID).
template <class F> void ForEachMember(int g, F visit) {
    if (g < 0 || g >= kMaxGroups) return;
    // Both bounds are needed: memberCount is stored data and may exceed the array's
    // kMaxGroupMembers.
    for (int k = 0; k < G_GroupHeader.memberCount[g] && k < kMaxGroupMembers; ++k) {
        const tgroupmember& m = G_GroupMember[g][k];
        // linkIndex counts from 0 and G_nCom from 1, so linkIndex 0 matches link 1. The ID and
        // sub-ID tests let visit index the module tables without checks of its own.
        if (m.linkIndex + 1 == G_V.G_nCom && m.id < kModuleIDs && m.sid < kOutputs)
            visit(int(m.id), int(m.sid));
    }
}

} // namespace

void D_KorvaneTest::OnTimer(UINT_PTR id) {
    switch (id) {
    case kTestCommandTimer:
        // Each test kills its timer before working and sets it again afterwards. The period thus
        // counts from the end of the work, and a message box opened inside a pass cannot let the
        // same timer start a second pass.
        KillTimer(id);
        if (!m_bTestCommandRun) break;
        if (G_pControlWnd) {
            G_pControlWnd->OnGroupLayout4x4();
            G_pControlWnd->OnGroupLayout2x2();
        }
        ++m_nTestCommandCount;
        std::snprintf(m_szTrace, sizeof m_szTrace, "------------------------------------------- cun %d",
                      m_nTestCommandCount);
        TraceDataEx(0, m_szTrace, 0, nullptr, 0);
        SetTimer(kTestCommandTimer, kTestCommandPeriod);
        break;
    case kAD9888Timer:
        KillTimer(id);
        CheckAD9888Pass();
        if (m_bCheckAD9888) SetTimer(kAD9888Timer, kAD9888Period);
        break;
    case kCommunicationTimer:
        KillTimer(id);
        // Cleared before the run flag is tested, so the tick that ends the loop also leaves
        // automatic mode off.
        if (G_pControlWnd) G_pControlWnd->m_IsAutoTest = 0;
        if (m_bTestRun != 1) break;
        if (G_pControlWnd) {
            G_pControlWnd->m_IsAutoTest = 1;
            // Its progress window keeps clear of this dialog: the operator ends the loop here.
            G_pControlWnd->m_pProgressClearOf = this;
            G_pControlWnd->OnSaveSystemFilesToFlash();
            // The pointer to this dialog is lent for the length of the save, so the control window
            // does not keep it after the dialog is gone.
            G_pControlWnd->m_pProgressClearOf = nullptr;
        }
        SetTimer(kCommunicationTimer, kCommunicationPeriod);
        break;
    case kModeTestTimer:
        KillTimer(id);
        if (m_bTestRun != 1) break;
        ModeTestPass();
        SetTimer(kModeTestTimer, kModeTestPeriod);
        // Advanced after the pass, so the first pass works with step 0 and the trace shows the
        // number of the next one.
        ++m_nModeStep;
        std::snprintf(m_szTrace, sizeof m_szTrace, "%d  ", m_nModeStep);
        TraceDataEx(0, m_szTrace, 0, nullptr, 0);
        break;
    default:
        break;
    }
    Default();
}

void D_KorvaneTest::OnTestCommandStart() {
    m_bTestCommandRun = 1;
    // The count starts over with each run; the ticks raise it and write it to the trace.
    m_nTestCommandCount = 0;
    m_TestCount.SetWindowText("0");
    SetTimer(kTestCommandTimer, kTestCommandFirst);
}

void D_KorvaneTest::OnTestCommandEnd() {
    // The tick still pending kills the timer, finds the flag clear and does no layout.
    m_bTestCommandRun = 0;
}

void D_KorvaneTest::OnCheckAD9888() {
    m_bCheckAD9888 = !m_bCheckAD9888;
    if (m_bCheckAD9888) {
        m_CheckAD9888.SetWindowText("Stop Cek AD9888");
        SetTimer(kAD9888Timer, kAD9888Period);
    } else {
        m_CheckAD9888.SetWindowText("Start Cek AD9888");
    }
}

// One pass over the current module's group: the main-board FPGA and the AD9888 blocks of each member.
void D_KorvaneTest::CheckAD9888Pass() {
    // Links count from 1 here, so link 0 is turned away along with anything outside the tables.
    if (G_V.G_nCom < 1 || G_V.G_nCom >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return;
    const tmodule& current = G_Module[G_V.G_nCom][G_V.G_nID];
    // An out-of-range sub-ID falls back to the nearest output, so -1 reads the group of output 0.
    const int group = current.B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
    ForEachGroupMember(group, [this](int link, int id, int) {
        // The buffers start zeroed, so a read that delivers nothing fails the comparison below,
        // which wants 0x78 in the first byte.
        BYTE a[kBlock] = {}, b[kBlock] = {};
        // Group members may sit on different links, so each is read through the connection of its
        // own link.
        CZOL_Net& net = G_ZOLNet[link];
        net.RUV_8000_Parameter(id, 0, 1, 2, 0x10, kBlock, reinterpret_cast<char*>(a), 0);
        Sleep(kAD9888WaitMs);
        net.RUV_8000_Parameter(id, 0, 1, 5, 0x10, kBlock, reinterpret_cast<char*>(b), 0);
        for (const BYTE* block : {a, b}) {
            std::snprintf(m_szTrace, sizeof m_szTrace,
                          "ID %.2d  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X  %.2X ", id, block[0], block[1],
                          block[2], block[3], block[4], block[5], block[6], block[7]);
            JRP_TRACE_DATA(m_szTrace);
        }
        // The verdict rests on four bytes of the second block; the first block is traced but not
        // judged.
        if (!(b[0] == 0x78 && b[1] == 0x20 && b[200] == 0 && b[210] == 0)) {
            JRP_TRACE_DATA("-------------------------------------------------------AD9888 Error");
            // The box holds the pass at this member until the operator answers it.
            AfxMessageBox("AD9888 Error");
        }
        Sleep(kAD9888WaitMs);
    });
}

void D_KorvaneTest::OnTestCommunication() {
    if (!m_bTestRun) {
        m_bTestRun = 1;
        SetTimer(kCommunicationTimer, kCommunicationPeriod);
        m_TestCommunication.SetWindowText("Stop Test Communication");
    } else {
        m_bTestRun = 0;
        m_TestCommunication.SetWindowText("Start Test Communication");
        if (G_pControlWnd) G_pControlWnd->m_IsAutoTest = 0;
    }
}

void D_KorvaneTest::OnModeTest() {
    if (!m_bTestRun) {
        m_nModeStep = 0;
        m_bTestRun = 1;
        // Held for the whole run and released by the stop branch below, not by the ticks.
        if (G_pControlWnd) G_pControlWnd->m_KeepModuleResolution = 1;
        SetTimer(kModeTestTimer, kModeTestPeriod);
        m_ModeTest.SetWindowText("Stop ");
    } else {
        m_bTestRun = 0;
        m_ModeTest.SetWindowText("Mode Test");
        if (G_pControlWnd) {
            G_pControlWnd->m_IsAutoTest = 0;
            G_pControlWnd->m_KeepModuleResolution = 0;
        }
    }
}

// One step of the mode test over every group: the members' new modes and labels, the group re-laid
// out, then the current module's window report traced.
void D_KorvaneTest::ModeTestPass() {
    // Steps wrap after the list's 34 entries, so step 35 uses entry 1.
    const int k = m_nModeStep % 34;
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        // The group becomes the current one before the relayout. It is not put back, so the last
        // group visited stays current after the pass.
        G_CurGroup.current = BYTE(g);
        ForEachMember(g, [&](int id, int sid) {
            tmodule& m = G_Module[link][id];
            if (!(k >= kKeepFamily15From && (m.I_Style & 0x7F) == 15)) m.B_OutputMode[sid] = kModeSteps[k];
            // Modules of this type take the new mode but keep their labels.
            if (m.I_Style == 19) return;
            // A family 15 module may still hold an earlier mode, so the value is bounded before it
            // indexes the name table.
            const int mode = std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1);
            const std::string& name = G_ResolutionName[G_ModeNameIndex[mode]];
            const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
            for (int i = 0; i < images; ++i) {
                timage& image = m.B_Image[sid][i];
                image.I_LabelSize |= 3;
                // The label field holds 32 characters here, its terminator included.
                std::memset(image.I_LabelText, 0, 32);
                std::memcpy(image.I_LabelText, name.c_str(), std::min<size_t>(name.size(), 31));
            }
        });
        if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->RelayoutGroupWindows();
        // Blocks the dialog for ten seconds per group: with three groups, one step takes at least
        // half a minute.
        Sleep(kModeSettleMs);
        BYTE report[kWindowReport] = {};
        // Reads the current module, whichever group was just laid out; a result other than 1
        // brings up the error box.
        if (CurrentNet().RUV_8000_Parameter(G_V.G_nID, 255, 1, char(0x80), 0, kWindowReport,
                                            reinterpret_cast<char*>(report), 0) == 1) {
            const tmodule& current = G_Module[link][std::clamp(G_V.G_nID, 0, kModuleIDs - 1)];
            const int images = std::clamp<int>(current.B_ImageCount[0], 0, kImagesPerOutput);
            // The second test stops at the end of the report: o = 7 ends exactly at byte 368, and
            // o = 8 would need 414.
            for (int o = 0; o < images && (o + 1) * kWindowTextStride <= kWindowReport; ++o) {
                // The extra zero byte ends the text even when all 46 bytes are in use.
                char text[kWindowTextStride + 1] = {};
                std::memcpy(text, report + kWindowTextStride * o, kWindowTextStride);
                char line[96];
                std::snprintf(line, sizeof line, "Window %d %s\r\n", o + 1, text);
                m_strWindowReport += line;
            }
            TraceDataEx(0, m_strWindowReport.c_str(), 0, nullptr, 0);
            // Emptied after tracing, so the next group's report does not repeat this one.
            m_strWindowReport.clear();
        } else {
            AfxMessageBox("Error");
        }
    }
}
