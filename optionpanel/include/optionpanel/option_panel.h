// The Option panel: the modeless dialog beside the control window that selects the link, module,
// sub-ID and group, and carries the image switches and the feature buttons.
#pragma once

#include <string>
#include <vector>

#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/module_table.h"
#include "optionpanel/cascade_chain.h"
#include "platform/common_controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "w_3dbutton.h"

class BriefingPlay;

class D_Option : public CDialog, public PresetFileHost {
  public:
    static constexpr UINT IDD = 132;
    static constexpr UINT kMenu = 157;
    static constexpr UINT kAccelerators = 289;
    static constexpr int kLinkBox = 1283;
    static constexpr int kLinkCombo = 1017;
    static constexpr int kGroupBox = 1285;
    static constexpr int kGroupCombo = 1019;
    static constexpr int kSelectIDBox = 1016;
    static constexpr int kFirstIDRadio = 1001; // + module ID 0..14
    static constexpr int kSubIDBox = 1869;
    static constexpr int kFirstSubIDRadio = 1700; // + sub-ID 0..3
    static constexpr int kSwitchBox = 2112;
    static constexpr int kStatusLine = 1750;
    static constexpr int kButtonBox = 2014;
    static constexpr int kTree = 2109;
    static constexpr int kAdjustment = 1018;
    static constexpr int kLoadFile = 1035;
    static constexpr int kSaveFile = 1036;
    static constexpr UINT kTestOpen = 1273, kTestSave = 1274;
    static constexpr int kPositionFine = 1055;
    static constexpr int kSizeFine = 1056;
    static constexpr int kFaderControl = 1146;
    static constexpr int kImageTrim = 1206;
    static constexpr int kSetCOMA = 1207;
    static constexpr int kAudioButton = 1366;
    static constexpr int kHDMIAudio = 2236;
    static constexpr UINT kDockControlWindow = 32807;
    static constexpr UINT kCommandLogKey = 1323, kTestWindowKey = 1425;
    static constexpr UINT kLeaveFullScreenKey = 33184, kTEQSetupKey = 33241;
    // Commands that no control, menu or key sends.
    static constexpr UINT kRepeatSwitch = 1246, kBriefingCommand = 1254, kSpareFlag = 1319;
    static constexpr UINT kGetAudioBoardInfo = 32927, kToggleAllOSD = 1167;
    static constexpr UINT kTreeCollapse = 33315, kTreeExpand = 33316;
    static constexpr UINT kFirstIDIcon = 387;    // + module ID: the ID radios
    static constexpr UINT kFirstChainIcon = 402; // + module ID: members of the current chain
    static constexpr int kSlots = 8;
    static constexpr int kUnchangedSlots = 32; // output x 8 + image

    // Per image n (1 to 8) of the current output.
    static constexpr int WindowSwitchId(int n) { return 1058 + n; }
    static constexpr int LabelSwitchId(int n) { return 1178 + n; }
    static constexpr int RaiseButtonId(int n) { return n <= 4 ? 1141 + n : 1142 + n; }
    static constexpr int ImageNameId(int n) { return n <= 6 ? 1693 + n : 1697 + n; }

    explicit D_Option(CWnd* parent = nullptr);
    ~D_Option() override;

    // Created from its template without a parent.
    BOOL Create() { return CDialog::Create(IDD, nullptr); }
    CComboBox* GroupCombo() const { return Control<CComboBox>(kGroupCombo); }

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never end or hide the panel.
    void OnOK() override {}
    void OnCancel() override {}

    // The bracket around any operation that takes time or changes a module: every control off, then
    // enabled, checked and captioned again for the current selection.
    void DisablePanel();
    void RefreshPanel();
    // The colour bars of the raise buttons for the images of output subID.
    void SetSwitchColors(int link, int ID, int subID);
    // The chain of the current group's circular series that holds module `id` on the current link.
    bool GetCircularChain(int id, CascadeChain* out);
    void SelectModule(int id);
    void SelectModuleID(int idPlusOne);
    void SelectSubID(int sid, int flag);
    void RebuildGroupMenu();
    void ShowChainWindows(int id);
    // The caption and the status line for the current selection and link state.
    void UpdateTitle();
    // Bitmap labels (newer families): the clock label of one output, and the label of one image, rendered
    // with the INI label font, uploaded and followed by their settings; the canvas window takes the font.
    void ApplyLabelFont(int link, int ID, int subID);
    int SendBmpLabel(int link, int ID, int subID, int image);
    // Image window switch and raise button of image n (1 to 8) of the current output.
    template <int N> void OnImageWindowSwitch() { SwitchImageWindow(N); }
    template <int N> void OnRaiseButton() { RaiseImage(N); }
    // Label check box of image n: 1 to 4 of the current output, 5 to 8 of output 0.
    template <int N> void OnLabelCheckBox() { SwitchLabel(N); }
    // Raises the partners of an image of output 0 that lies behind the others in full screen:
    // 0 when it raised them, 1 when there is no such image.
    BOOL RaiseFullScreenLayers(int image);

