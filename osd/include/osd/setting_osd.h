// "Label Properties" (Setting OSD): the label of one image window (process mode) or of every image of
// the output's group (group mode): text lines, size, colours, position, alignment, transparency and
// the bitmap label with its Unicode editor. OK, Update and Cancel decide what is stored and sent.
#pragma once

#include <string>

#include "output/osd_colour_pickers.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"

struct tmodule;
struct timage;

// Its font and background colour indexes (older families) are the colour pickers' owner fields.
class D_SettingOSD : public CDialog, public OSDColourOwner {
  public:
    static constexpr UINT IDD = 202;
    enum : UINT {
        IDC_LINE1 = 1164,
        IDC_LINE2 = 1165,
        IDC_LINE3 = 1105,
        IDC_LINE4 = 1106,
        IDC_LINE2_STATIC = 2215,
        IDC_LINE3_STATIC = 2216,
        IDC_LINE4_STATIC = 2217,
        IDC_TOTAL_CAPTION = 1394,
        IDC_COUNT = 1263,
        IDC_PREVIEW = 1163,
        IDC_FONT_COLOR = 1157,
        IDC_FONT_SWATCH = 1162,
        IDC_BACK_COLOR = 1032,
        IDC_BACK_SWATCH = 1158,
        IDC_SIZE = 1159,
        IDC_POSITION_BOX = 1160,
        IDC_POSITION_TEXT = 1168,
        IDC_ALIGN_LEFT = 1392,
        IDC_CENTER = 1393,
        IDC_TRANSPARENCY = 1517,
        IDC_TRANSPARENCY_TEXT = 1518,
        IDC_TRANSPARENCY_BOX = 2212,
        IDC_TEXT_TRANSPARENCY = 1636,
        IDC_LABEL_OUTSIDE = 1710,
        IDC_FILL_BACKGROUND = 1935,
        IDC_BMP_LABEL = 1715,
        IDC_BMP_FONT = 1731,
        IDC_UPDATE = 1349,
        IDC_FONT_PRESET = 2213,
        IDC_BACK_PRESET = 2214,
        IDC_FONT_PRESET_STATIC = 2218,
        IDC_BACK_PRESET_STATIC = 2219,
    };
    static constexpr int kLabelEditor = 1;
    static constexpr int kLabelBytes = 128;

    D_SettingOSD(CWnd* parent, int image, int groupMode, int output);
    ~D_SettingOSD() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;

    void OnBackColor();
    void OnFontColor();
    void OnSizeChange();
    void OnPaint();
    void OnLine1Change();
    void OnLine2Change() { OnLineChange(1); }
    void OnLine3Change() { OnLineChange(2); }
    void OnLine4Change() { OnLineChange(3); }
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnUpdate();
    void OnBmpFontType();
    void OnFontPresetChange();
    void OnBackPresetChange();

    // Text labels of module type `type` allow this character.
    static bool IsAllowedLabelChar(int type, char c);
    // Puts the image's window back where it was at opening.
    void RestoreWindowGeometry();

    int m_Link, m_ID;
    int m_ImageIndex, m_Output, m_GroupMode;
    std::string m_Lines[4];
    BYTE m_SavedLabel[kLabelBytes] = {};
    int m_SavedFlags = 0, m_SavedSize = 0, m_SavedColumn = 0, m_SavedRow = 0, m_SavedOffset = 0;
    BYTE m_SavedAlign = 0, m_SavedTransparency = 0, m_SavedTextTransparency = 0, m_SavedPreset = 0;
    BYTE m_SavedFontRGB[3] = {}, m_SavedBackRGB[3] = {};
    int m_PosX = 0, m_PosY = 0;
    DWORD m_BiosDate = 0, m_OsdBiosDate = 0;
    RECT m_SavedWindowRect{};
    LOGFONT m_LabelFont{}, m_SavedFont{};
    RECT m_MarkerRect{};
    std::string m_PositionText;
    int m_Unchanged = 1, m_Edited = 0, m_BmpUnchanged = 0, m_InitDone = 0, m_FontDialogUsed = 0;

    CComboBox m_SizeList, m_FontPreset, m_BackPreset;
    CScrollBar m_Transparency;

  private:
    tmodule& Module() const;
    timage& Image() const;
    int Type() const;
    int Family() const;
    bool Older() const { return Family() <= 12; }
    bool Plox() const { return Family() == 8 || Family() == 9 || Family() == 11; }
    bool NewerOSD() const;
    bool TakesBmpLabels() const;
    bool BmpChecked() const { return IsDlgButtonChecked(IDC_BMP_LABEL) == BST_CHECKED; }
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    bool LabelShown() const;
    int SizeSelection() const;
    const int* HeightTable() const;
    int LabelHeightFor(int sel) const;
    void SetupSizes();
    void SetupTransparency();
    void ComputePosition();
    RECT BoxRect() const;
    RECT ControlRect(int id) const;
    void ShowCount();
    // The label lines are 8-bit (ANSI code page) texts; the edits show them as the layer's text.
    std::string LineText(int id) const;
    void ShowLine(int id, const std::string& ansi);
    // The text label is held by the bitmap label editor: "BMP Label" checked on a module that takes
    // bitmap labels, outside group mode.
    bool EditorHoldsLabel() const;
    void RebuildPreviewFont();
    int TextWidth(const std::string& text) const;
    void CutLine(int k, std::size_t length);
    void OnLineChange(int k);
    void StoreLine1();
    void ReadEditor();
    void CutBitmapText();
    void ApplySizeFromList();
    void TakeIniFont();
    void OnBmpLabel();
    void Changed();
    template <class Picker> void ChooseColour(BYTE* rgb);
    COLORREF FontColour() const;
    COLORREF BackColour() const;
    // OK and its paths; each returns false when the dialog stays open.
    bool CheckLabel(bool update);
    void OkProcess();
    void OkGroup();
    // A TEQ member output's meter windows take the dialog's size and colours.
    void StyleTeqMember(int link, int id, int sid);
    void OkLink();
    void GroupImage(int link, int id, int sid, int k, DWORD bios, DWORD osd);
    void SendWindowLabel(int link, int id, int output, int image);
    bool SendBmpLabel(int link, int id, int output, int image);
    void GeometryReadBack(int link, int id, int output, int image);
    void Close(int result);
    void RedrawOutput(int link, int id, int output);
    // Window groups (the output's group shown together in full screen): the full-screen image raised in
    // layer order, the members' clock windows above the images, the front layer of Update.
    bool InWindowGroup() const;
    static void RaiseFullScreenImage(int link, int id, int output);
    void RaiseMembersFullScreenLastFirst() const;
    void RaiseMemberClocks() const;
    void BringFrontLayerToTop();
};
