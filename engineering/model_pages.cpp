// The model start-up pages: the working copy shown in the lists, radio buttons and the load-file
// edit, the preset file chosen and checked, Apply writing the model's keys.
#include "engineering/model_pages.h"

#include <algorithm>
#include <cstdio>

#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/user_dialogs.h"
#include "presets/module/open_save_file.h"

namespace {

// The table swaps 0 and 1 and keeps 2, so it is its own inverse: item 0 is stored as 1, and a
// stored 1 shows item 0 again. A new entry must keep that property or ItemOf and ValueOf stop
// agreeing.
constexpr int kVideoCode[3] = {1, 0, 2}; // item to code and code to item alike

// The item of a stored value for a source list.
int ItemOf(ModelPageFamily::SourceKind kind, int value) {
    // An unknown video code gives -1, which SetCurSel takes as no selection.
    if (kind == ModelPageFamily::Video) return value >= 0 && value < 3 ? kVideoCode[value] : -1;
    return value;
}
int ValueOf(ModelPageFamily::SourceKind kind, int item) {
    // An item outside the list falls back to code 0, which is the second item, "Y/C".
    if (kind == ModelPageFamily::Video) return item >= 0 && item < 3 ? kVideoCode[item] : 0;
    return item;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    // The size test must come first: the subtraction is unsigned and would wrap for a path shorter
    // than the tail. The comparison is case-sensitive, so ".zol4" does not match ".ZOL4".
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

D_ModelPage::D_ModelPage(const ModelPageFamily& family)
    : CPropertyPage(family.templateId), m_Family(family) {}

// An empty path passes, which lets the user clear the edit and get the lists back.
bool D_ModelPage::PathFits(const std::string& path) {
    return path.find_first_of("\r\n") == std::string::npos;
}

// Fills the lists before selecting in them, because a selection needs its item to exist. From here
// on the handlers edit only m_Work; the shared settings change in OnApply.
BOOL D_ModelPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const ModelPageFamily& f = m_Family;
    // 1. The lists' items.
    for (const ModelPageFamily::Source& s : f.sources) {
        auto* list = Control<CComboBox>(s.id);
        switch (s.kind) {
        case ModelPageFamily::VGA:
            list->AddString("Analog Vga");
            list->AddString("DVI");
            break;
        case ModelPageFamily::VGA8:
            for (int k = 1; k <= 8; ++k)
                list->AddString("VGA" + std::to_string(k));
            break;
        case ModelPageFamily::Video:
            for (const char* t : {"CV", "Y/C", "Y/Cb/Cr"})
                list->AddString(t);
            break;
        case ModelPageFamily::Input:
            for (int k = 1; k <= 4; ++k)
                list->AddString("Source" + std::to_string(k));
            break;
        }
    }
    auto* resolution = Control<CComboBox>(f.resolution);
    if (f.twoResolutions) {
        resolution->AddString("1024x768(60Hz)");
        resolution->AddString("1280x1024(60Hz)");
    } else {
        for (int i = 0; i < kNameToModeIndexLength; ++i)
            resolution->AddString(G_ResolutionName[i]);
    }
    // 2. The working copy shown.
    m_Work = *f.settings;
    SetDlgItemText(f.loadFile, m_Work.FilePath);
    for (const ModelPageFamily::Source& s : f.sources)
        Control<CComboBox>(s.id)->SetCurSel(ItemOf(s.kind, m_Work.*s.field));
    // Stays -1 when the stored mode matches no item. The list then shows no selection, and m_Work
    // keeps its mode until the user picks one.
    int item = -1;
    if (f.twoResolutions) {
        for (int i = 0; i < kOutputResolutionChoices; ++i)
            if (G_OutputResolutionChoice[i] == m_Work.OutputResolutionMode) item = i;
    } else if (m_Work.OutputResolutionMode >= 0 && m_Work.OutputResolutionMode < kOutputModeCount) {
        // The item of the mode's name: modes that share a name show the same item.
        const int name = G_ModeNameIndex[m_Work.OutputResolutionMode];
        // A mode whose name index lies past the end of the filled list has no item to select.
        if (name < kNameToModeIndexLength) item = name;
    }
    resolution->SetCurSel(item);
    // 3.
    CheckRadioButton(f.ntsc, f.pal, m_Work.VideoStandard == 0 ? f.ntsc : f.pal);
    // 4. A preset file overrides the choices.
    if (!m_Work.FilePath.empty()) EnableChoices(false);
    // 5.
    if (m_Work.ImbededUseLastFile == 1) {
        UpdateControlStates();
        CheckDlgButton(IDC_USE_LATEST, BST_CHECKED);
    }
    return TRUE;
}

// Covers the source lists, the resolution and the two radio buttons. The path edit and the browse
// button are left to UpdateControlStates.
void D_ModelPage::EnableChoices(bool on) {
    for (const ModelPageFamily::Source& s : m_Family.sources)
        EnableDlgItem(s.id, on);
    EnableDlgItem(m_Family.resolution, on);
    EnableDlgItem(m_Family.ntsc, on);
    EnableDlgItem(m_Family.pal, on);
}

// Applies the precedence of the three ways to start: the last file beats a preset path, and a path
// beats the individual choices. With the flag off and a path set, the edit and browse button are
// live while the lists stay grey.
void D_ModelPage::UpdateControlStates() {
    if (m_Work.ImbededUseLastFile) {
        EnableChoices(false);
        EnableDlgItem(m_Family.loadFile, FALSE);
        EnableDlgItem(m_Family.browse, FALSE);
        return;
    }
    EnableDlgItem(m_Family.loadFile, TRUE);
    EnableDlgItem(m_Family.browse, TRUE);
    EnableChoices(m_Work.FilePath.empty());
}

// The control ids differ between families, so commands are matched against the family table at run
// time instead of through a fixed message map. Returning TRUE ends the routing; what is not
// handled here goes on to the base class.
BOOL D_ModelPage::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const ModelPageFamily& f = m_Family;
    if (code == CBN_SELCHANGE) {
        OnListChange(id);
        return TRUE;
    }
    if (code == EN_CHANGE && id == f.loadFile) {
        OnLoadFileChange();
        return TRUE;
    }
    if (code == BN_CLICKED || code == 0) {
        // The radio buttons store 0 for ntsc and 1 for pal, the same coding OnInitDialog reads,
        // and then fall through to the base class.
        if (id == f.ntsc || id == f.pal) {
            m_Work.VideoStandard = id == f.ntsc ? 0 : 1;
            SetModified(TRUE);
        } else if (id == f.browse) {
            OnBrowse();
            return TRUE;
        } else if (id == IDC_USE_LATEST) {
            OnUseLatestFile();
            return TRUE;
        }
    }
    return CPropertyPage::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_ModelPage::OnListChange(UINT id) {
    const ModelPageFamily& f = m_Family;
    const int item = Control<CComboBox>(id)->GetCurSel();
    if (id == f.resolution) {
        // An item outside the table leaves the mode unchanged. In the long list, modes sharing a
        // name come back as the single mode G_NameToModeIndex holds for it, so picking the item
        // already shown can change the stored number.
        if (f.twoResolutions && item >= 0 && item < kOutputResolutionChoices)
            m_Work.OutputResolutionMode = G_OutputResolutionChoice[item];
        else if (!f.twoResolutions && item >= 0 && item < kNameToModeIndexLength)
            m_Work.OutputResolutionMode = G_NameToModeIndex[item];
    }
    for (const ModelPageFamily::Source& s : f.sources)
        if (s.id == id) m_Work.*s.field = ValueOf(s.kind, item);
    SetModified(TRUE);
}

void D_ModelPage::OnLoadFileChange() {
    const std::string text = GetDlgItemText(m_Family.loadFile);
    // A line break would end the INI line early: such a path is not taken.
    if (PathFits(text)) m_Work.FilePath = text;
    // Decided by the stored path, not the edit's text, so a refused text leaves the choices as the
    // last accepted path had them.
    EnableChoices(m_Work.FilePath.empty());
    SetModified(TRUE);
}

void D_ModelPage::OnUseLatestFile() {
    // Flips the flag without reading the check box, so the two agree only because OnInitDialog
    // ticks the box when the flag is 1. The path is kept, and switching the flag off restores the
    // state it calls for.
    m_Work.ImbededUseLastFile = !m_Work.ImbededUseLastFile;
    UpdateControlStates();
    SetModified(TRUE);
}

void D_ModelPage::OnBrowse() {
    D_OpenSaveFile dlg(this, 0, m_Family.presetFamily);
    if (dlg.DoModal() != IDOK) return;
    const std::string old = m_Work.FilePath;
    const std::string path = dlg.m_strSelectedPath;
    if (!PathFits(path)) return;
    // Opened only to prove that the file exists and can be read; its content is not looked at.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
    } else {
        MessageBox(nullptr, path + "\nFile not found.", "Error", MB_ICONEXCLAMATION);
        m_Work.FilePath = old;
        return;
    }
    if (EndsWith(path, m_Family.extensions[0]) || EndsWith(path, m_Family.extensions[1])) {
        m_Work.FilePath = path;
        // A single-line edit control raises EN_CHANGE when its text is set, so OnLoadFileChange
        // then runs and greys the choices; nothing here does that directly.
        SetDlgItemText(m_Family.loadFile, path);
        SetModified(TRUE);
        return;
    }
    MessageBox(nullptr, path + "\nFile can not open.", "Error", MB_ICONEXCLAMATION);
    m_Work.FilePath.clear();
}

BOOL D_ModelPage::OnApply() {
    *m_Family.settings = m_Work;
    // The constant video values go into a separate copy, so m_Work and the shared settings keep
    // their own Video0 and Video1 while the saved keys get 1.
    tinitialmodel written = m_Work;
    if (m_Family.constantVideo) written.Video0 = written.Video1 = 1;
    SaveModel(m_Family.section, written, m_Family.keys);
    if (m_Family.setsInitialState) G_InitialStateActive = 1;
    return CPropertyPage::OnApply();
}
