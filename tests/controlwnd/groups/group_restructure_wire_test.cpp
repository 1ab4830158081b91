// Return Group Index to Default and One Module Per Group on the wire of an emulated board: the purge of
// the preset files on the modules and in the mirror, the layout files kept and renamed, Module.sys and
// Software.inf read back by an independent reader, the questions, the detection commands and the new
// group table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "audio/analog_meter_wnd.h"
#include "common/temp_dir.h"
#include "controlwnd/group_reset_steps.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/preset/preset_upload.h"
#include "output_mode_fixture.h"
#include "presets/preset_layout.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"
#include "trace_capture.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::group_restructure_wire_tests {
namespace {

constexpr UINT kReturnToDefault = 33032, kOnePerGroup = 33206;
constexpr DWORD kCurrent = 0x20120101;

using Bytes = std::vector<uint8_t>;

// A big-endian "Latest" whose header byte 3 is the output mode code.
Bytes ZolLatest(BYTE code) {
    std::vector<BYTE> f(4 + 100, 0);
    PutPresetWordAt(f, 4, 100, true);
    f[7] = code;
    SealPresetFile(f, true);
    return f;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Restructure : public OutputModeWire {
  protected:
    void SetUp() override {
        OutputModeWire::SetUp();
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
        clock.emplace();
        G_IsSystem_agi = 1;
        G_CurGroup.groupsInUse = 1;
        G_SystemAgiLoaded = 0;
        G_SystemAgiState = 1;
    }
    void TearDown() override {
        SetUserDialogAnswerer(nullptr);
        clock.reset();
        G_MasterID[kLink] = 0;
        G_IsSystem_agi = 0;
        G_SystemAgiLoaded = 0;
        G_DataRoot = savedRoot;
        for (int id = 0; id < kModuleIDs; ++id)
            for (int s = 0; s < kOutputs; ++s)
                Imbeded_nFile[kLink][id][s] = G_ModuleFileCount[kLink][id][s] = 0;
        OutputModeWire::TearDown();
    }
    // A found module in old group `group` (member appended; -1 none), answering the probes with its
    // sub-type.
    tmodule& Member(int group, int id, int type, int subType = 0, int outputs = 1) {
        tmodule& m = Module(id, type, 4, outputs);
        m.B_SubType = static_cast<BYTE>(subType);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = kCurrent;
        G_ZOLNet[kLink].m_BoardClass[id] = 2;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(subType);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        store.SetStyle(id, static_cast<uint8_t>(type & 0x7F));
        const BYTE speaker[4] = {static_cast<BYTE>(0x10 + id), 2, 3, 4};
        std::memcpy(m.B_SpeakerID, speaker, 4);
        for (int sid = 0; sid < outputs && group >= 0; ++sid) {
            m.B_GroupIndex[sid] = static_cast<BYTE>(group);
            AppendGroupMember(static_cast<BYTE>(group), static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
        }
        return m;
    }
    // A detect-capable 'z' ZOL-8000 with its "Latest".
    tmodule& Detecting(int group, int id, bool on = true) {
        tmodule& m = Member(group, id, 17, 3);
        m.B_GroupPerOutput = 1;
        m.MBStyle = 'z';
        m.BrennicOptions() = on ? 0 : 0x20;
        detectOn[id] = on;
        store.SetFile(id, "Latest", ZolLatest(2));
        return m;
    }
    std::string Folder(int id, int sid = 0) {
        std::string f;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id),
                            static_cast<BYTE>(sid), &f);
        std::filesystem::create_directories(f);
        return f;
    }
    // A preset file on the module and in the mirror, listed on both.
    void Preset(int id, const std::string& name, int sid = 0) {
        const Bytes data(40, static_cast<uint8_t>(name.size()));
        store.SetFile(id, name, data);
        std::ofstream(Folder(id, sid) + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), 40);
    }
    // The mirror's Module.sys, sized as its layout, with the old group at its place (the mirror lists
    // the presets of that group).
    void MirrorModuleSys(int id, int size, int groupAt, int width = 1) {
        Bytes data(static_cast<size_t>(size), 0x33);
        for (int i = 0; i < width; ++i)
            data[static_cast<size_t>(groupAt + i)] = G_Module[kLink][id].B_GroupIndex[0];
        std::ofstream(Folder(id) + "Module.sys", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), size);
    }
    // Lists every output's mirror folder into the file lists, as the download leaves them.
    void ListAll() {
        for (int f = 0; f < G_FoundCount[kLink]; ++f) {
            const int id = G_FoundID[kLink][f];
            const tmodule& m = G_Module[kLink][id];
            for (int s = 0; s < m.B_SubIdCount; ++s) {
                const int n = ListModuleFiles(kLink, id, s, m.I_Style, Folder(id, s));
                Imbeded_nFile[kLink][id][s] = G_ModuleFileCount[kLink][id][s] = n;
            }
        }
    }
    W_ControlWnd& MakeLink() {
        ListAll();
        W_ControlWnd& w = MakeQuiet();
        // The window read the mirror's Module.sys into the records: the detection states go back.
        for (const auto& [id, on] : detectOn) {
            tmodule& m = G_Module[kLink][id];
            m.B_GroupPerOutput = 1;
            m.MBStyle = 'z';
            m.BrennicOptions() = on ? 0 : 0x20;
        }
        G_pPresetFileHost = &loads;
        G_CurGroup.current = 0;
        G_MasterID[kLink] = G_GroupMember[0][0].id;
        G_V.G_nID = G_GroupMember[0][0].id;
        store.ClearFileEvents();
        return w;
    }
    // The command with its confirmation answered OK.
    void Confirm(W_ControlWnd& w, UINT id) {
        answers.Push(IDOK);
        Command(w, id);
    }
    // "key value" lines of the independent reader for a file in the given byte order.
    std::map<std::string, std::string> Reader(const Bytes& file, const std::string& order) {
        const std::string path = root.file("read.bin"), out = root.file("read.txt");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::string cmd =
            std::string(DEBIAN_PYTHON) + " " + MODULE_FILE_READER + " " + path + " " + order + " > " + out;
        std::map<std::string, std::string> keys;
        if (std::system(cmd.c_str()) != 0) return keys;
        std::ifstream in(out);
        for (std::string k, v; in >> k >> v;)
            keys[k] = v;
        return keys;
    }
    std::vector<std::string> Deleted(int id) {
        std::vector<std::string> out;
        for (const auto& e : store.FileEvents())
            if (e.kind == zolemu::FileEvent::Delete && e.id == id) out.push_back(e.name);
        return out;
    }
    std::vector<std::string> Asked() {
        std::vector<std::string> out;
        for (const auto& q : answers.Asked())
            out.push_back(q.text);
        return out;
    }
    // "id:type" of every RUV_ANY frame of types 24 and 26, with the payload of type 26.
    std::vector<std::string> DetectFrames() {
        std::vector<std::string> out;
        (void)Settled(emu);
        for (const auto& f : emu.Frames()) {
            if (!f.valid || f.rawData || f.data.size() < 2 || f.data[0] != 0x82) continue;
            if (f.data[1] != 24 && f.data[1] != 26) continue;
            std::string s = std::to_string(f.id) + ":" + std::to_string(f.data[1]);
            if (f.data[1] == 26 && f.data.size() >= 4)
                s += " " + std::to_string(f.data[2]) + " " + std::to_string(f.data[3]);
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> Texts(const std::string& prefix) {
        (void)Settled(emu);
        std::vector<std::string> out;
        for (const auto& t : store.Texts())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    static std::vector<std::string> Members(int g) {
        std::vector<std::string> out;
        for (int k = 0; k < G_GroupHeader.memberCount[g]; ++k)
            out.push_back(std::to_string(G_GroupMember[g][k].id) + "." +
                          std::to_string(G_GroupMember[g][k].sid));
        return out;
    }

    zolemu::FlashStore store{emu, model};
    std::map<int, bool> detectOn;
    RecordedLoads loads;
    guikit::DialogAnswers answers;
    TempDir root;
    std::string savedRoot;
};

// Old groups: 1 = {Ostrell 1, RUV-8001 2, family 15 module 3}, 2 = {ZOL-8000 0}; all on one output mode.
class ReturnToDefault : public Restructure {
  protected:
    void SetUp() override {
        Restructure::SetUp();
        Member(0, 1, 18, 0x80);
        Member(0, 2, 20);
        Member(0, 3, 0x8F);
        Detecting(1, 0);
        // Discovery order: the ZOL-8000 first.
        G_FoundCount[kLink] = 4;
        const int order[4] = {0, 1, 2, 3};
        std::copy(order, order + 4, G_FoundID[kLink]);
        Preset(0, "layout1.GP2");
        Preset(0, "layout2.GP2");
        Preset(0, "news.GP2");
        Preset(1, "scene.GP1");
        Preset(3, "morning.GP1");
        MirrorModuleSys(0, 164, 18);
        MirrorModuleSys(1, 330, 10);
        MirrorModuleSys(2, 146, 18);
        MirrorModuleSys(3, 263, 60);
    }
};

TEST_F(ReturnToDefault, CancelChangesNothing) {
    W_ControlWnd& w = MakeLink();
    answers.Push(IDCANCEL);
    Command(w, kReturnToDefault);
    EXPECT_EQ(Asked(), std::vector<std::string>{"This action will remove all Group index information. All "
                                                "Modules will belong to Group 1!"});
    EXPECT_TRUE(store.FileEvents().empty());
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_TRUE(std::filesystem::exists(Folder(0) + "news.GP2"));
    EXPECT_EQ(w.m_pProgress, nullptr);
}

TEST_F(ReturnToDefault, EveryOutputEndsInGroupOneWithItsFilesPurgedAndRewritten) {
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(Asked().size(), 1u) << "the confirmation alone: no question, no warning";

    // The table: one group in discovery order, in use, from System.agi.
    EXPECT_EQ(G_GroupHeader.groupCount, 1);
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0"}));
    EXPECT_EQ(G_IsSystem_agi, 1);
    EXPECT_EQ(G_CurGroup.groupsInUse, 1);
    EXPECT_EQ(G_SystemAgiLoaded, 1);
    EXPECT_EQ(G_SystemAgiState, 0);
    EXPECT_EQ(G_CurGroup.current, 0);
    EXPECT_EQ(G_V.G_nID, 0) << "group 1's first member selected";
    EXPECT_EQ(w.m_pOption->GroupCombo()->GetCount(), 1);
    EXPECT_EQ(G_GroupNameLen[0], 4);
    EXPECT_EQ(static_cast<BYTE>(G_GroupName[0][1]), 0x01);
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(G_Module[kLink][id].B_GroupIndex[0], 0) << id;

    // The modules keep only the layout files, renamed to group 1 by the one rename.
    const auto zol = store.FileNames(0);
    for (const char* gone : {"news.GP2", "layout1.GP2", "layout2.GP2"})
        EXPECT_EQ(std::count(zol.begin(), zol.end(), gone), 0) << gone;
    for (const char* kept : {"layout1.GP1", "layout2.GP1"})
        EXPECT_EQ(std::count(zol.begin(), zol.end(), kept), 1) << kept;
    EXPECT_FALSE(store.File(1, "scene.GP1"));
    EXPECT_FALSE(store.File(3, "morning.GP1"));
    // The mirror follows.
    EXPECT_FALSE(std::filesystem::exists(Folder(0) + "news.GP2"));
    EXPECT_FALSE(std::filesystem::exists(Folder(0) + "layout1.GP2"));
    EXPECT_TRUE(std::filesystem::exists(Folder(0) + "layout1.GP1"));
    EXPECT_FALSE(std::filesystem::exists(Folder(1) + "scene.GP1"));
    EXPECT_EQ(G_PresetFileNames[kLink][0][0][0], "layout1.GP1");
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 3) << "a 'z' module keeps three rows, the third empty";
    EXPECT_EQ(G_PresetFileNames[kLink][0][0][2], "");

    // Module.sys, on the PC and as uploaded, by the independent reader: true length, CRC, group 1.
    struct Layout {
        int id, size, groupAt;
        const char* order;
    };
    for (const Layout& l : {Layout{0, 164, 18, "big"}, Layout{1, 330, 10, "little"},
                            Layout{2, 146, 18, "little"}, Layout{3, 263, 60, "big"}}) {
        for (const Bytes& file :
             {ReadAll(Folder(l.id) + "Module.sys"), store.File(l.id, "Module.sys").value_or(Bytes{})}) {
            auto keys = Reader(file, l.order);
            EXPECT_EQ(keys["size"], std::to_string(l.size)) << l.id;
            EXPECT_EQ(keys["length"], std::to_string(l.size)) << l.id;
            EXPECT_EQ(keys["crc"], "ok") << l.id;
            ASSERT_GT(file.size(), static_cast<size_t>(l.groupAt));
            EXPECT_EQ(file[static_cast<size_t>(l.groupAt)], 0) << l.id;
        }
    }
    // Software.inf: 338 bytes, kind 1, the found modules, the module's own value.
    for (int id : {0, 1}) {
        const Bytes inf = ReadAll(Folder(id) + "Software.inf");
        auto keys = Reader(inf, id == 1 ? "little" : "big");
        EXPECT_EQ(keys["size"], "338");
        EXPECT_EQ(keys["length"], "338");
        EXPECT_EQ(keys["crc"], "ok");
        ASSERT_EQ(inf.size(), 338u);
        EXPECT_EQ(inf[4], 1);
        EXPECT_EQ(inf[5], 4);
        EXPECT_EQ(Bytes(inf.begin() + 7, inf.begin() + 11), (Bytes{0, 1, 2, 3}));
        EXPECT_EQ(inf[23], 0x10 + id);
        EXPECT_EQ(inf[27], 4) << "group 1's series length";
    }
    // The system files went before the upload: deleted, then written again.
    const auto deleted = Deleted(1);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "System.agi"), 1);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "Software.inf"), 1);
    EXPECT_TRUE(store.File(1, "System.agi"));
    EXPECT_EQ(w.m_pProgress, nullptr);
}

