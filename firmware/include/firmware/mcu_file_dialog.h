// "Special FW Update": chooses the RUV8001U MCU firmware file under the MCU keys of [Firmware], the
// file that the Update BIOS dialog sends for CB type 6, and shows its version. Nothing opens it.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_SpecialFWUpdate : public CDialog {
  public:
    static constexpr UINT IDD = 443;
    enum : UINT { IDC_UPDATE = 2071, IDC_COM = 1670, IDC_BROWSE = 2074, IDC_PATH = 2073, IDC_VERSION = 2075 };

    explicit D_SpecialFWUpdate(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    const MessageMap* GetMessageMap() const override;
    void OnBrowse();
    void OnUpdate() {} // the design gives the button nothing to do
    // The version of the chosen file into static 2075.
    void ReadMCUFileVersion();

    std::string m_Path, m_Name, m_Ext;
};
