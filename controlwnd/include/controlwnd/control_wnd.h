// The main control window " Control Window": the canvas of the current module output, its menus,
// the Option panel beside it and the satellite windows of every module.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_host.h"
#include "osd/label_bitmap.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "startup/progress_window.h"

class D_Option;
struct ExitSaveState;
class W_ModuleLayoutWnd;

class W_ControlWnd : public CWnd, public ControlWndServices {
  public:
    // Builds the window and everything around it and shows it.
    W_ControlWnd();
    ~W_ControlWnd() override;

    const MessageMap* GetMessageMap() const override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // ControlWndServices.
    bool IsReapplyingResolution() const override { return m_KeepModuleResolution != 0; }
    void SetAspectGuess(int guess) override { m_nAspectGuess = guess; }
    std::unique_ptr<AnalogMeterWindow> CreateAnalogMeterWnd(int link, int id, int sid, int index) override;

    // Arms the hover timer once (the image windows call it on mouse movement).
    void StartHoverTimer();
    // Enables, greys, checks and renames the main menu's commands for a module; returns the result
    // of the last menu call.
    int RefreshMenuState(int link, int id, int subID);
    // Commands without map entries (group-member keys, GUI View, Map Structure), the trace and the
    // cancel of a pending image swap, then the message map.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // A message box owned by this window; the answer is dropped.
    void MessageBoxStr(std::string text, std::string caption, UINT type);
    // The last input signal text and state read in product mode 3.
    std::string m_InputSignalText;
    BYTE m_InputState[3] = {};
    // Opens the progress window of a caption index for a timed operation with the prefix of its
    // elapsed-time line, and closes it; G_pControlProgress is set exactly while it exists. One opened
    // while another is open stands over it; closing it gives the outer one back its place.
    D_Progress* OpenProgress(int captionIndex, const std::string& prefix);
    void CloseProgress();
    // While set, the progress windows opened keep clear of this window (a dialog whose buttons the
    // operator needs while it drives a command that shows one).
    CWnd* m_pProgressClearOf = nullptr;

    // The program's one label renderer (osd/label_render.h), drawn through this window.
    void RenderLabelBitmap(LOGFONT labelFont, LabelBits outBits, std::span<char16_t> labelText, int* outWidth,
                           int* outHeight, BYTE renderMode, WORD sizeLimit);

    // After a reconfiguration: waits until the modules of the current group answer again.
    void WaitForGroupModules();
    // Shows or hides the cascade-in window (image 4) of a module of the current link and sends its
    // cascade byte; keep 1 keeps the stored rates of image 4.
    void SetCascadeInWindow(BYTE moduleID, BYTE keep);

    // "Latest" and the module file lists (presets/latest_container.cpp, presets/module_file_sync.cpp).
    // Builds a TEQ-8000 module's "Latest" container of the given kind (LatestKind) and writes it.
    void WriteLatestPreset(int kind, int link, int id, int index);
    // Writes "Latest" of output subID by the writer the module's type and board class need; always 1.
    int SaveLatestToModule(int link, int id, int subID);
    // On the current link: when the output's list is marked changed, deletes the module's files the
    // list does not name and writes every listed file to the module.
    void SyncModuleFileList(int id, int subID);
    bool IsInModuleFileList(int id, int subID, const std::string& name);
    // On the current link: deletes every file of the module's output that is neither a system file,
    // "Latest" nor in the output's list; false when the listing failed.
    bool DeleteStrayModuleFiles(int id, int subID);
    // After a reconnect, on the current link: the output's list brought to the module, then its "Latest"
    // and file list read back into the mirror (presets/read_module_file_list.cpp).
    void ReadModuleFileList(int id, int subID);
    // Deletes every preset file of the output but "Latest*" and the system files.
    void DeleteUnusedPresetFiles(int id, int subID);
    // Deletes a TEQ-8000 output's preset files of the 0-based group.
    void DeleteGroupPresetFiles(int group, int id, int subID);
    // Sends every TEQ-8000 label and meter number that no meter window of the current group shows as
    // switched off (presets/idle_teq_items.cpp).
    void SwitchOffIdleTEQItems();

