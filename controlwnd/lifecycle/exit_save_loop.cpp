// The save loop of the exit sequence: per online link and group member, the normal layout back in the
// record, the "Latest" preset on the PC and the module, the uploads, Software.inf and the TEQ-8000
// Module.sys refresh.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "controlwnd/control_wnd.h"
#include "controlwnd/exit_sequence.h"
#include "controlwnd/group_walk.h"
#include "layout/layout_snapshot.h"
#include "moduledb/groups/group_file_upload.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "presets/latest_container.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// Writes the modules' state out when the program exits. SaveModules walks the online links and, on
// each, the group members that belong to it; it makes each one current, puts its normal layout
// back and then saves by the decision in ExitSaveState. Save writes the preset to the PC and
// uploads the preset files, while Keep refreshes the module's own Latest and system files.
// RefreshTEQModuleSys prepares the Module.sys image for the Keep path. Failed writes noted on the
// way collect in st.unsaved, which OnClose shows before it closes the links.
constexpr int kTEQModuleSysKept = 121;
// Indexed by the stored serial mode 0 to 3; stored mode 2, for example, sends 1. The caller checks
// the range first.
constexpr char kSerialComACode[4] = {3, 0, 1, 27};

std::string IdText(int id) {
    return " / ID:" + std::to_string(id + 1) + " ";
}

bool IsListed(int link, int id, int sid, const std::string& name) {
    // The clamp keeps a negative or oversized count from running the loop outside the name rows.
    const int count = std::clamp(Imbeded_nFile[link][id][sid], 0, kPresetFileRows);
    for (int i = 0; i < count; ++i)
        if (G_PresetFileNames[link][id][sid][i] == name) return true;
    return false;
}

// Writes a PC file of a module to the module (op 0); false when the module did not take it.
bool WriteToModule(int link, int id, const char* name, std::vector<BYTE>& bytes, int sid) {
    int len = static_cast<int>(bytes.size());
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, const_cast<char*>(name),
                                             reinterpret_cast<char*>(bytes.data()), &len,
                                             static_cast<unsigned char>(sid)) != 0;
}

// IDs are shown from 1, so id 0 reads "ID 1". The trace line says "not saved" itself; the stored
// line does not, since the message in OnClose has that as its heading.
void NoteUnsaved(ExitSaveState& st, const std::string& what, int link, int id) {
    const std::string line = what + ": " + G_LinkAddressText[link] + " ID " + std::to_string(id + 1);
    TraceDataEx(0, (line + " not saved").c_str(), 0, nullptr, 0);
    st.unsaved.push_back(line);
}

} // namespace

// Returns the PC copy of Module.sys, at most 121 bytes, with selected bytes replaced by current
// values. An empty result means the copy could not be opened or held no bytes, and SaveModules
// then skips the Module.sys write.
std::vector<BYTE> RefreshTEQModuleSys(int link, int id, int sid, const std::string& pcCopy) {
    std::ifstream in(pcCopy, std::ios::binary);
    if (!in) return {};
    std::vector<BYTE> copy(kModuleSysImageSize);
    in.read(reinterpret_cast<char*>(copy.data()), kModuleSysImageSize);
    const int got = static_cast<int>(in.gcount());
    const int kept = std::min(got, kTEQModuleSysKept);
    // The module's own values, as the Module.sys writer fills them over the copy.
    std::vector<BYTE> built(kModuleSysImageSize);
    BuildModuleSys(link, id, sid, kModuleSysPresetUpload, copy.data(), got, built.data());
    std::vector<BYTE> out(copy.begin(), copy.begin() + kept);
    // Copies an inclusive range from the built image, stopping at the end of a short copy. Bytes
    // not named in a take or put below keep what the PC copy held, apart from the four header
    // bytes.
    auto take = [&](int from, int to) {
        for (int i = from; i <= to && i < kept; ++i)
            out[i] = built[i];
    };
    take(45, 47);
    take(60, 60);
    take(75, 78);
    take(81, 81);
    take(82, 85);
    take(87, 88);
    take(101, 103);
    const tmodule& m = G_Module[link][id];
    auto put = [&](int at, BYTE v) {
        if (at < kept) out[at] = v;
    };
    put(59, G_ConnectToPcID[link] == id ? 1 : 0);
    put(79, static_cast<BYTE>(m.B_BaudRateIndex));
    put(80, static_cast<BYTE>(m.SerialModeValue()));
    for (int i = 0; i < 16; ++i)
        put(104 + i, G_SystemUsedTSLAddressIndex[i]);
    // The length and checksum come last because the CRC covers the bytes patched above. For 121
    // bytes the length is stored as 0x00, 0x79 and the CRC runs over bytes 4 to 120, 117 in all.
    // Fewer than four bytes have no room for this header.
    if (kept >= 4) {
        out[0] = static_cast<BYTE>(kept >> 8);
        out[1] = static_cast<BYTE>(kept & 0xFF);
        const WORD crc = CRC16(out.data() + 4, kept - 4);
        out[2] = static_cast<BYTE>(crc >> 8);
        out[3] = static_cast<BYTE>(crc & 0xFF);
    }
    return out;
}

