// "Set Default To EEPROM": the EEPROM settings of one module, addressed by a serial link object and
// a module ID typed by the user, back to the module's defaults.
#pragma once

#include "platform/dialog.h"

class D_SetDefaultToEEPROM : public CDialog {
  public:
    static constexpr UINT IDD = 331;
    enum : UINT { IDC_COM = 1418, IDC_ID = 1016, IDC_SET = 1438 };
    explicit D_SetDefaultToEEPROM(CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    // OK closes without reading the edits: the values only matter to Set.
    void OnOK() override { EndDialog(IDOK); }
    const MessageMap* GetMessageMap() const override;

    unsigned int m_nCom = 0; // index into G_COM
    unsigned int m_nID = 0;

  private:
    void OnSet();
};