    // Output resolution changes (presets/).
    // An Ostrell module's listed presets rewritten for its output mode: mode 0 reads the mode from
    // "Latest" and reloads it, 2 reads it without the reload, 1 takes modeCode.
    void RefitOstrellPresets(int id, int subID, int mode, int modeCode);
    // Fills m_GroupLatestMode from the "Latest" of each group's last member (all 0: every group of
    // header, 1: only `group`); false after the first failed read.
    bool ReadGroupLatest(int all, int group, const tgroupheader& header, const tgroupmembers& members);
    // Shows, hides and raises the image windows of group g by their open, full-screen and to-back states.
    void ShowGroupWindows(int group);
    // After the current group's modules were told to reload: waits until they answer again.
    void WaitForModules();
    // A ZOL-8000 output's record, "Latest" and stored presets follow its output mode (modes 0, 2, 3, 4
    // read "Latest"; 3 takes modeCode; 4 does not re-lay out; 1 only refits the stored presets to
    // modeCode). False after "Retrieve resolution failure!!".
    bool RetrieveResolution(int id, int subID, int mode, int modeCode, int extra);
    // An RUV-8004 output's "Latest" (modes 0, 2, 3) and stored presets refitted to modeCode within the
    // image windows' canvas limits; modes 0 and 3 reload "Latest".
    void RetrieveResolution2(int id, int subID, int mode, int modeCode);
    // Per group {module ID, output mode code}; 0xFF in both: nothing recorded.
    BYTE m_GroupLatestMode[128][2] = {};

    // Start-up checks against the backup, and the exit-and-save sequence (WM_CLOSE).
    void RunStartupChecks();
    void OnClose();
    // Restores one module from its backup folder (ID, sub-ID, folder, the folder's model folder name);
    // false when a check refused the folder (presets/restore_information.cpp).
    bool RestoreInformation(int id, int sid, const std::string& folder, const std::string& modelFolderName);
    // Backs the current link's module files up to the PC (mode 0 shows the success message); 0 when
    // the base or the link folder could not be made (presets/backup_information.cpp).
    BYTE BackupInformation(int mode);
    // The backup folder of the current link, set by BackupInformation and reused by the restore.
    std::string m_WorkFolder;
    // The mirror folder's "Module.sys" read into the record of (current link, id), and its
    // "Software.inf" into G_SoftwareInfImage and the group names; no module traffic
    // (presets/system_files_readback.cpp).
    void ParseModuleSys(int id, int subID);
    void ReadSoftwareInf(int id, int subID);
    // Save System Files to Flash (33038): every member of the current link stores its system files and
    // "Latest" in flash, then the group resolutions are aligned (presets/save_system_files.cpp).
    void OnSaveSystemFilesToFlash();

    // Timer ids.
    static constexpr UINT_PTR kRelayoutTimer = 0xE01;
    static constexpr UINT_PTR kHoverTimer = 0xE07;
    static constexpr UINT_PTR kBandTimer = 0xE08;

    HACCEL m_hAccel = nullptr;
    D_Progress* m_pProgress = nullptr;
    std::vector<std::pair<D_Progress*, ProgressRelayClock>> m_OuterProgress; // under m_pProgress
    int m_nLayoutState = 1;
    int m_bSizing = 0;
    int m_bStartingUp = 1;
    int m_bOptionShown = 0;
    int m_bOSDBusy = 0;
    int m_bModeChanging = 0;
    int m_bHovering = 0;
    int m_Exiting = 0;
    CMenu m_MainMenu;
    int m_nSizeEdge = 0xFF;
    int m_nOutputModeIndex = 0;
    int m_nLastModeIndex = 0; // the output mode index a preset load last set
    int m_nLayoutDlgLink = 0, m_nLayoutDlgID = 0;
    int m_SaveAfterBaudReport = 1;
    int m_nResetStep = 0, m_nModeChangeA = 0, m_nModeChangeB = 0;
    BYTE m_ExitAfterRestore = 0;
    BYTE m_bUniformGroups = 1;
    BYTE m_nGroupLayoutMode = 0;
    BYTE m_bBandActive = 0;
    int m_ptBand[4] = {};
    BYTE m_nNameStep = 0;
    D_Option* m_pOption = nullptr;
    CMenu m_GroupLayoutMenu;
    CMenu* m_pSetToMenu = nullptr;
    CMenu m_ImageMenu;
    CMenu m_MeterMenu;
    CMenu m_ClockMenu;
    BYTE m_bGroupLayoutBusy = 0;
    int m_NoDeviceIO = 0, m_IsApplyingPreset = 0, m_IsAdjustDialogOpen = 0, m_DeferWindowSend = 0;
    // Dual-monitor layout: 1 where image [0..3] is shown by module ID [0..14].
    int m_DualVisible[kModuleIDs][4] = {};
    BYTE m_IsGroupBusy = 0;
    BYTE m_bPanelLocked = 0;
    BYTE m_bDefaultLayoutBusy = 0;
    BYTE m_bReconnecting = 0;
    int m_AllRUVModules = 0;
    int m_nGroupLayoutArg = 0;
    int m_nGridRow = 0, m_nGridCol = 0;
    W_ModuleLayoutWnd* m_pModuleLayoutWnd = nullptr;
    // 1 while the program applies a resolution it set itself (the resolution re-apply around a preset
    // load among them): the records keep their output modes.
    int m_KeepModuleResolution = 0;
    int m_nAspectGuess = 0;

