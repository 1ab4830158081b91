// "Set Border" (dialog 302): the border drawn round one image's window: on or off, its width (sent at
// once) and the colours of its lines (three, or six one-pixel lines on generation-3 boards). The group
// form's OK copies it to every image of the current group's members, or without a group file to
// output 0 of every module found on the link.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"

struct timage;
struct tmodule;

class D_SetBorder : public CDialog {
  public:
    static constexpr UINT IDD = 302;
    enum : UINT {
        IDC_ENABLE = 1635,
        IDC_LINE1 = 1374,
        IDC_LINE6 = 1379,
        IDC_ALL_LINES = 1579,
        IDC_SELECT_COLOR = 1400,
        IDC_PREVIEW = 1164,
        IDC_SWATCH1 = 1531,
        IDC_SWATCH8 = 1538,
        IDC_SCHEME1 = 1539,
        IDC_SCHEME8 = 1546,
        IDC_WIDTH_BAR = 1373,
        IDC_WIDTH_TEXT = 1372,
    };
    // Lines 1 to 6 of each of the eight colour schemes, R, G, B.
    static const BYTE kSchemes[8][6][3];

    D_SetBorder(CWnd* parent, int link, int id, int image, int group, int output);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();
    void OnSelectColor();
    void OnAllLines();

    int m_nLink, m_nID, m_nImage, m_bGroup, m_nOutput;
    DWORD m_BIOSDate = 0;
    int m_nLines = 3;
    int m_nWidth = 0;
    int m_nLine = 0;
    int m_bAllLines = 0;
    int m_bWidthChanged = 0;
    BYTE m_SavedBorder = 0;
    BYTE m_SavedColor[6][3] = {};
    double m_SavedRate[4] = {};
    std::string m_strWidth;

    CButton m_SelectColor, m_AllLines, m_Enable, m_Line1;
    CScrollBar m_Width;

  private:
    void OnLine(UINT id);
    void OnScheme(UINT id);
    void OnEnable();
    void EnableEditing(BOOL enable);
    BOOL LineOffered(int line) const;
    void SendBorder() const;
    void InvalidatePreview();
    RECT ItemRect(UINT id) const;
    void GroupWalk();
    void LinkWalk();
    tmodule& Module() const;
    timage& Image() const;
};
