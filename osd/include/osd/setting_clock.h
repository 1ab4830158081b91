// "Setting Clock": one clock of a module (module mode) or the clock of every module of the current
// group (group mode): label, look, time source, time zone and time.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "osd/clock_settings.h"
#include "osd/ntp_properties.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"

struct tmodule;

class D_SettingClock : public CDialog, public NTPPropertiesParent {
  public:
    static constexpr UINT IDD = 344;
    enum : UINT {
        IDC_LABEL = 1574,
        IDC_PREVIEW = 1722,
        IDC_TOTAL_CHARACTERS = 1394,
        IDC_LABEL_TEXT = 1571,
        IDC_BMP_LABEL = 1715,
        IDC_LABEL_FONT_COLOR = 1568,
        IDC_LABEL_BG_COLOR = 1569,
        IDC_LABEL_SIZE = 1570,
        IDC_BMP_LABEL_FONT = 1731,
        IDC_ANALOG_SIZE = 1575,
        IDC_SCREEN_LOGO = 1734,
        IDC_BORDER = 1635,
        IDC_HIDE_CLOCK = 1636,
        IDC_24_HOURS = 2151,
        IDC_12_HOURS = 2152,
        IDC_DISPLAY_FRAME = 2153,
        IDC_UP = 1563,
        IDC_DOWN = 1564,
        IDC_CLOCK_FONT_COLOR = 1160,
        IDC_CLOCK_BG_COLOR = 1033,
        IDC_TRANSPARENCY_TEXT = 1518,
        IDC_TRANSPARENCY = 1517,
        IDC_FREE_RUN = 1716, // the source radios: 1716 + source code
        IDC_NTP = 1721,
        IDC_NTP_PROPERTIES = 1936,
        IDC_DAYLIGHT = 1724,
        IDC_TIME_ZONE = 1723,
        IDC_HOURS = 1567,
        IDC_MINUTES = 1566,
        IDC_SECONDS = 1107,
        IDC_UPDATE_TIME = 1032,
        IDC_PC_GMT_TIME = 1580,
        IDC_UPDATE = 1349,
    };
    static constexpr int kLabelEditor = 1;      // the label editor's slot
    static constexpr int kClockLabelWindow = 4; // the label window of the clock's bitmap label
    static constexpr int kPreviewWidth = 512, kPreviewHeight = 256;

    D_SettingClock(CWnd* parent, int link, int moduleId, int clockIndex, int groupFlag);
    ~D_SettingClock() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;
    // The check boxes and radios, before the message map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    // Sending: one clock without closing, the time, the bitmap label.
    void OnUpdate();
    void UpdateGroup();
    void OnUpdateTime();
    void OnPCGMTTimeUpdate();
    bool SendClockBMPLabel(int link, int moduleId);
    // Colours, the label font of the program, the NTP settings.
    void OnClockFontColor();
    void OnClockBGColor();
    void OnLabelFontColor();
    void OnLabelBGColor();
    void OnBMPLabelFontType();
    void OnNTPProperties();
    // Editing of the label and the time (the working copy only).
    void OnSelchangeLabelSize();
    void OnChangeLabel();
    void OnChangeHour();
    void OnChangeMinute();
    void OnChangeSecond();
    void OnSelchangeAnalogSize();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

    int m_nLink, m_nID, m_nClock, m_bGroup;
    ClockModule m_Gates; // type, dates and clock kind read at opening
    DWORD m_BIOS = 0, m_OSD = 0;

