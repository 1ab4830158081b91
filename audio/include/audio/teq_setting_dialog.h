// "TEQ Setting" (dialog 369): the meter layout of one output of a TEQ audio module. The constructor
// copies the output's meter windows (header, labels, meter items) into working buffers; opening checks
// the meter IDs, lays the items out in a 512-slot map per group and builds the pool of free meter IDs.
// The canvas shows the current group's meters; a click selects one, whose input source, alarm
// thresholds, 0 VU reference, reaction counter and width the controls edit in the working buffers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "moduledb/preset/teq_records.h"
#include "platform/dc.h"
#include "platform/dialog.h"

class AnalogMeterWindow;
class CScrollBar;
struct tmodule;

class D_TEQSetting : public CDialog {
  public:
    static constexpr UINT IDD = 369;
    static constexpr WORD kNoSlot = 0xFFFF; // no current slot

    D_TEQSetting(CWnd* parent, int link, int id, int sid);
    ~D_TEQSetting() override;

    // Without the output's group-0 meter window: IDCANCEL and a trace line, nothing read.
    INT_PTR DoModal() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The working groups into the output's meter windows and the module; Cancel after an Update puts
    // the opening state back.
    void OnOK() override;
    void OnCancel() override;
    // The scale check boxes repaint the dialog; every command takes the dialog's routing.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The ballistics list in its split ("PPM-L", "PPM-S") or normal form, by the placed level meters.
    void RefreshBallisticsList();
    const MessageMap* GetMessageMap() const override;

    // The grey slot frames of the current group (old firmware; nothing on new firmware).
    void DrawSlotGrid(int unused);
    // Every level meter of the current group, each with DrawMeter; m_CurSlot is left at the last.
    void DrawGroup();
    // One meter at slot `slot` of the current group: its bar with the colour zones of its ZVU and its
    // number, by the firmware's geometry.
    void DrawMeter(int slot);
    // The current group's level meters repainted over their backgrounds (new firmware: on a cleared
    // canvas).
    void DrawMeterStrip();
    // The selection marker around slot `slot` of the current group.
    void DrawMarker(int slot);
    // The canvas redrawn black, with slot frames and meters; m_CurSlot kept.
    void RedrawGroup();

    // The working records.
    teq::tteqheader& Header() { return TEQHeader(m_Header.data()); }
    teq::tlabel& Label(int g) { return TEQLabel(m_Labels.data() + g * kTEQLabelSize); }
    teq::tmeter& Item(int g, int slot) {
        return TEQMeter(m_Meters.data() + (g * 512 + slot) * kTEQMeterSize);
    }
    teq::tmeter& FreeItem(int j) { return TEQMeter(m_FreeMeters.data() + j * kTEQMeterSize); }
    BYTE& SlotKind(int g, int slot) { return m_SlotKind[g * 512 + slot]; }
    bool NewFirmware() const;
    bool OldestFirmware() const;
    // The group's meter count (bounded to its slots) and its group count (bounded to 64).
    int GroupCount() const;
    int MeterCount(int g) const;
    // The canvas pixels (memory context of 10000 x 210) and the recoloured legend and strips.
    const CBitmap& CanvasBitmap() const { return m_CanvasBitmap; }
    const CBitmap& LegendBitmap() const { return m_LegendBitmap; }
    const CBitmap& StripBitmap(int k) const { return m_StripBitmap[k]; }
    RECT CanvasFrame() const; // frame 1827 in client coordinates
    RECT ItemRect(int id) const;

    int m_ID, m_Com, m_SID;
    int m_Capacity = 64;
    int m_CurGroup = 0;
    int m_FreeCount = 0;
    int m_NoPhase = 1;
    int m_ScrollPos = 0;
    WORD m_CurSlot = 0;
    int m_HideMetersFS = 0;
    std::vector<BYTE> m_SlotKind, m_UndoSlotKind;
    std::vector<BYTE> m_Header, m_Labels, m_Meters, m_FreeMeters;
    std::vector<BYTE> m_UndoHeader, m_UndoLabels, m_UndoMeters, m_UndoFreeMeters;
    int m_UndoFreeCount = 0;
    int m_LayoutReset = 0;
    BYTE m_GroupEdited[64] = {};
    BYTE m_GroupResized[64] = {};
    WORD m_Pitch[64] = {};
    WORD m_GroupHeight[64] = {};
    std::string m_Text;
    DWORD m_FirmwareDate = 0;
    BYTE m_UpToDate = 0;
    BYTE m_ModuleTouched = 0;
    BYTE m_NewGroup = 99, m_NewGroupPending = 0;
    BYTE m_Ballistics = 0;
    BYTE m_PPMSplit = 0;
    BYTE m_MixedInputs = 0;
    BYTE m_MaxMeters = 64;
    BYTE m_Rebuilding = 0;
    BYTE m_Interactive = 1;
    BYTE m_SlotSelected = 0;
    BYTE m_CheckEmptyGroups = 1;
    BYTE m_OffsetX = 0, m_OffsetY = 0;

