// The start-up settings pages of the four older models (Duxel, Pravo, Sorel, Marcato): the inputs'
// sources, the output resolution, NTSC or PAL, a preset file to load or the module's own last preset;
// Apply writes the model's "S_<model>_*" keys to the program INI.
#pragma once

#include <string>
#include <vector>

#include "moduledb/tables/initial_state.h"
#include "platform/property_page.h"

// What one model's page shows and writes.
struct ModelPageFamily {
    UINT templateId;
    const char* section;     // the INI section and key word
    tinitialmodel* settings; // the program-wide settings edited
    enum SourceKind { VGA, VGA8, Video, Input };
    struct Source {
        UINT id;
        int tinitialmodel::*field;
        SourceKind kind;
    };
    std::vector<Source> sources;
    UINT resolution, ntsc, pal, loadFile, browse;
    bool twoResolutions;             // Sorel: 1024x768 and 1280x1024 only
    int presetFamily;                // given to the preset file dialog
    const char* extensions[2];       // accepted, case-sensitive
    std::vector<tinitialfield> keys; // written by Apply in this order, then the path
    bool setsInitialState;           // Apply sets the set in use
    bool constantVideo;              // Video0 and Video1 written as 1
};

class D_ModelPage : public CPropertyPage {
  public:
    static constexpr UINT IDC_USE_LATEST = 1299;
    explicit D_ModelPage(const ModelPageFamily& family);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnBrowse();
    void OnLoadFileChange();
    void OnUseLatestFile();
    void UpdateControlStates();

    const ModelPageFamily& m_Family;
    tinitialmodel m_Work; // the working copy while the page is open

  private:
    void OnListChange(UINT id);
    void EnableChoices(bool on);
    // A path fit for the INI line: no CR or LF.
    static bool PathFits(const std::string& path);
};

class D_DuxelPage : public D_ModelPage {
    DECLARE_DYNCREATE(D_DuxelPage)
  public:
    static constexpr UINT IDD = 183;
    D_DuxelPage();
};

class D_PravoPage : public D_ModelPage {
    DECLARE_DYNCREATE(D_PravoPage)
  public:
    static constexpr UINT IDD = 184;
    D_PravoPage();
};

class D_SorelPage : public D_ModelPage {
    DECLARE_DYNCREATE(D_SorelPage)
  public:
    static constexpr UINT IDD = 102;
    D_SorelPage();
    const MessageMap* GetMessageMap() const override;
    void OnDestroy();
};

class D_MarcatoPage1 : public D_ModelPage {
    DECLARE_DYNCREATE(D_MarcatoPage1)
  public:
    static constexpr UINT IDD = 106;
    D_MarcatoPage1();
};
