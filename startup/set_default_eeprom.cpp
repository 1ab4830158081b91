// The Set Default To EEPROM dialog.
#include "startup/set_default_eeprom.h"

#include <cstdio>
#include <iterator>

#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/user_dialogs.h"

D_SetDefaultToEEPROM::D_SetDefaultToEEPROM(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SetDefaultToEEPROM::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetDefaultToEEPROM::OnSet>(IDC_SET),
                                }};
    return &map;
}

void D_SetDefaultToEEPROM::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COM, m_nCom);
    DDX_Text(pDX, IDC_ID, m_nID);
}

// Sends the command only after the COM check and a Yes. The dialog is not closed here, so further
// modules can be set in turn.
void D_SetDefaultToEEPROM::OnSet() {
    UpdateData(TRUE); // a failed read sends with the values read last
    // m_nCom indexes G_COM below, so it is checked first. With eight entries the message would
    // name 0 to 7.
    if (m_nCom >= std::size(G_COM)) {
        AfxMessageBox("Please enter a COM value from 0 to " + std::to_string(std::size(G_COM) - 1) + ".",
                      MB_ICONEXCLAMATION);
        return;
    }
    char question[128];
    std::snprintf(question, sizeof question, "Set module ID %u on COM %u to its EEPROM defaults?", m_nID,
                  m_nCom);
    // Any answer but Yes leaves the module untouched.
    if (MessageBox(this, question, "WARNING", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    G_COM[m_nCom].RUV_SetEEPROM_SetDefault(static_cast<int>(m_nID));
}