TEST_F(ReturnToDefault, ALinkWithoutGroupsTouchesNoPresetAndRewritesNoModuleSys) {
    G_IsSystem_agi = 0;
    G_CurGroup.groupsInUse = 0;
    W_ControlWnd& w = MakeLink();
    const Bytes before = ReadAll(Folder(1) + "Module.sys");
    Confirm(w, kReturnToDefault);
    EXPECT_TRUE(store.File(0, "news.GP2"));
    EXPECT_TRUE(store.File(1, "scene.GP1"));
    EXPECT_TRUE(std::filesystem::exists(Folder(0) + "news.GP2"));
    EXPECT_EQ(ReadAll(Folder(1) + "Module.sys"), before);
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0"}));
    EXPECT_EQ(G_IsSystem_agi, 1);
}

TEST_F(ReturnToDefault, AListedNameThePcRefusesIsSkippedAndNotDeleted) {
    W_ControlWnd& w = MakeLink();
    const int n = G_ModuleFileCount[kLink][1][0];
    G_ModuleFileNames[kLink][1][0][n] = "../escape.GP1";
    G_ModuleFileNames[kLink][1][0][n + 1] = "stray.GP1";
    G_ModuleFileCount[kLink][1][0] = n + 2;
    Confirm(w, kReturnToDefault);
    const auto deleted = Deleted(1);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "../escape.GP1"), 0);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "stray.GP1"), 1);
}