    // The menu chosen by product mode and sub-type.
    static UINT MainMenuOf(int productMode, int subType);
    // Window position from a stored rectangle: left and top rounded toward zero to even numbers.
    static RECT PlacementOf(const RECT& stored);
    // Places the panel with its left edge at this window's right edge, tops aligned, its size kept.
    void PlacePanel();

    // Output mode, video standard, module reset, reconnect and maintenance commands.
    // Re-lays out output `output` of module (link, id) after its mode or video standard changed.
    void ApplyOutputMode(int link, int id, BOOL init, BOOL keepLayers, BOOL firstOnly, int output);
    // Sends the whole stored state of one output to its module (kind 1 everything, 0 only what the
    // panel does not mark unchanged, 2 as 1 without the mode); 0 when the module refused the mode.
    int InitModuleOutput(int link, int module, int skipMode, int kind, int output);
    // Re-sends (device TRUE) and re-shows the stacking of an output's images.
    void RestoreImageOrder(BOOL device, int link, int id, int subID);
    void ReloadLatestFromPC(int link, int id);
    // Sends the labels and meters of every TEQ module of the current link again.
    void ResendTEQLabelsMeters();
    void OnSetOutputMode();
    void OnVideoStandardNTSC();
    void OnVideoStandardPAL();
    void OnModuleReset();
    void OnReconnectNetwork();
    void OnReconnectCOMPort();
    // Group Reset (33105): every module of the current group initialised again.
    void OnGroupReset();
    // Group Reset of the members on one link, through that link's object and records.
    void GroupResetOnLink(int link);
    // Set Default Layout (33174, also at start-up): the current group out of full screen and crop,
    // its windows and overlays reset, Group Reset, the default grid (the 2 x 2 with an Ostrell or a
    // flagged RUV member) and the TEQ meter windows laid out afresh (layout/screen_layouts/).
    void OnSetDefaultLayout();
    // After the groups of the current link were rebuilt: its modules set to their output modes and
    // shown again, the group of the current group when the link is in group view; outputModeIndex
    // goes to m_nOutputModeIndex (the found modules and the single module are set to its code). The
    // panel's reset flag is clear afterwards (layout/screen_layouts/init_group_modules.cpp).
    void InitGroupModules(int outputModeIndex);
    // One member shown again after its reset; mode 1 or 0 chooses the output-mode pass.
    void GroupResetMember(int link, int id, int subId, int mode);
    // On the first member of group whose output shows full screen: leave it, put the first to-back
    // image behind the group again, or raise that image in the layer order. Nothing without members.
    void ExitGroupFullScreen(int group);
    void ReapplyGroupFullScreenToBack(int group);
    void RelayerGroupBackImage(int group);
    // Return Group Index to Default (33032) and One Module Per Group (33206): the link's group table
    // rebuilt with every output in group 1, or one group per output.
    void OnReturnGroupIndexToDefault();
    void OnOneModulePerGroup();
    // Detect Display Resolution of the current module (33167) and of the group (33332 on, 33333 off).
    void OnDetectDisplayResolution();
    void OnGroupDetectResolutionOn();
    void OnGroupDetectResolutionOff();
    int m_IsAutoTest = 0;     // 1 while the engineering mode test drives the program
    BYTE m_LabelTestStep = 0; // 0..4, advanced once per Group Reset
    void OnUpdateBIOS();
    void OnResetLatestFileStates();
    void OnFrameStore();
    void OnBypassIn();
    void OnBypassOut();
    void OnCascadeInAutoScanOn();
    void OnCascadeInAutoScanOff();
    void OnUpdateSignalType();
    void OnIPAddress();
    void OnBackupAllInformation();
    void OnRestoreModuleInformation();
    // 1 while an output is re-initialised by a reset (window rectangles are not saved).
    int m_bResetting = 0;
    // 1 when every found module of the link is of family 13 or 14.
    int m_bAllFamily1314 = 0;
    // The current output's size, kept while the group windows are re-laid out.
    tsize m_StoredOutputSize{};

