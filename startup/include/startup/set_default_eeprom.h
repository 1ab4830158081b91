// "Set Default To EEPROM": the EEPROM settings of one module, addressed by a serial link object and
// a module ID typed by the user, back to the module's defaults.
#pragma once

#include "platform/dialog.h"

class D_SetDefaultToEEPROM : public CDialog {
  public:
    static constexpr UINT IDD = 331;
    explicit D_SetDefaultToEEPROM(CWnd* parent);

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    unsigned int m_nCom = 0; // index into G_COM
    unsigned int m_nID = 0;

  private:
    // Reads the two edits into the members; false when one is not a positive integer (the member
    // keeps its value).
    bool UpdateData();
    void OnSet();
};