TEST_F(ReturnToDefault, ARefusedPresetDeleteIsReportedAndTheWalkGoesOn) {
    W_ControlWnd& w = MakeLink();
    store.RefuseDeletes(1);
    Confirm(w, kReturnToDefault);
    const auto asked = Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "scene.GP1 preset file delete data failure"), 1);
    EXPECT_FALSE(std::filesystem::exists(Folder(1) + "scene.GP1")) << "the PC copy goes all the same";
    EXPECT_FALSE(store.File(3, "morning.GP1"));
}

TEST_F(ReturnToDefault, WithoutAnUploadingMasterTheFilesStayDeletedAndAWarningSaysSo) {
    for (int id = 0; id < 4; ++id)
        G_ZOLNet[kLink].m_BoardClass[id] = 1;
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find("Save System Files to Flash"), std::string::npos);
    EXPECT_FALSE(store.File(1, "System.agi"));
    EXPECT_EQ(G_CurGroup.groupsInUse, 0);
    EXPECT_EQ(G_IsSystem_agi, 1);
}

TEST_F(ReturnToDefault, ADetectingModuleWithoutKindZLosesItsLayoutFiles) {
    G_Module[kLink][0].MBStyle = 0;
    W_ControlWnd& w = MakeLink();
    G_Module[kLink][0].MBStyle = 0;
    Confirm(w, kReturnToDefault);
    const auto zol = store.FileNames(0);
    for (const char* gone : {"layout1.GP2", "layout1.GP1", "news.GP2"})
        EXPECT_EQ(std::count(zol.begin(), zol.end(), gone), 0) << gone;
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 0) << "not put back into the list";
}