void W_ControlWnd::SaveModules(ExitSaveState& st) {
    const bool save = st.decision == ExitDecision::Save, keep = st.decision == ExitDecision::Keep;
    for (int link = 1; link <= 10; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
        for (int g = 0; g < groups; ++g) {
            if (m_pOption) m_pOption->SelectGroup(g);
            for (int mi = 0; mi < std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers); ++mi) {
                const tgroupmember e = G_GroupMember[g][mi];
                const int id = e.id, sid = e.sid;
                // Members of other links and empty slots are not this link's to save.
                if (id >= kModuleIDs || sid >= kOutputs || GroupMemberLink(e) != link) continue;
                tmodule& m = G_Module[link][id];
                const int type = m.I_Style;
                if (type == kEmptyStyle) continue;
                const DWORD date = G_ZOLNet[link].m_BIOSver[id];

                // a. The serial pass-through mode as stored.
                if (keep && m.B_SerialAMode != m.B_SerialAModeStored && m.B_SerialAModeStored >= 0 &&
                    m.B_SerialAModeStored < 4)
                    G_ZOLNet[link].PLOX_Set_SerialComA(id, kSerialComACode[m.B_SerialAModeStored]);

                // b. The member becomes current, as the panel's selection makes it.
                if (m_pOption) {
                    m_pOption->SelectLinkModule(link, id);
                    m_pOption->SelectSubID(sid, 1);
                }
                // Set here as well, so the later steps find the right current member even when
                // there is no option panel.
                G_V = {link, id, sid};

                // c, d. Modules that detect their display resolution read it back first.
                if (m_ExitAfterRestore == 0 && type == 18 && (m.B_OutputModeOption & 1) &&
                    m.B_SubType < 0x80) {
                    SetCursor(LoadAppCursor(186));
                    RefitOstrellPresets(id, 0, 2, 0);
                }
                if (m_ExitAfterRestore == 0 && type == 17 && !(m.BrennicOptions() & 0x20) &&
                    m.AudioStateBit7 == 1) {
                    SetCursor(LoadAppCursor(186));
                    RetrieveResolution(id, 0, 4, 0, 0);
                }

                // e. The normal layout.
                SetCursor(LoadAppCursor(186));
                // Has to come before the preset is written below, which would otherwise save the
                // record with the special layout still in it.
                RestoreSpecialLayoutCopies(*this, link, id);

                // f.
                if (!((type & 0x80) || (type >= 17 && type <= 20))) continue;
                // Only styles with bit 7 set, or 17 to 20, get this far. Style 0x88, for example,
                // gives "Latest.N08".
                const std::string name = LatestPresetName(type);
                const bool isNew = !IsListed(link, id, sid, name);
                const int boardClass = G_ZOLNet[link].m_BoardClass[id];
                // Board classes 2 and 3 write through SavePresetFile, where target matters; other
                // classes export without it. A failure is noted only for targets 1 and 3, which
                // the Keep branch below passes; Save passes 0 or 4.
                auto savePreset = [&](int target) {
                    if (boardClass == 2 || boardClass == 3) {
                        if (!SavePresetFile(link, id, sid, target, name) && (target == 1 || target == 3))
                            NoteUnsaved(st, name, link, id);
                    } else {
                        ExportPresetZOL4(link, id, name, true);
                    }
                };

                // g. The preset on the PC.
                if (type == 19 && date <= kLatestPerOutputAfter) {
                    // At or below this version the preset is written through output 0, whichever
                    // member is being visited and whatever the decision.
                    if (m_ExitAfterRestore == 0)
                        WriteLatestPreset(date < kLatestGP1Below ? kLatestOneOutput : kLatestAllMeterOutputs,
                                          link, id, 0);
                } else if (save) {
                    savePreset(type == 18 ? 4 : 0);
                    if (isNew) {
                        // A reference to the list's own count: the increment after the row is
                        // filled makes the new file part of the count handed to
                        // UploadModulePresets. A full list takes no new row.
                        int& n = Imbeded_nFile[link][id][sid];
                        if (n >= 0 && n < kPresetFileRows) {
                            std::string folder;
                            GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id),
                                                static_cast<BYTE>(sid), &folder);
                            G_PresetFileNames[link][id][sid][n] = name;
                            G_PresetFilePaths[link][id][sid][n] = folder + name;
                            // A plain Save marks the new row 2. If the decision was Keep until the
                            // baud-rate report turned it into Save, only modules whose rate
                            // changed get 2 and the others get 0.
                            const bool mark = (!st.declined && !st.report) ||
                                              (st.declined && st.report && G_BaudChanged[link][id] == 1);
                            G_PresetFileState[link][id][sid][n] = mark ? 2 : 0;
                            ++n;
                        }
                    }
                } else if (type == 19 && m_ExitAfterRestore == 0 &&
                           !(G_SimulationMode == 2 && !G_DefaultBackupPath.empty())) {
                    WriteLatestPreset(kLatestOneOutput, link, id, sid);
                }

                // h. Uploads.
                if (save) {
                    SetProgressText("Upload Module IP: " + G_LinkAddressText[link] + IdText(id) +
                                    " Preset Files!!");
                    // A failure here is shown at once and not added to st.unsaved; the upload
                    // below still goes ahead.
                    if ((type & 0x7F) == 15 && date > 0x20060101u) {
                        int none = 0;
                        if (!G_ZOLNet[link].PLOX_ReadWriteFile(id, 9, const_cast<char*>(name.c_str()),
                                                               nullptr, &none, 0))
                            MessageBox(this, name + " preset file save data failure", "Error", MB_ICONHAND);
                    }
                    UploadModulePresets(link, id, sid, Imbeded_nFile[link][id][sid], type, 1, 1,
                                        G_SystemAgiState == 1 ? 1 : 0);
                }

                // i. Kept modules keep their "Latest" and system files up to date.
                if (keep && m_ExitAfterRestore == 0) {
                    bool goOn = true;
                    if (type == 19) {
                        // Above this version only the module's last output goes on, so its system
                        // files are sent once: with four outputs, sid 0 to 2 stop here and sid 3
                        // continues.
                        if (date > 0x20080101u && sid != m.B_SubIdCount - 1) goOn = false;
                        if (goOn) {
                            SetProgressText("Upload Module IP: " + G_LinkAddressText[link] + IdText(id) +
                                            " Preset Files!!");
                            std::string folder;
                            GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id),
                                                static_cast<BYTE>(sid), &folder);
                            std::vector<BYTE> sys = RefreshTEQModuleSys(link, id, sid, folder + "Module.sys");
                            if (!sys.empty() && !WriteToModule(link, id, "Module.sys", sys, 0))
                                NoteUnsaved(st, "Module.sys", link, id);
                        }
                    } else {
                        // Style 19 has its Latest handled in step g; the other styles do it here.
                        savePreset(type == 18 ? 3 : 1);
                    }
                    if (goOn) {
                        BuildSoftwareInf(link, id, type);
                        std::vector<BYTE> inf(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize);
                        if (!WriteToModule(link, id, "Software.inf", inf, sid))
                            NoteUnsaved(st, "Software.inf", link, id);
                        // Must follow the Module.sys and Software.inf writes, so that the flash
                        // step comes after both files were sent.
                        if (type == 19 && !G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, 0))
                            NoteUnsaved(st, "Flash", link, id);
                    }
                }

                // j. The group files to the master.
                if (save && id == G_ConnectToPcID[link] && (type & 0x7F) != 13 && (type & 0x7F) != 15 &&
                    G_ZOLNet[link].m_BoardClass[id] == 1)
                    UploadGroupFiles(link, id, G_GroupFileCount[link], type, 1);
            }
        }
    }
}
