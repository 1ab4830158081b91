// WM_CLOSE of the control window: the questions, the group file for a new configuration, the baud-rate
// report, the save loop over every online link, the backup, the links closed, the mirror deleted and
// the satellite windows destroyed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/exit_sequence.h"
#include "controlwnd/place_clear_of.h"
#include "controlwnd/satellite_windows.h"
#include "controlwnd/shared_bitmaps.h"
#include "controlwnd/startup_checks.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/command_log.h"
#include "startup/detection.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"
#include "startup/set_ip_address.h"
#include "startup/startup_state.h"

namespace {

// Takes the control window down when it is closed. OnClose first asks its questions, and a
// cancelled one returns with the window still open; the answers end up in one ExitSaveState, whose
// decision steers the rest. After that it hides the module windows, runs SaveModules, makes the
// backup, reports failed writes, then destroys the windows and closes each link. The order
// matters: modules can only be written while their links are open, and the option panel and
// progress window are used until the saving is done.
bool IsTEQ(int type) {
    return type == 19;
}
// Style 19 is not covered here; OnClose counts it separately through IsTEQ because it changes the
// wording of the question.
bool IsNewerType(int type) {
    return (type & 0x80) || type == 17 || type == 18 || type == 20;
}

// The clock window of a module is hidden and destroyed with it under these rules.
bool ClockGoesWithModule(int link, int id) {
    // The same rule CreateModuleWindows uses to make the clock window, with 64 and 65 for its 0x40
    // and 0x41. If the two drift apart, a clock window can outlive its module's other windows.
    const tmodule& m = G_Module[link][id];
    if ((m.I_Style & 0x7F) == 15) return true;
    if (m.I_Style != 17) return false;
    if (m.MBStyle == 'z' && G_ZOLNet[link].m_BIOSver[id] > 0x20070514u &&
        G_ZOLNet[link].m_MBDBIOSver[id] > 0x20070514u)
        return true;
    return m.B_SubType == 64 || m.B_SubType == 65;
}

template <class F> void ForEachMeterWnd(int link, int id, int sid, F visit) {
    for (auto& w : G_pTEQMeterWnd[link][id][sid])
        if (w) visit(w);
}

// Only hides; the objects stay until DestroyModuleWindows runs after the save loop.
void HideModuleWindows(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (!IsTEQ(m.I_Style)) {
        for (int i = 0; i < std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput); ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]; w && w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
    }
    if (ClockGoesWithModule(link, id))
        if (W_ClockWnd* c = G_pClockWnd[link][id][0]; c && c->GetSafeHwnd()) c->ShowWindow(SW_HIDE);
    if (IsTEQ(m.I_Style)) {
        // Only outputs that own their meter windows are visited. With B_TEQInNSid 0, 1, 0, output
        // 2 shares output 0's and is passed over.
        for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs); ++s)
            if (m.B_TEQInNSid[s] == s) ForEachMeterWnd(link, id, s, [](auto& w) { w->ShowWindow(false); });
    }
}

// Image and clock windows are destroyed before their objects are deleted, and the slot is set to
// null so a later look at the table finds nothing.
void DestroyModuleWindows(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (!IsTEQ(m.I_Style)) {
        for (int i = 0; i < std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput); ++i) {
            W_ImageWnd*& w = G_pImageWnd[link][id][0][i];
            if (w && w->GetSafeHwnd()) w->DestroyWindow();
            delete w;
            w = nullptr;
        }
    }
    // Works on an empty slot too, so it may be called twice for the same output.
    auto dropClock = [&](int s) {
        W_ClockWnd*& c = G_pClockWnd[link][id][s];
        if (c && c->GetSafeHwnd()) c->DestroyWindow();
        delete c;
        c = nullptr;
    };
    if (ClockGoesWithModule(link, id)) dropClock(0);
    // All kOutputs are emptied here, whatever B_SubIdCount or the sharing table says.
    if (IsTEQ(m.I_Style))
        for (int s = 0; s < kOutputs; ++s)
            for (auto& w : G_pTEQMeterWnd[link][id][s])
                w.reset();
    // OnClose calls this only for styles with bit 7 set or 17 to 19, so family 16 arrives here as
    // 0x90. Its clocks are dropped per output, up to the first clear bit of the mask.
    if ((m.I_Style & 0x7F) == 16)
        for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> s & 1); ++s)
            dropClock(s);
}

} // namespace

