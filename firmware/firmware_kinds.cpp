/*
 * Maps each firmware kind to the four strings it is stored under: a stem and the keys for path,
 * name and extension. Macros build most rows from the stem, while rows that fit no pattern are
 * spelled out. KindKeys then finds a row by using the kind itself as the index.
 */
#include "firmware/firmware_kinds.h"

namespace {

// "pathname", "name", "ext" after the stem; several kinds say "filename", "fileext" or end in "2".
#define KIND(stem)                                                                                           \
    { #stem, #stem "pathname", #stem "name", #stem "ext" }
// FILEKIND(OstrellCB) gives OstrellCBpathname, OstrellCBfilename and OstrellCBfileext.
#define FILEKIND(stem)                                                                                       \
    { #stem, #stem "pathname", #stem "filename", #stem "fileext" }
// The 2 closes each key instead of following the stem: RUVMB gives RUVMBpathname2, not
// RUVMB2pathname.
#define SECOND(stem)                                                                                         \
    { #stem "2", #stem "pathname2", #stem "name2", #stem "ext2" }

// Rows must stand in the order of the FirmwareKind values. A missing row would still compile and
// shift the ones after it.
constexpr FirmwareKindKeys kKeys[kFirmwareKindCount] = {
    {"JAVA", "JAVAfilepathname", "JAVAfilename", "JAVAfileext"},
    {"C20", "C20filepathname", "C20filename", "C20fileext"},
    {"C21", "C21filepathname", "C21filename", "C21fileext"},
    FILEKIND(OstrellCB),
    FILEKIND(Ostrell4UCB),
    FILEKIND(RUV8668CB),
    KIND(MCU),
    KIND(AX11015BL),
    KIND(AX11015CB),
    KIND(HYD2x2vCB),
    KIND(RUVMB),
    SECOND(RUVMB),
    KIND(RUVUB),
    KIND(OSD),
    KIND(LOGO),
    KIND(ScreenLOGO),
    KIND(Clock),
    KIND(ZOLMB),
    SECOND(ZOLMB),
    KIND(ZOLUB),
    KIND(HYD2x2vUB),
    KIND(HYD2x2vUB1601),
    KIND(gm1601),
    KIND(HYD2x2vgm1601),
    KIND(ZOLOSD),
    KIND(MirrowEPF),
    KIND(MirrowUB),
    KIND(Mirrowgm8028),
    KIND(TEQMB),
    SECOND(TEQMB),
    KIND(TEQMeter),
    KIND(OstrellUB),
    KIND(Ostrell4hUB),
    FILEKIND(Ostrell4UCPLD),
    FILEKIND(Halvard2x2vCPLD),
    KIND(HYD4HUB),
    KIND(HYD4Hgm8028),
    KIND(HYD4HOSD),
    FILEKIND(Halvard4HCPLD),
    FILEKIND(Halvard4HBKBMP),
    KIND(Halvard4HLOGO),
    KIND(Halvard2H2ULOGO),
    FILEKIND(Halvard2H2UBKBMP),
    KIND(Halvard2H2UUB),
    KIND(Halvard2H2Ugm8028),
    KIND(Halvard2H2UOSD),
    FILEKIND(Halvard2H2UCPLD),
};

#undef KIND
#undef FILEKIND
#undef SECOND

} // namespace

// The kind must be below kFirmwareKindCount. The reference stays valid for the whole run.
const FirmwareKindKeys& KindKeys(FirmwareKind kind) {
    return kKeys[kind];
}
