// The group preset dialog over the control window and the emulated link: members of a group on link 1
// with their types, sub-IDs, dates and board classes, the dialog run with a typed name and OK, and the
// message boxes with what the progress window showed when each was asked.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "moduledb/groups/group_layout_state.h"
#include "platform/data_root.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "presets_fixture.h"
#include "startup/progress_window.h"
#include "zolemu/flash_store.h"

namespace presets_test {

struct AskedBox {
    std::string caption, text;
    UINT flags = 0;
    std::string status, file; // the progress window's two lines at the time; empty without one
    int pos = -1;             // its bar
    int captionIndex = -1;    // its caption index
};

inline std::vector<AskedBox>& GroupBoxes() {
    static std::vector<AskedBox> boxes;
    return boxes;
}

inline AskedBox SnapshotBox(const std::string& caption, const std::string& text, UINT flags) {
    AskedBox b{caption, text, flags, {}, {}, -1, -1};
    if (G_pControlWnd && G_pControlWnd->m_pProgress) {
        D_Progress* p = G_pControlWnd->m_pProgress;
        if (p->m_Status) b.status = p->m_Status->GetWindowText();
        if (p->m_Second) b.file = p->m_Second->GetWindowText();
        if (p->m_Progress) b.pos = p->m_Progress->GetPos();
        b.captionIndex = p->m_nCaption;
    }
    return b;
}

class GroupSaveTest : public PresetsTest {
  protected:
    using D = D_OpenSaveGroupFile;