// The switch ignores bit 7, so 0x89 and 9 both give "Latest.N09"; the 17 to 20 test looks at the
// whole value. Whatever matches neither gets "Latest.N04".
std::string LatestPresetName(int type) {
    switch (type & 0x7F) {
    case 8:
        return "Latest.N08";
    case 9:
        return "Latest.N09";
    case 11:
        return "Latest.N0B";
    case 13:
    case 15:
        return "Latest";
    default:
        break;
    }
    if (type >= 17 && type <= 20) return "Latest";
    return "Latest.N04";
}

// Each early return calls RefreshPanel to answer the DisablePanel at the start; a new way out
// before step 7 needs the same.
void W_ControlWnd::OnClose() {
    ExitSaveState st;

    // 1.
    if (m_pOption) m_pOption->DisablePanel();
    SetCursor(LoadAppCursor(186));

    // 2. Newer and TEQ-8000 modules of every link.
    int newer = 0, teq = 0;
    for (int k = 0; k < G_LinkCount && k < kLinkSlots; ++k) {
        // G_LinkList holds link numbers, so each entry is range-checked before it is used as an
        // index into the tables.
        const int l = G_LinkList[k];
        if (l < 1 || l >= kLinkSlots) continue;
        ForEachFoundModule(l, [&](int id) {
            const int type = G_Module[l][id].I_Style;
            if (IsNewerType(type)) ++newer;
            if (IsTEQ(type)) ++teq;
        });
    }

    // 3. The questions.
    if (newer + teq > 0 && G_SimulationMode == 0 && m_ExitAfterRestore == 0) {
        std::string text =
            G_BMPLabelChanged == 1
                ? "BMP Label had been changed. Propose to save changes to flash memory of module?"
                : "Save changes to the flash memory of the module?";
        if (teq > 0)
            text += G_BMPLabelChanged == 1 ? "\n(If select \"No\", TEQ8000 is still saving to flash memory.)"
                                           : "(If select \"No\", TEQ8000 is still saving to flash memory.)";
        const int answer = MessageBox(this, text, "WARNING", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL) {
            if (m_pOption) m_pOption->RefreshPanel();
            return;
        }
        // No does not mean that nothing is written: Keep still refreshes the Latest and system
        // files of the modules in SaveModules.
        st.decision = answer == IDYES ? ExitDecision::Save : ExitDecision::Keep;
        // A new configuration overrides the answer just given: even after No the decision becomes
        // Save, and WriteNewConfiguration sends its files before the main save loop.
        if (G_SystemAgiState == 1 || G_IPChanged == 1) {
            MessageBox(
                this,
                "This is the new configuration. \nConfiguration file (System.agi) will be saved to all "
                "module's flash memory, and backup all information!!",
                "WARNING", MB_OK | MB_ICONEXCLAMATION);
            G_AutoBKInfo = 1;
            st.decision = ExitDecision::Save;
            WriteNewConfiguration(st);
        } else if (G_SystemAgiState == 2 || G_BackupDiffers != 0) {
            const std::string ask =
                G_AutoBKInfo == 1
                    ? "This is the new configuration. Propose to save configuration file (System.agi) to "
                      "all modules flash."
                    : "This is the new configuration. \nPropose to save configuration file "
                      "(System.agi) to all modules flash, and backup all information!!";
            const int second = MessageBox(this, ask, "WARNING", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
            if (second == IDCANCEL) {
                if (m_pOption) m_pOption->RefreshPanel();
                return;
            }
            // Yes turns an earlier No into Save, and state 1 is later passed on to
            // UploadModulePresets. No leaves the first answer standing.
            if (second == IDYES) {
                G_AutoBKInfo = 1;
                G_SystemAgiState = 1;
                st.decision = ExitDecision::Save;
            }
        }
    }

    // 4.
    if (m_ExitAfterRestore == 1) st.decision = ExitDecision::Keep;

    // 5. The simulation save.
    if (m_ExitAfterRestore == 0 && G_SimulationMode == 2 && !SaveSimulation()) {
        CloseProgress();
        if (m_pOption) m_pOption->RefreshPanel();
        return;
    }

    // 6. Modules whose serial rate changed since start-up.
    std::memset(G_BaudChanged, 0, sizeof G_BaudChanged);
    if (st.decision == ExitDecision::Keep) {
        // Stays set even if the report below changes the decision to Save; SaveModules combines
        // declined and report to mark new preset rows only for modules whose rate changed.
        st.declined = true;
        bool any = false;
        for (int k = 0; k < G_LinkCount && k < kLinkSlots; ++k) {
            const int l = G_LinkList[k];
            if (l < 1 || l >= kLinkSlots) continue;
            ForEachFoundModule(l, [&](int id) {
                const tmodule& m = G_Module[l][id];
                if (m.I_Style == 18 && m.SerialModeValue() != 0) return;
                if (G_StartupBaudCode[l][id] != m.B_BaudRateIndex) {
                    G_BaudChanged[l][id] = 1;
                    any = true;
                }
            });
        }
        if (any) {
            D_ConfigurationReport report(nullptr, 1);
            const INT_PTR result = report.DoModal();
            if (result == IDCANCEL) {
                if (m_pOption) m_pOption->RefreshPanel();
                return;
            }
            m_SaveAfterBaudReport = report.m_SaveAfterBaudReport;
            // Saving after the report is a full Save, for all modules and not just those with a
            // changed rate.
            if (m_SaveAfterBaudReport == 1) {
                st.decision = ExitDecision::Save;
                st.report = true;
            }
        }
    }

    // 7. From here on nothing stops the sequence.
    m_Exiting = 1;
    for (int k = 0; k < G_LinkCount && k < kLinkSlots; ++k) {
        const int l = G_LinkList[k];
        if (l < 1 || l >= kLinkSlots || G_LinkInUse[l] != 1) continue;
        ForEachFoundModule(l, [&](int id) { HideModuleWindows(l, id); });
        ForEachFoundModule(l, [&](int id) {
            // Cleared before SaveGroupLayout runs. Step 11 looks at B_LayoutValues instead to find
            // dialogs that are still open.
            G_Module[l][id].B_LayoutNumber = 0;
            SetCursor(LoadAppCursor(186));
            if (m_pOption) m_pOption->DisablePanel();
            SaveGroupLayout(l, id);
        });
    }

    // 8. The program INI.
    WritePrivateProfileString("AllDVI", "S_AllDVI_IsUseOSD", std::to_string(G_IsUseOSD).c_str(),
                              G_InitialDataIni.c_str());
    WritePrivateProfileString("AllDVI", "S_AllDVI_IsFlashWnd", std::to_string(G_IsFlashWnd).c_str(),
                              G_InitialDataIni.c_str());

    // 9. The progress window.
    OpenProgress(3, "");
    m_pProgress->ShowWindow(SW_SHOW);
    m_pProgress->BringWindowToTop();
    SetCursor(LoadAppCursor(186));
    if (m_pOption) {
        m_pOption->BringWindowToTop();
        m_pOption->DisablePanel();
        PlaceClearOf(*m_pProgress, *m_pOption);
    }

    // 10. The bitmaps of the window's creation.
    DeleteSharedBitmaps();

    // 11. Special layout windows still open.
    for (int l = 1; l <= G_LinkScanCount && l < kLinkSlots; ++l) {
        if (!G_ZOLNet[l].IsOnline()) continue;
        ForEachFoundModule(l, [&](int id) {
            tmodule& m = G_Module[l][id];
            // The pointer is cleared after the delete, so the module record, which the save loop
            // still uses, holds no dangling dialog.
            if (m.B_LayoutValues[5] == 1 && m.m_pSpecialScreenLayoutDlg) {
                m.m_pSpecialScreenLayoutDlg->DestroyWindow();
                delete m.m_pSpecialScreenLayoutDlg;
                m.m_pSpecialScreenLayoutDlg = nullptr;
            }
            if (m.B_LayoutValues[6] == 1 && m.m_pVGARouterDlg) {
                m.m_pVGARouterDlg->DestroyWindow();
                delete m.m_pVGARouterDlg;
                m.m_pVGARouterDlg = nullptr;
            }
        });
    }

    // 12. The current module's images repainted.
    m_pProgress->RedrawWindow();
    {
        // Has to come before SaveModules, which points G_V at each member it visits.
        const tmodule& cur = G_Module[G_V.G_nCom][G_V.G_nID];
        if (!IsTEQ(cur.I_Style))
            for (int i = 0; i < std::clamp<int>(cur.B_ImageCount[G_V.G_nSID], 0, kImagesPerOutput); ++i)
                if (W_ImageWnd* w = G_pImageWnd[G_V.G_nCom][G_V.G_nID][G_V.G_nSID][i];
                    w && cur.B_Image[G_V.G_nSID][i].I_IsOpen)
                    w->Redraw();
    }

    // 13. The save loop.
    SaveModules(st);

    // 14. The backup.
    if (st.decision == ExitDecision::Save && G_AutoBKInfo == 1) {
        // Runs after the save loop, so the backup is taken once the modules have been written; a
        // Keep exit makes none.
        SetProgressText("Backup Module Information To HDD!!");
        BackupInformation(1);
        Sleep(700);
    }

    // Writes that the modules did not take, before their links close.
    if (!st.unsaved.empty()) {
        // Lists entries from both WriteNewConfiguration and SaveModules. The exit goes on after
        // the message.
        std::string text = "These modules were not saved:";
        for (const std::string& name : st.unsaved)
            text += "\n" + name;
        MessageBox(this, text, "Error", MB_ICONHAND);
    }

    // 15. The satellite windows and the links. A late probe of the parallel COM scan still owns its
    // link object until it ends.
    WaitForParallelProbes(G_ParallelScanTimeoutMs);
    for (int l = 1; l <= 10; ++l) {
        if (!G_ZOLNet[l].IsOnline()) continue;
        ForEachFoundModule(l, [&](int id) {
            const int type = G_Module[l][id].I_Style;
            if ((type & 0x80) || type == 17 || type == 18 || type == 19) DestroyModuleWindows(l, id);
        });
        std::string text;
        // Modes 1 and 2 are network links; anything else is closed as a serial port, with the link
        // number shown as the COM number.
        if (G_CommMode == 1 || G_CommMode == 2) {
            text = "Disconnect IP: " + G_LinkAddressText[l];
            G_ZOLNet[l].CloseNet();
        } else {
            char line[48];
            std::snprintf(line, sizeof line, "Close Serial Port COM:%d!!", l);
            text = line;
            G_ZOLNet[l].CloseCOM();
        }
        SetProgressText(text);
        Sleep(100);
    }

    // 16. The mirror.
    DeleteFolderTree(G_DataRoot + G_TempFolder);

    // 17. The windows around this one, then this one.
    CloseProgress();
    for (auto*& log : G_pCommandStates) {
        if (!log) continue;
        if (log->GetSafeHwnd()) log->DestroyWindow();
        delete log;
        log = nullptr;
    }
    // Deleted only now because the steps above, SaveModules included, still use the panel when it
    // exists.
    if (m_pOption) {
        if (m_pOption->GetSafeHwnd()) m_pOption->DestroyWindow();
        delete m_pOption;
        m_pOption = nullptr;
    }
    // Product modes 2 and 3 leave this window alone.
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd) {
        if (m_pModuleLayoutWnd->GetSafeHwnd()) m_pModuleLayoutWnd->DestroyWindow();
        delete m_pModuleLayoutWnd;
        m_pModuleLayoutWnd = nullptr;
    }
    // Comes last, after every use of the window's members.
    DestroyWindow();
}