    // Selection of the link, module and sub-ID, and what the canvas shows of it.
    void HideCurrentWindows();
    void ShowCurrentWindows();
    void OnSelchangeLink();
    // Module id of `link` made current; while the links work with groups a module of another link
    // makes its link current too (a click on its window, a group operation on a member).
    void SelectLinkModule(int link, int id);
    void OnDockControlWindow();
    // Families 8, 9 and 11: the stacking of the two image pairs sent again.
    void ReapplyImageOrder();
    // Group choice, the "Set to" popup and the group combo, and the group's re-layout.
    void SelectGroup(int group);
    void OnGroupComboSelChange();
    void AddGroup();
    void RemoveLastGroup();
    void ClearGroups();
    void RelayoutGroupWindows();
    void OnTreeRightClick(NMHDR* header, LRESULT* result);
    void OnTreeExpand();
    void OnTreeCollapse();
    HTREEITEM m_TreeModuleItem[60] = {}; // item of module ID i; nothing fills it
    HTREEITEM m_hTreeHit = nullptr;      // the item last hit by a right click
    void SelectGroupMemberByKey(int moduleId);
    CMenu* SetToMenu();    // popup 0 of top-level popup 1
    void FillGroupCombo(); // "1" .. group count
    // The right click on the ID and sub-ID radios, and the move of the chosen module or output to
    // group g (g = group count: a new group) (optionpanel/move_to_group*.cpp).
    void OnContextMenu(CWnd* wnd, CPoint point);
    void MoveModuleToGroup(int g);
    // TEQ meter window sets of a sub-ID that changes group, for firmware before 0x20080101
    // (optionpanel/teq_meter_sets.cpp): the sub-ID subID of module ID, hosted by `host`, now in newGroup.
    void RegroupTEQMeters(int ID, int host, int subID, int newGroup);
    // The default set (one window) of a sub-ID; create 1 also makes the window.
    void CreateTEQMeterWindow(int ID, int subID, int sizeSubID, int create, int modeCode);
    // Members of the group on the current link whose module is type 19 with this ID.
    BYTE CountTEQMembers(int group, int ID);

    // Member controls bound by DoDataExchange.
    CComboBox m_LinkCombo, m_GroupCombo;
    CTreeCtrl m_Tree;
    CButton m_IDRadio[15];
    CButton m_SubIDRadio;
    CButton m_SubIDBox, m_SelectIDBox;
    CButton m_WindowSwitch[kSlots];
    W_3DButton m_RaiseButton[kSlots];
    CStatic m_StatusLine;
    CButton m_Adjustment, m_LoadFile, m_SaveFile, m_PositionFine, m_SizeFine, m_FaderControl, m_ImageTrim,
        m_LinkBox, m_SetAudioSource, m_HDMIAudio;

