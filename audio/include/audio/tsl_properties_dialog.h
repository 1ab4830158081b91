// "TSL Properties" (dialog 373): the TSL display address, characters shown, label mode, fixed
// brightness and enable of one image (mode 0), of every image of a member of the current group (mode 1)
// or of every image of the output (mode 2). OK stores into the image records and rebuilds the set of
// TSL addresses in use; the opener sends the result.
#pragma once

#include "platform/dialog.h"

struct timage;

class D_TSLProperties : public CDialog {
  public:
    static constexpr UINT IDD = 373;

    D_TSLProperties(CWnd* parent, int link, int id, int image, int output, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    // The flags byte of an image with the dialog's choices over its stored flags.
    BYTE Flags(BYTE stored) const;

    int m_nLink, m_nID, m_nImage, m_nOutput, m_nMode;
    DWORD m_Date = 0;

  private:
    void OnEnable();
    timage& Im() const;
};

// Rebuilds addresses 0..126 of G_SystemUsedTSLAddressIndex from images 0..3 of output 0 of the
// family-15, type-18 and type-20 modules found on the online links; bit 127 keeps its value.
void RebuildUsedTSLAddresses();
// The sixteen trace lines "G_SystemUsedTSLAddressIndex[%d] %x".
void TraceUsedTSLAddresses();
