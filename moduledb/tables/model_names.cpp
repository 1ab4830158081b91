/*
 * Builds the model name of a module from its type, sub-type and option bytes. GetModelName finds
 * the module on the current link, ModelFieldsOf copies the needed values out of its record, and
 * AppendModelName adds the family name and a variant text. Families 13 and 15 get their variant
 * from ordered rules whose result indexes a table; other types use their sub-type. The text is
 * appended, so a caller that wants the name alone must pass an empty string.
 */
#include "moduledb/tables/model_names.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Variant codes of families 13 and 15 by board variant, in the order of their rules.
const char* const kVariant13[7] = {"-4V", "-2V2DA", "-2V2DD", "-2V2D", "-2V2AA", "-2V2AD", "-2V2H"};
const char* const kVariant15[7] = {"-4S", "-2S2DA", "-2S2DD", "-2S2D", "-2S2AA", "-2S2AD", "-2S2H"};
const char* const kVariant13B[8] = {"-4V-II",    "-2V2DA-II", "-2V2DD-II", "-2V2D-II",
                                    "-2V2AA-II", "-2V2AD-II", "-2V2H-II",  "-2V2HD-II"};
// Has an extra first entry for the option bit 0x40, so its indices do not line up with those of
// kVariant13B.
const char* const kVariant15B[8] = {"-4Q-II",    "-4S-II",   "-2S2A-II",  "-2S2D-II",
                                    "-2S2DG-II", "-2S2H-II", "-2S2HA-II", "-2S2HD-II"};

// Index of the first rule that holds, or -1.
int VariantRule(int family, int variant, int options, int b, int g, int d, int a, int h) {
    if (variant == 0) {
        if (b != 1) return 0;
        if (g != 0 && a == 1) return 1;
        if (g != 0 && d == 1) return 2;
        // With b and g 1 and the rest 0 this gives 3, "-2V2D" for family 13. If h is 1 as well,
        // the test fails and the last rule gives 6, "-2V2H".
        if (g != 0 && h == 0) return 3;
        if (a == 1) return 4;
        if (d == 1) return 5;
        if (h == 1) return 6;
        return -1;
    }
    if (family == 13) {
        if (b != 1) return 0;
        if (h == 0 && g != 0 && a == 1) return 1;
        if (h == 0 && g != 0 && d == 1) return 2;
        if (h == 0 && g != 0) return 3;
        if (h == 0 && a == 1) return 4;
        if (h == 0 && d == 1) return 5;
        if (h == 1 && d == 0) return 6;
        if (h == 1 && d == 1) return 7;
        return -1;
    }
    if (options & 0x40) return 0;
    if (b != 1) return 1;
    if (h == 0 && a == 1) return 2;
    if (h == 0 && d == 1) return 3;
    // Here g comes after a and d, unlike in family 13. With b, g and a 1 and the rest 0, this
    // family gives "-2S2A-II", while family 13 gives "-2V2DA-II".
    if (h == 0 && g != 0) return 4;
    if (h == 1 && d == 0 && a == 0) return 5;
    // With h, a and d all 1 this rule wins over the next one and gives "-2S2HA-II".
    if (h == 1 && a == 1) return 6;
    if (h == 1 && d == 1) return 7;
    return -1;
}

} // namespace

// A sub-type that is not listed gives an empty text, which leaves the name without a suffix.
std::string Type17Suffix(int subType) {
    switch (subType) {
    case 0:
        return "2v";
    case 1:
        return "4v";
    case 2:
        return "4c";
    case 3:
        return "4d";
    case 4:
        return "4U";
    case 5:
        return "8c";
    case 6:
        return "8d";
    case 7:
        return "8U";
    case 8:
        return "Ostrell-2v";
    case 10:
        return "Ostrell-2a2v";
    case 12:
        return "Ostrell-2U2v";
    case 16:
        return "Halvard 2V";
    case 18:
        return "Halvard 2a2V";
    case 20:
        return "Halvard 2U2V";
    case 64:
        return G_Halvard4HName;
    case 65:
        return "Halvard 2H2U";
    case 120:
        return "Brennic RX-4K";
    case 121:
        return "Brennic TX-4K";
    case 122:
        return "Brennic CAS";
    default:
        return {};
    }
}

