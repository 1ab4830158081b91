// The write-and-verify test of the module files (command 1485): detection again, the group table and
// the mirror's files written back to every group member and burnt, then read back and compared with
// what the modules held at the start.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection.h"
#include "startup/module_sync.h"

namespace {

constexpr int kMirrorReadMax = 10240;
constexpr int kPassPauseMs = 2000;

// The length and CRC words of a module file as read from the module.
struct FileHead {
    bool read = false;
    WORD length = 0;
    WORD crc = 0;
};

struct MemberHeads {
    FileHead latest, moduleSys;
};

using StartHeads = MemberHeads[kModuleIDs][kOutputs];

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// Every member of every group, as (id, sid) within the module table.
template <class F> void ForEachGroupMember(F visit) {
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        const int members = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
        for (int k = 0; k < members; ++k) {
            const tgroupmember& m = G_GroupMember[g][k];
            if (m.id < kModuleIDs && m.sid < kOutputs) visit(m.id, m.sid);
        }
    }
}

FileHead ReadHead(int link, int id, int sid, const char* name) {
    FileHead head;
    std::vector<BYTE> image;
    if (!ReadModuleFile(link, id, sid, name, &image) || image.size() < 4) return head;
    const int type = G_Module[link][id].I_Style;
    head.read = true;
    head.length = FileHeadWord(image, 0, type);
    head.crc = FileHeadWord(image, 2, type);
    return head;
}

MemberHeads ReadHeads(int link, int id, int sid) {
    return {ReadHead(link, id, sid, "Latest"), ReadHead(link, id, sid, "Module.sys")};
}

// A mirror file of at most kMirrorReadMax bytes; false when it cannot be opened, or when it is longer
// (a cut copy is never written to a module).
bool ReadMirrorFile(const std::string& path, std::vector<BYTE>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(kMirrorReadMax + 1, 0);
    in.read(reinterpret_cast<char*>(out->data()), kMirrorReadMax + 1);
    const std::streamsize n = in.gcount();
    if (n > kMirrorReadMax) return false;
    out->resize(static_cast<size_t>(n));
    return true;
}

bool WriteToModule(int link, int id, int sid, const char* name, std::vector<BYTE> bytes) {
    int length = static_cast<int>(bytes.size());
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, const_cast<char*>(name),
                                             reinterpret_cast<char*>(bytes.data()), &length,
                                             static_cast<unsigned char>(sid)) == 1;
}

// The trace of a file that came back as it was at the start, or the warning when it did not. A file
// that could not be read, then or now, never counts as unchanged.
void Compare(const char* name, const FileHead& start, const FileHead& now) {
    if (start.read && now.read && start.length == now.length && start.crc == now.crc) {
        char text[160];
        std::snprintf(text, sizeof text, "%s%s CRC and File Size OK  0x%x len %d",
                      std::string(67, '-').c_str(), name, now.crc, now.length);
        Trace(text);
        return;
    }
    MessageBox(nullptr, std::string(name) + " CRC or File Size error", "WARNING", MB_ICONEXCLAMATION);
}

void VerifyMember(int link, int id, int sid, const MemberHeads& start) {
    std::vector<BYTE> image;
    if (BuildSystemAgiImage(link, id, image) > 0) WriteToModule(link, id, sid, "System.agi", image);
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    for (const char* name : {"System.agi", "Latest", "Module.sys"}) {
        if (!ReadMirrorFile(folder + name, &image)) return;
        WriteToModule(link, id, sid, name, image);
    }
    // A refused burn (-1) is as failed as an unanswered one (0).
    if (G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, static_cast<unsigned char>(sid)) <= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "ID %d Sid %d", id + 1, sid + 1);
        MessageBox(nullptr, std::string(text) + "Burn file to flash Error...", "Error", MB_ICONSTOP);
    }
    const MemberHeads now = ReadHeads(link, id, sid);
    Compare("Latest", start.latest, now.latest);
    Compare("Module.sys", start.moduleSys, now.moduleSys);
}

bool IsLink(int link) {
    return link >= 1 && link <= 10;
}

} // namespace

void D_ConfigurationReport::RunRepeatedSyncTest(int rounds) {
    StartHeads start = {};
    const int first = G_V.G_nCom;
    if (IsLink(first))
        ForEachGroupMember([&](int id, int sid) { start[id][sid] = ReadHeads(first, id, sid); });

    int count = 1, left = rounds;
    for (bool firstPass = true; rounds == 0 || left-- > 0; firstPass = false) {
        if (!firstPass) Sleep(kPassPauseMs);
        char text[192];
        std::snprintf(text, sizeof text, "%sCount %d ", std::string(137, '-').c_str(), count);
        Trace(text);
        if (G_CommMode == 1 || G_CommMode == 2)
            G_ZOLNet[1].CloseNet();
        else if (IsLink(G_V.G_nCom))
            G_ZOLNet[G_V.G_nCom].CloseCOM();
        m_list->DeleteAllItems();
        DetectAndSyncModules();
        if (!m_FoundAny) continue;
        ++count;
        const int link = G_V.G_nCom;
        if (!IsLink(link)) continue;
        ForEachGroupMember([&](int id, int sid) { VerifyMember(link, id, sid, start[id][sid]); });
    }
}
