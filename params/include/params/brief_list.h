// The Briefing play list on the PC: the list kind of the current link and module, the INI list file
// that holds G_BriefProcess, and the last list file remembered per kind in the program INI.
#pragma once

#include <string>

// Where a list of the current kind lives: its file extension (also the dialogs' default extension),
// the Load and Save filter, the remembered-path key in [Brief] and the default file name.
struct BriefListKind {
    std::string extension;
    std::string filter;
    std::string key;
    std::string defaultFile; // "/Default" + extension, in the data folder
};

// The two forms of the audio-board code of a family-13 module: the one of the dialog's opening and
// closing (remembered key and default file) and the one of Load and Save (extension and filter).
enum class BriefCodeForm { OpenClose, LoadSave };

// The kind of G_V's link and module: Group while the link runs in group mode, else by family.
BriefListKind CurrentBriefListKind(BriefCodeForm form);

// The default list file of the kind: the data root, the data folder, the default file name.
std::string DefaultBriefListPath(const BriefListKind& kind);

// Fills G_BriefProcess from the list file and returns the entry count, 0 to 100; a missing or
// unreadable file, or one without "Order Total", gives 0.
int ReadBriefListFile(const std::string& path);

// Writes "Order Total" = count and all 100 slots of G_BriefProcess.
void WriteBriefListFile(const std::string& path, int count);

// The last list file of the kind from [Brief] of the program INI, else the kind's default file.
std::string RememberedBriefList(const BriefListKind& kind);
void RememberBriefList(const BriefListKind& kind, const std::string& path);
