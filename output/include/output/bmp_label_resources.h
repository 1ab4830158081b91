// "Set BMP Label Resources" (dialog 426): how each computer/video pair of the current output shares
// its bitmap-label memory (50 / 50, 100 / 0, 0 / 100). OK stores the shares in the label flags and, on
// a type-17 module that takes bitmap labels, brings the labels in line with them.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;

class D_BMPLabelResources : public CDialog {
  public:
    static constexpr UINT IDD = 426;
    static constexpr UINT IDC_COMPUTER1 = 2051; // to 2058: computer 1, video 1, .. video 4
    static constexpr int kBoxes = 8, kShorterInProductMode1 = 60;

    explicit D_BMPLabelResources(CWnd* parent = nullptr);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CButton m_Box[kBoxes]; // image i's box is m_Box[i]

  private:
    tmodule& Module() const;
    int Images() const;
    // Pairs whose memory is shared (1 to 4 of them), 0 when the sub-type shares none.
    int SharedPairs() const;
    void CaptionPair(int k, int computerShare, int videoShare);
    // The labels of a type-17 module brought in line with the new shares.
    void AlignLabels(const BYTE* oldFlags);
    int m_nLink = 0, m_nID = 0, m_nSID = 0;
};
