// The Set Default To EEPROM dialog.
#include "startup/set_default_eeprom.h"

#include <cstdio>
#include <iterator>

#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kComEdit = 1418;
constexpr int kIdEdit = 1016;
constexpr int kSetButton = 1438;

} // namespace

D_SetDefaultToEEPROM::D_SetDefaultToEEPROM(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SetDefaultToEEPROM::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SetDefaultToEEPROM::OnSet>(kSetButton),
                                }};
    return &map;
}

BOOL D_SetDefaultToEEPROM::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemInt(kComEdit, static_cast<int>(m_nCom), FALSE);
    SetDlgItemInt(kIdEdit, static_cast<int>(m_nID), FALSE);
    return TRUE;
}

bool D_SetDefaultToEEPROM::UpdateData() {
    for (auto [id, member] : {std::pair{kComEdit, &m_nCom}, std::pair{kIdEdit, &m_nID}}) {
        BOOL ok = FALSE;
        const int value = GetDlgItemInt(id, &ok, FALSE);
        if (!ok || value < 0) {
            AfxMessageBox("Please enter a positive integer.", MB_ICONEXCLAMATION);
            return false;
        }
        *member = static_cast<unsigned int>(value);
    }
    return true;
}

void D_SetDefaultToEEPROM::OnSet() {
    UpdateData(); // a failed read sends with the values read last
    if (m_nCom >= std::size(G_COM)) {
        AfxMessageBox("Please enter a COM value from 0 to " + std::to_string(std::size(G_COM) - 1) + ".",
                      MB_ICONEXCLAMATION);
        return;
    }
    char question[128];
    std::snprintf(question, sizeof question, "Set module ID %u on COM %u to its EEPROM defaults?", m_nID,
                  m_nCom);
    if (MessageBox(this, question, "WARNING", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    G_COM[m_nCom].RUV_SetEEPROM_SetDefault(static_cast<int>(m_nID));
}
