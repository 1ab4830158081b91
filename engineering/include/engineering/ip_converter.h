// "IPConverter": drives a DVI switch box, an RS485 input switch box and an RGBHV switch box through
// a serial-to-IP converter on the program's own converter link. Nothing opens this dialog.
#pragma once

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/czol_net.h"
#include "platform/dialog.h"

// The converter link and a spare serial link, for the whole run; constructing them opens nothing.
extern CZOL_Net G_IPConverterNet;
extern CCOM G_SpareCOM;
// Bit k: input k + 1 of the RS485 box is on B (0: on A).
extern BYTE G_RS485SwitchState;
extern BYTE G_DVISwitchAddress;
extern BYTE G_RS485SwitchAddress;

// Program INI [IPConverter] "Address": the converter's IPv4 address; the port is 100.
constexpr char kIPConverterSection[] = "IPConverter";
constexpr char kIPConverterAddressKey[] = "Address";
constexpr char kIPConverterDefaultAddress[] = "192.168.0.200";
constexpr unsigned kIPConverterPort = 100;

class D_IPConverter : public CDialog {
  public:
    static constexpr UINT IDD = 329;
    enum : UINT {
        IDC_CONNECT = 1282,
        IDC_DISCONNECT = 1433,
        IDC_DVI0 = 1428,
        IDC_DVI1 = 1430,
        IDC_INPUT1A = 1034,
        IDC_INPUT1B = 1035,
        IDC_INPUT2A = 1032,
        IDC_INPUT2B = 1033,
        IDC_INPUT3A = 1038,
        IDC_INPUT3B = 1039,
        IDC_INPUT4A = 1036,
        IDC_INPUT4B = 1037,
        IDC_RGBHV_INPUT = 1431,
        IDC_RGBHV_OUTPUT = 1429,
        IDC_UPDATA = 1432,
    };

    explicit D_IPConverter(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnConnect();
    void OnDisconnect();
    void OnSwitchDvi0() { G_IPConverterNet.DVISwitcher_ChangeDVI(G_DVISwitchAddress, 0); }
    void OnSwitchDvi1() { G_IPConverterNet.DVISwitcher_ChangeDVI(G_DVISwitchAddress, 1); }
    void OnInput1A() { SetInput(0, false); }
    void OnInput1B() { SetInput(0, true); }
    void OnInput2A() { SetInput(1, false); }
    void OnInput2B() { SetInput(1, true); }
    void OnInput3A() { SetInput(2, false); }
    void OnInput3B() { SetInput(2, true); }
    void OnInput4A() { SetInput(3, false); }
    void OnInput4B() { SetInput(3, true); }
    void OnUpdata();

    int m_nInput = 0, m_nOutput = 0; // the RGBHV switch numbers

  private:
    // Input k + 1 to A or B; the whole state goes to the box.
    void SetInput(int k, bool onB);
};
