// "Set offset": how a family-17 module samples the signal of one computer port (visible window,
// H_Total, gains, colour space), every change written at once, with the port's EEPROM commands and
// the .erom files of its "All Resolution modes" group.
#pragma once

#include <string>
#include <vector>

#include "adjust/signal_block.h"
#include "platform/controls.h"
#include "platform/dialog.h"

class W_ImageWnd;

class D_SetOffset : public CDialog {
  public:
    static constexpr UINT IDD = 144;
    enum : UINT {
        IDC_LOAD = 3,
        IDC_DEFAULT = 4,
        IDC_SAVE = 1005,
        IDC_IMPORT = 1006,
        IDC_EXPORT = 1007,
        IDC_CLEAR = 1421,
        IDC_CLEAR_SCOPE = 2166,
        IDC_SCOPE_GROUP = 2070,
        IDC_ACTIVE_GROUP = 2069,
        IDC_Y_LABEL = 2068,
        IDC_Y_BAR = 1049,
        IDC_Y_BOX = 1051,
        IDC_FIRST_LABEL = 2071, // Left, Top, Width, Height, X
        IDC_GAIN_GROUP = 2100,
        IDC_GAIN_RADIO = 2101, // All, Red, Green, Blue
        IDC_GAIN_BOX = 2105,
        IDC_GAIN_BAR = 2106,
        IDC_SOURCE_GROUP = 2107,
        IDC_RGB = 2154,
        IDC_YUV = 2155,
        IDC_CLEAR_GROUP = 2014,
        IDC_FILES_GROUP = 2015,
    };
    // The rows in signal mode: H_Start, V_Start, Width, Height, H_Total.
    enum Row { kRowHStart, kRowVStart, kRowWidth, kRowHeight, kRowHTotal, kRows };
    static constexpr UINT kBar[kRows] = {1044, 1045, 1046, 1047, 1048};
    static constexpr UINT kBox[kRows] = {1040, 1041, 1042, 1043, 1050};

    D_SetOffset(CWnd* parent, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnLoadFromEEPROM();
    void OnSaveToEEPROM();
    void OnDefault();
    void OnClearEEPROM();
    void OnImport();
    void OnExport();

    BYTE m_Mode;
    W_ImageWnd* m_pImageWnd;
    int m_Link = 0, m_ID = 0, m_SID = 0, m_Image = 0;
    BYTE m_ComputerPort = 0;
    int m_GainChannel = 0;
    BYTE m_IsSaved = 1;
    DWORD m_BiosDate = 0;
    DWORD m_UB1601Version = 0;
    WORD m_IsDVI = 0;
    BYTE m_ColourSpace = 0;
    BYTE m_IsYPbPr = 0;
    BYTE m_BlockLength = 16;
    BYTE m_HasSignal = 0;
    std::string m_SignalText;
    // The block's fields, then the colour space; in offset mode the four offsets, X and Y.
    int m_Opening[kSignalFields + 1] = {};
    int m_Value[kSignalFields] = {}; // the block's fields as shown
    int m_VTotal = 0;
    int m_HStartMin = 8;
    bool m_ProbeGain = true; // product mode 3: the probe found the gain chip
    int m_HTotalLow = 0, m_HTotalHigh = 4095;

  private:
    tsignaloffset& Block() const;
    bool IsCvbs() const;
    // Reads (set_offset_device.cpp).
    bool ReadSignalText(std::string* text, int* vTotal, int* hTotal, int* sWord) const;
    bool ReadSignalBlock();
    bool WriteSignalBlock();
    int ReadRegister(unsigned address) const;
    bool SendEEPROM(int action) const; // 0 save, 1 load, 2 default
    void Trace() const;
    // Opening and loading (set_offset.cpp).
    void TakeSignalInfo(const std::string& text, int hTotal, int sWord);
    void LoadFromRegisters(bool totalFromDviRegister);
    void LoadFromBlock();
    void SetColourRadios();
    void SetRanges();
    void ShowValues();
    void EnableValues(bool enable);
    void EnableByAutoDetect();
    void EnableRowsByProbe();
    void EnableBySignal();
    void DisableAfterFailure();
    void CloseUpLayout();
    void MoveItems(std::initializer_list<UINT> ids, int dy);
    int& GainOf(int channel);
    // Scrolling (set_offset_scroll.cpp).
    bool NewPosition(UINT code, UINT pos, CScrollBar* bar, int lineStep, bool evenThumb, int* out);
    int LimitRow(int row, int value);
    void Error(CScrollBar* bar, const std::string& text);
    void Commit(int field, int value);
    bool Reload();
    // Offset mode (set_offset_offsets.cpp).
    tmodule& OffsetModule() const;
    bool PloxFamily() const;
    int* Offsets() const;
    std::vector<W_ImageWnd*> OpenImages(bool countFullScreen) const;
    void InitOffsetMode();
    void ShowOffsets();
    void PlaceImagesAgain();
    void SendLayoutOSD();
    void SendActiveStart();
    void ScrollOffset(UINT code, UINT pos, CScrollBar* bar);
    void CancelOffsets();
    bool m_OffsetMoved = false;
};