    void SetUp() override {
        PresetsTest::SetUp();
        savedRoot_ = GetDataRoot();
        SetDataRoot(root_.path());
        G_InitialDataIni = root_.path() + "/Korvane_ZOL/JRPInitialdata.ini";
        std::filesystem::create_directories(root_.path() + "/Korvane_ZOL/Temporary");
        G_MasterID[kLink] = 0;
        G_FoundCount[kLink] = 0;
        G_ModuleCount = 0;
        std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
        GroupBoxes().clear();
        replies_.clear();
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            UserDialogAnswer a;
            GroupBoxes().push_back(SnapshotBox(r.caption, r.text, r.flags));
            if (onBox_) onBox_();
            if (!replies_.empty()) {
                a.result = replies_.front();
                replies_.pop_front();
            } else {
                a.result = IDOK;
            }
            return a;
        });
        ctrl_zol::HostHooks hooks;
        hooks.messageBox = [](const std::string& caption, const std::string& text, UINT flags) {
            GroupBoxes().push_back(SnapshotBox(caption, text, flags));
        };
        ctrl_zol::SetHostHooks(hooks);
        for (int id = 0; id < kModuleIDs; ++id) {
            link.store->ForgetFiles(id);
            link.store->KeepFilesPerSubId(id, false);
        }
        link.store->RefuseDeletes(0);
        link.store->RefuseStoreSetting(0);
        link.store->RefuseWriteData(0);
        link.store->RefuseBurn(0);
        link.store->ClearFileEvents();
    }
    void TearDown() override {
        SetUserDialogAnswerer({});
        for (int id = 0; id < kModuleIDs; ++id) {
            G_ZOLNet[kLink].m_Style[id] = 0;
            link.store->KeepFilesPerSubId(id, false);
        }
        std::memset(G_ModuleFileCount, 0, sizeof G_ModuleFileCount);
        std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
        G_GroupFileCount[kLink] = 0;
        G_IsSystem_agi = 0;
        G_InitialDataIni.clear();
        SetDataRoot(savedRoot_);
        PresetsTest::TearDown();
    }

    // Module id of this type at the emulator and on link 1 (found once), its sub-ID sid a member of group
    // `group`, dated `date`, of board class `boardClass`.
    tmodule& Member(int id, int type, int sid, int group, DWORD date, int boardClass) {
        link.Module(id, type & 0x7F);
        link.store->KeepFilesPerSubId(id);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = std::max<BYTE>(m.B_SubIdCount, static_cast<BYTE>(sid + 1));
        m.B_SubIdMask = static_cast<BYTE>((1 << m.B_SubIdCount) - 1);
        m.B_GroupIndex[sid] = static_cast<BYTE>(group);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            m.B_ImageCount[s] = 1;
            m.B_OutputSize[s] = {1920, 1080};
            m.B_FullScreenImage[s] = kNoFullScreenImage;
        }
        G_ZOLNet[kLink].m_BIOSver[id] = date;
        G_ZOLNet[kLink].m_BoardClass[id] = static_cast<BYTE>(boardClass);
        if (std::find(G_FoundID[kLink], G_FoundID[kLink] + G_FoundCount[kLink], id) ==
            G_FoundID[kLink] + G_FoundCount[kLink]) {
            G_FoundID[kLink][G_FoundCount[kLink]++] = id;
            ++G_ModuleCount;
        }
        AppendGroupMember(static_cast<BYTE>(group), static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
        return m;
    }

    // Rows of the PC's list of (id, sid), in state 0 and on the module.
    static void Hold(int id, int sid, const std::vector<std::string>& names) {
        for (size_t k = 0; k < names.size(); ++k) {
            G_PresetFileNames[kLink][id][sid][k] = names[k];
            G_ModuleFileNames[kLink][id][sid][k] = names[k];
            G_PresetFilePaths[kLink][id][sid][k] = PresetMirrorFolder(kLink, id, sid) + names[k];
            G_PresetFileState[kLink][id][sid][k] = 0;
        }
        Imbeded_nFile[kLink][id][sid] = static_cast<int>(names.size());
        G_ModuleFileCount[kLink][id][sid] = static_cast<int>(names.size());
    }
    static std::vector<std::string> Names(int count, const std::string& stem, const std::string& ext) {
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k)
            names.push_back(stem + std::to_string(k) + ext);
        return names;
    }

    // Opens the dialog in mode with the current selection, types name and presses OK; true when the
    // dialog closed with OK. `script` acts before the name is typed.
    bool Run(const std::string& name, int mode = 1, const std::function<void(D&)>& script = {}) {
        D d(nullptr, mode);
        bool leftOpen = false;
        const INT_PTR result = guikit::RunModal(
            d,
            [&](CDialog& dlg) {
                guikit::ProcessEvents(20);
                if (script) script(static_cast<D&>(dlg));
                guikit::TypeText(&dlg, D::IDC_FILE_NAME, name);
                guikit::Click(&dlg, IDOK);
                guikit::ProcessEvents(20);
                lastResultPath_ = static_cast<D&>(dlg).m_strResultPath;
            },
            &leftOpen);
        return result == IDOK && !leftOpen;
    }

    // Opens the dialog in mode, runs script on it and cancels it.
    void Open(int mode, const std::function<void(D&)>& script) {
        D d(nullptr, mode);
        guikit::RunModal(d, [&](CDialog& dlg) {
            guikit::ProcessEvents(20);
            script(static_cast<D&>(dlg));
            guikit::Click(&dlg, IDCANCEL);
        });
    }

    // "kind id/sid name" of every file event at the emulator (W write, D delete, S setting stored, B burn),
    // "!" after a refused one.
    std::vector<std::string> Events(int id = -1) {
        std::vector<std::string> out;
        for (const zolemu::FileEvent& e : link.store->FileEvents())
            if (id < 0 || e.id == id)
                out.push_back(std::string(1, "WDSB"[e.kind]) + " " + std::to_string(e.id) + "/" +
                              std::to_string(e.sid) + (e.name.empty() ? "" : " " + e.name) +
                              (e.done ? "" : " !"));
        return out;
    }

    std::string DataFolder() const { return root_.path() + "/Korvane_ZOL/"; }

    std::deque<int> replies_;
    std::function<void()> onBox_; // runs at each message box of the dialog, before it is answered
    std::string savedRoot_;
    std::string lastResultPath_;
};

} // namespace presets_test
