// The "Check State" dialog of the Update BIOS dialog's hidden command: backup "System.agi",
// "Module.sys" and RUV-8004 preset files read from the PC; only the preset lands in memory, in
// G_PresetRUV8004.
#pragma once

#include "platform/dialog.h"

class D_CheckFileState : public CDialog {
  public:
    static constexpr UINT IDD = 427;
    explicit D_CheckFileState(CWnd* parent);

    const MessageMap* GetMessageMap() const override;

    void OnSystemAgi();
    void OnModuleSys();
    void OnPreset();
};

// Fills the G_PresetRUV8004 header and first four window records from a preset file image (two
// bytes, a CRC, then the module block and the process blocks, each led by its big-endian length);
// lengths are bounded by the bytes given.
void LoadRUV8004PresetImage(const BYTE* file, int size);
