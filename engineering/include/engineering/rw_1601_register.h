// The gm1601 register tool of the factory test: single registers of the current module's gm1601
// chips read and written, the 722-register block dumped to a text file, register runs written from an
// image file.
#pragma once

#include <string>

#include "platform/dialog.h"

class D_RW1601Register : public CDialog {
  public:
    static constexpr UINT IDD = 418;
    explicit D_RW1601Register(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;

    void OnReadRegisterToFile();
    void OnReadFile();
    void OnWriteReg();
    void OnRead();
    void OnWrite();
    void OnIncrementChange();

    int m_nChip = 0;
    int m_nIncrement = 1;
    BYTE m_RegImage[1500] = {};
    std::string m_strStartAddress, m_strValue;

  private:
    // The four hex digits of the address field, or false after "Address Error!!".
    bool StartAddress(unsigned* address);
    void Access(int chip, bool read, unsigned address, BYTE* word);
};

// Four hex digits of either case; false for any other text.
bool ParseHexWord(const std::string& text, unsigned* value);
