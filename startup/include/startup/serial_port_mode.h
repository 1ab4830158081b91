// "Set Serial Port Communication Mode": COM A of the current module, or of every member of its
// group: the electrical interface, the baud rate, the port's mode, the detect-slave-module mode.
// Only the interface goes to the module at once; the rest travels with the saved "Latest" preset.
#pragma once

#include "platform/dialog.h"

class CButton;
class CComboBox;

class D_SetSerialPortMode : public CDialog {
  public:
    static constexpr UINT IDD = 286;
    // group: 0 the current module, 1 every member of its group.
    D_SetSerialPortMode(CWnd* parent, BOOL group);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // A click on the keypad time box sets or clears bit 7 of the mode byte.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;

    int m_nInterface = 0; // 0 RS232, 1 RS422, 2 RS485
    int m_nBaudRead = 0;  // baud code as read from the record
    int m_nBaud = 0;      // baud code as chosen
    BOOL m_bGroup;
    BYTE m_nMode = 0; // bits 0-3 mode, 0x20 detect slave module mode, 0x80 keypad time control

  private:
    void DoDataExchange();
    void OnRS232();
    void OnRS422();
    void OnRS485();
    void SelectInterface(int index);
    void OnBaudChange();
    void OnModeChange();

    void FillModeList();
    void FillBaudList();
    void SelectBaud();
    void SelectMode();
    // The record takes the mode: its bits 4-7 stay, the dialog's byte without bit 6 is added.
    void TakeMode(int id);
    // The single-module form: the record's byte becomes the dialog's (bit 7 kept only for modes 2, 3).
    void StoreSingleMode();
    // Bit 0x20 of a record from the detect-slave list, for the link's connected module that has it.
    void ApplySlaveDetect(int id);
    void ApplyNetworkGroup();
    void ApplyNetworkSingle();
    bool ApplySerialGroup(); // false when the user cancelled or a module refuses the mode
    void ApplySerialSingle();
    void ShowSaveNotice(bool closeOnly);

    int m_nLink = 0;
    int m_nID = 0;
    int m_nModeBefore = 0;         // mode the dialog found, before anything changed it
    bool m_bBaudAvailable = false; // the baud list was filled for this module
    CComboBox* m_BaudList = nullptr;
    CComboBox* m_ModeList = nullptr;
    CComboBox* m_SlaveList = nullptr;
    CButton* m_KeypadTime = nullptr;
    CButton* m_RS232 = nullptr;
    CButton* m_RS422 = nullptr;
    CButton* m_RS485 = nullptr;
};
