/*
 * Chooses which kind of briefing list file suits the current link and module, and moves the global
 * table G_BriefProcess to and from such files, which are profile files with one section per entry.
 * CurrentBriefListKind comes first: its result carries the extension, the dialog filter, the
 * default file and the key under which the last path is remembered. The read and write functions
 * take just a path and work on the shared table, so the caller keeps the entry count.
 */
#include "params/brief_list.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/profile_ini.h"

namespace {

constexpr int kEntries = 100;
constexpr const char* kBrief = "Brief";

// The remembered-path key suffix of each family-13 audio-board code ("AD" has none).
struct CodeSuffix {
    const char* code;
    const char* suffix;
};
constexpr CodeSuffix kCodeSuffixes[] = {
    {"0D", "NoAudio"}, {"1D", "Audio"},  {"2D", "AudioA"}, {"3D", "AudioD"},  {"4D", "OptA"},
    {"5D", "OptD"},    {"6D", "OptH"},   {"7D", "OptHD"},  {"BD", "V2Audio"}, {"CD", "V2AudA"},
    {"DD", "V2AudD"},  {"ED", "V2OptA"}, {"FD", "V2OptD"}, {"GD", "V2OptH"},  {"HD", "V2OptHD"},
};

std::string Suffix(const std::string& code) {
    for (const CodeSuffix& c : kCodeSuffixes)
        if (code == c.code) return c.suffix;
    return "";
}

// The family-13 audio-board code of the module's board option flags; empty when no rule holds.
std::string AudioBoardCode(const BYTE* k, BriefCodeForm form) {
    const bool a = k[kSlotBoard] == 1, kind = k[kSlotDigital] != 0;
    const int b4 = k[kSlotOptD], b5 = k[kSlotOptA], b6 = k[kSlotOptH], b7 = k[kBoardVariant];
    // The option tests that close both the standard and the variant rules.
    const auto options = [&](const char* optA, const char* optD, const char* optH, const char* optHD) {
        // The order matters: with both optA and optD flags set and optH clear, optA wins. Once the
        // optH flag is 1, the optA flag no longer counts. Flag values that fit no test give an
        // empty code.
        if (b5 == 1 && b6 == 0) return std::string(optA);
        if (b4 == 1 && b6 == 0) return std::string(optD);
        if (b6 == 1 && b4 == 0) return std::string(optH);
        if (b6 == 1 && b4 == 1) return std::string(optHD);
        return std::string();
    };
    // Variant 0 gives the digit codes. With the board flag 1, digital set and no options the
    // result is 1D; setting only the optH flag as well falls through to the option tests and gives
    // 6D.
    if (b7 == 0) {
        if (!a) return "0D";
        if (kind) {
            if (b5 == 1) return "2D";
            if (b4 == 1) return "3D";
            if (b6 == 0) return "1D";
        }
        return options("4D", "5D", "6D", "7D");
    }
    if (!a) return "AD";
    // The two forms differ when the optH flag is set. With board, digital, optA and optH all 1,
    // OpenClose skips this block and ends at GD, while the other form returns CD.
    const bool second = form == BriefCodeForm::OpenClose ? b6 == 0 && kind : kind;
    if (second) {
        if (b5 == 1) return "CD";
        if (b4 == 1) return "DD";
        if (form == BriefCodeForm::OpenClose || b6 == 0) return "BD";
    }
    return options("ED", "FD", "GD", "HD");
}

// For .ZOLB8 the filter becomes Pos File(*.ZOLB8)|*.ZOLB8|| and the default file /Default.ZOLB8.
BriefListKind Kind(const std::string& extension, const std::string& key) {
    return {extension, "Pos File(*" + extension + ")|*" + extension + "||", key, "/Default" + extension};
}

// A decimal number as the list file holds it: empty or non-numeric text gives 0.
long Number(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// Clamps before narrowing to int, so a huge number cannot wrap: with a limit of 59, 75 gives 59
// and -5 gives 0.
int Bounded(const std::string& text, int high) {
    return static_cast<int>(std::clamp(Number(text), 0L, static_cast<long>(high)));
}

// A missing file, section or key reads as empty text, and a value is cut to 255 characters.
std::string Read(const std::string& path, const std::string& section, const char* key) {
    char value[256] = {};
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, path.c_str());
    return value;
}

} // namespace

