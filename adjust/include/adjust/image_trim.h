// "Image Trim": lines and pixels cut off the source edges of one image of output 0 of the current
// module of families 8, 9 and 11, sent at every scroll step; Cancel sends back what every image had.
// The full-screen, split and router layouts and the pair stacking are kept while it runs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"

struct tmodule;
class W_ImageWnd;

class D_ImageTrim : public CDialog {
  public:
    static constexpr UINT IDD = 223;
    enum : UINT {
        IDC_IMAGE1 = 1019, // Image1 .. Image4: 1019 + image
        IDC_IMAGE4 = 1022,
        IDC_TOP = 1045,
        IDC_BOTTOM = 1199,
        IDC_LEFT = 1044,
        IDC_RIGHT = 1200,
        IDC_TOP_BOX = 1201,
        IDC_BOTTOM_BOX = 1202,
        IDC_LEFT_BOX = 1203,
        IDC_RIGHT_BOX = 1204,
        IDC_DEFAULT = 1205,
    };
    static constexpr int kLinesMost = 150, kPixelsMost = 200;

    explicit D_ImageTrim(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDefault();
    void SelectImage(UINT id);
    // Sends the selected image's position, crop and trim.
    void ApplyTrim();

    int m_Link, m_ID;
    int m_Selected = 0;
    int m_NoImage = 1, m_Changed = 0;
    std::vector<std::array<int, 4>> m_SavedTrim; // per image of output 0: top, bottom, left, right
    int m_SavedFadeLevel = -1;                   // -1: none taken at opening
    CScrollBar m_Top, m_Bottom, m_Left, m_Right;

  private:
    tmodule& Module() const;
    W_ImageWnd* Window(int i) const;
    int ImageCount() const;
    bool ToBack() const;
    int ModeCode() const;
    RECT WindowRect(int i) const;
    void SendImage(int i);
    void LoadBars();
    void RaisePair(int s);
    void SendRouterLabel(int i);
    void SelectInLayoutWindow();
    void Close(int result);
};
