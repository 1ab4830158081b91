// The switch boxes behind the serial-to-IP converter.
#include "engineering/ip_converter.h"

#include <string>

#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

// Sends the commands of three switch boxes over one shared network link, so OnConnect has to come
// before the switching buttons. The link, the box addresses and the RS485 state are globals and
// outlive the dialog. The DVI and RGBHV commands carry just the new choice, while each RS485
// command carries the state of all four inputs.
CZOL_Net G_IPConverterNet;
CCOM G_SpareCOM;
// Bits 0 to 3 are set, so the record starts with all four inputs on B.
BYTE G_RS485SwitchState = 0x0F;
BYTE G_DVISwitchAddress = 99;
BYTE G_RS485SwitchAddress = 99;

const MessageMap* D_IPConverter::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_IPConverter::OnConnect>(IDC_CONNECT),
                                    OnCommand<&D_IPConverter::OnDisconnect>(IDC_DISCONNECT),
                                    OnCommand<&D_IPConverter::OnSwitchDvi0>(IDC_DVI0),
                                    OnCommand<&D_IPConverter::OnSwitchDvi1>(IDC_DVI1),
                                    OnCommand<&D_IPConverter::OnInput1A>(IDC_INPUT1A),
                                    OnCommand<&D_IPConverter::OnInput1B>(IDC_INPUT1B),
                                    OnCommand<&D_IPConverter::OnInput2A>(IDC_INPUT2A),
                                    OnCommand<&D_IPConverter::OnInput2B>(IDC_INPUT2B),
                                    OnCommand<&D_IPConverter::OnInput3A>(IDC_INPUT3A),
                                    OnCommand<&D_IPConverter::OnInput3B>(IDC_INPUT3B),
                                    OnCommand<&D_IPConverter::OnInput4A>(IDC_INPUT4A),
                                    OnCommand<&D_IPConverter::OnInput4B>(IDC_INPUT4B),
                                    OnCommand<&D_IPConverter::OnUpdata>(IDC_UPDATA),
                                }};
    return &map;
}

void D_IPConverter::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RGBHV_INPUT, m_nInput);
    DDX_Text(pDX, IDC_RGBHV_OUTPUT, m_nOutput);
}

void D_IPConverter::OnConnect() {
    char address[64] = {};
    // The address is read again at each connect; the default is used when the key is missing.
    GetPrivateProfileString(kIPConverterSection, kIPConverterAddressKey, kIPConverterDefaultAddress, address,
                            sizeof address, G_InitialDataIni.c_str());
    G_IPConverterNet.NetConnect_IPConverter(address, kIPConverterPort);
}

void D_IPConverter::OnDisconnect() {
    G_IPConverterNet.CloseNet_IPConverter();
}

void D_IPConverter::SetInput(int k, bool onB) {
    const BYTE bit = static_cast<BYTE>(1 << k);
    // Only bit k changes and the other inputs are sent as last recorded. From 0x0F, input 3 to A
    // clears bit 2 (value 4) and sends 0x0B. The record is updated before the send and does not
    // depend on its result.
    G_RS485SwitchState = static_cast<BYTE>(onB ? G_RS485SwitchState | bit : G_RS485SwitchState & ~bit);
    G_IPConverterNet.RS485Switcher_Change485(G_RS485SwitchAddress, G_RS485SwitchState);
}

// Only a failure is reported: the box's own reply, up to three characters.
void D_IPConverter::OnUpdata() {
    // Brings the typed switch numbers into m_nInput and m_nOutput before they are sent.
    UpdateData(TRUE);
    char reply[4] = {};
    if (G_IPConverterNet.RGBHVSwitcher_ChangeVideo(static_cast<unsigned char>(m_nInput),
                                                   static_cast<unsigned char>(m_nOutput), '%', reply))
        return;
    // The last byte is set to zero again after the call, so the text shown ends within the buffer.
    reply[3] = '\0';
    AfxMessageBox(reply, MB_OK);
}
