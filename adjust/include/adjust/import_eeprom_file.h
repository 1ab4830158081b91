// "Import to": writes the module part of an .erom file into the EEPROM file of one or all listed
// family-17 modules of the current link, on one computer port or all.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_ImportEEPROMFile : public CDialog {
  public:
    static constexpr UINT IDD = 451;
    enum : UINT { IDC_PATH = 2143, IDC_BROWSE = 2144, IDC_MODULE = 2139, IDC_PORT = 2140 };
    static constexpr BYTE kAll = 255;

    explicit D_ImportEEPROMFile(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;
    void OnBrowse();

    std::string m_PathName;
    BYTE m_IDList[15] = {};
    int m_IDCount = 0;
    BYTE m_ChosenID = kAll, m_ChosenPort = kAll;

  private:
    int m_Link;
    // Writes the module file to one port; false (with its message) when the module refused.
    bool WritePort(int id, int port, char* data, int length, const char* dots);
};

// The module's EEPROM file name in this product mode.
const char* EEPROMFileName();