    CMenu m_Menu;               // menu 157
    CMenu* m_pPopup = nullptr;  // position 1 of m_Menu: the holder of "Set to"
    HACCEL m_hAccel = nullptr;  // table 289
    int m_PanelBusy = 0;        // 1 between DisablePanel and RefreshPanel
    int m_CropFlag = 0;         // quick crop running: cleared with the module's crop mode
    BYTE m_MoveID = 255;        // move source; 255 none
    BYTE m_MoveSubID = 255;     // 255 the whole module
    BYTE m_RestoreAccepted = 0; // 1 once the operator accepted the start-up restore; nothing reads it
    // Timed play.
    int m_PlayIndex = 0, m_PlayCount = 0;
    WORD m_ElapsedH = 0, m_ElapsedM = 0, m_ElapsedS = 0;
    int m_CountdownH = 0, m_CountdownM = 0, m_CountdownS = 0;
    int m_PlayIdle = 1; // 1 while no timed play advances
    CDialog* m_pBriefing = nullptr;
    // The Briefing's play (its list, countdown and flags) while it is open; null otherwise.
    BriefingPlay* Briefing() const;
    // Timed preset play: started by the Briefing's Play button with its row and row count, stopped
    // by the Briefing when it stops or closes.
    void StartTimedPlay(int index, int count);
    void StopTimedPlay();
    void OnTimer(UINT_PTR id);
    // WM_USER+1 of the link objects: wParam the event, lParam the link (0: the current one).
    LRESULT OnLinkEvent(WPARAM wParam, LPARAM lParam);
    // Watchdog, per link: armed by a data-link loss, its failed passes, its reconnects and the tick
    // of the last one.
    struct LinkWatchdog {
        int armed = 0, failures = 0, reconnects = 0;
        DWORD lastReconnect = 0;
    };
    LinkWatchdog m_Watchdog[kLinkSlots];
    std::vector<int> m_LostNotices; // links whose given-up notice waits for the one on screen
    bool m_ShowingLostNotice = false;
    CWnd* m_pTestDialog = nullptr;
    CWnd* m_pChildWnd = nullptr; // modeless child destroyed with the panel
    // Written and read by the preset loader.
    int m_PresetFlags[5] = {};
    BYTE m_PresetByte = 255;
    WORD m_PanelWidth = 0; // client width after the compact layouts
    // Items that need not be sent again by the module output initialisation.
    int m_OutputModeUnchanged = 0, m_VideoStandardUnchanged = 0, m_FadeTimeUnchanged = 0;
    int m_SourceUnchanged[kUnchangedSlots] = {};
    int m_PictureUnchanged[kUnchangedSlots] = {};
    int m_BorderUnchanged[kUnchangedSlots] = {};
    int m_LabelUnchanged[kUnchangedSlots] = {};
    // Preset change flags (presets/preset_change_detection.cpp): 1 = the setting equals the preset's,
    // skip its command; 0 = send. Images of output 0. The output initialisation reads the first six by
    // the names above.
    int& m_bModeSame = m_OutputModeUnchanged;
    int& m_bStandardSame = m_VideoStandardUnchanged;
    int& m_bFadeSame = m_FadeTimeUnchanged;
    int (&m_bSourceSame)[kUnchangedSlots] = m_SourceUnchanged;
    int (&m_bAdjustSame)[kUnchangedSlots] = m_PictureUnchanged;
    int (&m_bBorderSame)[kUnchangedSlots] = m_BorderUnchanged;
    int (&m_bLabelTextSame)[kUnchangedSlots] = m_LabelUnchanged;
    int m_bBottomSame = 0, m_bHadBottom = 0;
    int m_bKeepFullScreen[kSlots] = {}, m_bClosedSame[kSlots] = {}, m_bLabelOff[kSlots] = {};
    int m_bSafeAreaSame[kSlots] = {}, m_bTallySame[kSlots] = {}, m_bLabelWasDirty[kSlots] = {};
    // Compares the decoded preset with the current module's record; form 1 reads the family-15 work area.
    void DetectPresetChanges(int form);
    // After the module loaded a preset from its own flash (presets/module_loaded_apply.cpp): form 'T'
    // (audio), 'M' (any other type) or 'B' (the op-8 fallback, output 0). The title step is shared with
    // the PC-driven apply.
    void ApplyModuleLoadedPreset(char form);
    void PresetTitleStep();
    LOGFONT m_PresetLabelFont{}; // the label font the last image got
    int m_IsResetting = 0;       // group reset or initialisation at work
    BYTE m_bLoadingPreset = 0;   // 1 while a preset is being loaded

    // "Latest" of a module output (presets/save_latest_preset.cpp), on the current link.
    // Saves the output's current state as its "Latest"; mode is SavePresetFile's target (1 or 2).
    bool SaveLatestPreset(int id, int subID, int mode);
    // 1 when the module can load the preset `name` from its own flash.
    int IsModulePresetFile(int id, int subID, const std::string& name);
    int m_bSavingLatest = 0;       // 1 while SaveLatestPreset runs
    int m_bSuppressModuleLoad = 0; // 1 while the start-up reload or the module information scan runs