    // Working copy.
    BYTE m_ClockFontColor[3] = {}, m_ClockBGColor[3] = {}, m_LabelFontColor[3] = {}, m_LabelBGColor[3] = {};
    BYTE m_CountType = 0, m_LabelType = 0, m_ClockBorder = 0, m_LabelSize = 0, m_ExtendParameter = 0;
    int m_nSource = 0;
    BOOL m_bStayInFullScreen = FALSE, m_bScreenLogo = FALSE;
    BYTE m_TimeZone = 0;
    BYTE m_NTPGateway[4] = {}, m_NTPServer[4] = {};
    WORD m_NTPInterval = 0;
    // Last-applied copy.
    BYTE m_OldClockFontColor[3] = {}, m_OldClockBGColor[3] = {}, m_OldLabelFontColor[3] = {},
         m_OldLabelBGColor[3] = {};
    BYTE m_OldLabelType = 0, m_OldCountType = 0, m_OldClockBorder = 0, m_OldLabelSize = 0;
    double m_OldClockRate[4] = {};

    LOGFONT m_LabelFont{}, m_OldLabelFont{};
    LOGFONT m_IniLabelFont{}; // the program's label font as the INI held it at opening
    std::string m_strLabel;   // edit 1571, 8-bit (the code page)
    BYTE m_wLabel[128] = {};  // the bitmap label, UTF-16LE
    std::string m_strHour, m_strMinute, m_strSecond;

    BOOL m_bChanged = FALSE, m_bTimeSetPending = FALSE, m_bPCTimePending = FALSE, m_bTimeSent = FALSE;
    BOOL m_bBmpLabelSent = FALSE, m_bLabelCheck = FALSE, m_bFontChanged = FALSE;
    BOOL m_bOpening = FALSE;

    RECT m_PreviewRect{};
    CBitmap m_PreviewBitmap;
    CFont m_PreviewFont;

    CComboBox m_LabelSizeCombo, m_AnalogSizeCombo, m_TimeZoneCombo;
    CScrollBar m_Transparency;
    int m_nTransparencyPos = 0; // the scroll bar's position, 0..128
    CEdit m_LabelEdit, m_HourEdit, m_MinuteEdit, m_SecondEdit;

    // NTPPropertiesParent.
    CWnd* NTPParentWindow() override { return this; }
    BYTE* NTPGateway() override { return m_NTPGateway; }
    BYTE* NTPServer() override { return m_NTPServer; }
    WORD& NTPInterval() override { return m_NTPInterval; }
    int NTPGroupFlag() const override { return m_bGroup; }
    int NTPSource() const override { return m_nSource; }

  private:
    struct Member {
        int id, sid;
    };
    // The members of the current group on the dialog's link, in the table's order.
    std::vector<Member> CurrentGroupMembers() const;
    // The clock box of a module's clock in output pixels (label included) on its output of width
    // *width and usable height *usable; *label the label band's height.
    RECT ClockBox(int link, int id, int index, bool labelOn, BYTE labelSize, int* width, int* usable,
                  int* label) const;
    // The box stored as the clock's rates, as the module's kind asks (an analog clock's box becomes its
    // square); `analogBorder` gives the size.
    void StoreClockBox(int link, int id, int index, RECT* box, int width, int usable, int label,
                       BYTE analogBorder) const;
    BYTE StateByte(const ClockModule& g, DWORD stored) const;
    // Time checks and the time of the edits.
    bool TimeInRange();
    void TimeFromEdits(BYTE* time);
    void PcTimeToEdits(bool utc);
    bool LabelTextIsAscii() const;
    BYTE ZoneCountType(BYTE countType) const;
    BYTE ZoneByte() const;
    void OkGroup();
    bool OkModule();
    void SetColour(BYTE* rgb, bool labelColour);
    void ApplyLabelFontEverywhere(const LOGFONT& lf);
    void ReloadWorkingFont();
    void OnSourceRadio(int source);
    void OnLabelCheck();
    void OnBmpLabelCheck();
    void OnScreenLogoCheck();
    void EndWithResult(int result);

    void FillSwatch(CDC& dc, int id, const BYTE* rgb, bool shown);
    void PaintPreview(CDC& dc);
    void RebuildPreviewFont();
    void ClampTime(int id, int high);
    void EnableIds(std::initializer_list<int> ids, BOOL enable);
    void GreyForScreenLogo();
    void InitSources(tmodule& m);
};
