// "Setting Crop Size" (dialog 294): the four edges L, T, R, B of one image's rectangle on sliders,
// arrow buttons and percentage edits, with a preview. Crop mode of product modes 0 to 2 edits the
// crop of the image's source, sends it at each release and moves the image window with it. Safe-area
// mode edits the safe area the module draws (its enable bit and 4:3 markers too), sent live for the
// one image; its group form writes every image of the group's family-15 and 20 members at OK. In
// product mode 3 mode 0 edits the source crop or, with m_bKeying, the module's keying rectangle, in
// 0.01 % of the picture. The
// dialog works on the current link, module and output and the image given to it.
#pragma once

#include <string>

#include "output/crop_size_rules.h"
#include "platform/controls.h"
#include "platform/dialog.h"

class CDC;
struct timage;
struct tmodule;

class D_SettingCropSize : public CDialog {
  public:
    static constexpr UINT IDD = 294;
    enum : UINT {
        IDC_FRAME = 2050,
        IDC_ENABLE = 1991,
        IDC_SLIDER_L = 1324,
        IDC_SLIDER_R = 1325,
        IDC_SLIDER_T = 1326,
        IDC_SLIDER_B = 1327,
        IDC_PREVIEW = 1196,
        IDC_EDIT_L = 1105,
        IDC_EDIT_R = 1106,
        IDC_EDIT_T = 1341,
        IDC_EDIT_B = 1342,
        IDC_L_MINUS = 2239,
        IDC_L_PLUS = 2241,
        IDC_R_MINUS = 2240,
        IDC_R_PLUS = 2242,
        IDC_T_MINUS = 1032,
        IDC_T_PLUS = 1034,
        IDC_B_MINUS = 1033,
        IDC_B_PLUS = 1035,
        IDC_MARKERS = 2049,
        IDC_UPDATE = 1349,
        IDC_DEFAULT = 1484,
    };
    enum Edge { kLeft, kTop, kRight, kBottom };

    // parent: the image window that opens it, or none; mode 0 crop or keying, 1 safe area; group 1
    // applies to the members of the current group (safe area).
    D_SettingCropSize(CWnd* parent, int window, BYTE mode, BYTE group);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    // The arrow buttons, before the message map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();
    void OnUpdate();
    void OnEditChange();
    void OnEnable();
    void OnMarkers();
    void OnDefault();

    int m_bFromSlider = 0;
    int m_bFromEdit = 0;
    int m_nWindow;
    int m_nMode;
    int m_bGroup;
    double m_dLeft = 0, m_dTop = 0, m_dRight = 0, m_dBottom = 0;
    double m_dOrgLeft = 0, m_dOrgTop = 0, m_dOrgRight = 0, m_dOrgBottom = 0;
    double m_OrgGoalRate[4] = {};
    double m_dSrcLeft = 0, m_dSrcTop = 0, m_dSrcWidth = 1, m_dSrcHeight = 1;
    RECT m_rcWindow{};
    int m_nMinWidth = 0, m_nMinHeight = 0;
    int m_bChanged = 0;
    int m_bReady = 0;
    BYTE m_bTracking = 0;
    int m_nHStep = 1, m_nVStep = 1; // unwrapped: a small window on a wide output steps far
    BYTE m_bKeying = 0;
    BYTE m_bKeyFullFrame = 0;
    // Safe-area mode: the flags and 4:3 switch of the opening, the stored words (L, R, T, B), the dates.
    int m_nOrgEnable = 0;
    int m_nOrg43 = 0;
    short m_OrgSafe[4] = {};
    DWORD m_nBIOSDate = 0, m_nUBBIOSDate = 0;

    CSliderCtrl m_Slider[4]; // L, T, R, B
    CEdit m_Edit[4];

  private:
    void InitCropMode();
    void InitSafeMode();
    // Safe-area mode's Update, OK and Cancel.
    void ApplySafe();
    void StoreSafe();
    void RestoreSafe();
    bool TakeSafeSliderValue(Edge edge, int p);
    void ShowSafeValue(Edge edge);
    void EnableSafeEditing(BOOL enable);
    void SendSafe(tmodule& m, int link, int id, int sid, int image, BYTE flags, const short words[4]) const;
    // The words of the dialog's values: tenths in product mode 3, else the 0 to 4095 scale.
    void SafeWords(bool tenths, short out[4]) const;
    // The edges in percent inside the preview, while "Enable" is checked (safe area, product mode 3).
    void PaintPercent(CDC& dc);
    // Product mode 3: the crop of the source or the module's keying rectangle in 0.01 %.
    void InitBrennicMode();
    bool TakeBrennicSliderValue(Edge edge, int p);
    // Update (`ok` false, gap 10) or OK (gap 0.1, stored); false when an edit holds no number.
    bool ApplyBrennic(bool ok);
    void RestoreBrennic();
    // The crop stored in 0.01 % for the dialog's image (`I_IsCrop` of image 0 as given) and sent.
    void StoreBrennicCrop(const double values[4], int isCrop);
    // The four edits' texts; false, after the message, when one holds no number.
    bool ReadNumberEdits(std::string texts[4]);
    void SendBrennic(const WORD words[4], BYTE enable);
    void PlaceOnKey(const WORD words[4]);
    bool BrennicMode() const;
    void LockAspectStep();
    // Crop mode's apply; `ok` takes OK's differences (no lock-aspect step, cut window edges).
    bool ApplyCrop(bool ok);
    // Sends the crop rates stored in the image record with these flags, then re-applies the window.
    void SendCrop(BYTE flags);
    void RefreshWindowGroup();
    void OnScroll(Edge edge, UINT code);
    // The slider value rules of crop mode; false when the value was clamped.
    bool TakeSliderValue(Edge edge, int p);
    void Step(Edge edge, int direction);
    void ShowValue(Edge edge);
    void ShowValues();
    void InvalidatePreview();
    RECT PreviewRect() const;

    double& Value(Edge edge);
    int Size(Edge edge) const; // W for L and R, H for T and B
    tmodule& Module() const;
    timage& Image() const;
    int m_nLink = 0, m_nID = 0, m_nOutput = 0;
    int W = 1, H = 1;
};
