// "Label": the label of a TEQ meter window (window mode: text, size and colours, Update sends it) or
// the size and colours given to every label of the module's group (group mode).
#pragma once

#include <array>
#include <string>

#include "moduledb/preset/teq_records.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"

class W_AnalogMeterWnd;

class D_Label : public CDialog {
  public:
    static constexpr UINT IDD = 370;
    enum : UINT {
        IDC_SIZE = 1831,
        IDC_FONT_COLOR = 1833,
        IDC_BACK_COLOR = 1832,
        IDC_TEXT = 1834,
        IDC_UPDATE = 1349,
        IDC_TOTAL_CHARACTERS = 1394,
        IDC_FONT_SWATCH = 1158,
        IDC_BACK_SWATCH = 1162,
        IDC_PREVIEW = 1835,
        IDC_BMP_LABEL = 1715,
        IDC_BMP_LABEL_FONT = 1731,
    };
    static constexpr int kMaxChars = 31;
    static constexpr DWORD kFourSizesOSD = 0x20070723;     // OSD firmware offering four sizes
    static constexpr DWORD kLabelLedFirmware = 0x20080101; // up to it the label sits under the first meter

    // wnd: the meter window (the dialog's parent); label: its label item; group: 1 for group mode.
    D_Label(W_AnalogMeterWnd* wnd, BYTE* label, int group);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnDestroy();
    void OnSelchangeSize();
    void OnFontColor();
    void OnBackColor();
    void OnUpdate();
    void OnChangeText();
    // The bitmap label of one video image; false when its kind takes none.
    bool SendBMPLabel(int link, int id, int output, int image);
    // Its size limit (0: none is sent), and whether the upper board's scaler takes the preview font.
    static WORD BMPLabelLimit(int link, int id, int output, int image);
    static bool ScalerDated(int link, int id);

    // Label heights by size index: at opening, of the OSD firmware, of the older table.
    static int OpeningPreviewHeight(int size);
    int LabelHeightBySize(int size) const;

    W_AnalogMeterWnd* m_pWnd;
    BYTE* m_pLabel;
    int m_bGroup;
    std::array<BYTE, kTEQLabelSize> m_UndoLabel{};
    std::array<BYTE, kTEQMeterSize> m_UndoMeter{};
    LOGFONT m_PreviewFontDesc{}, m_LabelFontDesc{};
    CFont m_PreviewFont, m_LabelFont;
    BOOL m_bChanged = FALSE;
    CComboBox m_SizeCombo;

  private:
    teq::tlabel& Label() { return *reinterpret_cast<teq::tlabel*>(m_pLabel); }
    std::string Text() const;
    bool StoreEdits(); // text check, then the size and text into the item; false when refused
    void RebuildFonts();
    void FillSwatch(CDC& dc, int id, const BYTE* rgb);
    void ShowCount(int n);
    bool ChooseColour(BYTE* rgb);
    void OkGroup();
    void LabelVideoMember(int link, int id, int sid, int size, const BYTE* fc, const BYTE* bc);
};
