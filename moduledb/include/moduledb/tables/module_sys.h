// "Module.sys": the module-wide settings file, built from the module record over the mirror copy in the
// layout of the module's family, then uploaded, burned and/or written back to the mirror.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// What UploadModuleSys does besides building the file.
enum ModuleSysMode : BYTE {
    kModuleSysUploadTEQBurn = 0, // upload (burn for the TEQ layout), with the progress text
    kModuleSysMirrorOnly = 1,    // write the mirror copy only
    kModuleSysUploadBurn = 2,    // upload and burn
    kModuleSysUpload = 3,        // upload only
    kModuleSysFromNothing = 4,   // start from zeros, fill the network addresses, write the mirror copy
    kModuleSysUploadMirror = 5,  // upload, then write the mirror copy
    // Built for the preset upload only (no upload of its own): the total process count is kept, the
    // Ostrell output timing byte needs fw 0x20080212 and the RUV-8001 TSL entries go out whatever fw.
    kModuleSysPresetUpload = 6,
};

constexpr int kModuleSysImageSize = 10240;
constexpr int kModuleSysBlockSize = 298; // the older-family block

// What the build shows: the progress text of mode 0 and the burn failure message. The main window
// registers it while it exists; with none nothing is shown.
class ModuleSysHost {
  public:
    virtual ~ModuleSysHost() = default;
    virtual void ShowProgressStatus(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0; // caption "Error", hand icon, OK
};
extern ModuleSysHost* G_pModuleSysHost;

// TSL addresses in use across the system, 16 entries, as the TSL dialogs keep them.
extern BYTE G_SystemUsedTSLAddressIndex[16];

// Builds the Module.sys of module id (sub-ID sid for the RUV-8001) on link over the first n bytes of
// image and returns its length; out receives the file (at least kModuleSysImageSize bytes).
int BuildModuleSys(int link, int id, int sid, BYTE mode, const BYTE* image, int n, BYTE* out);

// Returns 0 when the mirror copy cannot be read (every mode but 4), or the upload or the burn that
// the mode asks for fails; else 1.
int UploadModuleSys(int link, int id, int sid, BYTE mode);
