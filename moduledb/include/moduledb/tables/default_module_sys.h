// Factory Module.sys of the newer families. The caller clears the block, fills it with the defaults and
// lays the module's file over it as far as the file goes, so a shorter file keeps the factory tail. Only
// the non-zero bytes are written; the factory addresses come from FactoryAddresses().
#pragma once

#include "ctrl_zol/win_types.h"

constexpr int kModuleSysSizeRUV = 263;
constexpr int kModuleSysSizeZOL8000 = 164;
constexpr int kModuleSysSizeOstrell = 330;
constexpr int kModuleSysSizeRUV8001 = 146;
constexpr int kModuleSysSizeTEQ8000 = 121;

// The 263-byte RUV layout (families other than 17 to 20).
void SetDefaultModuleBlock_RUV8004(BYTE* block);
// The 164-byte ZOL-8000 layout; the total process count follows the sub-type.
void SetDefaultModuleBlock_ZOL8000(BYTE* block, BYTE subType);
// The 330-byte Ostrell layout; flags bit 0x80 (a fifth input) makes the total process count 5.
void SetDefaultModuleBlock_Ostrell(BYTE* block, BYTE flags);
// The 146-byte RUV-8001 layout. The second argument is not used.
void SetDefaultModuleBlock_RUV8001(BYTE* block, BYTE unused);
// The 121-byte TEQ-8000 layout, the only default with its length field. The second argument is not used.
void SetDefaultModuleBlock_TEQ8000(BYTE* block, int unused);
