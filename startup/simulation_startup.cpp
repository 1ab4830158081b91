// The simulated start-ups: module tables from the simulator program's "ZOL4_SIM.SET" (mode 1) or
// from the simulation table (mode 2), every link object in its no-input/output state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "moduledb/exported_helpers.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/identification.h"
#include "startup/module_sys_decode.h"
#include "startup/run_folder.h"
#include "startup/simulation.h"

namespace {

// Fills the link, module and group tables of a simulated start-up from stored data, after setting
// the link objects' send state to 1. One path reads "ZOL4_SIM.SET" and decodes a model file for
// the module outputs; the other walks the rows of the simulation table and afterwards the members
// of the resulting groups. Both reset the detection results before counting modules in, enter the
// run folder before making mirror folders, and assign outputs through SetGroupMember. The current
// link in G_V.G_nCom is shared state that must be set before folders are made. A FALSE result can
// leave these tables half filled.
constexpr int kSimLinks = 100;
constexpr int kSimIDs = 16;
// 4900 values of four bytes: 100 link flags, then three tables of 100 links by 16 IDs, so 4 * (100
// + 3 * 1600) = 19600.
constexpr std::size_t kSimSetSize = 19600;

std::string Format(const char* format, int a, int b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

void MakeFolder(const std::string& folder) {
    std::error_code ec;
    // The error-code overload keeps a folder that cannot be made from throwing out of the
    // start-up; a folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
}

// The mirror folder of a module (output sid) on the current link, created.
void MakeModuleFolders(int type, int id, int sid, int outputs) {
    const std::string temp = G_DataRoot + G_TempFolder;
    // Types 19 and 20 get an additional folder named by output count and 1-based ID: a type-20
    // module with two outputs and ID 0 gets "RUV8001_2_1".
    if (type == 19) MakeFolder(temp + Format("/TEQJ1_%d_%d/", outputs, id + 1));
    if (type == 20) MakeFolder(temp + Format("/RUV8001_%d_%d/", outputs, id + 1));
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
    MakeFolder(folder);
}

void ReadBIOSText(int link, int id) {
    // Zeroed first, so that the text is empty if the call writes nothing.
    unsigned char text[128] = {};
    G_ZOLNet[link].PLOX_Get_BIOSVersion(id, 0, text);
    G_Module[link][id].B_BIOSText = reinterpret_cast<const char*>(text);
}

// 99 marks a free entry of the link list. The found IDs are not cleared, because their entries
// count only up to G_FoundCount.
void ResetDetectionResults() {
    G_ModuleCount = 0;
    G_LinkCount = 0;
    G_LinkScanCount = 0;
    for (int n = 1; n <= 10; ++n) {
        G_LinkList[n] = 99;
        G_FoundCount[n] = 0;
    }
    G_LinkList[0] = 99;
}

// The module's I_Style must be set before the call, as the family flag is taken from it. The ID is
// stored only while there is room in the link's list, but both counters advance regardless.
void FoundModule(int link, int id) {
    if (G_FoundCount[link] < kModuleIDs) G_FoundID[link][G_FoundCount[link]] = id;
    ++G_FoundCount[link];
    ++G_ModuleCount;
    const int family = G_Module[link][id].I_Style & 0x7F;
    if (family == 8 || family == 9 || family == 11)
        G_HasOldFamilyModule = 1;
    else
        G_HasNewFamilyModule = 1;
}

// ---- Mode 1 -------------------------------------------------------------------------------

// The four tables of "ZOL4_SIM.SET"; all zero when the file cannot be read.
struct tsimset {
    std::vector<int> values = std::vector<int>(kSimSetSize / 4, 0);
    int LinkFlag(int link) const { return values[static_cast<std::size_t>(link - 1)]; }
    int Table(int table, int link, int id) const {
        // Links count from 1 and IDs from 0. Table 1, link 2, ID 3 is value 100 + 1600 + 16 + 3 =
        // 1719.
        return values[100 + static_cast<std::size_t>(table) * kSimLinks * kSimIDs +
                      static_cast<std::size_t>(link - 1) * kSimIDs + static_cast<std::size_t>(id)];
    }
};

tsimset ReadSimSet(const std::string& path) {
    tsimset set;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or short file returns the zeroed set, in which no link flag is 1, so the start-up
    // goes on and finds no modules. Bytes beyond the expected size are ignored.
    if (bytes.size() < kSimSetSize) return set;
    // The values are little-endian. The top byte is shifted as unsigned so that it can fill the
    // sign bit: four bytes of 0xFF become -1, the value the start-up tests for an absent module.
    for (std::size_t i = 0; i < set.values.size(); ++i)
        set.values[i] = static_cast<int>(bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                                         (static_cast<unsigned>(bytes[4 * i + 3]) << 24));
    return set;
}

// The model file of a simulated module output; empty when the model has none.
std::string ModelFileName(int type, int subType, int sid) {
    const int family = type & 0x7F;
    if (type == 20) return "RUV8001.sys";
    if (family == 16) return "Module8004a" + std::to_string(sid) + ".sys";
    if (family == 15) {
        switch (subType) {
        case 0:
            return "RUV8004aa.sys";
        case 1:
            return "RUV8004dE.sys";
        case 4:
        case 8:
            return "RUV8004UE.sys";
        case 5:
            return "RUV8004P.sys";
        case 6:
            return "RUV8004UD.sys";
        case 7:
            return "RUV8004a.sys";
        default:
            return "";
        }
    }
    if (type == 19) return "TEQ8032.sys";
    if (type == 17) {
        // Indexed by sub-type. The empty entries at 9 and 11 keep the later names in place, and
        // AcceptedSubType turns those two numbers into 0 before they get here.
        static const char* const kNames[13] = {"ZOL8002v.sys",    "ZOL8004v.sys",
                                               "ZOL8004c.sys",    "ZOL8004d.sys",
                                               "ZOL8004U.sys",    "ZOL8008c.sys",
                                               "ZOL8008d.sys",    "ZOL8008U.sys",
                                               "Ostrell2v.sys",   "",
                                               "Ostrell2a2v.sys", "",
                                               "Ostrell2u2v.sys"};
        return subType >= 0 && subType < 13 ? kNames[subType] : "";
    }
    return "";
}

// The bytes of a model file that are used, by the model's layout.
int ModelFileBytes(int type) {
    if (type == 20) return 147;
    if (type == 19) return 121;
    if (type == 17) return 164;
    return 263; // families 15 and 16
}

// An unsupported number becomes sub-type 0 instead of stopping the start-up. For type 17 the
// accepted numbers are exactly those with a model file: 0 to 8, 10 and 12.
int AcceptedSubType(int type, int subType) {
    const int family = type & 0x7F;
    if (family == 13 || family == 15 || family == 16 || family == 18)
        return subType >= 0 && subType <= 9 ? subType : 0;
    if (type == 20) return subType >= 0 && subType <= 2 ? subType : 0;
    if (type == 17 || type == 19)
        return (subType >= 0 && subType <= 8) || subType == 10 || subType == 12 ? subType : 0;
    return 0;
}

// The first of the 50 groups with room for one more output: 15 members, 4 more per RUV-8016 member.
int GroupWithRoom(int link) {
    for (int g = 0; g < 50; ++g) {
        int wide = 0;
        for (int m = 0; m < G_GroupHeader.memberCount[g] && m < kMaxGroupMembers; ++m) {
            const int id = G_GroupMember[g][m].id;
            if (id < kModuleIDs && (G_Module[link][id].I_Style & 0x7F) == 16) ++wide;
        }
        if (G_GroupHeader.memberCount[g] < 15 + 4 * wide) return g;
    }
    return -1;
}

// The found IDs of the link as the group-name area's first name.
void NameGroupByFoundIDs(int link) {
    const int count = std::clamp(G_FoundCount[link], 0, kGroupNameSize);
    G_GroupNameLen[0] = static_cast<BYTE>(count);
    for (int i = 0; i < count; ++i)
        G_GroupName[0][i] = static_cast<char>(G_FoundID[link][i]);
    PackGroupNames();
}

// ---- Mode 2 -------------------------------------------------------------------------------

const std::vector<int>& AllowedCodes(int type, int subType) {
    static const std::vector<int> kFamily15 = {24, 25, 1,  2,  15, 22, 23, 9,  20, 35, 27, 10, 26, 36, 40, 43,
                                               45, 56, 42, 31, 30, 32, 29, 38, 34, 33, 39, 28, 37, 41, 46};
    static const std::vector<int> kType17 = {1,  2,  15, 22, 9,  20, 35, 10, 26, 36, 40, 45,
                                             42, 31, 30, 32, 29, 38, 34, 39, 28, 37, 41, 46,
                                             47, 11, 48, 49, 12, 21, 50, 51, 52, 53};
    static const std::vector<int> kType18 = {1,  2,  15, 22, 9,  20, 35, 45, 42, 31, 30, 32,
                                             29, 38, 34, 46, 47, 11, 48, 49, 12, 21, 50, 51};
    static const std::vector<int> kType18Wide = {1,  2,  15, 22, 9,  20, 35, 45, 10, 40, 26, 36,
                                                 42, 31, 30, 32, 29, 38, 34, 46, 39, 41, 28, 37,
                                                 47, 11, 48, 49, 12, 21, 50, 51, 52, 53};
    static const std::vector<int> kType19 = {1,  2,  15, 22, 9,  20, 35, 10, 26, 36, 40, 45,
                                             42, 31, 30, 32, 29, 38, 34, 39, 28, 37, 41, 46};
    static const std::vector<int> kType20 = {1,  2,  15, 22, 9,  20, 35, 45, 10, 40, 26, 36,
                                             42, 31, 30, 32, 29, 38, 34, 46, 39, 41, 28, 37};
    static const std::vector<int> kNone;
    if ((type & 0x7F) == 15) return kFamily15;
    switch (type) {
    case 17:
        return kType17;
    case 18:
        return (subType & 0x80) ? kType18Wide : kType18;
    case 19:
        return kType19;
    case 20:
        return kType20;
    default:
        return kNone;
    }
}

// Two lookups: the code gives a mode index, and that index gives the position of the name. An
// unknown code shows the name of index 0.
std::string ResolutionName(int code) {
    const int index = OutputModeIndexOfCode(code);
    return G_ResolutionName[G_ModeNameIndex[index < 0 ? 0 : index]];
}

// The format must take an integer and then a string, in that order, as both formats below do.
void ResolutionWarning(const char* format, int id, const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, format, id, name.c_str());
    MessageBox(nullptr, text, "WARNING", MB_OK | MB_ICONEXCLAMATION);
}

void StopError(const std::string& text) {
    MessageBox(nullptr, text, "Error", MB_OK | MB_ICONSTOP);
}

constexpr const char* kEmptyResolution = "Physical ID:%d resolution is empty, it will be setting %s  ";
constexpr const char* kResolutionSet = "Physical ID:%d resolution will be setting %s  ";

} // namespace

