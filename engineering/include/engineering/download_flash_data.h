// The "Download Flash Data" dialog: a page of one of the 256 flash banks of a module shown as a
// hexadecimal and character dump, 256 bytes per Next.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_DownloadFlashData : public CDialog {
  public:
    static constexpr UINT IDD = 377;
    // Link kind 0: detect on COM `com`, 1: connect to `ip` (both on link object 1, closed at the end),
    // 2: the current link and module of the main window.
    D_DownloadFlashData(CWnd* parent, BYTE linkKind, const std::string& ip, BYTE com);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;

    void OnNext();
    void OnBankChange();
    void OnOffsetChange();
    void OnOffsetEdit();

    BYTE m_LinkKind;
    std::string m_strIP;
    BYTE m_nCOM;
    BYTE m_ID = 0, m_Type = 0;
    BYTE m_bConnected = 0;
    unsigned m_Position = 0;
    std::string m_strLine;

  private:
    void CloseOwnLink();
};
