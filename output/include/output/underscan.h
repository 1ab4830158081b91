// "Underscan" (dialog 338): the four signed offsets (left, width, top, height) that trim the edges of
// an image's input picture and the underscan switch, of image i of output 0 of the current module.
// Boards of generation 2 and 3 take each change at once by the underscan command; older boards get the
// window again with the offsets (or the re-crop in full screen). The group form's OK copies the values
// to the composite-NTSC images of the current group's family-15 members.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct timage;
struct tmodule;

class D_Underscan : public CDialog {
  public:
    static constexpr UINT IDD = 338;
    enum : UINT {
        IDC_UNDERSCAN = 1479,
        IDC_SAA7115 = 1480,
        IDC_DEFAULT = 3,
        IDC_LEFT_BAR = 1044,
        IDC_WIDTH_BAR = 1046,
        IDC_TOP_BAR = 1045,
        IDC_HEIGHT_BAR = 1047,
        IDC_LEFT_TEXT = 1040,
        IDC_WIDTH_TEXT = 1042,
        IDC_TOP_TEXT = 1041,
        IDC_HEIGHT_TEXT = 1043,
    };
    // The offsets in the order of the image's underscan values.
    enum Offset { kLeft, kWidth, kTop, kHeight };
    static constexpr int kSwitch = 4;

    D_Underscan(CWnd* parent, int image, int group);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();
    void OnUnderScan();

    int m_nImage;
    int m_bGroup;
    int m_bCommand = 1; // the module takes the underscan command (board generation 2 or 3)
    int m_bChanged = 0;
    int m_Value[5] = {}; // working left, width, top, height, switch

    CScrollBar m_Bar[4];
    CButton m_UnderScan, m_SAA7115, m_Default;

  private:
    // The values to the module, as its board takes them; `aspects` passes the image's aspect pairs
    // to the window command (Default passes zeros).
    void Send(const int* values, bool aspects);
    void EnableOffsets(BOOL enable);
    // True when the dialog's own image was among those that took the values.
    bool OkForGroup();
    tmodule& Module() const;
    timage& Image() const;
    int m_nLink = 0, m_nID = 0;
};