TEST_F(ReturnToDefault, ARefusedLayoutWriteKeepsTheOldFileAndNamesIt) {
    TraceCapture trace;
    W_ControlWnd& w = MakeLink();
    store.RefuseWriteData(1);
    Confirm(w, kReturnToDefault);
    EXPECT_TRUE(store.File(0, "layout1.GP2")) << "read whole, written new, and only then the old deleted";
    EXPECT_FALSE(store.File(0, "layout1.GP1"));
    EXPECT_TRUE(std::filesystem::exists(Folder(0) + "layout1.GP2"));
    EXPECT_TRUE(trace.Has("Layout file not renamed: layout1.GP2"));
    EXPECT_TRUE(store.File(0, "layout2.GP1"));
}

TEST_F(ReturnToDefault, TheProgressWindowFollowsTheWalk) {
    W_ControlWnd& w = MakeLink();
    store.RefuseDeletes(1);
    std::string action, file;
    int low = -1, high = -1, pos = -1;
    SetUserDialogAnswerer([&](const UserDialogRequest& q) {
        UserDialogAnswer a;
        a.result = IDOK;
        if (q.text.find("delete data failure") == std::string::npos || !w.m_pProgress) return a;
        // Mid-walk: the first member of old group 1 has its presets purged.
        D_Progress& p = *w.m_pProgress;
        action = p.m_Status->GetWindowText();
        file = p.m_Second->GetWindowText();
        p.m_Progress->GetRange(low, high);
        pos = p.m_Progress->GetPos();
        guikit::SaveScreenshot(&p, "restructure_progress_walk");
        return a;
    });
    Command(w, kReturnToDefault);
    EXPECT_EQ(action, "Delete System.agi And Refresh Module.sys !!");
    EXPECT_EQ(file, "");
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3) << "the old group's member count";
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(w.m_pProgress, nullptr);
}

TEST_F(ReturnToDefault, MoreThanSixtyWalkedEntriesGiveMoreGroupsAndAllMembersInGroupOne) {
    // Old group 1 holds 59 entries without a module before the Ostrell's.
    const tgroupmember ostrell = G_GroupMember[0][0];
    for (int k = 0; k < 59; ++k) {
        G_GroupMember[0][k] = tgroupmember{};
        G_GroupMember[0][k].id = 255;
        G_GroupMember[0][k].sid = 255;
    }
    G_GroupMember[0][59] = ostrell;
    G_GroupHeader.memberCount[0] = 60;
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(G_GroupHeader.groupCount, 2) << "1 + (61 - 1) / 60";
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0"}));
    EXPECT_EQ(G_GroupHeader.memberCount[1], 0);
    EXPECT_EQ(w.m_pOption->GroupCombo()->GetCount(), 2);
    EXPECT_FALSE(store.File(1, "scene.GP1"));
}

