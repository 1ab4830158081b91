// Command 32812 "Set Initial State": the initial settings of the four older models to the program INI,
// after loading a complete set the INI already holds.
#include <cstdlib>
#include <string>

#include "controlwnd/control_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/initial_state.h"
#include "optionpanel/option_panel.h"
#include "platform/profile_ini.h"

namespace {

// A key as text with a 255-character buffer; a missing key reads as empty.
std::string ReadText(const std::string& section, const std::string& key) {
    char buffer[256] = {};
    GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, 255, G_InitialDataIni.c_str());
    return buffer;
}
int ReadInt(const std::string& section, const std::string& key) {
    return std::atoi(ReadText(section, key).c_str());
}
void Write(const std::string& section, const std::string& key, const std::string& value) {
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), G_InitialDataIni.c_str());
}

using Field = tinitialfield;

// The integer keys of a model as the command reads them.
void LoadModel(const std::string& name, tinitialmodel& m, std::initializer_list<Field> fields) {
    for (const Field& f : fields)
        m.*f.value = ReadInt(name, "S_" + name + "_" + f.key);
    m.FilePath = ReadText(name, "S_" + name + "_FilePath");
}

using namespace initfield;

} // namespace

void W_ControlWnd::OnSetInitialState() {
    if (m_pOption) m_pOption->DisablePanel();
    tinitialstate& s = G_InitialState;
    const std::string marker = ReadText("AllDVI", "S_DataIsExist");
    if (!marker.empty() && std::atoi(marker.c_str()) == 1) {
        LoadModel("Sorel", s.Sorel, {kIsUse, kIn0, kIn1, kIn2, kIn3, kMode, kStd, kLast});
        LoadModel("Duxel", s.Duxel, {kIsUse, kVGA0, kVGA1, kSub0, kSub1, kMode, kStd, kLast});
        LoadModel("Pravo", s.Pravo,
                  {kIsUse, kVGA0, kVGA1, kVideo0, kVideo1, kSub0, kSub1, kMode, kStd, kLast});
        LoadModel("Marcato", s.Marcato, {kIsUse, kVGA0, kVGA1, kVideo0, kVideo1, kMode, kStd, kLast});
        s.Marcato.Video0 = s.Marcato.Video1 = 1; // read, but not taken
    }
    s.active = 1;
    Write("AllDVI", "S_DataIsExist", "1");
    SaveModel("Sorel", s.Sorel, {kIsUse, kIn0, kIn1, kIn2, kIn3, kMode, kLast, kStd});
    SaveModel("Duxel", s.Duxel, {kIsUse, kVGA0, kVGA1, kMode, kLast, kStd});
    SaveModel("Pravo", s.Pravo, {kIsUse, kVGA0, kVideo0, kVGA1, kVideo1, kMode, kLast, kStd});
    tinitialmodel marcato = s.Marcato;
    marcato.Video0 = marcato.Video1 = 1;
    SaveModel("Marcato", marcato, {kIsUse, kVGA0, kVideo0, kVGA1, kVideo1, kMode, kLast, kStd});
    if (m_pOption) m_pOption->RefreshPanel();
}
