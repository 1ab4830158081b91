// "Background Picture" (dialog 485) of the Halvard 4H/2H2U modules: the background picture switched
// on and off, a bitmap converted and uploaded into the module's flash, and on picture-list firmware
// the module's pictures listed, deleted and shown.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/image_list.h"

// One entry of the module's picture directory as it arrives: a 40-byte name, then width and height.
struct BackgroundFileEntry {
    char name[40];
    WORD width;
    WORD height;
};
static_assert(sizeof(BackgroundFileEntry) == 44);

class D_BackgroundPicture : public CDialog {
  public:
    static constexpr UINT IDD = 485;
    static constexpr DWORD kListFirmware = 0x20110704; // named pictures in a directory
    static constexpr DWORD kSmallPackets = 0x20110520; // uploads in packets of 1280 bytes
    static constexpr int kEntries = 16;
    static constexpr int kNameLimit = 40;

    explicit D_BackgroundPicture(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    void RefreshFileList();
    // The entry's name, at most 40 bytes (NUL-ended only when shorter).
    static std::string EntryName(const BackgroundFileEntry& e);

    BackgroundFileEntry m_FileTable[kEntries] = {};
    CImageList m_ImageList;
    BYTE m_nfile = 0;
    BYTE m_ID = 0;
    WORD m_Options = 0;
    WORD m_SavedOptions = 0;
    std::string m_SelectedName;
    DWORD m_BiosDate = 0;
    BYTE m_Loaded = 0xFF;
    BYTE m_Changed = 0;
    CStatic m_Size, m_Resolution, m_FileName;
    CButton m_Delete;
    CListCtrl m_FileList;

  private:
    void OnEnable();
    void OnSave();
    void OnDelete();
    void OnClickFileList(NMHDR* nm, LRESULT* result);
    void OnLoad();

    bool ListFirmware() const { return m_BiosDate >= kListFirmware; }
    void ClearAttributes();
    void SendSetting(WORD word);
    void EnableListControls(bool on);
    // The save after the file is chosen; false ends it.
    void SaveFile(const std::string& path, std::string name, bool replaced);
};
