// "Preset File to ASCII": every preset of every group of the current link exported as a text file of
// Z commands, one folder "Group%d" per group below G_Preset2ASCIIPath.
#pragma once

#include <cstdio>
#include <string>

#include "platform/dialog.h"

class D_PresetToASCII : public CDialog {
  public:
    static constexpr UINT IDD = 423;
    enum : int {
        IDC_PATH = 2003,
        IDC_BROWSE = 1998,
        IDC_LABEL = 2002,
        IDC_BORDER = 1372,
        IDC_POSITION = 2005,
        IDC_RESOLUTION = 1999,
        IDC_CHANGE_ALL = 2001,
        IDC_CONVERSION = 1032,
    };

    explicit D_PresetToASCII(CWnd* parent);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    // The member blocks of a text file (group index, member index within the group): nothing for the
    // preset "Latest" or one that cannot be loaded from the member's mirror folder. The four check
    // boxes gate their lines.
    void ConvertRUV8004(int group, int member, int id, int sid, const std::string& name, std::FILE* file);
    void ConvertZOL8000(int group, int member, int id, int sid, const std::string& name, std::FILE* file);

    // The check boxes as the writers read them (set from the dialog's controls by the conversion).
    bool m_bLabel = true, m_bBorder = true, m_bPosition = true, m_bResolution = false;

    void OnConversion();

  private:
    void OnBrowse();
    void OnResolutionMode();
    void ReadCheckBoxes();
    // Makes the group folder anew; false ends the conversion.
    bool MakeGroupFolder(const std::string& folder, bool* skip);
};

// The message for a group folder that could not be made (error: the errno of the attempt; EACCES
// stands for Windows' access denied).
std::string GroupFolderError(const std::string& folder, int error);

// The marker file the export leaves in each group folder it makes: a folder holding it is the
// export's own and is replaced without asking.
constexpr const char* kPreset2ASCIIMarker = ".preset2ascii";