// The send state is set on links 0 to 14 before either path touches a link. Any mode other than 1
// runs from the simulation table.
BOOL CGlimmerlyApp::RunSimulationStartup() {
    for (int link = 0; link < 15; ++link)
        G_ZOLNet[link].SendState(1);
    if (G_SimulationMode == 1) return RunSimulatorProgramStartup();
    return RunSimulatorConfigStartup();
}

BOOL CGlimmerlyApp::RunSimulatorProgramStartup() {
    if (MessageBox(nullptr, "Simulation Mode!!", G_ProgramName, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
        return FALSE;
    EnterRunFolder(RunFolderName(false, 1, 0));
    MakeFolder(G_DataRoot + G_TempFolder);
    G_CurGroup.groupsInUse = 1;
    G_CurGroup.singleGroup = 1;
    G_IsSystem_agi = 1;
    G_CommMode = 0;

    const tsimset set = ReadSimSet(G_DataRoot + G_DataFolder + "/ZOL4_SIM.SET");

    ResetDetectionResults();
    G_V.G_nID = 0;
    G_V.G_nCom = 1;
    ResetGroupTable();
    G_IsSystem_agi = 1;
    G_CurGroup.current = 0;

    // The file describes 100 links, but only the first ten are used. Each of them counts as
    // scanned, even when its flag leaves it out.
    for (int n = 1; n <= 10; ++n) {
        CZOL_Net& net = G_ZOLNet[n];
        net.SendState(1);
        ++G_LinkScanCount;
        if (set.LinkFlag(n) != 1) continue;
        unsigned char identity[2] = {255, 255};
        net.OpenCOM(n, 14400, identity);
        // Set before the ID loop, because MakeModuleFolders builds its paths for the current link.
        G_V.G_nCom = n;
        for (int id = 0; id < kModuleIDs; ++id) {
            tmodule& m = G_Module[n][id];
            const int type = set.Table(1, n, id);
            // Table 1 holds the type and table 2 the sub-type. An ID is empty when its type is 255
            // or its table 0 value is -1, and it is then neither counted nor grouped.
            if (type == 255 || set.Table(0, n, id) == -1) {
                m.I_Style = kEmptyStyle;
                continue;
            }
            m.I_Style = type;
            const int family = type & 0x7F;
            const bool four = family == 16 || type == 19;
            m.B_SubIdCount = four ? 4 : 1;
            m.B_SubIdMask = four ? 0x0F : 0x01;
            m.B_SubType = static_cast<BYTE>(AcceptedSubType(type, set.Table(2, n, id)));

            for (int s = 0; s < kOutputs; ++s) {
                // The mask is read again on each pass because a type-20 module starts with output
                // 0 only and widens its mask further down. With sub-type 1 the first pass sets
                // mask 3, and the loop then also handles output 1.
                if (!(m.B_SubIdMask & (1 << s))) continue;
                // A TEQ module's one model file is that of output 0.
                if (type != 19 || s == 0) {
                    const std::string name = ModelFileName(type, m.B_SubType, s);
                    std::ifstream model(G_DataRoot + G_DataFolder + "/" + name, std::ios::binary);
                    if (name.empty() || !model) return FALSE;
                    std::vector<BYTE> bytes(static_cast<std::size_t>(ModelFileBytes(type)));
                    model.read(reinterpret_cast<char*>(bytes.data()),
                               static_cast<std::streamsize>(bytes.size()));
                    const int got = static_cast<int>(model.gcount());
                    // The first two bytes give the length, high byte first. Decoding uses the
                    // smaller of that and the bytes read: a stated 164 with 150 read decodes 150,
                    // and a file under two bytes decodes none.
                    const int stated = got >= 2 ? (bytes[0] << 8) | bytes[1] : 0;
                    BYTE groups[4];
                    DecodeModuleSys(n, id, s, bytes.data(), std::min(got, stated), groups);
                }
                if (type == 20) {
                    static const BYTE kCounts[3] = {1, 2, 4};
                    static const BYTE kMasks[3] = {1, 3, 15};
                    // The remainder keeps the index inside the three-entry tables; sub-types 0, 1
                    // and 2 mean one, two and four outputs.
                    m.B_SubIdCount = kCounts[m.B_SubType % 3];
                    m.B_SubIdMask = kMasks[m.B_SubType % 3];
                    for (int o = 0; o < m.B_SubIdCount; ++o)
                        m.B_ImageCount[o] = 1;
                }
                net.ZOL_Setmode(id, 2, static_cast<unsigned char>(s));
                net.SetStyle_OnSimulation(id, type, m.B_SubType);
                if (type == 19) ReadBIOSText(n, id);
                MakeModuleFolders(type, id, s, m.B_SubIdCount);
            }

            m.B_BoardClass = net.m_BoardClass[id];
            if (family == 13 || family == 15 || family == 16 || family == 17 || family == 18) {
                ReadBIOSText(n, id);
                unsigned char state = 0;
                net.RUV_GetAudioBoardState(id, &state, 0);
                if (type == 17) {
                    char line[64];
                    std::snprintf(line, sizeof line, "Nport %d ID %d GetUBData %x", n, id, state);
                    JRP_TRACE_DATA(line);
                }
                DecodeBoardState(n, id, state);
            }

            // A second pass, run once the mask is final, so that the added outputs of a type-20
            // module are grouped too. A group is sought for each output separately, so one
            // module's outputs may land in different groups; 255 marks an output that found none.
            for (int s = 0; s < kOutputs; ++s) {
                if (!(m.B_SubIdMask & (1 << s))) continue;
                const int g = GroupWithRoom(n);
                m.B_GroupIndex[s] = g < 0 ? 255 : static_cast<BYTE>(g);
                if (g >= 0)
                    SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(s), n);
            }
            FoundModule(n, id);
        }
        // A link without modules is closed and not listed, which keeps G_LinkList dense: modules
        // on links 2 and 5 give entries 0 and 1. The address text is the link number padded to two
        // digits, "02" for link 2.
        if (G_FoundCount[n] == 0) {
            net.CloseCOM();
        } else {
            G_LinkList[G_LinkCount++] = n;
            G_LinkAddressText[n] = Format("%.2d", n);
        }
    }
    // The first link with modules becomes the current one, or link 1 if there are none. The group
    // name is built from that link's IDs alone, so this must come before the naming.
    G_V.G_nCom = G_LinkCount > 0 ? G_LinkList[0] : 1;
    NameGroupByFoundIDs(G_V.G_nCom);
    return TRUE;
}

// Works in three stages: the address of the group's first row selects the link, the rows then fill
// the module and group tables, and finally the module files are created or restored member by
// member. The file stage relies on the groups and output modes settled in the row stage.
BOOL CGlimmerlyApp::RunSimulatorConfigStartup() {
    G_CurGroup.singleGroup = 0;
    // Comes before the reset, so a cancelled dialog or a failed load keeps the earlier detection
    // results.
    if (!LoadSimulatorConfig()) return FALSE;

    for (int n = 1; n <= 10; ++n)
        G_ConnectToPcID[n] = 99;
    ResetDetectionResults();

    const int first = G_SimHeader[kSimHeaderFirstRow];
    const int rows = G_SimHeader[kSimHeaderRows];
    if (rows == 0) return TRUE; // no module: start-up reports it
    const tsimmodule& head = G_SimModule[first];
    const DWORD address = head.Address();
    int link = 1;
    // The first row's address decides for the whole group. 1 to 10 is a COM link and is used as
    // the link number; any larger value is a network address on link 1, which a type-20 first
    // module may not have.
    if (address >= 1 && address <= 10) {
        G_CommMode = 0;
        link = static_cast<int>(address);
    } else if (address == 0) {
        StopError("IP address error!! Check again!!");
        return FALSE;
    } else if (head.type == 20) {
        StopError("COM# error!!  Check again!!");
        return FALSE;
    } else {
        G_CommMode = 1;
    }

    // Must follow ResetDetectionResults, which would put 99 back into the list and clear the link
    // count.
    G_LinkList[0] = link;
    G_LinkScanCount = 10;
    G_ModuleCount = 0;
    G_LinkCount = 1;
    G_V.G_nID = 0;
    G_V.G_nCom = link;
    G_IsSystem_agi = 1;
    G_CurGroup.current = 0;
    CZOL_Net& net = G_ZOLNet[link];
    net.SendState(1);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    unsigned char identity[2] = {255, 255};
    net.NetConnect(0, text, identity);
    G_LinkIP[link] = address;
    G_LinkAddressText[link] = G_CommMode == 0 ? Format("%.2d", link) : std::string(text);

    // These two members carry the group index and resolution from row to row in the loop below.
    // They start with the first row's values, and an empty resolution becomes code 2 after a
    // warning.
    m_SimGroupIndex = head.groupIndex;
    m_SimGroupResolution = head.outputMode;
    if (m_SimGroupResolution == 0) {
        ResolutionWarning(kEmptyResolution, head.moduleID, ResolutionName(2));
        m_SimGroupResolution = 2;
    }

    // Holds the (ID, output) pairs already taken, so that a second row with the same ID is
    // refused.
    std::set<std::pair<int, int>> used;
    for (int r = first; r < first + rows && r < kSimModuleRows; ++r) {
        tsimmodule& row = G_SimModule[r];
        const int id = row.moduleID;
        if (id == 255 || id >= kModuleIDs) {
            StopError("Please check the \"Physical ID\" settings!!");
            return FALSE;
        }
        if (G_FoundCount[link] < kModuleIDs) G_FoundID[link][G_FoundCount[link]] = id;
        ++G_FoundCount[link];
        ++G_ModuleCount;
        tmodule& m = G_Module[link][id];
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        // The count is 1 on entry and may grow during the first pass: a type-19 or type-20 row
        // with three outputs sets count 3 and mask 7, and the loop then runs for outputs 1 and 2
        // as well.
        for (int s = 0; s < m.B_SubIdCount; ++s) {
            net.SetStyle_OnSimulation(id, row.type, 0);
            ReadBIOSText(link, id);
            m.I_Style = row.type;
            m.B_SubType = row.subType;
            m.B_GroupIndex[s] = row.groupIndex;
            if (row.type != 19) m.B_ImageCount[s] = row.imageCount;
            if (row.type == 17 && (row.subType == 16 || row.subType == 18 || row.subType == 20))
                G_ProductMode = 1;
            if (row.type == 17 && (row.subType == 64 || row.subType == 65)) G_ProductMode = 2;
            // The copy is taken before the resolution is settled, so during the first pass it
            // holds the output mode as configured, while the table row receives the corrected one
            // further down.
            std::memcpy(m.B_SimRow, &row, sizeof m.B_SimRow);
            if (s == 0 && (row.type == 19 || row.type == 20)) {
                static const BYTE kMasks[5] = {1, 1, 3, 7, 15};
                const int outputs = row.outputCount >= 1 && row.outputCount <= 4 ? row.outputCount : 1;
                m.B_SubIdCount = static_cast<BYTE>(outputs);
                m.B_SubIdMask = kMasks[outputs];
            }

            if (!used.insert({id, s}).second) {
                StopError(
                    Format("There is an Physical ID:%d conflict with another module on the system", id));
                return FALSE;
            }

            int resolution = row.outputMode;
            // In a text configuration the rows of a group share the resolution of its first row.
            // If that is 2, a following row with 0 takes 2 silently, and one with 9 is set to 2
            // with a warning. A new group index starts a new shared value; only the preceding
            // group is remembered, so a group's rows need to be adjacent. A folder configuration
            // keeps each row's own value here.
            if (!m_SimFromFolder) {
                if (row.groupIndex == m_SimGroupIndex) {
                    if (resolution == 0) resolution = m_SimGroupResolution;
                    if (resolution != m_SimGroupResolution) {
                        ResolutionWarning(kResolutionSet, id, ResolutionName(m_SimGroupResolution));
                        resolution = m_SimGroupResolution;
                    }
                } else {
                    m_SimGroupIndex = row.groupIndex;
                    if (resolution == 0) {
                        ResolutionWarning(kEmptyResolution, id, ResolutionName(2));
                        resolution = 2;
                    }
                    m_SimGroupResolution = resolution;
                }
            }

            if (row.type == 18 && !(row.subType & 0x80)) m.B_ImageCount[s] = 4;
            if (row.type == 19) {
                m.B_ModelBytes[0] = row.subType;
                m.B_ModelBytes[1] = row.options;
            }

            const std::vector<int>& allowed = AllowedCodes(row.type, row.subType);
            // Checked after the group rule, and for folder configurations too. Code 10 on a
            // type-18 row is kept if the sub-type has bit 0x80 and otherwise becomes 2. The
            // group's shared value is not changed by this.
            if (std::find(allowed.begin(), allowed.end(), resolution) == allowed.end()) {
                ResolutionWarning(kResolutionSet, id, ResolutionName(2));
                resolution = 2;
            }
            // LoadSimulatedModuleFiles reads the mode from here by module ID when it builds the
            // default presets.
            m_SimOutputMode[id] = resolution;
            row.outputMode = static_cast<BYTE>(resolution);

            // Protocol 0 gives 4, protocol 1 gives 2, and anything else, including 255 for an
            // unknown name, gives 0. An analog family-15 row adds 0x40, so protocol 0 then ends as
            // 0x44.
            m.B_SerialMode = row.serialProtocol == 0 ? 4 : row.serialProtocol == 1 ? 2 : 0;
            if ((row.type & 0x7F) == 15 && row.signalKind == 1) m.B_SerialMode |= 0x40;

            SetGroupMember(row.groupIndex, static_cast<BYTE>(id), static_cast<BYTE>(s), link);
        }
    }

    // One name serves twice: it is the run folder entered here and the subfolder looked for inside
    // the folder the user chose.
    const std::string backup = RunFolderName(G_CommMode != 0, link, address);
    EnterRunFolder(backup);
    MakeFolder(G_DataRoot + G_TempFolder);

    if (m_SimFromFolder) {
        const std::string source = m_SimFolder + "/" + backup;
        const std::string destination = G_DataRoot + G_TempFolder + "/";
        // A failed copy is tried once more after two seconds before the start-up gives up.
        if (!CopyFolderTree(source, destination, backup, 0)) {
            Sleep(2000);
            if (!CopyFolderTree(source, destination, backup, 0)) {
                StopError("Restore Information Error!! Copy File Error");
                return FALSE;
            }
        }
        // The group tables are read from the first module's restored folder, so this has to follow
        // the copy. If "System.agi" is absent, the groups built from the rows stay in force; if it
        // opens but yields no bytes, the start-up ends.
        std::string folder;
        GetModuleTempFolder(head.type, head.moduleID, 0, &folder);
        std::ifstream agi(folder + "System.agi", std::ios::binary);
        if (agi) {
            std::vector<BYTE> bytes(kSystemAgiMaxSize);
            agi.read(reinterpret_cast<char*>(bytes.data()), kSystemAgiMaxSize);
            const int got = static_cast<int>(agi.gcount());
            if (got <= 0) {
                StopError("Read Backup System.agi file error!!");
                return FALSE;
            }
            LoadSystemAgiImage(bytes.data(), got, &G_GroupHeader, &G_GroupMember, head.type);
        }
    }

    G_ConnectToPcID[link] = head.moduleID;
    // Taken as a copy because the loop can raise the stored count; groups added that way do not
    // lengthen the loop.
    const int groups = G_GroupHeader.groupCount;
    for (int g = 0; g < groups && g < kMaxGroups; ++g) {
        const int members = G_GroupHeader.memberCount[g];
        for (int k = 0; k < members && k < kMaxGroupMembers; ++k) {
            const tgroupmember& member = G_GroupMember[g][k];
            // Members may come from a restored file, so their indices are checked before they are
            // used on the module tables.
            if (member.id >= kModuleIDs || member.sid >= kOutputs) continue;
            net.SetStyle_OnSimulation(member.id, member.type, 0);
            ReadBIOSText(link, member.id);
            MakeModuleFolders(member.type, member.id, member.sid, G_Module[link][member.id].B_SubIdCount);
            // A text configuration has no module files, so defaults are generated. A folder
            // configuration must supply "module.sys" for each member, and the first one missing
            // ends the start-up.
            if (!m_SimFromFolder) {
                LoadSimulatedModuleFiles(member.id, member.sid, g, k, head.moduleID);
            } else if (!LoadSimulatedModuleSys(member.id, member.sid, g, k, head.moduleID)) {
                return FALSE;
            }
        }
        // For a text configuration, each empty group passed raises the stored group count by one,
        // up to kMaxGroups.
        if (!m_SimFromFolder && members == 0 && G_GroupHeader.groupCount < kMaxGroups)
            ++G_GroupHeader.groupCount;
    }
    return TRUE;
}