// An older TEQ: its presets deleted under sub-ID 0, its labels reset, the trace of its meter sub-units.
TEST_F(Restructure, AnOlderTEQIsPurgedUnderSubIdZeroAndItsLabelsReset) {
    tmodule& teq = Member(0, 0, 19);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20070101;
    teq.B_TEQInNSid[0] = 0;
    teq.B_TEQInNSid[1] = teq.B_TEQInNSid[2] = teq.B_TEQInNSid[3] = 0xFF;
    MirrorModuleSys(0, 121, 75, 4);
    Preset(0, "talk.GP1");
    TraceCapture trace;
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    EXPECT_FALSE(store.File(0, "talk.GP1"));
    for (const auto& e : store.FileEvents()) {
        if (e.kind == zolemu::FileEvent::Delete && e.name == "talk.GP1") {
            EXPECT_EQ(e.sid, 0);
        }
    }
    const auto blocks = store.TEQBlocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_TRUE(blocks.front().label);
    ASSERT_EQ(blocks.front().records.size(), 64u);
    const auto& last = blocks.front().records.back();
    EXPECT_EQ(last[1], 63) << "label ID";
    EXPECT_EQ(std::string(last.begin() + 16, last.begin() + 19), "TEQ");
    EXPECT_TRUE(trace.Has("B_TEQInNSid 0 255 255 255"));
    // Its Module.sys on the module, rebuilt from sub-ID 0, names group 1.
    const Bytes sys = store.File(0, "Module.sys").value_or(Bytes{});
    ASSERT_EQ(sys.size(), 121u);
    EXPECT_EQ(Reader(sys, "big")["crc"], "ok");
    EXPECT_EQ(Bytes(sys.begin() + 75, sys.begin() + 79), (Bytes{0, 0, 0, 0}));
}

// The older TEQ's sub-unit 0 holds the meters of sub-units 0 and 1: the meters its windows mark go off in
// one block under sub-ID 0, those of other sub-units and unmarked ones stay out, and the windows go.
TEST_F(Restructure, AnOlderTEQSwitchesOffTheMarkedMetersAndLosesTheirWindows) {
    tmodule& teq = Member(0, 0, 19, 0, 2);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20070101;
    teq.B_TEQInNSid[0] = teq.B_TEQInNSid[1] = 0;
    teq.B_TEQInNSid[2] = teq.B_TEQInNSid[3] = 0xFF;
    MirrorModuleSys(0, 121, 75, 4);
    W_ControlWnd& w = MakeLink();
    struct Item {
        int window, at;
        BYTE flags, meter;
    };
    // The windows record their destruction: later steps may make new ones in the same places.
    std::vector<int> destroyed;
    struct RecordedMeter : W_AnalogMeterWnd {
        RecordedMeter(W_ControlWnd& w, int index, std::vector<int>& log)
            : W_AnalogMeterWnd(&w, kLink, 0, 0, index), index(index), log(log) {}
        ~RecordedMeter() override { log.push_back(index); }
        int index;
        std::vector<int>& log;
    };
    for (int k : {0, 1})
        G_pTEQMeterWnd[kLink][0][0][k] = std::make_unique<RecordedMeter>(w, k, destroyed);
    for (const Item& i :
         {Item{0, 0, 0x80, 3}, Item{0, 1, 0x00, 5}, Item{1, 0, 0x80, 70}, Item{1, 1, 0x81, 130}}) {
        auto& slot = G_pTEQMeterWnd[kLink][0][0][i.window];
        slot->m_MeterInfo[static_cast<size_t>(i.at) * 17] = i.flags;
        slot->m_MeterInfo[static_cast<size_t>(i.at) * 17 + 1] = i.meter;
    }
    store.ClearTEQBlocks();
    Confirm(w, kReturnToDefault);
    (void)Settled(emu);
    // The block right after the 64 label items.
    const auto blocks = store.TEQBlocks();
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_TRUE(blocks[0].label);
    ASSERT_EQ(blocks[0].records.size(), 64u);
    ASSERT_FALSE(blocks[1].label);
    const auto& meters = blocks[1].records;
    ASSERT_EQ(meters.size(), 2u) << "meter 5 unmarked, meter 130 of sub-unit 2";
    EXPECT_EQ(meters[0][1], 3);
    EXPECT_EQ(meters[1][1], 70);
    for (const auto& item : meters)
        EXPECT_EQ(std::count(item.begin(), item.end(), 0), 16) << "control 0, every other field 0";
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1}));
}

// An Ostrell that detects its resolution is refitted at the read-back: the "Latest" the upload left on
// the module read into the mirror and loaded from there.
TEST_F(Restructure, AnOstrellThatDetectsIsRefittedAtTheReadBack) {
    Member(0, 0, 0x8F);
    tmodule& ostrell = Member(0, 1, 18, 0);
    ostrell.B_OutputModeOption = 1;
    MirrorModuleSys(0, 263, 60);
    MirrorModuleSys(1, 330, 10);
    W_ControlWnd& w = MakeLink();
    G_Module[kLink][1].B_OutputModeOption = 1;
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(ReadAll(Folder(1) + "Latest"), store.File(1, "Latest").value_or(Bytes{}));
    EXPECT_EQ(loads.loads, std::vector<std::string>{Folder(1) + "Latest 0"}) << "the Ostrell's alone";
    EXPECT_EQ(w.m_pProgress, nullptr);
}

