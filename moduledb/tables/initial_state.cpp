/*
 * Keeps the start-up settings of four models and writes them to the program INI.
 * SetInitialStateDefaults resets the shared state, and SaveModel stores one model by walking a
 * list that pairs each key with a member of the model.
 */
#include "moduledb/tables/initial_state.h"

#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"

tinitialstate G_InitialState;

namespace {

void CommonDefaults(tinitialmodel& model) {
    model.IsUseInit = 0;
    model.OutputResolutionMode = 0;
    model.VideoStandard = 0;
    model.ImbededUseLastFile = 0;
    model.FilePath.clear();
}

// Without withVideo, Video0 and Video1 keep their former values.
void VGADefaults(tinitialmodel& model, bool withVideo) {
    CommonDefaults(model);
    model.VGA0 = 0;
    model.VGA1 = 0;
    if (withVideo) {
        model.Video0 = 1;
        model.Video1 = 1;
    }
}

} // namespace

void SetInitialStateDefaults() {
    tinitialstate& s = G_InitialState;
    VGADefaults(s.Duxel, false);
    VGADefaults(s.Pravo, true);
    VGADefaults(s.Marcato, true);
    CommonDefaults(s.Sorel);
    s.Sorel.Input0 = 0;
    s.Sorel.Input1 = 1;
    s.Sorel.Input2 = 2;
    s.Sorel.Input3 = 3;
    G_InitialStateActive = 1;
}

void SaveModel(const std::string& name, const tinitialmodel& m, const std::vector<tinitialfield>& fields) {
    const auto write = [&](const std::string& key, const std::string& value) {
        // The model name serves as the section and is repeated in the key: key Input0 of model
        // Sorel becomes S_Sorel_Input0.
        WritePrivateProfileString(name.c_str(), ("S_" + name + "_" + key).c_str(), value.c_str(),
                                  G_InitialDataIni.c_str());
    };
    for (const tinitialfield& f : fields)
        write(f.key, std::to_string(m.*f.value));
    // The path is text and does not fit the integer field list, so it is written separately for
    // each model.
    write("FilePath", m.FilePath);
}