    // Layout 7 (Group) and the group layout file of each link (layout/group_layout/).
    // Writes module id's section of the link's file and "HadUseGroup".
    void SaveGroupLayout(int link, int id);
    // Reads module id's section into its records and windows, or tiles its images by default.
    void LoadGroupLayout(int link, int id);
    void OnSpecialLayout7Group();
    // Module id's windows (current link and sub-ID) raised in their stored order; send tells the module
    // which window is on top.
    void RaiseGroupWindows(int id, BOOL send);
    int m_TileColumn = 0, m_TileRow = 0; // default tiling, reset when the group view goes on
    // The six window-series values of each module, kept when the group view goes on.
    int m_SavedSeries[kLinkSlots][kModuleIDs][6] = {};

    // One module's windows on the canvas and their signal-dependent sizes (layout/module_windows/).
    // Default window sizes, signal flags and I_WD2 / I_HD2 of every member of a group (current link), by
    // the signal of each input; also the trace line of the input formats.
    void RefreshCanvasAndInputStatus(int group);
    // The same for output 0 of one module of the current link (the image adjustment dialog).
    void RefreshInputStatusForImageAdjust(int module);
    // The module's default layout over output 0: its open images 2 x 2, sent window by window.
    void ShowModuleWindows(int module);
    // The centred 2 x 2 of an output: sizeMode 0 native, 1 4:3, 2 16:9, 3 native for every image; the
    // counter is the running quadrant, shared by the modules that fill the four quadrants in turn.
    void PlaceQuadAroundCentre(int module, int output, int sizeMode, int* counter);
    BYTE m_TwoByTwoAspect = 0;  // 0 native, 1 4:3, 2 16:9 (the 2x2 commands)
    BYTE m_IsDefaultLayout = 0; // 1 while Set Default Layout applies its grid

    // The group grid layouts of the current group (layout/group_grids/): each member's open images
    // tiled on its own output and sent, then finished (clock box, "Latest", fade time, the four-window
    // position, the series windows). m_bGroupLayoutBusy is 1 while one runs.
    void OnGroupLayout2x2();
    void OnGroupLayout2x2Aspect4x3();
    void OnGroupLayout2x2Aspect16x9();
    void OnGroupLayout3x3();
    void OnGroupLayout3x4();
    void OnGroupLayout4x3();
    void OnGroupLayout4x4();
    void OnGroupLayout5x5();
    void OnGroupLayout6x6();
    void OnGroupLayout7x7();
    void OnGroupLayout8x8();
    void OnGroupLayout10x10();
    // Runs the densest grid whose rows stay as high as the group's labels need.
    void ApplyDefaultGroupGrid();