    // The one road of a preset file to the current module (presets/load_preset_file.cpp): read, check and
    // decode it, then have the module load its own copy or send every setting (mode 1 lets the group's
    // first member broadcast the load). Also the preset writer's host.
    void LoadPresetFile(const std::string& path, int mode) override;
    // Sends every setting of the preset at `path` to the current module (presets/pc_preset_apply*.cpp).
    void ApplyPresetFromPC(const std::string& path);
    // 1 when the extension of `path` fits module `id` of the current link, by the model extension or,
    // for the modules keeping group presets, the group tag "GP%d" (presets/group/).
    static int PresetExtensionFits(int id, const std::string& path);
    // Loads a group preset member by member, or module by module of the link, each member's own file
    // when it fits, else the group's resolution (presets/group/load_group_file.cpp).
    void LoadGroupFile(const std::string& path);
    // Load File (1035), Save File (1036) and the test commands 1273 and 1274
    // (presets/panel_file_buttons.cpp).
    void OnLoadFile();
    void OnSaveFile();
    void OnTestOpen();
    void OnTestSave();
    int m_bFileOperation = 0; // 1 while the Load File dialog is open

    // Dialog buttons and hidden commands (optionpanel/panel_buttons.cpp).
    void OnAdjustment();
    void OnImageTrim();
    void OnSizeFineAdjustment();
    void OnPositionFineAdjustment();
    void OnSetAudioSource();
    void ToggleCommandStates(); // Ctrl+Alt+Shift+F11: the current link's command log
    void OnOpentestdialog();    // Ctrl+Alt+Shift+F10: the factory test window
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnRepeatImageSwitch(); // 1246
    void OnBriefingCommand();   // 1254
    void OnToggleSpareFlag();   // 1319
    void OnGetAudioBoardInfo(); // 32927 "Get Audio Board Info"
    BYTE m_SpareFlag = 0;       // 1319's flag; nothing reads it
    // Shortcuts and feature buttons (optionpanel/panel_shortcuts.cpp, all_osd_toggle.cpp).
    template <int N> void OnFullScreenKey() { OnFullScreenImage(N); }
    void OnFullScreenImage(int n); // Ctrl+F1 .. Ctrl+F8: image n of output 0 in full screen
    void OnLeaveFullScreen();      // Ctrl+F9
    void OnTEQSetupKey();          // Ctrl+Shift+Z
    void OnFaderControl();
    void OnSetCOMA();
    void OnHDMIAudio();
    void OnToggleAllOSD(); // 1167
    void OnDestroy();

  private:
    void EnableItem(int id, bool on) { EnableDlgItem(id, on ? TRUE : FALSE); }
    void CheckItem(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
    // Steps of RefreshPanel (optionpanel/panel_refresh*.cpp).
    void RefreshLabelStatics(int fw);
    void RefreshIDRadios();
    void RefreshRUV8001();
    void RefreshImageControls(int fw);
    void RefreshTypeButtons(int fw);
    void RefreshOlderFamilies();
    void RefreshTail();
    void ApplyFullScreenRule();
    void SetIDRadioIcons();
    void OnClose();
    void FillLinkCombo();
    // The current link changed to `link` in group view, where the group's windows stand on the canvas
    // of every link: the link combo and the module layout window follow; the module stays to choose.
    void SwitchLinkInGroupView(int link);
    // SelectModuleID past its check that the module is not current already.
    void MakeModuleCurrent(int id);
    // The member of group g that the group's choice makes current, with its link, the module layout
    // window and the radios; the link that is current then.
    int MakeGroupMemberCurrent(int g);
    void FillGroupChoice();
    void PlaceLabelStatics(int count);
    void LayOutCompact();
    void OnPlayTick();
    void EndTimedPlay(BriefingPlay& b);
    void OnWatchdogTick();
    bool WatchdogPass(int link); // true when the link is back (or given up on another board)
    void QueueConnectionLost(int link);
    void SwitchImageWindow(int n);
    void RaiseImage(int n);
    void SwitchLabel(int n);
};

// The width limit in pixels of a bitmap label of module (link, id) with width index k (0 to 3).
WORD BmpLabelWidthLimit(int link, int id, int k);

// The panel caption, the status line and the main window title for the current selection (G_V).
std::string PanelCaption();
std::string StatusLineText();
