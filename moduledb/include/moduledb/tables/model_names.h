// Display model names of modules.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// What the model name depends on, per module (the slot bytes per sub-ID).
struct tmodelfields {
    int type = 255; // type code
    int subType = 0;
    int boardVariant = 0;     // 0 standard, 1 second variant of families 13 and 15
    BYTE slotBoard[4] = {};   // upper board present
    BYTE slotDigital[4] = {}; // upper-board digital outputs
    BYTE slotOptD[4] = {};    // option bits 4, 5 and 6 of the upper-board data byte
    BYTE slotOptA[4] = {};
    BYTE slotOptH[4] = {};
    int moduleOptionBits = 0; // 0x40: Q form of the family-15 name
    int teqState = 0;
    int teqMBReg = 0;
    int outputCount = 0;
};

// The model word of a type-17 sub-type ("2v" .. "8U", the Ostrell and Halvard kinds, the Brennic
// boards by their products); empty for a sub-type without one.
std::string Type17Suffix(int subType);

// The two forms of the name: the module's own, and the shorter one of the hardware report's link walk
// (a type-17 module's sub-type name follows the family name unless it is an Ostrell sub-type, family 19
// has no suffix, type 20 is "1_1U" or nothing).
enum class ModelNameForm { Module, LinkReport };

// Appends the model name of the module, for sub-ID sid, to *out: the family name, then the model's
// suffix.
void AppendModelName(const tmodelfields& module, int sid, std::string* out,
                     ModelNameForm form = ModelNameForm::Module);

struct tmodule;
// The fields of a module record that its name depends on.
tmodelfields ModelFieldsOf(const tmodule& m);

// Appends the model name of module id on the current link (G_V.G_nCom), for sub-ID sid, to *out.
void GetModelName(int id, int sid, std::string* out);
