// The initial settings of the four older models that the program INI keeps in the sections [Duxel],
// [Pravo], [Sorel] and [Marcato] (keys "S_<model>_<field>"), and the marker that the INI holds them.
#pragma once

#include <string>
#include <vector>

// One model's block. Each model uses the fields its INI section has keys for: Duxel the VGA inputs,
// Pravo the VGA and video inputs, Marcato the VGA and video inputs without SUBVGA, Sorel Input0-Input3.
struct tinitialmodel {
    int IsUseInit = 0;
    int VGA0 = 0;
    int VGA1 = 0;
    int SUBVGA0 = 0;
    int SUBVGA1 = 0;
    int Video0 = 0;
    int Video1 = 0;
    int Input0 = 0;
    int Input1 = 0;
    int Input2 = 0;
    int Input3 = 0;
    int OutputResolutionMode = 0;
    int VideoStandard = 0;
    int ImbededUseLastFile = 0;
    std::string FilePath;
};

struct tinitialstate {
    int active = 0; // 1 = the set is in use ([AllDVI] "S_DataIsExist" 1)
    tinitialmodel Duxel;
    tinitialmodel Pravo;
    tinitialmodel Sorel;
    tinitialmodel Marcato;
};

extern tinitialstate G_InitialState;
inline int& G_InitialStateActive = G_InitialState.active;

// The start-up values: every field 0 and every path empty, except Pravo's and Marcato's video inputs
// 1 and 1 and Sorel's inputs 0, 1, 2, 3; the SUBVGA inputs keep their values; then the set is active.
void SetInitialStateDefaults();

// A field of a model's block and the key word it is written under ("S_<model>_<key>").
struct tinitialfield {
    const char* key;
    int tinitialmodel::*value;
};

// The fields under their key words.
namespace initfield {
constexpr tinitialfield kIsUse{"IsUseInit", &tinitialmodel::IsUseInit}, kVGA0{"VGA0", &tinitialmodel::VGA0},
    kVGA1{"VGA1", &tinitialmodel::VGA1}, kSub0{"SUBVGA0", &tinitialmodel::SUBVGA0},
    kSub1{"SUBVGA1", &tinitialmodel::SUBVGA1}, kVideo0{"Video0", &tinitialmodel::Video0},
    kVideo1{"Video1", &tinitialmodel::Video1}, kIn0{"Input0", &tinitialmodel::Input0},
    kIn1{"Input1", &tinitialmodel::Input1}, kIn2{"Input2", &tinitialmodel::Input2},
    kIn3{"Input3", &tinitialmodel::Input3},
    kMode{"OutputResolutionMode", &tinitialmodel::OutputResolutionMode},
    kStd{"VideoStandard", &tinitialmodel::VideoStandard},
    kLast{"ImbededUseLastFile", &tinitialmodel::ImbededUseLastFile};
} // namespace initfield

// Writes a model's integer fields, in the order given, as "%d", then its path, to the model's section
// of the program INI.
void SaveModel(const std::string& name, const tinitialmodel& m, const std::vector<tinitialfield>& fields);
