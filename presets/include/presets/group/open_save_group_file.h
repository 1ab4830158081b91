// The group preset dialog: the group files of a PC folder (".N0G") or of the current module's mirror
// folder (".N1G", ".GP%d"), the chosen file's display resolution and a preview of every member's
// layout. Mode 0 loads, 1 saves, 2 picks a file for the Briefing play list.
#pragma once

#include <string>
#include <vector>

#include "moduledb/mirror/file_list.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/image_list.h"
#include "platform/menu.h"

class CDC;

class D_OpenSaveGroupFile : public CDialog {
  public:
    static constexpr UINT IDD = 332;
    static constexpr int kMaxListedFiles = 30;
    static constexpr int kFileNameMax = 23;
    enum : UINT {
        IDC_FOLDER = 1269,
        IDC_CHOOSE_FOLDER = 1270,
        IDC_REFRESH = 1032,
        IDC_DELETE = 1033,
        IDC_USE_MODULE_FILES = 1298,
        IDC_FILE_LIST = 1448,
        IDC_FILE_NAME = 1272,
        IDC_RESOLUTION = 1097,
        IDC_PREVIEW = 1098,
        IDC_UPDATE_FLASH = 1476,
        ID_DELETE_ALL = 33066,
    };

    D_OpenSaveGroupFile(CWnd* parent, int mode);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

    void OnDestroy();
    void OnSelectDirectory();
    void OnClickFileList(NMHDR* header, LRESULT* result);
    void RefreshFileList();
    void OnPaint();
    void OnUseModuleFiles();
    void OnContextMenu(CWnd* wnd, CPoint point);
    // Saves (mode 1), loads (mode 0) or picks (mode 2) the named group preset; stays open on a refusal.
    void OnOK() override;
    void OnUpdateModuleFlash();
    void OnDeleteFile();
    void OnDeleteAllFiles();

    // 1 when the extension of fileName is the one module id, sub-ID sid of the current link uses for
    // preset files.
    int FileFitsModule(int id, int sid, const std::string& fileName);
    // 0 nothing to replace, 1 the user agreed to replace, 2 only some members hold the file, 3 cancelled.
    int ConfirmReplace(const std::string& title);

    // Draws the preview of the selected file into dc, whose origin is the dialog's client origin.
    void DrawPreview(CDC* dc);

    int m_nMode;
    CImageList m_ImageList;
    CFileItemArray m_FileItems;
    std::string m_strDirectory; // ends with '/'
    int m_isUseFtp = 0;         // 1 module-side group files, 0 PC files
    std::string m_strPattern;
    std::string m_strSelectedName;
    std::string m_strExt;
    std::string m_strResultPath;
    std::vector<std::string> m_pNames; // listed names with extension
    std::vector<std::string> m_pPaths;
    std::string m_strModuleFolder;
    int m_nFileCount = 0;
    RECT m_rcPreview{};
    CMenu m_Menu;
    CMenu* m_pPopup = nullptr;
    BYTE m_bNewFamily = 0;
    std::string m_strFileName;

    CButton m_UpdateFlash;
    CStatic m_Preview;
    CStatic m_Resolution;
    CEdit m_FileName;
    CRichEditCtrl m_Folder;
    CButton m_Delete;
    CButton m_UseModuleFiles;
    CButton m_ChooseFolder;
    CButton m_Refresh;
    CListCtrl m_FileList;

  private:
    // Scans folder for every token of m_strPattern and fills the name and path lists with the first
    // kMaxListedFiles hits, leaving out those skip refuses; returns the hits of the scan.
    int ScanFolder(const std::string& folder, bool (D_OpenSaveGroupFile::*skip)(const std::string&) const);
    bool SkipOnFirstListing(const std::string& name) const;
    bool SkipLatest(const std::string& name) const;
    bool SkipNothing(const std::string&) const { return false; }
    bool SkipLatestOnTEQ(const std::string& name) const;
    // The module-side listing goes into the link's group file table.
    void RecordGroupFiles(int hits);
    void FillList();
    void ClearList();
    void SetPattern(const std::string& pattern, const std::string& ext);
    std::string GroupPattern(int sid) const; // "*.GP%d" of the sub-ID's group
    void ShowResolution(const std::string& title);
    void InvalidatePreview();

    // The save's refusals in their order; false when one refused (its message shown).
    bool SaveNameAccepted(const std::string& name);
    bool ProbeFileCreated(const std::string& name) const;
    // Module-side group presets for the members of group g; false when a capacity check refused.
    bool SaveGroupMembers(const std::string& name, int group, bool replace);
    // One preset per found module of the link, with a PC group file (m_isUseFtp 0) or without;
    // false when the file limit refused.
    bool SaveLinkModules(const std::string& name, bool replace);
    // The load of mode 0 for the member group `group`; false when the dialog stays open.
    bool LoadGroupPreset(const std::string& name, int group);
    // Every member of the group holds the chosen file on its module; false after the message.
    bool MembersHoldFile(int group);
    // The mirror file of a deleted group preset removed from one member's list and flash.
    void DeleteMemberFile(int id, int sid, const std::string& fileName);
    void DeleteFoundModuleFile(int id);
    // The member files a PC group file names, each only when it is that group's own member file.
    void DeletePcMemberFile(int id);
    void RelistAfterDelete();
    int GroupToDeleteFrom();

    bool m_bAllType17 = false; // every member of the current sub-ID's group is a type-17 module
};

// The group number (1-based) of sub-ID sid of module id on the current link.
int CurrentGroupNumber(int id, int sid);