    CSliderCtrl m_ZeroVUSlider, m_HighSlider, m_LowSlider;
    CScrollBar m_CanvasScroll, m_WidthScroll, m_ReactionScroll;
    CComboBox m_GroupCombo, m_SourceCombo, m_ChannelCombo, m_BallisticsCombo, m_LayoutCombo;

  private:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSourceChange();
    void OnDestroy();
    // Meters and groups.
    void OnAddMeter();
    void OnRemoveMeter();
    void OnAddSecondKind();
    void OnClear();
    void OnSelectGroup();
    void OnAddGroup();
    void OnDeleteGroup();
    void AfterMeterAdded();
    bool MeterSlot(int g, int s);
    int LastMeterSlot(int g); // -1 for a group without meters
    // An item back into the free list (bit 7 cleared), and the last free item into slot s.
    void GiveBack(const teq::tmeter& item);
    void TakeFreeItem(int s, int kind);
    void ShowPoolText(bool withCaption);
    void EnableGroupButtons();
    void ScrollCanvasBy(int units);
    void RedrawWithMarker();
    int FreeLabelID();
    void ApplyPhaseColumn(int g);
    void RemoveGroupData(int g);
    // Meter and output controls.
    void OnMeterUpdate();
    void OnChannelChange();
    void OnBallisticsChange();
    void PickColour(BYTE rgb[3], bool notBlack);
    void OnBackgroundColor();
    void OnTextColor();
    void OnScaleColor();
    void OnColorUpdate();
    void OnAddPhaseMeter();
    void OnLeftScale();
    void OnRightScale();
    void SetLabelBit(BYTE bit, bool on);
    // Default layouts.
    void OnDefaultLayoutSet();
    void ApplyDefaultLayout(int layout);
    void BuildLayout1();
    void BuildLayout2();
    void BuildLayout3();
    void BuildLayout4();
    void BuildLayout5();
    void BuildCurrentLayout(int size, int layout);
    void BuildLegacyLayout(int layout);
    void BuildLegacyLayout5(BYTE labelControl, int width, int pitch, WORD height);
    void LayoutPrologue();
    void LayoutEpilogue(bool legacy);
    bool PlaceLayoutMeter(int g, int s, BYTE source, BYTE id, int width);
    void WriteLayoutLabel(int g, BYTE control, BYTE labelID, const std::string& text);
    void RenumberLegacyPool();
    // OK and Cancel.
    int WindowGroupCount() const; // the group count of the group-0 window's header
    AnalogMeterWindow* Window(int g) const;
    // What applies the working groups: OK, Cancel after an Update, or the layout Update.
    enum ApplyMode { kApplyOK, kApplyCancel, kApplyUpdate };
    void OnLayoutUpdate();
    bool OldWidthsFit(int mode);
    void PlaceOld(int L, int mode);
    void PlaceNew(int L);
    void CopyAlarmValues(int mode);
    int DropEmptyGroups(int L);
    void SwitchOffUnusedLabels(int N, int mode);
    void SwitchOffBoards();
    BYTE BankOf(const AnalogMeterWindow& w, int items) const;
    void WriteWindows(int N, int L, int mode);
    void LoadLatest();
    void SendOutputSettings();

    tmodule& Module() const;
    bool HasGroupZeroWindow() const;
    void ReadFirmwareDate();
    void LoadWindows();
    // Opening steps.
    void PrepareNewFirmware();
    void LoadStrips();
    void ReflowLowerHalf();
    void FillBallisticsList();
    void CreateCanvas();
    int CheckMeterIDs(std::array<BYTE, 256>& blocked);
    void BuildSlotMap();
    void ExpandGaps(int g, int kept);
    void BuildFreeList(std::array<BYTE, 256>& blocked);
    void ShowFirstSelection();
    void ShowSliders(int slot);
    void ApplyFirstSlotEnabling();
    void ApplyFirmwareEnabling();
    // Display and enabling of the selected slot by its kind (the mouse's columns).
    void ApplySlotDisplay(BYTE kind);
    void ShowThresholds(const teq::tmeter& item, bool phase);
    bool PhaseGroup(int g);
    void EnableIds(std::initializer_list<int> ids, BOOL enable);
    void ShowMeterCount();
    // Value controls.
    void OnCanvasScroll(UINT code, int thumb);
    void OnWidthScroll(UINT code, int thumb);
    void OnReactionScroll(UINT code, int thumb);
    void OnZeroVU();
    void OnHighThreshold();
    void OnLowThreshold();
    // The group's width with pitch p over its meter slots (levelsOnly: level and second-kind slots).
    int GroupWidth(int g, int p, bool levelsOnly);
    // Calls `f` with each item the alarm copies reach: every level slot of every group (all), or of
    // the current group (current), else the current item.
    template <class F> void ForLevelSlots(F f);
    template <class F> void ForGroupMeters(F f);
    void RedrawChangedMeters();

    CDC m_Canvas;
    CBitmap m_CanvasBitmap;
    CFont m_CanvasFont;
    CBrush m_BlackBrush;
    CDC m_LegendDC;
    CBitmap m_LegendBitmap;
    CDC m_StripDC[3];
    CBitmap m_StripBitmap[3];
    bool m_CanvasReady = false;
    bool m_NoWindow = false;
};