    // The Special Screen Layout menu on the current output (layout/screen_layouts/): Layout 1, the
    // layout dialogs of Layouts 2, 3, 5 and 6, the snapshot layouts 4 and 8 and the half-screen split.
    void OnSpecialLayout1Default2x2();
    void OnSpecialLayout2DefaultOthers();
    void OnSpecialLayout2Default16x9();
    void OnSpecialLayout3SplitScreen();
    void OnSpecialLayout4FullScreen();
    void OnSpecialLayout5VgaRouter();
    void OnSpecialLayout6Briefing();
    void OnSpecialLayout8DualMonitor();
    void OnLayout1Image1LeftImage3Right();
    void OnLayout1Image3LeftImage1Right();
    void OnLayout1Restore();
    // The module's Special Screen Layout or VGA Router dialog created hidden (start-up, reload).
    void ShowSpecialScreenLayoutDlg(int link, int id);
    void ShowVGARouterDlg(int link, int id);
    // The full-screen layout of an older module's preset (start-up, reload): the first time, the state
    // of every image of output 0 saved, the stored sources unpacked and the open images sent full size;
    // then, every time, the windows shown by their open flag and the panel and menu refreshed.
    void RelayoutAndRepaint(int link, int id);
    // Per module record, B_WndSeries_Slave1, B_WndSeries_Slave2 and B_SlaveSeries while Layout 4 or 8 holds
    // it.
    int m_LayoutSeriesStore[kLinkSlots][kModuleIDs][6] = {};
    // The aspect commands on the group of the current output, and the TEQ meter layout of the group.
    void OnSetAspectRatio4x3();
    void OnSetAspectRatio16x9();
    void OnLockAspectRatioOn();
    void OnLockAspectRatioOff();
    void OnTEQLayoutNx4();
    // The arrow keys: the selected meter windows of the group one step left, up, right or down.
    void OnNudgeLeft();
    void OnNudgeUp();
    void OnNudgeRight();
    void OnNudgeDown();

    // Export ( .txt) > All FWHWInfo (33126), also the Display BIOS Version dialog's Export: the hardware
    // and firmware report.
    void OnExportAllFWHWInfo();
    // Export ( .txt) and Import ( .txt) of every label of the groups (osd/label_text_commands.cpp).
    void OnExportBMPLabelUnicode();
    void OnExportLabelANSI();
    void OnImportBMPLabelUnicode();
    void OnImportLabelANSI();

  private:
    // True when a special layout ended the command (the panel is refreshed).
    void SplitHalves(bool image1Left);
    void EnterDualMonitor(int link, int a, int b);
    void LeaveDualMonitor(int link, int a, int b);
    void NudgeSelectedMeters(int direction);
    bool SetOutputModeOfModule(int link, int id, int sid);
    void SetOutputModeOfGroup(int link, int id, int sid);
    void SetOutputModeOfMembers(int link, int id, bool groupMembers);
    void SetVideoStandard(int standard);
    void SetFrameMemory(int mode);

  public:
  private:
    // Construction steps.
    void CreateModuleWindows(int link, int id);
    void CreateImageWindows(int link, int id);
    void CreateTEQMeterWindows(int link, int id);
    void ShowFirstDisplay();
    void ReadSignalTypes();
    void ShowClockWindows();