// Group 1 in full-screen presentation (a link without groups: no walk leaves it): the selection ends on
// its first member in full screen, not on its first member.
TEST_F(Restructure, GroupOneInFullScreenSelectsItsFullScreenMember) {
    G_IsSystem_agi = 0;
    G_CurGroup.groupsInUse = 0;
    for (int id : {0, 1, 2})
        Member(-1, id, 0x8F);
    G_Module[kLink][1].B_FullScreen[0] = 1;
    W_ControlWnd& w = MakeLink();
    G_MasterID[kLink] = 0;
    G_V.G_nID = 0;
    G_GroupFullScreen[0] = 1;
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0", "2.0"}));
    EXPECT_EQ(G_V.G_nID, 1);
    EXPECT_TRUE(PanelRefreshed());
}

// No detecting module walked: the found ZOL-8000s follow the last found one's detection.
TEST_F(Restructure, WithoutADetectingMemberTheFoundModulesFollowTheLastFound) {
    Member(0, 1, 0x8F);
    MirrorModuleSys(1, 263, 60);
    Detecting(-1, 0, false);
    Detecting(-1, 2, true);
    W_ControlWnd& w = MakeLink();
    G_MasterID[kLink] = 1;
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(G_Module[kLink][0].BrennicOptions() & 0x20, 0) << "detection on, as the last found module";
    const auto frames = DetectFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "0:24"), 1);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "2:24"), 0) << "the last found module itself";
    EXPECT_EQ(Members(0), (std::vector<std::string>{"1.0", "0.0", "2.0"}));
}

// Cascade-in differs inside group 1: every later ZOL-8000 takes the first member's bit.
TEST_F(Restructure, GroupOneTakesItsFirstMembersCascadeIn) {
    Detecting(0, 0);
    Detecting(0, 1);
    MirrorModuleSys(0, 164, 18);
    MirrorModuleSys(1, 164, 18);
    W_ControlWnd& w = MakeLink();
    G_Module[kLink][0].B_ExtOutput[3] = 0x08;
    G_Module[kLink][1].B_ExtOutput[3] = 0x00;
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(G_Module[kLink][1].B_ExtOutput[3] & 0x08, 0x08);
    const auto frames = DetectFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "1:24"), 1);
}

// Two detecting ZOL-8000s on one output mode: no question, no resolution reset, and the group command
// carries the last member's byte.
TEST_F(Restructure, DetectingModulesOnOneModeGetTheGroupCommand) {
    Detecting(0, 0);
    Detecting(1, 1);
    MirrorModuleSys(0, 164, 18);
    MirrorModuleSys(1, 164, 18);
    G_LinkInUse[kLink] = 1;
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0"}));
    EXPECT_EQ(DetectFrames(), (std::vector<std::string>{"0:24", "0:26 0 0"}))
        << "the first member follows the last, then the group command";
    EXPECT_EQ(Texts("zp 010000 l \"Latest\"").size(), 1u) << "group 1 reloads once, after the read-back";
    EXPECT_EQ(G_Module[kLink][1].BrennicOptions() & 0x20, 0) << "detection stays on";
}

// Two detecting ZOL-8000s on different output modes: question B alone. The resolution reset runs the
// group initialisation, whose group reset keeps the module resolutions: it switches detection off on
// every member, last to first, and reloads the group's "Latest". With the last found module no longer
// detecting, no group command follows; the read-back reloads "Latest" again.
TEST_F(Restructure, DetectingModulesAskQuestionBAndTheResetKeepsTheResolution) {
    Detecting(0, 0);
    Detecting(1, 1).B_OutputMode[0] = 1;
    MirrorModuleSys(0, 164, 18);
    MirrorModuleSys(1, 164, 18);
    G_LinkInUse[kLink] = 1;
    W_ControlWnd& w = MakeLink();
    answers.Push(IDOK);
    answers.Push(IDYES);
    Command(w, kReturnToDefault);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "The Resolution of each ID is differently!! \n Are you continuing?( \"Yes\" : Set "
                        "Resolution 1024x768 (60Hz))");
    EXPECT_EQ(Members(0), (std::vector<std::string>{"0.0", "1.0"}));
    EXPECT_EQ(DetectFrames(), (std::vector<std::string>{"1:24", "0:24"}));
    for (int id : {0, 1})
        EXPECT_EQ(G_Module[kLink][id].BrennicOptions() & 0x20, 0x20) << id;
    EXPECT_EQ(Texts("zp 010000 l \"Latest\"").size(), 2u) << "the group reset's reload, then step 16's";
    EXPECT_EQ(w.m_KeepModuleResolution, 0);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0) << "the panel's reset flag is clear";
    EXPECT_TRUE(w.m_pOption->GroupCombo()->GetCount() == 1);
    EXPECT_EQ(w.m_pProgress, nullptr);
}

// Output modes that differ: question A, with No changing nothing and Yes resetting every group.
class ResolutionQuestion : public ReturnToDefault {
  protected:
    void SetUp() override {
        ReturnToDefault::SetUp();
        G_Module[kLink][3].B_OutputMode[0] = 1;
        G_LinkInUse[kLink] = 1;
    }
    const std::string kQuestionA =
        "The Resolution of each ID is differently!! \n Are you continuing?( \"Yes\" : "
        "Set default Resolution 1024x768@60Hz VESA)";
};

