// "Reset" for the control boards with a serial ROM loader: the board reset into its loader, then the
// loader's "E" command and a carriage return, each read back as its echo. No message either way.
#include "ctrl_zol/ccom.h"
#include "firmware/update_bios.h"

namespace {

constexpr int kEEPROMBoard = 5; // "RUV8001U-8668": its chips' EEPROM reset, not a loader
constexpr int kEchoPolls = 10;

void SendEchoed(CCOM& port, char byte) {
    char out[1] = {byte};
    char echo[1] = {};
    port.ASCIISendData(out, 1);
    port.ReadDataEx_T(echo, 1, kEchoPolls);
}

} // namespace

void D_UpdataBIOS::OnReset() {
    if (m_SelFirmware == kEEPROMBoard) {
        ResetEEPROM();
        return;
    }
    CCOM port;
    if (!port.OpenCOM_IPConverter(m_CBCom.GetCurSel() + 1, m_BaudRate == 1 ? 115200 : 57600)) return;
    if (port.DallasReset_ReturnRead()) {
        SendEchoed(port, 'E');
        SendEchoed(port, '\r');
    }
    port.CloseCOM();
}
