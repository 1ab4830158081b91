// "Set Output Mode" of a product-mode-3 module of sub-type 'y' or 'z' (dialog 495): the output format
// (from the formats the module offers for the sync it found, with genlock on), genlock and the delay
// line. OK stores them in the record; the opener sends them.
#pragma once

#include <string>

#include "platform/common_controls.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_BrennicSetOutputMode : public CDialog {
  public:
    static constexpr UINT IDD = 495;
    enum : UINT { IDC_MODE = 1637, IDC_DELAY_BAR = 1048, IDC_DELAY_TEXT = 1050, IDC_GENLOCK = 2245 };
    static constexpr int kNameCount = 23; // the format names; "Unknown" follows them
    static constexpr int kNoSync = 25;    // the sync mode value when none was found
    static const char* const kModeNames[kNameCount + 1];

    // The output status of the module (chip 0xF9, 19 bytes).
    struct Status {
        BYTE bytes[19] = {};
        int DelayLine() const { return bytes[0] | (bytes[1] << 8); }
        bool Locked() const { return bytes[2] != 0; }
        int SyncMode() const { return bytes[3]; }
        int OfferedCount() const; // bounded to the bytes that hold them
        int Offered(int k) const { return bytes[5 + k]; }
    };

    explicit D_BrennicSetOutputMode(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

    // The name of a mode value (0 and 1 name the first format; 25 and above "Unknown").
    static const char* ModeName(int value);
    // The upper end of the delay range for the sync mode value.
    static int DelayRange(int syncMode);

    CComboBox m_ModeList;
    CScrollBar m_DelayBar;
    CRichEditCtrl m_DelayText;
    BYTE m_Genlock = 0;
    WORD m_DelayLine = 0;
    bool m_StatusRead = false; // a status the module gave: OK has a state to store
    std::string m_Text;

  private:
    void OnGenlock();
    bool ReadStatus(Status* out) const;
    void FillFrom(const Status& s);
    void FillWithout();
    void EnableDelay(BOOL enable);
    void ShowDelayLine();
    int Sid() const;
    tmodule& Module() const;

    int m_nLink, m_nID;
};