    // Message handlers.
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void ShowCurrentLayoutPanels();
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnNcDestroy();
    void PostNcDestroy() override;
    void OnSysCommand(UINT id, LPARAM lParam);
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    void OnInitMenu(CMenu* menu);
    void OnAbout();
    void OnFlashingWindowBorder();
    void OnMouseMove(UINT flags, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void EndImageHover();
    void SelectGroupMemberKey(int moduleId);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnPaint();
    void OnOpenOptionMenu();
    void OnUpdateOpenOptionMenu(CCmdUI* ui);
    void OnDockOptionMenu();
    void OnNothing() {}
    void OnNothingRange(UINT) {}

    // Settings > Module Parameter and Help > Module Signal State (the current module).
    void OnYDelay();
    void OnDetectSignalOn();
    void OnDetectSignalOff();
    void OnTestReadSDIStatus();
    void OnClockWindow();
    void OnAspectDetectOn();
    void OnAspectDetectOff();
    void OnTally();
    void OnModuleSignalState();
    void OnTimingColorGraphicCard();
    void OnFrameLockHD60();
    void OnFrameLockHD5994();
    void OnTimingNormal();
    void OnTimingVESA();
    void OnCascadeInVGAOnly();
    void OnVGAToBackground();
    void OnClockLogoTop();
    void OnClockLogoBackground();
    void OnGPIDefinitions();
    void OnPresetTime();
    void OnTEQSetup();
    void OnTEQAlarm();
    void OnOSD();
    void OnOstrellCascadeIn();
    void OnAutoImageAdjustment();
    void OnAutoGain();
    void OnVGAAutoDetectOn();
    void OnVGAAutoDetectOff();
    void OnVGAAutoGainOn();
    void OnVGAAutoGainOff();
    void OnFrameLockFullScreen();
    void OnLineLock();
    void OnBMPLabelResources();
    void OnCompositeBlack75();
    void OnCompositeBlack0();
    void OnModuleTSL();
    void OnHDCPDetection();
    void OnBackgroundPicture();
    void OnColorBar();
    void OnMetadata();
    void OnAFDDetect();
    void OnClosedCaptionLine21();
    void OnColorCorrect();
    void OnForceDVIMode();
    void OnLoopOutDVI();
    void OnFlipImage();
    void SetOutputTiming(BYTE andMask, BYTE orBits, BYTE productMode3Value);
    void SetCompositeBlack(BYTE level);

    // Settings > Group Parameter (the members of a group).
    void OnGroupMeter();
    void OnGroupLabel();
    void OnGroupBorder();
    void OnGroupTally();
    void OnGroupAlarm();
    void OnGroupClock();
    void OnGroupUnderscan();
    void OnGroupCOMA();
    void OnGroupAspectDetectOn();
    void OnGroupAspectDetectOff();
    void OnGroupTimingNormal();
    void OnGroupTimingColorGraphicCard();
    void OnGroupTimingVESA();
    void OnGroupFrameLockHD60();
    void OnGroupFrameLockHD5994();
    void OnGroupVGAToBackgroundOn();
    void OnGroupVGAToBackgroundOff();
    void OnGroupClockLogoTop();
    void OnGroupClockLogoBackground();
    void OnGroupCloseCaptionOn();
    void OnGroupCloseCaptionOff();
    void OnGroupFrameLockFSOn();
    void OnGroupFrameLockFSOff();
    void OnGroupSafeArea();
    void OnGroupTSL();
    void OnGroupFrameStore();
    void OnGroupBypass();
    void OnGroupHDCPOn();
    void OnGroupHDCPOff();
    void SetGroupOutputTiming(bool vesa);
    void SetGroupAspectDetect(bool on);
    void SetGroupFrameMemory(bool bypass);
    void SetGroupVGAToBackground(bool on);
    void SetGroupClockLayer(BYTE top);
    void SetGroupCloseCaption(BYTE value);
    void SetGroupFrameLockFS(BYTE on);
    void SetGroupHDCP(bool on);
    void SetGroupFrameLockHD(BYTE andMask, BYTE orBits);

    // Settings > System Parameter (every module).
    void OnAllTSLOn();
    void OnAllTSLOff();
    void OnClearTallyStatus();
    void OnClearAlarmMessage();
    void OnModuleCascadeSeries();
    void OnAdvanced();
    void OnSetupModuleSpeakerID();
    void OnSetupGroup();
    void OnHalvardProperties();
    void OnPresetToASCII();
    void SetAllTSL(bool on);
    // Settings > System Parameter > All Clocks.
    void OnAllClocksOn();
    void OnAllClocksOff();
    // Settings > System Parameter > All Meters.
    void OnAllMetersOn();
    void OnAllMetersOff();
    // Settings > System Parameter > All Labels.
    void OnAllLabelsOn();
    void OnAllLabelsOff();
    void SetAllLabels(bool on);
    void AllLabelsOn(int link, int id, int sid);
    void AllLabelsOff(int link, int id, int sid);
    // Help > Copy Module Preset.
    void OnCopyModulePreset();

    void OnRelayoutTimer();
    void OnBandTimer();
    void OnHoverTimer();
    void ClampToCanvasLimits();
    void DeselectGroupMeters();

    // Start-up checks and the exit sequence.
    void CompareWithBackup();
    // refMirror and refBackup: the reference checksums of each byte order of System.agi (big-endian
    // tables [0], little-endian [1]).
    void RestoreFromBackup(const std::string& linkFolder, const WORD* mirror, const WORD* backup,
                           const WORD* refMirror, const WORD* refBackup);
    void AfterStartupComparison();
    void CheckConnectionMethod();
    void WriteNewConfiguration(ExitSaveState& st);
    bool SaveSimulation();
    void SaveModules(ExitSaveState& st);
    void SetProgressText(const std::string& text);

    // Set Initial State (32812).
    void OnSetInitialState();

    // Read BIOS Version (32813).
    void OnReadBIOSVersion();
};

// The one control window; null before it exists and after it is gone.
extern W_ControlWnd* G_pControlWnd;