void AppendModelName(const tmodelfields& r, int sid, std::string* out, ModelNameForm form) {
    if (!out) return;
    // The top bit is dropped for the family only; the switch below compares the full type.
    const int family = r.type & 0x7F;
    const bool report = form == ModelNameForm::LinkReport;
    const bool ostrellSubType = r.subType == 8 || r.subType == 10 || r.subType == 12;
    // Some type 17 sub-types carry a complete name and go without the family name. A link report
    // does this for 8, 10 and 12 only, the other form for everything from 8 up, so sub-type 16
    // keeps its family name only in a report.
    const bool subTypeAlone = r.type == 17 && (report ? ostrellSubType : r.subType >= 8);
    if (!subTypeAlone && family < static_cast<int>(std::size(G_ModuleFamilyName)))
        *out += G_ModuleFamilyName[family];

    if ((family == 13 || family == 15) && (r.boardVariant == 0 || r.boardVariant == 1)) {
        // A sid outside 0 to 3 falls back to slot 0.
        const int s = sid >= 0 && sid < 4 ? sid : 0;
        const int rule = VariantRule(family, r.boardVariant, r.moduleOptionBits, r.slotBoard[s],
                                     r.slotDigital[s], r.slotOptD[s], r.slotOptA[s], r.slotOptH[s]);
        // The family name has already been appended and stands alone when no rule holds.
        if (rule < 0) return;
        if (r.boardVariant == 0)
            *out += family == 13 ? kVariant13[rule] : kVariant15[rule];
        else
            *out += family == 13 ? kVariant13B[rule] : kVariant15B[rule];
        return;
    }
    switch (r.type) {
    case 17:
        *out += Type17Suffix(r.subType);
        break;
    case 18: {
        // The top bit only adds "1v" and is masked out of the kind: sub-type 0x80 gives "-4a1v".
        const int kind = r.subType & 0x7F;
        *out += (kind == 0 || kind == 66) ? "-4a" : kind == 64 ? "-4U" : "-4d";
        if (r.subType & 0x80) *out += "1v";
        break;
    }
    case 19:
        if (report) break;
        // State 16 looks at the two low bits only, while other states compare the whole value: 15
        // with an output count of 4 gives "32a-4", and anything other than 15 or 0 counts as
        // mixed.
        if (r.teqState == 16)
            *out += (r.teqMBReg & 3) == 3 ? "16a-" : "16d-";
        else
            *out += r.teqMBReg == 15 ? "32a-" : r.teqMBReg == 0 ? "32d-" : "16a16d-";
        *out += std::to_string(r.outputCount);
        break;
    case 20:
        if (report) {
            if (r.subType == 0) *out += "1_1U";
            break;
        }
        if (r.subType == 0) *out += "1U-1";
        if (r.subType == 1) *out += "1U-2";
        if (r.subType == 3) *out += "1U-4";
        break;
    default:
        break;
    }
}

tmodelfields ModelFieldsOf(const tmodule& m) {
    tmodelfields f;
    f.type = m.I_Style;
    f.subType = m.B_SubType;
    f.boardVariant = m.BoardVariant;
    for (int s = 0; s < kOutputs; ++s) {
        const BYTE* k = m.BoardOptions(s);
        f.slotBoard[s] = k[kSlotBoard];
        f.slotDigital[s] = k[kSlotDigital];
        f.slotOptD[s] = k[kSlotOptD];
        f.slotOptA[s] = k[kSlotOptA];
        f.slotOptH[s] = k[kSlotOptH];
    }
    f.moduleOptionBits = m.ModuleOptionBits();
    // B_SubType fills both subType and teqState; the type decides which of them AppendModelName
    // reads.
    f.teqState = m.B_SubType;
    f.teqMBReg = m.B_TEQBankMode;
    f.outputCount = m.B_SubIdCount;
    return f;
}

void GetModelName(int id, int sid, std::string* out) {
    const int link = G_V.G_nCom;
    // The indices are checked before G_Module is accessed, and out stays unchanged on failure. The
    // sid needs no check because AppendModelName handles one out of range.
    if (!out || link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    AppendModelName(ModelFieldsOf(G_Module[link][id]), sid, out);
}