TEST_F(ResolutionQuestion, NoLeavesTheDetectionBytesAsTheyWere) {
    W_ControlWnd& w = MakeLink();
    answers.Push(IDOK);
    answers.Push(IDNO);
    Command(w, kReturnToDefault);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], kQuestionA);
    EXPECT_EQ(G_Module[kLink][0].BrennicOptions() & 0x20, 0);
    EXPECT_EQ(DetectFrames(), (std::vector<std::string>{"0:24", "0:24"})) << "off, then back on";
    EXPECT_TRUE(store.File(0, "news.GP2"));
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(w.m_pProgress, nullptr);
}

// The reset runs group 1's initialisation: with "UseBroadcastLoadFile" 1 its group reset, which reloads
// group 1's "Latest" (the read-back does not: group 1's last member does not detect). The progress
// window stays through the read-backs that open their own and closes at the end.
TEST_F(ResolutionQuestion, YesResetsEachGroupThroughGroupInitialisation) {
    W_ControlWnd& w = MakeLink();
    answers.Push(IDOK);
    answers.Push(IDYES);
    std::string action;
    clock->OnSleep([&](DWORD ms) {
        if (ms != 2000 || !w.m_pProgress) return;
        action = w.m_pProgress->m_Status ? w.m_pProgress->m_Status->GetWindowText() : "";
        guikit::SaveScreenshot(w.m_pProgress, "restructure_progress");
    });
    Command(w, kReturnToDefault);
    EXPECT_EQ(Texts("zp 010000 l \"Latest\"").size(), 1u);
    EXPECT_EQ(w.m_nOutputModeIndex, 0)
        << "the group's first member's output mode index, on a board of class 2";
    const auto sleeps = clock->Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 2000u), 1);
    EXPECT_EQ(action, "Setting default resolution 1024x768@60Hz!!");
    EXPECT_EQ(G_Module[kLink][3].B_OutputMode[0], 0);
    EXPECT_EQ(w.m_pProgress, nullptr);
    EXPECT_EQ(G_pControlProgress, nullptr);
}

// Without the broadcast the initialisation sets each module's mode itself: the group's members on a
// board of class 2 or 3, every found module on another class. Either way 1024x768 (code 2).
class ResetOnBoardClass : public ResolutionQuestion, public ::testing::WithParamInterface<int> {};

TEST_P(ResetOnBoardClass, EveryModuleGetsTheDefaultMode) {
    for (int id = 0; id < 4; ++id)
        G_ZOLNet[kLink].m_BoardClass[id] = static_cast<BYTE>(GetParam());
    G_Module[kLink][0].B_OutputMode[0] = 5; // group 1's first member after the rebuild
    const int savedBroadcast = G_UseBroadcastLoadFile;
    G_UseBroadcastLoadFile = 0;
    W_ControlWnd& w = MakeLink();
    answers.Push(IDOK);
    answers.Push(IDYES);
    Command(w, kReturnToDefault);
    G_UseBroadcastLoadFile = savedBroadcast;
    for (int id = 0; id < 4; ++id) {
        EXPECT_EQ(Count([&](CZOL_Net& n) { n.ZOL_Setmode(id, 2, 0); }), 1) << id;
        EXPECT_EQ(G_Module[kLink][id].B_OutputMode[0], 0) << id;
    }
    EXPECT_EQ(w.m_nOutputModeIndex, GetParam() == 1 ? 0 : 5)
        << "the list's first entry, or the index group 1's first member held";
    EXPECT_TRUE(Texts("zp 010000 l").empty()) << "no group reset";
}

INSTANTIATE_TEST_SUITE_P(Classes, ResetOnBoardClass, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 1 ? std::string("FoundModules") : std::string("GroupMembers");
                         });

TEST_F(ReturnToDefault, DifferentTimingsAreWarnedAndSetToVesa) {
    G_Module[kLink][3].B_OutputTiming[0] = 0x04;
    W_ControlWnd& w = MakeLink();
    Confirm(w, kReturnToDefault);
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1],
              "The Output timing of each ID is differently!! \n Set Output Timing to Default \"VESA\"");
    EXPECT_EQ(Texts("zm "), std::vector<std::string>{"zm 010000 252"});
    EXPECT_EQ(G_Module[kLink][3].B_OutputTiming[0], 0x0C);
}

// One Module Per Group: a ZOL-8000, a TEQ with two sub-units and a ZOL-8000 whose detection is off last.
class OnePerGroup : public Restructure {
  protected:
    void SetUp() override {
        Restructure::SetUp();
        Detecting(0, 0);
        tmodule& teq = Member(0, 1, 19, 0, 2);
        teq.B_TEQInNSid[0] = 0;
        teq.B_TEQInNSid[1] = 1;
        Detecting(0, 2, false);
        MirrorModuleSys(0, 164, 18);
        MirrorModuleSys(1, 121, 75, 4);
        MirrorModuleSys(2, 164, 18);
        Preset(0, "layout1.GP1");
        Preset(2, "layout3.GP1");
        Preset(2, "old.GP1");
    }
};