// Does nothing without a progress window, so callers need no check. The repaint is asked for here
// because OnClose keeps the thread busy between its steps.
void W_ControlWnd::SetProgressText(const std::string& text) {
    if (!m_pProgress) return;
    if (m_pProgress->m_Status) m_pProgress->m_Status->SetWindowText(text);
    if (m_pProgress->m_Second) m_pProgress->m_Second->SetWindowText("");
    m_pProgress->RedrawWindow();
}

void W_ControlWnd::WriteNewConfiguration(ExitSaveState& st) {
    const int link = G_V.G_nCom;
    if (G_IPChanged == 1) {
        // Only the members of the link whose address changed take the new address.
        const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
        for (int g = 0; g < groups; ++g)
            for (int m = 0; m < std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers); ++m) {
                tgroupmember& e = G_GroupMember[g][m];
                // linkIndex counts from 0 and link from 1: link 3 matches linkIndex 2. Members on
                // other links keep their address.
                if (e.linkIndex + 1 != link) continue;
                // Together these two bytes give 14, high byte first.
                e.length[0] = 0x00;
                e.length[1] = 0x0E;
                e.linkKind = (G_CommMode == 1 || G_CommMode == 2) ? 1 : 0;
                e.linkIndex = static_cast<BYTE>(link - 1);
                // Highest byte first: 0x01020304 is stored as 1, 2, 3, 4.
                for (int b = 0; b < 4; ++b)
                    e.ip[b] = static_cast<BYTE>(G_NewLinkIP >> (24 - 8 * b));
            }
    }
    // Each member's file goes to the member on its own link, not to the module of that ID on this one.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    // A second pass, so every image is built after the whole group table has its new addresses.
    for (int g = 0; g < groups; ++g)
        for (int m = 0; m < std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers); ++m) {
            const tgroupmember& e = G_GroupMember[g][m];
            const int ml = e.linkIndex + 1;
            if (e.id >= kModuleIDs || e.sid >= kOutputs || ml < 1 || ml >= kLinkSlots) continue;
            // A style 19 module gets the file once, through sid 0.
            if (IsTEQ(G_Module[ml][e.id].I_Style) && e.sid > 0) continue;
            std::vector<BYTE> image;
            const int length = BuildSystemAgiImage(ml, e.id, image);
            if (length <= 0) continue;
            // The call gets its own copy of the length by pointer; length itself stays as built
            // for the PC file below.
            int len = length;
            if (!G_ZOLNet[ml].PLOX_ReadWriteFile(e.id, 0, const_cast<char*>("System.agi"),
                                                 reinterpret_cast<char*>(image.data()), &len, e.sid)) {
                // A refused write is noted, yet the PC copy is still written and the loop moves on
                // to the next member.
                TraceDataEx(0, ("System.agi not written to ID " + std::to_string(e.id + 1)).c_str(), 0,
                            nullptr, 0);
                st.unsaved.push_back("System.agi: ID " + std::to_string(e.id + 1));
            }
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(G_Module[ml][e.id].I_Style), e.id, e.sid, &folder);
            std::ofstream out(folder + "System.agi", std::ios::binary | std::ios::trunc);
            if (out) out.write(reinterpret_cast<const char*>(image.data()), length);
        }
}