BriefListKind CurrentBriefListKind(BriefCodeForm form) {
    const int link = G_V.G_nCom;
    // A link marked 1 uses the group list whatever module is selected.
    if (G_LinkInUse[link] == 1) return Kind(".Group", "S_Brief_FilePath_Group");
    const tmodule& m = G_Module[link][G_V.G_nID];
    // The mask drops the top bit, so 0x8D counts as family 13.
    switch (m.I_Style & 0x7F) {
    case 8:
        return Kind(".ZOLB8", "S_Brief_FilePath_ZOLDuxel");
    case 9:
        return Kind(".ZOLB9", "S_Brief_FilePath_ZOLPravo");
    case 11:
        return Kind(".ZOLBB", "S_Brief_FilePath_ZOLMarcato");
    case 13: {
        // The form matters for this family alone. Code 1D gives the extension .ZOLB1D and a key
        // ending in RUVAudio.
        const std::string code = AudioBoardCode(m.BoardOptions(G_V.G_nSID), form);
        return Kind(".ZOLB" + code, "S_Brief_FilePath_RUV" + Suffix(code));
    }
    default:
        return Kind(".ZOLB", "S_Brief_FilePath_ZOLLumbo");
    }
}

std::string DefaultBriefListPath(const BriefListKind& kind) {
    return G_DataRoot + G_DataFolder + kind.defaultFile;
}

// Fills the first slots of G_BriefProcess and returns how many. A file that does not open returns
// 0 and leaves the table as it was; slots past the count are not touched either.
int ReadBriefListFile(const std::string& path) {
    if (!std::ifstream(path)) return 0;
    // The count as the file gives it, within the table: at most 100 entries, a negative count none.
    const int count = Bounded(Read(path, kBrief, "Order Total"), kEntries);
    for (int i = 0; i < count; ++i) {
        const std::string section = "BriefOrder" + std::to_string(i);
        tbriefprocess& e = G_BriefProcess[i];
        e.name = Read(path, section, "ProcessName");
        // Times within what Add Process accepts, so that every entry ends.
        e.hours = Bounded(Read(path, section, "h"), 24);
        e.minutes = Bounded(Read(path, section, "m"), 59);
        e.seconds = Bounded(Read(path, section, "s"), 59);
        e.path = Read(path, section, "FilePath");
    }
    return count;
}

void WriteBriefListFile(const std::string& path, int count) {
    const char* file = path.c_str();
    WritePrivateProfileString(kBrief, "Order Total", std::to_string(count).c_str(), file);
    // Writes all the slots, not just the first count, but Order Total alone decides how many
    // ReadBriefListFile takes back.
    for (int i = 0; i < kEntries; ++i) {
        const std::string section = "BriefOrder" + std::to_string(i);
        const tbriefprocess& e = G_BriefProcess[i];
        WritePrivateProfileString(section.c_str(), "FilePath", e.path.c_str(), file);
        WritePrivateProfileString(section.c_str(), "ProcessName", e.name.c_str(), file);
        WritePrivateProfileString(section.c_str(), "h", std::to_string(e.hours).c_str(), file);
        WritePrivateProfileString(section.c_str(), "m", std::to_string(e.minutes).c_str(), file);
        WritePrivateProfileString(section.c_str(), "s", std::to_string(e.seconds).c_str(), file);
    }
}

// Does not check that the remembered file still exists; the dialog does that when it opens.
std::string RememberedBriefList(const BriefListKind& kind) {
    const std::string path = Read(G_InitialDataIni, kBrief, kind.key.c_str());
    return path.empty() ? DefaultBriefListPath(kind) : path;
}

void RememberBriefList(const BriefListKind& kind, const std::string& path) {
    WritePrivateProfileString(kBrief, kind.key.c_str(), path.c_str(), G_InitialDataIni.c_str());
}