TEST_F(OnePerGroup, EveryOutputGetsAGroupOfItsOwnInDiscoveryOrder) {
    W_ControlWnd& w = MakeLink();
    Confirm(w, kOnePerGroup);
    EXPECT_EQ(Asked().front(), "This action will set one module per group! Are you sure you want to proceed");
    ASSERT_EQ(G_GroupHeader.groupCount, 4);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(G_GroupHeader.memberCount[g], 1);
    EXPECT_EQ(Members(1), std::vector<std::string>{"1.0"});
    EXPECT_EQ(Members(2), std::vector<std::string>{"1.1"});
    EXPECT_EQ(Members(3), std::vector<std::string>{"2.0"});
    EXPECT_EQ(G_Module[kLink][2].B_GroupIndex[0], 3);
    // The TEQ's sub-units take consecutive numbers in its Module.sys, on the PC and on the module.
    for (const Bytes& file :
         {ReadAll(Folder(1) + "Module.sys"), store.File(1, "Module.sys").value_or(Bytes{})}) {
        auto keys = Reader(file, "big");
        EXPECT_EQ(keys["size"], "121");
        EXPECT_EQ(keys["crc"], "ok");
        ASSERT_EQ(file.size(), 121u);
        EXPECT_EQ(file[75], 1);
        EXPECT_EQ(file[76], 2);
    }
    // The last ZOL-8000's layout file follows its group, ".GP4"; the others go.
    EXPECT_TRUE(store.File(2, "layout3.GP4"));
    EXPECT_FALSE(store.File(2, "layout3.GP1"));
    EXPECT_FALSE(store.File(2, "old.GP1"));
    EXPECT_TRUE(std::filesystem::exists(Folder(2) + "layout3.GP4"));
    EXPECT_TRUE(store.File(0, "layout1.GP1")) << "already in its group";
    EXPECT_EQ(Texts("zp 000000 l"), std::vector<std::string>{"zp 000000 l \"Latest\""});
    const auto sleeps = clock->Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 300u), 1);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(G_V.G_nID, 0);
}

TEST_F(OnePerGroup, AGroupWhoseLastMemberDoesNotDetectGetsNoGroupCommand) {
    W_ControlWnd& w = MakeLink();
    Confirm(w, kOnePerGroup);
    const auto frames = DetectFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "0:26 0 0"), 1) << "group 1: the ZOL-8000 detects";
    for (const auto& f : frames)
        EXPECT_NE(f.rfind("0:26 3", 0), 0u) << "group 4's last member has detection off";
}

TEST_F(OnePerGroup, TheWindowsOfEveryGroupButGroupOneAreHidden) {
    W_ControlWnd& w = MakeLink();
    W_ImageWnd* other = G_pImageWnd[kLink][2][0][0];
    ASSERT_NE(other, nullptr);
    other->ShowWindow(SW_SHOW);
    Confirm(w, kOnePerGroup);
    EXPECT_FALSE(other->IsWindowVisible()) << "group 4's member";
    EXPECT_EQ(G_CurGroup.current, 0);
}

// The TEQ of groups 2 and 3 (dated firmware: the meter windows of each sub-ID) and the last ZOL-8000's
// clock leave the canvas with group 1.
TEST_F(OnePerGroup, TheMeterAndClockWindowsOfOtherGroupsAreHidden) {
    G_ZOLNet[kLink].m_MBDBIOSver[2] = twin.m_MBDBIOSver[2] = kCurrent;
    G_Module[kLink][2].B_Clock[0].ClockFlags = 1;
    W_ControlWnd& w = MakeLink();
    std::vector<W_AnalogMeterWnd*> meters;
    for (int sid : {0, 1}) {
        auto& slot = G_pTEQMeterWnd[kLink][1][sid][0];
        if (!slot) slot = w.CreateAnalogMeterWnd(kLink, 1, sid, 0);
        slot->ShowWindow(true);
        meters.push_back(static_cast<W_AnalogMeterWnd*>(slot.get()));
    }
    W_ClockWnd* clock = G_pClockWnd[kLink][2][0];
    ASSERT_NE(clock, nullptr);
    clock->ShowWindow(SW_SHOW);
    Confirm(w, kOnePerGroup);
    for (int sid : {0, 1}) {
        ASSERT_EQ(G_pTEQMeterWnd[kLink][1][sid][0].get(), meters[static_cast<size_t>(sid)]) << sid;
        EXPECT_FALSE(meters[static_cast<size_t>(sid)]->m_Wnd.IsWindowVisible()) << sid;
    }
    EXPECT_FALSE(clock->IsWindowVisible());
}

TEST_F(OnePerGroup, ARefusedGroupDetectionShowsTheFailureAndEnds) {
    W_ControlWnd& w = MakeLink();
    store.RefuseGroupResolution(1);
    Confirm(w, kOnePerGroup);
    const auto asked = Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Detect Display Resolution failure!!");
    EXPECT_TRUE(Texts("zp 000000 l").empty()) << "no read-back after the failure";
    EXPECT_EQ(w.m_pProgress, nullptr);
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(G_GroupHeader.groupCount, 4) << "the new table stays";
}

} // namespace
} // namespace controlwnd_test::group_restructure_wire_tests
